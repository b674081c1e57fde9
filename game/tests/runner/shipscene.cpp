// The runner's ship scene: two fleets fight on the level's water.
#include "shipscene.h"

#include "players/orders.h"
#include "players/player.h"
#include "scenekit.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "units/cruiser.h"
#include "units/gunships.h"
#include "units/missship.h"
#include "world/objecthandler.h"
#include "world/objindex.h"

#include "oxnode.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// The fleets need open water this far around the middle of their fight (cells).
constexpr int kSeaReach = 6;
// Each side's line, this far either side of the middle along x, its ships this far apart.
constexpr float kLineOffset = 4.0f;
constexpr float kShipSpacing = 3.0f;
// A ship counts as at the water height within this (the slider bobs its model, not its place).
constexpr float kHeightSlack = 0.01f;
constexpr int32_t kEarliestStart = 8;
constexpr int32_t kIntroSkipFrame = 10;
// The picture follows the first frame both sides have been hurt, from above the middle.
constexpr float kLookAtHeight = 1.0f;
constexpr float kLookDistance = 22.0f;
constexpr const char* kPictureName = "ships_on_water";
constexpr dx8golden::Tolerance kPictureTolerance{8, 1, 40};

using sceneKit::isWater;
using sceneKit::liveObject;
using sceneKit::note;

// Ships are remembered by handle, not by pointer, because a ship can be destroyed between two
// frames; watchShips looks each handle up again before reading anything.
struct fleetShip {
    int32_t handle = 0;
    // Health at creation, the fixed baseline for "hurt": any later value below it counts, whatever
    // caused the loss.
    float startHealth = 0.0f;
    bool local = false;
};

struct Scene {
    objpos middle;
    std::vector<fleetShip> ships;
    int32_t missileShip = 0;
    // What the scene saw.
    bool localHurt = false;
    bool enemyHurt = false;
    bool missileFired = false;
    // The first departure from the water or slider only; once set it is never overwritten, and it
    // fails the run.
    std::string offWater;
    // The frame the camera was turned to the fight, -1 until then.
    int32_t viewFrame = -1;
    std::string pictureFile;
    // Starts non-empty so that a run in which make never gets to its end fails; make clears it as
    // its last act.
    std::string setupFault = "the scene was never made";
};

Scene scene;

// The first cell, row by row, with open water kSeaReach around it.
bool findOpenWater(objpos& out) {
    // Centres stay kSeaReach cells from every edge, so isWater is only asked about cells on the
    // map: x - 6 is at least 0 and x + 6 at most side - 1. A level under 13 cells a side has no
    // candidate.
    const int side = attributeMap::getSide();
    for (int z = kSeaReach; z < side - kSeaReach; ++z)
        for (int x = kSeaReach; x < side - kSeaReach; ++x) {
            bool open = true;
            for (int dz = -kSeaReach; dz <= kSeaReach && open; ++dz)
                for (int dx = -kSeaReach; dx <= kSeaReach && open; ++dx)
                    open = isWater(x + dx, z + dz);
            if (open) {
                // The middle of the cell, not its corner: cell 10, 14 gives 10.5, 14.5.
                out = objpos(float(x) + 0.5f, 0.0f, float(z) + 0.5f);
                return true;
            }
        }
    return false;
}

// On failure the reason is already in scene.setupFault when null comes back, so callers just
// return.
commandObj* makeShip(player* owner, int32_t type, const objpos& at, bool local) {
    commandObj* made = owner->makeObject(type, at, 0, 1, 0, 1);
    if (!made) {
        scene.setupFault = "no ship of type " + std::to_string(type) + " was made";
        return nullptr;
    }
    scene.ships.push_back({made->handleRecord.handle, made->health, local});
    return made;
}

void make() {
    player* local = getLocalPlayer();
    player* enemy = sceneKit::enemyOf(local);
    if (!local || !enemy || !theObjectHandler) {
        scene.setupFault = "the scene's players are missing";
        return;
    }
    if (!findOpenWater(scene.middle)) {
        // Counted only for the message, to tell a level without water from one whose water is too
        // narrow.
        int water = 0;
        for (int z = 0; z < attributeMap::getSide(); ++z)
            for (int x = 0; x < attributeMap::getSide(); ++x)
                water += isWater(x, z);
        scene.setupFault = "the level has no open water for the fleets (" + std::to_string(water) +
                           " water cells)";
        return;
    }
    const objpos& m = scene.middle;
    // The order matters: index 1 must stay the missile ship, as its handle is taken from
    // localShips[1] below.
    const int32_t ours[] = {battlecruiser::kType, missShip::kType};
    const int32_t theirs[] = {destroyer::kType, gunboat::kType, cruiser::kType};
    std::vector<commandObj*> localShips, enemyShips;
    for (int i = 0; i < 2; ++i) {
        // Two ships straddle the middle, at z offsets -1.5 and +1.5.
        const objpos at(m.x - kLineOffset, 0.0f, m.z + kShipSpacing * (float(i) - 0.5f));
        commandObj* s = makeShip(local, ours[i], at, true);
        if (!s)
            return;
        localShips.push_back(s);
    }
    for (int i = 0; i < 3; ++i) {
        const objpos at(m.x + kLineOffset, 0.0f, m.z + kShipSpacing * float(i - 1));
        commandObj* s = makeShip(enemy, theirs[i], at, false);
        if (!s)
            return;
        enemyShips.push_back(s);
    }
    scene.missileShip = localShips[1]->handleRecord.handle;
    // Each ship is set on one of the other side's.
    for (size_t i = 0; i < localShips.size(); ++i)
        localShips[i]->orders.add(
            orderPacket(ORDER_ATTACK_NME, enemyShips[i % enemyShips.size()]->handleRecord.handle),
            0);
    // The modulo wraps the longer line onto the shorter: destroyer and cruiser take the
    // battlecruiser, the gunboat takes the missile ship. The local pair aims at the destroyer and
    // the gunboat, so no order here targets the cruiser.
    for (size_t i = 0; i < enemyShips.size(); ++i)
        enemyShips[i]->orders.add(
            orderPacket(ORDER_ATTACK_NME, localShips[i % localShips.size()]->handleRecord.handle),
            0);
    scene.setupFault.clear();
    char line[160];
    std::snprintf(line, sizeof line, "ships: the open water's middle at %g %g", double(m.x),
                  double(m.z));
    note(line);
}

void watchShips() {
    for (fleetShip& f : scene.ships) {
        commandObj* s = liveObject(f.handle);
        // A ship that is gone counts as hurt, and there is nothing left to measure.
        if (!s) {
            (f.local ? scene.localHurt : scene.enemyHurt) = true;
            continue;
        }
        sceneKit::noteUnit("ships", f.local ? "ours" : "theirs", s);
        if (s->health < f.startHealth)
            (f.local ? scene.localHurt : scene.enemyHurt) = true;
        const float water =
            the3dEngine ? the3dEngine->getWaterHeight(s->position.x, s->position.z) : 0.0f;
        // A ship without a node counts as off its slider.
        const bool onSlider = s->getNode() && s->getNode()->getNodeType() == OX_NODE_TYPE_SLIDER;
        if (scene.offWater.empty() &&
            (std::fabs(s->position.y - water) > kHeightSlack || !onSlider))
            scene.offWater = "ship " + std::to_string(f.handle) + " left the water height " +
                             std::to_string(water) + " or its slider (at " +
                             std::to_string(s->position.y) + ")";
    }
    // The cast yields null once the missile ship is gone, which leaves missileFired as it was. A
    // nonzero nextIndex is the sign of a launch; the flag then stays set and the note is written
    // once.
    if (auto* m = dynamic_cast<missShip*>(liveObject(scene.missileShip));
        m && m->nextIndex != 0 && !scene.missileFired) {
        scene.missileFired = true;
        note("ships: the missile ship has fired from its first launcher");
    }
}

// Set-up faults come first, since without ships every later step would also read as unseen.
std::string stepsFault() {
    if (!scene.setupFault.empty())
        return scene.setupFault;
    if (!scene.offWater.empty())
        return scene.offWater;
    // Each flag names the side that suffered, so its text blames the opposite fleet.
    return sceneKit::firstUnseen({
        {scene.enemyHurt, "the local fleet never hurt the enemy's"},
        {scene.localHurt, "the enemy fleet never hurt the local one"},
        {scene.missileFired, "the missile ship never fired"},
    });
}

// Stands until end() replaces it, so a run that never gets there reports this.
std::string stepsFaultText = "the level never ended";

} // namespace

namespace shipScene {

sceneKit::Start start;

void play() {
    const int32_t frame = start.playFrame(kEarliestStart, false, make, scene.setupFault);
    if (frame < 0)
        return;
    sceneKit::skipIntro(frame, kIntroSkipFrame);
    watchShips();
    // While a scripted camera is active the test simply repeats next frame, with viewFrame still
    // -1.
    if (scene.viewFrame < 0 && scene.localHurt && scene.enemyHurt && !isCameraScripted()) {
        scene.viewFrame = frame;
        sceneKit::lookAt(scene.middle, 0.0f, kLookAtHeight, kLookDistance);
    }
    // Strictly later than the camera move: turned at frame 120, the picture is asked for at 121 at
    // the earliest.
    if (scene.viewFrame >= 0 && frame > scene.viewFrame && scene.pictureFile.empty())
        scene.pictureFile = sceneKit::askForPicture();
}

void end() {
    if (!start.endingNow())
        return;
    // The verdict is taken before the ships are deleted, because a watchShips pass afterwards
    // would count the missing ships as hurt.
    stepsFaultText = stepsFault();
    for (const fleetShip& f : scene.ships)
        sceneKit::deleteLive(f.handle);
}

std::string fault(const char* pictureCopy) {
    return sceneKit::sceneFault(stepsFaultText, scene.pictureFile, pictureCopy, kPictureName,
                                kPictureTolerance, "the fleets");
}

} // namespace shipScene
