// The level's camera list: the ring of cameras and switching between them, the autopilot, the
// camera block of the level script, bookmarks, named views, bounce flights and the archive.
#include "eErrorSink.h"
#include "oxanimator.h"
#include "oxcamera.h"
#include "oxmovie.h"
#include "oxmovieframe.h"
#include "oxpath.h"
#include "oxscene.h"
#include "oxscript.h"
#include "players/gameplayers.h"
#include "poArchive.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/frontend.h"
#include "tests/support/introcamera.h"
#include "tests/support/journal.h"
#include "tests/support/playertable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Distances in world units and angles in degrees share this one tolerance: it is the default of
// near() and is passed to EXPECT_NEAR directly.
constexpr float kNear = 1e-3f;

// Compares by the length of the difference, not component by component, so an error spread over x,
// y and z counts as a whole. A NaN in either vector makes the comparison false and so counts as a
// mismatch.
testing::AssertionResult near(const oxCVector3d& a, const oxCVector3d& b, float tolerance = kNear) {
    if ((a - b).length() <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                       << b.x << ", " << b.y << ", " << b.z << ")";
}

// Fixture with one camera list, empty at the start, hung into the engine that the base fixture
// provides. A test puts camera nodes into the scene with cameraNode(), moves them into the list
// with addCameras(), and where it needs events feeds a camera block through read(). Code under
// test that reaches the list through the engine sees the same object as the test does.
class camList : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        jxtest::FrontEndTest::SetUp();
        // A square of 256 by 256 units from the origin; the look-at points the tests set lie
        // inside it.
        playableArea = oxCBox2d(oxCVector2d(0, 0), oxCVector2d(256, 256));
        // The clock starts at 100 rather than 0, and frame() counts from there. Paths started
        // before the first frame() therefore begin at 100.
        oxCAnimator::setTime(100.0f, true);
        renew();
    }
    void TearDown() override {
        // The engine's pointer is cleared before the list dies, and the list dies before the base
        // takes the engine down. In another order the engine would hold a dangling pointer, or the
        // cameras would outlive the scene their nodes hang in.
        the3dEngine->cameraList = nullptr;
        list.reset();
        jxtest::FrontEndTest::TearDown();
    }
    // A new list, the engine's (the test keeps it).
    void renew() {
        // Cleared first because the assignment below destroys the old list: during that time the
        // engine must not point at it. The new list is constructed before the old one is deleted.
        // The old cameras take their nodes out of the scene, so a test can call this in a loop and
        // start again with its own cameras.
        the3dEngine->cameraList = nullptr;
        list = std::make_unique<cam_list>();
        the3dEngine->cameraList = list.get();
    }
    // Fetched from the engine at each call instead of being kept, so there is no second pointer to
    // hold in step.
    oxCScene* scene() const { return the3dEngine->scene; }
    // A camera node named and placed as given, under the parent (the scene by default).
    oxCCamera* cameraNode(const char* name, const oxCVector3d& at, float pitch, float heading,
                          oxCNode* parent = nullptr) {
        // The test never deletes the node: it belongs to the scene graph once added, and it goes
        // when its camera is removed from the list. Rotations are in degrees with the pitch in x
        // and the heading in y, which is how the tests read them back.
        auto* node = new oxCCamera();
        node->rename(name);
        node->setTranslation(at, OX_TRANSFORM_SET);
        node->setRotation(oxCVector3d(pitch, heading, 0), OX_TRANSFORM_SET);
        (parent ? parent : scene())->addChild(node);
        return node;
    }
    // The scene's cameras in the list, as the level loader adds them.
    void addCameras() { list->addSceneCameras(scene(), 1); }
    const char* headName() const {
        // Needs a camera at the head: getCamera() is null for an empty list and is not checked
        // here.
        return list->getCamera()->getCameraNode()->getName().getString();
    }
    // A camera block in a script of the level editor's symbols (173 the block, 174 an entry),
    // read from its opening bracket on.
    bool read(const std::string& block) {
        {
            // The inner block closes the header before loadSymbols() opens it; without it the last
            // lines could still sit in the stream's buffer.
            std::ofstream header("qedt_sym.h");
            header << "// camera list fixture\n#define Version 21\n";
            // Ids 0 to 175 all get a name, which covers 173 and 174. The version written above has
            // to be the 21 that loadSymbols() is asked for below.
            for (int i = 0; i < 176; ++i)
                header << "#define qeID_" << symbolName(i) << " " << i << "\n";
            // A temporary stream: the file is written and closed by the end of this statement.
            std::ofstream("cameras.qlv") << block;
        }
        oxCScript script;
        if (!oxCScript::loadSymbols("qedt_sym.h", "qeID_", 21) ||
            !script.openRead("cameras.qlv", true)) {
            // A fixture that does not open is recorded as a failure of its own. The plain false
            // would otherwise satisfy the tests that expect a bad block to be refused.
            ADD_FAILURE() << "the fixture does not open";
            return false;
        }
        return list->readScript(&script);
    }
    // Names are letters only: S and the id in letters (SA, SB, ...), but for the camera block.
    static std::string symbolName(int id) {
        // The two real names must not begin with the S of the generated ones in a way that
        // collides; "CAMERA" and "CAMERAS" begin with C, so they cannot. The blocks in the tests
        // spell the entry in lower case.
        if (id == 173)
            return "CAMERAS";
        if (id == 174)
            return "CAMERA";
        std::string letters;
        // Writes the id in base 26 with A as the digit 0, last digit first, each one inserted in
        // front. Id 3 gives SD, 26 gives SBA and 175 gives SGT (175 = 6 * 26 + 19). The loop tests
        // at its end so that id 0 still gets its letter.
        do {
            letters.insert(letters.begin(), char('A' + id % 26));
            id /= 26;
        } while (id > 0);
        return "S" + letters;
    }
    // The names of an event list, in order.
    static std::vector<std::string> names(const oxCList<camEvent*>& events) {
        // Copies the texts, so the result can be compared as a whole and does not depend on the
        // events staying alive.
        std::vector<std::string> out;
        for (int i = 0; i < events.count; ++i)
            out.emplace_back(events[i]->getName());
        return out;
    }
    // One frame: the clock to t seconds after the start, the scene and the player camera.
    void frame(float t) {
        // The order matters: the scene update moves whatever hangs on a path to the new time, and
        // the camera's own update then looks at the result and decides whether a flight is over.
        // The time is absolute, so frame(3) after frame(2) advances one second.
        oxCAnimator::setTime(100.0f + t, false);
        scene()->update();
        list->getCamera()->update();
    }
    // The sole owner; the engine holds a plain pointer to the same list.
    std::unique_ptr<cam_list> list;
};

// ---- the ring -----------------------------------------------------------------------------------

TEST_F(camList, TheSceneCamerasFormARingWhoseHeadIsTheFirstUnderTheScene) {
    // The rig is added first so that its camera is met first, which separates "first found" from
    // "first directly under the scene".
    oxCNode* rig = oxCNode::createNode(OX_NODE_TYPE_DUMMY);
    scene()->addChild(rig);
    cameraNode("rigged", oxCVector3d(1, 10, 1), 45, 0, rig);
    cameraNode("a", oxCVector3d(2, 10, 2), 45, 0);
    cameraNode("b", oxCVector3d(3, 10, 3), 45, 0);
    cameraNode("c", oxCVector3d(4, 10, 4), 45, 0);
    addCameras();
    EXPECT_EQ(list->getCameraCount(), 4);
    // The rigged camera came first, but the home is the first hanging under the scene.
    EXPECT_STREQ(headName(), "a");
    EXPECT_EQ(list->getHomeCamera(), list->getCamera());
    EXPECT_EQ(scene()->getCamera(), list->getCamera()->getCameraNode());

    // Each camera joins at the end of the ring as seen from the head at the time.
    const char* forward[] = {"rigged", "b", "c", "a"};
    // The order follows from the joining rule. "rigged" starts the ring; "a" joins behind it and
    // becomes the head as the first camera under the scene, so the ring read from the head is a,
    // rigged. Then b and c join at the end: a, rigged, b, c. Four steps forward lead back to "a".
    for (const char* expected : forward) {
        EXPECT_STREQ(list->nextCamera(false), expected);
        EXPECT_EQ(scene()->getCamera(), list->getCamera()->getCameraNode()) << expected;
    }
    const char* back[] = {"c", "b", "rigged", "a"};
    for (const char* expected : back)
        EXPECT_STREQ(list->previousCamera(false), expected);

    // Moves off the home first, so that the call below has a way to go.
    list->nextCamera(false);
    EXPECT_STREQ(list->homeCamera(false), "a");
    EXPECT_STREQ(headName(), "a");

    // Taking the head away: the next one is the head and shown; the home is gone with it.
    list->removeHead();
    // In the ring a, rigged, b, c the successor of "a" takes its place.
    EXPECT_STREQ(headName(), "rigged");
    EXPECT_EQ(scene()->getCamera(), list->getCamera()->getCameraNode());
    // No other camera is promoted to home, so homeCamera() has no destination and returns null
    // until a home exists again.
    EXPECT_EQ(list->getHomeCamera(), nullptr);
    EXPECT_EQ(list->homeCamera(false), nullptr);
    EXPECT_EQ(scene()->findNode("a"), nullptr) << "the camera node is deleted with its camera";
    list->clear();
    EXPECT_EQ(list->getCamera(), nullptr);
    EXPECT_EQ(list->getCameraCount(), 0);
    // The helper node of this name must not stay in the scene once the ring is empty.
    EXPECT_EQ(scene()->findNode("LOOKATNODE"), nullptr);
}

// The ring is a, b, c and the head has moved on to c when b, its predecessor, is taken out.
// Afterwards a and c must be linked to each other in a ring of two, and the head must stay where
// it was. A second removal of the same camera finds nothing and returns false.
TEST_F(camList, RemovingAGivenCameraKeepsTheRingClosed) {
    for (const char* name : {"a", "b", "c"})
        cameraNode(name, oxCVector3d(5, 10, 5), 45, 0);
    addCameras();
    list->nextCamera(false);
    camera* b = list->getCamera();
    list->nextCamera(false);
    EXPECT_TRUE(list->removeCamera(b));
    EXPECT_FALSE(list->removeCamera(b));
    EXPECT_STREQ(headName(), "c");
    EXPECT_STREQ(list->nextCamera(false), "a");
    EXPECT_STREQ(list->nextCamera(false), "c");
    EXPECT_EQ(list->getCameraCount(), 2);
}

// With no head, each of these calls must come back without touching a camera: the switches return
// null, and bookmarks, moves and bounces do nothing. Reading a block still succeeds, because
// filing events does not need a camera to place.
TEST_F(camList, ASceneWithoutCamerasLeavesEverythingAlone) {
    addCameras();
    EXPECT_EQ(list->getCamera(), nullptr);
    EXPECT_EQ(list->nextCamera(true), nullptr);
    EXPECT_EQ(list->previousCamera(false), nullptr);
    EXPECT_EQ(list->homeCamera(false), nullptr);
    list->storeBookmark(0);
    list->gotoBookmark(0);
    list->moveToEvent("view");
    list->bounceToEvent("start", 1, 1);
    EXPECT_FALSE(isCameraScripted());
    // The default start event is still filed.
    ASSERT_TRUE(read("( camera ( \"view\" 1 2 3 4 5 6 ) )"));
    EXPECT_EQ(names(list->getStartEvents()), std::vector<std::string>{"start"});
    char status[64];
    list->getStatus(status, sizeof status);
    EXPECT_STREQ(status, "No Camera");
}

// The line is the camera's name followed by its state in brackets. The autopilot state shows as
// soon as the switch is made, before any update.
TEST_F(camList, TheStatusLineNamesTheCameraAndItsFlags) {
    cameraNode("a", oxCVector3d(5, 10, 5), 45, 0);
    cameraNode("b", oxCVector3d(9, 10, 9), 45, 90);
    addCameras();
    char status[64];
    list->getStatus(status, sizeof status);
    EXPECT_STREQ(status, "a [STD]");
    list->nextCamera(true);
    list->getStatus(status, sizeof status);
    EXPECT_STREQ(status, "b [AUTOPILOT]");
}

// The two cameras are disturbed in different ways, one through its look-at point and one by
// turning its node directly, and the second is the head when the reset comes. Both must return, so
// the reset has to go round the whole ring.
TEST_F(camList, EveryCameraGoesBackToItsHomePose) {
    cameraNode("a", oxCVector3d(5, 10, 5), 45, 0);
    cameraNode("b", oxCVector3d(9, 12, 9), 50, 90);
    addCameras();
    list->getCamera()->setLookAt(30, 0, 30);
    list->nextCamera(false);
    list->getCamera()->getCameraNode()->setRotation(oxCVector3d(1, 2, 3), OX_TRANSFORM_SET);
    list->resetCamerasToHome();
    // The comma expression steps the ring along with the counter; two plain switches visit both
    // cameras.
    for (int i = 0; i < 2; ++i, list->nextCamera(false)) {
        camera* c = list->getCamera();
        EXPECT_EQ(c->getCameraNode()->getTranslation(), c->getHomePosition()) << i;
        EXPECT_EQ(c->getCameraNode()->getRotation(), c->getHomeRotation()) << i;
        // After a reset the look-at point is the home position itself, not a point on the ground
        // in front of the camera.
        EXPECT_EQ(c->getLookAtPoint(), c->getHomePosition()) << i;
    }
}

// ---- the autopilot ------------------------------------------------------------------------------

TEST_F(camList, TheAutopilotTurnsTheShortWayFrom350To10) {
    // Pitch and heading both change by 20 degrees, 40 to 60 and 350 to 10, so one fraction of the
    // flight describes both.
    cameraNode("left", oxCVector3d(20, 30, 20), 40, 350);
    oxCCamera* target = cameraNode("right", oxCVector3d(80, 20, 60), 60, 10);
    addCameras();
    camera* a = list->getCamera();
    // Both ends of the flight are noted before the switch, because its step 0 already moves the
    // new camera to where the old one stands.
    const oxCVector3d eye = a->getCameraNode()->getPosition();
    const oxCVector3d home = target->getPosition();

    ASSERT_STREQ(list->nextCamera(true), "right");
    camera* b = list->getCamera();
    EXPECT_EQ(scene()->getCamera(), target);
    // Both cameras carry the flag, but it is the new head that flies; the old one merely marks
    // where the flight came from.
    EXPECT_TRUE(a->isAutopilot());
    EXPECT_TRUE(b->isAutopilot());
    // The lock belongs to the class and not to one list, so it has to be released by whatever ends
    // the flight.
    EXPECT_FALSE(cam_list::isSwitchingAllowed());
    // Step 0 at once: the new camera stands where the old one was and looks its way.
    EXPECT_TRUE(near(b->getLookAtPoint(), eye));
    EXPECT_FLOAT_EQ(target->getRotation().y, 350.0f);
    EXPECT_FLOAT_EQ(target->getRotation().x, 40.0f);
    // No switching while it flies.
    EXPECT_EQ(list->nextCamera(false), nullptr);
    EXPECT_EQ(list->previousCamera(true), nullptr);
    EXPECT_EQ(list->homeCamera(false), nullptr);
    EXPECT_EQ(b, list->getCamera());

    bool passedZero = false;
    // The flight advances by one step per update and not by the clock, which stands still in this
    // test. The last step is left to the update after the loop.
    for (int step = 1; step < camera::kFlightSteps; ++step) {
        b->update();
        // The node's heading runs on past 360 during the flight: halfway it is 350 + 10 = 360,
        // which the remainder turns into 0. The checks on the range need the remainder; the check
        // on the exact value uses the raw heading.
        const float heading = std::fmod(target->getRotation().y, 360.0f);
        const float f = float(step) / camera::kFlightSteps;
        EXPECT_NEAR(target->getRotation().y, 350.0f + 20.0f * f, kNear) << step;
        EXPECT_TRUE(heading >= 350.0f || heading <= 10.0f) << step << ": " << heading;
        // A heading below 350 within the allowed range means the turn has crossed 0. Turning the
        // long way would pass through headings such as 180 and fail the range check above.
        passedZero = passedZero || heading < 350.0f;
        EXPECT_NEAR(target->getRotation().x, 40.0f + 20.0f * f, kNear) << step;
        // The look-at point travels on a straight line from the old camera's position to the new
        // camera's own.
        EXPECT_TRUE(near(b->getLookAtPoint(), eye + (home - eye) * f)) << step;
        EXPECT_TRUE(b->isAutopilot()) << step;
    }
    EXPECT_TRUE(passedZero);
    // The final step: the flight becomes invalid, the flag falls and the lock is released in the
    // same update.
    b->update();
    EXPECT_FALSE(b->isAutopilot());
    EXPECT_FALSE(b->isFlightValid());
    EXPECT_TRUE(cam_list::isSwitchingAllowed());
    // The heading ends as the 10 the camera had at the start, not as the 370 that the steps were
    // running towards.
    EXPECT_FLOAT_EQ(target->getRotation().y, 10.0f);
    EXPECT_FLOAT_EQ(target->getRotation().x, 60.0f);
    // The look-at point is its own again: kept on the ground like any other.
    EXPECT_FLOAT_EQ(b->getLookAtPoint().x, home.x);
    EXPECT_FLOAT_EQ(b->getLookAtPoint().z, home.z);
    // The camera left behind keeps its flag, and nothing moves it.
    EXPECT_TRUE(a->isAutopilot());
    const oxCVector3d point = a->getLookAtPoint();
    // Despite its flag the old camera has no valid flight, so an update must leave its look-at
    // point alone.
    a->update();
    EXPECT_EQ(a->getLookAtPoint(), point);
    EXPECT_STREQ(list->nextCamera(false), "left");
}

TEST_F(camList, RotationDeltasComeTheShortWayRound) {
    // The delta is the difference brought into the range above -180 up to 180. From 90 to 300 is
    // 210, which becomes -150; from -200 to 200 is 400, which becomes 40; from 720 to 10 is -710,
    // which becomes 10. An exact half turn goes the positive way.
    struct Case {
        float from, to, delta;
    } cases[] = {{350, 10, 20},   {10, 350, -20},  {0, 180, 180},
                 {90, 300, -150}, {-200, 200, 40}, {720, 10, 10}};
    for (const Case& c : cases) {
        // The flight of the previous case is still under way here. Deleting its list ends it and
        // releases the lock, without which the switch below would be refused.
        renew();
        cameraNode("a", oxCVector3d(20, 30, 20), 45, c.from);
        oxCCamera* b = cameraNode("b", oxCVector3d(30, 30, 30), 45, c.to);
        addCameras();
        list->nextCamera(true);
        list->getCamera()->update();
        // One step is enough to see both sign and size of the delta. The flight starts from the
        // heading as given, so 720 and -200 are not normalised first.
        EXPECT_NEAR(b->getRotation().y, c.from + c.delta / camera::kFlightSteps, kNear)
            << c.from << " -> " << c.to;
    }
}

// The plain switch to "b" leaves the lock open, so the way home can be flown. The home is the head
// from the start of the flight, not from its end.
TEST_F(camList, HomeByAutopilotFliesBackToTheHome) {
    cameraNode("a", oxCVector3d(20, 30, 20), 45, 0);
    cameraNode("b", oxCVector3d(30, 30, 30), 45, 90);
    addCameras();
    list->nextCamera(false);
    EXPECT_STREQ(list->homeCamera(true), "a");
    EXPECT_TRUE(list->getCamera()->isFlightValid());
    EXPECT_EQ(list->getCamera(), list->getHomeCamera());
}

// The lock outlives a list, so a camera destroyed in mid-flight has to open it again; otherwise no
// later switch would be accepted. Both ways of losing the flying head are tried.
TEST_F(camList, AFlightEndsWithItsCamera) {
    for (bool whole : {false, true}) {
        renew();
        cameraNode("a", oxCVector3d(20, 30, 20), 45, 0);
        cameraNode("b", oxCVector3d(30, 30, 30), 45, 90);
        cameraNode("c", oxCVector3d(40, 30, 40), 45, 90);
        addCameras();
        list->nextCamera(true);
        ASSERT_FALSE(cam_list::isSwitchingAllowed());
        if (whole)
            list->clear();
        else
            list->removeHead();
        EXPECT_TRUE(cam_list::isSwitchingAllowed()) << whole;
    }
    // The camera left behind has no flight of its own: taking it away changes nothing.
    renew();
    cameraNode("a", oxCVector3d(20, 30, 20), 45, 0);
    cameraNode("b", oxCVector3d(30, 30, 30), 45, 90);
    addCameras();
    camera* left = list->getCamera();
    list->nextCamera(true);
    // The flight belongs to the new head. Removing the camera it came from must succeed and must
    // not open the lock early.
    EXPECT_TRUE(list->removeCamera(left));
    EXPECT_FALSE(cam_list::isSwitchingAllowed());
}

TEST_F(camList, AFinishedCutSceneHandsItsPoseToTheHomeCamera) {
    cameraNode("home", oxCVector3d(20, 30, 20), 45, 0);
    auto* movie = new oxCMovie();
    scene()->addChild(movie);
    // The shot hangs under the movie, which places it; its own pose of zero is replaced by that of
    // the movie's frame.
    oxCCamera* shot = cameraNode("shot", oxCVector3d(), 0, 0, movie);
    // The movie's one frame: the camera's pose when it has finished.
    oxCMovieFrame* last = movie->getFrame(0);
    ASSERT_NE(last, nullptr);
    last->setTranslation(oxCVector3d(70, 15, 40));
    last->setRotation(oxCVector3d(25, 200, 0));
    movie->updateTweening();
    addCameras();
    // The movie's camera has to be the one shown when homeCamera() is called, since that is how
    // the handover is recognised.
    scene()->selectCamera(shot);
    EXPECT_STREQ(list->homeCamera(false), "home");
    oxCCamera* node = list->getCamera()->getCameraNode();
    EXPECT_EQ(scene()->getCamera(), node);
    // The movie placed its camera once more; the home camera took that pose and was recentred
    // (no terrain lies under the screen centre here: the view stays as the movie left it).
    EXPECT_TRUE(near(node->getTranslation(), oxCVector3d(70, 15, 40)));
    EXPECT_TRUE(near(node->getRotation(), oxCVector3d(25, 200, 0)));
    // From then on the home camera is simply shown.
    list->getCamera()->setLookAt(5, 0, 5);
    list->homeCamera(false);
    EXPECT_EQ(list->getCamera()->getLookAtPoint(), oxCVector3d(5, 0, 5));
}

// ---- the camera block ---------------------------------------------------------------------------

TEST_F(camList, TheCameraBlockFilesStartIntroAndNamedEvents) {
    cameraNode("player", oxCVector3d(20, 30, 20), 45, 0);
    addCameras();
    // The game type and the local player must be set before the read, because a player's start is
    // sorted while the block is read: here Player_2_Start is a start event and Player_3_Start just
    // a named one.
    gameType = 0;
    jxtest::localPlayerAt(2);
    ASSERT_TRUE(read("( camera ( \"start\" 10 20 30 45 90 0 )\n"
                     "  camera ( \"Player_2_Start\" 40 25 50 50 180 0 60 0 70 )\n"
                     "  camera ( \"Player_3_Start\" 1 2 3 4 5 6 )\n"
                     "  camera ( \"intro\" 5 6 7 30 40 0 )\n"
                     "  camera ( \"bridge\" 11 12 13 35 45 0 14 0 15 )\n"
                     "  camera ( \"gate\" 21 22 23 36 46 0 ) )"));
    // Start and named events are put in at the front, so they come out in the reverse order of the
    // script.
    EXPECT_EQ(names(list->getStartEvents()), (std::vector<std::string>{"Player_2_Start", "start"}));
    EXPECT_EQ(names(list->getIntroEvents()), std::vector<std::string>{"intro"});
    EXPECT_EQ(names(list->getNamedEvents()),
              (std::vector<std::string>{"gate", "bridge", "Player_3_Start"}));
    // An entry holds a position, a rotation and optionally a target, three numbers each.
    const camEvent& bridge = *list->getNamedEvents()[1];
    EXPECT_EQ(bridge.position, oxCVector3d(11, 12, 13));
    EXPECT_EQ(bridge.rotation, oxCVector3d(35, 45, 0));
    EXPECT_EQ(bridge.target, oxCVector3d(14, 0, 15));
    // "gate" gives six numbers, so its target stays the zero vector.
    EXPECT_EQ(list->getNamedEvents()[0]->target, oxCVector3d());
    // The local player's start came last of the start events: the view looks at its target
    // with its rotation (the intro point at time 0 turned the node meanwhile).
    camera* player = list->getCamera();
    EXPECT_EQ(player->getLookAtPoint(), oxCVector3d(60, 0, 70));
    EXPECT_TRUE(near(player->getCameraNode()->getRotation(), oxCVector3d(30, 40, 0)));
    EXPECT_TRUE(near(player->getCameraNode()->getTranslation(), oxCVector3d(5, 6, 7)));
}

TEST_F(camList, APlayersStartIsAStartOnlyForTheLocalPlayerOfASkirmishOrNetworkGame) {
    // With game type 0 the player's number alone decides; types 1 and 2 also need the network
    // flag. The name must match in full and in case, and the number is read as a number, so 02
    // means player 2 while an empty one means none. What does not qualify is filed as a named
    // event instead.
    struct Case {
        int32_t type;
        bool network;
        int32_t local;
        const char* name;
        bool start;
    } cases[] = {
        {0, false, 2, "Player_2_Start", true},   {2, true, 2, "Player_2_Start", true},
        {1, true, 2, "Player_2_Start", true},    {1, false, 2, "Player_2_Start", false},
        {2, false, 2, "Player_2_Start", false},  {0, false, 3, "Player_2_Start", false},
        {0, false, 2, "Player_2_Startx", false}, {0, false, 2, "Player_02_Start", true},
        {0, false, 2, "Player__Start", false},   {0, false, 2, "player_2_Start", false},
    };
    for (const Case& c : cases) {
        gameType = c.type;
        networkGame = c.network;
        jxtest::localPlayerAt(c.local);
        ASSERT_TRUE(read("( camera ( \"start\" 1 2 3 0 0 0 ) camera ( \"" + std::string(c.name) +
                         "\" 4 5 6 0 0 0 ) )"));
        // The plain "start" is always there, so the count is 1 or 2. The counts hold over the loop
        // because a read replaces the events of the one before.
        EXPECT_EQ(list->getStartEvents().count, c.start ? 2 : 1) << c.name << " " << c.type;
        EXPECT_EQ(list->getNamedEvents().count, c.start ? 0 : 1) << c.name << " " << c.type;
    }
}

// The block has a named view but no start, so a default one is filed at (128, 4, 128) with no
// rotation. Having no target, it makes the view look at the ground point of its position, (128, 0,
// 128), and not at "gate".
TEST_F(camList, WithoutAStartEventTheViewStartsAt128) {
    cameraNode("player", oxCVector3d(20, 30, 20), 0, 0);
    addCameras();
    ASSERT_TRUE(read("( camera ( \"gate\" 1 2 3 0 0 0 ) )"));
    ASSERT_EQ(list->getStartEvents().count, 1);
    const camEvent& start = *list->getStartEvents()[0];
    EXPECT_STREQ(start.getName(), "start");
    EXPECT_EQ(start.position, oxCVector3d(128, 4, 128));
    EXPECT_EQ(start.rotation, oxCVector3d());
    EXPECT_EQ(list->getCamera()->getLookAtPoint(), oxCVector3d(128, 0, 128));
    EXPECT_EQ(list->getCamera()->getLookAtNodePosition(), oxCVector3d(128, 0, 128));
}

TEST_F(camList, IntroPointsAreOrderedByTheirTimes) {
    cameraNode("player", oxCVector3d(20, 30, 20), 45, 0);
    addCameras();
    // The intro points are given out of order, with 2.5 before 1, to show that the list is sorted
    // while it is filled.
    ASSERT_TRUE(read("( camera ( \"start\" 9 9 9 0 0 0 )\n"
                     "  camera ( \"intro\" 1 1 1 10 20 0 )\n"
                     "  camera ( \"intro2.5\" 3 3 3 0 0 0 )\n"
                     "  camera ( \"intro1\" 2 2 2 0 0 0 )\n"
                     "  camera ( \"intro1.04\" 4 4 4 0 0 0 ) )"));
    const oxCList<camEvent*>& intro = list->getIntroEvents();
    EXPECT_EQ(names(intro), (std::vector<std::string>{"intro", "intro1", "intro1.04", "intro2.5"}));
    // The time is the number after "intro", and none means 0. The hundredths of 1.04 are not kept,
    // which leaves two points at 1.0; points of equal time stay in the order of the script.
    const float times[] = {0.0f, 1.0f, 1.0f, 2.5f};
    for (int i = 0; i < intro.count; ++i)
        EXPECT_FLOAT_EQ(intro[i]->seconds, times[i]) << i;
    oxCPath* path = list->getIntroCameraPath();
    ASSERT_NE(path, nullptr);
    EXPECT_STRCASEEQ(path->getName().getString(), "introCameraPath");
    EXPECT_EQ(path->getParent(), scene());
    EXPECT_EQ(path->getFlags(), uint32_t(OX_PATH_SPLINE | OX_PATH_HIDE_LINES));
    // The waypoints follow the sorted order, not that of the script: the point read third, (2, 2,
    // 2), is the second waypoint.
    const oxCVector3d points[] = {{1, 1, 1}, {2, 2, 2}, {4, 4, 4}, {3, 3, 3}};
    ASSERT_EQ(path->getNumWaypoints(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(path->getWaypointPosition(i), points[i]) << i;
    // The point at time 0 placed the camera after the start did.
    EXPECT_EQ(list->getCamera()->getCameraNode()->getRotation(), oxCVector3d(10, 20, 0));
    EXPECT_EQ(list->getCamera()->getCameraNode()->getTranslation(), oxCVector3d(1, 1, 1));
    // Reading again forgets the old path (the scene keeps it) and starts a new one.
    ASSERT_TRUE(read("( camera ( \"intro3\" 1 1 1 0 0 0 ) )"));
    // Comparing the addresses is meaningful because the old path still lives in the scene, so its
    // memory cannot have been used again for the new one.
    EXPECT_NE(list->getIntroCameraPath(), path);
    EXPECT_EQ(list->getIntroCameraPath()->getNumWaypoints(), 1);
    EXPECT_EQ(names(list->getIntroEvents()), std::vector<std::string>{"intro3"});
}

TEST_F(camList, ABadCameraEntryFailsTheRead) {
    // An entry is a name and then exactly six or nine numbers. SD is a symbol the header defines,
    // with id 3, so that case fails as a wrong entry and not as an unknown word.
    const char* cases[] = {
        "camera ( \"a\" 1 2 3 4 5 6 ) )",                    // no opening bracket
        "( camera ( \"a\" 1 2 3 4 5 6 )",                    // no closing bracket
        "( SD ( \"a\" 1 2 3 4 5 6 ) )",                      // another entry
        "( camera \"a\" 1 2 3 4 5 6 ) )",                    // no bracket of its own
        "( camera ( 1 2 3 4 5 6 ) )",                        // no name
        "( camera ( \"a\" 1 2 3 4 5 ) )",                    // a value missing
        "( camera ( \"a\" 1 2 3 4 5 6 7 ) )",                // part of a target
        "( camera ( \"a\" 1 2 3 4 5 6 7 8 ) )",              // part of a target
        "( camera ( \"a\" 1 2 3 4 5 6 7 8 9 10 ) )",         // one too many
        "( camera ( \"a\" 1 2 3 4 \"5\" 6 ) )",              // a text for a number
        "( camera ( \"a\" 1 2 3 4 5 6 ( ) ) )",              // a list for a number
        "( camera ( \"a\" 1e999 2 3 4 5 6 ) )",              // no finite number
        "( camera ( \"a\" 1 2 3 4 5 6 ) camera ( \"b\" ) )", // a later entry
    };
    for (const char* block : cases)
        EXPECT_FALSE(read(block)) << block;
    // Two counterparts that must pass: a block without entries, and an entry with a full target.
    EXPECT_TRUE(read("( )"));
    EXPECT_TRUE(read("( camera ( \"a\" 1 2 3 4 5 6 7 8 9 ) )"));
}

// ---- bookmarks and named views ------------------------------------------------------------------

TEST_F(camList, BookmarksKeepTheLookAtPoint) {
    cameraNode("player", oxCVector3d(20, 30, 20), 45, 0);
    addCameras();
    camera* player = list->getCamera();
    player->setLookAt(40, 0, 50);
    list->storeBookmark(3);
    EXPECT_EQ(list->getBookmark(3), oxCVector3d(40, 0, 50));
    // Numbers outside the slots, among them one just below the first, must be ignored in both
    // directions.
    for (int n : {-1, 8, 100}) {
        list->storeBookmark(n);
        list->gotoBookmark(n);
    }
    for (int n = 0; n < cam_list::kBookmarks; ++n)
        EXPECT_EQ(list->getBookmark(n).isZero(), n != 3) << n;
    player->setLookAt(10, 0, 10);
    // An empty bookmark leaves the view where it is.
    list->gotoBookmark(2);
    EXPECT_EQ(player->getLookAtPoint(), oxCVector3d(10, 0, 10));
    list->gotoBookmark(3);
    EXPECT_EQ(player->getLookAtPoint(), oxCVector3d(40, 0, 50));
}

TEST_F(camList, MovingToANamedViewSearchesTheNamedEventsOnly) {
    cameraNode("player", oxCVector3d(20, 30, 20), 45, 0);
    addCameras();
    ASSERT_TRUE(read("( camera ( \"start\" 5 5 5 45 0 0 )\n"
                     "  camera ( \"bridge\" 11 12 13 35 45 0 14 0 15 )\n"
                     "  camera ( \"gate\" 21 22 23 36 46 0 ) )"));
    camera* player = list->getCamera();
    // The order of the cases matters. "start" is a start event and "Gate" differs in case, so
    // neither is found and the view must still be the one "gate" left behind. "gate" has no
    // target, so its look-at point is its position brought down to the ground.
    struct Case {
        const char* name;
        oxCVector3d lookAt;
        oxCVector3d rotation;
    } cases[] = {{"bridge", {14, 0, 15}, {35, 45, 0}},
                 {"gate", {21, 0, 23}, {36, 46, 0}},
                 {"start", {21, 0, 23}, {36, 46, 0}},
                 {"Gate", {21, 0, 23}, {36, 46, 0}}};
    for (const Case& c : cases) {
        // A grab is begun before each move so that its end can be observed: a view that is found
        // cancels it, a failed search leaves it running.
        player->beginGrab();
        list->moveToEvent(c.name);
        EXPECT_EQ(player->getLookAtPoint(), c.lookAt) << c.name;
        EXPECT_EQ(player->getCameraNode()->getRotation(), c.rotation) << c.name;
        const bool found = std::strcmp(c.name, "bridge") == 0 || std::strcmp(c.name, "gate") == 0;
        EXPECT_EQ(player->isGrabbing(), !found) << c.name << ": the input is cancelled";
        player->endGrab();
    }
}

// ---- bounce flights -----------------------------------------------------------------------------

class bounceFlight : public camList {
  protected:
    // Adds a camera and a block with a start event and one named view, "tower", at (60, 20, 60)
    // looking at (80, 0, 60). No flight has begun when the test starts.
    void SetUp() override {
        camList::SetUp();
        node = cameraNode("player", oxCVector3d(20, 30, 20), 45, 0);
        addCameras();
        player = list->getCamera();
        player->setLookAt(20, 0, 50);
        start = node->getPosition();
        ASSERT_TRUE(read("( camera ( \"start\" 20 30 20 45 0 0 0 0 40 )\n"
                         "  camera ( \"tower\" 60 20 60 30 90 0 80 0 60 ) )"));
        // Noted after the read, because the start event in the block moves the view. These are the
        // positions a flight must set out from and come back to.
        start = node->getPosition();
        lookAt = player->getLookAtNodePosition();
    }
    // Null when there is no such node, which the tests use to see that a flight has cleaned up.
    // The cast is unchecked, so the name has to be that of a path.
    oxCPath* path(const char* name) { return static_cast<oxCPath*>(scene()->findNode(name)); }
    oxCCamera* node = nullptr;
    camera* player = nullptr;
    // The camera's position and the point it looks at before a flight.
    oxCVector3d start;
    oxCVector3d lookAt;
};

TEST_F(bounceFlight, GoingTwoSecondsWithoutReturnTimeTakesFour) {
    list->bounceToEvent("tower", 2.0f, 0.0f);
    EXPECT_TRUE(isCameraScripted());
    // State 1 is a request that has been accepted but not begun. The next update builds the paths
    // and goes to state 2; state 0 means no flight.
    EXPECT_EQ(player->getBounceState(), 1);
    // The first event is the current view, filed by the list itself as the flight's point of
    // departure.
    ASSERT_EQ(player->getBounceEvents().count, 2);
    EXPECT_STREQ(player->getBounceEvents()[0]->getName(), "curcam");
    player->update();
    EXPECT_EQ(player->getBounceState(), 2);
    oxCPath* cameraPath = path("bounceCameraPath");
    oxCPath* targetPath = path("bounceTargetPath");
    ASSERT_NE(cameraPath, nullptr);
    ASSERT_NE(targetPath, nullptr);
    // While it flies the camera hangs on one path and aims by name at a node that the other path
    // carries, so position and direction move independently.
    EXPECT_EQ(node->getParent(), cameraPath);
    EXPECT_STRCASEEQ(node->getTargetName().getString(), "bounceCameraTarget");
    EXPECT_EQ(targetPath->getFirstChild(), scene()->findNode("bounceCameraTarget"));
    EXPECT_FALSE(cameraPath->getFlag(OX_PATH_SPLINE | OX_PATH_HIDE_LINES));
    EXPECT_EQ(targetPath->getFlags(), uint32_t(OX_PATH_SPLINE));
    // Two seconds there and, as no return time is given, the same two seconds back.
    EXPECT_FLOAT_EQ(targetPath->getDuration(), 4.0f);
    EXPECT_FLOAT_EQ(cameraPath->getDuration(), 4.0f);
    // curcam, the view, curcam2: the view's waypoint halfway to what it looks at.
    struct Waypoint {
        oxCVector3d camera, target;
        float time;
    } expected[] = {{start, lookAt, 0.0f},
                    {oxCVector3d(70, 10, 60), oxCVector3d(80, 0, 60), 0.5f},
                    {start, lookAt, 1.0f}};
    ASSERT_EQ(cameraPath->getNumWaypoints(), 3);
    ASSERT_EQ(targetPath->getNumWaypoints(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(near(cameraPath->getWaypointPosition(i), expected[i].camera)) << i;
        EXPECT_TRUE(near(targetPath->getWaypointPosition(i), expected[i].target)) << i;
        EXPECT_FLOAT_EQ(cameraPath->getWaypointRelativeTime(i), expected[i].time) << i;
        EXPECT_FLOAT_EQ(targetPath->getWaypointRelativeTime(i), expected[i].time) << i;
    }
    // A request while it flies is refused.
    EXPECT_FALSE(player->bounceTo(*list->getNamedEvents()[0], 1, 1));

    // The paths began at clock 100, so two seconds later the camera is exactly at the middle
    // waypoint.
    frame(2.0f);
    EXPECT_TRUE(near(node->getPosition(), oxCVector3d(70, 10, 60), 0.01f));
    frame(3.9f);
    EXPECT_EQ(player->getBounceState(), 2);
    EXPECT_TRUE(isCameraScripted());
    frame(4.0f);
    EXPECT_TRUE(near(node->getPosition(), start, 0.01f));
    // The end is noticed by the first frame after it.
    EXPECT_TRUE(isCameraScripted());
    frame(4.05f);
    EXPECT_EQ(player->getBounceState(), 0);
    EXPECT_FALSE(isCameraScripted());
    // The camera must be back under the scene before its path is deleted, or it would go with the
    // path.
    EXPECT_EQ(node->getParent(), scene());
    EXPECT_TRUE(near(node->getPosition(), start, 0.01f));
    EXPECT_TRUE(node->getTargetName().isEmpty());
    EXPECT_EQ(path("bounceCameraPath"), nullptr);
    EXPECT_EQ(path("bounceTargetPath"), nullptr);
    EXPECT_EQ(scene()->findNode("bounceCameraTarget"), nullptr);
    EXPECT_EQ(player->getBounceEvents().count, 0);
}

TEST_F(bounceFlight, AReturnTimeHoldsTheViewAndComesBackSlower) {
    list->bounceToEvent("tower", 2.0f, 3.0f);
    player->update();
    oxCPath* cameraPath = path("bounceCameraPath");
    ASSERT_NE(cameraPath, nullptr);
    // Two seconds to go, a hold as long as the way there, and three to return: 2 + 2 + 3 = 7.
    EXPECT_FLOAT_EQ(cameraPath->getDuration(), 7.0f);
    const float times[] = {0.0f, 2.0f / 7.0f, 4.0f / 7.0f, 1.0f};
    // The tower takes two waypoints at the same place, at 2 and 4 seconds; the stretch between
    // them is the hold.
    ASSERT_EQ(cameraPath->getNumWaypoints(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(cameraPath->getWaypointRelativeTime(i), times[i]) << i;
    for (float t : {2.0f, 3.0f, 4.0f}) {
        frame(t);
        EXPECT_TRUE(near(node->getPosition(), oxCVector3d(70, 10, 60), 0.01f)) << t;
    }
    frame(6.9f);
    EXPECT_EQ(player->getBounceState(), 2);
    frame(7.0f);
    EXPECT_EQ(player->getBounceState(), 2);
    frame(7.05f);
    EXPECT_EQ(player->getBounceState(), 0);
    EXPECT_TRUE(near(node->getPosition(), start, 0.01f));
}

TEST_F(bounceFlight, RequestsOfOneFrameAddTheirViewsAndTheStartIsFoundByName) {
    // While the request waits in state 1, more views may be added, and "curcam" is filed just
    // once. A view without a return time takes one place, one with a return time takes two. An
    // unknown name adds nothing.
    EXPECT_TRUE(player->bounceTo(*list->getNamedEvents()[0], 1, 0));
    // Unlike moveToEvent(), a bounce also finds the start event by its name.
    list->bounceToEvent("start", 1, 2);
    list->bounceToEvent("nowhere", 1, 2);
    EXPECT_EQ(names(player->getBounceEvents()),
              (std::vector<std::string>{"curcam", "tower", "start", "start"}));
    player->update();
    // One second to the tower, one to the start, one of hold there and two back: the return time
    // of the last view closes the flight.
    EXPECT_FLOAT_EQ(path("bounceCameraPath")->getDuration(), 1 + 1 + 1 + 2);
}

TEST_F(bounceFlight, ImpossibleTimesAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Both times must be finite and not negative, and they may not both be 0. {2, -1} is refused
    // although its sum is positive. The NaN cases need care in the code under test, since a NaN
    // compares false with everything.
    struct Case {
        float go, back;
    } cases[] = {{0, 0}, {-1, 0}, {2, -1}, {-2, 1}, {nan, 1}, {1, nan}, {inf, 0}};
    for (const Case& c : cases) {
        EXPECT_FALSE(player->bounceTo(*list->getNamedEvents()[0], c.go, c.back))
            << c.go << " " << c.back;
        // A refused request must not leave a half-begun flight: the state stays 0 and the view
        // does not count as scripted.
        EXPECT_EQ(player->getBounceState(), 0);
    }
    EXPECT_FALSE(isCameraScripted());
    // Zero seconds to go is allowed as long as the return takes time.
    EXPECT_TRUE(player->bounceTo(*list->getNamedEvents()[0], 0, 3));
}

TEST_F(bounceFlight, AViewWithoutATargetLooksAlongItsRotation) {
    ASSERT_TRUE(read("( camera ( \"plain\" 60 20 60 0 90 0 ) )"));
    list->bounceToEvent("plain", 1, 0);
    ASSERT_EQ(player->getBounceEvents().count, 2);
    // The target is put 5 units ahead of the position. With pitch 0 and heading 90 ahead is along
    // x, so (60, 20, 60) gives (65, 20, 60). Index 0 is "curcam".
    EXPECT_TRUE(near(player->getBounceEvents()[1]->target, oxCVector3d(65, 20, 60)));
}

TEST_F(bounceFlight, DeletingTheListDuringAFlightLeavesNothingBehind) {
    list->bounceToEvent("tower", 2.0f, 0.0f);
    player->update();
    frame(1.0f);
    // The same order as in TearDown(), which then finds an empty pointer and has nothing left to
    // delete.
    the3dEngine->cameraList = nullptr;
    list.reset();
    EXPECT_EQ(path("bounceCameraPath"), nullptr);
    EXPECT_EQ(path("bounceTargetPath"), nullptr);
    // The camera hung on the flight's path at this moment and not directly under the scene; it
    // must be gone all the same.
    EXPECT_EQ(scene()->findNode("player"), nullptr);
}

TEST_F(bounceFlight, TheTrackingCameraScriptsTheViewToo) {
    // No bounce has been requested, so the answer can come from the intro camera alone.
    jxtest::setIntroCamera(jxtest::IntroCamera::Running);
    EXPECT_TRUE(isCameraScripted());
}

TEST_F(bounceFlight, TheIntroFlightCarriesTheCameraAndPutsItBack) {
    // The block read by SetUp() has no intro entries, so there is nothing to fly along.
    EXPECT_FALSE(list->setUpIntroFlight()) << "no intro points";
    ASSERT_TRUE(
        read("( camera ( \"intro\" 10 20 10 0 0 0 ) camera ( \"intro4\" 50 20 10 0 90 0 ) )"));
    ASSERT_TRUE(list->setUpIntroFlight());
    oxCPath* target = list->getIntroTargetPath();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(node->getParent(), list->getIntroCameraPath());
    // The points have no targets, so the look-at path runs 5 units ahead of them: heading 0 looks
    // along z, giving (10, 20, 15), and heading 90 along x, giving (55, 20, 10).
    EXPECT_TRUE(near(target->getWaypointPosition(0), oxCVector3d(10, 20, 15)));
    EXPECT_TRUE(near(target->getWaypointPosition(1), oxCVector3d(55, 20, 10)));
    // Times are relative to the last point: 4 of 4 seconds is 1.
    EXPECT_FLOAT_EQ(target->getWaypointRelativeTime(1), 1.0f);
    EXPECT_FLOAT_EQ(list->getIntroCameraPath()->getWaypointRelativeTime(1), 1.0f);
    oxCAnimator::setTime(102.0f, false);
    scene()->update();
    // The intro flight is driven by the list and not by the camera's update, so frame() is not
    // used here.
    list->updateIntroFlight();
    // Halfway between x = 10 and x = 50. The tolerance is wide because the path is a spline and
    // need not be at the exact middle at half the time.
    EXPECT_TRUE(near(node->getPosition(), oxCVector3d(30, 20, 10), 2.0f));
    // Just after the end at 104, so that this update finds the flight finished and puts the camera
    // back under the scene at the last point.
    oxCAnimator::setTime(104.05f, false);
    scene()->update();
    list->updateIntroFlight();
    EXPECT_EQ(node->getParent(), scene());
    EXPECT_TRUE(near(node->getPosition(), oxCVector3d(50, 20, 10), 0.01f));
}

// ---- the archive --------------------------------------------------------------------------------

TEST_F(bounceFlight, AListGoesThroughAnArchiveAndBack) {
    player->setLookAt(33, 0, 44);
    // Brings the orbit distance to the 24 that is checked after loading.
    player->zoom(-6);
    player->getCameraNode()->setRotation(oxCVector3d(50, 120, 0), OX_TRANSFORM_SET);
    list->storeBookmark(1);
    player->setLookAt(70, 0, 80);
    list->storeBookmark(7);
    const oxCVector3d at = player->getLookAtNodePosition();
    // The switching lock is part of what is stored, though it belongs to the class; it is closed
    // here so that its return can be seen.
    cam_list::setSwitchingAllowed(false);

    poCArchive out;
    out.openMemory();
    out.serialize(*list, false);
    ASSERT_TRUE(out.close()) << out.getError();

    // Into the list of a freshly loaded level, whose camera stands elsewhere.
    cam_list::setSwitchingAllowed(true);
    renew();
    node = cameraNode("player", oxCVector3d(5, 30, 5), 45, 0);
    addCameras();
    player = list->getCamera();
    ASSERT_TRUE(read("( camera ( \"other\" 1 1 1 0 0 0 ) )"));
    // A request is pending when the archive is read. Loading must drop it, and must replace the
    // view "other" rather than add to it.
    list->bounceToEvent("start", 1, 0);
    poCArchive in;
    ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    in.serialize(*list, true);
    ASSERT_TRUE(in.close()) << in.getError();

    EXPECT_FALSE(cam_list::isSwitchingAllowed());
    EXPECT_EQ(list->getBookmark(1), oxCVector3d(33, 0, 44));
    EXPECT_EQ(list->getBookmark(7), oxCVector3d(70, 0, 80));
    EXPECT_TRUE(list->getBookmark(0).isZero());
    ASSERT_EQ(names(list->getNamedEvents()), std::vector<std::string>{"tower"});
    const camEvent& tower = *list->getNamedEvents()[0];
    EXPECT_EQ(tower.position, oxCVector3d(60, 20, 60));
    EXPECT_EQ(tower.rotation, oxCVector3d(30, 90, 0));
    EXPECT_EQ(tower.target, oxCVector3d(80, 0, 60));
    EXPECT_EQ(player->getBounceState(), 0);
    EXPECT_EQ(player->getBounceEvents().count, 0);
    EXPECT_EQ(player->getLookAtPoint(), oxCVector3d(70, 0, 80));
    EXPECT_FLOAT_EQ(player->getOrbitDistance(), 24.0f);
    EXPECT_EQ(player->getLookAtNodePosition(), at);
    EXPECT_EQ(node->getRotation(), oxCVector3d(50, 120, 0));
    // Checked with a tolerance, unlike the values above: the position is worked out from the
    // look-at point, the rotation and the distance, while those are restored as stored.
    EXPECT_NEAR((node->getPosition() - at).length(), 24.0f, kNear);
}

TEST_F(bounceFlight, ADamagedArchiveFailsWithoutChangingTheView) {
    poCArchive out;
    out.openMemory();
    out.serialize(*list, false);
    ASSERT_TRUE(out.close());
    const std::vector<unsigned char> bytes = out.getBytes();
    // The list as it stands when the damaged archive comes: other views, another bookmark.
    ASSERT_TRUE(read("( camera ( \"gate\" 1 1 1 0 0 0 ) )"));
    player->setLookAt(90, 0, 90);
    list->storeBookmark(2);
    const oxCVector3d point = player->getLookAtPoint();
    // Every cut short of the whole fails and changes nothing.
    for (size_t cut = 8; cut < bytes.size(); cut += 7) {
        poCArchive in;
        // A piece that is refused at opening has failed already and cannot have touched the list.
        if (!in.openMemory(bytes.data(), cut))
            continue;
        in.serialize(*list, true);
        // Errors met while reading are reported by close(). Since the list must be unchanged even
        // when the cut comes near the end, loading may not apply anything until all of it has been
        // read.
        EXPECT_FALSE(in.close()) << cut;
        EXPECT_EQ(player->getLookAtPoint(), point) << cut;
        EXPECT_EQ(names(list->getNamedEvents()), std::vector<std::string>{"gate"}) << cut;
        EXPECT_EQ(list->getBookmark(2), point) << cut;
    }
}

TEST_F(bounceFlight, AViewThatIsNoPlaceFailsTheArchive) {
    // Gives the distance the value 24, whose bytes are searched for below.
    player->zoom(-6);
    poCArchive out;
    out.openMemory();
    out.serialize(*list, false);
    ASSERT_TRUE(out.close());
    std::vector<unsigned char> bytes = out.getBytes();
    // The orbit distance 24 as it is stored: made negative, then not a number.
    const float distance = 24.0f;
    unsigned char pattern[4];
    std::memcpy(pattern, &distance, 4);
    auto at = std::search(bytes.begin(), bytes.end(), pattern, pattern + 4);
    ASSERT_NE(at, bytes.end());
    // The bytes are overwritten in place, so the archive keeps its length and layout and just the
    // value is wrong. The iterator stays valid for the second round, which replaces the -24. NaN
    // is tried separately because a test for "less than zero" does not catch it.
    for (float bad : {-24.0f, std::numeric_limits<float>::quiet_NaN()}) {
        std::memcpy(&*at, &bad, 4);
        poCArchive in;
        ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
        in.serialize(*list, true);
        EXPECT_FALSE(in.close()) << bad;
        // Looks for the reason as well, so that a failure from some other cause does not pass for
        // the check on the distance.
        EXPECT_NE(std::string(in.getError()).find("no place"), std::string::npos) << in.getError();
    }
}

TEST_F(camList, AnEventGoesThroughAnArchiveByItself) {
    camEvent* event = new camEvent("gate", oxCVector3d(1, 2, 3), oxCVector3d(4, 5, 6),
                                   oxCVector3d(7, 8, 9), 2.5f);
    poCArchive out;
    out.openMemory();
    out.serialize(event, false);
    ASSERT_TRUE(out.close());
    // The original is gone before the archive is read, so what comes back must have been built
    // from the bytes.
    delete event;
    poCArchive in;
    ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    camEvent* back = nullptr;
    in.serialize(back, true);
    // claim() hands the event over from the archive to the test, which therefore deletes it below.
    ASSERT_TRUE(in.claim(back));
    ASSERT_TRUE(in.close()) << in.getError();
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->getName(), "gate");
    EXPECT_EQ(back->target, oxCVector3d(7, 8, 9));
    EXPECT_FLOAT_EQ(back->seconds, 2.5f);
    delete back;

    // Collects the lines reported by the archive's error stream so that they can be counted.
    struct CaptureSink : eCErrorSink {
        std::vector<std::string> lines;
        void outputString(int, const char* text) override { lines.push_back(text); }
    };
    auto* capture = new CaptureSink;
    // Added after the round trip above, so that the one line expected is the constructor's.
    poCArchive::poErr.addSink(capture, true);
    // Built directly and not by the archive, which the default constructor must report.
    camEvent outsideAFactory;
    // The sink goes with its removal.
    const std::vector<std::string> lines = capture->lines;
    poCArchive::poErr.removeSink(capture);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Default constructor only for use by serialization"),
              std::string::npos);
}

} // namespace
