// The level script's readers on small scripts in the test's game root: the menus' header and
// briefing readers, the game reader's blocks, the game's briefing reader, the hero table, and
// hostile scripts that must fail or be cut without harm.
#include "catalogue/objinfo.h"
#include "catalogue/weather.h"
#include "flatterrain.h"
#include "gui/lobbysettings.h"
#include "mission/eventmessages.h"
#include "mission/objectives.h"
#include "oxscript.h"
#include "players/gameplayers.h"
#include "players/heroes.h"
#include "players/patrol.h"
#include "players/player.h"
#include "players/teams.h"
#include "shell/attributemap.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "shell/levelloader.h"
#include "shell/textstrings.h"
#include "tests/support/journal.h"
#include "tests/support/levelrecords.h"
#include "tests/support/loadingbar.h"
#include "tests/support/playertable.h"
#include "testutil.h"
#include "world/fogofwar.h"
#include "world/waysmith.h"

#include "buildings/alife.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Each test turns a piece of script text into the file t.qlv, opens it as an oxCScript and hands
// it to one of the levelLoader readers. The header and front-end briefing readers fill a levelData
// record that the test prepares first. The game reader has no record, so its tests look at globals
// such as gameObjectives, theTeamList, the players and the attribute map. SetUp renews the
// objectives and players; other globals a test depends on, such as the terrain, the fog or the
// game type, it sets itself.
class levelScript : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        GameRootTest::SetUp();
        newGameObjectives();
        // The path is relative to the bin directory that write() fills, so it leads to
        // root/Symbols, where the hero test puts its own files.
        oxCFile::addPath("..\\Symbols");
        // This files players 0 to 4, so the higher numbers in the set-up tests name empty slots.
        jxtest::fileBarePlayers(5);
    }

    // The temporary stream is closed at the end of the statement, so the text is complete on disk
    // before a reader opens it. Writing truncates, which lets the cases of a loop reuse one name.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(root / "bin" / name) << text;
    }

    // The text as a script file of the test's, opened with the editor's symbols (the game
    // reader loads them itself; the callers of the other readers load them first).
    bool open(oxCScript& script, const std::string& text) {
        write("t.qlv", text);
        // The symbols are loaded only once the file has opened. Names such as kindcpu have to
        // resolve before the header and briefing readers start.
        return script.openRead("t.qlv", true) && loadEditorSymbols();
    }

    // Wraps blocks in the outer list and the level symbol. Tests of that frame itself, and of
    // briefings, which have no such frame, pass raw text instead.
    static std::string level(const std::string& blocks) {
        return "( level (\n" + blocks + "\n) )\n";
    }

    // The script object lives only for this call; what a test checks afterwards is the state the
    // reader left in the game.
    bool readLevel(const std::string& blocks) {
        oxCScript script;
        return open(script, level(blocks)) && levelLoader::readLevel(&script);
    }

    bool readHeader(const std::string& text, levelData& record) {
        oxCScript script;
        return open(script, text) && levelLoader::readHeader(&script, record);
    }

    static std::string repeat(const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    }

    // A side of 0 serves the map side test as the case with no terrain to build from.
    void makeTerrain(int grid) { terrain.make(grid); }

    jxtest::FlatTerrain terrain;
};

// ---- header reader -----------------------------------------------------------------------------

TEST_F(levelScript, TheHeaderFillsTheLevelRecord) {
    levelData record;
    record.prepare("level.qlv");
    // The set-up of player 1 stands before that of player 0 on purpose, to show which one wins.
    // The objects block at the end has to be passed over without failing the read.
    ASSERT_TRUE(readHeader(level(R"(
        terrain("Forest") mapsize(128, 128) playercount(4) title("Twin Rivers")
        levelnumber(7) weather("Foggy") techlevel(3) editorversion("Jx Editor.Version 1.2")
        playarea(8, 16, 112, 96)
        team(0, "North") team(1, "South")
        playersetup(1, "South", kindhumancpu, "c2") playersetup(0, "North", kindcpu, "c1")
        playersetup(2, "Nobody", kindcpu, "c3")
        objective(2, "Hold the bridge") briefingtext("First@Second")
        objects ( object ( objecttype("Grunt", 1, 0, 1) ) ))"),
                           record));
    // Terrain and weather names are stored as table indices: "Forest" is 1 and "Foggy" is 2.
    EXPECT_EQ(record.terrainType, 1);
    EXPECT_EQ(record.maxPlayers, 4);
    EXPECT_STREQ(record.title, "Twin Rivers");
    EXPECT_EQ(record.levelNumber, 7);
    EXPECT_EQ(record.weatherIndex, 2);
    EXPECT_EQ(record.techLevel, 3);
    // Only the tail of the editorversion string is kept as the date text.
    EXPECT_STREQ(record.dateText, "1.2");
    // The play area's size is the map's.
    EXPECT_EQ(record.mapWidth, 112);
    EXPECT_EQ(record.mapHeight, 96);
    // The last two playarea numbers are a size, not a corner: 16 + 96 = 112.
    EXPECT_FLOAT_EQ(record.playArea.getMax().y, 112.0f);
    EXPECT_STREQ(record.teamNames[1], "South");
    // Players 0 and 1 both name slot 0: the later block holds.
    EXPECT_EQ(record.slotTeam[0], 0);
    // Players 0 and 1 share slot 0, which leaves slot 1 to player 2. Its team "Nobody" matches no
    // team block, so the slot stays without a team.
    EXPECT_EQ(record.slotTeam[1], -1);
    // The header reader's last kind gives no flags; 162 gives (1, 0, 1).
    const uint8_t cpu[3] = {0, 0, 0};
    EXPECT_EQ(std::memcmp(record.slotKind[0], cpu, 3), 0);
    EXPECT_EQ(record.slotKind[1][0], 0);
    EXPECT_STREQ(record.objectives->getObjective(2), "Hold the bridge");
    // An @ in the briefing text becomes a carriage return.
    EXPECT_STREQ(record.objectives->getText(), "First\rSecond");
}

TEST_F(levelScript, ADateOfUnknownStaysForTheListToReplace) {
    levelData record;
    record.prepare("level.qlv");
    ASSERT_TRUE(readHeader(level("title(\"x\")"), record));
    EXPECT_STREQ(record.dateText, "Unknown");
}

TEST_F(levelScript, ScriptsThatDoNotStartWithTheLevelSymbolAreRefused) {
    // In order: another leading symbol, no outer bracket, no list after level, an empty file, a
    // number where title needs a string, and a playarea one number short.
    for (const char* text :
         {"( title ( title(\"x\") ) )", "level ( title(\"x\") )", "( level title )", "",
          "( level ( title(42) ) )", "( level ( playarea(1, 2, 3) ) )"}) {
        levelData record;
        record.prepare("level.qlv");
        EXPECT_FALSE(readHeader(text, record)) << text;
    }
    oxCScript script;
    // The game reader keeps the same rule. The script is opened directly because readLevel() in
    // the fixture would add the level frame.
    ASSERT_TRUE(open(script, "( terrain ( ) )"));
    EXPECT_FALSE(levelLoader::readLevel(&script));
}

// Outside data: hostile headers are cut or ignored, never written past their fields.
TEST_F(levelScript, HostileHeadersAreCutOrIgnored) {
    // Longer than the name fields, which hold 63 characters and the terminator.
    const std::string longName(300, 'n');
    levelData record;
    record.prepare("level.qlv");
    // Numbers outside the tables are skipped, not treated as errors, so the read as a whole still
    // succeeds.
    ASSERT_TRUE(readHeader(level("title(\"" + longName + "\") terrain(\"" + longName +
                                 "\") weather(\"" + longName +
                                 "\") team(8, \"Eight\") team(-1, \"x\")"
                                 " team(3, \"" +
                                 longName +
                                 "\") playersetup(9, \"x\", kindcpu, \"c1\")"
                                 " playersetup(-4, \"x\", kindcpu, \"c1\") editorversion(\"1.2.3\")"
                                 " objective(8, \"x\") objective(-1, \"x\")"),
                           record));
    EXPECT_EQ(std::string(record.title), longName.substr(0, 63));
    EXPECT_EQ(std::string(record.teamNames[3]), longName.substr(0, 63));
    // "1.2.3" has no version wording in front of it, unlike "Jx Editor.Version 1.2", and yields an
    // empty date text.
    EXPECT_STREQ(record.dateText, "");
    // Players 9 and -4 belong to no slot, so neither set-up may have touched one.
    for (int slot = 0; slot < levelData::kSlots; ++slot)
        EXPECT_EQ(record.slotTeam[slot], -1);
}

// ---- briefings ---------------------------------------------------------------------------------

TEST_F(levelScript, TheFrontEndsBriefingReaderKeepsObjectivesTextAndTitle) {
    levelData record;
    record.prepare("level.qlv");
    // Text from before the read, to tell replacing from appending.
    record.objectives->setText("old");
    oxCScript script;
    // The blocks stand at the top level, without the level frame. The reader has to get past the
    // bare editorview, the out-of-range objective 9 and the messages block to reach the title.
    ASSERT_TRUE(open(script, "briefing ( objective(0, \"Find the base\") editorview "
                             "briefingtext(\"One@Two\") objective(9, \"x\") "
                             "briefingtext(\" Three\") )\n"
                             "messages ( message ( 0 \"a\" \"b\" ) )\ntitle ( \"Night Raid\" )\n"));
    ASSERT_TRUE(levelLoader::readBriefingInfo(&script, record));
    EXPECT_STREQ(record.objectives->getObjective(0), "Find the base");
    // The first line replaced the text there was; a further one was added to it.
    EXPECT_STREQ(record.objectives->getText(), "One\rTwo Three");
    EXPECT_STREQ(record.title, "Night Raid");
}

TEST_F(levelScript, TheGamesBriefingReaderHandsTheMessagesOn) {
    // A briefing block may stand alone or be followed by messages. A title after it, a missing
    // briefing block or an objective without its number makes the read fail.
    struct Case {
        const char* text;
        bool result;
        bool messagesRead;
    } cases[] = {
        {"briefing ( objective(1, \"x\") briefingtext(\"y\") )", true, false},
        {"briefing ( ) messages ( message ( 0 \"a\" \"b\" ) )", true, true},
        {"briefing ( ) title ( \"x\" )", false, false},
        {"objective(1, \"x\")", false, false},
        {"briefing ( objective(\"x\") )", false, false},
    };
    for (const Case& c : cases) {
        // Fresh objectives for each case, so that the null check at the end of the loop speaks for
        // this read alone.
        newGameObjectives();
        oxCScript script;
        ASSERT_TRUE(open(script, c.text));
        EXPECT_EQ(levelLoader::readBriefing(&script), c.result) << c.text;
        // The second case leaves one message and the third expects none, so this also shows that
        // messages do not pile up from one read to the next.
        EXPECT_EQ(gameEventMessages->getCount(), c.messagesRead ? 1 : 0) << c.text;
        // The game's briefing does not touch the game's objectives.
        EXPECT_EQ(gameObjectives->getObjective(1), nullptr);
    }
}

// ---- heroes ------------------------------------------------------------------------------------

TEST_F(levelScript, TheHeroTableIsReadWithItsValuesInTheirPlaces) {
    // The test writes its own heros.oxs, so it needs a Symbols directory of its own. remove()
    // deletes a link itself and not its target, and throws if it meets a directory that is not
    // empty.
    std::filesystem::remove(root / "Symbols");
    std::filesystem::create_directories(root / "Symbols");
    std::filesystem::copy_file(std::filesystem::path(JX_STAGE_DIR) / "Symbols" / "qedt_sym.h",
                               root / "Symbols" / "qedt_sym.h");
    std::filesystem::copy_file(std::filesystem::path(JX_STAGE_DIR) / "Symbols" / "oxc_symbols.h",
                               root / "Symbols" / "oxc_symbols.h");
    // An entry from before the load; the count of 2 below shows that loading replaces the table
    // instead of adding to it.
    heroInfo::add("stale", 0, 0, 0, 0, 0);
    // The second string is the hero's name. The four numbers go to secondLevelBonus,
    // experienceBonus, kept and baseHealth, in that order. The editorview between the entries must
    // be passed over.
    std::ofstream(root / "Symbols" / "heros.oxs")
        << "( heroentry ( \"unused\" \"Kestrel\" 2.9 1 7 400 ) editorview ( 1 2 3 4 )\n"
           "heroentry ( \"unused\" \"Brand\" 0 2 0 300 ) )\n";
    levelLoader::loadHeroes();
    EXPECT_TRUE(levelLoader::heroesLoaded());
    ASSERT_EQ(heroInfo::getCount(), 2);
    const heroInfo* kestrel = heroInfo::get(heroInfo::findIndex("Kestrel"));
    ASSERT_NE(kestrel, nullptr);
    EXPECT_EQ(kestrel->secondLevelBonus, 2); // 2.9 truncated
    EXPECT_EQ(kestrel->experienceBonus, 1);
    EXPECT_EQ(kestrel->baseHealth, 400);
    EXPECT_EQ(kestrel->kept, 7);
    EXPECT_EQ(kestrel->flag, 0);
    // The engine's symbols are back afterwards.
    EXPECT_GE(oxCScript::symbol2id("node"), 0);

    // An entry that ends after its first number fails the load, and so does a missing file further
    // down. After both failures the table is empty, with neither Kestrel nor Brand left in it.
    std::ofstream(root / "Symbols" / "heros.oxs") << "( heroentry ( \"u\" \"Cut\" 1 ) )";
    levelLoader::loadHeroes();
    EXPECT_FALSE(levelLoader::heroesLoaded());
    std::filesystem::remove(root / "Symbols" / "heros.oxs");
    levelLoader::loadHeroes();
    EXPECT_FALSE(levelLoader::heroesLoaded());
    EXPECT_EQ(heroInfo::getCount(), 0);
}

// ---- game reader -------------------------------------------------------------------------------

TEST_F(levelScript, BlockingRowsMarkTheirCellsAndSpareTheSlopeByte) {
    // The blocking rows need cells to mark, so a first read with playarea and mapsize builds the
    // map, and the second read holds only the rows.
    makeTerrain(256);
    ASSERT_TRUE(readLevel("playarea(0, 0, 256, 256) mapsize(256, 256)"));
    const uint32_t ground = attributeMap::getCell(1, 5); // flat land: all cells alike
    // A ground value of zero would let the comparisons below pass on a map that was not built.
    ASSERT_NE(ground, 0u);
    attributeMap::setSecondary(2, 5, 0x7F, 0); // the cell's slope units
    // Each character is one column of the row. Rows 300 and -1 lie outside the map; in row 255 the
    // two 3s fall on columns 255 and 256.
    ASSERT_TRUE(readLevel("blocking ( blockingrow(5, \"1340x\") blockingrow(300, \"1\") "
                          "blockingrow(-1, \"1\") blockingrow(255, \"" +
                          std::string(255, '0') + "33\") )"));
    // Column 0 holds '1', which sets 0x90000000, and column 1 holds '3', which sets 0x80000000
    // alone. The bits are added to the ground value, which must survive.
    EXPECT_EQ(attributeMap::getCell(0, 5), ground | 0x90000000u);
    EXPECT_EQ(attributeMap::getCell(1, 5), ground | 0x80000000u);
    // The '4' in column 2 sets bit 0x100 of the secondary value and keeps the slope units: 0x7F |
    // 0x100 = 0x17F. The primary cell stays as it was.
    EXPECT_EQ(attributeMap::getSecondary(2, 5), 0x17Fu);
    EXPECT_EQ(attributeMap::getCell(2, 5), ground);
    EXPECT_EQ(attributeMap::getCell(3, 5), ground);
    EXPECT_EQ(attributeMap::getCell(255, 255), ground | 0x80000000u); // column 256 is left out
    EXPECT_EQ(attributeMap::getCell(5, 255), ground);
}

TEST_F(levelScript, CreditsComeFromTheSetUpInSkirmishAndMultiplayer) {
    for (int32_t type : {0, 1, 2}) {
        gameType = type;
        lobbyStartCredits = 7500;
        // The -1 and the 99 are markers: the neutral player's must survive the read, while the
        // second accounts must be reset to 0.
        cJxGamePlayers::getPlayer(0)->credits.amount = -1.0f;
        for (int n = 1; n <= 4; ++n)
            cJxGamePlayers::getPlayer(n)->secondAccount.amount = 99.0f;
        ASSERT_TRUE(readLevel("credits(3000)"));
        // Only game type 1 takes the script's 3000; types 0 and 2 take the lobby's 7500.
        const float expected = type == 1 ? 3000.0f : 7500.0f;
        for (int n = 1; n <= 4; ++n) {
            EXPECT_EQ(cJxGamePlayers::getPlayer(n)->credits.amount, expected) << type;
            EXPECT_EQ(cJxGamePlayers::getPlayer(n)->secondAccount.amount, 0.0f) << type;
        }
        // The neutral player gets none.
        EXPECT_EQ(cJxGamePlayers::getPlayer(0)->credits.amount, -1.0f);
    }
}

TEST_F(levelScript, PlayerSetUpsJoinTeamsAndTakeColours) {
    // Besides plain set-ups, the script holds a team number outside the table, a player number
    // outside it (9), an unknown team (player 7) and an empty slot with a valid team (player 6).
    // None of them fails the read.
    ASSERT_TRUE(readLevel(R"(team(0, "North") team(1, "Neutral") team(8, "Eight")
        playersetup(1, "North", kindhumancpu, "c3") playersetup(2, "Neutral", kindnet, "c1")
        playersetup(3, "North", kindcpu, "c0") playersetup(9, "North", kindcpu, "c2")
        playersetup(7, "Missing", kindcpu, "c5") playersetup(6, "North", kindhuman, "c6"))"));
    EXPECT_EQ(theTeamList->getCount(), 2); // team 8 is outside the table
    CTeam* north = theTeamList->findTeamByName("North");
    ASSERT_NE(north, nullptr);
    std::vector<player*> members;
    teamMemberIterator it(*north);
    while (player* member = it.next())
        members.push_back(member);
    // The comparison covers order as well: members come back in the order in which they joined.
    // Players 6 and 9 name the same team but add no member.
    EXPECT_EQ(members,
              (std::vector<player*>{cJxGamePlayers::getPlayer(1), cJxGamePlayers::getPlayer(3)}));
    // The number in a colour name counts from 1, so "c3" is index 2.
    EXPECT_EQ(cJxGamePlayers::getPlayer(1)->getColourIndex(), 2);
    // "c1" is colour 0; "Neutral" joins no team.
    EXPECT_EQ(cJxGamePlayers::getPlayer(2)->getColourIndex(), 0);
    EXPECT_TRUE(cJxGamePlayers::getPlayer(2)->hasNoTeam());
    EXPECT_EQ(cJxGamePlayers::getPlayer(3)->getColourIndex(), 8); // "c0" is skipped
    EXPECT_EQ(levelLoader::getColourIndex(3), 2);                 // the default, number - 1
    EXPECT_EQ(levelLoader::getColourIndex(6), 5); // an empty slot's colour is remembered
    // "c5" would have given 4; the value is still the default, 7 - 1 = 6.
    EXPECT_EQ(levelLoader::getColourIndex(7), 6); // neither player nor team: skipped
    const player* one = cJxGamePlayers::getPlayer(1);
    // kindhumancpu stands for the flags 1, 0, 1.
    EXPECT_TRUE(one->getLevelFlag1() && !one->getLevelFlag2() && one->getLevelFlag3());
    // Player 6 does not exist: its flags go to player 0.
    const player* neutral = cJxGamePlayers::getPlayer(0);
    // kindhuman stands for the flags 1, 0, 0.
    EXPECT_TRUE(neutral->getLevelFlag1() && !neutral->getLevelFlag2() && !neutral->getLevelFlag3());
}

// Block 2's sides must be powers of two up to 256, and there must be a terrain to build from.
TEST_F(levelScript, TheMapSideMustBeAPowerOfTwoUpTo256) {
    // The sides need not equal each other or the terrain's side: 256 by 64 is accepted on a
    // terrain of 128. 300 and 96 are no powers of two, and 512 is one but too large.
    struct Case {
        int terrain;
        const char* block;
        bool result;
    } cases[] = {
        {128, "mapsize(128, 128)", true},  {128, "mapsize(256, 64)", true},
        {128, "mapsize(300, 300)", false}, {128, "mapsize(512, 512)", false},
        {128, "mapsize(0, 128)", false},   {128, "mapsize(-128, 128)", false},
        {128, "mapsize(96, 96)", false},   {0, "mapsize(128, 128)", false},
    };
    for (const Case& c : cases) {
        makeTerrain(c.terrain);
        // The fog is cleared before each case, so finding one afterwards proves that this read
        // made it. The pointer has to be set to null too, because the check looks at nothing else.
        delete theFogOfWar;
        theFogOfWar = nullptr;
        EXPECT_EQ(readLevel(c.block), c.result) << c.terrain << " " << c.block;
        EXPECT_EQ(theFogOfWar != nullptr, c.result) << c.terrain << " " << c.block;
    }
    // The fog is global and would otherwise outlast the test.
    delete theFogOfWar;
    theFogOfWar = nullptr;
}

TEST_F(levelScript, ObjectivesAndTheBriefingTextOfTheScriptGoToTheGame) {
    // Objective 3 is not named in the script, so it must keep this text.
    gameObjectives->setObjective(3, "before");
    ASSERT_TRUE(readLevel(R"(objective(0, "Win") objective(8, "x") objective(-1, "y")
        briefingtext("first") briefingtext("second"))"));
    EXPECT_STREQ(gameObjectives->getObjective(0), "Win");
    EXPECT_STREQ(gameObjectives->getObjective(3), "before");
    // Here the first briefingtext holds and the second is dropped, whereas the front end's
    // briefing reader appends later ones.
    EXPECT_STREQ(gameObjectives->getText(), "first");
}

TEST_F(levelScript, TheUnfinishedMissionScriptBlockStopsTheRead) {
    // The symbol followed by its list fails the read; the bare symbol in the next script does not.
    EXPECT_FALSE(readLevel("missionscript ( 1 )"));
    EXPECT_TRUE(readLevel("title(\"x\") missionscript editorview(1, 2, 3, 4)"));
}

TEST_F(levelScript, NeighboursReadTheirOwnBlocks) {
    // Several kinds of block in one script: each reader must stop at the end of its own list, or
    // the next block would be misread. The nested empty list of unusedb is passed over.
    ASSERT_TRUE(readLevel("zonelist ( zone ( 1 2 3 4 5 6 7 8 9 ) ) "
                          "patrolpaths ( patrolpath ( \"ford\" 1 2 3 4 -1 0 1 0 ) ) "
                          "cameras ( cameraevent ( \"start\" 1 2 3 4 5 6 ) ) unusedb ( ( ) )"));
    EXPECT_EQ(theZoneList->getZoneCount(), 0); // an entry without its description
    const patrolPath* path = patrolPath::findByName("ford");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->getWaypointCount(), 2);
    // A list without the patrolpath symbol in front fails the read, as does a zone with too few
    // numbers below. The complete zone without a description above was merely left out.
    EXPECT_FALSE(readLevel("patrolpaths ( ( 1 ) )"));
    EXPECT_FALSE(readLevel("zonelist ( zone ( 1 ) )"));
}

TEST_F(levelScript, AfterTheScriptTheLevelIsFinishedInOrder) {
    // The level's own zone list block names them.
    const char* zones = "zonelist ( position ( 12 3 30 ) positiondescription ( \"alife04_03\" ) "
                        "position ( 1 0 1 ) positiondescription ( \"alife0403\" ) "
                        "position ( 1 0 1 ) positiondescription ( \"Alife04_03\" ) "
                        "position ( 1 0 1 ) positiondescription ( \"alife04_031\" ) ) ";
    // The record and campaignLevelIndex make this the current level. The script has no objective
    // of its own, so objective 5 can reach the game only from the record.
    levelData& record = jxtest::addLevel("level.qlv");
    record.objectives->setObjective(5, "From the briefing");
    campaignLevelIndex = 0;
    // The watch has to exist before the read to record the bar lengths drawn during it.
    jxtest::LoadingBarWatch bar;
    ASSERT_TRUE(readLevel(std::string(zones) + "title(\"x\")"));
    EXPECT_STREQ(gameObjectives->getObjective(5), "From the briefing");
    EXPECT_TRUE(waysmith::isRunning());
    // Only the first name spawns: three dillos about (12, 0, 30).
    ASSERT_EQ(qALife::spawnPointCount(), 1);
    ASSERT_EQ(qALife::count(), 3);
    EXPECT_EQ(qALife::at(0)->kind, 5);
    // A squared distance of 4 allows a home up to 2 away from the spawn point. Height plays no
    // part, so the 3 in the script's position does not matter.
    EXPECT_LE(qALife::at(0)->home.distanceSquaredXZ(objpos(12, 0, 30)), 4.0f);
    // The animals are global and are removed here so that they do not carry over.
    qALife::deleteAll();
    ASSERT_FALSE(bar.lengths().empty());
    // The first length drawn is the one for 0.7.
    EXPECT_EQ(bar.lengths().front(), bar.lengthOf(0.7f));
}

// Outside data: whatever the script holds, the reader ends with an answer and harms nothing.
TEST_F(levelScript, HostileLevelScriptsFailOrAreCut) {
    // A thousand nested lists; the reader has to refuse them with an answer.
    const std::string deep = repeat("object ( ", 1000) + repeat(") ", 1000);
    std::string posts;
    for (int i = 0; i < 200; ++i)
        posts +=
            "wallsegment(" + std::to_string(i) + ", 0, " + std::to_string(i) + ", 1, 0, gate) ";
    // Out-of-range values in well-formed blocks are cut or ignored and the answer stays true, even
    // for 2147483647. Wrong shape, an unknown symbol, nesting that is too deep or 200 segments in
    // one wall group give false.
    struct Case {
        std::string blocks;
        bool result;
    } cases[] = {
        {"objects ( object ( " + deep + " ) )", false},
        {"objects ( " + repeat("object ( objecttype(\"Grunt\", 1, 0, 1) ) ", 40) + ")", true},
        {"walls ( wallgroup ( " + posts + ") )", false},
        {"playersetup(9, \"North\", kindcpu, \"c1\") team(8, \"T\")", true},
        {"playersetup(2, \"North\", kindcpu, \"c0\")", true},
        {"playersetup(9, \"North\", nosuchsymbol, \"c1\")", false},
        {"title(\"" + std::string(300, 't') + "\")", true},
        {"bridges ( bridge ( 1 2 2147483647 0 ) )", true},
        {"objects ( object ( objecttype(\"Grunt\", 1, 0, 1) unitlevel(2147483647) player(57) ) )",
         true},
        {"walls ( wallgroup ( wallsegment(1, 1, 2, 2, 0, gate) wallowner(2147483647) ) )", true},
        {"blocking ( blockingrow(2147483647, \"1\") )", true},
        {"blocking ( blockingrow(\"1\") )", false},
        {"objects ( player(3) )", false},
        {"( )", false},
    };
    // The cases run one after another on the same game state. Only the first 80 characters are
    // printed, since some scripts run to thousands.
    for (const Case& c : cases)
        EXPECT_EQ(readLevel(c.blocks), c.result) << c.blocks.substr(0, 80);
}

} // namespace
