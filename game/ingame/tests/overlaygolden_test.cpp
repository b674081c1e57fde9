// The object overlays through the real driver, offscreen, on the staged data, against a golden
// image: the lead's block (white frame, health, shield and progress), a hovered shielded unit's
// block with its name box, the short bars of the other own units and the enemy's bars.
#include "ingame/overlays.h"

#include "gui/tests/texturedgolden.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/textstrings.h"
#include "tests/support/playertable.h"
#include "tests/support/testsob.h"
#include "world/comtimer.h"
#include "world/selectunit.h"
#include "world/shield.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr dx8golden::Tolerance kTolerance{8, 1, 40};
constexpr int kTank = 12;

// A unit whose place on the screen the test gives.
class placedUnit : public jxtest::testSob {
  public:
    placedUnit(player* owner, rect screen, float healthLeft) : testSob(owner, kTank) {
        this->screen = screen;
        nodeLink.onScreen = 1;
        maxHealth = 100.0f;
        health = healthLeft;
    }
    ~placedUnit() override {
        delete shield;
        shield = nullptr;
        if (timer)
            timer->kind = commandObjTimer::kIdle;
    }
    void getScreenRect(rect& out) override { out = screen; }
    void shieldAt(float strength) {
        shield = new ::shield(1.0f, 100.0f, this);
        shield->strength = strength;
    }
    rect screen;
};

class overlayGolden : public jxtest::texturedTextGuiTest {
  protected:
    void SetUp() override {
        texturedTextGuiTest::SetUp();
        if (HasFatalFailure())
            return;
        // Slot 0 the neutral player, 1 the local one.
        ASSERT_NE(cJxGamePlayers::addPlayer(0, 0, 8), nullptr);
        own = cJxGamePlayers::addPlayer(1, 0, 2);
        enemy = cJxGamePlayers::addPlayer(2, 0, 5);
        ASSERT_NE(own, nullptr);
        ASSERT_NE(enemy, nullptr);
        // The type's name in the hovered unit's box comes from the shipped texts.
        ASSERT_TRUE(
            reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
        cJxGamePlayers::setLocalPlayer(1);
        ASSERT_EQ(getLocalPlayer(), own);
        GAME_STATE = GAME_RUNNING;
    }
    void TearDown() override {
        units.clear();
        commandObj::selectionList.count = 0;
        hoverHandle = 0;
        jxtest::clearPlayersTable();
        freeTextStrings();
        texturedTextGuiTest::TearDown();
    }
    placedUnit* place(player* owner, rect screen, float healthLeft) {
        units.push_back(std::make_unique<placedUnit>(owner, screen, healthLeft));
        return units.back().get();
    }
    std::vector<std::unique_ptr<placedUnit>> units;
    player* own = nullptr;
    player* enemy = nullptr;
};

TEST_F(overlayGolden, TheLeadsBlockAHoveredShieldedUnitsNameShortAndEnemyBars) {
    placedUnit* lead = place(own, rect{80, 120, 40, 30}, 70.0f);
    lead->shieldAt(60.0f);
    ASSERT_NE(lead->timer, nullptr);
    lead->timer->start(commandObjTimer::kManufacture, kTank, 0, 0);
    placedUnit* hovered = place(own, rect{260, 120, 40, 30}, 40.0f);
    hovered->shieldAt(90.0f);
    std::vector<placedUnit*> others;
    for (int i = 0; i < 4; ++i)
        others.push_back(place(own, rect{60 + i * 50, 260, 12 + i * 10, 24}, 25.0f * float(i + 1)));
    std::vector<placedUnit*> enemies;
    for (int i = 0; i < 3; ++i)
        enemies.push_back(place(enemy, rect{400 + i * 70, 260, 30, 30}, 30.0f * float(i + 1)));
    commandObj::selectionList.count = 0;
    commandObj::selectionList.add(uint32_t(lead->handleRecord.handle));
    hoverHandle = hovered->handleRecord.handle;

    theGateway.beginFrame();
    renderContext->clear(false);
    for (placedUnit* u : {lead, hovered})
        drawOverheadBars(u);
    for (placedUnit* u : others)
        drawOverheadBars(u);
    for (placedUnit* u : enemies)
        drawHealthBar(u);
    fence::draw();
    theGateway.beginOverlay();
    theGateway.flushTextQueue();
    const dx8golden::Picture drawn = grab();
    theGateway.endFrame();
    fence::clear();
    ASSERT_EQ(drawn.width, 640);
    EXPECT_TRUE(dx8golden::matchesGolden(
        drawn, std::string(JX_SOURCE_DIR) + "/game/ingame/tests/golden", "overlays", kTolerance));
}

} // namespace
