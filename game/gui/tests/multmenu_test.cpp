// The network screens: the connection choice over the loopback (the providers with IPX first, the
// serial and TCP/IP controls, OK on a provider the network cannot open, the player name, Back),
// the map table, the session lines; and the set-up lobby of a skirmish (the limits, the slots,
// the player count, the map facts, OK starting the level with the lobby's settings).
#include "gui/multmenu.h"

#include "gui/camplayer.h"
#include "gui/jxccombobox.h"
#include "gui/jxceditabletext.h"
#include "gui/jxcscrollabletextlist.h"
#include "gui/jxctext.h"
#include "gui/jxctextlist.h"
#include "gui/lobbysettings.h"
#include "gui/multsetupgame.h"
#include "gui/objectdialog.h"
#include "gui/selectgame.h"
#include "netsystem.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "shell/textstrings.h"
#include "tests/support/frontend.h"
#include "tests/support/loopbacksession.h"
#include "tests/support/testscreens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

#include "oxlockstep.h"

namespace {

class networkScreens : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        ASSERT_TRUE(
            reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
        for (int32_t id : {multprotocol::kDialogId, multSetupGame::kDialogId})
            jxtest::useTestScreens().real.insert(id);
        GAME_STATE = GAME_FRONTEND;
        theJx.profile = new camPlayer();
    }
    void TearDown() override {
        theObjectDialog.closeAll();
        networkSystem().destroy();
        networkGame = false;
        delete theJx.profile;
        theJx.profile = nullptr;
        theJx.clearLevelList();
        FrontEndTest::TearDown();
    }
    template <class Screen> Screen* open(int32_t id) {
        EXPECT_TRUE(theObjectDialog.openDialog(id, 0, 0x15, false));
        return dynamic_cast<Screen*>(theObjectDialog.menus[id]);
    }
    static int32_t release(jxcMenu& screen, jxComponant* c) {
        return screen.command(jxcMenu::kRelease, c, 0, 1);
    }
    // A level file of the test's own (the map table takes levels whose file opens).
    levelData* addLevel(int32_t players, const char* title, int32_t terrain = 0) {
        auto* level = new levelData();
        const std::string file = "map" + std::to_string(theJx.levels.count) + ".qlv";
        oxtest::writeBytes(dir / file, std::string("level ") + title);
        level->prepare(file.c_str());
        std::strncpy(level->title, title, kLevelTextSize - 1);
        level->maxPlayers = players;
        level->valid = true;
        level->mapWidth = 128;
        level->mapHeight = 64;
        level->terrainType = terrain;
        level->slotTeam[1] = 5;
        theJx.levels.add(level);
        return level;
    }
    jxtest::loopbackNetwork loopback;
};

TEST_F(networkScreens, TheConnectionsAreListedIpxFirstWithTheirControls) {
    ASSERT_TRUE(networkSystem().create(8));
    networkGame = true;
    theJx.profile->setName("Elevenchars");
    auto* screen = open<multprotocol>(multprotocol::kDialogId);
    ASSERT_NE(screen, nullptr);
    EXPECT_STREQ(multPlayerName, "Elevench") << "the profile name cut to 8";
    EXPECT_EQ(screen->getListed(0).guid, npProviderIpx);
    EXPECT_EQ(screen->getListed(0).text, getString(51));
    int listed = 0;
    while (listed < multprotocol::kConnections && screen->getListed(listed).index >= 0)
        ++listed;
    EXPECT_EQ(listed, 3) << "IPX, TCP/IP and the serial link; no modem";
    // Nothing chosen: no control responds.
    EXPECT_TRUE(screen->getPortCombo()->isLocked());
    EXPECT_TRUE(screen->getAddressField()->isLocked());
    const auto choose = [&](const npGuid& provider) {
        for (int i = 0; i < listed; ++i)
            if (screen->getListed(i).guid == provider)
                screen->getList()->list->setValue(i);
        release(*screen, screen->getList());
    };
    choose(npProviderSerial);
    EXPECT_FALSE(screen->getPortCombo()->isLocked());
    EXPECT_FALSE(screen->getSpeedCombo()->isLocked());
    EXPECT_TRUE(screen->getAddressField()->isLocked());
    EXPECT_EQ(screen->getSpeedCombo()->getValue(), 4) << "115200 bits a second";
    choose(npProviderTcpIp);
    EXPECT_TRUE(screen->getPortCombo()->isLocked());
    EXPECT_FALSE(screen->getAddressField()->isLocked());
    EXPECT_FALSE(screen->getAddressLabel()->isLocked());

    // OK on a provider the network cannot open keeps the screen.
    jxComponant* ok = screen->findComponant(int16_t(36875));
    choose(npProviderIpx);
    EXPECT_EQ(release(*screen, ok), jxcMenu::kNothing);
    EXPECT_EQ(theObjectDialog.menus[multprotocol::kDialogId], screen);
    choose(npProviderSerial);
    EXPECT_EQ(release(*screen, ok), jxcMenu::kNothing);
    // TCP/IP goes on to the session list with the address typed.
    choose(npProviderTcpIp);
    screen->getAddressField()->setText("127.0.0.1");
    screen->getNameField()->setText("Zed");
    EXPECT_EQ(release(*screen, ok), jxcMenu::kClose);
    EXPECT_TRUE(theObjectDialog.isActive(multprotocol::kSessionList));
    EXPECT_EQ(multConnectionGuid, npProviderTcpIp);
    EXPECT_STREQ(networkSystem().getInternetParams(), "127.0.0.1");
    EXPECT_STREQ(multPlayerName, "Zed");
    EXPECT_EQ(networkSystem().getCurrentConnection(), multConnectionIndex);
}

TEST_F(networkScreens, BackShutsTheNetworkDownAndOpensTheMainMenu) {
    ASSERT_TRUE(networkSystem().create(8));
    networkGame = true;
    auto* screen = open<multprotocol>(multprotocol::kDialogId);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(release(*screen, screen->findComponant(int16_t(36899))), jxcMenu::kClose);
    EXPECT_FALSE(networkSystem().isInitialized());
    EXPECT_FALSE(networkGame);
    EXPECT_TRUE(theObjectDialog.isActive(16));
}

TEST_F(networkScreens, TheMapTableListsTheLevelsOfAPlayerCountWhoseFileOpens) {
    addLevel(2, "Two");
    addLevel(4, "Four");
    levelData* gone = addLevel(2, "Gone");
    std::free(gone->fileName);
    gone->fileName = strdup("missing.qlv");
    addLevel(2, "Sand", 0);
    EXPECT_TRUE(multmenu::buildMapTable(2));
    ASSERT_EQ(mapTableCount(), 2);
    EXPECT_EQ(mapTable[0].displayName, "Two");
    EXPECT_EQ(mapTable[1].levelIndex, 3);
    EXPECT_EQ(mapTable[1].terrainName, getString(274));
    EXPECT_NE(mapTable[0].crc, mapTable[1].crc);
    EXPECT_STREQ(mapNames[1], "Sand");
    EXPECT_EQ(mapNames[2], nullptr);
    EXPECT_FALSE(multmenu::buildMapTable(3));
    EXPECT_EQ(mapTableCount(), 0);
    // At most 100 maps: the table's places and the list's end.
    for (int i = 0; i < 110; ++i)
        addLevel(6, ("Six " + std::to_string(i)).c_str());
    EXPECT_TRUE(multmenu::buildMapTable(6));
    EXPECT_EQ(mapTableCount(), 100);
    EXPECT_EQ(mapTable[99].displayName, "Six 99");
    EXPECT_EQ(mapNames[100], nullptr);
}

TEST_F(networkScreens, TheSessionLinesListTheOpenSessionsAndTheirPlayers) {
    netCSystem& net = networkSystem();
    ASSERT_TRUE(jxtest::hostLoopbackSession(net, "Lines"));
    multConnectionIndex = net.getCurrentConnection();
    struct lister : multmenu {
        lister() : multmenu(dInfo(0, 0, 640, 480, 4, 0, 0)) {}
        int32_t sessions() const { return sessionLineCount; }
        int32_t players() const { return playerLineCount; }
        const char* session(int i) const { return sessionLines[i]; }
        const char* playerLine(int i) const { return playerLines[i]; }
    } screen;
    npGuid keep = net.getCurrentSession();
    screen.refreshSessions(keep);
    // The host has joined its own session: its line, no players listed, and the separator.
    ASSERT_GE(screen.sessions(), 1);
    EXPECT_STREQ(screen.session(0), "Lines");
    EXPECT_EQ(screen.sessions(), screen.players()) << "both lists stay aligned";
    EXPECT_EQ(keep, net.getCurrentSession());
    npGuid gone = npNewGuid();
    screen.refreshSessions(gone);
    EXPECT_TRUE(npIsNullGuid(gone)) << "a session that is gone is forgotten";
}

// A joined machine takes the host's set-up into its controls: values outside their ranges (from
// another machine, so outside input) leave the controls as they were.
TEST_F(networkScreens, AJoinedLobbyTakesOnlyTheHostsValuesWithinTheirRanges) {
    addLevel(2, "Pair");
    addLevel(4, "Square");
    netCSystem& net = networkSystem();
    ASSERT_TRUE(jxtest::hostLoopbackSession(net, "Checked"));
    netCSession* s = net.getSessionInfo(net.getCurrentSession());
    ASSERT_NE(s, nullptr);
    // The session's player count goes through the networking library, as a host sets it.
    const auto hostCount = [&](uint32_t count) {
        s->setMaxPlayers(count);
        net.updateHostedSession();
    };
    hostCount(2);
    networkGame = true;
    gameType = 2;
    multSetupGame* lobby = open<multSetupGame>(multSetupGame::kDialogId);
    ASSERT_NE(lobby, nullptr);
    ASSERT_EQ(lobbyPlayerCount, 2);
    ASSERT_EQ(mapTableCount(), 1);
    // From here this machine reads the set-up as a joined one does.
    multIsHost = false;
    const auto received = [&](uint8_t type, uint8_t tech, uint8_t difficulty, uint16_t credits,
                              uint16_t units, const char* map, uint32_t crc) {
        netGameSetup setup = s->getSetupInfo();
        setup.gameType = type;
        setup.maxTech = tech;
        setup.difficulty = difficulty;
        setup.startCredits = credits;
        setup.maxUnits = units;
        copyText(setup.mapName, map, sizeof setup.mapName);
        setup.mapCRC = crc;
        s->updateSetupInfo(setup);
        lobby->applySetup();
    };

    received(1, 7, 2, 500, 40, mapTable[0].fileName.c_str(), mapTable[0].crc);
    EXPECT_EQ(lobby->getGameTypeCombo()->getValue(), 1);
    EXPECT_EQ(lobby->getTechCombo()->getValue(), 6);
    EXPECT_EQ(lobby->getDifficultyCombo()->getValue(), 2);
    EXPECT_STREQ(lobby->getCreditsField()->getText(), "500");
    EXPECT_STREQ(lobby->getUnitsField()->getText(), "40");
    EXPECT_EQ(lobby->getMapCombo()->getValue(), 0);
    EXPECT_STREQ(lobby->getSizeText(), "128 x 64");

    const struct {
        uint8_t type, tech, difficulty;
    } outside[] = {{multSetupGame::kGameTypes, 0, 3}, {255, multSetupGame::kTechLevels + 1, 255}};
    for (const auto& c : outside) {
        received(c.type, c.tech, c.difficulty, 60000, 60000, "Elsewhere", 0);
        EXPECT_EQ(lobby->getGameTypeCombo()->getValue(), 1) << int(c.type);
        EXPECT_EQ(lobby->getTechCombo()->getValue(), 6) << int(c.tech);
        EXPECT_EQ(lobby->getDifficultyCombo()->getValue(), 2) << int(c.difficulty);
        EXPECT_STREQ(lobby->getCreditsField()->getText(), "10000");
        EXPECT_STREQ(lobby->getUnitsField()->getText(), "100");
        // A map this machine lacks: no map, its facts unknown.
        EXPECT_STREQ(lobby->getTerrainText(), "?");
        EXPECT_STREQ(lobby->getSizeText(), "? x ?");
    }

    // A chat line takes 30 characters.
    jxcEditableText* chat = lobby->getChatEntry();
    for (int i = 0; i < 40; ++i)
        chat->typeChar('a' + i % 26);
    EXPECT_EQ(chat->getLength(), multSetupGame::kChatLength);

    // The player count: only the lobby's counts are taken.
    hostCount(5);
    lobby->followHostsSession();
    EXPECT_EQ(lobbyPlayerCount, 2);
    hostCount(4);
    lobby->followHostsSession();
    EXPECT_EQ(lobbyPlayerCount, 4);
    EXPECT_STREQ(mapNames[0], "Square") << "the map table of four";
}

// The chat entry takes a click anywhere on it however many lines the chat list above it holds:
// the list is as high as its lines and, with enough of them, reaches over the entry's top. Each
// line is typed as a player types it, after a click on the entry, and sent with Enter.
TEST_F(networkScreens, AClickOnTheChatEntryTakesTheTypingWhateverTheChatListHolds) {
    addLevel(2, "Pair");
    ASSERT_TRUE(jxtest::hostLoopbackSession(networkSystem(), "Chatty"));
    networkGame = true;
    gameType = 2;
    multSetupGame* lobby = open<multSetupGame>(multSetupGame::kDialogId);
    ASSERT_NE(lobby, nullptr);
    jxcEditableText* entry = lobby->getChatEntry();
    const objpos& corner = entry->layout->position;
    const objsize& size = entry->layout->size;
    // Points of the entry, from its top row (where the list's lines reach) to its bottom.
    const struct {
        float dx, dz;
    } points[] = {{0, 0}, {3, 3}, {size.x - 1, 1}, {size.x / 2, size.z - 1}};
    constexpr int kLines = multSetupGame::kChatLines + int(std::size(points));
    for (int i = 0; i < kLines; ++i) {
        const auto& p = points[i % std::size(points)];
        const objpos at(corner.x + p.dx, 0, corner.z + p.dz);
        const std::string where =
            "line " + std::to_string(i + 1) + " with " + std::to_string(lobby->getChatLineCount()) +
            " listed, clicked at +" + std::to_string(int(p.dx)) + ",+" + std::to_string(int(p.dz));
        theObjectDialog.processInput(at, 0, 1);
        theObjectDialog.processInput(at, 1, 0);
        EXPECT_TRUE(entry->isFocused()) << where;
        const std::string text = "Host line " + std::to_string(i + 1);
        for (char c : text)
            theObjectDialog.typeChar(c);
        theObjectDialog.typeChar(jxcEditableText::kEnter);
        EXPECT_STREQ(entry->getText(), " ") << where << ": the entry is emptied once sent";
        ASSERT_GT(lobby->getChatLineCount(), 0) << where;
        const std::string last = lobby->getChatLine(lobby->getChatLineCount() - 1);
        EXPECT_EQ(last, "Host >  " + text) << where << ": the line sent is the list's last";
    }
    EXPECT_EQ(lobby->getChatLineCount(), multSetupGame::kChatLines);
}

// The skirmish lobby: no networking, one human.
class skirmishLobby : public networkScreens {
  protected:
    void SetUp() override {
        networkScreens::SetUp();
        gameType = 0;
        addLevel(2, "Pair", 3);
        addLevel(3, "Triple");
        addLevel(2, "Other");
    }
    multSetupGame* openLobby() { return open<multSetupGame>(multSetupGame::kDialogId); }
    static void finish(multSetupGame& lobby, jxcEditableText* field, const char* text) {
        field->setText(text);
        lobby.command(jxcMenu::kTextFinished, field, 13, 0);
    }
};

TEST_F(skirmishLobby, TheLimitsHoldAndTheMapShowsItsFacts) {
    multSetupGame* lobby = openLobby();
    ASSERT_NE(lobby, nullptr);
    EXPECT_TRUE(lobby->oneHuman());
    EXPECT_STREQ(lobby->getCreditsField()->getText(), "10000");
    finish(*lobby, lobby->getCreditsField(), "25000");
    EXPECT_STREQ(lobby->getCreditsField()->getText(), "10000");
    finish(*lobby, lobby->getUnitsField(), "250");
    EXPECT_STREQ(lobby->getUnitsField()->getText(), "100");
    finish(*lobby, lobby->getUnitsField(), "60");
    EXPECT_STREQ(lobby->getUnitsField()->getText(), "60");
    // Two maps for two players; the first chosen, its terrain and size shown.
    EXPECT_EQ(lobby->getMapCombo()->getValue(), 0);
    EXPECT_STREQ(lobby->getTerrainText(), getString(277));
    EXPECT_STREQ(lobby->getSizeText(), "128 x 64");
    EXPECT_EQ(selectedMapLevel, 0);
    // The time limit responds for a timed game only.
    EXPECT_TRUE(lobby->getTimeLimitField()->isLocked());
    lobby->getGameTypeCombo()->setValue(multSetupGame::kTimedGame);
    release(*lobby, lobby->getGameTypeCombo());
    EXPECT_FALSE(lobby->getTimeLimitField()->isLocked());
}

TEST_F(skirmishLobby, TheSlotsFollowThePlayerCountAndKeepTheirToggles) {
    multSetupGame* lobby = openLobby();
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->getSlotState(0), multSetupGame::kHuman);
    EXPECT_EQ(lobby->getSlotState(1), multSetupGame::kComputer);
    EXPECT_EQ(lobby->getSlotState(2), multSetupGame::kClosed);
    EXPECT_FALSE(lobby->getSlotCombo(2)->shown);
    // Choosing the second slot makes it the one human.
    release(*lobby, lobby->getSlotCombo(1));
    EXPECT_EQ(lobby->getSlotState(0), multSetupGame::kComputer);
    EXPECT_EQ(lobby->getSlotState(1), multSetupGame::kHuman);
    EXPECT_EQ(skirmishSlotKinds[1], 1);
    // A refresh (the timer) keeps the choice.
    lobby->command(jxcMenu::kTimer, nullptr, 0, 0);
    EXPECT_EQ(lobby->getSlotState(1), multSetupGame::kHuman);
    // Three players: the third slot opens as a computer's; the map table is the three's.
    lobby->getPlayerCountCombo()->setValue(1);
    release(*lobby, lobby->getPlayerCountCombo());
    EXPECT_EQ(lobbyPlayerCount, 3);
    EXPECT_EQ(lobby->getSlotState(2), multSetupGame::kComputer);
    EXPECT_TRUE(lobby->getSlotCombo(2)->shown);
    EXPECT_EQ(lobby->getSlotState(1), multSetupGame::kHuman);
    EXPECT_EQ(mapTableCount(), 1);
    EXPECT_STREQ(mapNames[0], "Triple");
    // Back to two: the third closes with state 0.
    lobby->getPlayerCountCombo()->setValue(0);
    release(*lobby, lobby->getPlayerCountCombo());
    EXPECT_EQ(lobby->getSlotState(2), multSetupGame::kClosed);
    EXPECT_EQ(skirmishSlotKinds[2], 0);
}

TEST_F(skirmishLobby, WithoutAMapTheFactsAreQuestionMarksAndOkDoesNothing) {
    multSetupGame* lobby = openLobby();
    ASSERT_NE(lobby, nullptr);
    // Four players: no map.
    lobby->getPlayerCountCombo()->setValue(2);
    release(*lobby, lobby->getPlayerCountCombo());
    EXPECT_STREQ(lobby->getTerrainText(), "?");
    EXPECT_STREQ(lobby->getSizeText(), "? x ?");
    EXPECT_EQ(release(*lobby, lobby->findComponant(int16_t(36875))), jxcMenu::kNothing);
    EXPECT_FALSE(gameInProgress);
}

TEST_F(skirmishLobby, OkStartsTheChosenLevelWithTheLobbysSettings) {
    multSetupGame* lobby = openLobby();
    ASSERT_NE(lobby, nullptr);
    finish(*lobby, lobby->getCreditsField(), "7500");
    finish(*lobby, lobby->getUnitsField(), "40");
    lobby->getTechCombo()->setValue(5);
    lobby->getDifficultyCombo()->setValue(2);
    lobby->getMapCombo()->setValue(1);
    release(*lobby, lobby->getMapCombo());
    EXPECT_EQ(selectedMapLevel, 2);
    EXPECT_EQ(release(*lobby, lobby->findComponant(int16_t(36875))), jxcMenu::kClose);
    EXPECT_EQ(lobbyStartCredits, 7500);
    EXPECT_EQ(lobbyMaxUnits, 40);
    EXPECT_EQ(lobbyTechLevel, 6);
    EXPECT_EQ(lobbyDifficulty, 2);
    EXPECT_EQ(skirmishSlotKinds[0], 1);
    EXPECT_EQ(skirmishSlotKinds[1], 2);
    EXPECT_EQ(campaignLevelIndex, 2) << "the chosen map's level started";
    theJx.endGame();
}

} // namespace
