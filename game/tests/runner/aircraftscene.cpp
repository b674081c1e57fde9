// The runner's aircraft scene: an attack helicopter fights, rearms at the Air Hanger and lands, a
// transport helicopter carries two robots, and a fighter flies a strike.
#include "aircraftscene.h"

#include "catalogue/objinfo.h"
#include "players/orders.h"
#include "players/player.h"
#include "scenekit.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "units/attaheli.h"
#include "units/combatrobot.h"
#include "units/fighter.h"
#include "units/tranheli.h"
#include "world/building.h"
#include "world/combat.h"
#include "world/objecthandler.h"
#include "world/objindex.h"

#include <cstdio>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// Where the scene's parts stand, from the corner of the local player's land, inside the map's
// blocked border and apart enough that no part's units take another's for their enemies.
const objpos kHangarFromCorner(10.0f, 0.0f, 10.0f);
// The helicopter starts 4 from the hangar, already inside kHangarReach, so being near the hangar
// proves nothing by itself. watchFight counts it only after the order to rearm.
const objpos kCopterFromHangar(4.0f, 0.0f, 0.0f);
const objpos kPreyFromCorner(12.0f, 0.0f, 22.0f);
const objpos kTransportFromCorner(26.0f, 0.0f, 10.0f);
// About 10.2 from where the transport starts (2 across, 10 along), which is beyond kDropReach, so
// the transport's starting place does not itself count as the drop point.
const objpos kDropFromTransport(2.0f, 0.0f, 10.0f);
const objpos kFighterFromCorner(4.0f, 0.0f, 4.0f);
// The fighter's target: an enemy building, which its bomb infects (it hurts no unit), away from
// the helicopters' flights.
const objpos kStrikeFromCorner(12.0f, 0.0f, 36.0f);
constexpr const char* kStrikeTargetName = "Anti Air Gun";
// The starting places in makeTrip are centred on the door for two robots only, and the notes say
// "both", so another count needs changes there too.
constexpr int kPassengers = 2;
// The robots count as let out at the drop point within this distance of it, the helicopter as
// beside the hangar within the other.
constexpr float kDropReach = 6.0f;
constexpr float kHangarReach = 6.0f;
constexpr int32_t kEarliestStart = 8;
constexpr int32_t kIntroSkipFrame = 10;
// The picture follows the first frame the attack helicopter is at its cruise height (the view
// turned to it the frame before).
// From the camera's farthest, at the height of the helicopter's flight, with the hangar beside.
constexpr float kLookAtHeight = 4.0f;
constexpr const char* kPictureName = "copter_cruise";
// The same three numbers as in jxpicturecheck, so a picture is held to the same tolerance by
// either check.
constexpr dx8golden::Tolerance kPictureTolerance{8, 1, 40};

using sceneKit::liveObject;
using sceneKit::note;

// Units are kept as handles, not pointers, because they can die between frames. The watch
// functions look each one up again through liveObject and treat null as gone. The flags only ever
// go from false to true, so a step once seen stays seen even if the unit is lost later.
struct Scene {
    int32_t hangar = 0;
    int32_t copter = 0;
    int32_t prey = 0;
    // The prey's health when it was made, before any order is given; any lower value later counts
    // as a hit.
    float preyHealth = 0.0f;
    int32_t transport = 0;
    std::vector<int32_t> passengers;
    objpos drop;
    int32_t plane = 0;
    int32_t strikeTarget = 0;
    // What the scene saw.
    bool tookOff = false;
    bool cruised = false;
    bool preyHurt = false;
    bool preyDead = false;
    bool rearmSent = false;
    bool rearming = false;
    bool landedAtHangar = false;
    bool allAboard = false;
    bool unloadSent = false;
    bool carried = false;
    bool bombDropped = false;
    bool strikeInfected = false;
    // The frame in which the view was turned to the helicopter, or -1 while that has not happened.
    // The picture waits for a later frame.
    int32_t viewFrame = -1;
    std::string pictureFile;
    // Starts non-empty and is cleared only when make() has got through all three parts, so a run
    // that never reaches make() is reported as a failure and not as a scene with nothing seen.
    std::string setupFault = "the scene was never made";
};

Scene scene;

objpos offset(const objpos& a, const objpos& by) {
    return objpos(a.x + by.x, a.y + by.y, a.z + by.z);
}

// Null means that nothing was made or that the object is not a T. In both cases the handle keeps
// its old value and setupFault names the type number, so callers need only return false. The owner
// is not checked here; make() does that first.
template <typename T> T* makeAt(player* owner, int32_t type, const objpos& at, int32_t& handle) {
    auto* made = dynamic_cast<T*>(owner->makeObject(type, at, 0, 1, 0, 1));
    if (made)
        handle = made->handleRecord.handle;
    else
        scene.setupFault = "no object of type " + std::to_string(type) + " was made";
    return made;
}

// The hangar stands at 10, 10 from the corner, the helicopter at 14, 10 and the prey at 12, 22.
// The attack order names the prey by handle, so it can be given only once the prey exists.
bool makeFight(player* local, player* enemy, const objpos& corner) {
    const objpos at = offset(corner, kHangarFromCorner);
    if (!makeAt<commandObj>(local, heli::kAirHanger, at, scene.hangar))
        return false;
    auto* copter =
        makeAt<attaheli>(local, attaheli::kType, offset(at, kCopterFromHangar), scene.copter);
    auto* prey =
        makeAt<commandObj>(enemy, laser::kType, offset(corner, kPreyFromCorner), scene.prey);
    if (!copter || !prey)
        return false;
    scene.preyHealth = prey->health;
    copter->orders.add(orderPacket(ORDER_ATTACK_NME, scene.prey), 0);
    return true;
}

bool makeTrip(player* local, const objpos& corner) {
    const objpos at = offset(corner, kTransportFromCorner);
    auto* transport = makeAt<tranheli>(local, tranheli::kType, at, scene.transport);
    if (!transport)
        return false;
    // The robots stand either side of the door's entry point.
    const objpos entry = transport->getEntryPoint();
    for (int i = 0; i < kPassengers; ++i) {
        // Robot 0 gets x = 2 * 0 - 1 = -1 and robot 1 gets x = 2 * 1 - 1 = 1, both 1 back in z
        // from the entry point.
        const objpos from = offset(entry, objpos(2.0f * float(i) - 1.0f, 0.0f, -1.0f));
        int32_t handle = 0;
        commandObj* robot = makeAt<combatRobot>(local, laser::kType, from, handle);
        if (!robot)
            return false;
        scene.passengers.push_back(handle);
        robot->orders.add(orderPacket(ORDER_BOARD, scene.transport), 0);
    }
    scene.drop = offset(at, kDropFromTransport);
    return true;
}

// The building's type is looked up by name, while the fighter's is a constant. Both are made
// before either is checked, so if both fail setupFault tells of the fighter.
bool makeStrike(player* local, player* enemy, const objpos& corner) {
    const objpos target = offset(corner, kStrikeFromCorner);
    const int32_t gunType = objectInfo::getObjectTypeByName(kStrikeTargetName);
    auto* victim = makeAt<building>(enemy, gunType, target, scene.strikeTarget);
    auto* plane =
        makeAt<fighter>(local, fighter::kType, offset(corner, kFighterFromCorner), scene.plane);
    if (!victim || !plane)
        return false;
    // This order carries a place and no handle, unlike the helicopter's ORDER_ATTACK_NME: the
    // fighter is sent to the spot where the building stands.
    orderPacket strike(ORDER_ATTACK, 0);
    strike.setTargetPosition(target);
    plane->orders.add(strike, 0);
    return true;
}

void make() {
    player* local = getLocalPlayer();
    player* enemy = sceneKit::enemyOf(local);
    if (!local || !enemy || !theObjectHandler) {
        scene.setupFault = "the scene's players are missing";
        return;
    }
    const objpos corner = sceneKit::landCorner(local);
    // The parts are made in turn and the first failure stops the rest. Its text stays in
    // setupFault, because the clearing below is then skipped.
    if (!makeFight(local, enemy, corner) || !makeTrip(local, corner) ||
        !makeStrike(local, enemy, corner))
        return;
    scene.setupFault.clear();
    char line[192];
    std::snprintf(line, sizeof line, "aircraft: the land's corner at %g %g", double(corner.x),
                  double(corner.z));
    note(line);
}

void noteUnit(const char* what, commandObj* unit) {
    sceneKit::noteUnit("aircraft", what, unit);
}

// The steps are latched in order: took off, cruised, prey dead, sent to rearm, rearming, landed.
// Each later test relies on an earlier flag, so a helicopter that stands landed beside the hangar
// at the start is not taken for one that has come back.
void watchFight() {
    auto* copter = dynamic_cast<attaheli*>(liveObject(scene.copter));
    if (!copter) {
        return;
    }
    noteUnit("attack helicopter", copter);
    if (commandObj* prey = liveObject(scene.prey))
        noteUnit("its prey", prey);
    if (!copter->isLanded())
        scene.tookOff = true;
    if (scene.tookOff && copter->isAtCruiseHeight() && !scene.cruised) {
        scene.cruised = true;
        note("aircraft: the attack helicopter is at its cruise height");
    }
    commandObj* prey = liveObject(scene.prey);
    // A prey that is gone counts as hurt too, so a kill within a single frame does not leave this
    // step unseen.
    if (!prey || prey->health < scene.preyHealth)
        scene.preyHurt = true;
    if (!prey && !scene.preyDead) {
        scene.preyDead = true;
        note("aircraft: the attack helicopter's prey is dead");
    }
    // The shipped attack helicopter has unlimited missiles: the player sends it to rearm (and be
    // repaired) once its prey is dead.
    if (scene.preyDead && !scene.rearmSent) {
        scene.rearmSent = true;
        copter->orders.add(orderPacket(ORDER_RELOAD, scene.hangar), 0);
        note("aircraft: the attack helicopter is sent to rearm");
    }
    commandObj* hangar = liveObject(scene.hangar);
    // Squared distances are compared, 6 * 6 = 36, and only across the ground, so a helicopter
    // hovering above the hangar's side counts as beside it.
    const bool atHangar = hangar && copter->position.distanceSquaredXZ(hangar->position) <
                                        kHangarReach * kHangarReach;
    if (scene.rearmSent && copter->state == GS_RELOAD && atHangar && !scene.rearming) {
        scene.rearming = true;
        note("aircraft: the attack helicopter rearms beside the hangar");
    }
    // Landing counts only once rearming was seen, and the hangar must still be alive, as atHangar
    // is false without it.
    if (scene.rearming && copter->isLanded() && atHangar && !scene.landedAtHangar) {
        scene.landedAtHangar = true;
        note("aircraft: the attack helicopter has landed beside the hangar");
    }
}

// A robot that has died is not counted as near, so losing one on the way keeps the trip from being
// marked as carried.
void watchTrip() {
    auto* transport = dynamic_cast<tranheli*>(liveObject(scene.transport));
    if (!transport)
        return;
    noteUnit("transport", transport);
    int near = 0;
    for (int32_t handle : scene.passengers)
        if (commandObj* robot = liveObject(handle)) {
            noteUnit("passenger", robot);
            if (robot->position.distanceSquaredXZ(scene.drop) < kDropReach * kDropReach)
                ++near;
        }
    if (transport->getCargoCount() == kPassengers && !scene.allAboard) {
        scene.allAboard = true;
        note("aircraft: both robots are aboard");
    }
    if (scene.allAboard && !scene.unloadSent) {
        scene.unloadSent = true;
        orderPacket unload(ORDER_UNLOAD, 0);
        unload.setPositionAt(0, scene.drop);
        transport->orders.add(unload, 0);
        note("aircraft: the transport is sent to the drop point");
    }
    // The hold is also empty before the robots board, so unloadSent is needed here. Both robots
    // must also be within 6 of the drop point in the same frame.
    if (scene.unloadSent && transport->getCargoCount() == 0 && near == kPassengers &&
        !scene.carried) {
        scene.carried = true;
        note("aircraft: both robots are out at the drop point");
    }
}

void watchStrike() {
    // An infection before the drop would be another's: only the bomb may infect the target.
    auto* victim = dynamic_cast<building*>(liveObject(scene.strikeTarget));
    if (victim)
        noteUnit("the fighter's target", victim);
    const bool infected = victim && victim->isInfected();
    if (!scene.bombDropped && infected) {
        // Set after make() has cleared it, this text outranks the steps in stepsFault(). Nothing
        // clears it again, so the scene fails even if the bomb falls later.
        scene.setupFault = "the fighter's target was infected before the bomb fell";
        return;
    }
    if (scene.bombDropped && infected && !scene.strikeInfected) {
        scene.strikeInfected = true;
        note("aircraft: the fighter's bomb has infected its target");
    }
    auto* plane = dynamic_cast<fighter*>(liveObject(scene.plane));
    if (!plane)
        return;
    noteUnit("fighter", plane);
    // Tested after the infection, so the drop is recorded at the end of its frame and an infection
    // is credited to the bomb from the next frame on.
    if (plane->bombDropped && !scene.bombDropped) {
        scene.bombDropped = true;
        note("aircraft: the fighter has dropped its bomb");
    }
}

// A setup fault goes first, since the steps that follow from it would only hide the cause.
std::string stepsFault() {
    if (!scene.setupFault.empty())
        return scene.setupFault;
    return sceneKit::firstUnseen({
        {scene.tookOff, "the attack helicopter never took off"},
        {scene.cruised, "the attack helicopter never reached its cruise height"},
        {scene.preyHurt, "the attack helicopter's prey was never hurt"},
        {scene.preyDead, "the attack helicopter's prey never died"},
        {scene.rearming, "the attack helicopter never rearmed beside the hangar"},
        {scene.landedAtHangar, "the attack helicopter never landed beside the hangar"},
        {scene.allAboard, "the robots never boarded the transport"},
        {scene.carried, "the transport never let the robots out at the drop point"},
        {scene.bombDropped, "the fighter never dropped its bomb"},
        {scene.strikeInfected, "the fighter's bomb never infected its target"},
    });
}

// Stands until end() replaces it, so asking for the fault before the level has ended gives a
// failure.
std::string stepsFaultText = "the level never ended";

} // namespace

namespace aircraftScene {

sceneKit::Start start;

// Run once a frame. The three watchers come before the camera, so the view can turn in the very
// frame in which cruising is first seen.
void play() {
    const int32_t frame = start.playFrame(kEarliestStart, false, make, scene.setupFault);
    if (frame < 0)
        return;
    sceneKit::skipIntro(frame, kIntroSkipFrame);
    watchFight();
    watchTrip();
    watchStrike();
    // While a script holds the camera the turn is put off, and the picture with it, because
    // viewFrame stays -1.
    if (scene.viewFrame < 0 && scene.cruised && !isCameraScripted()) {
        scene.viewFrame = frame;
        if (commandObj* copter = liveObject(scene.copter))
            sceneKit::lookAt(copter->position, 0.0f, kLookAtHeight, camera::kMaxDistance);
    }
    // If the view turns in frame 200, the picture is asked for in frame 201 at the earliest. The
    // file name it returns stops a second request.
    if (scene.viewFrame >= 0 && frame > scene.viewFrame && scene.pictureFile.empty())
        scene.pictureFile = sceneKit::askForPicture();
}

void end() {
    if (!start.endingNow())
        return;
    // The verdict is stored as text before the units are deleted, and fault() later works from
    // that text and the picture's name alone.
    stepsFaultText = stepsFault();
    // The transport goes before its passengers: a carrier that goes kills them.
    for (int32_t handle : scene.passengers)
        sceneKit::deleteLive(handle);
    for (int32_t handle :
         {scene.transport, scene.copter, scene.prey, scene.plane, scene.strikeTarget, scene.hangar})
        sceneKit::deleteLive(handle);
}

std::string fault(const char* pictureCopy) {
    return sceneKit::sceneFault(stepsFaultText, scene.pictureFile, pictureCopy, kPictureName,
                                kPictureTolerance, "the attack helicopter at its cruise height");
}

} // namespace aircraftScene
