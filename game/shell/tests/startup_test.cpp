// The program's start-up and shut-down on the staged data: the steps' calls in order, the
// profile and high-score cases, each failure's box and result, the screen saver given back on
// every way out, the command words, the scramble switch and the single instance.
#include "gui/camplayer.h"
#include "gui/gameoptions.h"
#include "gui/objectdialog.h"
#include "ingame/kbx.h"
#include "ingame/mousex.h"
#include "neterror.h"
#include "netsystem.h"
#include "oxfile.h"
#include "shell/jx.h"
#include "shell/startup.h"
#include "shell/textstrings.h"
#include "tests/support/journal.h"
#include "tests/support/testscreens.h"
#include "testutil.h"
#include "winevent.h"
#include "winmessagebox.h"
#include "winwindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

// The mouse device as the main menu found it.
struct mouseSeen {
    bool made = false;
    mouseRect pointClamp, absoluteClamp;
    uint8_t bufferedButtons = 0, bufferedMotion = 0;
    mouseSeen& operator=(const mousex& m) {
        made = m.device != nullptr;
        pointClamp = m.pointClamp;
        absoluteClamp = m.absoluteClamp;
        bufferedButtons = m.bufferedButtons;
        bufferedMotion = m.bufferedMotion;
        return *this;
    }
};
mouseSeen mouseWhileRunning;
// The keyboard device's buffer as the main menu found it (0: no device).
int32_t keyboardBufferWhileRunning = 0;

class startUp : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        oxtest::GameRootTest::SetUp();
        jxtest::useTestScreens();
        ASSERT_TRUE(winInitVideo());
        winEvent event;
        while (winPeekEvent(&event, true)) {
        }
        winTestResetBoxes();
        saverBefore = winIsScreenSaverEnabled();
        winSetScreenSaverEnabled(true);
        passes = 0;
        closeAfter = 30;
        registerWrittenFiles();
        // The settings exist: no set-up program is started.
        std::filesystem::create_directories(home / "bin");
        std::ofstream(home / "bin" / "options.qed") << "options ( rotatespeed ( 5.5 ) )\n";
        // The passes are counted from the main menu on (the splash pictures pump too).
        winSetPumpHook(
            [](void*) {
                if (!theObjectDialog.menus[DIALOG_MAIN_MENU])
                    return;
                if (passes == 0) {
                    mouseWhileRunning = mousex::global();
                    keyboardBufferWhileRunning =
                        keyboardDevice.device ? keyboardDevice.bufferSize : 0;
                }
                if (++passes % closeAfter == 0)
                    winPostMessage(nullptr, kCloseMessage, 0, 0);
            },
            nullptr);
    }
    void TearDown() override {
        winSetPumpHook(nullptr, nullptr);
        winSetScreenSaverEnabled(saverBefore);
        winTestResetBoxes();
        unsetenv("JX_LOBBY_SETTINGS");
        oxCFile::setEncryption(false);
        oxtest::GameRootTest::TearDown();
    }

    // The start-up's calls as the journal noted them, without their arguments' details.
    static bool calledInOrder(const std::vector<std::string>& wanted) {
        size_t next = 0;
        for (const std::string& entry : jxtest::journal())
            if (next < wanted.size() && entry.rfind(wanted[next], 0) == 0)
                ++next;
        return next == wanted.size();
    }

    static inline int passes = 0;
    static inline int closeAfter = 30;
    bool saverBefore = true;
};

TEST_F(startUp, StartsEveryServiceInOrderRunsTheMenusAndShutsDownOnClose) {
    // The user's high scores: read at start, written back at shut-down.
    std::ofstream(home / "bin" / "hiscores.qed") << "table ( entry ( level ( 7 ) score ( 4242 ) "
                                                    "name ( \"Ada\" ) ) )\n";
    // A profile of the user's.
    {
        oxCFile::addPath("..\\Symbols");
        camPlayer kim;
        kim.setName("Kim");
        kim.setLevelReached(4);
        kim.setDifficulty(2);
        campaignLevel = 3;
        ASSERT_TRUE(kim.save());
        campaignLevel = 0;
    }
    EXPECT_EQ(theJx.run("", 1), 0);
    EXPECT_TRUE(calledInOrder({
        // The loop: the first tick opens the main menu, the next ones run it.
        "testScreen::draw 16 9",
    })) << ::testing::PrintToString(jxtest::journal());
    // The mouse ran buffered, the pointer clamped to the 640 x 480 base and the buffered
    // position to the window's frame; it was released at shut-down.
    EXPECT_TRUE(mouseWhileRunning.made);
    EXPECT_EQ(mouseWhileRunning.pointClamp, (mouseRect{0, 0, 640, 480}));
    EXPECT_EQ(mouseWhileRunning.absoluteClamp, (mouseRect{0, 0, 960, 720}));
    EXPECT_EQ(mouseWhileRunning.bufferedButtons, 1);
    EXPECT_EQ(mouseWhileRunning.bufferedMotion, 1);
    EXPECT_EQ(mousex::global().device, nullptr);
    // The keyboard ran with its buffer of 64 and was released at shut-down.
    EXPECT_EQ(keyboardBufferWhileRunning, 64);
    EXPECT_EQ(keyboardDevice.device, nullptr);
    // A profile existed: none is made, and it gave the game its progress and difficulty.
    EXPECT_FALSE(std::filesystem::exists(home / "bin" / "ndemo.qcm"));
    EXPECT_EQ(campaignLevelReached, 4);
    EXPECT_EQ(campaignLevel, 3);
    EXPECT_EQ(campaignDifficulty, 2);
    // The settings were read at the start and written at shut-down.
    const std::string options = oxtest::readBytes(home / "bin" / "options.qed");
    EXPECT_NE(options.find("5.5000000000"), std::string::npos) << options;
    // The high scores came back through the table.
    const std::string scores = oxtest::readBytes(home / "bin" / "hiscores.qed");
    EXPECT_NE(scores.find("\"Ada\""), std::string::npos) << scores;
    EXPECT_NE(scores.find("4242"), std::string::npos) << scores;
    EXPECT_EQ(gameType, 1);
    // The screens' texts were read at the start.
    EXPECT_STREQ(getString(270), "Main Menu");
    EXPECT_EQ(GAME_STATE, GAME_FRONTEND);
    EXPECT_EQ(winGetMainWindow(), nullptr);
    EXPECT_EQ(theJx.settings, nullptr);
    EXPECT_TRUE(winIsScreenSaverEnabled());
    EXPECT_TRUE(std::filesystem::is_directory(home / "savegames"));
}

TEST_F(startUp, WithoutAProfileNdemoIsMadeAndMissingHighScoresAreWritten) {
    // The menus' first frame finds the high-score file written.
    static bool writtenAtMenus = false;
    static std::filesystem::path scoreFile;
    writtenAtMenus = false;
    scoreFile = home / "bin" / "hiscores.qed";
    winSetPumpHook(
        [](void* file) {
            if (!theObjectDialog.menus[DIALOG_MAIN_MENU])
                return;
            if (passes++ == 0)
                writtenAtMenus =
                    std::filesystem::exists(*static_cast<std::filesystem::path*>(file));
            if (passes % closeAfter == 0)
                winPostMessage(nullptr, kCloseMessage, 0, 0);
        },
        &scoreFile);
    EXPECT_EQ(theJx.run("", 1), 0);
    EXPECT_TRUE(std::filesystem::exists(home / "bin" / "ndemo.qcm"));
    EXPECT_TRUE(std::filesystem::is_directory(home / "savegames" / "ndemo"));
    EXPECT_TRUE(writtenAtMenus);
    EXPECT_EQ(campaignLevelReached, 1);
    EXPECT_EQ(campaignLevel, 0);
    EXPECT_EQ(campaignDifficulty, 1);
}

TEST_F(startUp, FailuresShowTheirBoxAndEndWithTheirResult) {
    const std::filesystem::path badLobby = home / "lobby.txt";
    std::ofstream(badLobby) << "this is not a lobby's settings\n";
    const std::filesystem::path noModules = home / "nomodules";
    std::filesystem::create_directories(noModules);
    const std::string modules = std::getenv("JX_MODULE_DIR") ? std::getenv("JX_MODULE_DIR") : "";
    const struct {
        const char* commandLine;
        const char* lobby;
        bool noDisplay;
        int result;
        const char* box;
        const char* caption;
    } cases[] = {
        // "launch" anywhere in the line, even inside a word.
        {"-relaunch", badLobby.c_str(), false, 1, "Lobby Launch Failed", "Error"},
        {"", nullptr, true, -1, "No DirectX compatible display found", nullptr},
    };
    for (const auto& c : cases) {
        winTestResetBoxes();
        if (c.lobby)
            setenv("JX_LOBBY_SETTINGS", c.lobby, 1);
        if (c.noDisplay)
            setenv("JX_MODULE_DIR", noModules.c_str(), 1);
        winSetScreenSaverEnabled(true);
        EXPECT_EQ(theJx.run(c.commandLine, 1), c.result) << c.commandLine;
        EXPECT_GE(winTestBoxCount(), 1) << c.commandLine;
        EXPECT_STREQ(winTestLastBoxText(), c.box);
        if (c.caption)
            EXPECT_STREQ(winTestLastBoxCaption(), c.caption);
        // Every way out after the screen saver was switched off switches it on again.
        EXPECT_TRUE(winIsScreenSaverEnabled()) << c.commandLine;
        unsetenv("JX_LOBBY_SETTINGS");
        setenv("JX_MODULE_DIR", modules.c_str(), 1);
        winDestroy(winGetMainWindow());
        mainWindow = nullptr;
    }
}

TEST_F(startUp, TheLogWordIsCaseSensitive) {
    ASSERT_FALSE(netCSystem::isLogEnabled());
    EXPECT_EQ(theJx.run("LOG", 1), 0);
    EXPECT_FALSE(netCSystem::isLogEnabled());
    // Turned on, the log stays on for the rest of the process: the last case of this program.
    EXPECT_EQ(theJx.run("-catalog", 1), 0);
    EXPECT_TRUE(netCSystem::isLogEnabled());
}

TEST_F(startUp, TheSymbolHeaderSaysWhetherDataFilesAreScrambled) {
    std::filesystem::remove(root / "Symbols");
    std::filesystem::create_directories(root / "Symbols");
    oxCFile::resetPaths();
    oxCFile::addPath("..\\Symbols");
    const struct {
        const char* content; // null: no header
        bool scrambled;
    } cases[] = {
        {nullptr, false},
        {"// symbols\n", false},
        {"#define x 1\n", true},
        {"", true},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(root / "Symbols" / "oxc_symbols.h");
        if (c.content)
            std::ofstream(root / "Symbols" / "oxc_symbols.h", std::ios::binary) << c.content;
        oxCFile::setEncryption(false);
        chooseScrambling();
        EXPECT_EQ(oxCFile::useEncryption(), c.scrambled) << (c.content ? c.content : "(none)");
    }
}

TEST_F(startUp, ASecondStartEndsAtOnceWithoutAWindow) {
    // Another process holds the lock.
    const std::filesystem::path lockFile = home / (std::string(kInstanceLockName) + ".lock");
    const int other = ::open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    char program[] = "jx";
    char* argv[] = {program, nullptr};
    EXPECT_EQ(jxMain(1, argv), 0);
    EXPECT_EQ(winGetMainWindow(), nullptr);
    EXPECT_TRUE(jxtest::journal().empty()) << ::testing::PrintToString(jxtest::journal());
    ::close(other);
}

} // namespace
