// The levels the game ships, read from the staged data: each level folder's script, briefing and
// the names of its files, and the whole load of each through the level list's records.
#include "buildings/powerup.h"
#include "buildings/terrfeat.h"
#include "catalogue/objinfo.h"
#include "catalogue/weather.h"
#include "flatterrain.h"
#include "gui/lobbysettings.h"
#include "ingame/levelfiles.h"
#include "mission/eventmessages.h"
#include "mission/objectives.h"
#include "oxscript.h"
#include "players/gameplayers.h"
#include "players/heroes.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "shell/levelloader.h"
#include "shell/textstrings.h"
#include "tests/support/journal.h"
#include "tests/support/levelrecords.h"
#include "tests/support/playerstores.h"
#include "tests/support/playertable.h"
#include "tests/support/resets.h"
#include "testutil.h"
#include "world/cargobuilding.h"
#include "world/objecthandler.h"
#include "world/tflag.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

class shippedLevels : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        GameRootTest::SetUp();
        oxCFile::addPath("..\\Symbols");
        prepare();
    }

    void TearDown() override {
        deleteSpecials();
        deletePickups();
        // What the players made goes before them.
        jxtest::deleteUnlistedObjects();
        GameRootTest::TearDown();
    }

    // The level's pickups and mission objects, which no live-object list owns here either.
    static void deletePickups() {
        while (!pickupList.empty()) {
            powerup* left = pickupList.back();
            if (!theObjectHandler || theObjectHandler->deleteObject(left))
                delete left;
        }
    }

    // A level's special features belong to the live-object list, which these tests do not make:
    // the specials the players hold in their stores go here, and how many there were.
    static size_t deleteSpecials() {
        size_t deleted = 0;
        for (int32_t n = 0; n < cJxGamePlayers::kSlots; ++n) {
            player* p = cJxGamePlayers::getPlayer(n);
            for (int32_t type = 60; p && type <= 70; ++type) {
                for (int32_t slot = 0; slot < p->getStoreSize(type); ++slot) {
                    if (auto* special = dynamic_cast<CTerrSpecial*>(p->getStored(type, slot))) {
                        EXPECT_EQ(special->objType, 62);
                        EXPECT_EQ(special->getOwnerSlot(), n);
                        delete special;
                        ++deleted;
                    }
                }
            }
        }
        return deleted;
    }

    // The two records of the level list and the players, after every reset.
    void prepare() {
        newGameObjectives();
        skirmish = &jxtest::addLevel("..\\WorldData\\User\\demo02.qlv");
        mission = &jxtest::addLevel("..\\WorldData\\Demo\\Campain\\demo02.qlv");
        for (int n = 0; n <= 4; ++n)
            jxtest::playingPlayerAt(n, n == 0 ? 0 : 1);
    }

    // The objects of a type that the players 1..4 made.
    static size_t madeByPlayers(int32_t type) {
        size_t n = 0;
        for (game_object* o : jxtest::playersObjects())
            n += o->objType == type && o->owner && o->owner->getPlayerNumber() >= 1 &&
                 o->owner->getPlayerNumber() <= 4;
        return n;
    }
    static size_t madeBy(int32_t number, int32_t type) {
        size_t n = 0;
        for (game_object* o : jxtest::playersObjects())
            n += o->objType == type && o->owner && o->owner->getPlayerNumber() == number;
        return n;
    }

    // The record as the level list fills it: the header, then the briefing beside it.
    void readForMenus(levelData& level) {
        oxCScript script;
        const std::string name = level.fileName;
        ASSERT_TRUE(script.openRead(name.c_str(), false)) << name;
        ASSERT_TRUE(loadEditorSymbols());
        ASSERT_TRUE(levelLoader::readHeader(&script, level)) << name;
        oxCScript briefing;
        ASSERT_TRUE(briefing.openRead((name + ".brf").c_str(), false));
        ASSERT_TRUE(loadEditorSymbols());
        ASSERT_TRUE(levelLoader::readBriefingInfo(&briefing, level)) << name;
    }

    levelData* skirmish = nullptr;
    levelData* mission = nullptr;
    jxtest::FlatTerrain terrain;
};

TEST_F(shippedLevels, EachLevelFolderHoldsItsScriptAndBriefing) {
    for (int32_t index : {0, 1}) {
        // Opened as the game opens them (names lower-cased, matched without regard to case).
        const std::string name = getLevelFileName(LEVEL_FILE_SCRIPT, index);
        oxCFile script, briefing;
        EXPECT_TRUE(script.open(name.c_str(), oxFILE_READ)) << name;
        EXPECT_TRUE(briefing.open((name + ".brf").c_str(), oxFILE_READ)) << name;
    }
}

// The mission's scene comes with it (the terrain generator's second recipe), named as the level
// list names a level's files.
TEST_F(shippedLevels, TheMissionsSceneFilesLieBesideItsScript) {
    for (int32_t part : {LEVEL_FILE_MAP, LEVEL_FILE_COLOUR, LEVEL_FILE_HEIGHT}) {
        const std::string name = getLevelFileName(part, 1);
        oxCFile file;
        EXPECT_TRUE(file.open(name.c_str(), oxFILE_READ)) << name;
        EXPECT_GT(file.getLength(), 0) << name;
    }
}

TEST_F(shippedLevels, TheMenusReadBothLevelsFromTheirOwnFolders) {
    readForMenus(*skirmish);
    readForMenus(*mission);
    EXPECT_STREQ(skirmish->title, "Twin Fords");
    EXPECT_EQ(skirmish->maxPlayers, 4);
    EXPECT_EQ(skirmish->levelNumber, 2);
    EXPECT_EQ(skirmish->terrainType, 0);
    EXPECT_EQ(skirmish->weatherIndex, 3);
    EXPECT_EQ(skirmish->techLevel, 3);
    EXPECT_STREQ(skirmish->dateText, "21.0 skirmish");
    EXPECT_STREQ(skirmish->teamNames[1], "South");
    EXPECT_EQ(skirmish->slotTeam[3], 1);
    EXPECT_STREQ(skirmish->objectives->getObjective(1), "Hold the ford across the river.");
    EXPECT_STREQ(mission->title, "Recovery");
    EXPECT_EQ(mission->maxPlayers, 1);
    EXPECT_EQ(mission->levelNumber, 1);
    EXPECT_EQ(mission->terrainType, 1);
    EXPECT_STREQ(mission->objectives->getText(),
                 "A transport came down in the hills.\rFind its flight recorder.");
}

TEST_F(shippedLevels, EachLevelLoadsItsOwnObjects) {
    struct Case {
        int32_t index;
        int32_t gameType;
        size_t commandCentres;
        const char* title;
    } cases[] = {{0, 0, 4, "Twin Fords"}, {1, 1, 1, "Recovery"}};
    for (const Case& c : cases) {
        jxtest::resetAll();
        prepare();
        campaignLevelIndex = c.index;
        gameType = c.gameType;
        terrain.make(c.index == 0 ? 128 : 64);
        ASSERT_TRUE(levelLoader::load()) << c.index;
        EXPECT_TRUE(levelLoader::heroesLoaded());
        EXPECT_EQ(madeByPlayers(36), c.commandCentres) << c.index;
        EXPECT_EQ(jxtest::journalOf("cam_list::readScript").size(), 0u); // no camera list
        // The briefing's messages: one of the skirmish, five of the mission.
        ASSERT_NE(gameEventMessages, nullptr);
        EXPECT_EQ(gameEventMessages->getCount(), c.index == 0 ? 1 : 5) << c.title;
        // The bridge and the walls of the skirmish level are its own.
        EXPECT_EQ(madeBy(0, 43), c.index == 0 ? 1u : 0u) << c.title;
        EXPECT_EQ(madeBy(4, 39), c.index == 0 ? 3u : 0u) << c.title;
        EXPECT_EQ(madeBy(4, 42), c.index == 0 ? 1u : 0u) << c.title;
        EXPECT_EQ(madeBy(2, 51), c.index == 0 ? 1u : 0u) << c.title;
        // The skirmish's neutral units, two lasers, a psycho and a light tank, stand at the fords
        // for the computer players' recon to find.
        EXPECT_EQ(madeBy(0, 1), c.index == 0 ? 2u : 0u) << c.title;
        EXPECT_EQ(madeBy(0, 2), c.index == 0 ? 1u : 0u) << c.title;
        EXPECT_EQ(madeBy(0, 11), c.index == 0 ? 1u : 0u) << c.title;
        for (game_object* o : jxtest::playersObjects())
            if (o->owner == cJxGamePlayers::getPlayer(0) && o->objType >= 1 && o->objType <= 31)
                EXPECT_EQ(territories[territory::findAt(o->position)]->currentFlag,
                          territories[territory::findByName("The Fords")]->homeFlag)
                    << o->objType;
        // The skirmish level's Prison, the neutral player's without a computer player.
        EXPECT_EQ(deleteSpecials(), c.index == 0 ? 1u : 0u) << c.title;
        // The skirmish has its case; the mission places the five mission objects by name, each
        // once, for nobody.
        std::multiset<int32_t> missionObjects;
        for (const powerup* p : pickupList) {
            missionObjects.insert(p->objType);
            EXPECT_EQ(p->owner, cJxGamePlayers::getPlayer(0)) << c.title;
        }
        const std::multiset<int32_t> expected =
            c.index == 0 ? std::multiset<int32_t>{75} : std::multiset<int32_t>{71, 72, 73, 74, 75};
        EXPECT_EQ(missionObjects, expected) << c.title;
        deletePickups();
        resetTerritories();
    }
}

// Each skirmish player's own buildings stand wholly on its land: a teleporter, the two garrisons (a
// bunker and a defence tower), a force generator, a radar, a comms tower and a weather centre (the
// lobby at the highest tech level, which leaves out none of them).
TEST_F(shippedLevels, EachSkirmishPlayerHasItsTeleporterGarrisonsForceGeneratorRadarAndTower) {
    const int32_t keptTechLevel = lobbyTechLevel;
    campaignLevelIndex = 0;
    gameType = 0;
    lobbyTechLevel = 5;
    terrain.make(128);
    ASSERT_TRUE(levelLoader::load());
    // Half the side of each type's model (the radar's is the widest).
    const std::map<int32_t, float> halfWidths = {{44, 1.7f}, {46, 1.7f}, {40, 1.7f}, {49, 1.7f},
                                                 {32, 2.5f}, {64, 1.5f}, {38, 2.0f}};
    for (int32_t number = 1; number <= 4; ++number) {
        for (int32_t type : {44, 46, 40, 49, 32, 64, 38}) {
            EXPECT_EQ(madeBy(number, type), 1u) << "player " << number << ", type " << type;
            // Its whole model on the player's own land, inside the play area.
            const float half = halfWidths.at(type);
            for (game_object* o : jxtest::playersObjects()) {
                if (o->objType != type || !o->owner || o->owner->getPlayerNumber() != number)
                    continue;
                for (float dx : {-half, half})
                    for (float dz : {-half, half}) {
                        const objpos corner(o->position.x + dx, 0.0f, o->position.z + dz);
                        EXPECT_TRUE(territory::isPositionOwnedBy(corner, o->owner))
                            << number << " " << type << " corner " << dx << " " << dz;
                        EXPECT_TRUE(corner.x > 8.0f && corner.x < 120.0f && corner.z > 8.0f &&
                                    corner.z < 120.0f)
                            << number << " " << type;
                    }
                // The garrisons are manned: an empty one would pass to the neutral player.
                if (type == 46 || type == 40) {
                    auto* garrison = dynamic_cast<cargoBuilding*>(o);
                    ASSERT_NE(garrison, nullptr);
                    EXPECT_EQ(garrison->getCargoCount(), 1) << number << " " << type;
                }
            }
        }
    }
    deleteSpecials();
    deletePickups();
    resetTerritories();
    lobbyTechLevel = keptTechLevel;
}

// The skirmish level's territories: a grid of 4 x 4 with the players' corners, player 2 dealt 10
// of the 16 with the fords (joined across the river; the share at which a computer player with
// one enemy centre left attacks), the three beside player 1's corner neutral (the runner's scenes
// play there), a flag moved out of the walls, priorities and names; the mission joins its home
// valley.
TEST_F(shippedLevels, EachLevelLoadsItsTerritories) {
    campaignLevelIndex = 0;
    gameType = 0;
    terrain.make(128);
    ASSERT_TRUE(levelLoader::load());
    EXPECT_EQ(numTerritories, 15);
    EXPECT_EQ(numJoinedTerritories, 1);
    // Entries by column (west to east), four rows each from north to south.
    const int owners[16] = {1, 0, 2, 3, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4};
    territory::updatePercentages();
    for (int entry = 0; entry < 16; ++entry)
        EXPECT_EQ(territories[entry]->getOwner(), cJxGamePlayers::getPlayer(owners[entry]))
            << entry;
    const struct {
        int player;
        int flags;
        int percent;
    } shares[] = {{1, 1, 6}, {2, 9, 62}, {3, 1, 6}, {4, 1, 6}};
    for (const auto& s : shares) {
        const player* p = cJxGamePlayers::getPlayer(s.player);
        EXPECT_EQ(p->getTerritoryCount(), s.flags) << s.player;
        EXPECT_EQ(p->getTerritoryPercent(), s.percent) << s.player;
    }
    EXPECT_EQ(cJxGamePlayers::getPlayer(0)->getTerritoryPercent(), 18);
    // The fords' one flag among player 2's: its 9 of the 15 flags are the attack's 60 %.
    EXPECT_GE(float(cJxGamePlayers::getPlayer(2)->getTerritoryCount()) / float(numTerritories),
              0.6f);
    EXPECT_EQ(territories[10]->currentFlag, territories[6]->homeFlag);
    // 10 lies east of 6: no border between them.
    EXPECT_EQ(territories[6]->borderFlags[2], 0);
    EXPECT_EQ(territories[10]->borderFlags[4], 0);
    EXPECT_FLOAT_EQ(territories[5]->homeFlag->position.x, 36.5f);
    EXPECT_FLOAT_EQ(territories[5]->homeFlag->position.z, 36.5f);
    EXPECT_EQ(territories[6]->priority, 5);
    EXPECT_EQ(territory::findByName("The Fords"), 6);
    EXPECT_EQ(territory::findByName("Bridge Bank"), 9);
    EXPECT_EQ(territories[6]->joinedList, (std::vector<int32_t>{6, 10, -1}));
    resetTerritories();
    deleteSpecials();

    deletePickups();
    jxtest::resetAll();
    prepare();
    campaignLevelIndex = 1;
    gameType = 1;
    terrain.make(64);
    ASSERT_TRUE(levelLoader::load());
    EXPECT_EQ(numTerritories, 3);
    EXPECT_EQ(numJoinedTerritories, 1);
    EXPECT_EQ(territories[0]->getOwner(), cJxGamePlayers::getPlayer(1));
    EXPECT_EQ(cJxGamePlayers::getPlayer(1)->getJoinedCount(), 1);
    EXPECT_EQ(territory::findByName("Crash Site"), 3);
    resetTerritories();
}

} // namespace
