// The runner's land-unit scene: an apc carries two robots across the river, a disrupter's wave
// lifts its ridge under an enemy tank and a shock vehicle fires at enemy robots.
#include "landscene.h"

#include "catalogue/objinfo.h"
#include "players/orders.h"
#include "players/player.h"
#include "scenekit.h"
#include "shell/attributemap.h"
#include "shell/camlist.h"
#include "shell/gametime.h"
#include "units/apc.h"
#include "units/combatrobot.h"
#include "units/disrupteffect.h"
#include "units/disrupter.h"
#include "units/shockv.h"
#include "world/apath.h"
#include "world/objecthandler.h"
#include "world/sob.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// The crossing: a column of cells with this much land on either bank of a river between these
// widths, this far from the level's bridge (x 89..90) so that no route takes the deck.
constexpr int kBank = 3;
constexpr int kLeastRiver = 3;
constexpr int kMostRiver = 14;
constexpr float kBridgeX = 89.5f;
constexpr float kAwayFromBridge = 10.0f;
// The apc starts and ends this far onto the banks.
constexpr float kOntoBank = 2.5f;
constexpr int kPassengers = 2;
// The apc counts as arrived within this of its landing point.
constexpr float kArrival = 1.5f;
// The firing ground: the open flat north of the local player's base (the duel arena), each
// shooter this far from its targets across x.
constexpr float kFireX = 11.0f;
constexpr float kDisrupterZ = 50.5f;
constexpr float kShockZ = 58.5f;
constexpr float kTankAhead = 5.0f;
constexpr float kRobotsAhead = 4.0f;
constexpr const char* kTankName = "Light Tank";
constexpr int kShockTargets = 2;
constexpr int32_t kEarliestStart = 8;
constexpr int32_t kIntroSkipFrame = 10;
// The picture follows the first frame the wave's ridge stands, from above and behind its middle.
constexpr float kLookAtHeight = 0.5f;
constexpr float kLookDistance = 14.0f;
constexpr const char* kPictureName = "disrupter_ridge";
constexpr dx8golden::Tolerance kPictureTolerance{8, 1, 40};

using sceneKit::liveObject;
using sceneKit::note;

struct Scene {
    int32_t carrier = 0;
    std::vector<int32_t> passengers;
    float riverFar = 0.0f;
    objpos landing;
    int32_t disrupter = 0;
    int32_t tank = 0;
    int32_t shocker = 0;
    std::vector<int32_t> shockTargets;
    std::vector<float> shockTargetHealth;
    // What the scene saw.
    bool allAboard = false;
    bool moveSent = false;
    bool unloadSent = false;
    bool floated = false;
    bool carried = false;
    bool waveSeen = false;
    bool ridgeSeen = false;
    bool shockWaveSeen = false;
    bool robotHurt = false;
    int32_t viewFrame = -1;
    std::string pictureFile;
    std::string setupFault = "the scene was never made";
};

Scene scene;

// Land a unit may stand on and drive from into the water: a land cell without an obstacle, and
// no no-go cell (the level's steep banks are no-go; a unit given an order there is first sent
// off it).
bool isOpenLand(int x, int z) {
    const int side = attributeMap::getSide();
    if (x < 0 || z < 0 || x >= side || z >= side || sceneKit::isWater(x, z))
        return false;
    const uint32_t cell = attributeMap::getCell(x, z);
    return (cell & attributeMap::kLand) != 0 &&
           (cell & (attributeMap::kObstacle | attributeMap::kBlocked)) == 0;
}

// Three columns, x-1..x+1, of the kind over z0..z1 (excluded).
template <typename Test> bool band(int x, int z0, int z1, Test test) {
    for (int z = z0; z < z1; ++z)
        for (int dx = -1; dx <= 1; ++dx)
            if (!test(x + dx, z))
                return false;
    return true;
}

// The first crossing, column by column: land, a river, land along z. Its near bank's last cell
// row and the far bank's first.
bool findCrossing(int& column, int& nearEnd, int& farStart) {
    const int side = attributeMap::getSide();
    for (int x = kBank; x < side - kBank; ++x) {
        if (std::fabs(float(x) + 0.5f - kBridgeX) < kAwayFromBridge)
            continue;
        for (int z = kBank; z < side - kBank - kLeastRiver; ++z) {
            if (!band(x, z - kBank, z, isOpenLand) || !sceneKit::isWater(x, z))
                continue;
            int w = 0;
            while (w <= kMostRiver && band(x, z + w, z + w + 1, sceneKit::isWater))
                ++w;
            if (w >= kLeastRiver && w <= kMostRiver && band(x, z + w, z + w + kBank, isOpenLand)) {
                column = x;
                nearEnd = z;
                farStart = z + w;
                return true;
            }
        }
    }
    return false;
}

commandObj* makeAt(player* owner, int32_t type, const objpos& at, int32_t& handle) {
    commandObj* made = owner->makeObject(type, at, 0, 1, 0, 1);
    if (made)
        handle = made->handleRecord.handle;
    else
        scene.setupFault = "no object of type " + std::to_string(type) + " was made";
    return made;
}

bool makeCrossing(player* local) {
    int x = 0, nearEnd = 0, farStart = 0;
    if (!findCrossing(x, nearEnd, farStart)) {
        scene.setupFault = "the level has no river with open banks to cross";
        return false;
    }
    const float cx = float(x) + 0.5f;
    scene.riverFar = float(farStart);
    scene.landing = objpos(cx, 0.0f, float(farStart) + kOntoBank);
    auto* carrier = dynamic_cast<apc*>(
        makeAt(local, apc::kType, objpos(cx, 0.0f, float(nearEnd) - kOntoBank), scene.carrier));
    if (!carrier)
        return false;
    // The robots stand either side of the door's entry point.
    const objpos entry = carrier->getEntryPoint();
    for (int i = 0; i < kPassengers; ++i) {
        const objpos from(entry.x + 2.0f * float(i) - 1.0f, 0.0f, entry.z - 1.0f);
        int32_t handle = 0;
        commandObj* robot = makeAt(local, laser::kType, from, handle);
        if (!robot)
            return false;
        scene.passengers.push_back(handle);
        robot->orders.add(orderPacket(ORDER_BOARD, scene.carrier), 0);
    }
    char line[160];
    std::snprintf(line, sizeof line, "land: the crossing at x %d, the river from z %d to %d", x,
                  nearEnd, farStart);
    note(line);
    return true;
}

bool makeFiring(player* local, player* enemy) {
    const int32_t tankType = objectInfo::getObjectTypeByName(kTankName);
    commandObj* gun =
        makeAt(local, disrupter::kType, objpos(kFireX, 0.0f, kDisrupterZ), scene.disrupter);
    commandObj* tank =
        makeAt(enemy, tankType, objpos(kFireX + kTankAhead, 0.0f, kDisrupterZ), scene.tank);
    commandObj* shocker =
        makeAt(local, shockv::kType, objpos(kFireX, 0.0f, kShockZ), scene.shocker);
    if (!gun || !tank || !shocker)
        return false;
    for (int i = 0; i < kShockTargets; ++i) {
        const objpos at(kFireX + kRobotsAhead, 0.0f, kShockZ + float(i) - 0.5f);
        int32_t handle = 0;
        commandObj* robot = makeAt(enemy, laser::kType, at, handle);
        if (!robot)
            return false;
        scene.shockTargets.push_back(handle);
        scene.shockTargetHealth.push_back(robot->health);
    }
    gun->orders.add(orderPacket(ORDER_ATTACK_NME, scene.tank), 0);
    shocker->orders.add(orderPacket(ORDER_ATTACK_NME, scene.shockTargets.front()), 0);
    return true;
}

void make() {
    player* local = getLocalPlayer();
    player* enemy = sceneKit::enemyOf(local);
    if (!local || !enemy || !theObjectHandler) {
        scene.setupFault = "the scene's players are missing";
        return;
    }
    if (makeCrossing(local) && makeFiring(local, enemy))
        scene.setupFault.clear();
}

void watchCrossing() {
    auto* carrier = dynamic_cast<apc*>(liveObject(scene.carrier));
    if (!carrier)
        return;
    sceneKit::noteUnit("land", "apc", carrier);
    int across = 0;
    for (int32_t handle : scene.passengers)
        if (commandObj* robot = liveObject(handle)) {
            sceneKit::noteUnit("land", "passenger", robot);
            const bool outside = carrier->getCargoCount() < kPassengers || !scene.allAboard;
            if (outside && robot->position.z > scene.riverFar &&
                !sceneKit::isWater(int(robot->position.x), int(robot->position.z)))
                ++across;
        }
    if (carrier->getCargoCount() == kPassengers && !scene.allAboard) {
        scene.allAboard = true;
        note("land: both robots are aboard the apc");
    }
    if (carrier->state == GS_WAIT_FOR_PATH) {
        char line[200];
        if (const apath* route = carrier->path)
            std::snprintf(line, sizeof line,
                          "land: the apc's route asked at frame %u from %a %a to %a %a, order %d, "
                          "status 0x%x",
                          unsigned(route->frameRequested), double(route->startPosition.x),
                          double(route->startPosition.z), double(route->endPosition.x),
                          double(route->endPosition.z),
                          carrier->orders.head ? int(carrier->orders.head->packet.type) : -1,
                          unsigned(route->status.load()));
        else
            std::snprintf(line, sizeof line, "land: the apc waits without a route");
        note(line);
    }
    if (scene.allAboard && !scene.moveSent) {
        scene.moveSent = true;
        orderPacket move(ORDER_MOVE);
        move.setPositionAt(0, scene.landing);
        carrier->orders.add(move, 0);
        note("land: the apc is sent across the river");
    }
    // Arrived on the far bank: the passengers are let out there.
    const bool arrived = carrier->state == GS_STAND &&
                         carrier->position.distanceSquaredXZ(scene.landing) < kArrival * kArrival;
    if (scene.moveSent && arrived && !scene.unloadSent) {
        scene.unloadSent = true;
        carrier->orders.add(orderPacket(ORDER_UNLOAD, 0), 0);
        note("land: the apc lets the robots out");
    }
    if (scene.moveSent && carrier->isFloating() && !scene.floated) {
        scene.floated = true;
        note("land: the apc floats on the river");
    }
    if (scene.floated && carrier->getCargoCount() == 0 && across == kPassengers && !scene.carried) {
        scene.carried = true;
        note("land: both robots are out on the far bank");
    }
}

void watchFiring() {
    if (commandObj* gun = liveObject(scene.disrupter))
        sceneKit::noteUnit("land", "disrupter", gun);
    if (commandObj* tank = liveObject(scene.tank))
        sceneKit::noteUnit("land", "tank", tank);
    if (commandObj* shocker = liveObject(scene.shocker))
        sceneKit::noteUnit("land", "shock vehicle", shocker);
    for (size_t i = 0; i < scene.shockTargets.size(); ++i) {
        commandObj* robot = liveObject(scene.shockTargets[i]);
        if (robot)
            sceneKit::noteUnit("land", "shock target", robot);
        if ((!robot || robot->health < scene.shockTargetHealth[i]) && scene.shockWaveSeen &&
            !scene.robotHurt) {
            scene.robotHurt = true;
            note("land: an enemy robot is hurt after the shock wave");
        }
    }
    for (jxCObjectHandler::entry* e = theObjectHandler->first(); e != theObjectHandler->end();
         e = e->next) {
        if (dynamic_cast<disruptEffect*>(e->object) && !scene.waveSeen) {
            scene.waveSeen = true;
            note("land: the disrupter's ground wave runs");
        }
        if (dynamic_cast<shockWave*>(e->object) && !scene.shockWaveSeen) {
            scene.shockWaveSeen = true;
            note("land: the shock vehicle's wave spreads");
        }
    }
    if (disruptEffect::ridgeRaised()) {
        const oxCVector3d a = disruptEffect::ridgeStart(), b = disruptEffect::ridgeEnd();
        char line[160];
        std::snprintf(line, sizeof line, "land: the ridge from %a %a to %a %a", double(a.x),
                      double(a.z), double(b.x), double(b.z));
        note(line);
        if (!scene.ridgeSeen) {
            scene.ridgeSeen = true;
            // Behind the ridge's middle, looking along z over it.
            sceneKit::lookAt(objpos((a.x + b.x) * 0.5f, 0.0f, (a.z + b.z) * 0.5f), 0.0f,
                             kLookAtHeight, kLookDistance);
            scene.viewFrame = gameClock.getFrameCount();
        }
    }
}

std::string stepsFault() {
    if (!scene.setupFault.empty())
        return scene.setupFault;
    return sceneKit::firstUnseen({
        {scene.allAboard, "the robots never boarded the apc"},
        {scene.floated, "the apc never floated on the river"},
        {scene.carried, "the apc never let the robots out on the far bank"},
        {scene.waveSeen, "the disrupter never fired its ground wave"},
        {scene.ridgeSeen, "the disrupter's wave never lifted its ridge"},
        {scene.shockWaveSeen, "the shock vehicle never fired its wave"},
        {scene.robotHurt, "the shock vehicle's wave never hurt an enemy robot"},
    });
}

std::string stepsFaultText = "the level never ended";

} // namespace

namespace landScene {

sceneKit::Start start;

void play() {
    const int32_t frame = start.playFrame(kEarliestStart, false, make, scene.setupFault);
    if (frame < 0)
        return;
    sceneKit::skipIntro(frame, kIntroSkipFrame);
    watchCrossing();
    watchFiring();
    if (scene.viewFrame >= 0 && frame > scene.viewFrame && scene.pictureFile.empty() &&
        !isCameraScripted())
        scene.pictureFile = sceneKit::askForPicture();
}

void end() {
    if (!start.endingNow())
        return;
    stepsFaultText = stepsFault();
    // The carrier goes after its passengers: a carrier that goes kills them.
    std::vector<int32_t> all = scene.passengers;
    for (int32_t handle : {scene.carrier, scene.disrupter, scene.tank, scene.shocker})
        all.push_back(handle);
    all.insert(all.end(), scene.shockTargets.begin(), scene.shockTargets.end());
    sceneKit::deleteLive(all);
}

std::string fault(const char* pictureCopy) {
    return sceneKit::sceneFault(stepsFaultText, scene.pictureFile, pictureCopy, kPictureName,
                                kPictureTolerance, "the disrupter's ridge");
}

} // namespace landScene
