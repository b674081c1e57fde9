// The leader camera panel opened by the dialog factory over real units on the shipped tuning
// values: a timed showing and the leader taking the view back, the object filter, the leader's
// and the shown object's deaths and change of owner, the two views with the embedded unit panel
// following a dragged panel, the clicks that centre the main camera, the compass needle turning
// with the main camera, the kept panel state, and the pickup drop from the unit view.
#include "ingame/leadercam.h"

#include "buildings/powerup.h"
#include "gui/jxcbutton.h"
#include "gui/jxcimage.h"
#include "gui/jxctext.h"
#include "gui/objectdialog.h"
#include "ingame/unitinfo.h"
#include "oxcamera.h"
#include "oxscene.h"
#include "players/gameplayers.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/cammap.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "tests/support/gameclock.h"
#include "tests/support/sentorders.h"
#include "units/tests/unitworld.h"
#include "world/objecthandler.h"
#include "world/objindex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

using jxtest::fieldAt;
using jxtest::sentOrder;
using jxtest::takeSentOrders;

// Object types, passed to make() and also used by typeName as indices into objectInfoTable.
constexpr int kRobot = 1;
constexpr int kTank = 12;
constexpr int kScoutHelicopter = 20;
// The game clock's fixed step (ms).
constexpr int kStepMs = 66;

// Each test gets its own world, one main camera and a freshly opened panel. The panel pointer
// comes from the dialog opened in SetUp and must not be used after closeAll in TearDown.
class leaderCamera : public unittest::unitWorld {
  protected:
    void SetUp() override {
        unitWorld::SetUp();
        // playableArea is a global that outlives the test, so the old value is kept here and put
        // back in TearDown.
        kept = playableArea;
        playableArea = oxCBox2d(0, 0, float(unittest::kSide), float(unittest::kSide));
        auto* node = new oxCCamera();
        node->rename("home");
        // The node has to be in the scene before addSceneCameras goes through it; otherwise
        // getCamera has nothing to return.
        engine->scene->addChild(node);
        engine->cameraList = new cam_list;
        engine->cameraList->addSceneCameras(engine->scene, 1);
        ASSERT_NE(engine->cameraList->getCamera(), nullptr);
        // The dialog opens after the camera list is built, because drawing the panel turns the
        // needle from the main camera.
        ASSERT_TRUE(theObjectDialog.openDialog(leadercam::kDialogId, 0, DIALOG_ACTIVATE, false));
        panel = leadercam::current();
        ASSERT_NE(panel, nullptr);
        // Selection and sent orders are shared by the whole process. Both are emptied so that a
        // test sees just what it selected and sent itself.
        commandObj::selectionList.count = 0;
        (void)takeSentOrders();
    }
    void TearDown() override {
        // The panel goes first, while the cameras and the world it draws from still exist.
        theObjectDialog.closeAll();
        commandObj::selectionList.count = 0;
        delete engine->cameraList;
        // Cleared after the delete so that the engine isn't left with a pointer to the freed list.
        engine->cameraList = nullptr;
        playableArea = kept;
        unitWorld::TearDown();
    }
    static int32_t handleOf(const commandObj* o) { return o->handleRecord.handle; }
    static std::string typeName(int type) {
        return getString(objectInfoTable[type]->getTextString());
    }
    std::string shownName() const { return panel->name->text; }
    cam_map& view() const { return *panel->view->getCamera(); }
    camera& mainCamera() const { return *engine->cameraList->getCamera(); }
    // The division rounds down and the extra step makes up for it, so at least s seconds pass: 5
    // gives 75 + 1 = 76 steps, or 5016 ms.
    void seconds(int s) { jxtest::stepGameClock(s * 1000 / kStepMs + 1); }
    // Hands the release straight to the panel as if the widget had sent it, with no mouse position
    // or hit test involved.
    void release(jxComponant* widget) { panel->command(jxcMenu::kRelease, widget, 0, 1); }

    leadercam* panel = nullptr;
    oxCBox2d kept;
};

TEST_F(leaderCamera, AnAttackTakesTheViewForTenSecondsAndASecondOneMeanwhileIsIgnored) {
    commandObj* leader = make(red, kTank, objpos(10.5f, 0, 10.5f));
    commandObj* attacked = make(red, kRobot, objpos(20.5f, 0, 20.5f));
    commandObj* second = make(red, kScoutHelicopter, objpos(30.5f, 0, 30.5f));
    leadercam::takeLeader(handleOf(leader));
    // Showing and leader changes are followed by a draw before the name and the view are checked,
    // since the draw brings the widgets up to date.
    panel->draw(10);
    EXPECT_EQ(shownName(), typeName(kTank));
    EXPECT_TRUE(view().following);
    EXPECT_EQ(view().followedUnit, handleOf(leader));

    leadercam::showObject(handleOf(attacked), 10);
    panel->draw(10);
    EXPECT_EQ(panel->getShownObject(), handleOf(attacked));
    EXPECT_EQ(view().followedUnit, handleOf(attacked));
    EXPECT_EQ(shownName(), typeName(kRobot));
    EXPECT_TRUE(panel->view->shown);

    // About half of the ten seconds is used up, so the first showing still holds the view.
    seconds(5);
    leadercam::showObject(handleOf(second), 10);
    panel->draw(10);
    EXPECT_EQ(panel->getShownObject(), handleOf(attacked)) << "the second attack is ignored";

    // With the 5016 ms before, 11022 ms have now passed. An ignored request that restarted the
    // limit would leave the view taken here, and one that was queued would show the second object.
    seconds(6);
    panel->draw(10);
    EXPECT_EQ(panel->getShownObject(), -1);
    EXPECT_EQ(shownName(), typeName(kTank)) << "the leader's view returns";
    EXPECT_EQ(view().followedUnit, handleOf(leader));
    EXPECT_TRUE(panel->view->shown);
    EXPECT_EQ(panel->getLeader(), handleOf(leader));
}

TEST_F(leaderCamera, OnlyLiveUnitsAircraftAndBuildingsCanBeShown) {
    commandObj* gone = make(red, kRobot, objpos(12.5f, 0, 12.5f));
    // The handle is read before the delete, because the object can't be read afterwards.
    const int32_t goneHandle = handleOf(gone);
    theObjectHandler->deleteObject(gone);
    struct Case {
        const char* name;
        int type; // 0: the handle given below
        int32_t handle;
        bool shown;
    };
    const Case cases[] = {
        {"no handle", 0, -1, false},
        {"a dead unit", 0, goneHandle, false},
        {"a unit", kTank, 0, true},
        {"an aircraft", kScoutHelicopter, 0, true},
        {"a building", unittest::kRadar, 0, true},
    };
    // The created objects stand 6 apart, at x 10.5, 16.5 and 22.5, so that none is placed on
    // another.
    float x = 10.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the row before left on show, so a refused handle reads back as -1 and not as
        // the earlier object.
        panel->stopShowing();
        int32_t handle = c.handle;
        if (c.type != 0) {
            commandObj* o = make(red, c.type, objpos(x, 0, 40.5f));
            x += 6.0f;
            ASSERT_NE(o, nullptr);
            handle = handleOf(o);
        }
        // A time of -1 asks for a showing without a limit, which is why isTimed must stay false
        // even for accepted objects.
        panel->show(handle, -1);
        EXPECT_EQ(panel->getShownObject(), c.shown ? handle : -1);
        EXPECT_FALSE(panel->isTimed());
    }
}

TEST_F(leaderCamera, ADeadLeaderHidesTheViewAndBlanksTheName) {
    commandObj* leader = make(red, kTank, objpos(10.5f, 0, 10.5f));
    panel->setLeader(handleOf(leader));
    panel->draw(10);
    ASSERT_TRUE(panel->view->shown);
    theObjectHandler->deleteObject(leader);
    // This draw drops the dead leader's handle and stops the view following it.
    panel->draw(10);
    EXPECT_EQ(panel->getLeader(), -1);
    EXPECT_FALSE(panel->view->shown);
    EXPECT_FALSE(view().following);
    panel->draw(10);
    // The blank name is a single space, not an empty string.
    EXPECT_EQ(shownName(), " ");
}

TEST_F(leaderCamera, AShownObjectThatDiesOrChangesOwnerEndsItsShowing) {
    // The first pass deletes its tank and the second keeps it alive but gives it to blue. The
    // clock isn't stepped, so the ten second limit can't be what ends either showing.
    for (bool dies : {true, false}) {
        SCOPED_TRACE(dies ? "dies" : "changes owner");
        commandObj* o = make(red, kTank, objpos(dies ? 10.5f : 20.5f, 0, 10.5f));
        panel->show(handleOf(o), 10);
        panel->draw(10);
        ASSERT_EQ(panel->getShownObject(), handleOf(o));
        if (dies)
            theObjectHandler->deleteObject(o);
        else
            o->owner = blue;
        // The owner was changed by plain assignment, which tells the panel nothing, so the draw
        // itself has to notice it.
        panel->draw(10);
        EXPECT_EQ(panel->getShownObject(), -1);
        EXPECT_FALSE(panel->isTimed());
        EXPECT_EQ(shownName(), " ");
        EXPECT_FALSE(panel->view->shown);
        // The deleted tank can't be touched any more; just the surviving one is given back to red.
        if (!dies)
            o->owner = red;
    }
}

TEST_F(leaderCamera, EitherToggleSwitchesTheViewAndTheUnitPanelFollowsADraggedPanel) {
    EXPECT_FALSE(panel->inUnitView());
    // The click area is inactive in the camera view and becomes active with the unit view.
    EXPECT_EQ(panel->clickArea->state & jxComponant::kActive, 0u);
    release(panel->unitToggle);
    ASSERT_TRUE(panel->inUnitView());
    EXPECT_NE(panel->clickArea->state & jxComponant::kActive, 0u);
    EXPECT_FALSE(panel->name->shown);
    EXPECT_FALSE(panel->view->shown);

    unitInfo* embedded = panel->getUnitPanel();
    // A widget inside the embedded panel is measured, not the panel itself, to prove that the move
    // reaches its contents. The position is copied, so the later move can't change it.
    const objpos before = embedded->modelView->layout->position;
    panel->draw(10);
    panel->setPosition(objpos(panel->layout->position.x - 100, 0, panel->layout->position.z + 50));
    // The embedded panel's position is read after a draw that follows the move; it must shift by
    // the same -100 and +50.
    panel->draw(10);
    const objpos after = embedded->modelView->layout->position;
    EXPECT_EQ(after.x, before.x - 100);
    EXPECT_EQ(after.z, before.z + 50);
    EXPECT_FALSE(panel->view->shown) << "the camera view stays hidden in the unit view";

    release(panel->cameraToggle);
    EXPECT_FALSE(panel->inUnitView());
    EXPECT_TRUE(panel->name->shown);
    // The panel is already in the camera view here, so this press shows that the toggle flips the
    // view and doesn't merely select its own.
    release(panel->cameraToggle);
    EXPECT_TRUE(panel->inUnitView()) << "the camera toggle switches too";
}

TEST_F(leaderCamera, AClickOnTheViewCentresTheMainCameraOnWhatItFollows) {
    commandObj* leader = make(red, kTank, objpos(10.5f, 0, 10.5f));
    commandObj* shown = make(red, kRobot, objpos(40.5f, 0, 30.5f));
    struct Case {
        const char* name;
        commandObj* leader;
        commandObj* shown;
        commandObj* centred; // null: the camera stays
    };
    const Case cases[] = {
        {"neither", nullptr, nullptr, nullptr},
        {"the leader", leader, nullptr, leader},
        {"the shown object before the leader", leader, shown, shown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->stopShowing();
        panel->setLeader(c.leader ? handleOf(c.leader) : -1);
        if (c.shown)
            panel->show(handleOf(c.shown), -1);
        // Moves the camera away from both units before each click, so a position left by the row
        // before can't pass as a centring.
        mainCamera().moveTo(oxCVector3d(60, 0, 60), 1000.0f);
        const oxCVector3d start = mainCamera().getLookAtPoint();
        // No draw comes between setting the handles and the click, so the click must work from the
        // current leader and shown object.
        release(panel->view);
        const oxCVector3d now = mainCamera().getLookAtPoint();
        if (!c.centred) {
            EXPECT_EQ(now.x, start.x);
            EXPECT_EQ(now.z, start.z);
        } else {
            // The target is the scene node's position, and just the ground coordinates x and z are
            // compared.
            const oxCVector3d at = c.centred->getNode()->getPosition();
            EXPECT_EQ(now.x, at.x);
            EXPECT_EQ(now.z, at.z);
        }
    }
}

TEST_F(leaderCamera, TheNeedleTurnsAgainstTheMainCameraEveryFrame) {
    oxCCamera* node = mainCamera().getCameraNode();
    ASSERT_NE(node, nullptr);
    for (float heading : {0.0f, 30.0f, 90.0f, 275.0f}) {
        SCOPED_TRACE(heading);
        // Changes the heading alone and keeps the node's x rotation.
        node->setRotation(oxCVector3d(node->getRotation().x, heading, 0.0f), OX_TRANSFORM_SET);
        panel->draw(10);
        // The angle isn't wrapped: heading 0 gives 360, not 0, while 90 gives 270 and 275 gives
        // 85.
        EXPECT_FLOAT_EQ(panel->needle->getAngle(), 360.0f - heading);
        EXPECT_EQ(panel->compassFrame->getAngle(), 0.0f);
    }
}

TEST_F(leaderCamera, TheKeptPanelStateBringsBackExactlyOneView) {
    struct Case {
        int32_t in[2];
        bool unitView;
    };
    // The first number stands for the camera view and the second for the unit view. Contradictory
    // states, both set or both clear, fall back to the camera view and are written back as 1, 0.
    const Case cases[] = {{{1, 0}, false}, {{0, 1}, true}, {{1, 1}, false}, {{0, 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.in[0]) + " " + std::to_string(c.in[1]));
        panel->setPanelState(c.in);
        EXPECT_EQ(panel->inUnitView(), c.unitView);
        // Filled with -1 so that an entry getPanelState leaves unwritten fails the checks.
        int32_t out[2] = {-1, -1};
        panel->getPanelState(out);
        EXPECT_EQ(out[0], c.unitView ? 0 : 1);
        EXPECT_EQ(out[1], c.unitView ? 1 : 0);
        EXPECT_EQ(panel->name->shown, !c.unitView);
    }
}

TEST_F(leaderCamera, ALapsedTimeLimitNoLongerHoldsTheViewWhileThePanelIsMinimised) {
    commandObj* first = make(red, kTank, objpos(10.5f, 0, 10.5f));
    commandObj* next = make(red, kRobot, objpos(20.5f, 0, 10.5f));
    panel->show(handleOf(first), 10);
    panel->setMinimised(true);
    // 11022 ms pass, more than the limit of ten seconds, while the panel is minimised.
    seconds(11);
    panel->draw(10);
    // Were the first showing still holding the view, this request would be ignored like the second
    // attack in the first test.
    panel->show(handleOf(next), 10);
    EXPECT_EQ(panel->getShownObject(), handleOf(next));
    // Under a second there is no limit: a countdown of 0 would never run out.
    panel->setMinimised(false);
    panel->stopShowing();
    panel->show(handleOf(first), 0);
    EXPECT_FALSE(panel->isTimed());
    // No time has passed since the showing of first, yet next replaces it: a showing without a
    // limit doesn't hold off a new one.
    panel->show(handleOf(next), 10);
    EXPECT_EQ(panel->getShownObject(), handleOf(next));
}

TEST_F(leaderCamera, TheClickAreaOfTheUnitViewSendsTheDropOfTheSelectedUnitsPickup) {
    commandObj* robot = make(red, kRobot, objpos(10.5f, 0, 10.5f));
    auto* pickup = new powerup(robot->position, 71, nullptr);
    // The pickup is attached directly, without the robot having to collect it.
    robot->carriedPowerup = pickup;
    commandObj::selectionList.add(uint32_t(handleOf(robot)));
    release(panel->unitToggle);
    // The draw makes the embedded panel take up the selected robot, whose handle the drop order
    // will carry.
    panel->draw(10);
    ASSERT_EQ(panel->getUnitPanel()->shownHandle, handleOf(robot));
    release(panel->clickArea);
    std::vector<sentOrder> sent = takeSentOrders();
    ASSERT_EQ(sent.size(), 1u);
    // Byte 32 holds the message kind, offset 35 the order and offset 39 the unit's handle. The two
    // four-byte fields are unaligned and are read through fieldAt.
    EXPECT_EQ(sent[0][32], OM_O);
    EXPECT_EQ(fieldAt<int32_t>(sent[0], 35), ORDER_DROP_PICKUP);
    EXPECT_EQ(fieldAt<int32_t>(sent[0], 39), handleOf(robot));
    // The click merely sends the order; the robot keeps its pickup until the order is processed.
    EXPECT_EQ(robot->carriedPowerup, pickup);
    // takeSentOrders removed the order from the queue, so it has to go back before processFrame
    // can carry it out.
    jxtest::putBackSentOrders(sent);
    theJx.orders.processFrame();
    EXPECT_EQ(robot->carriedPowerup, nullptr);
}

} // namespace
