// The player, economy and territory actions on a small real world of two computer players and
// four territories: credits changed in the account's order (against an independent
// computation), limits, tech levels clamped, the scripted win and loss, the cease-fire, teams
// and colours, and the territory and computer-player requests only on existing territories.
#include "ai/resourcemanager.h"
#include "ai/tests/aiworld.h"
#include "gui/objectdialog.h"
#include "ingame/inventory.h"
#include "mission/factories.h"
#include "mission/playeractions.h"
#include "mission/tests/actionarchive.h"
#include "mission/tests/scriptitems.h"
#include "players/teams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using missiontest::roundTrip;
using missiontest::scriptItems;

class playerActions : public aitest::world {
  protected:
    void SetUp() override {
        aitest::world::SetUp();
        // The dialog gets a bare pointer while the fixture owns the log. TearDown therefore clears
        // the menu entry before the log is destroyed.
        log = std::make_unique<inventory>(inventory::layoutRecord());
        theObjectDialog.menus[objectDialog::kMessageLog] = log.get();
        const char* names[] = {"north", "east", "south", "west"};
        for (int i = 0; i < 4; ++i) {
            // Scripts name territories by these texts, so "west" in a test means index 3. The
            // extra byte holds the terminator.
            territories[i]->name = new char[std::strlen(names[i]) + 1];
            std::strcpy(territories[i]->name, names[i]);
        }
        // The shown result and the cease-fire are globals. They are reset before and after each
        // test, since a win in one would otherwise still stand in the next.
        cJx::setResultShown(0);
        ceaseFire = 0;
        savedCredits = levelTerritoryCredits;
    }
    void TearDown() override {
        theObjectDialog.menus[objectDialog::kMessageLog] = nullptr;
        cJx::setResultShown(0);
        ceaseFire = 0;
        levelTerritoryCredits = savedCredits;
        aitest::world::TearDown();
    }
    // Builds an action as a script would: the ident picks the class and the values follow in the
    // order the class reads them. The number later given to perform is the acting player, counted
    // from 1, which matters for actions that name no player.
    eaCGameAction* make(const char* ident, const std::vector<std::string>& values) {
        eaCGameAction* a = createGameAction(items.action(ident, values));
        EXPECT_NE(a, nullptr) << ident;
        return a;
    }
    // Gives the message log's texts in the order of its history, so a test can compare the whole
    // log at once.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const inventory::msgItem& m : log->history())
            out.push_back(m.text);
        return out;
    }
    scriptItems items;
    std::unique_ptr<inventory> log;
    int32_t savedCredits = 0;
};

// The account's rule as the script's credit change states it, step by step.
struct account {
    // A cap of 0 stands for no cap. The gained and spent sums both grow: a loss is added to spent
    // as a positive number.
    float amount, max, cap, peak, gained, spent;
};
// The order shows in the results. With 400 credits, a maximum of 1000, a cap of 500 and a change
// of 300, the amount becomes 700, the peak is raised to 700, and then the cap cuts the amount to
// 500. Applying the cap before the peak would leave the peak at 500.
account changed(account a, int32_t change) {
    const float old = a.amount;
    a.amount = old + float(change);
    if (a.amount > a.max)
        a.amount = a.max;
    if (a.amount > a.peak)
        a.peak = a.amount;
    if (a.amount < 0)
        a.amount = 0;
    if (a.cap != 0 && a.amount > a.cap)
        a.amount = a.cap;
    // The difference is taken after all limits, so what really moved is booked. A loss of 300 from
    // 100 credits adds 100 to spent, not 300. A change of 0 on 1200 credits with a maximum of 1000
    // still books 200 as spent.
    const float d = a.amount - old;
    if (d > 0)
        a.gained += d;
    else
        a.spent -= d;
    return a;
}

TEST_F(playerActions, CreditChangesFollowTheAccountsOrderAndNeverFail) {
    const struct {
        const char* what;
        account before;
        int32_t change;
    } cases[] = {
        {"a loss larger than the amount floors at 0", {100, 1000, 0, 100, 0, 0}, -300},
        {"a gain stops at the maximum", {900, 1000, 0, 900, 0, 0}, 500},
        {"the cap is below the maximum", {400, 1000, 500, 400, 0, 0}, 300},
        {"an amount above the maximum falls to it", {1200, 1000, 0, 1200, 5, 7}, 0},
        {"a gain below the peak leaves the peak", {100, 5000, 0, 3000, 10, 20}, 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All six values are written for each case because red's account is carried from one case
        // to the next.
        red->credits.amount = c.before.amount;
        red->credits.max = c.before.max;
        red->credits.cap = c.before.cap;
        red->credits.peak = c.before.peak;
        red->credits.gained = c.before.gained;
        red->credits.spent = c.before.spent;
        make("MCRD", {"player 1", std::to_string(c.change)})->perform(nullptr, 1);
        const account want = changed(c.before, c.change);
        EXPECT_FLOAT_EQ(red->credits.amount, want.amount);
        EXPECT_FLOAT_EQ(red->credits.peak, want.peak);
        EXPECT_FLOAT_EQ(red->credits.gained, want.gained);
        EXPECT_FLOAT_EQ(red->credits.spent, want.spent);
    }
}

TEST_F(playerActions, SetCreditsAndLimitActOnTheAccountWithoutClamping) {
    red->credits.amount = 100;
    red->credits.max = 1000;
    make("RCRD", {"player 1", "2500"})->perform(nullptr, 1);
    // Setting the credits goes past the maximum of 1000, unlike a credit change, which would stop
    // there.
    EXPECT_FLOAT_EQ(red->credits.amount, 2500);
    EXPECT_FLOAT_EQ(red->credits.max, 1000);
    // "SCLM" reads its limit first, then its group.
    auto* limit = dynamic_cast<eaCSetCreditLimit*>(make("SCLM", {"300", "player 2"}));
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->limit, 300);
    EXPECT_STREQ(limit->getGroupText(), "player 2");
    limit->perform(nullptr, 1);
    EXPECT_FLOAT_EQ(red->credits.max, 300);
    // Lowering the maximum does not touch the credits already held. Under the rule in changed(),
    // the next credit change, even one of 0, would bring 2500 down to 300.
    EXPECT_FLOAT_EQ(red->credits.amount, 2500);
    EXPECT_EQ(roundTrip<eaCSetCreditLimit>(limit)->limit, 300);
    // An empty slot changes nothing and does not fail.
    make("RCRD", {"player 5", "10"})->perform(nullptr, 5);
    // This action names no player: it writes the level's global value, which the fixture saves and
    // puts back.
    make("STCI", {"12"})->perform(nullptr, 1);
    EXPECT_EQ(levelTerritoryCredits, 12);
}

TEST_F(playerActions, TheTechLevelStaysWithinOneToSeven) {
    // Values below the range rise to 1 and values above it fall to 7. The row with 7 itself shows
    // that the upper end is still allowed.
    const struct {
        const char* text;
        int32_t level;
    } cases[] = {{"4", 4}, {"0", 1}, {"-3", 1}, {"9", 7}, {"7", 7}};
    for (const auto& c : cases) {
        make("STLV", {"player 1", c.text})->perform(nullptr, 1);
        EXPECT_EQ(red->getTechLevel(), c.level) << c.text;
    }
}

TEST_F(playerActions, AScriptedWinEndsTheGameInFiveSecondsAndALaterLossTurnsItToLost) {
    eaCGameAction* win = make("WINS", {"players"});
    win->perform(nullptr, 1);
    EXPECT_EQ(cJx::isResultShown(), 1);
    EXPECT_TRUE(isEndCountdownRunning());
    // Performing the win again is not ignored: it adds a second line to the log.
    win->perform(nullptr, 2);
    EXPECT_EQ(lines(), (std::vector<std::string>{"YOU WIN", "YOU WIN"}));
    make("LOSE", {"players"})->perform(nullptr, 1);
    // 1 stands for a win and 2 for a loss, and the later result replaces the earlier one.
    EXPECT_EQ(cJx::isResultShown(), 2);
    // The loss adds no line.
    EXPECT_EQ(lines().size(), 2u);
}

TEST_F(playerActions, ACeaseFireMakesEveryLaterHitHarmless) {
    aitest::unit* tank = aitest::world::make(red, aitest::kTank, objpos(10, 0, 10));
    tank->health = 100;
    // The first hit is the control: 100 less 10 gives 90, so the tank can be damaged, and the
    // unchanged 90 further down is the work of the cease-fire.
    tank->takeDamage(nullptr, 10);
    EXPECT_FLOAT_EQ(tank->health, 90);
    make("CEAS", {})->perform(nullptr, 1);
    EXPECT_EQ(ceaseFire, 1);
    tank->takeDamage(nullptr, 50);
    EXPECT_FLOAT_EQ(tank->health, 90);
}

TEST_F(playerActions, TeamsAndColoursChangeForTheNamedOrActingPlayer) {
    CTeamList list;
    // The destructor puts the global back even when an ASSERT leaves the test early. It is
    // declared after the list, so it runs before the list is destroyed and the global does not
    // point to a dead object.
    struct restore {
        CTeamList* saved = theTeamList;
        ~restore() { theTeamList = saved; }
    } keep;
    theTeamList = &list;
    auto* sharks = new CTeam();
    sharks->setName("Sharks");
    sharks->setTeamNumber(5);
    list.addTeam(sharks);
    eaCGameAction* join = make("SALL", {"player 1", "Sharks"});
    eaCGameAction* leave = make("SALL", {"player 2", "neutral"});
    eaCGameAction* nobody = make("SALL", {"player 6", "Sharks"});
    // Player 3 acts, yet player 1 is moved: the named player counts here, not the acting one.
    join->perform(nullptr, 3);
    EXPECT_EQ(red->getTeam(), sharks);
    // Joining a team also takes the player out of the team he was in.
    EXPECT_FALSE(redTeam.hasPlayer(red));
    // "neutral" in place of a team's name leaves the player without a team.
    leave->perform(nullptr, 1);
    EXPECT_TRUE(blue->hasNoTeam());
    // No player 6 exists in this world of two, so the call has to return without doing anything.
    nobody->perform(nullptr, 1);
    // Saved with the players and teams a game holds, the references come back.
    auto loaded = roundTrip<eaCSetPlayerTeam>(join, {red, blue, sharks});
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->member, red);
    EXPECT_EQ(loaded->team, sharks);

    // No player is named, so the acting one changes: 1 is red and 2 is blue. The text "blue" is a
    // colour here, with index 1, and not the player.
    make("STCL", {"blue"})->perform(nullptr, 1);
    EXPECT_EQ(red->getColourIndex(), 1);
    make("STCL", {"no colour (grey)"})->perform(nullptr, 2);
    EXPECT_EQ(blue->getColourIndex(), 8);
    // Red outlives this test while the list is local to it, so he leaves the team before the list
    // goes.
    sharks->removePlayer(red);
}

TEST_F(playerActions, TerritoryValuesChangeOnlyOnExistingTerritories) {
    make("TPRI", {"east", "7"})->perform(nullptr, 1);
    EXPECT_EQ(territories[1]->priority, 7);
    // An area that names nothing is not territory 0.
    make("TPRI", {"nowhere", "9"})->perform(nullptr, 1);
    // 3 is the priority the world gave territory 0. A failed name lookup that fell back to index 0
    // would show as 9.
    EXPECT_EQ(territories[0]->priority, 3);
    // "MTIP" takes an index counted from 0, so "2" is south, and it writes to the territory's flag
    // rather than to the territory.
    make("MTIP", {"2", "44"})->perform(nullptr, 1);
    EXPECT_EQ(territories[2]->currentFlag->spareValue, 44);
    // The four territories have indices 0 to 3, so 4 is the first past the end. 256 would become 0
    // if it were cut to a byte, and -1 lies below the range. Here perform reports the refusal by
    // returning false.
    for (const char* index : {"4", "256", "-1"})
        EXPECT_FALSE(make("MTIP", {index, "1"})->perform(nullptr, 1));
}

TEST_F(playerActions, ComputerPlayersAreAskedForFlagsAndUpgradesHumansAreNot) {
    aiResourceManager* manager = giveAi(red);
    terrFlag* flag = territories[3]->currentFlag;
    make("CAFG", {"player 1", "west"})->perform(nullptr, 1);
    EXPECT_TRUE(manager->isFlagCaptureRequested(flag));
    // Blue has no resource manager: nothing, and nothing fails.
    make("CAFG", {"player 2", "west"})->perform(nullptr, 2);
    const int32_t before = manager->getTerritoryUpgrades(territories[1]->currentFlag);
    make("UGFG", {"player 1", "east"})->perform(nullptr, 1);
    // At most one request may be added. The flag has not been made ready for an upgrade here, so
    // an unchanged count is accepted too; the next test sets that up and checks exact numbers.
    EXPECT_LE(manager->getTerritoryUpgrades(territories[1]->currentFlag), before + 1);

    red->setBoltOns(new aiBoltOnManagerManager);
    eaCGameAction* upgrade = make("UGCC", {"player 1", "4", "30"});
    // Each perform adds a manager of its own. Equal requests are not merged, so two calls must
    // give two.
    upgrade->perform(nullptr, 1);
    upgrade->perform(nullptr, 1);
    int made = 0;
    for (aiBoltOnManager* m = red->getBoltOns()->first(); m; m = m->next)
        made += m->typeId == aiBoltOnManager::kUpgradeToLevel;
    EXPECT_EQ(made, 2);
    // The action still names player 1, so performing it as player 2 must not give blue a bolt-on
    // list.
    upgrade->perform(nullptr, 2);
    EXPECT_EQ(blue->getBoltOns(), nullptr);
}

// "UGFG" asks the computer player once for an upgradable flag that has no request yet, and adds
// nothing where upgrades are already counted (here two).
TEST_F(playerActions, AFlagUpgradeIsAskedOnceAndNeverOverACountedRequest) {
    aiResourceManager* manager = giveAi(red);
    terrFlag* east = territories[1]->currentFlag;
    terrFlag* south = territories[2]->currentFlag;
    for (terrFlag* flag : {east, south}) {
        // These four values put both flags in a state where canUpgrade holds. The ASSERT confirms
        // it, so a count that stays put later cannot be blamed on a flag that was not ready.
        flag->raised = 1;
        flag->health = flag->getMaxHealth();
        flag->upgradeLevel = 0;
        flag->shareCount = 2;
        ASSERT_TRUE(flag->canUpgrade());
    }
    ASSERT_EQ(manager->getTerritoryUpgrades(east), 0);
    make("UGFG", {"player 1", "east"})->perform(nullptr, 1);
    EXPECT_EQ(manager->getTerritoryUpgrades(east), 1);
    // The request is also marked on the flag itself, not just counted by the manager.
    EXPECT_EQ(east->aiUpgrade, 1);

    // Asking the manager directly counts each call, so two calls give 2. The rule of asking once
    // therefore belongs to the action's path and not to requestFlagUpgrade.
    manager->requestFlagUpgrade(south);
    manager->requestFlagUpgrade(south);
    ASSERT_EQ(manager->getTerritoryUpgrades(south), 2);
    make("UGFG", {"player 1", "south"})->perform(nullptr, 1);
    EXPECT_EQ(manager->getTerritoryUpgrades(south), 2);
    // The east flag's one request stays one.
    make("UGFG", {"player 1", "east"})->perform(nullptr, 1);
    EXPECT_EQ(manager->getTerritoryUpgrades(east), 1);
}

} // namespace
