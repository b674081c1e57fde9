// The skirmish manager on the shipped catalogue and tuning script, over a 64 x 64 level of four
// territories: its phases and their timing, the varying period, the managers it starts by the
// player's preference, the delays, the attack alerts and their decay, the attack waves, the
// decision chains' cancelling of surplus builds and their order, and the archive.
#include "ai/skirmish.h"

#include "ai/battalion.h"
#include "ai/recon.h"
#include "ai/resourcemanager.h"
#include "ai/tests/aiworld.h"
#include "buildings/researchf.h"
#include "catalogue/options.h"
#include "players/heroes.h"
#include "players/orders.h"
#include "shell/attributemap.h"
#include "shell/jx.h"
#include "tests/support/landmap.h"
#include "tests/support/reconsightings.h"
#include "world/combat.h"

#include "oxfile.h"
#include "testutil.h"

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using aitest::unit;

// Object type numbers: the tests hand them to make and stored, and cast them to OBJ_TYPE for the
// weapon lookup. The tower type, 40, and the aircraft types, 20 to 24, stand as plain numbers in
// their tables.
constexpr int kRobot = 1;
constexpr int kRobotFactory = 35;
constexpr int kCommandCentre = 36;
constexpr int kAirFactory = 34;
constexpr int kBunker = 46;
constexpr int kResearchFacility = 47;

// Orders, battalion targets, hero records and the recon manager's sightings all name a unit by its
// handle, so the expectations compare handles, not pointers.
int h(const commandObj* o) {
    return o->handleRecord.handle;
}

// A REMOVE message as the sender lays it out: order type, building, key, from the tail.
struct removal {
    // Three 4-byte fields at offsets 33, 37 and 41 of the message, followed by one byte at 45.
    int32_t type, building, key;
    int fromTail;
};

// Messages of another kind are dropped on the way, so a test that wants them too has to read the
// sent orders itself.
std::vector<removal> takeRemovals() {
    std::vector<removal> out;
    // The size test comes first: byte 45 is the last one read, so a message needs at least 46
    // bytes before any offset is looked at.
    for (const jxtest::sentOrder& m : jxtest::takeSentOrders())
        if (m.size() > 45 && m[32] == OM_REMOVE)
            out.push_back({jxtest::fieldAt<int32_t>(m, 33), jxtest::fieldAt<int32_t>(m, 37),
                           jxtest::fieldAt<int32_t>(m, 41), int(m[45])});
    return out;
}

// The fixture: red is the AI player under test, blue its enemy. The tests call single steps of
// red's skirmish manager directly, set its public fields to reach a state, and read the result
// from its fields, from red's battalions or from the orders sent.
class skirmish : public aitest::worldOn<oxtest::GameRootTest> {
  protected:
    // The base sets up the players first, since everything after it works on red. Tuning and land
    // map are in place before the bolt-on managers are created.
    void SetUp() override {
        worldOn::SetUp();
        ASSERT_TRUE(aitest::loadShippedTuning());
        ground = std::make_unique<jxtest::landMap>(aitest::kSide);
        // The whole level is zone 1, so no two places in it differ by zone. The grid is wider than
        // it may look: a row is kGridSide cells long, whatever the level's side, so the index is x
        // * kGridSide + z.
        for (int x = 0; x < aitest::kSide; ++x)
            for (int z = 0; z < aitest::kSide; ++z)
                attributeMap::zoneGrid[x * attributeMap::kGridSide + z] = 1;
        // Two entries, 0 and 1, so that the zone number 1 written into the grid has a zoneInfo
        // behind it.
        for (int zone = 0; zone <= 1; ++zone)
            attributeMap::zones.add(new zoneInfo);
        // Both are globals that outlive the test, and many cases overwrite them; TearDown puts
        // these values back.
        savedGameType = gameType;
        savedDifficulty = campaignDifficulty;
        gameType = 0;
        campaignDifficulty = 0;
        giveAi(red);
        red->setBoltOns(new aiBoltOnManagerManager);
        // The highest tech level and a limit of 100 for types 1 to 70 keep tech and unit limits
        // from deciding a case. Tests about tech levels set their own.
        red->setTechLevel(objectInfo::getMaxTechLevel());
        for (int type = 1; type <= 70; ++type)
            red->setTypeLimit(type, 100);
        // Red's bolt-on list holds this manager. Tests that replace the list fetch a new pointer
        // or do without one, and do not touch this member afterwards.
        manager = static_cast<aiSkirmishManager*>(
            red->getBoltOns()->addBoltOn(aiBoltOnManager::kSkirmish, 0, 0));
    }
    // Undoes SetUp: the globals and the map data go back first, the land map goes before the base
    // takes the world down, and the tuning goes last.
    void TearDown() override {
        gameType = savedGameType;
        campaignDifficulty = savedDifficulty;
        attributeMap::clear();
        // SetUp wrote the grid directly, so it is zeroed directly too; otherwise zone 1 could leak
        // into the next test.
        std::memset(attributeMap::zoneGrid, 0, sizeof attributeMap::zoneGrid);
        ground.reset();
        worldOn::TearDown();
        delete theTuning;
        // Cleared so that the global does not keep pointing at the deleted tuning.
        theTuning = nullptr;
    }
    // A pooled unit of red's.
    unit* pooled(int type, const objpos& at) {
        // The null battalion is the pool of units without a battalion; an attack wave draws its
        // members from it.
        unit* u = make(red, type, at);
        red->getNullBattalion()->addUnit(u);
        return u;
    }
    // A unit of red's filed in its object store (the finders look there).
    unit* stored(int type, const objpos& at) {
        unit* u = make(red, type, at);
        red->storeObject(u);
        return u;
    }
    // The reverse of stored: the unit leaves the store before it is removed, so the store never
    // lists a unit that is gone.
    void unstore(unit* u) {
        red->removeObject(u);
        removeUnit(u);
    }
    // The journal's parameters of the test managers.
    static std::vector<std::string> parameters() {
        // An entry reads manager type, parameter index, value, in the order the calls were made.
        return jxtest::journalOf("testManager::setParameter");
    }

    std::unique_ptr<jxtest::landMap> ground;
    // Not owned here; it belongs to red's bolt-on list.
    aiSkirmishManager* manager = nullptr;
    int32_t savedGameType = 0;
    int32_t savedDifficulty = 0;
};

// ---- phases, period and stances ---------------------------------------------------------------

TEST_F(skirmish, ANewManagerRunsPhaseZeroThenOneAndItsPeriodVariesOnlyInASlotGame) {
    // Kinds 0 and 2 are slot games, kind 1 is a mission. The first two vary the period and set the
    // stances, the mission does neither.
    struct Case {
        int32_t kind;
        bool varies;
    } cases[] = {{0, true}, {2, true}, {1, false}};
    for (const Case& c : cases) {
        gameType = c.kind;
        // A manager of the test's own, built on red's list but not added to it, so that each case
        // starts from a fresh phase 0.
        aiSkirmishManager m(red->getBoltOns());
        // 2 is neither of the values the manager is expected to write (1 early on, 3 for the
        // defence from 300 s), so a changed stance shows that it was written.
        red->aiAttackStance = red->aiDefenceStance = 2;
        m.process(red);
        EXPECT_EQ(m.phase, 0) << c.kind;
        // A phase only names its successor. The change itself takes place on the next run, which
        // is why phase is still 0 here and 1 after the loop below.
        EXPECT_EQ(m.nextPhase, 1) << c.kind;
        // Phase 0 made sure the transport and recon managers run.
        EXPECT_NE(red->getBoltOns()->find(aiBoltOnManager::kTransport, 0), nullptr);
        EXPECT_NE(red->getBoltOns()->getReconManager(), nullptr);
        std::set<int64_t> periods;
        // Eight runs give eight periods. In a slot game they lie between 4369 and 5369 ms and must
        // not all be equal; in a mission the set holds the single value 4369.
        for (int run = 0; run < 8; ++run) {
            m.process(red);
            const int64_t period = m.timer.getPeriod();
            EXPECT_GE(period, 4369) << c.kind;
            EXPECT_LE(period, 5369) << c.kind;
            periods.insert(period);
        }
        EXPECT_EQ(m.phase, 1) << c.kind;
        EXPECT_EQ(periods.size() > 1, c.varies) << c.kind;
        if (!c.varies)
            EXPECT_EQ(*periods.begin(), 4369);
        // A slot game sets the stances: defence 1 before 300 s.
        EXPECT_EQ(red->aiAttackStance, c.varies ? 1 : 2) << c.kind;
        EXPECT_EQ(red->aiDefenceStance, c.varies ? 1 : 2) << c.kind;
    }
    // The loop ended on the mission, in which the stances are left alone, so the kind goes back to
    // a slot game before the 300 s check.
    gameType = 0;
    runTo(300000);
    manager->process(red);
    EXPECT_EQ(red->aiDefenceStance, 3);
}

TEST_F(skirmish, ThePreferenceChoosesTheTerritoryManagerAndTerritoriesOffStartNone) {
    jxtest::testManagersFor stand(
        {aiBoltOnManager::kTerritoryAttack, aiBoltOnManager::kTerritoryStartup,
         aiBoltOnManager::kTerritoryRaid, aiBoltOnManager::kTerritoryDefenceSpawner});
    struct Case {
        const char* what;
        int32_t preference;
        int32_t present; // a territory manager already there (0: none)
        bool territories;
        std::vector<std::string> told;
    } cases[] = {
        {"raid",
         0,
         0,
         true,
         {"testManager::setParameter 17 1 3", "testManager::setParameter 17 2 1",
          "testManager::setParameter 17 3 1", "testManager::setParameter 17 0 10",
          "testManager::setParameter 8 0 41", "testManager::setParameter 8 1 17",
          "testManager::setParameter 8 2 3", "testManager::setParameter 8 3 1"}},
        {"start-up",
         1,
         0,
         true,
         {"testManager::setParameter 11 0 100", "testManager::setParameter 11 1 0",
          "testManager::setParameter 11 2 0", "testManager::setParameter 11 3 10",
          "testManager::setParameter 8 0 41", "testManager::setParameter 8 1 17",
          "testManager::setParameter 8 2 3", "testManager::setParameter 8 3 1"}},
        {"an attack manager runs",
         1,
         aiBoltOnManager::kTerritoryAttack,
         true,
         {"testManager::setParameter 8 0 41", "testManager::setParameter 8 1 17",
          "testManager::setParameter 8 2 3", "testManager::setParameter 8 3 1"}},
        {"a raid manager runs",
         0,
         aiBoltOnManager::kTerritoryRaid,
         true,
         {"testManager::setParameter 8 0 41", "testManager::setParameter 8 1 17",
          "testManager::setParameter 8 2 3", "testManager::setParameter 8 3 1"}},
        {"territories off", 0, 0, false, {}},
    };
    for (const Case& c : cases) {
        // A new list for each case: managers started by the case before would count as already
        // running and keep new ones from starting.
        delete red->getBoltOns();
        red->setBoltOns(new aiBoltOnManagerManager);
        red->aiAttackStance = red->aiDefenceStance = 2;
        red->skirmishPreference = c.preference;
        // Added ahead of the skirmish manager and before the journal is cleared, so that nothing
        // about its own creation shows up among the told parameters.
        if (c.present)
            red->getBoltOns()->addBoltOn(c.present, 0, 0);
        auto* m = static_cast<aiSkirmishManager*>(
            red->getBoltOns()->addBoltOn(aiBoltOnManager::kSkirmish, 0, 0));
        m->setParameter(0, c.territories ? 1 : 0);
        jxtest::clearJournal();
        m->ensureManagers(red);
        EXPECT_EQ(parameters(), c.told) << c.what;
        const int32_t started = red->getBoltOns()->count();
        // Each territory manager started is told four parameters, so told.size() / 4 counts them.
        // Raid: 3 + 0 + 8 / 4 = 5; with an attack manager present: 3 + 1 + 4 / 4 = 5; territories
        // off: 3.
        EXPECT_EQ(started, 3 + (c.present ? 1 : 0) + int32_t(c.told.size() / 4)) << c.what;
        if (!c.territories) {
            // A delay of 0 means no suggestion: the territory managers then keep their own period,
            // as the test of their periods shows.
            EXPECT_EQ(m->getTakeDelay(red), 0.0f);
            EXPECT_EQ(m->getSpawnDelay(red), 0.0f);
            EXPECT_EQ(m->getDefenceDelay(red), 0.0f);
            // Nor does the attack phase remove the territory managers.
            red->getBoltOns()->addBoltOn(aiBoltOnManager::kTerritoryRaid, 0, 0);
            m->phaseAttack(red);
            EXPECT_NE(red->getBoltOns()->find(aiBoltOnManager::kTerritoryRaid, 0), nullptr);
        }
    }
    // With territories on, the attack phase's first step removes them.
    delete red->getBoltOns();
    red->setBoltOns(new aiBoltOnManagerManager);
    red->getBoltOns()->addBoltOn(aiBoltOnManager::kTerritoryRaid, 0, 0);
    red->getBoltOns()->addBoltOn(aiBoltOnManager::kTerritoryDefenceSpawner, 0, 0);
    // Not in the list itself. It is fresh, so this call is the start of the attack phase, the
    // moment at which the territory managers are removed.
    aiSkirmishManager m(red->getBoltOns());
    m.phaseAttack(red);
    EXPECT_EQ(red->getBoltOns()->find(aiBoltOnManager::kTerritoryRaid, 0), nullptr);
    EXPECT_EQ(red->getBoltOns()->find(aiBoltOnManager::kTerritoryDefenceSpawner, 0), nullptr);
}

TEST_F(skirmish, TheDelaysFollowTheStancesAndTheHardestDifficulty) {
    // Base delays are take 10.5 s, spawn 41 s and defence 17 s. Attack stance 3 raises take to
    // 22.5. Defence stance 3 multiplies the other two by 1.5 (61.5 and 25.5), stance 1 by 0.6
    // (24.6 and 10.2). Difficulty 2 takes a further 0.8 of each: 22.5 becomes 18, 24.6 becomes
    // 19.68.
    struct Case {
        int32_t attack, defence, difficulty;
        float take, spawn, defend;
    } cases[] = {
        {3, 3, 0, 22.5f, 61.5f, 25.5f}, {1, 1, 0, 10.5f, 24.6f, 10.2f},
        {2, 2, 0, 10.5f, 41.0f, 17.0f}, {3, 2, 2, 18.0f, 32.8f, 13.6f},
        {1, 1, 2, 8.4f, 19.68f, 8.16f},
    };
    for (const Case& c : cases) {
        red->aiAttackStance = c.attack;
        red->aiDefenceStance = c.defence;
        campaignDifficulty = c.difficulty;
        // Take depends on the attack stance, spawn and defence on the defence stance. The row with
        // stances 3 and 2 would fail if the two were mixed up.
        EXPECT_NEAR(manager->getTakeDelay(red), c.take, 1e-4) << c.attack << c.difficulty;
        EXPECT_NEAR(manager->getSpawnDelay(red), c.spawn, 1e-4) << c.defence << c.difficulty;
        EXPECT_NEAR(manager->getDefenceDelay(red), c.defend, 1e-4) << c.defence << c.difficulty;
    }
}

TEST_F(skirmish, TheTerritoryManagersRunOnItsDelaysAndKeepTheirOwnPeriodWithoutThem) {
    // Stances 3 at difficulty 0: take 22.5 s, spawn 61.5 s, defence 25.5 s, each whole to the
    // millisecond (the parameters the manager starts them with are cut to whole seconds).
    using T = aiBoltOnManager;
    // The suggested delay is used when a skirmish manager is in the list and has territories on.
    // Without either, the manager falls back on its own period parameter, here 3 s, hence 3000.
    // The random part is added to a suggestion in a slot game, for the spawner and the defence
    // manager, and not to the fallback.
    struct Case {
        const char* what;
        int32_t type;
        int32_t periodIndex; // the manager's own period parameter
        int32_t kind;
        bool skirmishManager, territories;
        int32_t expected;
        bool spread; // a random part of a second on top
    } cases[] = {
        {"start-up", T::kTerritoryStartup, 3, 0, true, true, 22500, false},
        {"raid", T::kTerritoryRaid, 0, 0, true, true, 22500, false},
        {"spawner", T::kTerritoryDefenceSpawner, 0, 0, true, true, 61500, true},
        {"defence", T::kTerritoryDefence, 0, 2, true, true, 25500, true},
        {"spawner in a mission", T::kTerritoryDefenceSpawner, 0, 1, true, true, 61500, false},
        {"defence in a mission", T::kTerritoryDefence, 0, 1, true, true, 25500, false},
        {"start-up, territories off", T::kTerritoryStartup, 3, 0, true, false, 3000, false},
        {"raid, territories off", T::kTerritoryRaid, 0, 0, true, false, 3000, false},
        {"spawner, territories off", T::kTerritoryDefenceSpawner, 0, 0, true, false, 3000, false},
        {"defence, territories off", T::kTerritoryDefence, 0, 0, true, false, 3000, false},
        {"start-up alone", T::kTerritoryStartup, 3, 0, false, true, 3000, false},
        {"raid alone", T::kTerritoryRaid, 0, 0, false, true, 3000, false},
        {"spawner alone", T::kTerritoryDefenceSpawner, 0, 0, false, true, 3000, false},
        {"defence alone", T::kTerritoryDefence, 0, 0, false, true, 3000, false},
    };
    red->aiAttackStance = red->aiDefenceStance = 3;
    for (const Case& c : cases) {
        gameType = c.kind;
        // No capture wanted from an earlier case: the start-up manager's share counts them.
        for (int i = 0; i < numTerritories; ++i)
            red->getResourceManager()->withdrawFlagCapture(flagOf(i));
        ASSERT_EQ(red->getResourceManager()->getCapturesWanted(), 0) << c.what;
        delete red->getBoltOns();
        red->setBoltOns(new aiBoltOnManagerManager);
        // Parameter 0 of the skirmish manager switches the territories on or off.
        if (c.skirmishManager)
            red->getBoltOns()
                ->addBoltOn(T::kSkirmish, 0, 0)
                ->setParameter(0, c.territories ? 1 : 0);
        aiBoltOnManager* m = red->getBoltOns()->addBoltOn(c.type, 0, 0);
        ASSERT_NE(m, nullptr) << c.what;
        // The index differs: the start-up manager keeps its period in parameter 3, the other three
        // in parameter 0.
        m->setParameter(c.periodIndex, 3);
        // A copy of the game's generator, taken before process runs. It yields the number process
        // will draw next without using it up. This holds as long as the period's random part is
        // the first thing drawn in the run.
        oxCRandom draw = gameRandom;
        // With a draw of 0.25 the spawner's 61500 becomes 61750. The product is cut to whole
        // milliseconds, not rounded.
        const int32_t expected = c.expected + (c.spread ? int32_t(draw.get(1.0f) * 1000.0f) : 0);
        m->process(red);
        EXPECT_EQ(m->timer.getPeriod(), expected) << c.what;
        EXPECT_TRUE(m->timer.isRunning()) << c.what;
    }
    // The suggestion is read on every run: the stances the skirmish manager sets change it.
    gameType = 0;
    red->aiAttackStance = 1;
    // The raid manager joins the list before the skirmish manager does, so the delay has to be
    // looked up when process runs and cannot have been fetched at creation. Attack stance 1 gives
    // 10.5 s.
    aiBoltOnManager* raid = red->getBoltOns()->addBoltOn(T::kTerritoryRaid, 0, 0);
    raid->setParameter(0, 3);
    red->getBoltOns()->addBoltOn(T::kSkirmish, 0, 0);
    raid->process(red);
    EXPECT_EQ(raid->timer.getPeriod(), 10500);
}

TEST_F(skirmish, PhaseOneIsLeftAfterAMinuteWithSixtyPercentAndPhaseTwoEnds) {
    // The cases set the phase's start back by up to 240001 ms in an unsigned field; the clock must
    // be past that or the subtraction would wrap round.
    runTo(300000);
    jxtest::giveRecon(red);
    // The level has four territories, so 3 held are 75 % and 2 are 50 %, one on either side of the
    // sixty per cent. Blue has no command centre set, so the wait for a last enemy centre does not
    // hold anything back here.
    struct Case {
        const char* what;
        int64_t at; // ms after the phase began
        int32_t held;
        int32_t credits;
        int32_t next;
    } buildUp[] = {
        {"60 s exactly", 60000, 3, 7000, 1},
        {"a minute and a millisecond", 60001, 3, 7000, 2},
        {"below the share", 60066, 2, 7000, 1},
        {"bankrupt", 60066, 3, 0, 1},
    };
    // Leaving the build-up needs all three: more than 60000 ms in the phase, the share, and
    // credits. The first two rows differ by a single millisecond.
    for (const Case& c : buildUp) {
        aiSkirmishManager m(red->getBoltOns());
        // Red keeps its territory count from case to case, so the two loops bring it up or down to
        // the wanted number.
        while (red->getTerritoryCount() < c.held)
            red->addTerritory();
        while (red->getTerritoryCount() > c.held)
            red->removeTerritory();
        red->setCredits(c.credits);
        m.phase = m.nextPhase = 1;
        m.phaseStartTime = uint32_t(gameClock.getTime() - c.at);
        m.phaseBuildUp(red);
        EXPECT_EQ(m.nextPhase, c.next) << c.what;
    }
    // The attack ends in phase 0 in two ways: the share is lost and more than 60 s have passed, or
    // more than 240 s have passed whatever the share. Both limits are exclusive.
    Case attack[] = {
        {"share kept, 60 s", 60066, 3, 7000, 2},
        {"share lost, past 60 s", 60001, 2, 7000, 0},
        {"share lost, 60 s exactly", 60000, 2, 7000, 2},
        {"share kept, 240 s", 240000, 3, 7000, 2},
        {"share kept, past 240 s", 240001, 3, 7000, 0},
    };
    for (const Case& c : attack) {
        aiSkirmishManager m(red->getBoltOns());
        while (red->getTerritoryCount() < c.held)
            red->addTerritory();
        while (red->getTerritoryCount() > c.held)
            red->removeTerritory();
        m.phase = m.nextPhase = 2;
        // Marked as under way with a wave sent just now, so that the outcome turns on time and
        // share and not on the phase's opening step or a wave that is due.
        m.attackStarted = true;
        m.lastWaveTime = uint32_t(gameClock.getTime());
        m.phaseStartTime = uint32_t(gameClock.getTime() - c.at);
        m.phaseAttack(red);
        EXPECT_EQ(m.nextPhase, c.next) << c.what;
    }
}

// The attack phase waits, past the minute and with the share, until at most one enemy player's
// command centre stands and the recon manager has seen that one: in a game of three sides or more
// nobody attacks before a side has lost its centre.
TEST_F(skirmish, PhaseTwoWaitsForTheLastEnemyCentreStandingAndItsSighting) {
    runTo(300000);
    aiReconManager* recon = jxtest::giveRecon(red);
    // Share, credits and, below, the time are all met, so the command centres alone decide each
    // case.
    while (red->getTerritoryCount() < 3)
        red->addTerritory();
    red->setCredits(7000);
    player* green = jxtest::playingPlayerAt(3, 2);
    ASSERT_NE(green, nullptr);
    // Green gets a team of its own and so becomes a second enemy of red. The team is a local
    // object: green must be taken out again before it goes, as the last line does.
    CTeam greenTeam;
    greenTeam.addPlayer(green);
    const int32_t blueCentre = h(make(blue, kCommandCentre, objpos(50.5f, 0, 10.5f)));
    const int32_t greenCentre = h(make(green, kCommandCentre, objpos(10.5f, 0, 50.5f)));
    const struct {
        const char* what;
        bool blueStands, greenStands, blueSeen, greenSeen;
        int32_t next;
    } cases[] = {
        {"no enemy centre left", false, false, false, false, 2},
        {"one standing, seen", true, false, true, false, 2},
        {"one standing, another's seen", true, false, false, true, 1},
        {"the later player's standing, seen", false, true, false, true, 2},
        {"two standing, both seen", true, true, true, true, 1},
    };
    for (const auto& c : cases) {
        // The handle is what counts as a standing centre. Both buildings stay on the map
        // throughout; a handle of 0 makes the player one who has lost his.
        blue->setCommandCentreHandle(c.blueStands ? blueCentre : 0);
        green->setCommandCentreHandle(c.greenStands ? greenCentre : 0);
        // Sightings are filed by player number, blue being 2 and green 3. A sighting helps when it
        // is of the centre still standing: in the third case green's was seen but blue's stands,
        // so phase 1 goes on.
        recon->enemyCommandCentre[2] = c.blueSeen ? blueCentre : 0;
        recon->enemyCommandCentre[3] = c.greenSeen ? greenCentre : 0;
        aiSkirmishManager m(red->getBoltOns());
        m.phase = m.nextPhase = 1;
        m.phaseStartTime = uint32_t(gameClock.getTime() - 60066);
        m.phaseBuildUp(red);
        EXPECT_EQ(m.nextPhase, c.next) << c.what;
    }
    greenTeam.removePlayer(green);
}

// ---- alerts -------------------------------------------------------------------------------------

TEST_F(skirmish, AnAlertLosesALevelEveryThirtySecondsAndOnlyAMoreUrgentOneReplacesIt) {
    // Lower levels are more urgent. The standing alert counts its level plus one for each full 30
    // s of age, and a new one replaces it when its level is below that sum. At 33000 the level 1
    // of 3000 counts 1 + 1 = 2, and a new 2 is not below it.
    struct Step {
        int64_t at;
        int32_t level;
        bool replaces;
    } steps[] = {
        {1000, 2, true},   // over the constructor's 5
        {2000, 2, false},  // the same level
        {3000, 1, true},   // the command centre
        {33000, 2, false}, // 30 s on, the level-1 alert counts 2
        {63066, 2, true},  // 60,001 ms on it counts 3
        {64000, 3, false},
    };
    for (const Step& s : steps) {
        runTo(s.at);
        // The time in seconds serves as x, so each step reports a different place (1, 2, 3, 33,
        // 63, 64) and the stored position tells which report was kept.
        const objpos where(float(s.at / 1000), 0, 7);
        // Set beforehand so that a replacing alert shows by clearing it, while a refused one
        // leaves it as it is.
        manager->alertHandled = true;
        manager->reportAttack(where, s.level);
        EXPECT_EQ(manager->alertPosition.x == where.x, s.replaces) << s.at;
        EXPECT_EQ(!manager->alertHandled, s.replaces) << s.at;
        if (s.replaces) {
            EXPECT_EQ(manager->alertLevel, s.level);
            EXPECT_EQ(manager->alertTime, uint32_t(gameClock.getTime()));
        }
    }
}

// ---- waves --------------------------------------------------------------------------------------

TEST_F(skirmish, AWaveNeedsMoreThanThreeCandidatesAndTakesThemFromThePool) {
    unit* centre = make(blue, kCommandCentre, objpos(50, 0, 50));
    // The first unit type that can shoot at a command centre.
    int shooter = 1;
    // A weapon index of -1 means that the type cannot hurt the target. The search stops at 24 at
    // the latest, and the assertion after it tells a find from a fruitless end.
    while (shooter < 24 && selectWeaponIndex(OBJ_TYPE(shooter), OBJ_TYPE(kCommandCentre)) == -1)
        ++shooter;
    ASSERT_NE(selectWeaponIndex(OBJ_TYPE(shooter), OBJ_TYPE(kCommandCentre)), -1);
    // Three candidates are too few, four are enough. A hero is not a candidate: three robots and a
    // hero make four units and still no wave.
    struct Case {
        int robots;
        bool hero; // one more robot, a hero
        bool wave;
    } cases[] = {{3, false, false}, {3, true, false}, {4, false, true}, {8, false, true}};
    int32_t waves = 0;
    for (const Case& c : cases) {
        std::vector<unit*> robots;
        for (int i = 0; i < c.robots; ++i)
            robots.push_back(pooled(shooter, objpos(10.5f + float(i), 0, 10.5f)));
        if (c.hero) {
            ASSERT_GE(heroInfo::add("Hero", 0, 0, 0, 0, 0), 0);
            unit* hero = pooled(shooter, objpos(20.5f, 0, 10.5f));
            // Unit and record must point at each other: the unit carries the index of its hero
            // record, the record the unit's handle.
            hero->heroIndex = 0;
            heroInfo::get(0)->objectHandle = h(hero);
            robots.push_back(hero);
        }
        // Moves the clock on so that the wave time expected below differs from that of the case
        // before.
        runTo(gameClock.getTime() + 1000);
        const int before = red->getFirstBattalion() ? 1 : 0;
        manager->launchAttackWave(red, centre);
        ++waves;
        // The call counts as a wave and stamps its time even when too few candidates were found
        // and no battalion was formed.
        EXPECT_EQ(manager->waveCount, waves);
        EXPECT_EQ(manager->lastWaveTime, uint32_t(gameClock.getTime()));
        battalion* b = red->getFirstBattalion();
        EXPECT_EQ(b != nullptr && before == 0, c.wave) << c.robots;
        if (b && c.wave) {
            EXPECT_EQ(b->targetHandle, h(centre));
            EXPECT_EQ(b->persistent, 0);
            EXPECT_GT(b->memberCount, 0);
            for (battalionObject* r = b->firstMember; r; r = r->next) {
                commandObj* member = r->unit();
                ASSERT_NE(member, nullptr);
                ASSERT_NE(member->orders.head, nullptr);
                EXPECT_EQ(member->orders.head->packet.type, ORDER_STOP);
            }
            // Nobody is lost or listed twice: units left in the pool and members of the wave add
            // up to the robots made. The rows that form a wave have no hero, so c.robots is the
            // full number.
            EXPECT_EQ(red->getNullBattalion()->countOfType(shooter) + b->memberCount, c.robots);
            // The battalion goes before its members do, and the next case starts without one,
            // which the check of before relies on.
            red->removeBattalion(b, true);
        }
        for (unit* r : robots)
            removeUnit(r);
        heroInfo::clearAll();
    }
}

// ---- the decision chains ------------------------------------------------------------------------

TEST_F(skirmish, APoorPlayerCancelsSurplusBuildsDownToAnExcessOfTwo) {
    // A credit rating of 1 is what makes the player poor here; the assertion guards the case
    // against a change in the rating's limits.
    red->setCredits(600);
    ASSERT_EQ(red->getCreditRating(), 1);
    // Cancelled is the number queued, less those a battalion misses, less the allowed excess of 2:
    // 5 - 0 - 2 = 3, 5 - 1 - 2 = 2, 3 - 1 - 2 = 0, 6 - 0 - 2 = 4. Heads are spared, so the four
    // single orders lose none although 2 are surplus.
    struct Case {
        const char* what;
        std::vector<int> queues; // orders of robots queued per factory, the head included
        int wanted;              // robots a battalion still misses
        int cancelled;
        bool acted;
    } cases[] = {
        {"five in one factory", {5}, 0, 3, true},
        {"a battalion wants one", {5}, 1, 2, true},
        {"an excess of two", {2, 1}, 1, 0, false},
        {"spread over two", {3, 3}, 0, 4, true},
        // Only the heads remain, and no factory reports time left: the step ends.
        {"heads only", {1, 1, 1, 1}, 0, 0, true},
    };
    for (const Case& c : cases) {
        std::vector<unit*> factories;
        for (size_t i = 0; i < c.queues.size(); ++i) {
            unit* f = stored(kRobotFactory, objpos(10.5f + 5.0f * float(i), 0, 30.5f));
            for (int o = 0; o < c.queues[i]; ++o) {
                orderPacket build(ORDER_BUILD);
                build.value = kRobot;
                f->orders.append(build);
            }
            factories.push_back(f);
        }
        battalion* b = nullptr;
        if (c.wanted) {
            b = red->createBattalion(AP_ACTION_ATTACK, AP_CTYPE_UNIT);
            b->addUnitCount(kRobot, c.wanted);
        }
        const int32_t allowance = red->getAllowance(kRobot);
        // Empties the list of sent orders, so that what is read after the step comes from the step
        // alone.
        jxtest::takeSentOrders();
        EXPECT_EQ(manager->csrAdjustProduction(red), c.acted) << c.what;
        const std::vector<removal> sent = takeRemovals();
        EXPECT_EQ(int(sent.size()), c.cancelled) << c.what;
        for (const removal& r : sent) {
            EXPECT_EQ(r.type, ORDER_BUILD);
            EXPECT_EQ(r.key, kRobot);
            // Counted from the tail, so the order queued last is the one given up and the work
            // under way is not disturbed.
            EXPECT_EQ(r.fromTail, 1);
        }
        // Only orders waiting behind a head are cancelled from a factory's queue.
        for (unit* f : factories) {
            int fromThis = 0;
            for (const removal& r : sent)
                fromThis += r.building == h(f) ? 1 : 0;
            EXPECT_LE(fromThis, f->orders.countOrders(ORDER_BUILD, kRobot) - 1) << c.what;
        }
        // The allowance rises by one per cancelled build at once, when the message is sent; the
        // factories' queues here still hold their orders.
        EXPECT_EQ(red->getAllowance(kRobot), allowance + c.cancelled) << c.what;
        if (b)
            red->removeBattalion(b, true);
        for (unit* f : factories)
            unstore(f);
    }
}

TEST_F(skirmish, TheChainsAlternateAndTheSecondAlwaysReachesTheQueueSpread) {
    red->setCredits(7000);
    unit* idle = stored(kRobotFactory, objpos(10.5f, 0, 30.5f));
    unit* busy = stored(kRobotFactory, objpos(20.5f, 0, 30.5f));
    // Four orders against none: the smallest difference at which work is spread, as the check with
    // three at the end shows.
    for (int o = 0; o < 4; ++o) {
        orderPacket build(ORDER_BUILD);
        build.value = kRobot;
        busy->orders.append(build);
    }
    // The first chain: nothing to spread there (no other step may act either).
    manager->alternate = 0;
    jxtest::takeSentOrders();
    manager->runDecisionChain(red);
    // Other orders are let through here, since the point is that the first chain has no spreading
    // step.
    for (const aitest::order& o : aitest::takeOrders())
        EXPECT_NE(o.kind, OM_DISTRIBUTE);
    // The second: the bridge step answers false, the spread sends the busiest's work over.
    manager->alternate = 1;
    // A step that answers true ends the chain. This one has to answer false for the chain to get
    // as far as the spread.
    EXPECT_FALSE(manager->csrRepairBridge(red));
    manager->runDecisionChain(red);
    const std::vector<aitest::order> sent = aitest::takeOrders();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, OM_DISTRIBUTE);
    EXPECT_EQ(sent[0].type, ORDER_DISTRIBUTE);
    EXPECT_EQ(sent[0].unit, h(busy));
    EXPECT_EQ(sent[0].target, h(idle));
    EXPECT_EQ(sent[0].flags, ORDER_ADD_IMMEDIATE);
    // A difference of 3 is not enough.
    busy->orders.removeOrder(ORDER_BUILD, true, 0);
    EXPECT_FALSE(manager->csrSpreadQueues(red));
    unstore(idle);
    unstore(busy);
}

// ---- the hero, the air support, research and the bunkers ------------------------------------

// A building that holds as many passengers as the test says.
class holder : public jxtest::testSob {
  public:
    // The position has to be set before the object map files the building, or a search around the
    // hero would not find it there.
    holder(player* owner, int type, const objpos& at) : testSob(owner, type) {
        position = at;
        centre = at;
        maxHealth = 100.0f;
        health = 100.0f;
        if (theObjectMap)
            theObjectMap->move(this);
    }
    // Stands in for real passengers, so a case needs no units on board.
    int getCargoCount() override { return cargo; }
    int cargo = 0;
};

TEST_F(skirmish, TheHeroBoardsASoundEmptyShelterNearbyElseGuardsTheCommandCentre) {
    // Hero records are filed by player, one below the player number: red, number 1, has record 0
    // and blue record 1.
    ASSERT_EQ(red->getPlayerNumber(), 1);
    unit* centre = stored(kCommandCentre, objpos(40.5f, 0, 40.5f));
    red->setCommandCentreHandle(h(centre));
    // The full health is 100, so the health column reads as per cent. Any one fault (damage, a
    // passenger, too great a distance) sends the hero to guard the centre instead. A hero with
    // orders keeps them, and in a mission he gets none.
    struct Case {
        const char* what;
        int32_t kind;
        float distance, health;
        int cargo;
        bool busy;
        int32_t order; // the hero's order afterwards (0: none)
        bool onShelter;
    } cases[] = {
        {"a sound empty bunker", 0, 10, 100, 0, false, ORDER_BOARD, true},
        {"a bunker at 40 %", 0, 10, 40, 0, false, ORDER_GUARD, false},
        {"a bunker holding one", 0, 10, 100, 1, false, ORDER_GUARD, false},
        {"a bunker 21 away", 0, 21, 100, 0, false, ORDER_GUARD, false},
        {"the hero is busy", 0, 10, 100, 0, true, ORDER_STOP, false},
        {"a mission", 1, 10, 100, 0, false, 0, false},
    };
    ASSERT_GE(heroInfo::add("Red", 0, 0, 0, 0, 0), 0);
    for (const Case& c : cases) {
        gameType = c.kind;
        unit* hero = make(red, kRobot, objpos(10.5f, 0, 10.5f));
        heroInfo::get(0)->objectHandle = h(hero);
        if (c.busy)
            hero->orders.append(orderPacket(ORDER_STOP));
        // Lives for one case, so there is never a second shelter within reach.
        holder shelter(blue, kBunker, objpos(10.5f + c.distance, 0, 10.5f));
        shelter.health = c.health;
        shelter.cargo = c.cargo;
        manager->phaseBuildUp(red);
        const order* head = hero->orders.head;
        EXPECT_EQ(head ? head->packet.type : 0, c.order) << c.what;
        // The first integer of the packet is the handle of the order's target.
        if (head && c.order == ORDER_BOARD)
            EXPECT_EQ(head->packet.getInt(0), h(&shelter)) << c.what;
        if (head && c.order == ORDER_GUARD)
            EXPECT_EQ(head->packet.getInt(0), h(centre)) << c.what;
        removeUnit(hero);
    }
    heroInfo::clearAll();
    unstore(centre);
}

TEST_F(skirmish, OneBattalionHuntsAnotherPlayersHero) {
    ASSERT_GE(heroInfo::add("Red", 0, 0, 0, 0, 0), 0);
    ASSERT_GE(heroInfo::add("Blue", 0, 0, 0, 0, 0), 1);
    unit* mine = make(red, kRobot, objpos(10.5f, 0, 10.5f));
    // An order in hand keeps red's own hero out of the shelter and guard step, which runs in the
    // same phase.
    mine->orders.append(orderPacket(ORDER_STOP));
    unit* theirs = make(blue, kRobot, objpos(50.5f, 0, 50.5f));
    heroInfo::get(0)->objectHandle = h(mine);
    // Counts attack battalions aimed at blue's hero, so battalions red may have formed for other
    // ends do not disturb the result.
    auto hunters = [&] {
        int n = 0;
        for (battalion* b = red->getFirstBattalion(); b; b = b->next)
            n += b->action == AP_ACTION_ATTACK && b->targetHandle == h(theirs) ? 1 : 0;
        return n;
    };
    // Blue has no hero yet: nobody to hunt.
    manager->phaseBuildUp(red);
    EXPECT_EQ(hunters(), 0);
    heroInfo::get(1)->objectHandle = h(theirs);
    manager->phaseBuildUp(red);
    EXPECT_EQ(hunters(), 1);
    // A second run finds the hunt already on and must not raise another battalion for the same
    // target.
    manager->phaseBuildUp(red);
    EXPECT_EQ(hunters(), 1);
    heroInfo::clearAll();
}

TEST_F(skirmish, AirSupportIsWantedByTechLevelAndArmedMembersAnswerAnAlert) {
    unit* centre = stored(kCommandCentre, objpos(10.5f, 0, 10.5f));
    red->setCommandCentreHandle(h(centre));
    runTo(179000);
    // The factory stands before the first call, so the clock is all that holds the air support
    // back at 179 s.
    unit* factory = stored(kAirFactory, objpos(20.5f, 0, 10.5f));
    manager->manageAirSupport(red);
    EXPECT_EQ(manager->airSupport, nullptr) << "before 180 s";
    runTo(180000);
    // Pairs of unit type and number wanted. At tech level 2 the battalion is formed but wants
    // nobody. From level 6 type 20 is dropped: 21 leads and 24 joins.
    struct Case {
        int32_t tech;
        int32_t leader;
        std::vector<std::pair<int32_t, int32_t>> wanted;
    } cases[] = {
        {2, 20, {}},
        {3, 20, {{20, 1}}},
        {4, 20, {{20, 1}, {21, 1}}},
        {5, 20, {{20, 2}, {21, 1}}},
        {6, 21, {{21, 2}, {24, 1}}},
        {7, 21, {{21, 2}, {24, 2}}},
    };
    for (const Case& c : cases) {
        red->setTechLevel(c.tech);
        // A fresh manager has no air support battalion yet, so it forms one for the tech level
        // just set.
        aiSkirmishManager m(red->getBoltOns());
        m.manageAirSupport(red);
        battalion* b = m.airSupport;
        ASSERT_NE(b, nullptr) << c.tech;
        EXPECT_EQ(b->action, AP_ACTION_AIRSUPPORT);
        EXPECT_EQ(b->kind, AP_CTYPE_TERR);
        EXPECT_EQ(b->leaderType, c.leader) << c.tech;
        EXPECT_TRUE(b->actionQueued);
        EXPECT_EQ(b->formationKind, 3);
        int32_t total = 0;
        for (const auto& [type, n] : c.wanted) {
            EXPECT_EQ(b->getWanted(type), n) << c.tech << " type " << type;
            total += n;
        }
        // The total catches a type that is wanted but missing from the table.
        EXPECT_EQ(b->wantedCount, total) << c.tech;
        red->removeBattalion(b, true);
        // A battalion the player let go is not used again.
        m.manageAirSupport(red);
        EXPECT_NE(m.airSupport, b);
        red->removeBattalion(m.airSupport, true);
    }
    red->setTechLevel(3);
    manager->manageAirSupport(red);
    battalion* b = manager->airSupport;
    ASSERT_NE(b, nullptr);
    unit* armed = make(red, 20, objpos(12.5f, 0, 12.5f));
    // A count of -1 passes as armed, 0 as out of ammunition; the second aircraft is left at home
    // when the alert comes.
    armed->ammo[0] = -1;
    unit* empty = make(red, 20, objpos(14.5f, 0, 12.5f));
    empty->ammo[0] = 0;
    b->addUnit(armed);
    b->addUnit(empty);
    ASSERT_EQ(b->memberCount, 2);
    manager->manageAirSupport(red);
    EXPECT_EQ(armed->orders.count, 0) << "no alert yet";
    manager->reportAttack(objpos(40, 0, 40), 2);
    manager->manageAirSupport(red);
    EXPECT_TRUE(manager->alertHandled);
    ASSERT_NE(armed->orders.head, nullptr);
    EXPECT_EQ(armed->orders.head->packet.type, ORDER_MOVE);
    // The move goes to within 10 of the alert, not necessarily onto it: the distance is squared,
    // so 100 stands for 10.
    EXPECT_LT(armed->orders.head->packet.positionAt(0).distanceSquaredXZ(objpos(40, 0, 40)),
              100.0f);
    EXPECT_EQ(empty->orders.count, 0);
    red->removeBattalion(b, true);
    unstore(factory);
    unstore(centre);
}

TEST_F(skirmish, ResearchGoesWeaponsFirstAndAFinishedFacilityIsSold) {
    red->setCredits(7000);
    unit* centre = stored(kCommandCentre, objpos(40.5f, 0, 40.5f));
    red->setCommandCentreHandle(h(centre));
    unit* facility = stored(kResearchFacility, objpos(20.5f, 0, 20.5f));
    const int32_t weapons = researchf::kWeapons, armour = researchf::kUnitArmour,
                  speed = researchf::kUnitSpeed, buildings = researchf::kBuildingArmour;
    // The first line not yet at level 3 is researched next. The facility may go once weapons, unit
    // armour and unit speed are done, so in the fourth row it is sold although building armour is
    // still open.
    struct Case {
        std::vector<int32_t> done; // lines at level 3
        int32_t item;              // researched next (0: none)
        bool sold;
    } cases[] = {
        {{}, weapons, false},
        {{weapons}, armour, false},
        {{weapons, armour}, speed, false},
        {{weapons, armour, speed}, buildings, true},
        {{weapons, armour, speed, buildings}, 0, true},
    };
    for (const Case& c : cases) {
        // Red keeps its levels between the cases, so all four lines go back to 0 before the
        // finished ones are set.
        for (int32_t item : {weapons, armour, speed, buildings})
            red->setResearchLevel(researchf::levelLineOf(item), 0);
        for (int32_t item : c.done)
            red->setResearchLevel(researchf::levelLineOf(item), 3);
        jxtest::takeSentOrders();
        // The step answers true as long as a line is left to research, and false once all four are
        // finished.
        EXPECT_EQ(manager->csrResearch(red), c.item != 0);
        std::vector<aitest::order> sent = aitest::takeOrders();
        ASSERT_EQ(sent.size(), c.item != 0 ? 1u : 0u);
        if (c.item) {
            EXPECT_EQ(sent[0].kind, OM_BUILD);
            EXPECT_EQ(sent[0].type, ORDER_RESEARCH);
            EXPECT_EQ(sent[0].unit, h(facility));
            EXPECT_EQ(sent[0].value, c.item);
        }
        // Asked separately from the research step. The research order was sent but not carried
        // out, so the facility is still idle at this point.
        EXPECT_EQ(manager->csrSellSurplus(red), c.sold);
        sent = aitest::takeOrders();
        ASSERT_EQ(sent.size(), c.sold ? 1u : 0u);
        if (c.sold) {
            EXPECT_EQ(sent[0].kind, OM_O);
            EXPECT_EQ(sent[0].type, ORDER_SELL);
            EXPECT_EQ(sent[0].flags, 2);
        }
    }
    // A facility at work is asked nothing, but the step still counts as taken.
    for (int32_t item : {weapons, armour, speed, buildings})
        red->setResearchLevel(researchf::levelLineOf(item), 0);
    facility->orders.append(orderPacket(ORDER_RESEARCH));
    EXPECT_TRUE(manager->csrResearch(red));
    EXPECT_TRUE(aitest::takeOrders().empty());
    unstore(facility);
    unstore(centre);
}

// Below 20 % of full health the passengers are sent out; exactly 20 % is still enough to stay. An
// empty shelter, or one that already has orders, is left alone.
TEST_F(skirmish, ABadlyDamagedShelterWithPassengersIsEmptied) {
    struct Case {
        const char* what;
        int type;
        float health;
        int cargo;
        bool busy, unloads;
    } cases[] = {
        {"bunker at 19 %", kBunker, 19, 2, false, true},
        {"tower at 19 %", 40, 19, 1, false, true},
        {"bunker at 20 %", kBunker, 20, 2, false, false},
        {"an empty bunker", kBunker, 5, 0, false, false},
        {"a bunker with orders", kBunker, 5, 2, true, false},
    };
    for (const Case& c : cases) {
        holder shelter(red, c.type, objpos(20.5f, 0, 20.5f));
        // The store gets a pointer to a local object, so it must be taken out again before the
        // case ends.
        red->storeObject(&shelter);
        shelter.health = c.health;
        shelter.cargo = c.cargo;
        if (c.busy)
            shelter.orders.append(orderPacket(ORDER_STOP));
        jxtest::takeSentOrders();
        EXPECT_EQ(manager->csrEvacuateBunkers(red), c.unloads) << c.what;
        const std::vector<aitest::order> sent = aitest::takeOrders();
        ASSERT_EQ(sent.size(), c.unloads ? 1u : 0u) << c.what;
        if (c.unloads) {
            EXPECT_EQ(sent[0].kind, OM_O);
            EXPECT_EQ(sent[0].type, ORDER_UNLOAD);
            EXPECT_EQ(sent[0].unit, h(&shelter));
        }
        red->removeObject(&shelter);
    }
}

// ---- archive ------------------------------------------------------------------------------------

TEST_F(skirmish, TheArchiveGivesBackTheManagerAndRefusesImpossiblePhases) {
    // Values unlike those of a new manager, so that a field left out of the archive shows up as a
    // difference.
    manager->manageTerritories = false;
    manager->phase = 2;
    manager->nextPhase = 0;
    manager->phaseStartTime = 123456;
    manager->lastWaveTime = 7;
    manager->waveCount = 4;
    manager->weaponsFactoryRequestTime = 99;
    manager->alternate = 1;
    manager->alertPosition = objpos(3, 4, 5);
    manager->alertLevel = 2;
    manager->alertHandled = false;
    manager->alertTime = 8888;
    const std::vector<unsigned char> bytes = aitest::archiveOut(manager);
    std::unique_ptr<aiSkirmishManager> back = aitest::archiveIn<aiSkirmishManager>(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->manageTerritories);
    EXPECT_EQ(back->phase, 2);
    EXPECT_EQ(back->nextPhase, 0);
    EXPECT_EQ(back->phaseStartTime, 123456u);
    EXPECT_EQ(back->waveCount, 4);
    EXPECT_EQ(back->weaponsFactoryRequestTime, 99u);
    EXPECT_EQ(back->alternate, 1);
    EXPECT_EQ(back->alertPosition.z, 5.0f);
    EXPECT_EQ(back->alertLevel, 2);
    EXPECT_FALSE(back->alertHandled);
    EXPECT_EQ(back->alertTime, 8888u);
    // Writing the restored manager must give the same bytes. That also covers what is not compared
    // one by one, such as lastWaveTime and the alert's x and y.
    EXPECT_EQ(aitest::archiveOut(back.get()), bytes);
    // One value out of range per row: phases run from 0 to 2 and the chain is 0 or 1. Writing does
    // not check them; the refusal comes on reading.
    struct Case {
        const char* what;
        int32_t phase, nextPhase, alternate;
    } hostile[] = {{"phase 3", 3, 0, 0}, {"next phase -1", 0, -1, 0}, {"chain 2", 0, 0, 2}};
    for (const Case& c : hostile) {
        manager->phase = c.phase;
        manager->nextPhase = c.nextPhase;
        manager->alternate = c.alternate;
        std::string error;
        EXPECT_EQ(aitest::archiveIn<aiSkirmishManager>(aitest::archiveOut(manager), &error),
                  nullptr)
            << c.what;
        // The message has to name the class, so that a failed load can be traced to this manager.
        EXPECT_NE(error.find("aiSkirmishManager"), std::string::npos) << c.what;
    }
    // The fixture's manager still carries the impossible values of the last row, so they are put
    // back to valid ones.
    manager->phase = manager->nextPhase = manager->alternate = 0;
    // Cuts the archive at 1, 8, 15 and so on, always short of its full length. A part must be
    // refused as a whole and not yield a half-filled manager.
    for (size_t cut = 1; cut < bytes.size(); cut += 7) {
        const std::vector<unsigned char> part(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
        EXPECT_EQ(aitest::archiveIn<aiSkirmishManager>(part), nullptr) << cut;
    }
}

} // namespace
