// Players: construction, alliances, credit rating, defeat, battalions, counters and the saved
// form with its rebuilt team texture and material.
#include "players/player.h"

#include "ai/battalion.h"
#include "catalogue/objinfo.h"
#include "gui/lobbysettings.h"
#include "gui/objectdialog.h"
#include "ingame/inventory.h"
#include "players/gameplayers.h"
#include "players/heroes.h"
#include "players/multorder.h"
#include "players/player3d.h"
#include "players/teams.h"
#include "players/territory.h"
#include "players/zones.h"
#include "poArchive.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/textstrings.h"
#include "tests/support/frontend.h"
#include "tests/support/handles.h"
#include "tests/support/journal.h"
#include "tests/support/playertable.h"
#include "tests/support/sentorders.h"
#include "tests/support/testscreens.h"
#include "tests/support/testsob.h"
#include "world/dummypanel.h"
#include "world/sob.h"

#include "oxmaterial.h"
#include "oxpalette.h"
#include "oxscene.h"
#include "oxtexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A battalion of a chosen priority that takes units while it has room, and whose update answers
// a chosen value; every call is written to the shared log under its name.
class testBattalion : public battalion {
  public:
    // The log is kept by reference, so the vector has to outlive the battalion. The tests
    // therefore declare the log before the player, which makes it the later of the two to be
    // destroyed. The defaults describe a battalion without room that attacks a unit.
    testBattalion(player* owner, std::string name, int32_t priority, std::vector<std::string>& log,
                  int32_t room = 0, int32_t action = AP_ACTION_ATTACK, int32_t kind = AP_CTYPE_UNIT)
        : battalion(owner, action, kind, objpos(), 0, priority), name(std::move(name)), log(log),
          room(room) {}
    // The offer is logged before the answer is known, so refused offers show up too. With room 1
    // the first unit is taken (answer 1, room falls to 0) and the next is refused with 0.
    int32_t takeUnit(sob*) override {
        log.push_back("take " + name);
        return room > 0 ? (--room, 1) : 0;
    }
    void handUnitsTo(bool dropAll) override {
        log.push_back("hand " + name + (dropAll ? " to nobody" : " to the pool"));
    }
    // Zero lets the player go on to the next battalion; a nonzero value in stops ends the round.
    int32_t update() override {
        log.push_back("update " + name);
        return stops;
    }
    std::string name;
    std::vector<std::string>& log;
    int32_t room;
    int32_t stops = 0;
};

// The casts are unchecked, so this may be called only while every battalion in the list is a
// testBattalion; a nullBattalion linked into it would be misread.
std::vector<std::string> listOf(const player& p) {
    std::vector<std::string> out;
    for (battalion* b = p.getFirstBattalion(); b; b = b->next)
        out.push_back(static_cast<testBattalion*>(b)->name);
    // The backward links must give the same list.
    std::vector<std::string> back;
    // Walking from the tail and inserting each name at the front restores head-to-tail order, so a
    // broken previous link or a wrong tail shows up as a difference.
    for (battalion* b = p.getLastBattalion(); b; b = b->previous)
        back.insert(back.begin(), static_cast<testBattalion*>(b)->name);
    EXPECT_EQ(out, back);
    return out;
}

// Income and spending of equal duration so that the rates compare as the values.
void setRates(player& p, double income, double spending) {
    // The getters hand out read-only rings, hence the const_cast. Only entry 0 of each ring is
    // written, so the comparison holds for a freshly made player whose other entries have not been
    // filled.
    advPM* in = const_cast<advPM*>(p.getIncomeRing());
    advPM* out = const_cast<advPM*>(p.getSpendingRing());
    in[0].value = income;
    in[0].duration = 60000;
    out[0].value = spending;
    out[0].duration = 60000;
}

class players : public ::testing::Test {
  protected:
    // A player of the game players' table (slot = number).
    player* add(int32_t kind, int32_t colour) { return cJxGamePlayers::addPlayer(kind, 0, colour); }
};

// The two catalogue limits are set before the player is constructed because the player takes its
// maxima from the catalogue at that point. The team is declared before the player, so it still
// exists when the player is destroyed.
TEST_F(players, ConstructionSetsTheAccountsLimitsAndMasks) {
    objectInfoTable[1]->setMaxAvailable(-1);
    objectInfoTable[36]->setMaxAvailable(1);
    CTeam team;
    player p(3, &team, 5);
    EXPECT_EQ(p.getTeam(), &team);
    EXPECT_TRUE(team.hasPlayer(&p));
    EXPECT_EQ(p.getPlayerNumber(), 3);
    EXPECT_EQ(p.getColourIndex(), 5);
    EXPECT_FLOAT_EQ(p.credits.amount, 10000.0f);
    EXPECT_FLOAT_EQ(p.credits.max, 10000.0f);
    EXPECT_FLOAT_EQ(p.secondAccount.amount, 1000.0f);
    EXPECT_FLOAT_EQ(p.secondAccount.max, 1000.0f);
    EXPECT_FLOAT_EQ(p.thirdAccount.amount, 0.0f);
    EXPECT_FLOAT_EQ(p.thirdAccount.max, 1000.0f);
    EXPECT_EQ(p.getResultState(), player::kPlaying);
    EXPECT_EQ(p.getTechLevel(), 1);
    EXPECT_EQ(player::getMaxTechLevel(), 7);
    EXPECT_EQ(p.getMaxUnits(), 150);
    EXPECT_TRUE(p.getLevelFlag1() && p.getLevelFlag2() && p.getLevelFlag3());
    // The own bit is 1 shifted by the player number: number 3 gives 8.
    EXPECT_EQ(p.getOwnBit(), 8u);
    // For number 3 this is 0x208 flipped within 16 bits, 0xFDF7, with 0x20000 added: 0x2FDF7. The
    // player's own bit is therefore absent from its foreign mask.
    EXPECT_EQ(p.getForeignMask(), ((8u | 0x200u) ^ 0xFFFFu) | 0x20000u);
    // A catalogue limit of -1 reads back in two forms: 0xFFFF as the maximum and -1 as the
    // allowance. A real limit, such as 1 for type 36, is the same in both.
    EXPECT_EQ(p.getMaxAvailable(1), 0xFFFF);
    EXPECT_EQ(p.getAllowance(1), -1);
    EXPECT_EQ(p.getMaxAvailable(36), 1);
    EXPECT_EQ(p.getAllowance(36), 1);
    // Without a scene the player takes the built-in colour of its index.
    EXPECT_EQ(p.getColour(), oxCColour(48, 255, 255, 255).getARGB());
    ASSERT_NE(p.getBattleStats(), nullptr);
    int32_t total = 0;
    // The total covers types 1 to 69, and a type with the maximum 0xFFFF goes into the sum with
    // that value.
    for (int type = 1; type <= 69; ++type)
        total += p.getMaxAvailable(type);
    EXPECT_EQ(p.getMaximaTotal(), total);
}

// The function picks the class by kind and returns null for a kind outside 0 to 2, so a caller has
// to test the result before using it.
TEST_F(players, CreationByKindMakesTheThreeDVariants) {
    struct Case {
        int32_t kind;
        const std::type_info* type;
    } cases[] = {
        {0, &typeid(nullPlayer3D)}, {1, &typeid(humanPlayer3D)}, {2, &typeid(ccpPlayer3D)}};
    for (const Case& c : cases) {
        std::unique_ptr<player> p(createPlayerOfKind(2, c.kind, nullptr, 1));
        ASSERT_NE(p, nullptr);
        const player& made = *p;
        EXPECT_EQ(typeid(made), *c.type);
        EXPECT_EQ(p->getKind(), c.kind);
        EXPECT_NE(dynamic_cast<player3D*>(p->getImplementation()), nullptr);
    }
    EXPECT_EQ(createPlayerOfKind(2, 3, nullptr, 1), nullptr);
    EXPECT_EQ(createPlayerOfKind(2, -1, nullptr, 1), nullptr);
}

// Friendship follows the shared team and includes the player itself; a teamless player is a friend
// to itself alone. Being no friend does not make an enemy: the neutral player in slot 0 and the
// loner have no enemies and are nobody's enemy, although the neutral one belongs to north and c to
// south. Only a and b against c, in both directions, are hostile.
TEST_F(players, FriendsAndEnemiesOverTeamsTeamlessAndNeutral) {
    CTeam north, south;
    player neutral(0, &north, 8), a(1, &north, 0), b(2, &north, 1), c(3, &south, 2),
        loner(4, nullptr, 3);
    player* all[] = {&neutral, &a, &b, &c, &loner};
    // Rows: the asking player; columns: the other, in the order of `all`.
    const char* friends[] = {"FFF..", "FFF..", "FFF..", "...F.", "....F"};
    const char* enemies[] = {".....", "...E.", "...E.", ".EE..", "....."};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            EXPECT_EQ(all[i]->isFriendOf(all[j]), friends[i][j] == 'F') << i << " " << j;
            EXPECT_EQ(all[i]->isEnemyOf(all[j]), enemies[i][j] == 'E') << i << " " << j;
        }
}

// The limits depend on whether income keeps up with spending. With income ahead, 6000 is rich and
// 5999 average, 500 is poor and 499 bankrupt. With spending ahead the bar is higher: 8000 is rich,
// 7999 only average, 3500 already poor and 999 still bankrupt. Equal rates give 3500 the same
// rating as a surplus does.
TEST_F(players, CreditRatingByCreditsAndTheRates) {
    struct Case {
        float credits;
        double income, spending;
        int32_t rating;
    } cases[] = {
        {3500, 10, 20, POOR},    {3500, 20, 10, AVERAGE}, {3500, 10, 10, AVERAGE},
        {6000, 20, 10, RICH},    {5999, 20, 10, AVERAGE}, {7999, 10, 20, AVERAGE},
        {8000, 10, 20, RICH},    {500, 20, 10, POOR},     {499, 20, 10, BANKRUPT},
        {999, 10, 20, BANKRUPT}, {0, 0, 0, BANKRUPT},
    };
    for (const Case& c : cases) {
        player p(1, nullptr, 0);
        p.credits.amount = c.credits;
        setRates(p, c.income, c.spending);
        EXPECT_EQ(p.getCreditRating(), c.rating)
            << c.credits << " " << c.income << " " << c.spending;
    }
}

// Condition 0 is lost when units and buildings are both gone, whatever the command centres;
// condition 1 when no command centre (type 36) is left, even with 5 units and 5 buildings;
// condition 2 when there are no units, even with 3 buildings standing.
TEST_F(players, DefeatByConditionZeroToTwo) {
    struct Case {
        int32_t condition;
        int32_t units, buildings, centres;
        bool lost;
    } cases[] = {
        {0, 0, 0, 1, true},  {0, 1, 0, 1, false}, {0, 0, 1, 1, false}, {1, 5, 5, 0, true},
        {1, 0, 0, 1, false}, {2, 0, 3, 1, true},  {2, 1, 0, 1, false},
    };
    for (const Case& c : cases) {
        jxtest::clearJournal();
        player p(2, nullptr, 4);
        p.setUnitCount(c.units);
        p.setBuildingCount(c.buildings);
        p.setTypeCount(36, uint16_t(c.centres));
        p.checkDefeat(c.condition, 0);
        EXPECT_EQ(p.getResultState(), c.lost ? player::kLost : player::kPlaying) << c.condition;
        EXPECT_EQ(p.isFinished(), c.lost);
        EXPECT_EQ(p.hasResigned(), c.lost);
        // A defeat resigns the player's colour without leaving the game.
        const std::vector<jxtest::sentOrder> sent = jxtest::takeSentOrders();
        ASSERT_EQ(sent.size(), c.lost ? 1u : 0u);
        if (c.lost) {
            // The order code is at byte 32, a four-byte colour index follows at 33 to 36, and byte
            // 37 says whether the player also leaves the game. The index is 4, the colour, not the
            // player number 2.
            EXPECT_EQ(sent[0][32], OM_RESIGN);
            EXPECT_EQ(jxtest::fieldAt<int32_t>(sent[0], 33), 4);
            EXPECT_EQ(sent[0][37], 0);
        }
        // A decided player is never tested again.
        p.setUnitCount(0);
        p.setBuildingCount(0);
        p.setTypeCount(36, 0);
        // With all counts at zero each of the three conditions would now say lost, so a result
        // that stays at kWon proves that checkDefeat leaves a decided player alone.
        p.setResultState(player::kWon);
        p.checkDefeat(c.condition, 0);
        EXPECT_EQ(p.getResultState(), player::kWon);
    }
}

// Three panels are opened so that the effect can be told apart: 47 and 52 go inactive, while 51
// stays active and shows that the defeat does not simply hide everything.
TEST_F(players, TheLocalPlayersDefeatHidesTheLeaderCameraAndMinimap) {
    jxtest::useTestScreens();
    for (int32_t panel : {47, 51, 52})
        ASSERT_TRUE(theObjectDialog.openDialog(panel, 0, DIALOG_ACTIVATE, false));
    // The neutral player is added first to take slot 0, so the local player gets a slot from 1
    // upward.
    add(0, 8);
    player* local = add(1, 0);
    cJxGamePlayers::setLocalPlayer(local->getPlayerNumber());
    // A new player has no units or buildings, so condition 0 is met at once.
    local->checkDefeat(0, 0);
    EXPECT_FALSE(theObjectDialog.isActive(52));
    EXPECT_FALSE(theObjectDialog.isActive(47));
    EXPECT_TRUE(theObjectDialog.isActive(51));
    // The menu entry has to survive, because a hidden panel still exists and only a closed one
    // would leave the table empty.
    EXPECT_NE(theObjectDialog.menus[52], nullptr) << "hidden, not closed";
    EXPECT_NE(theObjectDialog.menus[47], nullptr);
}

// The state numbers read as 1 undecided, 2 lost and 3 won. Scores 5, 9, 9 tie at 9, and slot 2
// wins over slot 3 because it comes first. The best score must also be above zero: with 0, 0, 0 or
// -3, -1, 0 everyone loses.
TEST_F(players, ATimedGameGoesToTheBestScoreInTheLowerSlot) {
    struct Case {
        const char* what;
        std::vector<int32_t> scores; // slots 1..
        bool reached;
        std::vector<int32_t> states;
    } cases[] = {
        {"equal best", {5, 9, 9}, true, {2, 3, 2}},
        {"a clear best", {12, 9, 0}, true, {3, 2, 2}},
        {"nobody scored", {0, 0, 0}, true, {2, 2, 2}},
        {"negative scores", {-3, -1, 0}, true, {2, 2, 2}},
        {"before the limit", {5, 9, 9}, false, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        // The player table is global, so each case empties it and adds the neutral player again;
        // the scores then fall to slots 1, 2 and 3 as the case lists them.
        cJxGamePlayers::deletePlayers();
        add(0, 8);
        std::vector<player*> table;
        for (int32_t score : c.scores) {
            player* p = add(1, int32_t(table.size()));
            p->addScore(score);
            // One unit each, so that a loss can come only from the score and not from having
            // nothing left.
            p->setUnitCount(1);
            table.push_back(p);
        }
        // The time limit counts as reached when the clock equals it; one tick later is still
        // before the limit.
        const int64_t limit = gameClock.getTime() + (c.reached ? 0 : 1);
        // A single call on slot 1 decides all the players, not just the one asked.
        table[0]->checkDefeat(3, limit);
        for (size_t i = 0; i < table.size(); ++i)
            EXPECT_EQ(table[i]->getResultState(), c.states[i]) << c.what << " slot " << i + 1;
        // The timed game resigns nobody: a decided player is out of play, yet has not left.
        EXPECT_FALSE(table[0]->hasResigned()) << c.what;
        EXPECT_FALSE(table[0]->hasLeftGame()) << c.what;
        EXPECT_EQ(table[0]->isOutOfPlay(), c.reached) << c.what;
    }
}

// A player made for reading has no message log until it is read; asked before, it takes one
// then, which posts to the log that is open at that moment.
TEST_F(players, AMessageLogAlsoBeforeTheRead) {
    // The log is a local object put into the global menu table, so the entry must be cleared again
    // at the end or it would point to a destroyed inventory.
    inventory log{inventory::layoutRecord()};
    theObjectDialog.menus[objectDialog::kMessageLog] = &log;
    player bare;
    dummyPanel& first = bare.getMessageLog();
    // The second call has to return the same panel: it is made once and then kept.
    EXPECT_EQ(&bare.getMessageLog(), &first);
    EXPECT_EQ(first.postText(239), 0);
    ASSERT_EQ(log.history().size(), 1u);
    EXPECT_EQ(log.history()[0].text, getString(239));
    theObjectDialog.menus[objectDialog::kMessageLog] = nullptr;
}

// With condition 4 a player that has a hero entry lives as long as the entry's handle leads to an
// object, even with no units or buildings. Handle 77 has the test object filed under it, so the
// first player plays on; nothing is filed under 78, so it loses.
TEST_F(players, AHeroGameIsLostWithTheHerosHandle) {
    ASSERT_EQ(heroInfo::add("Hero", 0, 0, 0, 0, 0), 0);
    // Takes slot 0, which leaves slots 1 and 2 to the two players that are tested.
    player* neutral = add(0, 8);
    (void)neutral;
    player* first = add(1, 0);
    player* second = add(1, 1);
    jxtest::testSob hero;
    ASSERT_TRUE(jxtest::fileUnderHandle(hero, 77));
    heroInfo::get(0)->objectHandle = 77;
    first->setUnitCount(0);
    first->setBuildingCount(0);
    first->checkDefeat(4, 0);
    EXPECT_EQ(first->getResultState(), player::kPlaying); // its hero lives
    heroInfo::get(0)->objectHandle = 78;
    first->checkDefeat(4, 0);
    EXPECT_EQ(first->getResultState(), player::kLost);
    // Without a hero entry the plain test decides.
    second->setUnitCount(1);
    second->checkDefeat(4, 0);
    EXPECT_EQ(second->getResultState(), player::kPlaying);
    second->setUnitCount(0);
    second->checkDefeat(4, 0);
    EXPECT_EQ(second->getResultState(), player::kLost);
}

// A running game of type 1 with a limit of 10 is turned into type 3 with a limit of 0. Type 3 is
// the timed game, and a zero limit leaves no time to wait for, so the scores decide.
TEST_F(players, OutOfSyncGamesAreDecidedByScoreNow) {
    lobbyGameType = 1;
    lobbyTimeLimit = 10;
    endGameOutOfSync();
    EXPECT_EQ(lobbyGameType, 3);
    EXPECT_EQ(lobbyTimeLimit, 0);
}

// The slots are neutral 0, me 1, ally 2, enemy 3, stale 4 and loner 5. From me, the ally's centre
// is a friend's, the loner's belongs to nobody's enemy, and handle 14 of the stale player leads to
// no object. That leaves one centre, the one of slot 3.
TEST_F(players, EnemyCommandCentresCountOnlyLiveEnemies) {
    CTeam north, south;
    add(0, 8);
    player* me = add(1, 0);
    player* ally = add(1, 1);
    player* enemy = add(2, 2);
    player* stale = add(2, 3);
    player* loner = add(2, 4);
    north.addPlayer(me);
    north.addPlayer(ally);
    south.addPlayer(enemy);
    south.addPlayer(stale);
    jxtest::testSob a, b, c;
    ASSERT_TRUE(jxtest::fileUnderHandle(a, 11));
    ASSERT_TRUE(jxtest::fileUnderHandle(b, 12));
    ASSERT_TRUE(jxtest::fileUnderHandle(c, 13));
    ally->setCommandCentreHandle(11);
    enemy->setCommandCentreHandle(12);
    stale->setCommandCentreHandle(14);
    loner->setCommandCentreHandle(13);
    int32_t first = -1;
    EXPECT_EQ(me->countEnemyCommandCentres(first), 1);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(ally->countEnemyCommandCentres(first), 1);
    int32_t none = -1;
    // The output is written even when nothing is found: it goes from -1 to 0. Callers must look at
    // the count, since 0 is also a valid slot number.
    EXPECT_EQ(loner->countEnemyCommandCentres(none), 0);
    EXPECT_EQ(none, 0);
}

// A new battalion goes behind those of higher or equal priority. Step by step: a; b a; b a c; b a
// c d; b e a c d; and f, equal to b at 9, lands right after it: b f e a c d.
TEST_F(players, BattalionsAreKeptByPriority) {
    std::vector<std::string> log;
    player p(1, nullptr, 0);
    struct Step {
        const char* name;
        int32_t priority;
    } steps[] = {{"a", 5}, {"b", 9}, {"c", 5}, {"d", 1}, {"e", 7}, {"f", 9}};
    for (const Step& s : steps)
        p.insertBattalion(new testBattalion(&p, s.name, s.priority, log));
    EXPECT_EQ(listOf(p), (std::vector<std::string>{"b", "f", "e", "a", "c", "d"}));
    // Removing the head, the tail and a middle one keeps both ends right.
    for (const char* gone : {"b", "d", "a"}) {
        battalion* b = p.getFirstBattalion();
        while (static_cast<testBattalion*>(b)->name != gone)
            b = b->next;
        // The second argument is passed on to handUnitsTo: true for d alone, so its units go to
        // nobody while those of b and a go to the pool.
        p.removeBattalion(b, std::string(gone) == "d");
    }
    EXPECT_EQ(listOf(p), (std::vector<std::string>{"f", "e", "c"}));
    EXPECT_EQ(log, (std::vector<std::string>{"hand b to the pool", "hand d to nobody",
                                             "hand a to the pool"}));
}

// With 5000 credits the offers follow the list: high has no room and refuses, capture takes the
// unit, and low is never asked. With no credits the flag capture battalion is asked before high
// despite its lower priority, and as it accepts, there is only one offer.
TEST_F(players, UnitsGoToTheFirstBattalionThatTakesThem) {
    struct Case {
        const char* what;
        float credits;
        std::vector<std::string> offers;
    } cases[] = {
        // Rich enough: in list order.
        {"with money", 5000, {"take high", "take capture"}},
        // Bankrupt: the flag captures first, then the others in order.
        {"bankrupt", 0, {"take capture"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        player p(1, nullptr, 0);
        p.credits.amount = c.credits;
        p.insertBattalion(new testBattalion(&p, "high", 9, log, 0));
        p.insertBattalion(
            new testBattalion(&p, "capture", 3, log, 1, AP_ACTION_CAPTURE, AP_CTYPE_FLAG));
        p.insertBattalion(new testBattalion(&p, "low", 1, log, 1));
        jxtest::testSob unit;
        EXPECT_TRUE(p.assignToBattalion(&unit)) << c.what;
        EXPECT_EQ(log, c.offers) << c.what;
    }
    // Nobody takes it: the player's pool gets it and the answer is false.
    std::vector<std::string> log;
    player p(1, nullptr, 0);
    p.insertBattalion(new testBattalion(&p, "full", 4, log, 0));
    auto* pool = new nullBattalion(&p);
    p.setNullBattalion(pool);
    jxtest::testSob unit(&p, 4);
    ASSERT_TRUE(jxtest::fileUnderHandle(unit, 31));
    // False means that no battalion accepted the unit, not that the unit is lost: it is in the
    // pool afterwards.
    EXPECT_FALSE(p.assignToBattalion(&unit));
    EXPECT_EQ(log, (std::vector<std::string>{"take full"}));
    EXPECT_EQ(pool->firstOfType(4), &unit);
    // The unit's link back to its group is checked as well, so the pool's list and the unit have
    // to agree.
    EXPECT_EQ(unit.battalion ? unit.battalion->owner : nullptr, pool);
}

// The battalions run by falling priority. The first answers 0 and the round goes on; the second
// answers 1, so the third is not updated in this round and leaves no entry in the log.
TEST_F(players, UpdatesStopAfterTheFirstThatAsksToStop) {
    std::vector<std::string> log;
    player p(1, nullptr, 0);
    auto* first = new testBattalion(&p, "first", 3, log);
    auto* second = new testBattalion(&p, "second", 2, log);
    p.insertBattalion(first);
    p.insertBattalion(second);
    p.insertBattalion(new testBattalion(&p, "third", 1, log));
    second->stops = 1;
    p.updateBattalions();
    EXPECT_EQ(log, (std::vector<std::string>{"update first", "update second"}));
}

// Battalions with a flag target go whether they capture or defend. For a territory target the
// action matters too: defending goes, capturing stays. The battalion defending a unit is
// untouched.
TEST_F(players, FlagBattalionsAreRemovedAndTheNullBattalionKept) {
    std::vector<std::string> log;
    player p(1, nullptr, 0);
    p.insertBattalion(
        new testBattalion(&p, "capture flag", 6, log, 0, AP_ACTION_CAPTURE, AP_CTYPE_FLAG));
    p.insertBattalion(
        new testBattalion(&p, "defend flag", 5, log, 0, AP_ACTION_DEFEND, AP_CTYPE_FLAG));
    p.insertBattalion(
        new testBattalion(&p, "defend territory", 4, log, 0, AP_ACTION_DEFEND, AP_CTYPE_TERR));
    p.insertBattalion(
        new testBattalion(&p, "capture territory", 3, log, 0, AP_ACTION_CAPTURE, AP_CTYPE_TERR));
    p.insertBattalion(
        new testBattalion(&p, "defend unit", 2, log, 0, AP_ACTION_DEFEND, AP_CTYPE_UNIT));
    p.removeFlagBattalions();
    EXPECT_EQ(listOf(p), (std::vector<std::string>{"capture territory", "defend unit"}));
    // The pool keeps its units and stays (the player deletes it).
    auto* pool = new nullBattalion(&p);
    p.setNullBattalion(pool);
    jxtest::testSob unit(&p, 4);
    ASSERT_TRUE(jxtest::fileUnderHandle(unit, 32));
    pool->addUnit(&unit);
    // Removing the player's own null battalion does nothing: it stays the pool and still counts
    // its one unit of type 4.
    p.removeBattalion(pool, false);
    EXPECT_EQ(p.getNullBattalion(), pool);
    EXPECT_EQ(pool->countOfType(4), 1);
}

// The last two arguments of each maker are the building type and the priority. Sorted by priority
// 5, 2, 2, 1 the list is at, around, inTerritory, inZone, with the two equal ones in the order
// they were made.
TEST_F(players, TheMakersFillInTheirTargetAndJoinTheListByPriority) {
    player p(1, nullptr, 0);
    jxtest::testSob target;
    ASSERT_TRUE(jxtest::fileUnderHandle(target, 21));
    territory landRecord;
    CZone zoneRecord(nullptr, 10.0f, 0.0f, 10.0f, 0.0f, 4.0f, 0.0f, 4.0f, "north");
    territory* land = &landRecord;
    CZone* zone = &zoneRecord;
    battalion* around = p.createBattalionAroundUnit(AP_ACTION_ATTACK, AP_CTYPE_UNIT, &target, 1, 2);
    battalion* at =
        p.createBattalionAtPosition(AP_ACTION_DEFEND, AP_CTYPE_POSITION, objpos(1, 2, 3), 0, 5);
    battalion* inTerritory = p.createBattalionForZone(AP_ACTION_DEFEND, AP_CTYPE_TERR, land, 0, 2);
    battalion* inZone = p.createBattalionForZone(AP_ACTION_DEFEND, AP_CTYPE_ZONE, zone, 0, 1);
    // The battalion stores the unit's handle rather than its address, so it can tell later that
    // the unit has gone.
    EXPECT_EQ(around->targetHandle, 21);
    EXPECT_EQ(around->buildingType, 1);
    EXPECT_EQ(around->priority, 2);
    EXPECT_FLOAT_EQ(at->targetPosition.z, 3.0f);
    EXPECT_EQ(inTerritory->targetTerritory, land);
    EXPECT_EQ(inZone->targetZone, zone);
    // Highest priority first; equal priorities in the order made.
    EXPECT_EQ(p.getFirstBattalion(), at);
    EXPECT_EQ(at->next, around);
    EXPECT_EQ(around->next, inTerritory);
    EXPECT_EQ(inTerritory->next, inZone);
    EXPECT_EQ(p.findBattalion(AP_ACTION_ATTACK, AP_CTYPE_UNIT, &target), around);
    // The action is part of the match: the same target under another action is not found.
    EXPECT_EQ(p.findBattalion(AP_ACTION_DEFEND, AP_CTYPE_UNIT, &target), nullptr);
    EXPECT_EQ(p.findBattalionForZone(AP_ACTION_DEFEND, AP_CTYPE_TERR, land), inTerritory);
    EXPECT_EQ(p.findBattalionForZone(AP_ACTION_DEFEND, AP_CTYPE_ZONE, zone), inZone);
    // The kind and the target must fit together; looking for the territory among zone battalions
    // gives null.
    EXPECT_EQ(p.findBattalionForZone(AP_ACTION_DEFEND, AP_CTYPE_ZONE, land), nullptr);
    // A battalion whose target is gone matches no target at all.
    around->targetHandle = 22;
    // Nothing is filed under handle 22, so the battalion's target resolves to null, which equals
    // the null passed to the search.
    EXPECT_EQ(p.findBattalion(AP_ACTION_ATTACK, AP_CTYPE_UNIT, nullptr), around);
}

// Index 0 is skipped by every clear function tested here: kills, losses and type counts at 0 keep
// their values while those at higher indexes return to zero. Code that reads index 0 must expect a
// running total there.
TEST_F(players, CountersRollAndClearFromIndexOne) {
    player p(1, nullptr, 0);
    for (int c : {0, 3, 3, 21})
        p.addClassCount(c);
    // Rolling moves the current class counts into the previous ones, index 0 included, and starts
    // class 3 again from zero: its two entries now show only as previous.
    p.rollClassCounts();
    EXPECT_EQ(p.getPreviousClassCount(3), 2);
    EXPECT_EQ(p.getPreviousClassCount(0), 1);
    EXPECT_EQ(p.getClassCount(3), 0);
    for (int type : {0, 5, 74})
        p.addKill(2, type);
    // Kills are kept for types 0 to 74. Values outside that range, and player number 9, are
    // ignored and change no counter.
    for (int type : {-1, 75, 168})
        p.addKill(2, type); // not kept
    p.addKill(9, 5);        // no such player number
    EXPECT_EQ(p.getKills(2, 5), 1);
    EXPECT_EQ(p.getKills(2, 74), 1);
    EXPECT_EQ(p.getKills(2, 75), 0);
    p.clearKills();
    EXPECT_EQ(p.getKills(2, 0), 1);
    EXPECT_EQ(p.getKills(2, 5), 0);
    p.addLoss(0);
    p.addLoss(40);
    p.clearLosses();
    EXPECT_EQ(p.getLosses(0), 1);
    EXPECT_EQ(p.getLosses(40), 0);
    p.setTypeCount(0, 4);
    p.setTypeCount(36, 1);
    p.clearTypeCounts();
    EXPECT_EQ(p.getTypeCount(0), 4);
    EXPECT_EQ(p.getTypeCount(36), 0);
}

// Own territories go to 2. The joined count goes to 5, then 4 after the removal. Moving one across
// gives 1 and 5, and two moves back give 3 and 3; moves between the two never change their sum of
// 6.
TEST_F(players, TheTerritoryCountersMoveBetweenOwnAndJoined) {
    player p(1, nullptr, 0);
    p.addTerritory();
    p.addTerritory();
    p.addJoinedParts(5);
    p.removeJoinedPart();
    p.ownToJoined();
    p.joinedToOwn();
    p.joinedToOwn();
    EXPECT_EQ(p.getTerritoryCount(), 3);
    EXPECT_EQ(p.getJoinedCount(), 3);
}

// The saved form, with a scene so that the team texture and material are rebuilt.
class playerArchive : public jxtest::FrontEndTest {
  protected:
    // The bytes are taken after close(). A failed close is reported with the archive's own message
    // but does not stop the test.
    static std::vector<unsigned char> write(player* p) {
        poCArchive out;
        out.openMemory();
        out.serialize(p, false);
        EXPECT_TRUE(out.close()) << out.getError();
        return out.getBytes();
    }
};

TEST_F(playerArchive, APlayerComesBackWithItsTextureAndMaterial) {
    ASSERT_NE(the3dEngine->scene, nullptr);
    // The player's colour comes from entry 0 of its palette, so that entry gets a value the
    // built-in colours are not expected to match.
    auto* palette = new oxCPalette(4);
    palette->setColour(0, oxCColour(10, 20, 30, 255));
    // The player uses colour index 3, so the scene needs at least four palettes. Each is a copy
    // handed to the scene, which leaves the original to be deleted here.
    for (int i = 0; i < 4; ++i)
        the3dEngine->scene->addTeamPalette(new oxCPalette(*palette));
    delete palette;
    CTeam team;
    std::unique_ptr<player> p(createPlayerOfKind(4, 2, &team, 3));
    ASSERT_NE(p, nullptr);
    // The texture table is indexed by player number, 4, and not by colour index, 3; the texture's
    // name carries the same number.
    oxCTexture* texture = player::teamTextures[4];
    ASSERT_NE(texture, nullptr);
    // Resource names compare without case.
    EXPECT_STRCASEEQ(texture->getName().getString(), "teamTexture-4");
    EXPECT_STREQ(texture->getFilename(), "teamd_.tga");
    EXPECT_EQ(p->getTeamMaterial()->getTexture(), texture);
    EXPECT_EQ(p->getTeamMaterial()->getTexturingMode(), OX_TEXTURING_PERSPECTIVE);
    EXPECT_EQ(p->getTeamMaterial()->getShadingMode(), OX_SHADING_GOURAUD);
    EXPECT_EQ(p->getTeamMaterial()->getAlphaMode(), OX_ALPHA_ON);
    EXPECT_EQ(p->getTeamMaterial()->getClampMode(), OX_CLAMP_ON);
    EXPECT_EQ(p->getTeamMaterial()->getCullingMode(), OX_CULLING_OFF);
    EXPECT_EQ(p->getColour(), oxCColour(10, 20, 30, 255).getARGB());

    // Values unlike those of a new player are set before writing, so a field that is not saved
    // would come back with its default and fail: 777 credits against 10000, tech level 4 against
    // 1. Clearing only the second level flag also reveals flags read back in the wrong order.
    p->addScore(1234);
    p->setTechLevel(4);
    p->credits.amount = 777.0f;
    p->addKill(3, 12);
    p->setTypeCount(12, 6);
    p->setResultState(player::kWon);
    p->setLevelFlag2(false);
    p->setCommandCentreHandle(4321);
    p->skirmishPreference = 1;
    const std::vector<unsigned char> bytes = write(p.get());

    // Empties the table entry so that the load has to make the texture itself; if it did not, the
    // entry would still be null below.
    player::teamTextures[4] = nullptr;
    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    player* read = nullptr;
    ASSERT_TRUE(in.serialize(read, true));
    // The player is claimed from the archive before the archive is closed; from then on the
    // unique_ptr is what deletes it.
    ASSERT_TRUE(in.claim(read));
    ASSERT_TRUE(in.close()) << in.getError();
    std::unique_ptr<player> back(read);
    const player& readBack = *back;
    EXPECT_EQ(typeid(readBack), typeid(ccpPlayer3D));
    EXPECT_NE(dynamic_cast<player3D*>(back->getImplementation()), nullptr);
    EXPECT_EQ(back->getPlayerNumber(), 4);
    EXPECT_EQ(back->getColourIndex(), 3);
    EXPECT_EQ(back->getKind(), 2);
    EXPECT_EQ(back->getScore(), 1234);
    EXPECT_EQ(back->getTechLevel(), 4);
    EXPECT_FLOAT_EQ(back->credits.amount, 777.0f);
    EXPECT_EQ(back->getKills(3, 12), 1);
    EXPECT_EQ(back->getTypeCount(12), 6);
    EXPECT_EQ(back->getResultState(), player::kWon);
    EXPECT_FALSE(back->getLevelFlag2());
    EXPECT_TRUE(back->getLevelFlag3());
    EXPECT_EQ(back->getCommandCentreHandle(), 4321);
    EXPECT_EQ(back->skirmishPreference, 1);
    EXPECT_EQ(back->getMaxAvailable(36), p->getMaxAvailable(36));
    EXPECT_EQ(back->getMaximaTotal(), p->getMaximaTotal());
    EXPECT_EQ(back->getOwnBit(), p->getOwnBit());
    // The team is written as a reference: a copy of it comes back, and the player rejoins it.
    ASSERT_NE(back->getTeam(), nullptr);
    EXPECT_NE(back->getTeam(), &team);
    EXPECT_TRUE(back->getTeam()->hasPlayer(back.get()));
    // The texture and material were made again.
    ASSERT_NE(player::teamTextures[4], nullptr);
    EXPECT_NE(player::teamTextures[4], texture);
    EXPECT_STRCASEEQ(player::teamTextures[4]->getName().getString(), "teamTexture-4");
    ASSERT_NE(back->getTeamMaterial(), nullptr);
    EXPECT_EQ(back->getTeamMaterial()->getTexture(), player::teamTextures[4]);
    EXPECT_EQ(back->getColour(), oxCColour(10, 20, 30, 255).getARGB());
    // The team copy that came with the archive is deleted here by the test. Deleting it must
    // detach its player, otherwise the player would keep a dangling team pointer.
    delete back->getTeam();
    EXPECT_TRUE(back->hasNoTeam());
}

// The values lie on both sides of the valid range, 9 just above and -1 just below, and only one of
// the two fields is wrong in each case, so both checks are exercised separately.
TEST_F(playerArchive, AColourIndexOrNumberOutsideTheTableFailsTheLoad) {
    // The colour index and the player number are the player's first two fields; a forged archive
    // puts a value outside 0..8 into either.
    struct Case {
        int32_t colour, number;
    } cases[] = {{9, 1}, {-1, 1}, {1, 9}, {1, -3}};
    for (const Case& c : cases) {
        // Number and colour are both 1, which makes the two neighbouring fields recognisable in
        // the bytes.
        std::unique_ptr<player> p(createPlayerOfKind(1, 1, nullptr, 1));
        std::vector<unsigned char> bytes = write(p.get());
        // Find the first int32 record holding 1, 1 in a row: the colour index and the number.
        const unsigned char pattern[] = {1, 0, 0, 0};
        size_t at = 0;
        bool found = false;
        // Each value takes five bytes, a leading byte and then a little-endian int32. The search
        // looks at 14 bytes: two full values equal to 1, then a third with the same leading byte
        // and the first three bytes 1, 0, 0. The bound i + 14 keeps the last of these reads inside
        // the buffer.
        for (size_t i = 0; i + 14 <= bytes.size() && !found; ++i) {
            if (std::memcmp(&bytes[i + 1], pattern, 4) == 0 && bytes[i] == bytes[i + 5] &&
                std::memcmp(&bytes[i + 6], pattern, 4) == 0 && bytes[i + 10] == bytes[i] &&
                std::memcmp(&bytes[i + 11], pattern, 3) == 0) {
                at = i;
                found = true;
            }
        }
        // Without a match the offset would still be 0 and the writes below would change the wrong
        // bytes.
        ASSERT_TRUE(found);
        // Only the four value bytes are replaced, at offsets 1 and 6 from the match; the leading
        // bytes at 0 and 5 stay, so the stream remains well formed and just the values are wrong.
        std::memcpy(&bytes[at + 1], &c.colour, 4);
        std::memcpy(&bytes[at + 6], &c.number, 4);
        poCArchive in;
        ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
        player* read = nullptr;
        in.serialize(read, true);
        // The failure is read from the archive's state, and the message must name the range, so
        // that a load failing for some other reason does not pass.
        EXPECT_TRUE(in.isFailed()) << c.colour << " " << c.number;
        EXPECT_NE(std::string(in.getError()).find("outside 0..8"), std::string::npos)
            << in.getError();
        in.close();
    }
}

} // namespace
