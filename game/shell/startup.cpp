// The program's start-up: the entry (single instance, the program's folder, the files it
// writes), then cJx::run, which brings every service up in a fixed order, runs the message loop
// and takes everything down again.
#include "shell/startup.h"

#include "audio/music.h"
#include "audio/sfxtable.h"
#include "audio/soundsystem.h"
#include "catalogue/options.h"
#include "gui/camplayer.h"
#include "gui/gameoptions.h"
#include "ingame/keys.h"
#include "ingame/mouse3d.h"
#include "ingame/mousex.h"
#include "ingame/userinterface.h"
#include "neterror.h"
#include "netsystem.h"
#include "npconfig.h"
#include "oxfile.h"
#include "oxrendercontext.h"
#include "players/gameplayers.h"
#include "players/hiscores.h"
#include "players/teams.h"
#include "shell/c3dengine.h"
#include "shell/crash.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "shell/trace.h"
#include "shell/wininit.h"
#include "sysinstance.h"
#include "syspath.h"
#include "winmessagebox.h"
#include "winwindow.h"
#include "world/objecthandler.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "oxlockstep.h"

namespace {

constexpr const char* kProgramName = "Jx Amber Legion Demo   Version 12:35:30 Jun  1 2001";
constexpr const char* kLogFileName = "c:\\jx.log";
constexpr const char* kDumpFileName = "c:\\jx.dmp";
constexpr const char* kEngineSymbols = "oxc_symbols.h";

// What the game writes; everything else is read from the game root only.
constexpr const char* kWrittenFiles[] = {
    "..\\savegames\\",
    // The campaign profiles, in the working folder.
    "*.qcm",
    "options.qed",
    "jxgame.opt",
    "hiscores.qed",
};

// How long the start-up waits for its window to come to the front before it goes on.
constexpr auto kForegroundWait = std::chrono::seconds(3);

void showFailure(const char* text, const char* caption) {
    winMessageBox(mainWindow, text, caption, winBoxOk, winIconNone);
}

// The screen saver is switched off while the program runs and on again on every way out.
class screenSaverSwitch {
  public:
    screenSaverSwitch() : wasEnabled(winIsScreenSaverEnabled()) {
        if (wasEnabled)
            winSetScreenSaverEnabled(false);
    }
    ~screenSaverSwitch() {
        if (wasEnabled)
            winSetScreenSaverEnabled(true);
    }
    screenSaverSwitch(const screenSaverSwitch&) = delete;
    screenSaverSwitch& operator=(const screenSaverSwitch&) = delete;

  private:
    bool wasEnabled;
};

void fillTextStyles() {
    for (int32_t i = 0; i < kFontCount; ++i) {
        whiteTextStyles[i] =
            textColours{i, oxCColour(255, 255, 255, 255), 0, oxCColour(0, 0, 0, 255), 1};
        yellowTextStyles[i] =
            textColours{i, oxCColour(238, 208, 0, 255), 0, oxCColour(0, 0, 0, 255), 1};
    }
}

// The window is brought to the front; the wait pumps its events and gives up after a while
// (a window manager may never give the focus).
void waitForForeground(winHandle window) {
    winRaise(window);
    const auto until = std::chrono::steady_clock::now() + kForegroundWait;
    while (!winIsActive(window) && std::chrono::steady_clock::now() < until) {
        winPumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    theWininit.active = winIsActive(window);
    theWininit.minimised = winIsMinimised(window);
}

} // namespace

void chooseScrambling() {
    oxCFile file;
    if (!file.open(kEngineSymbols, oxFILE_READ))
        return;
    const int first = file.getByte();
    if (first != '/')
        oxCFile::use_encryption = true;
    file.close();
}

namespace {

void takeProfiles(cJx& root) {
    if (netCSystem::isLobbyLaunch())
        return;
    if (camPlayer::countProfiles() == 0 && !camPlayer::createProfile("ndemo", false))
        trace("Couldn't create the profile ndemo");
    camPlayer::listProfiles();
    gameType = 1;
    campaignLevelReached = camPlayer::getLevelReached(0);
    campaignLevel = camPlayer::getCurrentLevel(0);
    if (root.profile) {
        root.profile->copyProfile(0);
        campaignDifficulty = root.profile->getDifficulty();
    }
}

void shutDown(cJx& root, winHandle window) {
    streamOutput::stop();
    if (gameInProgress)
        root.endGame();
    theGateway.releaseFonts();
    if (root.settings) {
        root.settings->save();
        delete root.settings;
        root.settings = nullptr;
    }
    if (root.hiscores) {
        root.hiscores->save();
        delete root.hiscores;
        root.hiscores = nullptr;
    }
    camPlayer::clearListedProfiles();
    delete theObjectHandler;
    theObjectHandler = nullptr;
    delete theTeamList;
    theTeamList = nullptr;
    delete theZoneList;
    theZoneList = nullptr;
    delete theTuning;
    theTuning = nullptr;
    theGateway.closeScreen();
    root.clearLevelList();
    winDestroy(window);
    mainWindow = nullptr;
    mousex::release();
    keys::releaseDevice();
    releaseDirectInput();
}

} // namespace

int cJx::run(const char* commandLine, int showCode) {
    (void)showCode;
    const char* line = commandLine ? commandLine : "";
    // 1. The command words, as substrings and case-sensitive.
    if (std::strstr(line, "launch") && networkSystem().checkLobbyLaunch() < 0) {
        showFailure("Lobby Launch Failed", "Error");
        return 1;
    }
    if (std::strstr(line, "log")) {
        netCSystem::enableLog();
        netCError::openLogFile("C:\\jxnet");
        // The sessions' own reports (refused joins, dropped connections) go to the same log.
        npSetMessageSink([](const char* text) { netCError::report("%s", text); });
    }
    // The text strings come first, as before anything shows; the settings' language is not known
    // yet, so the file without a suffix is read (the settings read it again in their language).
    loadTextStrings();
    // 2, 3.
    fillTextStyles();
    theWininit.initialise(kProgramName, kLogFileName, kDumpFileName);
    createParts();
    // 5. Only the oldest systems needed the input context to start.
    createDirectInput();
    // 6, 7.
    if (!winInitVideo()) {
        showFailure("Cannot register a window class for the main window", "Windows error");
        return 0;
    }
    colourDepth = 16;
    winHandle window = winCreate(kProgramName, 960, 720);
    if (!window) {
        showFailure("Cannot create Application Window", "CreateWindowEx");
        return 0;
    }
    mainWindow = window;
    // 8. From here every way out switches the screen saver on again.
    screenSaverSwitch screenSaver;
    // 9.
    waitForForeground(window);
    // 10, 11.
    theSoundSystem.init(window);
    keys::startDevice();
    mousex::start(22, 64);
    mousex::setAbsoluteMode(true);
    mousex::setAbsolutePosition(true, 0, 0, 640, 480);
    // The buffered position stays inside the window's frame.
    int32_t clientWidth = 0, clientHeight = 0;
    winGetFrameSize(window, &clientWidth, &clientHeight);
    mousex::setAbsoluteClamp(0, 0, clientWidth, clientHeight);
    C3dEngine::setFrontEndSearchPaths();
    // 12, 13, 14.
    chooseScrambling();
    oxCFile::createDirectory("..\\savegames");
    settings = new gameOptions();
    settings->load();
    // 15.
    fence::clear();
    if (!theGateway.openscreen()) {
        // The program ends: what was made goes, nothing is saved.
        theGateway.closeScreen();
        delete settings;
        settings = nullptr;
        return -1;
    }
    renderContext->setEngineFlag();
    // 16.
    // A second start replaces the lists of the first.
    delete theZoneList;
    theZoneList = new CZoneList(the3dEngine ? the3dEngine->scene : nullptr, 1);
    delete theTeamList;
    theTeamList = new CTeamList();
    if (gamePointer)
        gamePointer->init();
    cJxGamePlayers::setWindow(window);
    theTuning = new options();
    settings->applyVideoOptions(settings->getCurrentDisplay(), false);
    // 17, 18.
    loadFrontEnd();
    theObjectHandler = new jxCObjectHandler();
    // The first tick opens the main menu.
    GAME_STATE = GAME_TO_FRONTEND;
    pendingFrontEndDialog = DIALOG_MAIN_MENU;
    takeProfiles(*this);
    // 19.
    if (panel)
        panel->enable();
    readLevelList();
    hiscores = new hiscoreTable();
    if (!hiscores->load())
        hiscores->save();
    loadSfxTable();
    winRaise(window);
    // 20.
    const int32_t code = theWininit.messageLoop(idleTick);
    shutDown(*this, window);
    return code;
}

void registerWrittenFiles() {
    for (const char* path : kWrittenFiles)
        sys::registerWritable(path);
}

int jxMain(int argc, char** argv) {
    installCrashGuard();
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    // A second start while the first runs ends at once.
    if (sys::acquireInstanceLock(kInstanceLockName) == sys::InstanceLock::HeldElsewhere)
        return 0;
    if (!sys::enterProgramFolder())
        return 1;
    registerWrittenFiles();
    const int result = theJx.run(commandLine.c_str(), 1);
    sys::releaseInstanceLock(kInstanceLockName);
    return result;
}
