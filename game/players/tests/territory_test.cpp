// Territories: the grid and the table, look-ups, the change of owner with the neutral hand-over,
// income and percentages, the level section read through the engine's token reader, and the
// saved form.
#include "players/territory.h"

#include "ai/aimanagers.h"
#include "ai/recon.h"
#include "catalogue/objinfo.h"
#include "catalogue/tuningvalues.h"
#include "ingame/minimap.h"
#include "neterror.h"
#include "oxscript.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/wininit.h"
#include "tests/support/journal.h"
#include "tests/support/playertable.h"
#include "testutil.h"
#include "world/building.h"
#include "world/objectmap.h"
#include "world/tflag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A building of any type for the tests: it stands where it is put and changes owners plainly.
class testBuilding : public building {
  public:
    // The object map is optional here. When there is one, the building is entered at its place, so
    // a search of the map by area can find it.
    testBuilding(player* owner, int type, const objpos& at) : building(type, at, owner) {
        position = at;
        if (theObjectMap)
            theObjectMap->move(this);
    }
    int executeOrder() override { return 0; }
    // The transfer does nothing but change the owner, so a test sees exactly which buildings were
    // handed over and no side effects of a real type.
    bool transferTo(player* newOwner) override {
        setOwner(newOwner);
        return true;
    }
    // The returned pointer is a mere mark that says "stunned". It points at the building itself,
    // not at an objstun, so it may be compared with null but not read through.
    objstun* getStun() override { return stunned ? reinterpret_cast<objstun*>(this) : nullptr; }
    bool isInfected() override { return infected; }
    // The registration with the command centre asks for the slot first.
    int getCentreSlot() override {
        // The note makes the registration visible: a test counts these entries to learn how many
        // buildings went through it. The -1 gives the building no slot.
        jxtest::note("getCentreSlot " + std::to_string(objType));
        return -1;
    }
    bool stunned = false;
    bool infected = false;
};

// Slot 0 holds the neutral player, slots 1 and 2 the human and the computer player. The fixture
// owns the buildings, the object map and the engine, and it undoes the globals that point at them.
class territoryTable : public ::testing::Test {
  protected:
    void SetUp() override {
        neutral = jxtest::playingPlayerAt(0, 0);
        human = jxtest::playingPlayerAt(1, 1);
        computer = jxtest::playingPlayerAt(2, 2);
        theObjectMap = new ObjectMap(16, 512.0f);
        engine.gridSize[0] = 500;
        the3dEngine = &engine;
    }
    // The order matters: the buildings are deleted while the object map they were entered in still
    // exists, and the global engine pointer is cleared because the engine dies with the fixture.
    void TearDown() override {
        resetTerritories();
        for (testBuilding* b : buildings)
            delete b;
        delete theObjectMap;
        theObjectMap = nullptr;
        the3dEngine = nullptr;
    }
    // The 5 x 5 grid over 500 x 400 units.
    static void grid() { territory::layoutGrid(oxCBox2d(0, 0, 500, 400), 5, 5); }
    // The vector owns the building until TearDown, so a test may drop its own pointer but must not
    // delete the building.
    testBuilding* build(player* owner, int type, float x, float z) {
        buildings.push_back(new testBuilding(owner, type, objpos(x, 0, z)));
        return buildings.back();
    }
    player* neutral = nullptr;
    player* human = nullptr;
    player* computer = nullptr;
    C3dEngine engine;
    std::vector<testBuilding*> buildings;
};

// ---- the grid and the table ------------------------------------------------------------------

TEST_F(territoryTable, AGridIsMadeColumnByColumnWithSharedEdgesAndNeutralFlagsAtTheCentres) {
    // The box of 500 x 400 in 5 columns and 5 rows gives cells 100 wide and 80 deep. The index is
    // column * 5 + row: entry 5 is column 1, row 0, and starts at x 100, z 0; entry 24 starts at x
    // 400, z 320.
    grid();
    ASSERT_EQ(numTerritories, 25);
    EXPECT_EQ(numJoinedTerritories, 0);
    const struct {
        int index;
        float minX, minZ;
    } cases[] = {{0, 0, 0}, {1, 0, 80}, {4, 0, 320}, {5, 100, 0}, {24, 400, 320}};
    for (const auto& c : cases) {
        const territory* t = territories[c.index];
        EXPECT_EQ(t->getMinX(), c.minX) << c.index;
        EXPECT_EQ(t->getMinZ(), c.minZ) << c.index;
        EXPECT_EQ(t->getMaxX(), c.minX + 100) << c.index;
        EXPECT_EQ(t->getMaxZ(), c.minZ + 80) << c.index;
    }
    const territory* t = territories[5];
    // Until territories are joined, each one's current flag is its own home flag. The owner is the
    // flag's owner, so a new territory is neutral because its flag is.
    EXPECT_EQ(t->currentFlag, t->homeFlag);
    EXPECT_EQ(t->getOwner(), neutral);
    EXPECT_EQ(t->currentFlag->shareCount, 1);
    EXPECT_EQ(t->currentFlag->attachedTerritory, t);
    // Entry 5 spans x 100 to 200 and z 0 to 80, so its centre is 150, 40; the flag stands half a
    // unit further on both axes.
    EXPECT_FLOAT_EQ(t->currentFlag->position.x, 150.5f);
    EXPECT_FLOAT_EQ(t->currentFlag->position.z, 40.5f);
    EXPECT_EQ(t->priority, 3);
    EXPECT_EQ(t->edgeBits, -1);
    EXPECT_EQ(std::vector<int>(t->borderFlags, t->borderFlags + 5),
              (std::vector<int>{0, 1, 1, 1, 1}));
    // A raised flag: no capture under way.
    EXPECT_TRUE(territories[5]->isCaptureComplete());
    territories[5]->currentFlag->raised = 0;
    EXPECT_FALSE(territories[5]->isCaptureComplete());
    // Registered without an owner slot: nobody counts the territories.
    EXPECT_EQ(neutral->getTerritoryCount(), 0);
}

TEST_F(territoryTable, TheTableKeeps256AndAGridAskingForMoreOrForNoneStopsThere) {
    // A grid with no columns makes no territories, and the cell width must not be worked out by
    // dividing by that 0.
    territory::layoutGrid(oxCBox2d(0, 0, 500, 500), 0, 5);
    EXPECT_EQ(numTerritories, 0);
    // 20 x 20 asks for 400 territories; the table takes the first 256 and the count stops there.
    territory::layoutGrid(oxCBox2d(0, 0, 500, 500), 20, 20);
    EXPECT_EQ(numTerritories, 256);
    // The constructor enters the territory in the table by itself. With the table full the object
    // still exists, but it has no index and a report is left behind.
    auto* extra = new territory(objpos(600, 0, 600), objpos(700, 0, 700));
    EXPECT_EQ(numTerritories, 256);
    EXPECT_EQ(territory::indexOf(extra), -1);
    EXPECT_STREQ(theWininit.getLastReport(),
                 "numTerritories >= MAX_TERRITORIES - Too many territories");
    // The one not stored is its owner's to delete, with its flag.
    terrFlag* flag = extra->homeFlag;
    // Deleting a territory does not delete its flag, so the flag's pointer is taken first and the
    // flag deleted separately. The count must stay 256, as this territory was never counted.
    delete extra;
    delete flag;
    EXPECT_EQ(numTerritories, 256);
    territory::deleteAll(true);
    EXPECT_EQ(numTerritories, 0);
    EXPECT_EQ(territories[255], nullptr);
}

TEST_F(territoryTable, LookUpsFindTheFirstEntryInTableOrderEdgesIncluded) {
    grid();
    // Six bytes hold the five letters and the terminator.
    territories[7]->name = new char[6];
    std::strcpy(territories[7]->name, "Ridge");
    const struct {
        float x, z;
        int index;
    } cases[] = {
        {0, 0, 0},    {100, 40, 0}, // a shared edge goes to the first
        {100, 80, 0}, {100.01f, 40, 5}, {500, 400, 24}, {-0.01f, 0, -1}, {250, 400.5f, -1},
    };
    for (const auto& c : cases) {
        // Both edges of a box belong to it, so 100, 80 lies in entries 0, 1, 5 and 6 and the
        // lowest index wins. The far corner 500, 400 still falls in entry 24, while -0.01 and
        // 400.5 are outside the grid.
        EXPECT_EQ(territory::findAtXZ(c.x, c.z), c.index) << c.x << "," << c.z;
        // The height of 7 plays no part: the look-up by position gives the same index as the one
        // by x and z.
        EXPECT_EQ(territory::findAt(objpos(c.x, 7, c.z)), c.index) << c.x << "," << c.z;
    }
    // Corners given the other way round hold the same box.
    territories[0]->setCorners(objpos(100, 0, 80), objpos(0, 0, 0));
    EXPECT_EQ(territory::findAtXZ(50, 40), 0);
    EXPECT_EQ(territory::indexOf(territories[9]), 9);
    EXPECT_EQ(territory::indexOf(nullptr), -1);
    EXPECT_EQ(territory::findByName("Ridge"), 7);
    // Territory names are matched with their case, unlike team names.
    EXPECT_EQ(territory::findByName("ridge"), -1);
    // Entry 7 is column 1, row 2, and covers x 100 to 200 and z 160 to 240, so it holds the point
    // 150, 200 used below.
    territories[7]->setOwner(human, false);
    EXPECT_TRUE(territory::isPositionOwnedBy(objpos(150, 0, 200), human));
    EXPECT_FALSE(territory::isPositionOwnedBy(objpos(150, 0, 200), computer));
    // A position outside the grid has no territory and therefore belongs to nobody, whichever
    // player is asked about.
    EXPECT_FALSE(territory::isPositionOwnedBy(objpos(900, 0, 900), human));
}

TEST_F(territoryTable, GivingATerritoryAtAPositionWalksOnUntilOneIsFound) {
    new territory(objpos(200, 0, 100), objpos(300, 0, 200));
    // The start lies beyond the territory in x and short of it in z, so the walk has to come back
    // to smaller x as z grows before it meets the box.
    territory::giveTerritoryAt(objpos(450, 0, 50), human);
    EXPECT_EQ(territories[0]->getOwner(), human);
    EXPECT_EQ(human->getTerritoryCount(), 1);
    // Past the far edge there is none: nothing changes.
    territory::giveTerritoryAt(objpos(0, 0, 300), computer);
    EXPECT_EQ(territories[0]->getOwner(), human);
}

// ---- owners ------------------------------------------------------------------------------------

TEST_F(territoryTable, SetOwnerMovesTheCountsOfTheTerritoryAndItsJoinedParts) {
    grid();
    // The first index is the territory that stays, the following ones become its parts, and -1
    // ends the list. Entry 3 thus gains 4 and 8.
    const int32_t list[] = {3, 4, 8, -1};
    territory::joinTerritories(list);
    // With false, setOwner takes the counts from the old owner and adds them to the new one: one
    // territory, and two joined parts counted separately.
    territories[3]->setOwner(human, false);
    EXPECT_EQ(human->getTerritoryCount(), 1);
    EXPECT_EQ(human->getJoinedCount(), 2);
    territories[3]->setOwner(computer, false);
    EXPECT_EQ(human->getTerritoryCount(), 0);
    EXPECT_EQ(human->getJoinedCount(), 0);
    EXPECT_EQ(computer->getTerritoryCount(), 1);
    EXPECT_EQ(computer->getJoinedCount(), 2);
    // Keeping the old owner's counts leaves them as they were.
    territories[3]->setOwner(human, true);
    EXPECT_EQ(computer->getTerritoryCount(), 1);
    EXPECT_EQ(human->getTerritoryCount(), 1);
    // The parts follow the main territory's owner without a call of their own.
    EXPECT_EQ(territories[8]->getOwner(), human);
}

TEST_F(territoryTable,
       ANeutralCaptureHandsOverTheNeutralBuildingsInsideButNotBridgesBunkersOrAWreck) {
    grid();
    const int32_t list[] = {0, 1, -1};
    territory::joinTerritories(list);
    // The lists are built after the join and before the capture, which uses them to reach the
    // buildings in entry 1 as well as those in entry 0.
    territory::buildJoinedLists();
    // The computer player gets a recon manager so that the test can see the captured radar being
    // recorded there.
    computer->setBoltOns(new aiBoltOnManagerManager());
    auto* recon = static_cast<aiReconManager*>(
        computer->getBoltOns()->addBoltOn(aiBoltOnManager::kRecon, 0, 0));
    testBuilding* tower = build(neutral, 55, 50, 40);
    // Entry 0 ends at z 80 and entry 1 runs from there to z 160, so z 120 is inside the joined
    // part.
    testBuilding* inJoinedPart = build(neutral, 55, 50, 120); // in entry 1
    testBuilding* radar = build(neutral, 32, 20, 20);
    testBuilding* bridge = build(neutral, 43, 60, 20);
    testBuilding* bunker = build(neutral, 46, 70, 20);
    // The wreck and the shipyard below share type 51 and differ just in state, so the wreck
    // staying neutral is due to its destroyed state and not to its type.
    testBuilding* wreck = build(neutral, 51, 80, 20);
    wreck->state = GS_DESTROYED;
    testBuilding* shipyard = build(neutral, 51, 90, 20);
    testBuilding* humans = build(human, 55, 30, 30);
    // x 250 is in the third column, well away from entries 0 and 1, so this neutral building must
    // keep its owner.
    testBuilding* outside = build(neutral, 55, 250, 40);
    terrFlag* flag = territories[0]->currentFlag;
    // The flag is made nearly dead and marked as killed, because the capture has to bring it back
    // to full health and clear the mark for the new owner.
    flag->health = 1;
    flag->flags |= game_object::kKilledFlag;
    // Clearing the journal just before the capture leaves in it the registrations the hand-over
    // causes and nothing from the setting up.
    jxtest::clearJournal();
    territories[0]->changeOwner(computer, 9, false);
    EXPECT_EQ(computer->getTerritoryCount(), 1);
    EXPECT_EQ(computer->getJoinedCount(), 1);
    EXPECT_EQ(flag->owner, computer);
    EXPECT_EQ(flag->health, flag->info->maxHealth);
    EXPECT_EQ(flag->flags & game_object::kKilledFlag, 0u);
    const struct {
        testBuilding* building;
        player* owner;
    } cases[] = {{tower, computer},    {inJoinedPart, computer}, {radar, computer},
                 {bridge, neutral},    {bunker, neutral},        {wreck, neutral},
                 {shipyard, computer}, {humans, human},          {outside, neutral}};
    for (const auto& c : cases)
        EXPECT_EQ(c.building->owner, c.owner) << c.building->objType;
    // Four buildings changed hands and were registered: the tower, the one in the joined part, the
    // radar and the shipyard.
    EXPECT_EQ(jxtest::journalOf("getCentreSlot").size(), 4u);
    // The radar that passed to the computer player is one of its radar sites, already built.
    ASSERT_EQ(recon->radarSiteCount, 1);
    EXPECT_EQ(recon->radarSites[0].handle, radar->handleRecord.handle);
    EXPECT_EQ(recon->radarSites[0].position.x, 20.0f);
    EXPECT_EQ(recon->radarSites[0].position.z, 20.0f);
    EXPECT_TRUE(recon->radarSites[0].requested);
    delete computer->getBoltOns();
    // The player must not keep a pointer to the manager just deleted.
    computer->setBoltOns(nullptr);
}

TEST_F(territoryTable, AnEnemyCaptureTakesTheTerritoryButNoBuildings) {
    grid();
    territories[0]->setOwner(human, false);
    // A neutral tower stands in a territory the human owns. It stays neutral after the capture, so
    // standing inside is not enough: the neutral hand-over did not run.
    testBuilding* tower = build(neutral, 55, 50, 40);
    testBuilding* humans = build(human, 55, 30, 30);
    territories[0]->changeOwner(computer, 9, true);
    EXPECT_EQ(territories[0]->getOwner(), computer);
    EXPECT_EQ(human->getTerritoryCount(), 0);
    EXPECT_EQ(computer->getTerritoryCount(), 1);
    EXPECT_EQ(tower->owner, neutral);
    EXPECT_EQ(humans->owner, human);
    EXPECT_TRUE(jxtest::journalOf("getCentreSlot").empty());
}

// ---- income and percentages ------------------------------------------------------------------

class territoryIncome : public territoryTable {
  protected:
    void SetUp() override {
        // The base set-up comes first, since the grid's flags need the neutral player and the
        // engine.
        territoryTable::SetUp();
        // Fixed steps of 66 ms on the game clock.
        GAME_STATE = GAME_RUNNING;
        netCError::setNetERRORS_BEFORE_FLUSH(1);
        // One update before any measurement gets the clock going, so each later update made by
        // earned() is a full step.
        gameClock.update(false);
        grid();
        // Type 48 is the refinery of the tests below; its 20 percent turns 4000 credits a minute
        // into 4800.
        objectInfoTable[48]->setCreditIncreasePercent(20);
    }
    // The human player's credits after one income step.
    double earned() {
        // The clock moves on before the income is worked out, because the amount depends on the
        // length of the step. Taking the difference leaves out what earlier cases earned.
        const float before = human->credits.amount;
        gameClock.update(false);
        territory::updateIncome();
        return double(human->credits.amount) - double(before);
    }
};

TEST_F(territoryIncome,
       CreditsPerMinuteFollowTheTerritoriesTheLevelValueAndTheFirstWorkingRefinery) {
    // The limit on credits is raised far above what the cases earn, so no income is cut off at it.
    human->credits.max = 1e9f;
    const int32_t list[] = {0, 1, -1};
    territory::joinTerritories(list);
    // Three territories, one of them of two parts: four entries.
    territories[0]->setOwner(human, false);
    territories[2]->setOwner(human, false);
    territories[3]->setOwner(human, false);
    const struct {
        const char* what;
        // A level value of 0 means that the tuning value applies; any other value here replaces
        // it. Four entries give 4 x 1000 = 4000, 4 x 1 = 4 and 4 x 500 = 2000.
        int32_t levelCredits;
        int refineries; // 0 none, 1 one working, 2 two working, 3 the first stunned, 4 infected
        double perMinute;
    } cases[] = {
        {"tuning value", 0, 0, 4000},      {"level value 1", 1, 0, 4},
        {"level value 500", 500, 0, 2000}, {"refinery", 0, 1, 4800},
        {"two refineries", 0, 2, 4800},    {"first stunned", 0, 3, 4800},
        {"first infected", 0, 4, 4800},
    };
    territoryCreditsPerMinute = 1000;
    for (const auto& c : cases) {
        levelTerritoryCredits = c.levelCredits;
        std::vector<testBuilding*> refineries;
        // Case 1 builds one refinery; cases 2 to 4 build two, so that in the last two a working
        // one remains after the first is put out of action.
        for (int i = 0; i < (c.refineries == 0 ? 0 : c.refineries == 1 ? 1 : 2); ++i) {
            testBuilding* r = build(human, 48, 10, 10);
            // A refinery counts once it is in its working state and stored with the player, so
            // both are done before the income step.
            r->state = GS_WORK;
            human->storeObject(r);
            refineries.push_back(r);
        }
        // The first refinery is passed over and the second supplies the bonus. Two working
        // refineries also give 4800 and not 5600, as the bonus is granted once.
        if (c.refineries == 3)
            refineries[0]->stunned = true;
        if (c.refineries == 4)
            refineries[0]->infected = true;
        // One step earns the rate times 66 / 60000: 4.4 credits at 4000 a minute, 5.28 at 4800 and
        // 0.0044 at 4. The tolerance is small enough to tell that last value from nothing.
        EXPECT_NEAR(earned(), c.perMinute * 66 / 60000, 1e-3) << c.what;
        // The refineries leave the player's store so that the next case starts without a bonus.
        // The objects themselves live on until TearDown deletes them.
        for (testBuilding* r : refineries)
            human->removeStoredObject(r);
    }
    // A frame of 1000 ms at 4000 a minute: 66.666... credits, as the income ring shows.
    levelTerritoryCredits = 0;
    // As many steps as the ring has places push out the values of the cases before, which ran at
    // other rates.
    for (int i = 0; i < player::kRing; ++i)
        earned();
    EXPECT_NEAR(advPM::getPerMinute(human->getIncomeRing(), player::kRing), 4000.0, 1e-6);
    EXPECT_NEAR(advPM::getPerMinute(human->getIncomeRing(), player::kRing) / 60, 66.666, 1e-3);
}

TEST_F(territoryIncome, PercentagesCountEveryEntryAndAnEmptyTableGivesNothing) {
    const int32_t list[] = {0, 1, -1};
    territory::joinTerritories(list);
    territories[0]->setOwner(human, false);
    territories[2]->setOwner(computer, false);
    // A joined part counts as an entry of its own, so the shares are taken of 25: 2 / 25 is 8
    // percent, 1 / 25 is 4 and 22 / 25 is 88.
    territory::updatePercentages();
    // 25 entries: 2 are the human's, 1 the computer's, 22 neutral.
    EXPECT_EQ(human->getTerritoryPercent(), 8);
    EXPECT_EQ(computer->getTerritoryPercent(), 4);
    EXPECT_EQ(neutral->getTerritoryPercent(), 88);
    territory::deleteAll(true);
    // With no entries the total is 0. The update must not divide by it, and it has to replace the
    // old shares with 0 instead of leaving them.
    territory::updatePercentages();
    EXPECT_EQ(human->getTerritoryPercent(), 0);
    EXPECT_EQ(neutral->getTerritoryPercent(), 0);
}

TEST_F(territoryIncome, TheMinimapGetsEveryEntryWhileBordersAreShown) {
    minimap map;
    theMinimap = &map;
    territories[4]->setOwner(human, false);
    // Borders are not shown yet, so the income step leaves the minimap empty.
    territory::updateIncome();
    EXPECT_EQ(map.entryCount, 0);
    showTerritories = 1;
    // Filled territories: only the neutral ones take an entry (the owned one is filled).
    territory::updateIncome();
    // Of the 25 entries the human's entry 4 is left out, which leaves 24 neutral ones.
    EXPECT_EQ(map.entryCount, 24);
    for (int i = 0; i < map.entryCount; ++i)
        EXPECT_EQ(map.entries[i].owner, neutral) << i;
    // Outlined: every territory, in table order with its owner.
    map.entryCount = 0;
    minimap::fillTerritories = false;
    territory::updateIncome();
    ASSERT_EQ(map.entryCount, 25);
    // With no territory left out, the minimap's index equals the table's, and entry 4 is again the
    // human's.
    EXPECT_EQ(map.entries[4].owner, human);
    EXPECT_EQ(map.entries[4].type, minimap::kTerritoryEntry);
    // The fill setting is shared by all minimaps and has to be put back for later tests; the
    // global pointer is cleared because the map is local to this test.
    minimap::fillTerritories = true;
    theMinimap = nullptr;
}

// ---- the level section -----------------------------------------------------------------------

class territorySection : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        GameRootTest::SetUp();
        oxCFile::addPath("..\\Symbols");
        // Slot 0 gets the neutral player, and four more follow, so that the owner numbers in a
        // section have players to stand for.
        for (int n = 0; n <= 4; ++n)
            players[n] = jxtest::playingPlayerAt(n, n == 0 ? 0 : 1);
        engine.gridSize[0] = 500;
        the3dEngine = &engine;
    }
    void TearDown() override {
        resetTerritories();
        the3dEngine = nullptr;
        GameRootTest::TearDown();
    }
    bool read(const std::string& section) {
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before the script opens it.
        std::ofstream(root / "bin" / "t.qlv") << "( level (\ntitle ( \"x\" )\n"
                                              << section << "\n) )\n";
        oxCScript script;
        // The order is fixed: the file is opened, the editor's symbols are loaded, and then the
        // section is read, since its words are known through those symbols. A step that fails
        // stops the ones after it.
        return script.openRead("t.qlv", true) && loadEditorSymbols() &&
               territory::readSection(&script);
    }
    player* players[5] = {};
    C3dEngine engine;
};

TEST_F(territorySection, EveryEntryOfTheSectionIsRead) {
    // In the join entry, 4 is the main territory, 6 and 5 are its parts, -1 ends the parts and the
    // final 1 is the owner. The weather entry is unknown and has to be skipped together with its
    // nested brackets.
    ASSERT_TRUE(read("territories (\n"
                     "  territorygrid ( 4 2 )\n"
                     "  territoryowner ( 2 0 )\n"
                     "  territoryowner ( 3 -1 )\n"
                     "  territoryjoin ( 4 6 5 -1 1 )\n"
                     "  territoryflag ( 7 10.5 3 20.5 )\n"
                     "  territorypriority ( 7 9 )\n"
                     "  territoryname ( 7 \"North Ford\" )\n"
                     "  territoryname ( 5 \"Joined\" )\n"
                     "  weather ( \"ignored\" ( 1 2 ) )\n"
                     ")"));
    EXPECT_EQ(territoryGridColumns, 4);
    EXPECT_EQ(territoryGridRows, 2);
    // The 4 x 2 grid makes 8 entries. Joining 6 and 5 to 4 moves two of them to the joined count,
    // so 6 and 2 still add up to 8.
    EXPECT_EQ(numTerritories, 6);
    EXPECT_EQ(numJoinedTerritories, 2);
    // Players are numbered from 0 for slot 1; -1 is player 0.
    EXPECT_EQ(territories[2]->getOwner(), players[1]);
    EXPECT_EQ(territories[3]->getOwner(), players[0]);
    // A joined part flies the main territory's flag, which is how it shares the owner.
    EXPECT_EQ(territories[5]->currentFlag, territories[4]->homeFlag);
    // Owner 1 in the join entry means the player in slot 2, by the same shift of one as in
    // territoryowner.
    EXPECT_EQ(territories[4]->getOwner(), players[2]);
    EXPECT_EQ(players[2]->getTerritoryCount(), 1);
    EXPECT_EQ(players[2]->getJoinedCount(), 2);
    // The flag entry gives x, height and z; the first and third numbers set the place checked
    // here.
    EXPECT_FLOAT_EQ(territories[7]->homeFlag->position.x, 10.5f);
    EXPECT_FLOAT_EQ(territories[7]->homeFlag->position.z, 20.5f);
    EXPECT_EQ(territories[7]->priority, 9);
    EXPECT_STREQ(territories[7]->name, "North Ford");
    // A joined part takes no name.
    EXPECT_EQ(territories[5]->name, nullptr);
}

TEST_F(territorySection, HostileEntriesAreSkippedAndBadTokensEndTheReading) {
    // Bad values inside a well-formed entry are passed over and the reading succeeds; a wrong
    // token or a missing end makes it fail. The join case ignores 300 and -7 and still joins 1 to
    // 0, so 3 of 4 remain. In the failing cases the grid made before the bad token stays.
    const struct {
        const char* section;
        bool result;
        int territories;
    } cases[] = {
        {"territories ( territorygrid ( 2 2 ) territoryowner ( 300 1 ) territoryowner ( 1 9 ) "
         "territoryowner ( 0 1 ) )",
         true, 4},
        {"territories ( territorygrid ( 2 2 ) territoryjoin ( 300 -7 0 1 -1 9 ) )", true, 3},
        {"territories ( territorygrid ( 2 2 ) territorypriority ( -1 5 ) "
         "territoryname ( 4 \"x\" ) territoryflag ( 99 1 1 1 ) )",
         true, 4},
        {"territories ( territorygrid ( 300 300 ) )", true, 256},
        {"territories ( territorygrid ( 0 7 ) )", true, 0},
        {"territories ( territorygrid ( 2 2 ) 17 \"stray\" territoryowner ( 0 x ) )", false, 4},
        {"territories ( territorygrid ( 2 2 ) territoryjoin ( 0 1 2 3 ) )", false, 4},
        {"territories ( territorygrid ( 2 2 ) ( (", false, 4},
        {"objects ( )", false, 0},
    };
    for (const auto& c : cases) {
        // The table is emptied before each case, so the count shows what this section alone made.
        resetTerritories();
        EXPECT_EQ(read(c.section), c.result) << c.section;
        EXPECT_EQ(numTerritories, c.territories) << c.section;
    }
    // What the first case kept.
    resetTerritories();
    ASSERT_TRUE(read(cases[0].section));
    // Owner 1 gives territory 0 to slot 2. Owner 9 has no player, so territory 1 stays neutral,
    // and index 300 is outside the table.
    EXPECT_EQ(territories[0]->getOwner(), players[2]);
    EXPECT_EQ(territories[1]->getOwner(), players[0]);
}

TEST_F(territorySection, TheLevelsSectionLeavesTheEngineSymbolsLoadedOnEveryPath) {
    std::filesystem::create_directories(root / "bin" / "current");
    std::ofstream(root / "bin" / "current" / "level01.qlv")
        << "( level (\ntitle ( \"x\" )\nterritories ( territorygrid ( 2 2 ) )\n) )\n";
    const int32_t savedLevel = campaignLevelIndex;
    // With the index at -1 the level is taken from the current folder, where the file was written
    // above. The old value is kept to be put back at the end.
    campaignLevelIndex = -1;
    ASSERT_TRUE(territory::loadFromLevel());
    EXPECT_EQ(numTerritories, 4);
    // Reading the section needs the editor's symbols, so the engine's own set has to be loaded
    // again afterwards; "node" is a word from that set.
    EXPECT_GE(oxCScript::symbol2id("node"), 0);
    // Without the editor's header the section is not read, and the engine's symbols still come
    // back.
    resetTerritories();
    const std::filesystem::path symbols = root / "Symbols";
    // Symbols is a link here, and its target must be read before the link is removed. The removal
    // takes away the link and leaves the files it points to.
    const std::filesystem::path staged = std::filesystem::read_symlink(symbols);
    std::filesystem::remove(symbols);
    std::filesystem::create_directories(symbols);
    // The new folder holds the engine's header alone, so loading the editor's symbols fails while
    // loading the engine's can still succeed.
    std::filesystem::copy_file(staged / "oxc_symbols.h", symbols / "oxc_symbols.h");
    EXPECT_FALSE(territory::loadFromLevel());
    EXPECT_EQ(numTerritories, 0);
    EXPECT_GE(oxCScript::symbol2id("node"), 0);
    // Nor does a level file that is not there take them away.
    std::filesystem::remove(root / "bin" / "current" / "level01.qlv");
    // This time the load fails at the level file instead of at the symbols, and the engine's
    // symbols must survive that path too.
    EXPECT_FALSE(territory::loadFromLevel());
    EXPECT_GE(oxCScript::symbol2id("node"), 0);
    campaignLevelIndex = savedLevel;
}

// ---- the saved form ----------------------------------------------------------------------------

// Territories without flags, as the table holds them: the flags' own saved form is theirs.
territory* bare(float minX, float minZ, float maxX, float maxZ) {
    auto* t = new territory();
    t->setCorners(objpos(minX, 0, minZ), objpos(maxX, 0, maxZ));
    // The index -1 asks for no particular slot, so the territories take their places in the order
    // of the calls.
    t->registerInTable(-1);
    return t;
}

TEST_F(territoryTable, AWrittenTableReadsBackAndABadCountFailsTheRead) {
    bare(0, 0, 10, 10);
    territory* b = bare(10, 0, 20, 10);
    b->priority = 7;
    b->name = new char[4];
    std::strcpy(b->name, "Bay");
    // One border flag is changed from the 1 a new territory has, so that finding 0 after the read
    // proves the value came from the archive.
    b->borderFlags[2] = 0;
    levelTerritoryCredits = 12;
    showTerritories = 1;
    poCArchive out;
    out.openMemory();
    territory* first = territories[0];
    // Writing the first territory carries the whole table with it, along with the level's credits
    // and the border setting, which are checked after the read.
    ASSERT_TRUE(out.serialize(first, false));
    ASSERT_TRUE(out.close());
    const std::vector<unsigned char> bytes = out.getBytes();

    // The table is emptied so that what is found in it later can come from the archive alone.
    resetTerritories();
    {
        poCArchive in;
        ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
        territory* read = nullptr;
        ASSERT_TRUE(in.serialize(read, true)) << in.getError();
        // The object read is the table's own first entry. It is not claimed from the archive, and
        // the test must not delete it.
        EXPECT_EQ(read, territories[0]);
        in.close();
    }
    EXPECT_EQ(numTerritories, 2);
    EXPECT_EQ(levelTerritoryCredits, 12);
    EXPECT_EQ(showTerritories, 1);
    ASSERT_NE(territories[1], nullptr);
    EXPECT_EQ(territories[1]->getMinX(), 10);
    EXPECT_EQ(territories[1]->priority, 7);
    EXPECT_STREQ(territories[1]->name, "Bay");
    EXPECT_EQ(territories[1]->borderFlags[2], 0);

    // Saved counts that do not fit the table fail the read with a clear error and leave
    // nothing behind.
    const struct { int32_t own, joined; } bad[] = {{300, 0}, {3, 0}, {2, -1}};
    for (const auto& c : bad) {
        resetTerritories();
        bare(0, 0, 10, 10);
        bare(10, 0, 20, 10);
        // The counts are falsified just for the writing. The table still holds two territories, so
        // the saved counts no longer agree with what is saved.
        numTerritories = c.own;
        numJoinedTerritories = c.joined;
        poCArchive badOut;
        badOut.openMemory();
        territory* root = territories[0];
        ASSERT_TRUE(badOut.serialize(root, false));
        badOut.close();
        // The true counts come back before the reset, which has to clear the two real territories
        // and not follow the false numbers.
        numTerritories = 2;
        numJoinedTerritories = 0;
        const std::vector<unsigned char> badBytes = badOut.getBytes();
        resetTerritories();
        poCArchive in;
        ASSERT_TRUE(in.openMemory(badBytes.data(), badBytes.size()));
        territory* read = nullptr;
        in.serialize(read, true);
        EXPECT_TRUE(in.isFailed()) << c.own;
        // The shortened word matches both "territory" and "territories", so the check asks that
        // the error names the subject without fixing its wording.
        EXPECT_NE(std::string(in.getError()).find("territor"), std::string::npos) << in.getError();
        in.close();
        // A failed read must also undo what it had already entered, or the table would keep
        // pointers to territories from a rejected archive.
        EXPECT_EQ(numTerritories, 0) << c.own;
        EXPECT_EQ(territories[0], nullptr) << c.own;
    }
}

} // namespace
