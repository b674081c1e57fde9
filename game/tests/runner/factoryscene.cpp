// The runner's factory scene: a test factory right-clicked with the pointer, its command panel
// opened and a unit's entry clicked there, the order carried out, the game's unit made at a door,
// walking from it to the rally point and standing there; a picture of the open panel with its
// count and tool tip, and one of the factory selected with its rally beam, against the golden
// images.
#include "factoryscene.h"

#include "buildings/effectcleanup.h"
#include "buildings/nodeutil.h"
#include "catalogue/objinfo.h"
#include "ingame/userinterface.h"
#include "oxcamera.h"
#include "oxmovie.h"
#include "oxnode.h"
#include "oxscene.h"
#include "players/player.h"
#include "scenekit.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/sceneaids.h"
#include "tests/support/playerstores.h"
#include "winevent.h"
#include "winwindow.h"
#include "world/building.h"
#include "world/manufacture.h"
#include "world/objecthandler.h"
#include "world/selectunit.h"
#include "world/sob.h"
#include "world/tests/testbuilding.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <set>
#include <string>

#include "oxlockstep.h"

namespace {

constexpr const char* kFactoryTypeName = "Robot Factory";
// The first entry of the factory's grid at the level's starting tech level.
constexpr const char* kUnitTypeName = "Psycho";
// The factory's model has two doors (the model cache numbers the names of an instance's
// nodes); the unit leaves by one of them, as the gameplay generator chooses.
constexpr const char* kDoors[] = {"d_doora*", "d_doorb*"};
// The middle of the map, away from every base: the doors face +z, onto level ground, where the
// rally point lies (on the ground there, as the player's pointer picks it).
const objpos kSite(63.5f, 0.0f, 68.5f);
const objpos kRallyPoint(66.5f, 0.0f, 76.5f);
constexpr int32_t kStartFrame = 10;
// How far from the door point the made unit may first stand, and from the rally point it may
// stand at the end (the factory sends it to a free spot within 2 of the point; its rounding).
constexpr float kDoorReach = 0.01f;
constexpr float kRallyReach = 2.01f;
// The player's clicks, in frames after the view turned to the factory: the view settles, the
// pointer goes onto the factory, the right button goes down and up (the panel opens), the
// pointer goes onto the unit's entry, the left button goes down and up (the build is ordered);
// the pointer stays on the entry past the tool tip's second, when the picture is taken.
constexpr int32_t kPointAtFactory = 3;
constexpr int32_t kRightDown = 5;
constexpr int32_t kRightUp = 7;
constexpr int32_t kPointAtEntry = 10;
constexpr int32_t kLeftDown = 12;
constexpr int32_t kLeftUp = 14;
constexpr int32_t kPanelPicture = 34;
// Then the view turns to the middle between the factory and its rally point (the first view
// shows the factory at the frame's top edge and the rally point above it), the player selects
// the factory and moves the pointer off the panel onto the ground beside it, where it hovers
// nothing: the factory shows its rally beam; a picture of it, and the selection is given back.
constexpr int32_t kTurnToBeam = 35;
constexpr int32_t kSelectFactory = 36;
constexpr int32_t kBeamPicture = 39;
constexpr int32_t kDeselectFactory = 41;
// The pointer's ground point, beside the factory on the far side from the rally point.
const objpos kPointerRest(69.5f, 0.0f, 64.5f);
// How far the beam's ends may lie from the factory's centre and from the rally point.
constexpr float kBeamReach = 0.01f;
constexpr const char* kPictureName = "factory_panel";
constexpr const char* kBeamPictureName = "factory_rally_beam";
constexpr dx8golden::Tolerance kPictureTolerance{8, 1, 40};

// What the scene saw, step by step.
struct Steps {
    bool rallySet = false;
    bool panelOpened = false;
    bool clicked = false;
    int32_t buildStartedFrame = -1;
    int32_t madeFrame = -1;
    // The door the unit was made at (an index of kDoors), -1 none.
    int door = -1;
    objpos madeAt;
    // The factory released the unit (it is the unit's service building).
    bool releasedByFactory = false;
    int32_t routeFrame = -1;
    int32_t arrivedFrame = -1;
    bool factoryIdleAfter = false;
    // At the beam's picture: the factory selected, the beam shown, and where its ends lay.
    bool selectedForBeam = false;
    bool beamShown = false;
    objpos beamFrom, beamTo, centre;
    float rallyGround = 0.0f;
};

struct Scene {
    int32_t unitType = 0;
    // The object handler owns the factory and the unit it made.
    jxtest::testFactory* factory = nullptr;
    // The handles of the local player's units of the type before the build (the level's own),
    // and the unit made (0: none yet).
    std::set<int32_t> levelUnits;
    int32_t unitHandle = 0;
    // The frame the view turned to the factory (-1 not yet).
    int32_t viewFrame = -1;
    // Where the unit's entry lies on the panel (frame pixels).
    int32_t entryX = -1, entryY = -1;
    std::string pictureFile;
    std::string beamFile;
    Steps steps;
    std::string setupFault = "the scene was never made";
};

Scene scene;

float distanceXZ(const objpos& a, const objpos& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

std::string place(const objpos& p) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f", double(p.x), double(p.z));
    return text;
}

// The index in kDoors of the factory's door at the point; -1 none.
int doorAt(const objpos& p) {
    oxCNode* model = scene.factory->getNode();
    for (int i = 0; model && i < int(std::size(kDoors)); ++i) {
        oxCNode* door = nodeUtil::findNodeOrNull(model, kDoors[i]);
        if (!door)
            continue;
        const oxCVector3d& at = door->getPosition();
        if (std::fabs(at.x - p.x) <= kDoorReach && std::fabs(at.z - p.z) <= kDoorReach)
            return i;
    }
    return -1;
}

void make() {
    player* local = getLocalPlayer();
    const int32_t factoryType = objectInfo::getObjectTypeByName(kFactoryTypeName);
    scene.unitType = objectInfo::getObjectTypeByName(kUnitTypeName);
    if (!local || factoryType <= 0 || scene.unitType <= 0 || !theObjectHandler) {
        scene.setupFault = "the scene's player or types are missing";
        return;
    }
    for (game_object* unit : jxtest::playersUnits())
        if (unit->objType == scene.unitType && unit->owner == local)
            scene.levelUnits.insert(static_cast<commandObj*>(unit)->handleRecord.handle);
    scene.factory = new jxtest::testFactory(factoryType, kSite, local);
    if (!scene.factory->getNode() ||
        !nodeUtil::findNodeOrNull(scene.factory->getNode(), kDoors[0])) {
        scene.setupFault = "the factory's model has no doors";
        return;
    }
    scene.setupFault.clear();
    sceneKit::note("factory " + std::to_string(scene.factory->handleRecord.handle) + " of type " +
                   std::to_string(factoryType) + " stands at " + place(kSite));
    // The player's commands: the factory selected, its rally point set; the unit comes through
    // the panel's click.
    commandObj::deselectAll();
    scene.factory->add_select(-1);
    const objpos rally(kRallyPoint.x, the3dEngine->getGroundHeight(kRallyPoint.x, kRallyPoint.z),
                       kRallyPoint.z);
    building::setRallyPointForSelection(rally);
    commandObj::deselectAll();
    sceneKit::note("the rally point is sent: " + place(rally) + " at height " +
                   std::to_string(rally.y));
}

// The player's camera turns at once to look at the place from its greatest distance, and stays.
void lookFrom(const objpos& place) {
    sceneKit::lookAt(place, 0.0f, 0.0f, camera::kMaxDistance);
    if (camera* view = the3dEngine->cameraList ? the3dEngine->cameraList->getCamera() : nullptr)
        view->setTargetPoint(view->getLookAtNode()->getTranslation());
}

// The intro flight is ended as the band scene ends it; once the camera is the player's again,
// the view turns to the factory and the clicks begin.
void turnView() {
    if (isTrackingCamRunning() && the3dEngine->movie)
        the3dEngine->movie->setMode(oxANIMATOR_FINISHED);
    if (scene.viewFrame >= 0 || isCameraScripted())
        return;
    lookFrom(kSite);
    scene.viewFrame = gameClock.getFrameCount();
    sceneKit::note("the view turns to the factory");
}

// Where the point shows on the frame; false off screen.
bool onScreen(const oxCVector3d& at, int32_t& x, int32_t& y) {
    oxCCamera* camera =
        the3dEngine && the3dEngine->scene ? the3dEngine->scene->getCamera() : nullptr;
    int sx = 0, sy = 0;
    if (!camera || !the3dEngine->viewport3d ||
        !camera->worldToScreen(the3dEngine->viewport3d, at, sx, sy))
        return false;
    x = sx;
    y = sy;
    return true;
}

// Where the factory shows on the frame; false off screen.
bool factoryOnScreen(int32_t& x, int32_t& y) {
    return onScreen(oxCVector3d(kSite.x, scene.factory->position.y, kSite.z), x, y);
}

// The rally beam as the frame shows it: whether it is shown, and the world points its ray runs
// between (two units along its z from its origin).
void noteBeam() {
    Steps& s = scene.steps;
    s.selectedForBeam = scene.factory->isSelected();
    s.centre = scene.factory->getGlobalCentre();
    s.rallyGround = the3dEngine->getGroundHeight(kRallyPoint.x, kRallyPoint.z);
    oxCNode* beam = rallyLineNode();
    s.beamShown = beam && !beam->getOption(OX_NODE_HIDDEN);
    if (!beam)
        return;
    oxCVector3d from, to;
    const oxCMatrix4d& world = beam->getGlobalMatrix();
    world.transform(oxCVector3d(0.0f, 0.0f, 0.0f), from);
    world.transform(oxCVector3d(0.0f, 0.0f, 2.0f), to);
    s.beamFrom = objpos(from.x, from.y, from.z);
    s.beamTo = objpos(to.x, to.y, to.z);
    sceneKit::note(std::string("the beam's picture is asked for: the factory ") +
                   (s.selectedForBeam ? "selected" : "not selected") + ", the beam " +
                   (s.beamShown ? "shown" : "hidden") + " from " + place(s.beamFrom) + " to " +
                   place(s.beamTo));
}

// The node picking's part until the render does it: the factory at its place on the frame.
void offerToSelection() {
    int32_t x = 0, y = 0;
    if (!factoryOnScreen(x, y))
        return;
    scene.factory->nodeLink.screenX = int16_t(x);
    scene.factory->nodeLink.screenY = int16_t(y);
    theSelectUnit.testObject(scene.factory);
}

// The unit's entry of the open panel; null when the panel is not open for the factory.
const uItem* unitEntry() {
    popupMenu* menu = theJx.panel ? theJx.panel->menu() : nullptr;
    if (!menu || !theJx.panel->isItemActive(0) ||
        menu->object != scene.factory->handleRecord.handle)
        return nullptr;
    for (int i = 0; i < menu->ownItems.count; ++i)
        if (const uItem* item = menu->ownItems[i];
            item->info && item->info->kind == 0 && item->info->type == scene.unitType)
            return item;
    return nullptr;
}

// The pointer's events of the player's clicks, given as the mouse makes them through the window.
void click(int32_t f) {
    offerToSelection();
    int32_t x = 0, y = 0;
    switch (f) {
    case kPointAtFactory:
        if (!factoryOnScreen(x, y)) {
            scene.setupFault = "the factory is off screen";
            return;
        }
        winPushMouseMove(mainWindow, x, y);
        sceneKit::note("the pointer goes onto the factory at " + std::to_string(x) + " " +
                       std::to_string(y));
        break;
    case kRightDown:
    case kRightUp:
        winPushMouseButton(mainWindow, 1, f == kRightDown);
        break;
    case kPointAtEntry:
        if (const uItem* entry = unitEntry()) {
            scene.steps.panelOpened = true;
            scene.entryX = int32_t(entry->x) + entry->width / 2;
            scene.entryY = int32_t(entry->y) + entry->height / 2;
            sceneKit::note("the factory's panel is open, the unit's entry at " +
                           std::to_string(scene.entryX) + " " + std::to_string(scene.entryY));
            winPushMouseMove(mainWindow, scene.entryX, scene.entryY);
        }
        break;
    case kLeftDown:
    case kLeftUp:
        if (scene.steps.panelOpened) {
            winPushMouseButton(mainWindow, 0, f == kLeftDown);
            scene.steps.clicked = f == kLeftUp;
            if (f == kLeftUp)
                sceneKit::note("the unit's entry is clicked");
        }
        break;
    case kPanelPicture:
        if (scene.steps.panelOpened)
            scene.pictureFile = sceneKit::askForPicture();
        break;
    case kTurnToBeam:
        lookFrom(objpos((kSite.x + kRallyPoint.x) * 0.5f, 0.0f, (kSite.z + kRallyPoint.z) * 0.5f));
        sceneKit::note("the view turns to the factory and its rally point");
        break;
    case kSelectFactory: {
        const objpos rest(kPointerRest.x,
                          the3dEngine->getGroundHeight(kPointerRest.x, kPointerRest.z),
                          kPointerRest.z);
        if (!onScreen(oxCVector3d(rest.x, rest.y, rest.z), x, y)) {
            scene.setupFault = "the pointer's resting point is off screen";
            return;
        }
        winPushMouseMove(mainWindow, x, y);
        scene.factory->add_select(-1);
        sceneKit::note("the factory is selected, the pointer rests at " + std::to_string(x) + " " +
                       std::to_string(y));
        break;
    }
    case kBeamPicture:
        noteBeam();
        scene.beamFile = sceneKit::askForPicture();
        break;
    case kDeselectFactory:
        commandObj::deselectAll();
        break;
    default:
        break;
    }
}

// The unit of the build, once the player's factory has made it: a unit of the type in the
// player's store that the level did not make.
commandObj* madeUnit() {
    for (game_object* made : jxtest::playersUnits())
        if (made->objType == scene.unitType && made->owner == scene.factory->owner)
            if (auto* unit = static_cast<commandObj*>(made);
                !scene.levelUnits.count(unit->handleRecord.handle))
                return unit;
    return nullptr;
}

// The made unit while it lives; null before it was made or once it has gone.
commandObj* unit() {
    return sceneKit::liveObject(scene.unitHandle);
}

void watch() {
    jxtest::testFactory& f = *scene.factory;
    Steps& s = scene.steps;
    const int32_t frame = gameClock.getFrameCount();
    if (!s.rallySet && f.rallyPoint.x == kRallyPoint.x && f.rallyPoint.z == kRallyPoint.z) {
        s.rallySet = true;
        sceneKit::note("the factory's rally point is " + place(f.rallyPoint));
    }
    turnView();
    if (scene.viewFrame >= 0 && frame - scene.viewFrame <= kDeselectFactory)
        click(frame - scene.viewFrame);
    if (s.buildStartedFrame < 0 && f.state == GS_MANUFACTURE && f.jobType == scene.unitType) {
        s.buildStartedFrame = frame;
        sceneKit::note("the factory builds a unit of type " + std::to_string(f.jobType));
    }
    if (!scene.unitHandle) {
        commandObj* made = madeUnit();
        if (!made)
            return;
        scene.unitHandle = made->handleRecord.handle;
        s.madeFrame = frame;
        s.madeAt = made->position;
        s.door = doorAt(s.madeAt);
        const auto* released = dynamic_cast<const sob*>(made);
        s.releasedByFactory = released && released->serviceHandle == f.handleRecord.handle;
        sceneKit::note("unit " + std::to_string(scene.unitHandle) + " is made at " +
                       place(s.madeAt) +
                       (s.door >= 0 ? std::string(", door ") + kDoors[s.door] : ", at no door"));
    }
    commandObj* u = unit();
    if (!u)
        return;
    if (s.routeFrame < 0 && u->state == GS_WALK) {
        s.routeFrame = frame;
        sceneKit::noteUnit("factory", "the unit walks off", u);
    }
    // Arrived: standing again after the walk, its route done.
    const auto* walker = dynamic_cast<const sob*>(u);
    if (s.routeFrame >= 0 && s.arrivedFrame < 0 && u->state == GS_STAND && walker &&
        !walker->path) {
        s.arrivedFrame = frame;
        s.factoryIdleAfter = f.state == GS_WORK && f.orders.count == 0;
        char line[128];
        std::snprintf(line, sizeof line, "the unit arrives at %s, %.3f from the rally point",
                      place(u->position).c_str(), double(distanceXZ(u->position, kRallyPoint)));
        sceneKit::note(line);
    }
}

// Empty when every step was seen, else the first one missing.
std::string stepsFault() {
    const Steps& s = scene.steps;
    if (!scene.setupFault.empty())
        return scene.setupFault;
    if (!s.rallySet)
        return "the factory never took the rally point";
    if (!s.panelOpened)
        return "the right click on the factory opened no panel with the unit's entry";
    if (!s.clicked)
        return "the unit's entry was never clicked";
    if (s.buildStartedFrame < 0)
        return "the factory never started the build clicked";
    if (s.madeFrame < 0)
        return "the factory made no unit";
    if (s.door < 0)
        return "the unit was made at " + place(s.madeAt) + ", at no door of the factory";
    if (!s.releasedByFactory)
        return "the unit was not released by the factory";
    const commandObj* u = unit();
    if (!u)
        return "the unit is gone";
    if (s.routeFrame < 0)
        return "the unit never walked off";
    if (s.arrivedFrame < 0)
        return "the unit never arrived";
    const float off = distanceXZ(u->position, kRallyPoint);
    if (off > kRallyReach)
        return "the unit stands " + std::to_string(off) + " from the rally point";
    if (u->state != GS_STAND || u->orders.head)
        return "the unit did not stand after arriving";
    if (!s.factoryIdleAfter)
        return "the factory did not go back to work with an empty queue";
    if (!s.selectedForBeam)
        return "the factory was not selected for the beam's picture";
    if (!s.beamShown)
        return "the selected factory showed no rally beam";
    if (distanceXZ(s.beamFrom, s.centre) > kBeamReach ||
        std::fabs(s.beamFrom.y - s.centre.y) > kBeamReach)
        return "the rally beam starts at " + place(s.beamFrom) + ", not at the factory's centre " +
               place(s.centre);
    if (distanceXZ(s.beamTo, kRallyPoint) > kBeamReach ||
        std::fabs(s.beamTo.y - s.rallyGround) > kBeamReach)
        return "the rally beam ends at " + place(s.beamTo) + " at height " +
               std::to_string(s.beamTo.y) + ", not at the rally point on the ground at height " +
               std::to_string(s.rallyGround);
    return "";
}

std::string stepsFaultText = "the level never ended";

} // namespace

namespace factoryScene {

sceneKit::Start start;

void play() {
    const int32_t frame = start.playFrame(kStartFrame, false, make, scene.setupFault);
    if (frame < 0)
        return;
    if (scene.setupFault.empty())
        watch();
}

void end() {
    if (!start.endingNow())
        return;
    stepsFaultText = stepsFault();
    if (const commandObj* u = unit())
        std::printf("jxrunner: the factory's unit stands at %.2f, %.2f in state %d\n",
                    double(u->position.x), double(u->position.z), int(u->state));
    if (scene.factory && theObjectHandler)
        theObjectHandler->deleteObject(scene.factory);
    scene.factory = nullptr;
    scene.unitHandle = 0;
}

std::string fault(const char* pictureCopy) {
    if (!stepsFaultText.empty())
        return stepsFaultText;
    dx8golden::Picture picture;
    if (scene.pictureFile.empty())
        return "the picture of the panel was not asked for";
    if (std::string why = sceneKit::readPicture(scene.pictureFile, picture); !why.empty())
        return why;
    if (const std::string why =
            sceneKit::matchGolden(picture, pictureCopy, kPictureName, kPictureTolerance);
        !why.empty())
        return "the factory's panel: " + why;
    const std::string copy = pictureCopy ? sceneKit::copyName(pictureCopy, "_rally_beam") : "";
    return sceneKit::pictureFault(scene.beamFile, pictureCopy ? copy.c_str() : nullptr,
                                  kBeamPictureName, kPictureTolerance, "the factory's rally beam");
}

} // namespace factoryScene
