// The level script's objects, bridges and walls, and the placement pass that makes their objects
// through the players once the script is read; then the whole level load around the readers.
#include "ai/recon.h"
#include "buildings/bridge.h"
#include "buildings/commandcent.h"
#include "buildings/powerup.h"
#include "buildings/terrfeat.h"
#include "buildings/wall.h"
#include "buildings/weaponf.h"
#include "catalogue/objinfo.h"
#include "catalogue/weather.h"
#include "gui/lobbysettings.h"
#include "mission/eventmessages.h"
#include "mission/objectives.h"
#include "oxkeywords.h"
#include "oxscene.h"
#include "oxscript.h"
#include "players/gameplayers.h"
#include "players/heroes.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "shell/levelloader.h"
#include "tests/support/journal.h"
#include "tests/support/levelrecords.h"
#include "tests/support/loadingbar.h"
#include "tests/support/playerstores.h"
#include "tests/support/playertable.h"
#include "tests/support/records.h"
#include "tests/support/refusingfactory.h"
#include "tests/support/testsob.h"
#include "testutil.h"
#include "world/cargovehicle.h"
#include "world/objecthandler.h"
#include "world/shot.h"
#include "world/sob.h"
#include "world/tflag.h"
#include "world/waysmith.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class levelObjects : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        GameRootTest::SetUp();
        newGameObjectives();
        oxCFile::addPath("..\\Symbols");
        for (int n = 0; n <= 4; ++n)
            jxtest::playingPlayerAt(n, n == 0 ? 0 : 1);
        // The live-object list owns what the players make, in the order it was made.
        theObjectHandler = new jxCObjectHandler();
    }
    // What the players made goes before them.
    void TearDown() override {
        delete theObjectHandler;
        theObjectHandler = nullptr;
        GameRootTest::TearDown();
    }

    bool readLevel(const std::string& blocks) {
        std::ofstream(root / "bin" / "t.qlv") << "( level (\n" << blocks << "\n) )\n";
        oxCScript script;
        return script.openRead("t.qlv", true) && levelLoader::readLevel(&script);
    }

    // What the players made, in order: "<player> <type> <x> <z>".
    static std::vector<std::string> made() {
        std::vector<std::string> out;
        for (game_object* o : jxtest::playersObjects()) {
            char text[96];
            std::snprintf(text, sizeof text, "%d %d %g %g",
                          o->owner ? int(o->owner->getPlayerNumber()) : -1, int(o->objType),
                          double(o->position.x), double(o->position.z));
            out.push_back(text);
        }
        return out;
    }
    static sob* object(size_t i) { return dynamic_cast<sob*>(jxtest::playersObjects().at(i)); }
    static commandObj* made(size_t i) {
        return dynamic_cast<commandObj*>(jxtest::playersObjects().at(i));
    }
    static std::string handle(size_t i) { return std::to_string(made(i)->handleRecord.handle); }
};

TEST_F(levelObjects, UnitsOnACellCentreMoveOffIt) {
    const int32_t allowance = cJxGamePlayers::getPlayer(1)->getAllowance(1);
    ASSERT_TRUE(readLevel(R"(objects (
        object ( objecttype("Grunt", 10.5, 0, 20.5) player(1) rotation(0, 90, 0) )
        object ( objecttype("Grunt", 10.25, 0, 20.5) player(1) )
        object ( objecttype("Weapons Factory", 30.5, 0, 30.5) player(1) ) ))"));
    EXPECT_EQ(made(),
              (std::vector<std::string>{"1 1 10.45 20.55", "1 1 10.25 20.5", "1 33 30.5 30.5"}));
    // Each placed object counts against its type's allowance.
    EXPECT_EQ(cJxGamePlayers::getPlayer(1)->getAllowance(1), allowance - 2);
    EXPECT_EQ(cJxGamePlayers::getPlayer(1)->getPendingObjects(), 3);
}

TEST_F(levelObjects, InSkirmishTypesAboveTheTechLevelAndTheirCargoStayOut) {
    jxtest::placeRecord(10, 3);
    jxtest::placeRecord(36, 5);
    const std::string script = R"(techlevel(5) objects (
        object ( objecttype("Heavy Tank", 5, 0, 5) player(1)
                 cargo ( object ( objecttype("Grunt", 5, 0, 5) player(1) ) ) )
        object ( objecttype("Command Centre", 20, 0, 20) player(1) ) ))";
    struct Case {
        int32_t gameType;
        size_t objects;
    } cases[] = {{0, 1}, {2, 1}, {1, 3}};
    for (const Case& c : cases) {
        jxtest::clearJournal();
        jxtest::deletePlayersObjects();
        gameType = c.gameType;
        lobbyTechLevel = 2;
        ASSERT_TRUE(readLevel(script));
        EXPECT_EQ(made().size(), c.objects) << c.gameType;
        // The command centre is made whatever its tech level.
        EXPECT_EQ(made().back().substr(0, 4), "1 36") << c.gameType;
    }
}

TEST_F(levelObjects, SceneryPickupsAndMinesAreMadeWhileReading) {
    // A model database with one scenery model, and the live-object list that owns features.
    C3dEngine engine;
    engine.scene = new oxCScene();
    engine.database.initialize(engine.scene, nullptr);
    the3dEngine = &engine;
    ASSERT_TRUE(oxLoadKeywords());
    std::ofstream(root / "bin" / "tree.oxs")
        << "scene ( mesh ( name(\"tm\") size(3,1) vertex(0,0,0,0,0) vertex(1,0,0,1,0) "
           "vertex(0,1,1,0,1) face(0,1,2) ) )\n"
           "object ( node ( name(\"tree\") parent(\"scene\") ) part ( mesh(\"tm\") ) )\n";
    ASSERT_NE(engine.database.addModel(oxCName("tree.oxs")), uint32_t(-1));

    ASSERT_TRUE(readLevel(R"(objects ( object (
        scenery("tree.oxs", 5, 0, 6) rotation(0, 30, 0) scale(2) marked() scenery("PCB", 7, 0, 8)
        scenery("Land Mine", 9, 0, 10) scenery("tree.oxs", 11, 1, 12, inactive)
        scenery("Rock", 13, 0, 14) ) ))"));
    // None of them is a player's command object.
    EXPECT_TRUE(jxtest::storedObjects().empty());
    // The features with a model, placed and in the live-object list; the one without a model
    // is not kept.
    ASSERT_EQ(terrainFeatureList.size(), 2u);
    EXPECT_EQ(theObjectHandler->getCount(), 4); // and the mine and the mission object
    const CTerrFeat* marked = terrainFeatureList[0];
    const CTerrFeat* plain = terrainFeatureList[1];
    EXPECT_EQ(marked->position.x, 5.0f);
    EXPECT_TRUE(marked->isFlammable());
    EXPECT_EQ(marked->health, 25.0f);
    EXPECT_FLOAT_EQ(marked->getNode()->getRotation().y, 30.0f);
    EXPECT_EQ(marked->getNode()->getScale().x, 2.0f);
    EXPECT_TRUE(marked->getNode()->getOption(CTerrFeat::kOnGround));
    EXPECT_FALSE(plain->isFlammable());
    EXPECT_FALSE(plain->getNode()->getOption(CTerrFeat::kOnGround)); // placed above the ground
    EXPECT_FALSE(plain->getNode()->getOption(CTerrFeat::kOptionFlag));
    EXPECT_TRUE(marked->getNode()->getOption(CTerrFeat::kOptionFlag));
    // The named object is a neutral mission object of its type where the level put it.
    ASSERT_EQ(pickupList.size(), 1u);
    EXPECT_EQ(pickupList[0]->objType, 72);
    EXPECT_EQ(pickupList[0]->owner, cJxGamePlayers::getPlayer(0));
    EXPECT_EQ(pickupList[0]->position.x, 7.0f);
    EXPECT_EQ(pickupList[0]->position.z, 8.0f);
    // The mine is a neutral land mine in the live-object list.
    mineBullet* mine = nullptr;
    for (auto* e = theObjectHandler->first(); e && e->object; e = e->next)
        if (auto* m = dynamic_cast<mineBullet*>(e->object))
            mine = m;
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->objType, 97);
    EXPECT_EQ(mine->weaponIndex, 2);
    EXPECT_EQ(mine->owner, cJxGamePlayers::getPlayer(0));
    EXPECT_EQ(mine->shooterHandle, 0);
    EXPECT_EQ(mine->position.x, 9.0f);
    EXPECT_EQ(mine->position.z, 10.0f);
    // The mine and the features go before their owner.
    delete theObjectHandler;
    theObjectHandler = nullptr;
    the3dEngine = nullptr;
}

TEST_F(levelObjects, AnEmptySlotsObjectsGoToTheNeutralPlayerButNoCommandCentre) {
    ASSERT_TRUE(readLevel(R"(playersetup(6, "Nobody", kindcpu, "c4")
        objects ( object ( objecttype("Grunt", 1, 0, 1) player(6) )
                  object ( objecttype("Command Centre", 40, 0, 40) player(6) )
                  object ( objecttype("Command Centre", 20, 0, 20) player(2) )
                  object ( objecttype("Shipyard", 60, 0, 60) player(2) neutral ( ) ) ))"));
    EXPECT_EQ(made(), (std::vector<std::string>{"0 1 1 1", "2 36 20 20", "0 51 60 60"}));
    EXPECT_EQ(cJxGamePlayers::getPlayer(0)->getPendingObjects(), 2);
    EXPECT_EQ(cJxGamePlayers::getPlayer(2)->getCommandCentreHandle(), made(1)->handleRecord.handle);
    // The empty slot stays empty: no player was made for its objects.
    EXPECT_EQ(cJxGamePlayers::getPlayer(6), nullptr);
}

TEST_F(levelObjects, HeroesTakeTheirTableValuesCapped) {
    heroInfo::add("Kestrel", 1, 5, 400, 0, 0);
    ASSERT_TRUE(readLevel(R"(objects (
        object ( objecttype("Grunt", 1, 0, 1) player(1) hero("x", heronamed, "Kestrel") health(10) )
        object ( objecttype("Grunt", 2, 0, 2) player(1) hero("Stranger", editorview) ) ))"));
    const sob* kestrel = object(0);
    EXPECT_EQ(kestrel->heroIndex, 0);
    EXPECT_EQ(kestrel->experienceLevel, 3); // 0 + 5, capped at 3
    EXPECT_EQ(kestrel->secondLevel, 1);
    EXPECT_FLOAT_EQ(kestrel->maxHealth, 400.0f * 1.45f);
    EXPECT_FLOAT_EQ(kestrel->health, kestrel->maxHealth); // the percentage is not a hero's
    EXPECT_EQ(heroInfo::get(0)->objectHandle, kestrel->handleRecord.handle);
    // A hero the table does not hold is added, flagged, and changes nothing of the unit.
    ASSERT_EQ(heroInfo::findIndex("Stranger"), 1);
    EXPECT_EQ(heroInfo::get(1)->flag, 1);
    EXPECT_EQ(object(1)->experienceLevel, 0);
}

TEST_F(levelObjects, CargoBoardsItsLeader) {
    ASSERT_TRUE(readLevel(R"(objects (
        object ( objecttype("APC", 1, 0, 1) player(1)
                 cargo ( object ( objecttype("Grunt", 1, 0, 1) player(1) )
                         object ( objecttype("Grunt", 1, 0, 1) player(1) )
                         object ( objecttype("Grunt", 1, 0, 1) player(1) )
                         object ( objecttype("Grunt", 1, 0, 1) player(1) )
                         object ( objecttype("Grunt", 1, 0, 1) player(1) ) ) )
        object ( objecttype("Scout", 9, 0, 9) player(1)
                 cargo ( object ( objecttype("Grunt", 9, 0, 9) player(1) ) ) )
        object ( objecttype("Grunt", 3, 0, 3) player(1) ) ))"));
    ASSERT_EQ(made().size(), 9u);
    auto* apc = dynamic_cast<cargoVehicle*>(object(0));
    ASSERT_NE(apc, nullptr);
    // Four of the five fit the APC; the fifth and the one whose leader carries nobody stay
    // outside.
    EXPECT_EQ(apc->getCargoCount(), 4);
    EXPECT_EQ(object(1)->inCargo, apc->handleRecord.handle);
    EXPECT_EQ(object(4)->carrierHandle, apc->handleRecord.handle);
    EXPECT_EQ(object(5)->inCargo, 0);
    EXPECT_EQ(object(7)->inCargo, 0);
}

TEST_F(levelObjects, CommandCentresAndBuildingsTakeTheirLevels) {
    struct Case {
        int32_t gameType;
        const char* level;
        int32_t centreLevel;
        int32_t ownerTech;
    } cases[] = {
        {1, "unitlevel(2)", 3, 3}, {1, "", 1, 1}, {0, "unitlevel(0)", 4, 4}, {2, "", 4, 4}};
    for (const Case& c : cases) {
        jxtest::deletePlayersObjects();
        cJxGamePlayers::getPlayer(1)->setTechLevel(0);
        gameType = c.gameType;
        lobbyTechLevel = 4;
        ASSERT_TRUE(readLevel(std::string("objects ( object ( objecttype(\"Command Centre\", 1, 0, "
                                          "1) player(1) ") +
                              c.level +
                              " ) object ( objecttype(\"Weapons Factory\", 5, 0, 5) player(1) "
                              "unitlevel(1) ) )"));
        auto* centre = dynamic_cast<commandCentre*>(made(0));
        ASSERT_NE(centre, nullptr);
        EXPECT_EQ(centre->upgradeLevel, c.centreLevel) << c.gameType << c.level;
        EXPECT_EQ(centre->getLevel(), 1) << "the veteran level is not the tech level";
        EXPECT_EQ(cJxGamePlayers::getPlayer(1)->getTechLevel(), c.ownerTech)
            << c.gameType << c.level;
        // A factory is a building of its own class: the units' level byte is not its.
        EXPECT_NE(dynamic_cast<weaponf*>(made(1)), nullptr) << c.gameType;
    }
}

TEST_F(levelObjects, BridgesAreAtLeastSixAndEvenAndSitBesideTheirPoint) {
    ASSERT_TRUE(readLevel("bridges ( bridge ( 10 20 7 0 ) bridge ( 10 20 2 1 1 ) "
                          "bridge ( 3 4 12 0 ) )"));
    EXPECT_EQ(made(), (std::vector<std::string>{"0 43 11 20", "0 43 10 21", "0 43 4 4"}));
    // Each is laid out: lengths 9, 6 and 12 give 3, 2 and 5 segments; orientation 0 runs along
    // x; the fifth number lays it out broken, to collapse at its first update.
    const struct {
        int32_t segments;
        bool alongX;
        bool broken;
    } spans[] = {{3, true, false}, {2, false, true}, {5, true, false}};
    for (size_t i = 0; i < std::size(spans); ++i) {
        SCOPED_TRACE(i);
        auto* span = dynamic_cast<bridge*>(made(i));
        ASSERT_NE(span, nullptr);
        EXPECT_EQ(span->getSegmentCount(), spans[i].segments);
        EXPECT_EQ(span->alongX != 0, spans[i].alongX);
        EXPECT_EQ(span->collapsePending != 0, spans[i].broken);
        EXPECT_EQ(span->pendingState, spans[i].broken ? GS_UNDER_BRIDGE_REPAIR : GS_WORK);
    }
    EXPECT_FALSE(readLevel("bridges ( bridge ( 10 20 7 ) )"));
}

TEST_F(levelObjects, WallsShareTheirPostsAndGatesReplaceTheirPiece) {
    ASSERT_TRUE(readLevel(R"(walls ( wallgroup (
        wallname("east") wallsegment(1, 1, 5, 1, 0, gate) wallsegment(5, 1, 5, 11, 0, gate)
        wallpieces(3, unuseda, 0, unuseda, 0, gate, 0) wallowner(0)
        wallsegment(9, 9, 9, 12, 0, gate) wallowner(1) ) ))"));
    // Four posts (one shared), each a tower of its owner, built after the objects; then the
    // pieces of each segment, two apart, and the gate that replaced the second segment's third.
    EXPECT_EQ(made(), (std::vector<std::string>{"1 39 1 1", "1 39 5 1", "1 39 5 11", "2 39 9 9",
                                                "2 39 9 12", "1 41 2 1", "1 41 4 1", "1 41 5 2",
                                                "1 41 5 4", "1 41 5 6", "1 41 5 8", "1 41 5 10",
                                                "1 42 5 6", "2 41 9 10.5"}));
    // The line runs from post to post: the first piece after its start post, the last before
    // its end post; the gate took the replaced piece's place between its neighbours.
    auto* first = dynamic_cast<wall*>(made(5));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getPreviousWall(), made(0)->handleRecord.handle);
    EXPECT_EQ(first->getLinkedWall(), made(6)->handleRecord.handle);
    EXPECT_EQ(dynamic_cast<wall*>(made(6))->getLinkedWall(), made(1)->handleRecord.handle);
    EXPECT_EQ(dynamic_cast<wall*>(made(8))->getLinkedWall(), made(12)->handleRecord.handle);
    EXPECT_EQ(dynamic_cast<wall*>(made(10))->getPreviousWall(), made(12)->handleRecord.handle);
    EXPECT_EQ(made(9)->pendingState, GS_DIE);
}

TEST_F(levelObjects, WallNodesAreFoundByExactPosition) {
    wallNode table[levelLoader::kWallNodes];
    int32_t count = 0;
    EXPECT_EQ(levelLoader::findWallNode(table, objpos(1, 0, 2), count), 0);
    EXPECT_EQ(levelLoader::findWallNode(table, objpos(1, 7, 2), count), 0); // height ignored
    EXPECT_EQ(levelLoader::findWallNode(table, objpos(1.0001f, 0, 2), count), 1);
    EXPECT_EQ(count, 2);
    count = levelLoader::kWallNodes;
    EXPECT_EQ(levelLoader::findWallNode(table, objpos(50, 0, 50), count), -1);
    EXPECT_EQ(count, levelLoader::kWallNodes);
}

TEST_F(levelObjects, TheLoadingBarMovesEverySixteenRecords) {
    std::string objects;
    for (int i = 0; i < 20; ++i)
        objects += "object ( objecttype(\"Grunt\", " + std::to_string(i) + ", 0, 1) player(1) ) ";
    jxtest::LoadingBarWatch bar;
    ASSERT_TRUE(readLevel("objects ( " + objects + ")"));
    EXPECT_EQ(made().size(), 20u);
    EXPECT_EQ(bar.lengths(),
              (std::vector<int>{bar.lengthOf(0.7f), bar.lengthOf(0.7f + 0.3f * 16.0f / 20.0f)}));
}

TEST_F(levelObjects, ObjectsThatCannotBeMadeAreSkipped) {
    std::vector<const jxtest::refusingFactory*> factories;
    for (int n = 0; n <= 4; ++n)
        factories.push_back(&jxtest::refuseMakes(*cJxGamePlayers::getPlayer(n)));
    ASSERT_TRUE(readLevel(R"(objects ( object ( objecttype("Grunt", 1, 0, 1) player(1)
        cargo ( object ( objecttype("Grunt", 1, 0, 1) player(1) ) ) ) )
        walls ( wallgroup ( wallsegment(1, 1, 5, 1, 0, gate) wallowner(0) ) ))"));
    // Two units and two towers (wall owner 0 is player 1) asked, none made.
    EXPECT_EQ(factories[1]->asked, (std::vector<int32_t>{1, 1, 39, 39}));
    for (int n : {0, 2, 3, 4})
        EXPECT_TRUE(factories[size_t(n)]->asked.empty()) << n;
    EXPECT_TRUE(made().empty());
    EXPECT_TRUE(jxtest::journalOf("cargo").empty());
}

// ---- the whole load ----------------------------------------------------------------------------

class levelLoad : public levelObjects {
  protected:
    void SetUp() override {
        levelObjects::SetUp();
        std::filesystem::create_directories(root / "bin" / "lvl");
        levelData& record = jxtest::addLevel("lvl\\demo02.qlv");
        record.weatherIndex = 3;
        campaignLevelIndex = 0;
        // A map of 100 units a side for the territories.
        engine.gridSize[0] = 100;
        the3dEngine = &engine;
    }
    void TearDown() override {
        resetTerritories();
        the3dEngine = nullptr;
        levelObjects::TearDown();
    }
    C3dEngine engine;
    void writeLevel(const std::string& blocks) {
        std::ofstream(root / "bin" / "lvl" / "demo02.qlv") << "( level (\n" << blocks << "\n) )\n";
    }
};

TEST_F(levelLoad, TheLevelLoadsWithItsBriefingTerritoriesAndWeather) {
    writeLevel("objects ( object ( objecttype(\"Weapons Factory\", 5, 0, 5) player(1) ) )");
    std::ofstream(root / "bin" / "lvl" / "demo02.qlv.brf")
        << "briefing ( objective(0, \"x\") ) messages ( message ( 0 \"a\" \"b\" ) )";
    jxtest::LoadingBarWatch bar;
    EXPECT_TRUE(levelLoader::load());
    EXPECT_TRUE(waysmith::isRunning());
    // No territory section: the default grid of 5 x 5, linked, counted and shown.
    EXPECT_EQ(numTerritories, 25);
    EXPECT_EQ(showTerritories, 1);
    ASSERT_NE(territories[6], nullptr);
    EXPECT_EQ(territories[6]->edgeNeighbourCount, 4);
    EXPECT_EQ(territories[6]->adjacentGroups.size(), 4u);
    EXPECT_EQ(territories[24]->joinedList, (std::vector<int32_t>{24, -1}));
    EXPECT_EQ(territories[0]->censusTaken, 1);
    EXPECT_NE(terrIterator::get(terrIterator::ALL), nullptr);
    EXPECT_EQ(made(), std::vector<std::string>{"1 33 5 5"});
    EXPECT_NE(dynamic_cast<weaponf*>(made(0)), nullptr);
    // The buildings' territory hooks ran: without a command centre no flag was claimed.
    for (int i = 0; i < numTerritories; ++i)
        EXPECT_EQ(territories[i]->currentFlag->hideModel, 0) << i;
    // The computer players' measure of the map took the level's territories.
    EXPECT_EQ(aiReconManager::statistics().territoryFlat.size(), 25u);
    EXPECT_GT(aiReconManager::statistics().totalCells, 0);
    // The briefing's message block went to the game's messages.
    ASSERT_EQ(gameEventMessages->getCount(), 1);
    EXPECT_STREQ(gameEventMessages->getMessage(0)->getId(), "a");
    EXPECT_STREQ(gameEventMessages->getMessage(0)->getText(), "b");
    // The live flags are listed in the live-object list's order (the last made first).
    ASSERT_EQ(terrFlag::flagList.size(), 25u);
    for (int i = 0; i < 25; ++i) {
        terrFlag* flag = territories[i]->currentFlag;
        EXPECT_EQ(flag->listIndex, 24 - i) << i;
        EXPECT_EQ(terrFlag::flagList[size_t(24 - i)], flag) << i;
    }
    EXPECT_EQ(getAppliedWeatherIndex(), 3);
    const std::vector<int> drawn = bar.lengths();
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn.back(), bar.lengthOf(1.0f));
    EXPECT_EQ(drawn[drawn.size() - 2], bar.lengthOf(0.98f));
    // The game's objectives were not touched by the game's briefing reader.
    EXPECT_EQ(gameObjectives->getText(), nullptr);
}

TEST_F(levelLoad, WithoutABriefingTheObjectivesSayNone) {
    writeLevel("title(\"x\") territories ( territorygrid ( 2 3 ) territoryjoin ( 0 1 -1 -1 ) )");
    EXPECT_TRUE(levelLoader::load());
    EXPECT_STREQ(gameObjectives->getText(), "NONE");
    for (int i = 0; i < objectiveList::kObjectives; ++i)
        EXPECT_STREQ(gameObjectives->getObjective(i), "NONE") << i;
    // The level's own territories: a grid of 2 x 3 with two entries joined.
    EXPECT_EQ(numTerritories, 5);
    EXPECT_EQ(numJoinedTerritories, 1);
    EXPECT_EQ(territories[1]->joinedList, (std::vector<int32_t>{0, 1, -1}));
}

TEST_F(levelLoad, AMissingLevelScriptChangesNothing) {
    EXPECT_FALSE(levelLoader::load());
    EXPECT_EQ(numTerritories, 0);
    EXPECT_TRUE(terrFlag::flagList.empty());
    EXPECT_EQ(getAppliedWeatherIndex(), -1);
}

TEST_F(levelLoad, AFailedLevelScriptFailsTheLoadWhateverTheBriefing) {
    writeLevel("title(42)) junk");
    std::ofstream(root / "bin" / "lvl" / "demo02.qlv") << "( level ( objects ( player(1) ) ) )";
    std::ofstream(root / "bin" / "lvl" / "demo02.qlv.brf") << "briefing ( )";
    EXPECT_FALSE(levelLoader::load());
}

} // namespace
