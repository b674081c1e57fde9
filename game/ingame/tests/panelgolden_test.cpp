// The leader camera panel in its unit view and the unit information panel through the real
// driver, offscreen, on the staged data, against a golden image: both show the selected tank
// building a tank (its name, its health bar at 70 of 100 and the build progress bar), the leader
// camera with its frame, compass and toggles.
#include "ingame/leadercam.h"
#include "ingame/unitinfo.h"

#include "gui/jxcbutton.h"
#include "gui/tests/texturedgolden.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/attributemap.h"
#include "shell/textstrings.h"
#include "tests/support/playertable.h"
#include "tests/support/testsob.h"
#include "world/comtimer.h"

#include <gtest/gtest.h>

#include <string>

#include "oxlockstep.h"

namespace {

constexpr dx8golden::Tolerance kTolerance{8, 1, 40};
constexpr int kTank = 12;

class panelGolden : public jxtest::texturedTextGuiTest {
  protected:
    void SetUp() override {
        texturedTextGuiTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(cJxGamePlayers::addPlayer(0, 0, 8), nullptr);
        own = cJxGamePlayers::addPlayer(1, 0, 2);
        ASSERT_NE(own, nullptr);
        ASSERT_TRUE(
            reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
        cJxGamePlayers::setLocalPlayer(1);
        GAME_STATE = GAME_RUNNING;
        // A running game's panels are drawn within the game's screen.
        attributeMap::setScreenSize(objsize(640.0f, 0.0f, 480.0f));
    }
    void TearDown() override {
        commandObj::selectionList.count = 0;
        jxtest::clearPlayersTable();
        freeTextStrings();
        texturedTextGuiTest::TearDown();
    }
    player* own = nullptr;
};

TEST_F(panelGolden, TheLeaderCamerasUnitViewAndTheUnitPanelShowTheSelectedTank) {
    jxtest::testSob tank(own, kTank);
    tank.maxHealth = 100.0f;
    tank.health = 70.0f;
    ASSERT_NE(tank.timer, nullptr);
    tank.timer->start(commandObjTimer::kManufacture, kTank, 0, 0);
    commandObj::selectionList.count = 0;
    commandObj::selectionList.add(uint32_t(tank.handleRecord.handle));

    unitInfo unitPanel(unitInfo::layoutRecord());
    leadercam camera(leadercam::layoutRecord());
    camera.command(jxcMenu::kRelease, camera.unitToggle, 0, 1);
    ASSERT_TRUE(camera.inUnitView());

    theGateway.beginFrame();
    renderContext->clear(false);
    unitPanel.draw(10);
    camera.draw(10);
    fence::draw();
    theGateway.beginOverlay();
    theGateway.flushTextQueue();
    const dx8golden::Picture drawn = grab();
    theGateway.endFrame();
    fence::clear();
    tank.timer->kind = commandObjTimer::kIdle;
    ASSERT_EQ(drawn.width, 640);
    EXPECT_TRUE(dx8golden::matchesGolden(
        drawn, std::string(JX_SOURCE_DIR) + "/game/ingame/tests/golden", "panels", kTolerance));
}

} // namespace
