// The runner's infantry scene: combat robots of two players fight, engineers take a gun, a spy
// infects one, and a construction robot closes a ring of wall posts.
#include "infantryscene.h"

#include "catalogue/objinfo.h"
#include "ingame/keys.h"
#include "ingame/mouse3d.h"
#include "players/orders.h"
#include "players/player.h"
#include "players/territory.h"
#include "scenekit.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/testkeys.h"
#include "units/combatrobot.h"
#include "units/const_rob.h"
#include "world/building.h"
#include "world/freespace.h"
#include "world/objecthandler.h"
#include "world/objindex.h"

#include "oxmovie.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// The building of the least health on the shipped values: engineers take one, a spy infects one.
constexpr const char* kGunTypeName = "Anti Air Gun";
constexpr int32_t kWallTower = 39;
constexpr int32_t kWall = 41;
// The ground a placed building may stand on (what the player's placing asks).
constexpr uint32_t kBuildableGround = 0xFF003;
// Where the scene's parts stand, from the corner of the local player's land, inside the map's
// blocked border and apart enough that no part's robots take another's for their enemies.
const objpos kFightFromCorner(10.0f, 0.0f, 26.0f);
constexpr float kSidesApart = 6.0f;
constexpr float kAlongLine = 2.0f;
const objpos kTakeoverFromCorner(24.0f, 0.0f, 12.0f);
const objpos kInfectionFromCorner(24.0f, 0.0f, 24.0f);
const objpos kRingFromCorner(12.0f, 0.0f, 12.0f);
// Enough engineers to take the gun within the scene's frames (their progress is pooled).
constexpr int kEngineers = 4;
// The ring's posts, from its first: a right angle closed on the first post.
const objpos kRingPosts[] = {{0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 2.0f}};

// The scene starts while the level's intro camera still flies (the towers' welds need the frames).
constexpr int32_t kEarliestStart = 8;
constexpr int32_t kIntroSkipFrame = 10;
// The picture of the ring robot's preview, once the intro is over and the view turned to the ring,
// before the robot sets off for its first post: the pointer's ground point beyond the last post.
constexpr int32_t kPictureAfterView = 2;
const objpos kPointerFromRing(2.5f, 0.0f, 6.5f);
constexpr float kLookFrom = 16.0f;
constexpr const char* kPictureName = "wall_preview";
constexpr dx8golden::Tolerance kPictureTolerance{8, 1, 40};

// The game's pointer over the scene's ground point (the mouse does not move in the runner).
struct groundPointer : cMouse3d {
    void getGroundPoint(objpos& out) const override { out = ground; }
    void pick(objpos& out) override { out = ground; }
    objpos ground;
};

using sceneKit::note;

struct Scene {
    // The fighters of each side, and their health at the start.
    std::vector<int32_t> fighters[2];
    std::vector<float> startHealth[2];
    int32_t takenGun = 0;
    std::vector<int32_t> engineers;
    int32_t infectedGun = 0;
    int32_t spyHandle = 0;
    int32_t robot = 0;
    objpos ring;
    int closingClick = -1;
    // What the scene saw.
    bool hurt[2] = {false, false};
    bool taken = false;
    bool infected = false;
    bool ringBuilt = false;
    int32_t viewFrame = -1;
    std::string pictureFile;
    std::unique_ptr<groundPointer> pointer;
    sceneKit::Loans loans;
    std::string setupFault = "the scene was never made";
};

Scene scene;

objpos offset(const objpos& a, const objpos& by) {
    return objpos(a.x + by.x, a.y + by.y, a.z + by.z);
}

commandObj* liveObject(int32_t handle) {
    return handle ? obj_index_list::getObject(handle) : nullptr;
}

// The point on the ground, as the pointer picks it.
objpos onGround(const objpos& at) {
    return objpos(at.x, the3dEngine ? the3dEngine->getGroundHeight(at.x, at.z) : 0.0f, at.z);
}

commandObj* makeAt(player* owner, int32_t type, const objpos& at) {
    return owner->makeObject(type, at, 0, 1, 0, 1);
}

// The nearest place to the wanted one (whole cells, ring by ring) that fits; false when there
// is none near.
template <typename Fits> bool findNearest(const objpos& wanted, Fits fits, objpos& out) {
    for (int ring = 0; ring < 8; ++ring)
        for (int dz = -ring; dz <= ring; ++dz)
            for (int dx = -ring; dx <= ring; ++dx) {
                if (std::abs(dx) != ring && std::abs(dz) != ring)
                    continue;
                const objpos at = offset(wanted, objpos(float(dx), 0.0f, float(dz)));
                if (fits(at)) {
                    out = at;
                    return true;
                }
            }
    return false;
}

// Where every post of the ring may take a tower on the player's land.
bool findRing(const player* local, const objpos& wanted, objpos& out) {
    return findNearest(
        wanted,
        [local](const objpos& at) {
            for (const objpos& post : kRingPosts) {
                const objpos p = offset(at, post);
                if (!territory::isPositionOwnedBy(p, local) ||
                    !checkBuildingSite(kWallTower, kBuildableGround, p, 0))
                    return false;
            }
            return true;
        },
        out);
}

// Where the gun may stand with free ground on both sides of it along x (the spy walks up from
// the lower side): the level's own buildings (a command centre) may stand on the wanted place.
bool findGunSite(int32_t gunType, const objpos& wanted, objpos& out) {
    return findNearest(
        wanted,
        [gunType](const objpos& at) {
            for (float dx : {-2.0f, 0.0f, 2.0f})
                if (!checkBuildingSite(gunType, kBuildableGround,
                                       offset(at, objpos(dx, 0.0f, 0.0f)), 0))
                    return false;
            return true;
        },
        out);
}

bool makeFight(player* local, player* enemy, const objpos& corner) {
    const objpos fight = offset(corner, kFightFromCorner);
    player* sides[2] = {local, enemy};
    const int32_t types[2][2] = {{laser::kType, psycho::kType}, {tough::kType, sniper::kType}};
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 2; ++i) {
            const objpos at(fight.x + (float(i) - 0.5f) * kAlongLine, 0.0f,
                            fight.z + (s == 0 ? -0.5f : 0.5f) * kSidesApart);
            commandObj* unit = makeAt(sides[s], types[s][i], at);
            if (!dynamic_cast<combatRobot*>(unit)) {
                scene.setupFault = "no combat robot of type " + std::to_string(types[s][i]);
                return false;
            }
            scene.fighters[s].push_back(unit->handleRecord.handle);
            scene.startHealth[s].push_back(unit->health);
        }
    // Each attacks the robot facing it.
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 2; ++i)
            if (commandObj* unit = liveObject(scene.fighters[s][size_t(i)]))
                unit->orders.add(orderPacket(ORDER_ATTACK_NME, scene.fighters[1 - s][size_t(i)]),
                                 0);
    return true;
}

bool makeTakeover(player* local, player* enemy, const objpos& corner, int32_t gunType) {
    const objpos at = offset(corner, kTakeoverFromCorner);
    commandObj* gun = makeAt(enemy, gunType, at);
    if (!gun) {
        scene.setupFault = "no gun for the engineers was made";
        return false;
    }
    scene.takenGun = gun->handleRecord.handle;
    for (int i = 0; i < kEngineers; ++i) {
        const objpos from(at.x - 4.0f, 0.0f, at.z + 1.5f * (float(i) - 1.5f));
        commandObj* e = makeAt(local, engineer::kType, from);
        if (!dynamic_cast<engineer*>(e)) {
            scene.setupFault = "no engineer was made";
            return false;
        }
        scene.engineers.push_back(e->handleRecord.handle);
        e->orders.add(orderPacket(ORDER_CONVERT, scene.takenGun), 0);
    }
    return true;
}

bool makeInfection(player* local, player* enemy, const objpos& corner, int32_t gunType) {
    objpos at;
    if (!findGunSite(gunType, offset(corner, kInfectionFromCorner), at)) {
        scene.setupFault = "no free ground for the spy's gun";
        return false;
    }
    commandObj* gun = makeAt(enemy, gunType, at);
    if (!gun) {
        scene.setupFault = "no gun for the spy was made";
        return false;
    }
    scene.infectedGun = gun->handleRecord.handle;
    commandObj* s = makeAt(local, spy::kType, objpos(at.x - 4.0f, 0.0f, at.z));
    if (!dynamic_cast<spy*>(s)) {
        scene.setupFault = "no spy was made";
        return false;
    }
    scene.spyHandle = s->handleRecord.handle;
    s->orders.add(orderPacket(ORDER_INFECT, scene.infectedGun), 0);
    return true;
}

// The ring's robot, beside the nearest ground where every post of the ring may take a tower.
bool makeRingRobot(player* local, const objpos& corner) {
    if (!findRing(local, offset(corner, kRingFromCorner), scene.ring)) {
        scene.setupFault = "no ground for the ring's towers on the local player's land";
        return false;
    }
    commandObj* robot =
        makeAt(local, constRob::kType, offset(scene.ring, objpos(-1.5f, 0.0f, -1.5f)));
    if (!dynamic_cast<constRob*>(robot)) {
        scene.setupFault = "no construction robot was made";
        return false;
    }
    scene.robot = robot->handleRecord.handle;
    return true;
}

// As the command panel and the pointer order it, once the view is on the ring: the robot
// selected, the Wall Tower chosen, the posts clicked with shift held and the ring closed on the
// first post, a build move to every post booked. The pointer stays beyond the last post.
void orderRing() {
    auto* robot = dynamic_cast<constRob*>(liveObject(scene.robot));
    player* local = robot ? robot->owner : nullptr;
    if (!local) {
        scene.setupFault = "the ring's robot is gone";
        return;
    }
    commandObj::selectionList.add(uint32_t(scene.robot));
    scene.loans.onGiveBack([] { commandObj::selectionList.removeAll(uint32_t(scene.robot)); });
    scene.pointer = std::make_unique<groundPointer>();
    scene.pointer->ground = onGround(offset(scene.ring, kPointerFromRing));
    scene.loans.lend(activePointer, static_cast<cMousep*>(scene.pointer.get()));
    orderPacket build(ORDER_BUILD);
    build.value = kWallTower;
    robot->orders.add(build, 0);
    robot->update();
    // The choice opens the placement; the clicks' build moves are the robot's orders.
    robot->orders.clear();
    if (robot->buildJob != kWallTower) {
        scene.setupFault = "the construction robot did not take the Wall Tower job";
        return;
    }
    const size_t clicks = std::size(kRingPosts) + 1;
    for (size_t i = 0; i < clicks; ++i) {
        const objpos at = onGround(offset(scene.ring, kRingPosts[i % std::size(kRingPosts)]));
        jxtest::holdKey(kScanLeftShift, i + 1 < clicks);
        if (robot->addWallPost(at, 0) & 0xFF) {
            scene.closingClick = int(i);
            break;
        }
        local->countPlacedObject(kWallTower);
        orderPacket move(ORDER_MOVE);
        move.setPositionAt(0, offset(at, objpos(-1.0f, 0.0f, 1.0f)));
        move.setPositionAt(3, at);
        move.setFloat(6, 0.0f);
        move.setInt(8, scene.robot);
        move.value = kWallTower;
        robot->orders.add(move, 0);
    }
    jxtest::holdKey(kScanLeftShift, false);
    char line[160];
    std::snprintf(line, sizeof line, "infantry: the ring at %g %g closed by click %d",
                  double(scene.ring.x), double(scene.ring.z), scene.closingClick);
    note(line);
}

void make() {
    player* local = getLocalPlayer();
    player* enemy = sceneKit::enemyOf(local);
    if (!local || !enemy || !theObjectHandler) {
        scene.setupFault = "the scene's players are missing";
        return;
    }
    const int32_t gunType = objectInfo::getObjectTypeByName(kGunTypeName);
    const objpos corner = sceneKit::landCorner(local);
    if (!makeFight(local, enemy, corner) || !makeTakeover(local, enemy, corner, gunType) ||
        !makeInfection(local, enemy, corner, gunType) || !makeRingRobot(local, corner))
        return;
    scene.setupFault.clear();
    char line[192];
    std::snprintf(line, sizeof line, "infantry: the fight at %g %g",
                  double(corner.x + kFightFromCorner.x), double(corner.z + kFightFromCorner.z));
    note(line);
}

void noteUnit(const char* what, const commandObj* unit) {
    char line[192];
    std::snprintf(line, sizeof line, "infantry: %s %d %s health %a owner %d at %a %a", what,
                  int(unit->handleRecord.handle), commandObj::getStateName(unit->state),
                  double(unit->health), unit->owner ? int(unit->owner->getColourIndex()) : -1,
                  double(unit->position.x), double(unit->position.z));
    note(line);
}

// The walls the ring's towers have between them: a Wall of the robot's owner halfway between
// every two neighbouring posts.
bool ringWalled(const constRob& robot) {
    const player* local = robot.owner;
    if (!local)
        return false;
    struct Walls {
        std::vector<objpos> at;
    } walls;
    local->forEachObjectOfType(
        kWall, [](commandObj* w, void* v) { static_cast<Walls*>(v)->at.push_back(w->position); },
        &walls);
    const size_t n = std::size(kRingPosts);
    for (size_t i = 0; i < n; ++i) {
        const objpos a = offset(scene.ring, kRingPosts[i]);
        const objpos b = offset(scene.ring, kRingPosts[(i + 1) % n]);
        const objpos mid((a.x + b.x) / 2.0f, 0.0f, (a.z + b.z) / 2.0f);
        const bool found = std::any_of(walls.at.begin(), walls.at.end(), [&](const objpos& w) {
            return std::fabs(w.x - mid.x) < 1.0f && std::fabs(w.z - mid.z) < 1.0f;
        });
        if (!found)
            return false;
    }
    return true;
}

// Every unit of the scene, every frame: the two runs must agree on all of it.
void watch() {
    for (int s = 0; s < 2; ++s)
        for (size_t i = 0; i < scene.fighters[s].size(); ++i) {
            commandObj* unit = liveObject(scene.fighters[s][i]);
            if (!unit)
                continue;
            if (unit->health < scene.startHealth[s][i])
                scene.hurt[s] = true;
            noteUnit("fighter", unit);
        }
    if (commandObj* gun = liveObject(scene.takenGun)) {
        noteUnit("gun", gun);
        if (!scene.taken && gun->owner == getLocalPlayer()) {
            scene.taken = true;
            note("infantry: the engineers took the gun");
        }
    }
    for (int32_t handle : scene.engineers)
        if (commandObj* e = liveObject(handle))
            noteUnit("engineer", e);
    if (commandObj* s = liveObject(scene.spyHandle))
        noteUnit("spy", s);
    if (auto* gun = dynamic_cast<building*>(liveObject(scene.infectedGun));
        gun && gun->spyVirus && !scene.infected) {
        scene.infected = true;
        note("infantry: the spy left its virus in the gun");
    }
    auto* robot = dynamic_cast<constRob*>(liveObject(scene.robot));
    if (!robot)
        return;
    noteUnit("construction robot", robot);
    if (!scene.ringBuilt && robot->wallMode == 0 && !robot->orders.head) {
        bool towers = true;
        for (const objpos& post : kRingPosts)
            towers = towers && robot->findOwnWallTowerAt(offset(scene.ring, post)) != 0;
        if (towers && ringWalled(*robot)) {
            scene.ringBuilt = true;
            note("infantry: the ring's towers stand with the walls between them");
        }
    }
}

std::string stepsFault() {
    if (!scene.setupFault.empty())
        return scene.setupFault;
    if (!scene.hurt[0] || !scene.hurt[1])
        return scene.hurt[0] ? "the enemy's robots were never hurt"
                             : "the local robots were never hurt";
    if (!scene.taken)
        return "the engineers never took the gun";
    if (!scene.infected)
        return "the spy never left a virus";
    if (scene.closingClick != int(std::size(kRingPosts)))
        return "the click on the first post did not close the ring";
    if (!scene.ringBuilt)
        return "the ring's towers and walls were never all built";
    return "";
}

std::string stepsFaultText = "the level never ended";

} // namespace

namespace infantryScene {

sceneKit::Start start;

void play() {
    const int32_t frame = start.playFrame(kEarliestStart, false, make, scene.setupFault);
    if (frame < 0)
        return;
    // The intro flight is ended as the band scene ends it (without a key event), so that the view
    // turns to the ring early enough for its towers' welds.
    if (frame >= kIntroSkipFrame && isTrackingCamRunning() && the3dEngine && the3dEngine->movie)
        the3dEngine->movie->setMode(oxANIMATOR_FINISHED);
    watch();
    if (scene.viewFrame < 0 && !isCameraScripted()) {
        scene.viewFrame = frame;
        sceneKit::lookAt(offset(scene.ring, objpos(1.0f, 0.0f, 1.0f)), 0.0f, 0.0f, kLookFrom);
        orderRing();
    }
    if (scene.viewFrame >= 0 && frame - scene.viewFrame >= kPictureAfterView &&
        scene.pictureFile.empty())
        scene.pictureFile = sceneKit::askForPicture();
}

void end() {
    if (!start.endingNow())
        return;
    stepsFaultText = stepsFault();
    for (auto& side : scene.fighters)
        for (int32_t handle : side)
            sceneKit::deleteLive(handle);
    for (int32_t handle : scene.engineers)
        sceneKit::deleteLive(handle);
    sceneKit::deleteLive(scene.spyHandle);
    scene.loans.giveBackAll();
    sceneKit::deleteLive(scene.robot);
    scene.pointer.reset();
}

std::string fault(const char* pictureCopy) {
    return sceneKit::sceneFault(stepsFaultText, scene.pictureFile, pictureCopy, kPictureName,
                                kPictureTolerance, "the wall preview");
}

} // namespace infantryScene
