// The runner's land-unit scene: an apc carries two robots across the lake, a disrupter's wave
// lifts its ridge under an enemy tank and a shock vehicle fires at enemy robots.
#include "landscene.h"

#include "catalogue/objinfo.h"
#include "players/orders.h"
#include "players/player.h"
#include "scenekit.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/camlist.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "units/apc.h"
#include "units/combatrobot.h"
#include "units/disrupteffect.h"
#include "units/disrupter.h"
#include "units/shockv.h"
#include "world/apath.h"
#include "world/objecthandler.h"
#include "world/sob.h"

#include "oxmap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// The crossing: a straight line of cells, along x or along z, with this much open land on either
// bank of water between these widths, this far from the level's bridge (x 89..90) so that no
// route takes the deck. The widest such crossing is taken (the skirmish level's lake, whose
// banks are open, unlike the river's steep no-go banks): straight across a wide round lake is
// much shorter than round it, so the apc's route swims.
constexpr int kBank = 3;
constexpr int kLeastWater = 3;
constexpr int kMostWater = 26;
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
// The picture follows the first frame the wave's ridge stands clear of the tank, its middle this
// far beyond the tank's place (at first it stands under the tank's body), from above and behind
// its middle.
constexpr float kRidgeBeyondTank = 2.0f;
constexpr float kLookAtHeight = 0.5f;
constexpr float kLookDistance = 14.0f;
constexpr const char* kPictureName = "disrupter_ridge";
constexpr dx8golden::Tolerance kPictureTolerance{8, 1, 40};

using sceneKit::liveObject;
using sceneKit::note;

struct Scene {
    int32_t carrier = 0;
    std::vector<int32_t> passengers;
    // The crossing's axis (along x or along z) and where its far bank starts on that axis.
    bool alongX = false;
    float waterFar = 0.0f;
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
    bool ridgeInTerrain = false;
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

// A crossing: the line across its axis, the near bank's last cell and the far bank's first on it.
struct Crossing {
    bool alongX = false;
    int line = 0;
    int nearEnd = 0;
    int farStart = 0;
};

// The cell at `along` on the crossing's axis and `across` on the other.
int cellX(bool alongX, int along, int across) {
    return alongX ? along : across;
}
int cellZ(bool alongX, int along, int across) {
    return alongX ? across : along;
}

// Three lines, line-1..line+1, of the kind over along0..along1 (excluded).
template <typename Test> bool band(bool alongX, int line, int along0, int along1, Test test) {
    for (int a = along0; a < along1; ++a)
        for (int d = -1; d <= 1; ++d)
            if (!test(cellX(alongX, a, line + d), cellZ(alongX, a, line + d)))
                return false;
    return true;
}

// The widest crossing, lines along z first, then along x, each line from its low end: land,
// water, land. False when the level has none.
bool findCrossing(Crossing& found) {
    const int side = attributeMap::getSide();
    int widest = 0;
    for (bool alongX : {false, true})
        for (int line = kBank; line < side - kBank; ++line) {
            // The line's cells all lie in one column when the crossing runs along z.
            if (!alongX && std::fabs(float(line) + 0.5f - kBridgeX) < kAwayFromBridge)
                continue;
            for (int a = kBank; a < side - kBank - kLeastWater; ++a) {
                if (!band(alongX, line, a - kBank, a, isOpenLand) ||
                    !sceneKit::isWater(cellX(alongX, a, line), cellZ(alongX, a, line)))
                    continue;
                int w = 0;
                while (w <= kMostWater && band(alongX, line, a + w, a + w + 1, sceneKit::isWater))
                    ++w;
                // Along x, the bridge's columns are kept out of the whole crossing.
                const bool nearBridge = alongX &&
                                        float(a + w + kBank) > kBridgeX - kAwayFromBridge &&
                                        float(a - kBank) < kBridgeX + kAwayFromBridge;
                if (w >= kLeastWater && w <= kMostWater && w > widest && !nearBridge &&
                    band(alongX, line, a + w, a + w + kBank, isOpenLand)) {
                    widest = w;
                    found = Crossing{alongX, line, a, a + w};
                }
            }
        }
    return widest > 0;
}

// The point at `along` on the crossing's axis, in the middle of its line.
objpos onCrossing(const Crossing& c, float along) {
    const float across = float(c.line) + 0.5f;
    return c.alongX ? objpos(along, 0.0f, across) : objpos(across, 0.0f, along);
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
    Crossing c;
    if (!findCrossing(c)) {
        scene.setupFault = "the level has no water with open banks to cross";
        return false;
    }
    scene.alongX = c.alongX;
    scene.waterFar = float(c.farStart);
    scene.landing = onCrossing(c, float(c.farStart) + kOntoBank);
    auto* carrier = dynamic_cast<apc*>(
        makeAt(local, apc::kType, onCrossing(c, float(c.nearEnd) - kOntoBank), scene.carrier));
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
    std::snprintf(line, sizeof line, "land: the crossing at %c %d, the water from %c %d to %d",
                  c.alongX ? 'z' : 'x', c.line, c.alongX ? 'x' : 'z', c.nearEnd, c.farStart);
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
            const float along = scene.alongX ? robot->position.x : robot->position.z;
            if (outside && along > scene.waterFar &&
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
        note("land: the apc is sent across the water");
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
        note("land: the apc floats on the water");
    }
    if (scene.floated && carrier->getCargoCount() == 0 && across == kPassengers && !scene.carried) {
        scene.carried = true;
        note("land: both robots are out on the far bank");
    }
}

// Whether every point of the ridge between the two ends stands in the terrain in play at its
// cached ground height and the ridge's offset above it (and there is at least one).
bool ridgeStandsInTerrain(const oxCVector3d& a, const oxCVector3d& b) {
    oxCMap* map = the3dEngine ? the3dEngine->map : nullptr;
    const std::vector<uint16_t>& cache = disruptEffect::heightCache();
    const int side = disruptEffect::cacheSide();
    const auto points = disruptEffect::ridgePoints(a.x, a.z, b.x, b.z);
    if (!map || points.empty())
        return false;
    for (const auto& [x, z] : points) {
        const int ground = cache[size_t(z) * size_t(side) + size_t(x)];
        if (map->getPointHeight(x, z) != std::min(ground + disruptEffect::kRidgeOffset, 65535))
            return false;
    }
    return true;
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
        scene.ridgeSeen = true;
        const objpos middle((a.x + b.x) * 0.5f, 0.0f, (a.z + b.z) * 0.5f);
        const float fromShooter = std::hypot(middle.x - kFireX, middle.z - kDisrupterZ);
        if (scene.viewFrame < 0 && fromShooter > kTankAhead + kRidgeBeyondTank) {
            // Behind the ridge's middle, looking along z over it.
            sceneKit::lookAt(middle, 0.0f, kLookAtHeight, kLookDistance);
            scene.ridgeInTerrain = ridgeStandsInTerrain(a, b);
            if (scene.ridgeInTerrain)
                note("land: the ridge's points stand above the cached ground");
            scene.viewFrame = gameClock.getFrameCount();
        }
    }
}

std::string stepsFault() {
    if (!scene.setupFault.empty())
        return scene.setupFault;
    return sceneKit::firstUnseen({
        {scene.allAboard, "the robots never boarded the apc"},
        {scene.floated, "the apc never floated on the water"},
        {scene.carried, "the apc never let the robots out on the far bank"},
        {scene.waveSeen, "the disrupter never fired its ground wave"},
        {scene.ridgeSeen, "the disrupter's wave never lifted its ridge"},
        {scene.viewFrame >= 0, "the disrupter's ridge never stood clear of the tank"},
        {scene.ridgeInTerrain, "the disrupter's ridge does not stand in the terrain"},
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
