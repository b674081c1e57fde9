// Doors: the leaves and the slider found under a model, which of them swing and slide for which
// holder, the sounds of opening and closing, the saved door and its saved animation (applied
// only to the leaves a model still has; a door loaded mid-swing swings on as the unbroken one;
// bad counts, modes and axes fail the load).
#include "world/door.h"

#include "audio/sfxtable.h"
#include "audio/soundsystem.h"
#include "players/gameplayers.h"
#include "poArchive.h"
#include "tests/support/playertable.h"
#include "tests/support/silentsfx.h"
#include "world/tests/fixturemodel.h"
#include "world/tests/testobjects.h"

#include "helpers/testutil.h"
#include "oxanimator.h"
#include "oxgroup.h"
#include "oxobject.h"
#include "oxscene.h"
#include "oxshadow.h"
#include "oxslider.h"
#include "oxspinner.h"
#include "sndsound.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

using jxtest::testCommand;

constexpr char kTwoLeaves[] = "twoleafdoor.oxs";
constexpr char kThreeLeaves[] = "threeleafdoor.oxs";

// A scene with one door model read from a fixture; its root is "gate".
struct doorModel {
    explicit doorModel(const char* fixture)
        : root(jxtest::readFixtureModel(scene, fixture, "gate")) {}
    oxCSpinner* leaf(int n) {
        return static_cast<oxCSpinner*>(
            scene.findNode(oxCName(("s_door0" + std::to_string(n + 1)).c_str())));
    }
    oxCSlider* shutter() { return static_cast<oxCSlider*>(scene.findNode(oxCName("shutter"))); }

    oxCScene scene;
    oxCNode* root;
};

std::vector<unsigned char> saveAnimation(door& d) {
    poCArchive out;
    out.openMemory();
    d.serializeAnimation(out, false);
    EXPECT_TRUE(out.close());
    return out.getBytes();
}

// Reads the bytes into the door; the archive's error, "" when it is sound.
std::string loadAnimation(door& d, const std::vector<unsigned char>& bytes, size_t size) {
    poCArchive in;
    if (!in.openMemory(bytes.data(), size))
        return in.getError();
    d.serializeAnimation(in, true);
    return in.close() ? "" : in.getError();
}

std::string loadAnimation(door& d, const std::vector<unsigned char>& bytes) {
    return loadAnimation(d, bytes, bytes.size());
}

// The door as its holder saves it: the door record, then its animation.
std::vector<unsigned char> saveDoor(door& d) {
    poCArchive out;
    out.openMemory();
    door* p = &d;
    out.serialize(p, false);
    d.serializeAnimation(out, false);
    EXPECT_TRUE(out.close());
    return out.getBytes();
}

// Reads a door as its holder does: the record, bound to the model read again, the animation.
std::unique_ptr<door> loadDoor(oxCNode* model, const std::vector<unsigned char>& bytes) {
    poCArchive in;
    if (!in.openMemory(bytes.data(), bytes.size()))
        return nullptr;
    door* back = nullptr;
    in.serialize(back, true);
    if (!in.claim(back))
        back = nullptr;
    std::unique_ptr<door> owned(back);
    if (owned) {
        owned->bindLoadedNodes(model);
        owned->serializeAnimation(in, true);
    }
    EXPECT_TRUE(in.close()) << in.getError();
    return owned;
}

class doors : public ::testing::Test {
  protected:
    void SetUp() override {
        red = cJxGamePlayers::addPlayer(1, 0, 2);
        oxCAnimator::setTime(5.0f, true);
    }
    void TearDown() override {
        holders.clear();
        jxtest::clearPlayersTable();
    }

    testCommand* holder(int type) {
        holders.push_back(std::make_unique<testCommand>(red, type, "holder"));
        return holders.back().get();
    }

    player* red = nullptr;
    std::vector<std::unique_ptr<testCommand>> holders;
};

TEST_F(doors, BindingFindsTheSpinnerLeavesAndTheFirstSlider) {
    doorModel m(kTwoLeaves);
    door d(0.5f);
    d.bindNodes(m.root);
    EXPECT_EQ(d.model, m.root);
    // "s_doorframe" is no spinner: it is not a leaf.
    ASSERT_EQ(d.leaves.count, 2);
    EXPECT_EQ(d.leaves[0], m.leaf(0));
    EXPECT_EQ(d.leaves[1], m.leaf(1));
    EXPECT_EQ(d.slider, m.shutter());
    for (oxCNode* moving : {static_cast<oxCNode*>(d.leaves[0]), static_cast<oxCNode*>(d.leaves[1]),
                            static_cast<oxCNode*>(d.slider)})
        EXPECT_EQ(moving->getFirstChild()->getShadowMode(), oxSHADOW_NONE)
            << moving->getName().getString();
    EXPECT_FLOAT_EQ(d.slideFrom.y, 0.0f);
    EXPECT_FLOAT_EQ(d.slideTo.y, 2.5f);
    EXPECT_FALSE(d.isOpen());

    // A slider wrapping the model stands for its first child.
    auto* wrapper = new oxCSlider;
    m.scene.addChild(wrapper);
    m.root->relink(wrapper);
    door wrapped(0.5f);
    wrapped.bindNodes(wrapper);
    EXPECT_EQ(wrapped.model, m.root);
    EXPECT_EQ(wrapped.slider, m.shutter());
    EXPECT_EQ(wrapped.leaves.count, 2);

    // Bound again to a model without door nodes, it has none.
    auto* bare = new oxCGroup;
    m.scene.addChild(bare);
    d.bindNodes(bare);
    EXPECT_EQ(d.leaves.count, 0);
    EXPECT_EQ(d.slider, nullptr);
    EXPECT_EQ(d.model, bare);
}

TEST_F(doors, LeavesSwingByTheirNumberAndTheHolder) {
    const struct {
        const char* what;
        const char* fixture;
        int holderType;
        std::vector<bool> moves;
        oxAxis axis;
    } cases[] = {
        {"two leaves both move", kTwoLeaves, 11, {true, true}, OX_AXIS_Y},
        {"of three the middle stays", kThreeLeaves, 11, {true, false, true}, OX_AXIS_Y},
        {"the Viper HQ moves its first", kTwoLeaves, 69, {true, false}, OX_AXIS_Y},
        {"the Viper HQ of three", kThreeLeaves, 69, {true, false, false}, OX_AXIS_Y},
        {"the command centre turns them about z", kThreeLeaves, 36, {true, false, true}, OX_AXIS_Z},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        doorModel m(c.fixture);
        door d(0.5f);
        d.bindNodes(m.root);
        ASSERT_EQ(d.leaves.count, int(c.moves.size()));
        commandObj* by = holder(c.holderType);
        d.open(by);
        EXPECT_TRUE(d.isOpen());
        for (int i = 0; i < d.leaves.count; ++i) {
            SCOPED_TRACE(i);
            oxCSpinner* leaf = d.leaves[i];
            if (!c.moves[size_t(i)]) {
                EXPECT_EQ(leaf->getMode(), oxANIMATOR_OFF);
                EXPECT_EQ(leaf->getAxis(), OX_AXIS_Y);
                EXPECT_FLOAT_EQ(leaf->getMaxAngle(), 0.0f);
                continue;
            }
            EXPECT_EQ(leaf->getMode(), oxANIMATOR_PLAYONCE);
            EXPECT_EQ(leaf->getAxis(), c.axis);
            EXPECT_FLOAT_EQ(leaf->getDuration(), 0.5f);
            EXPECT_FLOAT_EQ(leaf->getMinAngle(), 0.0f);
            EXPECT_FLOAT_EQ(leaf->getMaxAngle(), i == 0 ? -120.0f : 120.0f);
        }
        d.close(by);
        EXPECT_FALSE(d.isOpen());
        for (int i = 0; i < d.leaves.count; ++i) {
            SCOPED_TRACE(i);
            oxCSpinner* leaf = d.leaves[i];
            if (!c.moves[size_t(i)]) {
                EXPECT_EQ(leaf->getMode(), oxANIMATOR_OFF);
                EXPECT_FLOAT_EQ(leaf->getMinAngle(), 0.0f);
                continue;
            }
            EXPECT_EQ(leaf->getMode(), oxANIMATOR_PLAYONCE);
            EXPECT_FLOAT_EQ(leaf->getMinAngle(), i == 0 ? -120.0f : 120.0f);
            EXPECT_FLOAT_EQ(leaf->getMaxAngle(), 0.0f);
        }
    }
}

TEST_F(doors, TheSliderSlidesOutAndBack) {
    doorModel m(kTwoLeaves);
    door d(0.25f);
    d.bindNodes(m.root);
    oxCSlider* s = m.shutter();
    s->pause();
    d.open(holder(11));
    EXPECT_FALSE(s->isPaused());
    EXPECT_EQ(s->getMode(), oxANIMATOR_PLAYONCE);
    EXPECT_FLOAT_EQ(s->getDuration(), 0.25f);
    EXPECT_FLOAT_EQ(s->getMinPos().y, 0.0f);
    EXPECT_FLOAT_EQ(s->getMaxPos().y, 2.5f);
    // Halfway through the opening the panel is halfway out.
    oxCAnimator::setTime(5.125f, false);
    s->update();
    EXPECT_NEAR(s->getFirstChild()->getTranslation().y, 1.25f, 0.01f);
    s->pause();
    d.close(holder(11));
    EXPECT_FALSE(s->isPaused());
    EXPECT_FLOAT_EQ(s->getMinPos().y, 2.5f);
    EXPECT_FLOAT_EQ(s->getMaxPos().y, 0.0f);
    EXPECT_EQ(s->getMode(), oxANIMATOR_PLAYONCE);
}

// The same with the sound system open in manual mode and the door rows' files in place.
class doorSounds : public oxtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        sounds = std::make_unique<jxtest::silentSfxRows>(
            dir, std::vector<int32_t>(std::begin(kRows), std::end(kRows)));
        red = cJxGamePlayers::addPlayer(1, 0, 2);
    }
    void TearDown() override {
        sounds.reset();
        jxtest::clearPlayersTable();
        TempDirTest::TearDown();
    }
    // The door rows asked for since the last call.
    std::vector<int32_t> played() { return sounds->heard(); }

    std::unique_ptr<jxtest::silentSfxRows> sounds;
    static constexpr int32_t kRows[] = {14, 15, 65, 66, 67, 68};
    player* red = nullptr;
};

TEST_F(doorSounds, EachHolderHearsItsOwnAndOnlyAChangeSounds) {
    const struct {
        const char* what;
        const char* fixture; // null: a model without door nodes
        int holderType;
        int32_t opens, closes;
    } cases[] = {
        {"the APC", kTwoLeaves, 15, 14, 15},
        {"the transport helicopter", kTwoLeaves, 22, 65, 66},
        {"a building", kThreeLeaves, 36, 67, 68},
        {"a robot walking in", kTwoLeaves, 1, 67, 68},
        {"a model without door nodes", nullptr, 36, 67, 68},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<doorModel> m;
        if (c.fixture)
            m = std::make_unique<doorModel>(c.fixture);
        oxCGroup bare;
        door d(0.5f);
        d.bindNodes(m ? m->root : &bare);
        testCommand by(red, c.holderType, "holder");
        by.position = objpos(1.0f, 0.0f, 1.0f);
        d.close(&by);
        EXPECT_EQ(played(), std::vector<int32_t>{}) << "a closed door closing";
        d.open(&by);
        EXPECT_TRUE(d.isOpen());
        EXPECT_EQ(played(), std::vector<int32_t>{c.opens});
        d.open(&by);
        EXPECT_EQ(played(), std::vector<int32_t>{}) << "an open door opening";
        d.close(&by);
        EXPECT_FALSE(d.isOpen());
        EXPECT_EQ(played(), std::vector<int32_t>{c.closes});
        EXPECT_EQ(bare.getNumChildren(), 0);
    }
}

TEST_F(doors, TheSavedDoorComesBackWithTheSameBytes) {
    doorModel m(kTwoLeaves);
    door d(0.25f);
    d.bindNodes(m.root);
    d.open(holder(11));
    d.openAngle = -90.0f;
    auto save = [](door* p) {
        poCArchive out;
        out.openMemory();
        out.serialize(p, false);
        EXPECT_TRUE(out.close());
        return out.getBytes();
    };
    const std::vector<unsigned char> bytes = save(&d);
    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    door* back = nullptr;
    in.serialize(back, true);
    in.claim(back);
    ASSERT_TRUE(in.close()) << in.getError();
    ASSERT_NE(back, nullptr);
    std::unique_ptr<door> owned(back);
    EXPECT_TRUE(back->isOpen());
    EXPECT_FLOAT_EQ(back->openAngle, -90.0f);
    EXPECT_FLOAT_EQ(back->closedAngle, 0.0f);
    EXPECT_FLOAT_EQ(back->duration, 0.25f);
    EXPECT_FLOAT_EQ(back->slideTo.y, 2.5f);
    // The nodes are bound again by the owner, not saved.
    EXPECT_EQ(back->leaves.count, 0);
    EXPECT_EQ(save(back), bytes);
}

TEST_F(doors, TheAnimationComesBackOnTheNodesBoundAgain) {
    doorModel m(kTwoLeaves);
    door d(0.5f);
    d.bindNodes(m.root);
    d.open(holder(11));
    m.leaf(1)->setPhase(0.25f);
    oxCAnimator::setTime(5.2f, false);
    const std::vector<unsigned char> bytes = saveAnimation(d);

    oxCAnimator::setTime(9.0f, false);
    doorModel again(kTwoLeaves);
    door e(0.5f);
    e.bindNodes(again.root);
    ASSERT_EQ(loadAnimation(e, bytes), "");
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(again.leaf(i)->getMode(), oxANIMATOR_PLAYONCE);
        EXPECT_FLOAT_EQ(again.leaf(i)->getStartTime(), 5.0f) << "the run goes on where it was";
        EXPECT_FLOAT_EQ(again.leaf(i)->getDuration(), 0.5f);
        EXPECT_FLOAT_EQ(again.leaf(i)->getMinAngle(), 0.0f);
        EXPECT_FLOAT_EQ(again.leaf(i)->getMaxAngle(), i == 0 ? -120.0f : 120.0f);
    }
    EXPECT_FLOAT_EQ(again.leaf(1)->getPhase(), 0.25f);
    EXPECT_EQ(again.shutter()->getMode(), oxANIMATOR_PLAYONCE);
    EXPECT_FLOAT_EQ(again.shutter()->getDuration(), 0.5f);
    EXPECT_FLOAT_EQ(again.shutter()->getMaxPos().y, 2.5f);
    EXPECT_FLOAT_EQ(again.shutter()->getMinPos().y, 0.0f);
    EXPECT_FLOAT_EQ(again.shutter()->getStartTime(), 5.0f) << "the slide goes on where it was";
    EXPECT_EQ(saveAnimation(e), bytes);
}

// A door saved halfway through its opening is read onto a fresh model while the clock stands
// elsewhere (a load reads the objects before it sets the clock to the saved time): its parts
// keep the poses they were saved with, and from the frame after the load on, through the rest of
// the opening and the closing after it, each leaf turns about the same axis to the same angle and
// the shutter stands where the unbroken door's does.
TEST_F(doors, ADoorLoadedMidSwingMovesOnAsTheUnbrokenOne) {
    const struct {
        const char* what;
        int holderType;
    } cases[] = {
        {"a building's leaves about the model's axis", 11},
        {"the command centre's leaves about z", 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        oxCAnimator::setTime(5.0f, true);
        doorModel m(kTwoLeaves);
        door d(0.5f);
        d.bindNodes(m.root);
        // A shutter that slides part of the way only: the door's ends, not the model's.
        d.slideTo = oxCVector3d(0.0f, 1.5f, 0.0f);
        commandObj* by = holder(c.holderType);
        d.open(by);
        oxCAnimator::setTime(5.2f, false);
        for (int i = 0; i < 2; ++i)
            m.leaf(i)->update();
        m.shutter()->update();
        const std::vector<unsigned char> bytes = saveDoor(d);

        oxCAnimator::setTime(0.0f, true);
        doorModel again(kTwoLeaves);
        std::unique_ptr<door> e = loadDoor(again.root, bytes);
        ASSERT_NE(e, nullptr);
        oxCAnimator::setTime(5.2f, false);
        // Before any update the parts stand as the last update before the save left them: the
        // holder's box comes from them until its next update.
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(again.leaf(i)->getFirstChild()->getRotation(),
                      m.leaf(i)->getFirstChild()->getRotation());
        }
        EXPECT_EQ(again.shutter()->getFirstChild()->getTranslation(),
                  m.shutter()->getFirstChild()->getTranslation());

        const auto stepBoth = [&](float now, const char* when) {
            SCOPED_TRACE(when);
            oxCAnimator::setTime(now, false);
            for (doorModel* model : {&m, &again}) {
                for (int i = 0; i < 2; ++i)
                    model->leaf(i)->update();
                model->shutter()->update();
            }
            for (int i = 0; i < 2; ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(again.leaf(i)->getAxis(), m.leaf(i)->getAxis());
                EXPECT_EQ(again.leaf(i)->getFirstChild()->getRotation(),
                          m.leaf(i)->getFirstChild()->getRotation());
            }
            EXPECT_EQ(again.shutter()->getFirstChild()->getTranslation(),
                      m.shutter()->getFirstChild()->getTranslation());
        };
        stepBoth(5.266f, "the frame after the load");
        stepBoth(5.4f, "later in the opening");
        stepBoth(5.6f, "open");
        d.close(by);
        e->close(by);
        stepBoth(5.8f, "halfway shut");
        stepBoth(6.2f, "shut");
        // The unbroken door's leaves did turn: the comparison is not of two still doors.
        EXPECT_EQ(m.leaf(0)->getAxis(), c.holderType == 36 ? OX_AXIS_Z : OX_AXIS_Y);
        EXPECT_NEAR(m.shutter()->getFirstChild()->getTranslation().y, 0.0f, 1e-5f);
    }
}

TEST_F(doors, SavedLeavesFitOnlyTheLeavesThatExist) {
    // Three saved leaves onto a model of two: the first two take theirs.
    doorModel three(kThreeLeaves);
    door d(0.5f);
    d.bindNodes(three.root);
    for (int i = 0; i < 3; ++i)
        three.leaf(i)->setMaxAngle(10.0f * float(i + 1));
    {
        doorModel two(kTwoLeaves);
        door e(0.5f);
        e.bindNodes(two.root);
        ASSERT_EQ(loadAnimation(e, saveAnimation(d)), "");
        EXPECT_FLOAT_EQ(two.leaf(0)->getMaxAngle(), 10.0f);
        EXPECT_FLOAT_EQ(two.leaf(1)->getMaxAngle(), 20.0f);
    }
    // Two saved leaves and a slider onto three leaves without a slider: the third keeps its own.
    doorModel two(kTwoLeaves);
    door e(0.5f);
    e.bindNodes(two.root);
    two.leaf(0)->setMaxAngle(-5.0f);
    two.leaf(1)->setMaxAngle(-6.0f);
    ASSERT_EQ(loadAnimation(d, saveAnimation(e)), "");
    EXPECT_FLOAT_EQ(three.leaf(0)->getMaxAngle(), -5.0f);
    EXPECT_FLOAT_EQ(three.leaf(1)->getMaxAngle(), -6.0f);
    EXPECT_FLOAT_EQ(three.leaf(2)->getMaxAngle(), 30.0f);
    EXPECT_EQ(d.slider, nullptr);
}

TEST_F(doors, BadSavedAnimationFailsTheLoadClearly) {
    doorModel m(kTwoLeaves);
    door d(0.5f);
    d.bindNodes(m.root);
    auto written = [](void (*fill)(poCArchive&)) {
        poCArchive out;
        out.openMemory();
        fill(out);
        EXPECT_TRUE(out.close());
        return out.getBytes();
    };
    // A leaf saved in a mode animators do not have.
    doorModel odd(kTwoLeaves);
    door o(0.5f);
    o.bindNodes(odd.root);
    odd.leaf(1)->setMode(oxAnimatorMode(9));
    // A leaf turning about an axis there is none of.
    doorModel bent(kTwoLeaves);
    door b(0.5f);
    b.bindNodes(bent.root);
    bent.leaf(0)->setAxis(oxAxis(7));
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* error;
    } cases[] = {
        {"a leaf mode", saveAnimation(o), "door: leaf 1 has animator mode 9"},
        {"a leaf axis", saveAnimation(b), "door: leaf 0 turns about axis 7"},
        {"two sliders", written([](poCArchive& a) {
             uint32_t leaves = 0, sliders = 2;
             a.serialize(leaves, false);
             a.serialize(sliders, false);
         }),
         "door: slider count 2 is neither 0 nor 1"},
        {"more leaves than the archive holds", written([](poCArchive& a) {
             uint32_t leaves = 1000000;
             a.serialize(leaves, false);
         }),
         "door: leaves"},
        {"a slider mode", written([](poCArchive& a) {
             uint32_t leaves = 0, sliders = 1;
             int32_t mode = -1;
             float seconds = 1.0f;
             oxCVector3d v;
             a.serialize(leaves, false);
             a.serialize(sliders, false);
             a.serialize(&mode, sizeof mode, 1, false);
             a.serialize(seconds, false);
             a.serialize(v, false);
             a.serialize(v, false);
             a.serialize(seconds, false);
             a.serialize(seconds, false);
             a.serialize(v, false);
         }),
         "door: slider has animator mode -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = loadAnimation(d, c.bytes);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // Every cut of a sound archive fails without a crash.
    const std::vector<unsigned char> bytes = saveAnimation(d);
    for (size_t n = 0; n < bytes.size(); ++n)
        EXPECT_NE(loadAnimation(d, bytes, n), "") << n;
}

} // namespace
