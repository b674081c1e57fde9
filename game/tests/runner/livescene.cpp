#include "livescene.h"

#include "catalogue/objinfo.h"
#include "gui/jxcbutton.h"
#include "gui/jxccombobox.h"
#include "gui/jxcmenu.h"
#include "gui/lobbysettings.h"
#include "gui/mainmenu.h"
#include "gui/multsetupgame.h"
#include "gui/objectdialog.h"
#include "ingame/mouse3d.h"
#include "ingame/mousep.h"
#include "ingame/userinterface.h"
#include "oxcamera.h"
#include "oxscene.h"
#include "players/gameplayers.h"
#include "players/orders.h"
#include "players/player.h"
#include "scenekit.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "steps.h"
#include "testvehicle.h"
#include "winevent.h"
#include "winwindow.h"
#include "world/comandob.h"
#include "world/objecthandler.h"
#include "world/selectunit.h"
#include "world/tests/testbuilding.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "oxlockstep.h"

namespace liveScene {

namespace {

using sceneSteps::standsOpen;

constexpr const char* kVehicleTypeName = "Light Tank";
constexpr float kVehicleSpeed = 6.0f;
// The open middle of the map, away from every base: the vehicles stand side by side there and
// the ground to send them to lies before them (the camera looks along z).
const objpos kSite(62.5f, 0.0f, 62.5f);
const objpos kVehicleStarts[] = {{60.5f, 0.0f, 62.5f}, {64.5f, 0.0f, 62.5f}};
const objpos kGround(62.5f, 0.0f, 57.5f);
constexpr float kLookBeyond = 4.0f;
// How far from the clicked ground a vehicle may stand at its order's end (its place in the
// formation, and the pick of a point a window pixel wide).
constexpr float kArrivalReach = 4.0f;
// Running frames the vehicles stand still on screen before their places are told (the view
// turned and drawn).
constexpr int32_t kSettleFrames = 3;
// The skirmish map is one for four players: the count the lobby is set to, the third line of
// its list.
constexpr int32_t kPlayers = 4;
constexpr float kPlayersLine = 2.5f;
constexpr float kInsideCorner = 3.0f;
// Once the vehicles have arrived: a factory of the local player where they stood (in the view),
// for the command panel's clicks.
constexpr const char* kFactoryTypeName = "Weapons Factory";
const objpos kFactorySite(62.5f, 0.0f, 64.5f);

enum class Stage {
    MainMenu,
    Lobby,
    PlayerList,
    PlayerCount,
    Level,
    Intro,
    Placed,
    Factory,
    Leaving,
    Closing,
    Over
};

struct Scene {
    bool requested = false;
    std::string statusPath;
    FILE* status = nullptr;
    Stage stage = Stage::MainMenu;
    std::chrono::steady_clock::time_point stageStart{};
    std::unique_ptr<testVehicle> vehicles[std::size(kVehicleStarts)];
    // The vehicles' last places on screen, and the frames they have stood there.
    int32_t lastPlaces[std::size(kVehicleStarts)][2] = {};
    int32_t lastPlacesFrame = -1;
    int32_t settledFrames = 0;
    int32_t selected = -1;
    bool held = false;
    bool heldRight = false;
    // The band's corners last told (-1 none).
    int32_t band[4] = {-1, -1, -1, -1};
    bool ordered[std::size(kVehicleStarts)] = {};
    int32_t orderedTold = 0;
    int32_t arrivalsAtOrder[std::size(kVehicleStarts)] = {};
    bool arrived[std::size(kVehicleStarts)] = {};
    // The factory stage: the factory (the object handler owns it), its place told, the panel's
    // entry told, the build seen, the control group's count and the game state last told.
    jxtest::testFactory* factory = nullptr;
    int32_t factoryPlace[2] = {-1, -1};
    int32_t factorySettled = 0;
    int32_t factoryPlaceFrame = -1;
    bool factoryTold = false;
    bool entryTold = false;
    int32_t entryType = 0;
    bool buildTold = false;
    int32_t groupTold = 0;
    int32_t stateTold = -1;
    std::string fault;
};

Scene scene;

void tell(const char* format, ...) {
    if (!scene.status)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(scene.status, format, args);
    va_end(args);
    std::fputc('\n', scene.status);
    std::fflush(scene.status);
}

void enter(Stage stage) {
    scene.stage = stage;
    scene.stageStart = std::chrono::steady_clock::now();
}

void closeGame() {
    enter(Stage::Closing);
    winPostMessage(mainWindow, kCloseMessage, 0, 0);
}

void clearVehicles() {
    commandObj::deselectAll();
    if (theJx.panel)
        theJx.panel->openFor(-1);
    for (auto& v : scene.vehicles)
        v.reset();
    if (scene.factory && theObjectHandler)
        theObjectHandler->deleteObject(scene.factory);
    scene.factory = nullptr;
}

void fail(const std::string& why) {
    if (scene.fault.empty())
        scene.fault = why;
    std::fprintf(stderr, "jxrunner: the live scene: %s\n", why.c_str());
    tell("fault %s", why.c_str());
    if (GAME_STATE == GAME_RUNNING || GAME_STATE == GAME_PAUSED) {
        clearVehicles();
        leaveRequest = 1;
        enter(Stage::Leaving);
    } else {
        closeGame();
    }
}

// A frame pixel in the window's pixels.
void toWindow(float x, float y, int32_t& wx, int32_t& wy) {
    wx = int32_t(std::lround(x));
    wy = int32_t(std::lround(y));
    winFrameToWindow(mainWindow, &wx, &wy);
}

// A box of the 640x480 interface base (the frame of the menus) in the window's pixels.
void tellBox(const char* what, const jxComponant* c) {
    if (!c || !c->layout) {
        fail(std::string("the main menu has no ") + what + " button");
        return;
    }
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    toWindow(c->layout->position.x, c->layout->position.z, x0, y0);
    toWindow(c->layout->position.x + c->layout->size.x, c->layout->position.z + c->layout->size.z,
             x1, y1);
    tell("button %s %d %d %d %d", what, int(x0), int(y0), int(x1 - x0), int(y1 - y0));
}

// The middle of a componant of the 640x480 base in the window's pixels.
void tellMiddle(const char* what, const jxComponant* c) {
    int32_t x = 0, y = 0;
    toWindow(c->layout->position.x + c->layout->size.x / 2,
             c->layout->position.z + c->layout->size.z / 2, x, y);
    tell("%s %d %d", what, int(x), int(y));
}

multSetupGame* lobby() {
    return dynamic_cast<multSetupGame*>(theObjectDialog.menus[multSetupGame::kDialogId]);
}

// Where the point of the world shows in the window; false off screen.
bool onScreen(const objpos& at, int32_t& wx, int32_t& wy) {
    oxCCamera* camera =
        the3dEngine && the3dEngine->scene ? the3dEngine->scene->getCamera() : nullptr;
    if (!camera || !the3dEngine->viewport3d)
        return false;
    int x = 0, y = 0;
    if (!camera->worldToScreen(the3dEngine->viewport3d, oxCVector3d(at.x, at.y, at.z), x, y))
        return false;
    toWindow(float(x), float(y), wx, wy);
    return true;
}

// The node picking's part until the render does it: each vehicle at its place on screen.
void offerToSelection() {
    oxCCamera* camera =
        the3dEngine && the3dEngine->scene ? the3dEngine->scene->getCamera() : nullptr;
    if (!camera || !the3dEngine->viewport3d)
        return;
    for (auto& v : scene.vehicles) {
        int x = 0, y = 0;
        if (!v ||
            !camera->worldToScreen(the3dEngine->viewport3d,
                                   oxCVector3d(v->position.x, v->position.y, v->position.z), x, y))
            continue;
        v->nodeLink.screenX = int16_t(x);
        v->nodeLink.screenY = int16_t(y);
        theSelectUnit.testObject(v.get());
    }
}

camera* playerCamera() {
    return the3dEngine && the3dEngine->cameraList ? the3dEngine->cameraList->getCamera() : nullptr;
}

// True once the vehicles have stood at the same places on screen for some frames.
bool placesSettled() {
    const int32_t frame = gameClock.getFrameCount();
    if (frame == scene.lastPlacesFrame)
        return false;
    scene.lastPlacesFrame = frame;
    bool same = true;
    for (size_t i = 0; i < std::size(scene.vehicles); ++i) {
        int32_t x = -1, y = -1;
        onScreen(scene.vehicles[i]->position, x, y);
        same = same && x == scene.lastPlaces[i][0] && y == scene.lastPlaces[i][1];
        scene.lastPlaces[i][0] = x;
        scene.lastPlaces[i][1] = y;
    }
    scene.settledFrames = same ? scene.settledFrames + 1 : 0;
    return scene.settledFrames >= kSettleFrames;
}

bool placeVehicles() {
    player* local = getLocalPlayer();
    const int32_t type = objectInfo::getObjectTypeByName(kVehicleTypeName);
    if (!local || type <= 0) {
        fail("no local player or no vehicle type to place");
        return false;
    }
    for (size_t i = 0; i < std::size(kVehicleStarts); ++i)
        scene.vehicles[i] =
            sceneKit::vehicleAt(local, type, kVehicleStarts[i], false, kVehicleSpeed);
    sceneKit::lookAt(kSite, kLookBeyond, 0.0f, camera::kMaxDistance);
    // The look-at node was lifted onto the ground: the point it follows goes there too, so that
    // the view stays.
    if (camera* view = playerCamera())
        view->setTargetPoint(view->getLookAtNode()->getTranslation());
    return true;
}

bool tellPlaces() {
    int32_t x = 0, y = 0;
    for (size_t i = 0; i < std::size(scene.vehicles); ++i) {
        if (!onScreen(scene.vehicles[i]->position, x, y)) {
            fail("a test vehicle is off screen");
            return false;
        }
        tell("unit %d %d %d", int(i), int(x), int(y));
    }
    objpos ground = kGround;
    ground.y = the3dEngine->getGroundHeight(ground.x, ground.z);
    if (!onScreen(ground, x, y)) {
        fail("the ground to send the vehicles to is off screen");
        return false;
    }
    tell("ground %d %d", int(x), int(y));
    return true;
}

// The factory where the vehicles stood.
void placeFactory() {
    player* local = getLocalPlayer();
    const int32_t type = objectInfo::getObjectTypeByName(kFactoryTypeName);
    if (!local || type <= 0) {
        fail("no factory type to place");
        return;
    }
    scene.factory = new jxtest::testFactory(type, kFactorySite, local);
    enter(Stage::Factory);
}

void tellSelection() {
    const int32_t selected = commandObj::selectionList.count;
    if (selected != scene.selected) {
        scene.selected = selected;
        tell("selected %d", int(selected));
    }
}

// The left button as the pointer reads it, and where: a drag may only go on once the press is
// seen where it was meant, and a click lets go only after a frame read it (at a few frames a
// second, a press and the moves or the release after it would otherwise be read in one frame).
void tellButton() {
    const uint32_t buttons = gamePointer ? gamePointer->getButtonWord(1) : 0u;
    const bool held = (buttons & 1u) != 0, heldRight = (buttons & 2u) != 0;
    if (held == scene.held && heldRight == scene.heldRight)
        return;
    int32_t x = 0, y = 0;
    toWindow(float(cMousep::getX()), float(cMousep::getY()), x, y);
    if (held != scene.held) {
        scene.held = held;
        if (held)
            tell("pressed %d %d", int(x), int(y));
        else
            tell("released");
    }
    if (heldRight != scene.heldRight) {
        scene.heldRight = heldRight;
        if (heldRight)
            tell("right pressed %d %d", int(x), int(y));
        else
            tell("right released");
    }
}

// What the one at the screen does with the factory: its panel opened by a right click, a unit's
// entry clicked, the selection stored as group 1 and recalled, the pause box opened and closed
// with P, Escape; until the file STATUS.done exists.
void watchFactory() {
    jxtest::testFactory& f = *scene.factory;
    // Offered to the selection pass at its place on the frame, as the vehicles are.
    int32_t x = -1, y = -1;
    oxCCamera* camera =
        the3dEngine && the3dEngine->scene ? the3dEngine->scene->getCamera() : nullptr;
    int sx = 0, sy = 0;
    if (camera && the3dEngine->viewport3d &&
        camera->worldToScreen(the3dEngine->viewport3d,
                              oxCVector3d(f.position.x, f.position.y, f.position.z), sx, sy)) {
        f.nodeLink.screenX = int16_t(sx);
        f.nodeLink.screenY = int16_t(sy);
        theSelectUnit.testObject(&f);
        toWindow(float(sx), float(sy), x, y);
    }
    const int32_t frame = gameClock.getFrameCount();
    if (!scene.factoryTold && frame != scene.factoryPlaceFrame) {
        scene.factoryPlaceFrame = frame;
        const bool same = x == scene.factoryPlace[0] && y == scene.factoryPlace[1];
        scene.factoryPlace[0] = x;
        scene.factoryPlace[1] = y;
        scene.factorySettled = same ? scene.factorySettled + 1 : 0;
        if (scene.factorySettled >= kSettleFrames) {
            if (x < 0) {
                fail("the factory is off screen");
                return;
            }
            scene.factoryTold = true;
            tell("factory %d %d", int(x), int(y));
        }
    }
    tellSelection();
    tellButton();
    popupMenu* menu = theJx.panel ? theJx.panel->menu() : nullptr;
    if (!scene.entryTold && menu && theJx.panel->isItemActive(0) &&
        menu->object == f.handleRecord.handle) {
        // The light tank's entry.
        const int32_t tank = objectInfo::getObjectTypeByName(kVehicleTypeName);
        const uItem* entry = nullptr;
        for (int i = 0; i < menu->ownItems.count && !entry; ++i)
            if (const uItem* item = menu->ownItems[i];
                item->info && item->info->kind == 0 && item->info->type == tank)
                entry = item;
        if (!entry) {
            fail("the factory's panel has no entry of a light tank");
            return;
        }
        scene.entryTold = true;
        scene.entryType = tank;
        int32_t ex = 0, ey = 0;
        toWindow(entry->x + float(entry->width) / 2, entry->y + float(entry->height) / 2, ex, ey);
        tell("entry %d %d %d", int(tank), int(ex), int(ey));
    }
    if (scene.entryTold && !scene.buildTold &&
        ((f.state == GS_MANUFACTURE && f.jobType == scene.entryType) || f.orders.count > 0)) {
        scene.buildTold = true;
        tell("build %d", int(scene.entryType));
    }
    if (commandObj::controlGroups[1].count != scene.groupTold) {
        scene.groupTold = commandObj::controlGroups[1].count;
        tell("group 1 %d", int(scene.groupTold));
    }
    if (GAME_STATE != scene.stateTold) {
        scene.stateTold = GAME_STATE;
        tell("state %d", int(GAME_STATE));
    }
    // The one at the screen says when it is through.
    std::error_code error;
    if (GAME_STATE == GAME_RUNNING && std::filesystem::exists(scene.statusPath + ".done", error)) {
        tell("done");
        clearVehicles();
        leaveRequest = 1;
        enter(Stage::Leaving);
    }
}

// What the pointer did to the vehicles: the selection, the band, the orders, the arrivals.
void watchLevel() {
    tellSelection();
    tellButton();
    // The band's corners as drawn, told again whenever they change.
    if (gamePointer && gamePointer->isRubberBanding()) {
        oxCVector2d from, to;
        theSelectUnit.getDragStart(from);
        theSelectUnit.getDragEnd(to);
        int32_t band[4] = {};
        toWindow(from.x, from.y, band[0], band[1]);
        toWindow(to.x, to.y, band[2], band[3]);
        if (!std::equal(std::begin(band), std::end(band), std::begin(scene.band))) {
            std::copy(std::begin(band), std::end(band), std::begin(scene.band));
            tell("band %d %d %d %d", int(band[0]), int(band[1]), int(band[2]), int(band[3]));
        }
    } else {
        std::fill(std::begin(scene.band), std::end(scene.band), -1);
    }
    int32_t ordered = 0, arrived = 0;
    for (size_t i = 0; i < std::size(scene.vehicles); ++i) {
        testVehicle& v = *scene.vehicles[i];
        if (!scene.ordered[i] && v.orders.head && v.orders.head->packet.type == ORDER_MOVE) {
            scene.ordered[i] = true;
            scene.arrivalsAtOrder[i] = v.arrivals;
        }
        ordered += scene.ordered[i] ? 1 : 0;
        if (scene.ordered[i] && !scene.arrived[i] && v.arrivals > scene.arrivalsAtOrder[i] &&
            !v.orders.head) {
            scene.arrived[i] = true;
            tell("arrived %d %.2f %.2f", int(i), double(v.position.x), double(v.position.z));
            const float dx = v.position.x - kGround.x, dz = v.position.z - kGround.z;
            if (std::sqrt(dx * dx + dz * dz) > kArrivalReach) {
                fail("a vehicle stopped " + std::to_string(std::sqrt(dx * dx + dz * dz)) +
                     " from the ground clicked");
                return;
            }
        }
        if (v.failedRoutes != 0) {
            fail("a vehicle's route failed");
            return;
        }
        arrived += scene.arrived[i] ? 1 : 0;
    }
    if (ordered != scene.orderedTold) {
        scene.orderedTold = ordered;
        tell("ordered %d", int(ordered));
    }
    if (arrived == int32_t(std::size(scene.vehicles)))
        placeFactory();
}

// While the hold file exists, the runner waits (nothing is drawn meanwhile).
void holdWhileAsked() {
    const std::string hold = scene.statusPath + ".hold";
    std::error_code error;
    if (!std::filesystem::exists(hold, error))
        return;
    tell("held");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHoldSeconds);
    while (std::filesystem::exists(hold, error)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            fail("the hold file " + hold + " stayed " + std::to_string(kHoldSeconds) + " s");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

const char* stageName(Stage stage) {
    switch (stage) {
    case Stage::MainMenu:
        return "the main menu";
    case Stage::Lobby:
        return "a click on the skirmish button";
    case Stage::PlayerList:
        return "a click on the lobby's player count";
    case Stage::PlayerCount:
        return "a click on four players in the lobby's list";
    case Stage::Level:
        return "a click on the lobby's OK button";
    case Stage::Intro:
        return "Space to skip the intro";
    case Stage::Placed:
        return "the pointer's clicks, band and orders";
    case Stage::Factory:
        return "the factory's panel, group keys and pause";
    default:
        return "the game to close";
    }
}

} // namespace

void request(const char* statusPath) {
    scene.requested = true;
    scene.statusPath = statusPath;
}

bool requested() {
    return scene.requested;
}

void play() {
    if (!scene.requested || scene.stage == Stage::Over)
        return;
    if (!scene.status) {
        scene.status = std::fopen(scene.statusPath.c_str(), "w");
        if (!scene.status) {
            scene.fault = "cannot write the status file " + scene.statusPath;
            closeGame();
            scene.stage = Stage::Over;
            return;
        }
        enter(Stage::MainMenu);
    }
    holdWhileAsked();
    const bool waiting = scene.stage <= Stage::Factory;
    if (waiting &&
        std::chrono::steady_clock::now() - scene.stageStart > std::chrono::seconds(kStepSeconds)) {
        fail(std::string("waited ") + std::to_string(kStepSeconds) + " s for " +
             stageName(scene.stage));
        return;
    }
    switch (scene.stage) {
    case Stage::MainMenu:
        if (GAME_STATE == GAME_FRONTEND && standsOpen(mainMenu::kDialogId)) {
            const jxcMenu* menu = theObjectDialog.menus[mainMenu::kDialogId];
            tellBox("skirmish", menu->findComponant(int16_t(mainMenu::kSkirmishButton)));
            tellBox("quit", menu->findComponant(int16_t(mainMenu::kQuitButton)));
            if (scene.fault.empty())
                enter(Stage::Lobby);
        }
        break;
    case Stage::Lobby:
        if (standsOpen(multSetupGame::kDialogId) && lobby()) {
            // The box of a combo holds its list too: a click just inside its corner opens it.
            const jxComponant* count = lobby()->getPlayerCountCombo();
            int32_t x = 0, y = 0;
            toWindow(count->layout->position.x + kInsideCorner,
                     count->layout->position.z + kInsideCorner, x, y);
            tell("lobby players %d %d", int(x), int(y));
            enter(Stage::PlayerList);
        }
        break;
    case Stage::PlayerList:
        if (lobby() && lobby()->getPlayerCountCombo()->open) {
            const jxcComboBox* list = lobby()->getPlayerCountCombo();
            int32_t x = 0, y = 0;
            toWindow(list->layout->position.x + kInsideCorner,
                     list->layout->position.z + list->lineHeight * kPlayersLine, x, y);
            tell("lobby four %d %d", int(x), int(y));
            enter(Stage::PlayerCount);
        }
        break;
    case Stage::PlayerCount:
        if (lobby() && lobbyPlayerCount == kPlayers) {
            tellMiddle("lobby ok", lobby()->getOkButton());
            enter(Stage::Level);
        }
        break;
    case Stage::Level:
        if (GAME_STATE == GAME_RUNNING) {
            tell("intro");
            enter(Stage::Intro);
        }
        break;
    case Stage::Intro:
        if (GAME_STATE != GAME_RUNNING || !isTrackingCamDone())
            break;
        if (!scene.vehicles[0]) {
            // The flight from the intro's camera to the player's ends first.
            const camera* view = playerCamera();
            if (!view || view->isAutopilot() || view->isFlightValid() || !placeVehicles())
                return;
        }
        offerToSelection();
        if (placesSettled() && tellPlaces())
            enter(Stage::Placed);
        break;
    case Stage::Placed:
        if (GAME_STATE != GAME_RUNNING)
            break;
        offerToSelection();
        watchLevel();
        break;
    case Stage::Factory:
        // The pause box holds the game: the factory is watched in both states.
        if (GAME_STATE != GAME_RUNNING && GAME_STATE != GAME_PAUSED)
            break;
        offerToSelection();
        watchFactory();
        break;
    case Stage::Leaving:
        if (GAME_STATE == GAME_FRONTEND && !gameInProgress)
            closeGame();
        break;
    case Stage::Closing:
    case Stage::Over:
        break;
    }
}

std::string fault() {
    if (!scene.requested)
        return "";
    // Vehicles still standing here outlived the level (the window was closed under it): their
    // owners are gone, so they are let go rather than taken down.
    bool outlived = false;
    for (auto& v : scene.vehicles)
        if (v) {
            outlived = true;
            (void)v.release();
        }
    if (scene.status) {
        std::fclose(scene.status);
        scene.status = nullptr;
    }
    if (!scene.fault.empty())
        return "the live scene: " + scene.fault;
    if (outlived || scene.stage != Stage::Closing)
        return std::string("the live scene: the game ended while waiting for ") +
               stageName(scene.stage);
    return "";
}

} // namespace liveScene
