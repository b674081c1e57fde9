// The resets of the game's own globals, as far as its parts are built: the clocks and the
// mission-countdown time base, the network log's fixed-step switch the clocks read, the overlay's
// shapes, the screen text queue, the text writers and the text strings, the model cache's names
// and deferred returns, the level's water flag, the camera list's switching flag; the live tuning
// values; the sound system shut down, with devices made as outside tests (a real driver, no
// hardware mixing claimed), and the sound-effect table's rows as built in; the world's creation
// heading, fog object, current message log, handle table and the selection; the catalogue's
// built-in records back in place of what tests changed or placed, and its derived tables as the
// program starts with them; the shared texture table emptied; the menus' 3-D frames forgotten;
// every dialog closed; the mission scripting's globals as outside a game.
#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/resourcetables.h"
#include "audio/ambientscape.h"
#include "audio/sfxtable.h"
#include "audio/soundsystem.h"
#include "buildings/sharedtextures.h"
#include "catalogue/builtin.h"
#include "catalogue/objinfo.h"
#include "catalogue/options.h"
#include "catalogue/tuningvalues.h"
#include "catalogue/weather.h"
#include "gui/jxcmenu.h"
#include "gui/objectdialog.h"
#include "mission/comparisons.h"
#include "mission/countdowndisplay.h"
#include "mission/eventaction.h"
#include "mission/gamelists.h"
#include "mission/objectives.h"
#include "neterror.h"
#include "netsystem.h"
#include "players/battlestats.h"
#include "players/gameplayers.h"
#include "players/heroes.h"
#include "players/multorder.h"
#include "players/patrol.h"
#include "players/player.h"
#include "players/teams.h"
#include "players/territory.h"
#include "shell/camlist.h"
#include "shell/fence.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/levelscene.h"
#include "shell/modelcache.h"
#include "shell/sceneaids.h"
#include "shell/standdown.h"
#include "shell/textstrings.h"
#include "shell/textwriter.h"
#include "shell/timers.h"
#include "sndsound.h"
#include "tests/support/playertable.h"
#include "tests/support/resets.h"
#include "world/apath.h"
#include "world/comandob.h"
#include "world/combat.h"
#include "world/drawnobj.h"
#include "world/dummypanel.h"
#include "world/fogofwar.h"
#include "world/formation.h"
#include "world/gameobject.h"
#include "world/objecthandler.h"
#include "world/objindex.h"
#include "world/selectunit.h"
#include "world/sob.h"
#include "world/waysmith.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// The game root's globals as start-up leaves them for the menus.
void resetGameRoot() {
    GAME_STATE = GAME_FRONTEND;
    gameType = 1;
    gameRandom.setSeed(12345);
    effectRandom.setSeed(678910);
    modalScreenDrawing = false;
    maxTechLevel = 7;
    mainWindow = nullptr;
    attributeOverlaySwitch = false;
    gameInProgress = firstFramePending = restartRequest = resumeRequest = quickSaveRequest = false;
    pendingFrontEndDialog = pendingCommand = leaveRequest = 0;
    ceaseFire = 0;
    screenshotCount = screenshotNumber = 0;
    playStartTime = 0;
    replaySwitch = menuPauseActive = pauseRequest = networkGame = aiEnabled = pingRequested = false;
    localIncomePerMinute = localSpendingPerMinute = 0;
    endCountdown = tiCCountdownTimer();
    campaignLevel = campaignLevelReached = campaignDifficulty = 0;
    campaignLevelIndex = -1;
    levelTerrainType = 0;
    delete eventHost;
    eventHost = nullptr;
    theJx.deleteParts();
    theJx.clearLevelList();
    theJx.settings = nullptr;
    cJx::setResultShown(0);
    cJx::resetTick();
}

void resetShell() {
    // The players' objects go first, while the catalogue, the world and the shell they point at
    // are still there.
    jxtest::clearPlayersTable();
    resetGameRoot();
    gameClock = tiCGameTime();
    interfaceClock = tiCGameTime();
    tiCCountdownTimerEA::setTimeBase(0);
    netCError::setNetERRORS_BEFORE_FLUSH(0);
    theGateway.flushTextQueue();
    theGateway.frameBegun = false;
    fence::clear();
    for (int i = 0; i < kFontCount; ++i) {
        textWriter::forFont(i)->setPosition(objpos());
        textWriter::forFont(i)->setCentred(0);
    }
    freeTextStrings();
    for (char* name : modelNames)
        name[0] = '\0';
    deferredNodes.count = 0;
    levelHasWater = false;
    for (int i = 0; i < movieSounds.count; ++i) {
        theSoundSystem.releaseSample(movieSounds[i]->sample);
        delete[] movieSounds[i]->name;
        delete movieSounds[i];
    }
    movieSounds.count = 0;
    oxCMovie::setCallback(nullptr);
    trackingCamPresent = false;
    demoBaseScene = false;
    territoryFrames = 0;
    cam_list::setSwitchingAllowed(true);
    standDownSwitch = false;
}

void resetAudio() {
    // The rows as built in, taken before the first test changes any.
    static const std::vector<sfxEntry> builtInRows(std::begin(sfxTable), std::end(sfxTable));
    resetSfxChannels();
    clearScapeNames();
    sfxPlayEnabled = sfx3DEnabled = 1;
    theAmbientScape.setVolume(1.0f);
    theSoundSystem.shutdown();
    std::copy(builtInRows.begin(), builtInRows.end(), sfxTable);
    sndSetOptions(sndOptions());
    soundMasterVolume = 1.0f;
    theSoundSystem.setSpeechVolume(80.0f / 127.0f);
    sfxDistanceFactor = 0.5f;
    sfxDopplerFactor = 10.0f;
    sfxRolloffFactor = 10.0f;
    sfxHorizontalScale = 1.0f;
    sfxVerticalScale = 1.0f;
    for (int32_t& slot : sfxQuickKeys)
        slot = -1;
    resetSfxBags();
}

void resetWorld() {
    // The territories' flags are world objects.
    resetTerritories();
    // The route worker stops and the parked requests go before the objects that own requests.
    waysmith::exit();
    apath::discard();
    shownPath = nullptr;
    creationHeading = 0.0f;
    delete theFogOfWar;
    theFogOfWar = nullptr;
    // The list's objects give their handles back as they go.
    delete theObjectHandler;
    theObjectHandler = nullptr;
    game_object::liveObjectCount = 0;
    game_object::pickedObjects.clear();
    obj_index_list::resetAll();
    // The selection and its pass.
    commandObj::resetGroups();
    commandObj::selectionList.count = 0;
    commandObj::pendingSelectionList.count = 0;
    commandObj::selecting = false;
    commandObj::lastGroupMoveCount = 0;
    commandObj::currentCommandHandle = commandObj::currentCommandHandleCopy = 0;
    commandObj::lastAttackedHandle = 0;
    commandObj::becameNeutralList.count = 0;
    theSelectUnit.candidates.count = theSelectUnit.previousCandidates.count = 0;
    theSelectUnit.clickArmed = 1;
    theSelectUnit.bandVisible = theSelectUnit.passFlag = 0;
    theSelectUnit.dragBox = oxCBox2d();
    theSelectUnit.dragStart = theSelectUnit.dragEnd = oxCVector2d();
    hoverHandle = lastHoverHandle = foreignHandle = pickedHandle = 0;
    bestPickRadius = 1e11f;
    otherPicks.count = 0;
    combat::classHandle = 0;
    combat::toggleAutoTarget = false;
    getDummyCombat()->setAimPoint(objpos());
    // The shared formation as a program run starts with it.
    theFormation = formation();
    sob::memberCount = 0;
}

void resetCatalogue() {
    // The tuning object deletes the catalogue with it.
    delete theTuning;
    theTuning = nullptr;
    options::currentWeapon = 0;
    // The designer's editor starts each test as a program run starts it.
    options::editor() = optionEditorState();
    resetWeather();
    for (objectInfo*& record : objectInfoTable) {
        delete record;
        record = nullptr;
    }
    installBuiltInCatalogue();
    objectInfo::resetDerivedTables();
}

// Every test starts with an empty team list and zone list, no heroes, no outcome, the players'
// class-wide values of a new program, no level start under way and the whole map playable.
void resetPlayers() {
    heroInfo::clearAll();
    cBattleStats::resetIntensity();
    gameOutcome = OUTCOME_OPEN;
    delete theTeamList;
    theTeamList = new CTeamList();
    delete theZoneList;
    theZoneList = new CZoneList(nullptr, 1);
    player::localPlayerIndex = 0;
    patrolPath::deleteAll();
    MultOrder::resetAll();
    networkSystem().getStore()->flush();
    player::localTeam = nullptr;
    player::unitsMade = 0;
    levelLoading = false;
    cJxGamePlayers::releaseLoadingSound();
    cJxGamePlayers::setWindow(nullptr);
    // Without a render context the bar only takes the value.
    if (!renderContext)
        cJxGamePlayers::setLoadingBar(0.0f);
    playableArea = oxCBox2d(oxCVector2d(0.0f, 0.0f), oxCVector2d(1024.0f, 1024.0f));
    for (oxCTexture*& texture : player::teamTextures)
        texture = nullptr;
}

// The mission scripting as outside a game: no host (the shell's reset deletes it), no scripted
// actions or conditions (nor the variables they own), comparisons, battalion entries,
// objectives or messages; the countdown display alone and hidden.
void resetMission() {
    countdownDisplay::resetList();
    deleteAllGameActions();
    deleteAllGameConditions();
    deleteComparisons();
    for (int32_t i = 0; i < eventaction::kBattalions; ++i)
        eventaction::setBattalion(i, nullptr);
    deleteGameObjectives();
}

// The computer players' class-wide counts as a program run starts them.
void resetAi() {
    resourceTable::freeConstructionRobots = 0;
    battalion::resetIdCounter();
    aiFrameCounter = 0;
    aiFrameCompanion = 0;
}

jxtest::Reset registered("shell", resetShell);
jxtest::Reset registeredMission("mission", resetMission);
jxtest::Reset registeredAi("ai", resetAi);
jxtest::Reset registeredPlayers("players", resetPlayers);
jxtest::Reset registeredWorld("world", resetWorld);
jxtest::Reset registeredCatalogue("catalogue", resetCatalogue);
jxtest::Reset registeredAudio("audio", resetAudio);

// The live tuning values as the program starts with them (taken before the first test).
struct TuningValues {
    int32_t techTable[7];
    int32_t techLevel;
    int32_t ints[12];
    bool bools[5];
    float angles[2];
};

TuningValues takeTuning() {
    TuningValues v{};
    for (int i = 0; i < 7; ++i)
        v.techTable[i] = techLevelTable[i];
    v.techLevel = currentTechLevel;
    const int32_t ints[] = {startCredits,
                            maxCredits,
                            manufactureCreditsPerMinute,
                            upgradeCreditsPerMinute,
                            repairCreditsPerMinute,
                            sellCreditsPerMinute,
                            upgradeCostPercent,
                            repairCostPercent,
                            sellCostPercent,
                            territoryCreditsPerMinute,
                            percentPerExtraTerritory,
                            secondsPerCreditBlock};
    for (int i = 0; i < 12; ++i)
        v.ints[i] = ints[i];
    const bool bools[] = {useTerritorySizeMultiplier, useCreditReceiptDelay, robotDiesOnFlagCapture,
                          robotDiesOnBuildingManufacture, buildingRemovedOnZeroEnergy};
    for (int i = 0; i < 5; ++i)
        v.bools[i] = bools[i];
    v.angles[0] = cameraMinAngle;
    v.angles[1] = cameraMaxAngle;
    return v;
}

void resetTuning() {
    static const TuningValues initial = takeTuning();
    for (int i = 0; i < 7; ++i)
        techLevelTable[i] = initial.techTable[i];
    currentTechLevel = initial.techLevel;
    int32_t* ints[] = {&startCredits,
                       &maxCredits,
                       &manufactureCreditsPerMinute,
                       &upgradeCreditsPerMinute,
                       &repairCreditsPerMinute,
                       &sellCreditsPerMinute,
                       &upgradeCostPercent,
                       &repairCostPercent,
                       &sellCostPercent,
                       &territoryCreditsPerMinute,
                       &percentPerExtraTerritory,
                       &secondsPerCreditBlock};
    for (int i = 0; i < 12; ++i)
        *ints[i] = initial.ints[i];
    bool* bools[] = {&useTerritorySizeMultiplier, &useCreditReceiptDelay, &robotDiesOnFlagCapture,
                     &robotDiesOnBuildingManufacture, &buildingRemovedOnZeroEnergy};
    for (int i = 0; i < 5; ++i)
        *bools[i] = initial.bools[i];
    cameraMinAngle = initial.angles[0];
    cameraMaxAngle = initial.angles[1];
}

jxtest::Reset tuningRegistered("tuning", resetTuning);

// The shared texture table refers to textures of a scene that an earlier test destroyed.
jxtest::Reset sharedTexturesRegistered("shared textures", resetTrailTextures);

// The menus' 3-D frames belong to a scene that an earlier test destroyed.
jxtest::Reset menuFrameRegistered("menu frame", [] { forgetMenuFrames(); });

// Every dialog closed and the manager as it is built.
void resetDialogs() {
    objectDialog& d = theObjectDialog;
    d.closeAll();
    std::fill(std::begin(d.modal), std::end(d.modal), false);
    std::fill(std::begin(d.zOrder), std::end(d.zOrder), int16_t(0));
    d.nextZ = objectDialog::kFirstZ;
    d.dialogUnderPointer = 0;
    objectDialog::capturedComponant = nullptr;
    objectDialog::capturedMenu = nullptr;
    objectDialog::capturedShownPressed = false;
    objectDialog::capturedButtons = 0;
    objectDialog::timerCount = 0;
    objectDialog::resetToolTip();
}

jxtest::Reset dialogsRegistered("dialogs", resetDialogs);

} // namespace
