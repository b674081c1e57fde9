// The session list against sessions on the loopback: its layout, Join greyed unless the chosen
// session has room, Refresh keeping the chosen session, Host and Join going on to the lobby with
// the session's facts, a failed join, a host that never sends its set-up, and Back.
#include "gui/multselect.h"

#include "gui/camplayer.h"
#include "gui/jxcbutton.h"
#include "gui/jxctext.h"
#include "gui/jxctextlist.h"
#include "gui/multsetupgame.h"
#include "gui/objectdialog.h"
#include "gui/selectgame.h"
#include "gui/tests/captions.h"
#include "ingame/ingamemessage.h"
#include "netconnection.h"
#include "netsession.h"
#include "netsystem.h"
#include "npinterface.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "shell/textstrings.h"
#include "tests/support/answeringbox.h"
#include "tests/support/frontend.h"
#include "tests/support/loopbacksession.h"
#include "tests/support/testscreens.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "oxlockstep.h"

namespace {

// Drives the session list screen the way a player would, with real network traffic between two
// systems in one process. The fixture leaves the globals as they stand once TCP has been chosen;
// networkSystem() is the machine the screen runs on and hostNet is the other machine. A test puts
// levels and a session in place, opens the screen, sends it release commands, and then checks the
// answer, the globals, the open dialogs and the network state. Sessions have to be hosted before
// the screen opens or before a Refresh, because the tests look for them in the lines it has read
// by then.
class sessionList : public jxtest::FrontEndTest {
  protected:
    // The base fixture goes first. The globals that Host and Join write get starting values that
    // differ from the expected ones (gameType 0 against 2, returnDialogId 16, nextDialogId 0
    // against 19), so a passing check shows that the screen wrote them.
    void SetUp() override {
        FrontEndTest::SetUp();
        ASSERT_TRUE(
            reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
        jxtest::useTestScreens().real.insert(multselect::kDialogId);
        jxtest::useAnsweringBox();
        GAME_STATE = GAME_FRONTEND;
        theJx.profile = new camPlayer();
        gameType = 0;
        multIsHost = false;
        returnDialogId = 16;
        nextDialogId = 0;
        std::strcpy(multPlayerName, "Joiner");
        networkGame = true;
        ASSERT_TRUE(chooseTcp(networkSystem()));
    }
    // Dialogs close while both networks and the profile still exist, and the base fixture is torn
    // down last. The profile pointer is cleared after the delete so that nothing later finds a
    // dangling one.
    void TearDown() override {
        theObjectDialog.closeAll();
        networkSystem().destroy();
        hostNet.destroy();
        networkGame = false;
        multmenu::freeMapTable();
        delete theJx.profile;
        theJx.profile = nullptr;
        theJx.clearLevelList();
        FrontEndTest::TearDown();
    }
    // The system on the TCP provider over the loopback, as the connection choice leaves it.
    static bool chooseTcp(netCSystem& s) {
        // Creates the system only when needed, so the same helper serves a fresh local system, the
        // one SetUp starts with, and one that a test has just destroyed.
        if (!s.isInitialized() && !s.create(8))
            return false;
        if (s.enumerateConnections() != npOk)
            return false;
        for (int i = 0; i < s.getNumConnections(); ++i)
            if (s.getConnectionInfo(i)->getGuid() == npProviderTcpIp) {
                // The choice is recorded both in the system and in the two globals; the globals
                // are written even when s is not networkSystem().
                s.setCurrentConnection(i);
                multConnectionIndex = i;
                multConnectionGuid = npProviderTcpIp;
            }
        s.setInternetParams("");
        return true;
    }
    // Uses EXPECT because a gtest ASSERT cannot return from a function that gives a value. A
    // dialog of another class comes back as null from the cast, so callers check the pointer
    // before using it.
    multselect* open() {
        EXPECT_TRUE(theObjectDialog.openDialog(multselect::kDialogId, 0, 0x15, false));
        return dynamic_cast<multselect*>(theObjectDialog.menus[multselect::kDialogId]);
    }
    // Sends the command of a let-go button straight to the screen, without mouse input, and
    // returns the screen's answer. The lookup takes a signed id, so one above 32767 is passed by
    // its bit pattern: 36899 becomes -28637.
    static int32_t release(jxcMenu& screen, uint16_t id) {
        return screen.command(jxcMenu::kRelease, screen.findComponant(int16_t(id)), 0, 1);
    }
    // The draw comes first because it brings the button's state up to date; without it, a change
    // made directly to the session would not show. The mask leaves the other state flags out of
    // the answer.
    static bool joinGreyed(multselect& screen) {
        screen.draw(0);
        return (screen.getJoinButton()->state & jxComponant::kDisabled) != 0;
    }
    // The line of the session of that name; -1 when it is not listed.
    static int32_t lineOf(const multselect& screen, const char* name) {
        // The match is exact and the first one wins. The index found is the same number that
        // setValue takes to choose the line.
        for (int32_t i = 0; i < screen.getSessionLineCount(); ++i)
            if (std::strcmp(screen.getSessionLine(i), name) == 0)
                return i;
        return -1;
    }
    levelData* addLevel(int32_t players, const char* title) {
        auto* level = new levelData();
        // The count before the add numbers the file, so successive levels get map0.qlv, map1.qlv
        // and so on, and do not overwrite one another.
        const std::string file = "map" + std::to_string(theJx.levels.count) + ".qlv";
        oxtest::writeBytes(dir / file, std::string("level ") + title);
        level->prepare(file.c_str());
        std::strncpy(level->title, title, kLevelTextSize - 1);
        // The player count decides which map table the level belongs to: a table for two players
        // leaves out a level for four.
        level->maxPlayers = players;
        level->valid = true;
        level->mapWidth = 128;
        level->mapHeight = 64;
        theJx.levels.add(level);
        return level;
    }
    // The loopback host's session "Setup" for that many players on that map, chosen on the list
    // and joined: the Join's answer.
    int32_t joinHostedSession(uint32_t players, const char* mapName) {
        // Every step that fails gives -1, which the callers' comparison with kClose then reports.
        if (!jxtest::hostLoopbackSession(hostNet, "Setup"))
            return -1;
        netCSession* hosted = hostNet.getSessionInfo(hostNet.getCurrentSession());
        if (!hosted)
            return -1;
        // The facts are set and published before the screen opens, so that the list it reads
        // already carries them.
        hosted->setMaxPlayers(players);
        hosted->setMapName(mapName);
        hostNet.updateHostedSession();
        multselect* screen = open();
        const int32_t line = screen ? lineOf(*screen, "Setup") : -1;
        if (line < 0)
            return -1;
        screen->getSessionList()->setValue(line);
        return release(*screen, multselect::kJoinButton);
    }
    // Declared before hostNet, so it is constructed first and destroyed after it.
    jxtest::loopbackNetwork loopback;
    netCSystem hostNet;
};

TEST_F(sessionList, WithoutSessionsTheListsAreEmptyAndJoinIsGreyed) {
    multselect* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(jxtest::emptyCaptions(*screen), std::vector<int32_t>{});
    EXPECT_EQ(screen->getSessionLineCount(), 0);
    EXPECT_EQ(screen->getSessionList()->selected, -1);
    EXPECT_TRUE(joinGreyed(*screen));
    // One expected button: its id, its x position and the number of its caption in the string
    // table.
    struct placed {
        uint16_t id;
        float x;
        JXSTRING_TYPE text;
    };
    // The four buttons stand in one row, so z is the same for all and only x differs.
    for (const placed& p :
         {placed{36899, 424, 59}, placed{multselect::kRefreshButton, 150, 578},
          placed{multselect::kHostButton, 240, 12}, placed{multselect::kJoinButton, 332, 13}}) {
        auto* button = dynamic_cast<jxcPlasmaButton*>(screen->findComponant(int16_t(p.id)));
        ASSERT_NE(button, nullptr) << p.id;
        EXPECT_FLOAT_EQ(button->layout->position.x, p.x) << p.id;
        EXPECT_FLOAT_EQ(button->layout->position.z, 392) << p.id;
        EXPECT_STREQ(button->getText(), getString(p.text)) << p.id;
    }
    EXPECT_STREQ(screen->getSessionList()->getLabel()->text, getString(3));
    EXPECT_STREQ(screen->getPlayerList()->getLabel()->text, getString(4));
    EXPECT_FALSE(screen->getPlayerList()->highlight) << "players cannot be chosen";
    // Join without a chosen line does nothing.
    EXPECT_EQ(release(*screen, multselect::kJoinButton), jxcMenu::kNothing);
    EXPECT_EQ(theObjectDialog.menus[multselect::kDialogId], screen);
}

TEST_F(sessionList, JoinIsGreyedUnlessTheChosenSessionHasRoomAndRefreshKeepsIt) {
    ASSERT_TRUE(jxtest::hostLoopbackSession(hostNet, "Room"));
    multselect* screen = open();
    ASSERT_NE(screen, nullptr);
    const int32_t line = lineOf(*screen, "Room");
    ASSERT_GE(line, 0);
    screen->getSessionList()->setValue(line);
    EXPECT_EQ(release(*screen, multselect::kSessionListId), jxcMenu::kNothing);
    // This is the joining machine's own record of the session, so the values set below reach the
    // next draw without any network traffic.
    netCSession* s = networkSystem().getSessionInfo(screen->selectedSession());
    ASSERT_NE(s, nullptr);
    // One player of two leaves room and two of two is full. A maximum of 0 means no limit, so five
    // players still leave Join open. Four of three is greyed as well, so the rule has to be "at
    // least the maximum", not "equal to it".
    const struct {
        uint32_t max, current;
        bool greyed;
    } cases[] = {{2, 1, false}, {2, 2, true}, {0, 5, false}, {3, 4, true}};
    for (const auto& c : cases) {
        s->setMaxPlayers(c.max);
        s->setCurrentPlayers(c.current);
        EXPECT_EQ(joinGreyed(*screen), c.greyed) << c.max << " " << c.current;
    }
    // A separator line stands for no session.
    screen->getSessionList()->setValue(screen->getSessionLineCount() - 1);
    EXPECT_TRUE(joinGreyed(*screen));
    screen->getSessionList()->setValue(line);

    // The session is remembered by its guid, since a refresh may put it on another line; the line
    // is looked up again for the comparison below.
    const npGuid chosen = screen->selectedSession();
    release(*screen, multselect::kRefreshButton);
    EXPECT_EQ(screen->selectedSession(), chosen);
    EXPECT_EQ(screen->getSessionList()->selected, lineOf(*screen, "Room"));
    // The host goes: the next refresh forgets the session.
    hostNet.destroy();
    // The session need not vanish at the first refresh, so the list is refreshed every 50 ms for
    // up to ten seconds. The checks after the loop report a session that stayed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (lineOf(*screen, "Room") >= 0 && std::chrono::steady_clock::now() < deadline) {
        release(*screen, multselect::kRefreshButton);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(lineOf(*screen, "Room"), -1);
    EXPECT_EQ(screen->getSessionList()->selected, -1);
    EXPECT_TRUE(joinGreyed(*screen));
}

TEST_F(sessionList, HostMakesASessionOfTwoOnTheFirstMapAndOpensTheLobby) {
    // The level for four comes first on purpose: the first map for two is then not simply the
    // first level, and the table must hold 2 of the 3 levels with "Pair" at index 0.
    addLevel(4, "Four");
    addLevel(2, "Pair");
    addLevel(2, "Other");
    multselect* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(release(*screen, multselect::kHostButton), jxcMenu::kClose);
    netCSystem& net = networkSystem();
    EXPECT_TRUE(net.amIHost());
    const netCSession* s = net.getSessionInfo(net.getCurrentSession());
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->getGameName(), "My Game");
    EXPECT_EQ(s->getMaxPlayers(), 2u);
    ASSERT_EQ(mapTableCount(), 2);
    EXPECT_EQ(mapTable[0].displayName, "Pair");
    // The session carries the map's file name, not the display name checked above.
    EXPECT_STREQ(s->getMapName(), mapTable[0].fileName.c_str());
    EXPECT_EQ(gameType, 2);
    EXPECT_TRUE(multIsHost);
    EXPECT_EQ(returnDialogId, multselect::kDialogId);
    EXPECT_EQ(nextDialogId, 19);
    EXPECT_TRUE(theObjectDialog.isActive(multselect::kLobby));
}

// A machine that joins the session made by Host is listed on the host as a human player under
// the name it joined with (what the lobby's slots show), also when both players kept the same
// name.
TEST_F(sessionList, TheHostListsAMachineThatJoinsItsSession) {
    addLevel(2, "Pair");
    struct names {
        const char* host;
        const char* joiner;
    };
    for (const names& c : {names{"Hoster", "Guest"}, names{"ndemo", "ndemo"}}) {
        SCOPED_TRACE(std::string(c.host) + " and " + c.joiner);
        std::strcpy(multPlayerName, c.host);
        multselect* screen = open();
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(release(*screen, multselect::kHostButton), jxcMenu::kClose);
        netCSystem& net = networkSystem();
        ASSERT_TRUE(net.amIHost());
        // Here hostNet plays the joining machine, and the screen's own system is the host.
        ASSERT_TRUE(jxtest::joinLoopbackSessionWithin(hostNet, c.joiner, 10));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The host may list the newcomer a little after the join has succeeded on the other side,
        // so its count is polled.
        while (net.getNumPlayers() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(net.getNumPlayers(), 2);
        EXPECT_EQ(net.getNumHumanPlayers(), 2);
        EXPECT_STREQ(net.getPlayer(0)->getName(), c.host);
        EXPECT_STREQ(net.getPlayer(1)->getName(), c.joiner);
        // With equal names only the id tells the two players apart, so this check shows that the
        // second entry really is the joiner.
        EXPECT_EQ(net.getPlayer(1)->getId(), hostNet.getMyId());
        // Both machines are left, so that the next case hosts anew.
        theObjectDialog.closeAll();
        hostNet.destroy();
        net.destroy();
        ASSERT_TRUE(chooseTcp(net));
    }
}

TEST_F(sessionList, AHostThatCannotBeMadeKeepsTheScreen) {
    multselect* screen = open();
    ASSERT_NE(screen, nullptr);
    // Replaces the index that chooseTcp recorded, so that hosting fails; the next SetUp records it
    // anew.
    multConnectionIndex = 99;
    release(*screen, multselect::kHostButton);
    EXPECT_EQ(theObjectDialog.menus[multselect::kDialogId], screen);
    EXPECT_FALSE(networkSystem().amIHost());
    EXPECT_EQ(theObjectDialog.menus[multselect::kLobby], nullptr);
}

TEST_F(sessionList, JoinWaitsForTheHostsSetUpAndTakesItsMap) {
    addLevel(2, "Pair");
    addLevel(2, "Chosen");
    // Built here only to learn a map's file name and level index before the join.
    ASSERT_TRUE(multmenu::buildMapTable(2));
    // A copy, so the expected values hold even if joining rebuilds the global table. The second
    // map is taken because a selection left on the first would otherwise pass.
    const mapRecord chosen = mapTable[1];
    EXPECT_EQ(joinHostedSession(2, chosen.fileName.c_str()), jxcMenu::kClose);
    EXPECT_FALSE(networkSystem().canIHostOrJoin()) << "in the session";
    EXPECT_FALSE(networkSystem().amIHost());
    EXPECT_EQ(selectedMapLevel, chosen.levelIndex);
    EXPECT_EQ(gameType, 2);
    EXPECT_FALSE(multIsHost);
    EXPECT_EQ(returnDialogId, multselect::kDialogId);
    EXPECT_EQ(nextDialogId, 19);
    EXPECT_TRUE(theObjectDialog.isActive(multselect::kLobby));
}

// A machine that joins while the host's player count has no map: its lobby's OK stays greyed,
// even before the lobby's first command (which may come a hundred frames later), until the host
// chooses a count and a map the joiner can play; then a press makes its player ready at the host.
TEST_F(sessionList, AJoinersOkRespondsOnlyOnceTheHostsMapIsKnownAndThenMakesItsPlayerReady) {
    // Must come before the join, which opens the lobby; the cast to multSetupGame below needs the
    // real screen.
    jxtest::useTestScreens().real.insert(multSetupGame::kDialogId);
    // The only level is for four players, so a session of two has no map this machine could play.
    addLevel(4, "Quad");
    ASSERT_TRUE(multmenu::buildMapTable(4));
    const mapRecord quad = mapTable[0];
    ASSERT_EQ(joinHostedSession(2, ""), jxcMenu::kClose);
    netCSession* hosted = hostNet.getSessionInfo(hostNet.getCurrentSession());
    ASSERT_NE(hosted, nullptr);
    auto* lobby = dynamic_cast<multSetupGame*>(theObjectDialog.menus[multSetupGame::kDialogId]);
    ASSERT_NE(lobby, nullptr);
    ASSERT_NE(lobby->getOkButton(), nullptr);
    const auto okGreyed = [&] {
        lobby->draw(0);
        return (lobby->getOkButton()->state & jxComponant::kDisabled) != 0;
    };
    EXPECT_TRUE(okGreyed()) << "no map of two players: a press would do nothing";

    // Count, map name and CRC are all set before the session is published and the set-up is sent,
    // so the joiner gets facts that belong together.
    hosted->setMaxPlayers(4);
    hosted->setMapName(quad.fileName.c_str());
    hosted->setMapCRC(quad.crc);
    hostNet.updateHostedSession();
    hostNet.sendGameSetupInfo(false);
    jxComponant* timer = lobby->findComponant(int16_t(multSetupGame::kChatList));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (okGreyed() && std::chrono::steady_clock::now() < deadline) {
        // No frame loop runs in the test, so the lobby's timer command is sent by hand, with the
        // chat list as its component, until OK is no longer greyed.
        lobby->command(jxcMenu::kTimer, timer, 0, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(okGreyed()) << "the host's map of four players came";
    lobby->command(jxcMenu::kRelease, lobby->getOkButton(), 0, 1);
    netCPlayer* me = networkSystem().getMyPlayer();
    ASSERT_NE(me, nullptr);
    EXPECT_TRUE(me->isReady());
    // The joiner's own flag is set at once, but the host learns of it over the network. The
    // deadline is the one from the first wait, so both share the same ten seconds.
    while (!hostNet.allPlayersReadyExceptMe() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(hostNet.allPlayersReadyExceptMe()) << "the host heard the joiner ready";
}

// A host that answers nothing: the wait ends after its time, the player is told, the session is
// left and the list is read again.
TEST_F(sessionList, AHostThatNeverSendsItsSetUpIsToldAndTheListRefreshed) {
    // A passing system used only to obtain the TCP provider's address; the bytes are kept in the
    // vector, so it can be destroyed before they are used.
    netCSystem addressMaker;
    ASSERT_TRUE(chooseTcp(addressMaker));
    std::vector<uint8_t> address;
    ASSERT_EQ(addressMaker.createServiceProviderAddress(nullptr, address), npOk);
    addressMaker.destroy();
    // The session is opened on the bare interface instead of a netCSystem, so it can be listed and
    // joined while no game code behind it sends a set-up.
    npInterface silent;
    ASSERT_EQ(silent.initializeConnection(address.data(), uint32_t(address.size())), npOk);
    npSessionDesc desc;
    netCSession(npGuid(), "Silent").copyTo(desc);
    // Set after copyTo, which fills the description, so that the value stays and Join finds room.
    desc.maxPlayers = 2;
    ASSERT_EQ(silent.open(desc, npOpenCreate), npOk);
    npPlayerId id = 0;
    npReceiveSignal nothing;
    // The callback does nothing, so messages that arrive for this player are neither read nor
    // answered.
    nothing.fire = [](void*) {};
    ASSERT_EQ(silent.createPlayer(id, "Host", nothing, npPlayerServer), npOk);

    multselect* screen = open();
    ASSERT_NE(screen, nullptr);
    const int32_t line = lineOf(*screen, "Silent");
    ASSERT_GE(line, 0);
    screen->getSessionList()->setValue(line);
    // The answer is queued beforehand because the message box is shown and answered inside the
    // release call.
    jxtest::queueAnswers({ingameMessage::kButtonA});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(release(*screen, multselect::kJoinButton), jxcMenu::kNothing);
    const auto waited = std::chrono::steady_clock::now() - start;
    // Only a lower bound: it shows that the screen waited its full time and did not give up at
    // once, and a slow machine cannot break it.
    EXPECT_GE(waited, std::chrono::milliseconds(multselect::kSetupWaitMs));
    // Stops the test here if no question was asked, since the next check reads the first entry.
    ASSERT_EQ(jxtest::questionsAsked().size(), 1u);
    EXPECT_NE(jxtest::questionsAsked()[0].find(getString(739)), std::string::npos);
    EXPECT_EQ(theObjectDialog.menus[multselect::kDialogId], screen);
    EXPECT_EQ(theObjectDialog.menus[multselect::kLobby], nullptr);
    EXPECT_TRUE(networkSystem().canIHostOrJoin()) << "the session was left";
    EXPECT_EQ(screen->getSessionList()->selected, -1);
    silent.close();
}

TEST_F(sessionList, BackMakesTheNetworkAnewAndOpensTheConnectionChoice) {
    // The loopback host makes the system anew.
    networkSystem().destroy();
    ASSERT_TRUE(jxtest::hostLoopbackSession(networkSystem(), "Mine"));
    multselect* screen = open();
    ASSERT_NE(screen, nullptr);
    // 36899 is the button at x 424 in the layout test.
    EXPECT_EQ(release(*screen, 36899), jxcMenu::kClose);
    // Together these three show that the system was made again and not merely shut down: it is
    // initialised, hosts nothing, and is free to host or join.
    EXPECT_TRUE(networkSystem().isInitialized());
    EXPECT_FALSE(networkSystem().amIHost()) << "the hosted session is gone";
    EXPECT_TRUE(networkSystem().canIHostOrJoin());
    EXPECT_TRUE(theObjectDialog.isActive(multselect::kConnectionChoice));
}

} // namespace
