// The runner's structures scene: the level's bridge crossed, its gate shut for an enemy and open
// for its owner, its guns firing at an enemy tank and hurting it, the bridge collapsing and
// repaired, and the picture of the walls, the gate and the bridge.
#include "structurescene.h"

#include "buildings/antiairgun.h"
#include "buildings/antitankgun.h"
#include "buildings/bridge.h"
#include "buildings/heavygun.h"
#include "buildings/wallgate.h"
#include "players/gameplayers.h"
#include "players/multorder.h"
#include "players/player.h"
#include "scenekit.h"
#include "shell/attributemap.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "testvehicle.h"
#include "world/combat.h"
#include "world/objecthandler.h"
#include "world/shot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int32_t kTank = 10;
constexpr float kTankSpeed = 8.0f;
// Handed to playFrame as the earliest start; the frame numbers below count from the frame the
// scene really started on.
constexpr int32_t kEarliestStart = 10;
// The south-eastern player owns the gate and the guns; the north-western is their enemy.
constexpr int32_t kOwnerSlot = 4;
constexpr int32_t kEnemySlot = 1;
// North of the river to south of it over the bridge (x 89..90, z 65..80).
const objpos kCrossFrom(90.5f, 0.0f, 58.5f);
const objpos kCrossTo(90.5f, 0.0f, 84.5f);
// Beside the gate (83, 92): the enemy, then the owner's tank.
const objpos kEnemyAtGate(83.5f, 0.0f, 93.3f);
// The two tanks stand on opposite sides of the gate in z: 93.3 for the enemy, 90.8 for the
// owner's.
const objpos kFriendAtGate(82.6f, 0.0f, 90.8f);
// Within reach of the anti-tank and the heavy gun south of the bridge, as high on the slope as
// the anti-tank gun, whose barrel goes no lower than 15 degrees (the anti-air gun's weapon takes
// no vehicles).
const objpos kTarget(82.5f, 0.0f, 86.5f);
// The order of these three matters: the gate must be seen shut at 5 before the owner's tank
// appears at 6, and it has until 10 to open.
constexpr int32_t kGateShutCheck = 5;
constexpr int32_t kFriendArrives = 6;
constexpr int32_t kGateOpenCheck = 10;
constexpr int32_t kPictureFrame = 12;
// The bridge is killed once the tank has crossed, at the latest at this frame of the scene.
constexpr int32_t kLatestKill = 150;
// The repair is spread over this many passes: a bridge of 1000 health would gain 25 a frame.
constexpr int32_t kRepairSteps = 40;
constexpr const char* kPictureName = "walls_gate_bridge";
constexpr dx8golden::Tolerance kPictureTolerance{8, 1, 40};

// The int32_t fields other than gunShots hold the frame, counted from the scene's start, in which
// a step was first seen; -1 means not yet, and stepsFault reads a negative value as a step that
// failed.
struct Steps {
    int32_t gateShutForEnemy = -1;
    int32_t gateOpenForOwner = -1;
    int32_t onDeck = -1;
    int32_t crossed = -1;
    int32_t gunShots = 0;
    bool antiTankFired = false;
    bool heavyFired = false;
    int32_t targetHurt = -1;
    int32_t killed = -1;
    int32_t collapsed = -1;
    bool deckGoneWhenCollapsed = false;
    int32_t repaired = -1;
    bool deckBackWhenRepaired = false;
};

// The tanks belong to the scene through the vector of unique_ptr, so crosser, friendAtGate and
// target stay valid when it grows and must be cleared with it. The bridge, the gate and the guns
// are found in the level and are not deleted here.
struct Scene {
    bridge* span = nullptr;
    wallgate* gate = nullptr;
    std::vector<building*> guns;
    std::vector<std::unique_ptr<testVehicle>> tanks;
    testVehicle* crosser = nullptr;
    testVehicle* friendAtGate = nullptr;
    testVehicle* target = nullptr;
    // The shots of the guns already counted.
    std::vector<const game_object*> seenShots;
    std::string pictureFile;
    Steps steps;
    // Starts out as a fault, so a run whose make was not reached is reported instead of passing;
    // make empties it once the structures are found.
    std::string setupFault = "the scene was never made";
};

Scene scene;

std::string place(const objpos& p) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f", double(p.x), double(p.z));
    return text;
}

void note(int32_t f, const std::string& what) {
    sceneKit::note("structures frame " + std::to_string(f) + ": " + what);
}

// The level's structures: its bridge, the gate of its wall line and the owner's guns.
void findStructures() {
    // A second bridge or gate would replace the first one found, while the guns add up and are
    // counted by make.
    for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next) {
        game_object* o = e->object;
        if (auto* b = dynamic_cast<bridge*>(o))
            scene.span = b;
        else if (auto* g = dynamic_cast<wallgate*>(o))
            scene.gate = g;
        else if (dynamic_cast<heavygun*>(o))
            scene.guns.push_back(static_cast<building*>(o));
        // The guns a command centre mounts are the centre's, not the level's.
        else if (auto* t = dynamic_cast<antitankgun*>(o); t && t->parentHandle == 0)
            scene.guns.push_back(t);
        else if (auto* a = dynamic_cast<antiairgun*>(o); a && a->parentHandle == 0)
            scene.guns.push_back(a);
    }
}

testVehicle* tank(int32_t slot, const objpos& at) {
    scene.tanks.push_back(
        sceneKit::vehicleAt(cJxGamePlayers::getPlayer(slot), kTank, at, false, kTankSpeed));
    return scene.tanks.back().get();
}

// Leaves early with a fault text when something is missing; no tank has been made by then, so the
// pointers to them stay null.
void make() {
    if (!theObjectHandler || !cJxGamePlayers::getPlayer(kOwnerSlot) ||
        !cJxGamePlayers::getPlayer(kEnemySlot)) {
        scene.setupFault = "the scene's players are missing";
        return;
    }
    findStructures();
    if (!scene.span || !scene.gate || scene.guns.size() != 3) {
        scene.setupFault = "the level's bridge, gate or three guns are missing";
        return;
    }
    scene.setupFault.clear();
    note(0, "bridge " + std::to_string(scene.span->handleRecord.handle) + " of " +
                std::to_string(scene.span->getSegmentCount()) + " segments, gate at " +
                place(scene.gate->position));
    scene.crosser = tank(kOwnerSlot, kCrossFrom);
    // The crosser drives by an ordinary move order; watchCrossing takes its first arrival as the
    // end of this order.
    theJx.orders.sendMove(OM_SENDMOVE, ORDER_MOVE, scene.crosser, 0, 0, kCrossTo, kCrossTo,
                          kCrossTo, 0, 0, 0, 0, 0);
    // No pointer is kept because nothing asks this tank anything later; it just stays beside the
    // gate.
    tank(kEnemySlot, kEnemyAtGate);
    scene.target = tank(kEnemySlot, kTarget);
    // The guns are set onto the enemy tank as their ordered target.
    for (building* gun : scene.guns)
        gun->combat->setOrderedTarget(scene.target);
    note(0, "a tank is sent from " + place(kCrossFrom) + " to " + place(kCrossTo));
}

// Rounds the position down to its map cell and tests the deck bit there: (90.5, 68.2) looks at
// cell (90, 68).
bool onDeck(const objpos& p) {
    return (attributeMap::getCell(int(std::floor(p.x)), int(std::floor(p.z))) &
            bridge::kDeckCell) != 0;
}

// Looks at the segment halfway along, by whole-number division (of 5 segments, number 2). The bit
// must be gone after the collapse and back after the repair.
bool middleDeckPassable() {
    objpos middle;
    bridge::getSegmentPosition(scene.span, scene.span->getSegmentCount() / 2, middle);
    return (attributeMap::getCell(int(std::floor(middle.x)), int(std::floor(middle.z))) &
            bridge::kMiddleDeck) != 0;
}

// The gate is looked at in two single frames, without a second try: a wrong state in that frame
// leaves the step at -1 and fails the run.
void watchGate(int32_t f) {
    Steps& s = scene.steps;
    if (f == kGateShutCheck && !scene.gate->isOpen()) {
        s.gateShutForEnemy = f;
        note(f, "the gate stays shut beside an enemy tank");
    }
    if (f == kFriendArrives)
        scene.friendAtGate = tank(kOwnerSlot, kFriendAtGate);
    if (f == kGateOpenCheck && scene.gate->isOpen()) {
        s.gateOpenForOwner = f;
        note(f, "the gate opens for its owner's tank");
    }
}

// A shot can stay in the object list for several frames, so those already counted are remembered
// and skipped.
void watchGuns(int32_t f) {
    for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next) {
        auto* s = dynamic_cast<shot*>(e->object);
        if (!s ||
            std::find(scene.seenShots.begin(), scene.seenShots.end(), s) != scene.seenShots.end())
            continue;
        commandObj* shooter = s->getShooter();
        if (std::find(scene.guns.begin(), scene.guns.end(), shooter) == scene.guns.end())
            continue;
        scene.seenShots.push_back(s);
        ++scene.steps.gunShots;
        // A gun that is not an anti-tank gun lands on the heavy gun's flag, so the next condition
        // must keep the anti-air gun out; its shots still count in gunShots.
        bool& fired = dynamic_cast<antitankgun*>(shooter) ? scene.steps.antiTankFired
                                                          : scene.steps.heavyFired;
        if (!dynamic_cast<antiairgun*>(shooter) && !fired) {
            fired = true;
            note(f, "gun " + std::to_string(shooter->objType) + " fires at the enemy tank");
        }
    }
    testVehicle& t = *scene.target;
    if (scene.steps.targetHurt < 0 && t.health < t.maxHealth) {
        scene.steps.targetHurt = f;
        note(f, "the guns' shots hurt the enemy tank");
    }
}

void watchCrossing(int32_t f) {
    Steps& s = scene.steps;
    testVehicle& c = *scene.crosser;
    // The z limits lie well inside the bridge's 65 to 80, so a tank just driving onto either end
    // does not count as being over the river.
    if (s.onDeck < 0 && onDeck(c.position) && c.position.z > 67.0f && c.position.z < 77.0f) {
        s.onDeck = f;
        note(f, "the tank drives over the river on the deck at " + place(c.position));
    }
    if (s.crossed < 0 && c.arrivals > 0) {
        s.crossed = f;
        note(f, "the tank stands south of the river at " + place(c.position));
    }
}

// Runs kill, collapse and repair in turn, at most one stage a frame because the first two return.
void watchBridge(int32_t f) {
    Steps& s = scene.steps;
    bridge& b = *scene.span;
    // Waiting for the crossing keeps the deck under the tank; the latest frame lets collapse and
    // repair be played even when the tank does not arrive.
    if (s.killed < 0 && (s.crossed >= 0 || f >= kLatestKill)) {
        s.killed = f;
        b.kill(0);
        note(f, "the bridge is killed");
        return;
    }
    // Broken alone is not enough: the bridge must also be back in its working state with no state
    // change pending.
    if (s.killed >= 0 && s.collapsed < 0 && b.isBroken() && b.state == GS_WORK &&
        b.pendingState == 0) {
        s.collapsed = f;
        s.deckGoneWhenCollapsed = !middleDeckPassable();
        note(f, "the bridge lies collapsed, its deck off the map");
        // A construction robot's repair: the bridge under repair, its health rising.
        b.setState(GS_UNDER_BRIDGE_REPAIR, "structurescene", __LINE__);
        return;
    }
    if (s.collapsed >= 0 && s.repaired < 0) {
        const float maximum = b.getMaxHealth();
        // Health rises just while the repair state is in force, and fmin stops it at the maximum.
        if (b.state == GS_UNDER_BRIDGE_REPAIR && b.health < maximum)
            b.health = std::fmin(maximum, b.health + maximum / float(kRepairSteps));
        // The scene does not end the repair itself; it waits for the bridge to return to work
        // unbroken.
        if (b.state == GS_WORK && b.pendingState == 0 && !b.isBroken()) {
            s.repaired = f;
            s.deckBackWhenRepaired = middleDeckPassable();
            note(f, "the bridge is repaired and carries units again");
        }
    }
}

// The first fault found is the one reported, with the setup's ahead of the rest, since without
// tanks the later tests mean nothing and crosser is null.
std::string stepsFault() {
    const Steps& s = scene.steps;
    if (!scene.setupFault.empty())
        return scene.setupFault;
    if (s.gateShutForEnemy < 0)
        return "the gate opened for an enemy tank";
    if (s.gateOpenForOwner < 0)
        return "the gate did not open for its owner's tank";
    // When neither gun fired, the anti-tank gun is the one named.
    if (!s.antiTankFired || !s.heavyFired)
        return std::string("the ") + (s.antiTankFired ? "heavy" : "anti-tank") +
               " gun never fired at the enemy tank";
    if (s.targetHurt < 0)
        return "the guns' shots never hurt the enemy tank";
    if (s.onDeck < 0)
        return "the tank never drove on the bridge's deck over the river";
    // An arrival does not excuse a failed route on the way: both are required.
    if (s.crossed < 0 || scene.crosser->failedRoutes != 0)
        return "the tank did not cross the river";
    if (s.collapsed < 0)
        return "the bridge never collapsed";
    if (!s.deckGoneWhenCollapsed)
        return "the collapsed bridge's deck was still passable";
    if (s.repaired < 0)
        return "the bridge was never repaired";
    if (!s.deckBackWhenRepaired)
        return "the repaired bridge's deck was not passable";
    return "";
}

// Replaced by end; a run that stops before then keeps this text and fails.
std::string stepsFaultText = "the level never ended";

} // namespace

namespace structureScene {

sceneKit::Start start;

void play() {
    const int32_t frame = start.playFrame(kEarliestStart, true, make, scene.setupFault);
    if (frame < 0)
        return;
    // With a start at frame 10, frame 22 gives f = 12, the picture's frame.
    const int32_t f = frame - start.startFrame();
    watchGate(f);
    // The camera is set one frame ahead of the picture.
    if (f == kPictureFrame - 1)
        sceneKit::lookAt(objpos(86.0f, 0.0f, 76.0f), 8.0f, 0.0f, camera::kMaxDistance);
    // Asked again in later frames for as long as no file name came back, then left alone.
    if (f >= kPictureFrame && scene.pictureFile.empty())
        scene.pictureFile = sceneKit::askForPicture();
    watchGuns(f);
    // Comes before watchBridge, so the bridge can be killed in the very frame the arrival is
    // noted.
    watchCrossing(f);
    watchBridge(f);
}

void end() {
    if (!start.endingNow())
        return;
    // Must come before the tanks are deleted, because stepsFault reads the crosser's failed
    // routes.
    stepsFaultText = stepsFault();
    std::printf("jxrunner: the structures scene saw %d shots of the guns\n",
                int(scene.steps.gunShots));
    scene.tanks.clear();
    // These pointed into the vector just emptied.
    scene.crosser = scene.friendAtGate = scene.target = nullptr;
}

// Works from the text end stored, as the tanks are gone by now.
std::string fault(const char* pictureCopy) {
    return sceneKit::sceneFault(stepsFaultText, scene.pictureFile, pictureCopy, kPictureName,
                                kPictureTolerance, "the walls, gate and bridge");
}

} // namespace structureScene
