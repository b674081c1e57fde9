// The runner's base scene: the command centre upgraded to its seventh level, a selected tank's
// route shown, the pickup spawner after its first wait, and the weather centre's lightning,
// bombardment and pulse, with the pictures of the route and of the lightning.
#include "basescene.h"

#include "buildings/commandcent.h"
#include "buildings/effectcleanup.h"
#include "buildings/powerup.h"
#include "buildings/weathercent.h"
#include "catalogue/objinfo.h"
#include "players/gameplayers.h"
#include "players/orders.h"
#include "players/player.h"
#include "scenekit.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "world/apath.h"
#include "world/objecthandler.h"
#include "world/objindex.h"
#include "world/sob.h"

#include "oxnode.h"
#include "oxpath.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int32_t kEarliestStart = 8;
constexpr int32_t kIntroSkipFrame = 10;
constexpr int32_t kLightTank = 11;
// The command centre goes up a level every this many frames.
constexpr int32_t kUpgradeEvery = 2;
// The weather centre on the local player's corner, where the level puts it at a higher tech
// level than the lobby's first.
const objpos kWeatherAt(12.0f, 0.0f, 11.0f);
// The open flat north of the local player's base: the tank's route across it, the lightning's
// and the bombardment's targets (two enemy tanks each) beyond it.
const objpos kRouteFrom(14.5f, 0.0f, 44.5f);
// Same z as the start, so the tank drives 20 units straight along x, and the view for the picture
// centres on x 24.5, z 44.5.
const objpos kRouteTo(34.5f, 0.0f, 44.5f);
// The middle between two tanks, one unit to either side: they stand at x 15.5 and 17.5. The strike
// is aimed at the gap between them.
const objpos kLightningAt(16.5f, 0.0f, 58.5f);
const objpos kBombardAt(28.5f, 0.0f, 60.5f);
// The pulse's enemy tank stands this share of the pulse's range from the weather centre.
constexpr float kPulseShare = 0.4f;
// The route's picture: this many frames after the view turned to it.
constexpr int32_t kRoutePictureAfterView = 12;
// The frames after the pulse the scene waits for its ring to reach the tank.
constexpr int32_t kPulseFrames = 20;
constexpr const char* kRoutePicture = "unit_route";
// The lightning's picture: this many frames after its first bolt, when the bolts of the frames
// before fade beside the new ones.
constexpr int32_t kLightningPictureAfterBolt = 3;
constexpr const char* kLightningPicture = "weather_lightning";
constexpr dx8golden::Tolerance kPictureTolerance{8, 1, 40};

using sceneKit::liveObject;

// The phases run strictly in this order. One that waits for an event has no time limit: if the
// event never comes, the scene stays there until the level ends, and stepsFault then names a step
// that was not seen.
enum class Phase { Upgrade, Route, Spawner, Lightning, Bombardment, Pulse, Done };

// What one pass of play leaves for the next. Objects are held by handle and looked up again on
// use, because a tank or a centre can be destroyed between two passes and a kept pointer would
// dangle.
struct Scene {
    Phase phase = Phase::Upgrade;
    // The absolute frame at which the phase was entered; the upgrades' pace and the pulse's wait
    // are counted from it.
    int32_t phaseFrame = 0;
    int32_t centre = 0;
    int32_t weather = 0;
    // True only when the scene had to make the weather centre itself. end deletes it in that case
    // and leaves one the level provided.
    bool weatherMade = false;
    int32_t mover = 0;
    int32_t lightningTargets[2] = {};
    int32_t bombardTargets[2] = {};
    int32_t pulseTarget = 0;
    // The health of the local player's new tank, taken as the measure for the enemy tanks of the
    // same type: less than this counts as hit.
    float targetHealth = 0.0f;
    // The scene's own count of levels, raised with each upgrade and compared with the owner's tech
    // level, so the two must agree.
    int32_t level = 0;
    int32_t viewFrame = -1;
    int32_t boltFrame = -1;
    size_t pickupsBefore = 0;
    // Game time in milliseconds of the spawner's next check; -1 until the spawner has run once.
    int64_t checkTime = -1;
    // The current phase has given its order. It must be cleared on leaving the lightning and the
    // bombardment, or the next phase would skip its charge and its order.
    bool struck = false;
    // The strike ordered was seen under way.
    bool underWay = false;
    // What the scene saw.
    int32_t levelsShown = 0;
    bool routeShown = false;
    bool spawnerWaited = false;
    bool pickupMade = false;
    bool lightningHit = false;
    bool lightningEnded = false;
    bool bombardmentHit = false;
    bool bombardmentEnded = false;
    bool pulseShown = false;
    bool pulseHit = false;
    std::string routeFile;
    std::string lightningFile;
    // Starts filled, so a scene that was never made fails. make clears it as its last step.
    std::string setupFault = "the scene was never made";
};

Scene scene;

// Frames are counted from the scene's start, not the level's.
void note(const std::string& what) {
    sceneKit::note("base frame " +
                   std::to_string(gameClock.getFrameCount() - baseScene::start.startFrame()) +
                   ": " + what);
}

std::string place(const objpos& p) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f", double(p.x), double(p.z));
    return text;
}

// A missing node counts as hidden. Only the node's own flag is read, not those of its parents.
bool shown(const oxCNode* n) {
    return n && !n->getOption(OX_NODE_HIDDEN);
}

// The handle is written only on success; on failure it keeps its old value and the setup fault
// names the type and the place, so callers need only return.
commandObj* makeAt(player* owner, int32_t type, const objpos& at, int32_t& handle) {
    commandObj* made = owner->makeObject(type, at, 0, 1, 0, 1);
    if (made)
        handle = made->handleRecord.handle;
    else
        scene.setupFault =
            "no object of type " + std::to_string(type) + " was made at " + place(at);
    return made;
}

// The cast turns an empty slot, or an object of another class, into null, so the loop passes over
// it and the first real command centre is returned.
commandCentre* centreOf(player* local) {
    for (int slot = 0; slot < local->getStoreSize(commandCentre::kType); ++slot)
        if (auto* c = dynamic_cast<commandCentre*>(local->getStored(commandCentre::kType, slot)))
            return c;
    return nullptr;
}

weatherCentre* weatherOf(player* local) {
    for (int slot = 0; slot < local->getStoreSize(weatherCentre::kType); ++slot)
        if (auto* c = dynamic_cast<weatherCentre*>(local->getStored(weatherCentre::kType, slot)))
            return c;
    return nullptr;
}

// Sets up all the scene's objects in one pass. Each early return leaves a reason in setupFault,
// which is reported before any missing step.
void make() {
    player* local = getLocalPlayer();
    player* enemy = sceneKit::enemyOf(local);
    if (!local || !enemy || !theObjectHandler) {
        scene.setupFault = "the scene's players are missing";
        return;
    }
    if (campaignDifficulty != 0) {
        scene.setupFault = "the game's difficulty is " + std::to_string(campaignDifficulty) +
                           ", not the easiest, so no pickup comes by itself";
        return;
    }
    commandCentre* centre = centreOf(local);
    if (!centre) {
        scene.setupFault = "the local player has no command centre";
        return;
    }
    scene.centre = centre->handleRecord.handle;
    scene.level = local->getTechLevel();
    note("the command centre at " + place(centre->position) + " stands at level " +
         std::to_string(scene.level));
    weatherCentre* weather = weatherOf(local);
    // A weather centre the level already placed is used as it stands, wherever it is; kWeatherAt
    // matters only when there is none.
    if (!weather) {
        weather = dynamic_cast<weatherCentre*>(
            makeAt(local, weatherCentre::kType, kWeatherAt, scene.weather));
        scene.weatherMade = weather != nullptr;
    }
    if (!weather) {
        scene.setupFault = "the local player has no weather centre";
        return;
    }
    // Stored again here because makeAt fills the handle only for a centre the scene made, not for
    // one that was found.
    scene.weather = weather->handleRecord.handle;
    note("the weather centre at " + place(weather->position));
    for (int i = 0; i < 2; ++i) {
        // -1 for the first tank and +1 for the second.
        const float side = float(2 * i - 1);
        if (!makeAt(enemy, kLightTank, objpos(kLightningAt.x + side, 0.0f, kLightningAt.z),
                    scene.lightningTargets[i]) ||
            !makeAt(enemy, kLightTank, objpos(kBombardAt.x + side, 0.0f, kBombardAt.z),
                    scene.bombardTargets[i]))
            return;
    }
    const float range =
        weather->weaponInfo
            ? weather->weaponInfo->getTargetMaxRange(weatherCentre::kPulseWeapon) * kPulseShare
            : 0.0f;
    // The share is applied to x and z alike, so the tank stands on the diagonal: with 0.4 on each
    // axis the straight distance is about 0.57 of the pulse's range, still inside it.
    const objpos pulseAt(weather->position.x + range, 0.0f, weather->position.z + range);
    commandObj* mover = makeAt(local, kLightTank, kRouteFrom, scene.mover);
    if (!makeAt(enemy, kLightTank, pulseAt, scene.pulseTarget) || !mover)
        return;
    scene.targetHealth = mover->health;
    // The displayed route belongs to the selection, so the tank has to be the only unit selected.
    commandObj::deselectAll();
    mover->add_select(-1);
    orderPacket move(ORDER_MOVE);
    move.setPositionAt(0, kRouteTo);
    mover->orders.add(move, 0);
    note("a tank at " + place(kRouteFrom) + " is selected and sent to " + place(kRouteTo) +
         "; enemy tanks about " + place(kLightningAt) + ", " + place(kBombardAt) + " and " +
         place(pulseAt));
    // Reached only when all the objects were made; clearing it earlier would hide a failure
    // further down.
    scene.setupFault.clear();
}

// The phase and its frame have to change together, since the waits are measured from phaseFrame.
// The new phase first acts on the next pass, as play has already chosen its branch for this one.
void nextPhase(Phase phase) {
    scene.phase = phase;
    scene.phaseFrame = gameClock.getFrameCount();
}

// One level more every few frames: the parts up to the level shown, the guns from level 4 on
// mounted on their nodes, and the owner's tech level with it.
void upgrade(commandCentre& centre) {
    // The remainder is 0 at the phase's own frame and at each second frame after it, so levels
    // come at offsets 0, 2, 4 and so on.
    if ((gameClock.getFrameCount() - scene.phaseFrame) % kUpgradeEvery != 0)
        return;
    // Tested before raising, so the phase ends one interval after the last upgrade and the level
    // never goes past the maximum.
    if (scene.level >= player::getMaxTechLevel()) {
        nextPhase(Phase::Route);
        return;
    }
    centre.addUpgradeLevel(1);
    ++scene.level;
    // Listed in the order the levels reveal them: entry 0 belongs to level 2, entry 5 to level 7.
    // The check below depends on this order.
    const oxCNode* parts[] = {centre.upgradeB, centre.upgradeC, centre.turretA,
                              centre.baseA,    centre.turretD,  centre.baseB};
    int partsShown = 0;
    bool inOrder = true;
    for (int part = 0; part < 6; ++part) {
        partsShown += shown(parts[part]);
        // Shown and due must agree both ways. At level 4 the first three parts have to be visible
        // and the last three hidden; a part shown too early fails as much as one missing.
        inOrder = inOrder && shown(parts[part]) == (part + 2 <= scene.level);
    }
    int guns = 0;
    for (int32_t handle : centre.gunHandles)
        if (commandObj* gun = liveObject(handle); gun && gun->owner == centre.owner)
            ++guns;
    // None below level 4, then one more per level: 1 at level 4, 4 at level 7.
    const int gunsWanted = scene.level < 4 ? 0 : scene.level - 3;
    const bool right = inOrder && guns == gunsWanted && centre.owner &&
                       centre.owner->getTechLevel() == scene.level;
    // Adds 1 for an upgrade that looked right. Going from level 1 to 7 must give 6, which
    // stepsFault compares with the level less one.
    scene.levelsShown += right;
    note("the command centre goes up to level " + std::to_string(scene.level) + ": " +
         std::to_string(partsShown) + " parts shown, " + std::to_string(guns) + " guns" +
         (right ? "" : " (not as the level wants)"));
}

// The selected tank's route as the game shows it: a path of as many waypoints as the route's,
// with the marker at its end.
void watchRoute() {
    auto* mover = dynamic_cast<sob*>(liveObject(scene.mover));
    oxCPath* display = routeDisplayPath();
    oxCNode* marker = routeDestinationMarker();
    // Once seen, the route stays seen: the tank may arrive and its path go before the later
    // phases.
    if (scene.routeShown || !mover || !mover->path || !display || !shown(marker))
        return;
    oxCPath* route = mover->path->getPathNode();
    if (!route || route->getNumWaypoints() != display->getNumWaypoints())
        return;
    const oxCVector3d end = display->getWaypointPosition(display->getNumWaypoints() - 1);
    const oxCVector3d at = marker->getTranslation();
    // The marker must lie within 0.01 of the last waypoint in x and z; height is left out, so the
    // ground under it does not matter.
    if (std::fabs(at.x - end.x) > 0.01f || std::fabs(at.z - end.z) > 0.01f)
        return;
    scene.routeShown = true;
    note("the tank's route is shown: " + std::to_string(display->getNumWaypoints()) +
         " waypoints, the marker at " + place(objpos(end.x, 0.0f, end.z)));
}

void routePicture() {
    const int32_t frame = gameClock.getFrameCount();
    // Turning the view has to wait until no script drives the camera and until the route has been
    // seen, else the picture could miss it.
    if (!scene.routeShown || isCameraScripted())
        return;
    // Two steps: the first pass turns the view and notes the frame, a later one asks for the
    // picture, giving the view 12 frames to settle.
    if (scene.viewFrame < 0) {
        scene.viewFrame = frame;
        sceneKit::lookAt(
            objpos((kRouteFrom.x + kRouteTo.x) * 0.5f, 0.0f, (kRouteFrom.z + kRouteTo.z) * 0.5f),
            0.0f, 0.0f, camera::kMaxDistance);
        note("the view turns to the route");
    } else if (frame - scene.viewFrame >= kRoutePictureAfterView) {
        scene.routeFile = sceneKit::askForPicture();
        note("the route's picture is asked for");
        nextPhase(Phase::Spawner);
    }
}

// The spawner's first run set its first check 120 s ahead; the clock jumps to it, and pickups
// come at the flags.
void spawner() {
    const int64_t now = gameClock.getTime();
    if (scene.checkTime < 0) {
        // The spawner has not had its first run yet, so its next check time is not to be read.
        if (pickupSpawnerPending)
            return;
        scene.checkTime = nextPickupCheckTime;
        scene.pickupsBefore = pickupList.size();
        // The wait left must be above 0 and at most 120000 ms. Less than the full 120 s is
        // accepted, as some game time may have passed since the spawner's first run.
        scene.spawnerWaited = scene.checkTime - now <= 120000 && scene.checkTime - now > 0;
        note("the spawner waits " + std::to_string(scene.checkTime - now) + " ms, " +
             std::to_string(scene.pickupsBefore) + " pickups");
        // Without the jump the scene would need up to two minutes of game time here.
        gameClock.skipAhead(scene.checkTime - now);
        return;
    }
    if (pickupList.size() > scene.pickupsBefore && !scene.pickupMade) {
        const powerup* made = pickupList.back();
        // A pickup that comes before the check time still moves the scene on, but leaves this
        // false, and the run fails.
        scene.pickupMade = now >= scene.checkTime;
        note("a pickup of type " + std::to_string(made->objType) + " at " + place(made->position));
        nextPhase(Phase::Lightning);
    }
}

// The clock jumps over what is left of the weather centre's charge; true once it is full.
bool charged(weatherCentre& weather) {
    // The pass that jumps returns false even though the charge is now due, so the centre gets a
    // frame to react. With 5000 ms left, one pass skips them and a later one finds 0 and looks at
    // the state.
    const int64_t left = weather.getChargeTimeLeft();
    if (left > 0) {
        gameClock.skipAhead(left);
        return false;
    }
    return weather.state == GS_WORK;
}

void strike(weatherCentre& weather, int32_t mode, const objpos& at) {
    // Only the lightning turns the view, because the bombardment has no picture.
    if (mode == weatherCentre::kLightning) {
        sceneKit::lookAt(at, 0.0f, 0.0f, camera::kMaxDistance);
        note("the view turns to the lightning's target");
    }
    weather.orders.add(orderPacket(ORDER_SWITCH_WEAPON, mode), 0);
    orderPacket attack(ORDER_ATTACK);
    attack.setPositionAt(0, at);
    weather.orders.add(attack, 0);
    scene.struck = true;
    // Cleared with each order, so the idle state before the strike begins is not taken for its
    // end.
    scene.underWay = false;
    note(std::string(mode == weatherCentre::kLightning ? "lightning" : "a bombardment") +
         " is ordered at " + place(at));
}

// A tank that is gone counts as hit, as a strike may destroy it outright. Stun is tested too,
// because a hit need not lower the health.
bool hurtOrStunned(int32_t handle) {
    commandObj* o = liveObject(handle);
    return !o || o->health < scene.targetHealth || o->getStun();
}

// Charges and orders first; on later passes it watches for the bolts, the picture, the hit and the
// end. The hit is looked for before the end, so one landing on the last frame still counts.
void lightning(weatherCentre& weather) {
    const int32_t frame = gameClock.getFrameCount();
    if (!scene.struck) {
        if (charged(weather)) {
            strike(weather, weatherCentre::kLightning, kLightningAt);
        }
        return;
    }
    if (scene.boltFrame < 0 && weather.strikeMode == weatherCentre::kLightning &&
        (weather.newestSegments.count > 0 || weather.middleSegments.count > 0)) {
        scene.boltFrame = frame;
        note("the lightning's bolts are drawn");
    }
    // The empty file name makes sure the picture is asked for once. This runs only in the
    // lightning's phase, so the strike must last at least three frames after its first bolt.
    if (scene.boltFrame >= 0 && scene.lightningFile.empty() &&
        frame - scene.boltFrame >= kLightningPictureAfterBolt) {
        scene.lightningFile = sceneKit::askForPicture();
        note("the lightning's picture is asked for");
    }
    // One tank of the two is enough.
    if (!scene.lightningHit &&
        (hurtOrStunned(scene.lightningTargets[0]) || hurtOrStunned(scene.lightningTargets[1]))) {
        scene.lightningHit = true;
        note("the lightning hits an enemy tank");
    }
    // Just after the order the centre may still be idle, which looks the same as a finished
    // strike; requiring a bolt seen first tells the two apart.
    if (scene.boltFrame >= 0 && weather.state == GS_WORK &&
        weather.strikeMode == weatherCentre::kIdle && !weather.strikeActive) {
        // Time left on the charge shows that the strike used it up and a new one has begun.
        scene.lightningEnded = weather.getChargeTimeLeft() > 0;
        note("the lightning ends, the charge restarted");
        scene.struck = false;
        nextPhase(Phase::Bombardment);
    }
}

// Follows the same course as the lightning, but with no bolts to watch, underWay records that the
// strike was seen to start.
void bombardment(weatherCentre& weather) {
    if (!scene.struck) {
        if (charged(weather))
            strike(weather, weatherCentre::kBombardment, kBombardAt);
        return;
    }
    if (!scene.underWay && weather.strikeActive &&
        weather.strikeMode == weatherCentre::kBombardment) {
        scene.underWay = true;
        note("the bombardment is under way");
    }
    if (!scene.bombardmentHit &&
        (hurtOrStunned(scene.bombardTargets[0]) || hurtOrStunned(scene.bombardTargets[1]))) {
        scene.bombardmentHit = true;
        note("the bombardment hits an enemy tank");
    }
    // Idle counts as the end only after the strike was seen active, for the same reason as with
    // the lightning's bolts.
    if (scene.underWay && weather.state == GS_WORK && weather.strikeMode == weatherCentre::kIdle &&
        !weather.strikeActive) {
        scene.bombardmentEnded = weather.getChargeTimeLeft() > 0;
        note("the bombardment ends");
        scene.struck = false;
        nextPhase(Phase::Pulse);
    }
}

void pulse(weatherCentre& weather) {
    if (!scene.struck) {
        if (charged(weather)) {
            // Switching the weapon is the whole order: unlike the other two strikes, no attack and
            // no position follow.
            weather.orders.add(orderPacket(ORDER_SWITCH_WEAPON, weatherCentre::kPulseWeapon), 0);
            scene.struck = true;
            note("the pulse is ordered");
        }
        return;
    }
    // Both signs are wanted in the same pass: the ring visible and the centre itself stunned.
    if (!scene.pulseShown && shown(weather.pulseMarker) && weather.getStun()) {
        scene.pulseShown = true;
        note("the pulse's ring grows, the centre stuns itself");
    }
    if (!scene.pulseHit && hurtOrStunned(scene.pulseTarget)) {
        scene.pulseHit = true;
        note("the pulse hits the enemy tank beside the centre");
    }
    // Counted from the phase's start, so passes spent on the charge are part of the 20 frames. The
    // phase ends by time alone; a missing hit is left to stepsFault.
    if (gameClock.getFrameCount() - scene.phaseFrame >= kPulseFrames)
        nextPhase(Phase::Done);
}

// A setup fault comes first, since with the scene not made the steps below would all be missing
// for that one reason. The rest are listed in the order the scene plays them.
std::string stepsFault() {
    if (!scene.setupFault.empty())
        return scene.setupFault;
    return sceneKit::firstUnseen({
        {scene.level == player::getMaxTechLevel(), "the command centre never reached level 7"},
        {scene.levelsShown == scene.level - 1 && scene.level > 1,
         "an upgrade of the command centre did not show its parts and guns"},
        {scene.routeShown, "the selected tank's route was never shown"},
        {scene.spawnerWaited, "the spawner's first check was not within 120 s of its first run"},
        {scene.pickupMade, "the spawner made no pickup after its wait"},
        {scene.boltFrame >= 0, "the lightning's bolts were never drawn"},
        {scene.lightningHit, "the lightning never hit an enemy tank"},
        {scene.lightningEnded, "the lightning never ended with the charge restarted"},
        {scene.bombardmentHit, "the bombardment never hit an enemy tank"},
        {scene.bombardmentEnded, "the bombardment never ended with the charge restarted"},
        {scene.pulseShown, "the pulse's ring never grew"},
        {scene.pulseHit, "the pulse never hit the enemy tank beside the centre"},
    });
}

// Replaced by end with the real verdict; if end never gets that far, this text makes the run fail.
std::string stepsFaultText = "the level never ended";

} // namespace

namespace baseScene {

sceneKit::Start start;

void play() {
    const int32_t frame = start.playFrame(
        kEarliestStart, false,
        [] {
            make();
            nextPhase(Phase::Upgrade);
        },
        scene.setupFault);
    if (frame < 0)
        return;
    sceneKit::skipIntro(frame, kIntroSkipFrame);
    auto* centre = dynamic_cast<commandCentre*>(liveObject(scene.centre));
    auto* weather = dynamic_cast<weatherCentre*>(liveObject(scene.weather));
    // The phases take both centres by reference, so neither may be missing. Losing one stops the
    // scene for good and becomes its fault.
    if (!centre || !weather) {
        scene.setupFault = "a centre went before the scene ended";
        return;
    }
    // Watched in all phases, not just the route's: the tank is sent off when the scene is made, so
    // its route can appear while the upgrades still run.
    watchRoute();
    switch (scene.phase) {
    case Phase::Upgrade:
        upgrade(*centre);
        break;
    case Phase::Route:
        routePicture();
        break;
    case Phase::Spawner:
        spawner();
        break;
    case Phase::Lightning:
        lightning(*weather);
        break;
    case Phase::Bombardment:
        bombardment(*weather);
        break;
    case Phase::Pulse:
        pulse(*weather);
        break;
    case Phase::Done:
        break;
    }
}

void end() {
    if (!start.endingNow())
        return;
    // The verdict is kept as text, because fault is asked after the level is left.
    stepsFaultText = stepsFault();
    std::vector<int32_t> made = {scene.mover, scene.pulseTarget};
    made.insert(made.end(), std::begin(scene.lightningTargets), std::end(scene.lightningTargets));
    made.insert(made.end(), std::begin(scene.bombardTargets), std::end(scene.bombardTargets));
    if (scene.weatherMade)
        made.push_back(scene.weather);
    sceneKit::deleteLive(made);
}

// The missed steps and the route's picture are judged first; the lightning's picture is looked at
// only when those are in order.
std::string fault(const char* pictureCopy) {
    if (std::string why =
            sceneKit::sceneFault(stepsFaultText, scene.routeFile, pictureCopy, kRoutePicture,
                                 kPictureTolerance, "the selected tank's route");
        !why.empty())
        return why;
    // The lightning's copy beside the route's: <name>_lightning<extension>.
    const std::string copy = pictureCopy ? sceneKit::copyName(pictureCopy, "_lightning") : "";
    // With no copy asked for, null is handed on rather than the empty name.
    return sceneKit::pictureFault(scene.lightningFile, pictureCopy ? copy.c_str() : nullptr,
                                  kLightningPicture, kPictureTolerance,
                                  "the weather centre's lightning");
}

} // namespace baseScene
