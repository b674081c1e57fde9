// Slider and spinner: the move of the first child over the cycle, the slider's box, the clip
// test of the spinner's drawing and both blocks.
#include "animnodetest.h"
#include "oxkeywords.h"
#include "oxslider.h"
#include "oxspinner.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

using oxanimtest::DrawTest;
using oxanimtest::holdAt;
using oxanimtest::ScriptTest;
using oxtest::FrameNode;
using oxtest::IdleFrameNode;

// A play-once run that is over: the first look at its time ends it.
void runOut(oxCAnimator& a) {
    // The mode stays at play-once after the clock has passed the end at 1 s. It changes to
    // finished when the animator is next asked, which lets a test see whether an update asked it.
    a.setDuration(1.0f);
    a.setMode(oxANIMATOR_PLAYONCE);
    oxCAnimator::setTime(5.0f, false);
}

TEST(oxCMovers, WithoutAChildTheCycleIsNotConsulted) {
    oxCSlider slider;
    oxCSpinner spinner;
    struct Case {
        oxCNode* node;
        oxCAnimator* animator;
    } cases[] = {{&slider, &slider}, {&spinner, &spinner}};
    // Both movers are reached through their node for the update and through their animator for the
    // mode.
    for (const Case& c : cases) {
        oxCAnimator::setTime(0.0f, true);
        runOut(*c.animator);
        c.node->update();
        // Without a child the update returned before it looked at the cycle; otherwise the mode
        // would be finished by now.
        EXPECT_EQ(c.animator->getMode(), oxANIMATOR_PLAYONCE) << c.node->getTypeString();
        auto* child = new FrameNode(OX_NODE_TYPE_GROUP, "child");
        c.node->addChild(child);
        oxtest::frameEvents().clear();
        c.node->update();
        // Nothing but the child was added, so the child is what makes the same update consult the
        // cycle and end the run.
        EXPECT_EQ(c.animator->getMode(), oxANIMATOR_FINISHED) << c.node->getTypeString();
        EXPECT_EQ(oxtest::frameEvents().size(), 1u) << "the child is updated";
    }
    // The clock is shared by all animators, so it is set back for the tests that follow.
    oxCAnimator::setTime(0.0f, true);
}

TEST(oxCMovers, TheSliderMovesItsFirstChildEvenlyOrEased) {
    // The fraction is the part of the way covered at time t of the cycle. Eased, it is (1 -
    // cos(180 * t)) / 2 in degrees: slower than the even move at both ends and equal to it at 0,
    // 0.5 and 1.
    const struct {
        bool smooth;
        float t;
        float fraction;
    } cases[] = {
        {false, 0.0f, 0.0f}, {false, 0.25f, 0.25f},
        {false, 1.0f, 1.0f}, {true, 0.25f, 0.1464466f}, // (1 - cos 45) / 2
        {true, 0.5f, 0.5f},  {true, 1.0f, 1.0f},
    };
    for (const auto& k : cases) {
        oxCSlider slider;
        auto* first = new FrameNode(OX_NODE_TYPE_GROUP, "first");
        auto* second = new FrameNode(OX_NODE_TYPE_GROUP, "second");
        slider.addChild(first);
        slider.addChild(second);
        // The x of both ends is the same, y rises by 10 and z falls by 10, so a mix-up of the axes
        // or of the direction would show. At an even 0.25 the child stands at y = 4.5 and z = 0.5.
        slider.setMinPos(oxCVector3d(1.0f, 2.0f, 3.0f));
        slider.setMaxPos(oxCVector3d(1.0f, 12.0f, -7.0f));
        if (k.smooth)
            slider.setFlag(OX_SLIDER_SMOOTH);
        holdAt(slider, k.t);
        slider.update();
        EXPECT_NEAR(first->getTranslation().y, 2.0f + 10.0f * k.fraction, 1e-5f) << k.t;
        EXPECT_NEAR(first->getTranslation().z, 3.0f - 10.0f * k.fraction, 1e-5f) << k.t;
        EXPECT_EQ(first->getTranslation().x, 1.0f);
        EXPECT_EQ(second->getTranslation(), oxCVector3d()) << "only the first child moves";
    }
}

TEST(oxCMovers, TheSlidersBoxIsItsFirstChildsBoxWhereverItMoved) {
    oxCSlider slider;
    // Without a child there is nothing to take a box from, so it is empty and not a point at the
    // origin.
    EXPECT_TRUE(slider.getBoundingBox().isEmpty());
    auto* first = new FrameNode(OX_NODE_TYPE_GROUP, "first");
    first->setOwnBox(oxCBox3d(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
    auto* second = new FrameNode(OX_NODE_TYPE_GROUP, "second");
    // Far away on purpose: if this box were merged in, the upper limits would jump to 60.
    second->setOwnBox(oxCBox3d(50, 50, 50, 60, 60, 60));
    slider.addChild(first);
    slider.addChild(second);
    slider.setMaxPos(oxCVector3d(10.0f, 0.0f, 0.0f));
    // Halfway from the default start at the origin to x = 10 the child's centre is at 5, which
    // puts its box at 4.5 to 5.5.
    holdAt(slider, 0.5f);
    slider.update();
    const oxCBox3d& b = slider.getBoundingBox();
    EXPECT_FLOAT_EQ(b.getMinX(), 4.5f);
    EXPECT_FLOAT_EQ(b.getMaxX(), 5.5f);
    EXPECT_FLOAT_EQ(b.getMaxY(), 0.5f) << "the second child is not in it";
    holdAt(slider, 1.0f);
    // The box was already asked for above, so a stored one that the move did not mark as outdated
    // would still give 5.5.
    slider.update();
    EXPECT_FLOAT_EQ(slider.getBoundingBox().getMaxX(), 10.5f) << "the move invalidates it";
}

TEST(oxCMovers, TheSpinnerTurnsItsFirstChildAboutOneAxisOnly) {
    for (oxAxis axis : {OX_AXIS_X, OX_AXIS_Y, OX_AXIS_Z}) {
        oxCSpinner spinner;
        auto* child = new FrameNode(OX_NODE_TYPE_GROUP, "door");
        // Three different angles on the child, so it shows which of them are left alone.
        child->setRotation(oxCVector3d(5.0f, 6.0f, 7.0f), OX_TRANSFORM_SET);
        spinner.addChild(child);
        spinner.setAxis(axis);
        spinner.setMinAngle(-30.0f);
        spinner.setMaxAngle(90.0f);
        // -30 + 0.75 * 120 gives the 60 degrees expected about the chosen axis.
        holdAt(spinner, 0.75f);
        spinner.update();
        oxCVector3d expected(5.0f, 6.0f, 7.0f);
        (axis == OX_AXIS_X ? expected.x : axis == OX_AXIS_Y ? expected.y : expected.z) = 60.0f;
        EXPECT_EQ(child->getRotation(), expected) << axis;
    }
}

// A spinner between an idle parent and two idle children, which counts its updates. The rig
// walked through its parent has the spinner passed by while the last update found it settled;
// the other rig's spinner is updated directly every frame, as before there was any passing by.
class CountedSpinner : public oxCSpinner {
  public:
    // Counts the calls that reach the spinner. When the parent passes it by, update is not called
    // and the count stands still, which is how the tests tell the two apart.
    void update() override {
        ++updates;
        oxCSpinner::update();
    }
    int updates = 0;
};

// The nodes made with new are linked below top and belong to that tree; the pointers are kept for
// the tests to work on. A test may delete the first child, so afterwards the child being turned
// must be asked for through turned() and not through first.
struct SpinnerRig {
    IdleFrameNode top{OX_NODE_TYPE_GROUP, "top"};
    CountedSpinner* spinner = new CountedSpinner;
    IdleFrameNode* first = new IdleFrameNode(OX_NODE_TYPE_GROUP, "first");
    IdleFrameNode* second = new IdleFrameNode(OX_NODE_TYPE_GROUP, "second");
    SpinnerRig(float from, float to) {
        top.addChild(spinner);
        spinner->addChild(first);
        spinner->addChild(second);
        spinner->setAxis(OX_AXIS_Y);
        spinner->setMinAngle(from);
        spinner->setMaxAngle(to);
    }
    // The first child now (the second once the first has gone or moved behind it).
    oxCNode* turned() { return spinner->getFirstChild(); }
};

// The two rigs agree bit for bit: the turned child's turn, the animator's mode, end and duration.
void expectAlike(SpinnerRig& walked, SpinnerRig& updated, const std::string& where) {
    const oxCVector3d& a = walked.turned()->getRotation();
    const oxCVector3d& b = updated.turned()->getRotation();
    // Compares the bytes and not the values, because 0.0 and -0.0 are equal to == but would count
    // as a difference here.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0)
        << where << ": " << a.x << " " << a.y << " " << a.z << " against " << b.y;
    EXPECT_EQ(walked.spinner->getMode(), updated.spinner->getMode()) << where;
    EXPECT_EQ(walked.spinner->isFinished(), updated.spinner->isFinished()) << where;
    // The duration is compared by its bits for the same reason as the turn.
    EXPECT_EQ(std::bit_cast<uint32_t>(walked.spinner->getDuration()),
              std::bit_cast<uint32_t>(updated.spinner->getDuration()))
        << where;
}

// One frame at clock time t: the walked rig through its parent, the other spinner directly.
void frame(SpinnerRig& walked, SpinnerRig& updated, float t) {
    // The clock is shared, so it moves once for both rigs. Moving it for each would count two
    // frames and put periodic updates out of step between them.
    oxCAnimator::setTime(t, false);
    walked.top.update();
    updated.spinner->update();
}

// Passing a spinner by is meant to be invisible: whatever the cycle, the child must stand exactly
// where an update in every frame would have put it. The cases cover cycles that are settled from
// the start, that settle later and that keep running.
TEST(oxCMovers, ASpinnerPassedByWhileSettledTurnsItsChildAsOneUpdatedEveryFrame) {
    const struct {
        const char* what;
        std::function<void(oxCSpinner&)> start;
    } cases[] = {
        {"held at the origin", [](oxCSpinner& s) { holdAt(s, 0.25f); }},
        {"off at a phase",
         [](oxCSpinner& s) {
             // The phase is set first and the mode replaced after it, so the animator is off with
             // 0.5 left in it.
             holdAt(s, 0.5f);
             s.setMode(oxANIMATOR_OFF);
         }},
        {"looping without a duration",
         [](oxCSpinner& s) {
             // A loop with no length has no cycle to run through, although its mode says it is
             // running.
             s.setDuration(0.0f);
             s.setMode(oxANIMATOR_LOOPFORWARD);
         }},
        {"looping",
         [](oxCSpinner& s) {
             s.setDuration(0.7f);
             s.setMode(oxANIMATOR_LOOPFORWARD);
         }},
        {"ping-pong",
         [](oxCSpinner& s) {
             s.setDuration(0.9f);
             s.setMode(oxANIMATOR_PINGPONG);
         }},
        {"played once, then finished",
         [](oxCSpinner& s) {
             // In steps of 0.1 s the run ends between frame 3 and frame 4, so most of the 30
             // frames test the time after the end.
             s.setDuration(0.35f);
             s.setMode(oxANIMATOR_PLAYONCE);
         }},
        {"played once between equal angles, as a turret turns",
         [](oxCSpinner& s) {
             // The child's turn is the same throughout the run, so an unmoved child is not enough
             // to call the spinner settled: the animator still has to reach its finished mode.
             s.setMinAngle(30.0f);
             s.setMaxAngle(30.0f);
             s.setDuration(0.45f);
             s.setMode(oxANIMATOR_PLAYONCE);
         }},
        {"a delayed start",
         [](oxCSpinner& s) {
             // The run waits until 0.45 s and lasts 0.3 s more, so a spinner that is standing
             // still during the wait must not be taken for settled.
             s.setDuration(0.3f);
             s.setDelay(0.45f);
             s.setMode(oxANIMATOR_PLAYONCE);
         }},
        {"finished while its duration still changes",
         [](oxCSpinner& s) {
             // The turn may be over while the animator still alters its duration; this is the case
             // for which expectAlike compares the duration too.
             s.setVariableDuration(true, 0.3f, 0.8f, 0.9f);
             s.setDuration(0.3f);
             s.setMode(oxANIMATOR_PLAYONCE);
         }},
        {"every third frame",
         [](oxCSpinner& s) {
             // With a step of 3 two out of three frames change nothing, and the frame that does
             // must still be reached.
             s.setUpdateMode(oxANIMATOR_PERIODIC);
             s.setFrameStep(3);
             s.setDuration(0.5f);
             s.setMode(oxANIMATOR_LOOPFORWARD);
         }},
    };
    for (const auto& c : cases) {
        // Each case starts with the clock back at zero, so the runs begin at the same moment in
        // both rigs.
        oxCAnimator::setTime(0.0f, true);
        SpinnerRig walked(10.0f, 50.0f), updated(10.0f, 50.0f);
        c.start(*walked.spinner);
        c.start(*updated.spinner);
        // 30 frames of 0.1 s cover 3 s, well past the end of each play-once case and several turns
        // of the loops.
        for (int f = 1; f <= 30; ++f) {
            frame(walked, updated, 0.1f * float(f));
            expectAlike(walked, updated, std::string(c.what) + ", frame " + std::to_string(f));
        }
    }
    oxCAnimator::setTime(0.0f, true);
}

TEST(oxCMovers, EveryChangeThatWouldTurnTheChildAgainWakesASettledSpinner) {
    // Each case is one change made to a spinner that is being passed by. A change that could alter
    // the turn or the animator must bring the updates back, including changes made to the child
    // behind the spinner's back.
    const struct {
        const char* what;
        float from, to; // the angles; held at phase 0.25
        std::function<void(SpinnerRig&)> change;
        // Cases that leave this out expect to wake the spinner.
        bool wakes = true; // false: the spinner may stay settled
    } cases[] = {
        {"a turn about its axis set on the child", 10.0f, 50.0f,
         [](SpinnerRig& r) { r.first->setRotation(OX_AXIS_Y, 5.0f, OX_TRANSFORM_SET); }},
        {"the whole turn set on the child", 10.0f, 50.0f,
         [](SpinnerRig& r) { r.first->setRotation(oxCVector3d(1, 2, 3), OX_TRANSFORM_SET); }},
        {"a zero's sign set on the child", 0.0f, 0.0f,
         [](SpinnerRig& r) { r.first->setRotation(oxCVector3d(0, -0.0f, 0), OX_TRANSFORM_SET); }},
        {"the child's transforms reset", 10.0f, 50.0f,
         [](SpinnerRig& r) { r.first->resetTransforms(); }},
        {"the first child gone", 10.0f, 50.0f, [](SpinnerRig& r) { delete r.first; }},
        {"the second child moved first", 10.0f, 50.0f,
         [](SpinnerRig& r) { r.second->swapWithPrev(); }},
        {"the axis", 10.0f, 50.0f, [](SpinnerRig& r) { r.spinner->setAxis(OX_AXIS_Z); }},
        {"the smaller angle", 10.0f, 50.0f, [](SpinnerRig& r) { r.spinner->setMinAngle(20.0f); }},
        {"the larger angle", 10.0f, 50.0f, [](SpinnerRig& r) { r.spinner->setMaxAngle(90.0f); }},
        {"the phase", 10.0f, 50.0f, [](SpinnerRig& r) { r.spinner->setPhase(0.75f); }},
        {"the duration", 10.0f, 50.0f, [](SpinnerRig& r) { r.spinner->setDuration(0.0f); }},
        {"the mode", 10.0f, 50.0f,
         [](SpinnerRig& r) { r.spinner->setMode(oxANIMATOR_LOOPFORWARD); }},
        {"the run, with a delayed start", 10.0f, 50.0f,
         [](SpinnerRig& r) {
             // The run state is fetched, changed and put back as a whole. The clock stands at 0.4
             // s here, so the start lies ahead at 0.65 s, between two of the frames that follow.
             oxCAnimator::runState run = r.spinner->getRunState();
             run.startTime = oxCAnimator::getTime() + 0.25f;
             run.delayActive = true;
             r.spinner->setRunState(run);
         }},
        {"an assignment", 10.0f, 50.0f,
         [](SpinnerRig& r) {
             oxCSpinner other;
             other.setDuration(0.5f);
             other.setMode(oxANIMATOR_PINGPONG);
             // Assigns the animator part alone: the spinner keeps its axis and angles but takes
             // over the other's mode and duration. This goes past the single setters, so the
             // assignment itself has to wake the spinner.
             static_cast<oxCAnimator&>(*r.spinner) = other;
         }},
        {"a zero angle's sign", 0.0f, 0.0f, [](SpinnerRig& r) { r.spinner->setMinAngle(-0.0f); }},
        {"a zero delay's sign", 10.0f, 50.0f, [](SpinnerRig& r) { r.spinner->setDelay(-0.0f); }},
        {"every setting written with the bits it holds", 10.0f, 50.0f,
         [](SpinnerRig& r) {
             // Writing back what is already there changes no bit, so it must not cost an update.
             // The cases before this one show the limit: -0.0 in place of 0.0 is a change.
             oxCSpinner& s = *r.spinner;
             s.setAxis(s.getAxis());
             s.setMinAngle(s.getMinAngle());
             s.setMaxAngle(s.getMaxAngle());
             s.setUpdateMode(s.getUpdateMode());
             s.setFrameStep(s.getFrameStep());
             s.setDuration(s.getDuration());
             s.setPhase(s.getPhase());
             s.setDelay(s.getDelay());
             s.setStartTime(s.getStartTime());
         },
         false},
    };
    for (const auto& c : cases) {
        oxCAnimator::setTime(0.0f, true);
        SpinnerRig walked(c.from, c.to), updated(c.from, c.to);
        // Held at 0.25, angles of 10 and 50 turn the child to 20 degrees, and it stays there
        // however the clock moves.
        holdAt(*walked.spinner, 0.25f);
        holdAt(*updated.spinner, 0.25f);
        for (int f = 1; f <= 3; ++f)
            frame(walked, updated, 0.1f * float(f));
        // Three frames are enough for the spinner to settle. The fourth must leave this count as
        // it is, or the test would start from a spinner that was awake all along.
        const int settledAt = walked.spinner->updates;
        frame(walked, updated, 0.4f);
        EXPECT_EQ(walked.spinner->updates, settledAt) << c.what << ": passed by once settled";
        // Both rigs get the same change, so the one updated every frame still shows what the
        // child's turn should be.
        c.change(walked);
        c.change(updated);
        for (int f = 5; f <= 12; ++f) {
            frame(walked, updated, 0.1f * float(f));
            expectAlike(walked, updated, std::string(c.what) + ", frame " + std::to_string(f));
        }
        if (c.wakes)
            EXPECT_GT(walked.spinner->updates, settledAt) << c.what;
        else
            EXPECT_EQ(walked.spinner->updates, settledAt) << c.what;
    }
    oxCAnimator::setTime(0.0f, true);
}

class MoverDrawing : public DrawTest {};

TEST_F(MoverDrawing, TheSpinnerClipTestsItsBoxAndTheSliderDoesNot) {
    oxCSlider slider;
    oxCSpinner spinner;
    // The casts give both entries one type, which the list in the loop needs.
    for (oxCNode* n : {static_cast<oxCNode*>(&slider), static_cast<oxCNode*>(&spinner)}) {
        auto* child = new FrameNode(OX_NODE_TYPE_GROUP, "child");
        child->setOwnBox(oxCBox3d(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
        n->addChild(child);
        n->setTranslation(oxCVector3d(0.0f, 0.0f, -50.0f), OX_TRANSFORM_SET); // behind the eye
        rc->log().clear();
        draw(n);
        // The spinner tests its own box and ends its drawing there, so the child of a spinner
        // behind the eye is not reached.
        const bool clipped = n == &spinner;
        // The slider leaves the test to the child, which is reached and rejects itself.
        EXPECT_EQ(child->renders, clipped ? 0 : 1) << n->getTypeString();
        n->setOption(OX_NODE_HIDDEN);
        rc->log().clear();
        draw(n);
        EXPECT_EQ(rc->log().count("clipTest"), 0u);
        // The child's counter is not reset between the two draws, so an unchanged value means that
        // the second one did not reach it.
        EXPECT_EQ(child->renders, clipped ? 0 : 1) << "hidden: nothing drawn";
    }
}

// ---- blocks -------------------------------------------------------------------------------------

class MoverScript : public ScriptTest {};

TEST_F(MoverScript, TheSliderBlockRoundTrips) {
    oxCSlider slider;
    slider.rename(oxCName("bob"));
    // Quarters and halves are exact both as decimal text and as floats, so the positions can be
    // compared for equality after the trip.
    slider.setMinPos(oxCVector3d(0.0f, -0.25f, 0.0f));
    slider.setMaxPos(oxCVector3d(0.0f, 0.25f, 1.5f));
    slider.setFlag(OX_SLIDER_SMOOTH);
    slider.setDuration(2.0f);
    std::string first, last;
    auto r = roundTrip(&slider, OX_NODE_TYPE_SLIDER, oxID_SLIDER, &first, &last);
    ASSERT_NE(r, nullptr);
    // The text of the node and the text of the node read back must match, which also covers
    // entries that the checks below do not name.
    EXPECT_EQ(first, last);
    auto* back = static_cast<oxCSlider*>(r.get());
    EXPECT_EQ(back->getName(), oxCName("bob"));
    EXPECT_EQ(back->getMinPos(), slider.getMinPos());
    EXPECT_EQ(back->getMaxPos(), slider.getMaxPos());
    EXPECT_TRUE(back->getFlag(OX_SLIDER_SMOOTH));
    EXPECT_EQ(back->getDuration(), 2.0f);
}

TEST_F(MoverScript, ASpinnerWithAxisYTurnsAboutYAndWritesTheSameBlock) {
    // The angles are stored under startscale and maxposition: 10 is the smaller angle and 100 the
    // larger.
    const std::string text = "spinner (\n"
                             "\tnode (\n\t)\n"
                             "\taxis(y)\n"
                             "\tstartscale(10.0)\n"
                             "\tmaxposition(100.0)\n"
                             "\ttime(4.0)\n"
                             ")\n";
    oxtest::writeBytes("door.oxs", text);
    auto r = readNode("door.oxs", OX_NODE_TYPE_SPINNER, oxID_SPINNER);
    ASSERT_NE(r, nullptr);
    auto* spinner = static_cast<oxCSpinner*>(r.get());
    EXPECT_EQ(spinner->getAxis(), OX_AXIS_Y);
    EXPECT_EQ(spinner->getDuration(), 4.0f) << "time sets the animator's duration";
    auto* child = new FrameNode(OX_NODE_TYPE_GROUP, "leaf");
    spinner->addChild(child);
    holdAt(*spinner, 0.5f);
    spinner->update();
    // Halfway between 10 and 100 is 55, and it lands on y alone.
    EXPECT_EQ(child->getRotation(), oxCVector3d(0.0f, 55.0f, 0.0f));
    // The child is taken out so that the block is written without it. Unlinked, it has no owner
    // any more and is deleted here.
    child->unlink();
    delete child;

    std::string first, last;
    auto again = roundTrip(spinner, OX_NODE_TYPE_SPINNER, oxID_SPINNER, &first, &last);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(first, last);
    EXPECT_NE(first.find("axis(y)"), std::string::npos) << first;
    EXPECT_EQ(static_cast<oxCSpinner*>(again.get())->getMaxAngle(), 100.0f);
}

TEST_F(MoverScript, BadEntriesAreTheBlockErrors) {
    // A known entry with a word it does not accept gives the value error; an entry that the mover
    // does not have gives the keyword error.
    const struct {
        const char* text;
        oxNodeType type;
        int keyword;
        oxScriptError error;
    } cases[] = {
        {"spinner (\n\taxis(front)\n)\n", OX_NODE_TYPE_SPINNER, oxID_SPINNER, oxSCRIPTERROR_VALUE},
        {"spinner (\n\tradius(1.0)\n)\n", OX_NODE_TYPE_SPINNER, oxID_SPINNER,
         oxSCRIPTERROR_KEYWORD},
        {"slider (\n\toption(fade)\n)\n", OX_NODE_TYPE_SLIDER, oxID_SLIDER, oxSCRIPTERROR_VALUE},
        {"slider (\n\tradius(1.0)\n)\n", OX_NODE_TYPE_SLIDER, oxID_SLIDER, oxSCRIPTERROR_KEYWORD},
    };
    for (const auto& k : cases) {
        oxtest::writeBytes("bad.oxs", k.text);
        // Set back in each round, so that an error left from the round before cannot stand in for
        // a missing one.
        oxScriptError error = oxSCRIPTERROR_NONE;
        EXPECT_EQ(readNode("bad.oxs", k.type, k.keyword, nullptr, &error), nullptr) << k.text;
        EXPECT_EQ(error, k.error) << k.text;
    }
}

// In a spinner's block the same entry sets the duration. Here the value 7 must leave the duration
// at 0, and the entry after it must still be read, which shows that its argument was consumed.
TEST_F(MoverScript, TheSlidersOldTimeEntryIsReadAndDropped) {
    oxtest::writeBytes("bob.oxs", "slider (\n\ttime(7.0)\n\tmaxposition(0.0 1.0 0.0)\n)\n");
    auto r = readNode("bob.oxs", OX_NODE_TYPE_SLIDER, oxID_SLIDER);
    ASSERT_NE(r, nullptr);
    auto* slider = static_cast<oxCSlider*>(r.get());
    EXPECT_EQ(slider->getDuration(), 0.0f);
    EXPECT_EQ(slider->getMaxPos(), oxCVector3d(0.0f, 1.0f, 0.0f));
}

} // namespace
