// The minimap panel: its switches always show the minimap's (also after the profile's panel
// state), the near lists by camera distance without hidden heroes, carried units or patrollers
// and their walks over objects that die, the map's press and release: a band only with a radar,
// a click that centres the camera only with nothing selected; the view cone on the panel.
#include "ingame/minimapmenu.h"

#include "buildings/sharedtextures.h"
#include "gui/jxcbutton.h"
#include "gui/jxcimage.h"
#include "gui/objectdialog.h"
#include "ingame/minimap.h"
#include "ingame/mousep.h"
#include "players/gameplayers.h"
#include "players/heroes.h"
#include "players/patrol.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/gateway.h"
#include "shell/textstrings.h"
#include "tests/support/frontend.h"
#include "tests/support/playertable.h"
#include "tests/support/testsob.h"
#include "world/objindex.h"
#include "world/selectunit.h"

#include "oxcamera.h"
#include "oxscene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// A unit of the local player's store (the near lists take units of the store).
class nearUnit : public jxtest::testSob {
  public:
    nearUnit(player* owner, int type, float x, float z) : testSob(owner, type) {
        position = objpos(x, 0.0f, z);
        owner->storeObject(this);
    }
    int executeOrder() override { return 0; }
    int32_t handle() const { return handleRecord.handle; }
};

struct minimapPanel : jxtest::FrontEndTest {
    void SetUp() override {
        jxtest::FrontEndTest::SetUp();
        jxtest::playingPlayerAt(0, 0);
        local = jxtest::localPlayerAt(1);
        enemy = jxtest::playingPlayerAt(2, 2);
        loadSharedTextures(the3dEngine->scene);
        map = std::make_unique<minimap>();
        theMinimap = map.get();
        kept = playableArea;
        playableArea = oxCBox2d(8, 8, 248, 248);
        auto* node = new oxCCamera();
        node->rename("home");
        the3dEngine->scene->addChild(node);
        the3dEngine->cameraList = new cam_list;
        the3dEngine->cameraList->addSceneCameras(the3dEngine->scene, 1);
        ASSERT_TRUE(theObjectDialog.openDialog(minimapMenu::kDialogId, 0, DIALOG_ACTIVATE, false));
        panel = minimapMenu::current();
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override {
        theObjectDialog.closeAll();
        commandObj::deselectAll();
        units.clear();
        theMinimap = nullptr;
        map.reset();
        delete the3dEngine->cameraList;
        the3dEngine->cameraList = nullptr;
        playableArea = kept;
        heroInfo::clearAll();
        jxtest::deleteTablePlayers();
        resetTrailTextures();
        jxtest::FrontEndTest::TearDown();
    }
    nearUnit* unit(int type, float x, float z, player* owner = nullptr) {
        units.push_back(std::make_unique<nearUnit>(owner ? owner : local, type, x, z));
        return units.back().get();
    }
    void kill(nearUnit* u) {
        for (auto it = units.begin(); it != units.end(); ++it)
            if (it->get() == u) {
                units.erase(it);
                return;
            }
    }
    jxComponant* widget(int16_t id) const { return panel->findComponant(id); }
    // The left button pressed, then released, over a point (the dialog manager's frames).
    void pressAt(const objpos& p) {
        cMousep::pointerX = p.x;
        cMousep::pointerY = p.z;
        theObjectDialog.processInput(p, 0, 1);
    }
    void releaseAt(const objpos& p) {
        cMousep::pointerX = p.x;
        cMousep::pointerY = p.z;
        theObjectDialog.processInput(p, 1, 0);
    }
    objpos centreOf(int16_t id) const {
        const dInfo& r = *widget(id)->layout;
        return objpos(r.position.x + r.size.x / 2, 0.0f, r.position.z + r.size.z / 2);
    }
    void click(int16_t id) {
        pressAt(centreOf(id));
        releaseAt(centreOf(id));
    }
    int32_t selected() const {
        return commandObj::selectionList.count > 0 ? int32_t(commandObj::selectionList[0]) : 0;
    }
    oxCVector3d cameraTarget() const {
        camera* c = the3dEngine->cameraList->getCamera();
        return c ? c->getLookAtPoint() : oxCVector3d();
    }

    player* local = nullptr;
    player* enemy = nullptr;
    std::unique_ptr<minimap> map;
    minimapMenu* panel = nullptr;
    oxCBox2d kept;
    std::vector<std::unique_ptr<nearUnit>> units;
};

TEST_F(minimapPanel, EachButtonTellsWhatItDoes) {
    ASSERT_TRUE(
        reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
    minimapMenu fresh(dInfo(490, 330, 150, 150, 4, 1, 0));
    const struct {
        int16_t id;
        const char* tip;
    } cases[] = {
        {21, "Terrain on or off"},
        {22, "Territories filled or outlined"},
        {23, "Units and buildings on or off"},
        {1002, "Nearest Command Centre"},
        {1003, "Nearest Construction Robot"},
        {1004, "Nearest Engineer"},
        {1005, "Nearest ship"},
        {1006, "Nearest aircraft"},
        {1007, "Nearest ground unit"},
        {1008, "Next nearest"},
        {1009, "Previous nearest"},
    };
    for (const auto& c : cases) {
        jxComponant* b = fresh.findComponant(c.id);
        ASSERT_NE(b, nullptr) << c.id;
        EXPECT_STREQ(b->toolTip, c.tip) << c.id;
    }
}

TEST_F(minimapPanel, TheSwitchesShowTheMinimapsSwitchesAlsoAfterThePanelState) {
    auto expectSwitches = [&](const char* when) {
        EXPECT_EQ(panel->terrainSwitch->isOn(), minimap::showTerrain) << when;
        EXPECT_EQ(panel->fillSwitch->isOn(), minimap::fillTerritories) << when;
        EXPECT_EQ(panel->objectsSwitch->isOn(), minimap::showBuildings) << when;
    };
    expectSwitches("built");
    const struct {
        int32_t in[3];
        bool terrain, fill, objects;
    } cases[] = {
        {{1, 1, 1}, true, true, true},
        {{0, 1, 0}, false, true, false},
        {{1, 0, 2}, true, false, false},
        {{0, 0, 1}, false, false, true},
    };
    for (const auto& c : cases) {
        panel->setPanelState(c.in);
        EXPECT_EQ(minimap::showTerrain, c.terrain);
        EXPECT_EQ(minimap::fillTerritories, c.fill);
        for (bool s : {minimap::showBuildings, minimap::showRobots, minimap::showVehicles,
                       minimap::showShots})
            EXPECT_EQ(s, c.objects);
        expectSwitches("after the panel state");
        int32_t out[3] = {-1, -1, -1};
        panel->getPanelState(out);
        EXPECT_EQ(out[0], c.terrain ? 1 : 0);
        EXPECT_EQ(out[1], c.fill ? 1 : 0);
        EXPECT_EQ(out[2], c.objects ? 1 : 0);
    }
    // Releases toggle them; the objects switch leaves pickups and flags alone.
    const int32_t all[3] = {1, 1, 1};
    panel->setPanelState(all);
    for (int16_t id :
         {minimapMenu::kTerrainSwitch, minimapMenu::kFillSwitch, minimapMenu::kObjectsSwitch}) {
        click(id);
    }
    EXPECT_FALSE(minimap::showTerrain);
    EXPECT_FALSE(panel->terrainImage->shown);
    EXPECT_FALSE(minimap::fillTerritories);
    EXPECT_FALSE(minimap::showBuildings || minimap::showRobots || minimap::showVehicles ||
                 minimap::showShots);
    EXPECT_TRUE(minimap::showPickups && minimap::showFlags);
    expectSwitches("after the releases");
    click(minimapMenu::kTerrainSwitch);
    EXPECT_TRUE(minimap::showTerrain);
    EXPECT_TRUE(panel->terrainImage->shown);
    expectSwitches("terrain back");
}

TEST_F(minimapPanel, TheNearWalkGoesOutwardByCameraDistanceAndSkipsTheDead) {
    // The camera stands at the origin; Engineers (type 8) at 30, 10, 20 and a tie at 20.
    nearUnit* far = unit(8, 30, 0);
    nearUnit* nearest = unit(8, 10, 0);
    nearUnit* middle = unit(8, 0, 20);
    nearUnit* tie = unit(8, 20, 0);
    // Never listed: a hidden hero, a carried Engineer, one on a patrol, an enemy's, another type.
    nearUnit* hero = unit(8, 1, 0);
    hero->heroIndex = heroInfo::add("NSagent", 0, 0, 100, 0, 0);
    nearUnit* carrier = unit(12, 50, 50);
    unit(8, 2, 0)->inCargo = carrier->handle();
    const objpos round[2] = {objpos(0, 0, 0), objpos(10, 0, 0)};
    patrolPath patrol("round", round, 2, 0, 0);
    nearUnit* patroller = unit(8, 5, 0);
    patroller->joinPatrolPath(&patrol, 0);
    unit(8, 3, 0, enemy);
    unit(9, 4, 0);

    click(1004);
    ASSERT_EQ(panel->nearRemaining, 4);
    EXPECT_EQ(panel->nearKind, 3);
    EXPECT_EQ(selected(), nearest->handle());
    EXPECT_TRUE(nearest->isSelected());
    EXPECT_EQ(commandObj::selectionList.count, 1);
    // Ties keep the store's order: the one made first comes first.
    const std::vector<int32_t> order = {nearest->handle(), middle->handle(), tie->handle(),
                                        far->handle()};
    for (size_t i = 1; i <= order.size(); ++i) {
        click(minimapMenu::kNext);
        EXPECT_EQ(selected(), order[i % order.size()]) << i;
        EXPECT_EQ(commandObj::selectionList.count, 1);
    }
    // Now at the second; previous selects what next would have selected, then steps back.
    click(minimapMenu::kPrevious);
    EXPECT_EQ(selected(), middle->handle());
    click(minimapMenu::kPrevious);
    EXPECT_EQ(selected(), nearest->handle());
    click(minimapMenu::kPrevious);
    EXPECT_EQ(selected(), far->handle()) << "wrapped to the last";

    // Dying mid-list: the walk drops the entry and takes the next.
    click(1004);
    kill(middle);
    click(minimapMenu::kNext);
    EXPECT_EQ(selected(), tie->handle());
    EXPECT_EQ(panel->nearRemaining, 3);
    // The last entry dies while previous stands on it: the walk goes on with the new last.
    click(minimapMenu::kNext);     // far selected, index wraps to 0
    click(minimapMenu::kPrevious); // nearest again, index to the last
    kill(far);
    click(minimapMenu::kPrevious);
    EXPECT_EQ(panel->nearRemaining, 2);
    EXPECT_EQ(selected(), tie->handle());
    // Everything gone: the buttons only give their feedback.
    kill(nearest);
    kill(tie);
    click(minimapMenu::kNext);
    click(minimapMenu::kPrevious);
    EXPECT_EQ(panel->nearRemaining, 0);

    // A kind with nothing to find leaves every near button off.
    click(1002);
    EXPECT_EQ(panel->nearKind, 0);
    for (jxcToggleButtonUV* b : panel->nearButtons)
        EXPECT_FALSE(b->isOn());
    (void)hero;
    patroller->leavePatrolPath();
}

TEST_F(minimapPanel, AClickOnTheMapCentresTheCameraOnlyWithNothingSelectedAndABandNeedsARadar) {
    jxcTexImage* image = panel->terrainImage;
    const float imageX = image->layout->position.x, imageY = image->layout->position.z;
    EXPECT_EQ(imageX, 490.0f + 19.0f);
    EXPECT_EQ(imageY, 330.0f + 19.0f);
    // Without a radar a press starts no band.
    minimap::hasRadar = false;
    const objpos at(imageX + 62, 0.0f, imageY + 32);
    pressAt(at);
    EXPECT_FALSE(panel->dragging);
    releaseAt(at);
    // With one: the band starts; a release without a drag and nothing selected centres there.
    minimap::hasRadar = true;
    pressAt(at);
    EXPECT_TRUE(panel->dragging);
    releaseAt(at);
    EXPECT_FALSE(panel->dragging);
    // Panel point (62, 32) with m = 8, M = 248: x = 8 + 2 x 60 = 128, z = 255 - (8 + 60) = 187.
    EXPECT_FLOAT_EQ(cameraTarget().x, 128.0f);
    EXPECT_FLOAT_EQ(cameraTarget().z, 187.0f);
    EXPECT_FLOAT_EQ(panel->clickPos.x, imageX + 62);

    // With a unit selected the camera is left to the pointer logic.
    nearUnit* tank = unit(12, 5, 5);
    tank->add_select(-1);
    ASSERT_EQ(selected(), tank->handle());
    const objpos elsewhere(imageX + 100, 0.0f, imageY + 32);
    pressAt(elsewhere);
    releaseAt(elsewhere);
    EXPECT_FLOAT_EQ(cameraTarget().x, 128.0f);

    // The pointer on the terrain image is on the map; the switches' row is not.
    EXPECT_TRUE(minimapMenu::hitTestMap(objpos(imageX + 5, 0, imageY + 5)));
    EXPECT_FALSE(minimapMenu::hitTestMap(objpos(imageX + 5, 0, imageY - 10)));
    float ox = 0, oy = 0;
    ASSERT_TRUE(minimapMenu::getMapImageOffset(ox, oy));
    EXPECT_EQ(ox, 19.0f);
    EXPECT_EQ(oy, 19.0f);
}

TEST_F(minimapPanel, TheViewConeStandsOnThePanelAndNotWhileItIsMinimised) {
    // The far corners on the ground; m = 8, M = 248: 128 / 240 panel pixels a world unit.
    oxCVector3d corners[8];
    corners[2] = oxCVector3d(8, 10, 247);
    corners[3] = oxCVector3d(248, 10, 247);
    corners[6] = oxCVector3d(128, 0, 127);
    corners[7] = oxCVector3d(248, 0, 127);
    minimap::hasRadar = true;
    const int x = int(panel->layout->position.x), y = int(panel->layout->position.z);
    for (bool minimised : {false, true, false}) {
        SCOPED_TRACE(minimised ? "minimised" : "open");
        panel->setMinimised(minimised);
        map->setViewCorners(corners);
        context()->log().clear();
        map->drawViewCone();
        const oxtest::Call* triangle = context()->log().first("drawTriangle");
        ASSERT_EQ(triangle != nullptr, !minimised);
        if (!triangle)
            continue;
        EXPECT_EQ(triangle->args, std::to_string(x + 20) + "," + std::to_string(y + 20) + "," +
                                      std::to_string(x + 84) + "," + std::to_string(y + 84) + "," +
                                      std::to_string(x + 148) + "," + std::to_string(y + 84) +
                                      ",1,0");
    }
}

} // namespace
