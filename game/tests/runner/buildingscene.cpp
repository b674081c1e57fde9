// The runner's building scene: construction under its effect by a construction robot's weld,
// damage, the call for help and its answers, the fall to a ruin, and the picture of the
// wire-frame construction.
#include "buildingscene.h"

#include "ai/effectiveness.h"

#include "catalogue/objinfo.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "scenekit.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/journal.h"
#include "testvehicle.h"
#include "units/const_rob.h"
#include "world/buildeffect.h"
#include "world/building.h"
#include "world/combat.h"
#include "world/comtimer.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/shot.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr const char* kBuildingTypeName = "Radar";
constexpr const char* kDefenderTypeName = "Light Tank";
constexpr const char* kAttackerTypeName = "Heavy Tank";
// The open middle of the map, away from every base.
const objpos kSite(62.5f, 0.0f, 62.5f);
// Four tanks of the building's owner stand round it, off its footprint; the enemy tank stands
// beyond them.
const objpos kDefenders[] = {
    {57.5f, 0.0f, 58.5f}, {67.5f, 0.0f, 58.5f}, {57.5f, 0.0f, 66.5f}, {67.5f, 0.0f, 66.5f}};
const objpos kAttackerAt(62.5f, 0.0f, 72.5f);
// Four construction robots weld the building together, one at each side (one alone would take
// longer than the level's frames).
const objpos kWelders[] = {
    {62.5f, 0.0f, 58.0f}, {62.5f, 0.0f, 67.0f}, {58.0f, 0.0f, 62.5f}, {67.0f, 0.0f, 62.5f}};
constexpr float kVehicleSpeed = 6.0f;
// The point the view is centred on: above the ground and beyond the site (the camera looks
// along z), so that the wire-frame copy, half again as large as the building, is all in view.
constexpr float kLookAtHeight = 4.0f;
constexpr float kLookBeyond = 4.0f;

// The scene's frames: the earliest start (it waits for the level's intro camera, so that the
// view can be turned to the building), then from its start the picture (half way through the
// weld, which takes the building's material cost at the manufacturing rate), the first hit, and
// the frames between hits.
constexpr int32_t kEarliestStart = 8;
constexpr int32_t kPictureFrame = 30;
constexpr int32_t kFirstHitFrame = 92;
constexpr int32_t kHitEvery = 2;
// Hits that bring the finished building down.
constexpr int kHitsToFall = 10;
// The call needs the attacker's strength against it (the catalogue's effectiveness averages):
// as many defenders answer the first call as meet it, the others the owner's next call, a
// second later.
constexpr int64_t kCallInterval = 1000;

constexpr const char* kPictureName = "construction_frame";
// As the level's running frame allows: a pixel's rounding of an edge.
constexpr dx8golden::Tolerance kPictureTolerance{8, 1, 40};

// The test building: the real building with the base's construction step and the shared dying
// handlers in its state table; it notes its state every frame.
class sceneBuilding : public building {
  public:
    sceneBuilding(int32_t type, const objpos& at, player* owner) : building(type, at, owner) {
        if (theObjectMap && mapEntry.cell)
            theObjectMap->move(this);
        if (this->owner)
            this->owner->storeObject(this);
    }

    int update() override {
        takeOverState();
        const int dead = runStateHandler(kStates, int(std::size(kStates)));
        if (dead == 1 || (flags & kDeadFlag))
            return 1;
        updateDoor();
        char line[192];
        std::snprintf(line, sizeof line, "building %d frame %d %s health %a progress %a",
                      int(handleRecord.handle), int(gameClock.getFrameCount()), getStateName(state),
                      double(health),
                      constructionEffect ? double(constructionEffect->lastProgress) : -1.0);
        jxtest::note(line);
        return 0;
    }

    static const stateHandler kStates[3];
};

const commandObj::stateHandler sceneBuilding::kStates[3] = {
    {static_cast<int (commandObj::*)()>(&building::constructionStep), GS_BUILD},
    {&commandObj::dyingToDestroyed, GS_DYING},
    {static_cast<int (commandObj::*)()>(&game_object::markDead), GS_DIE},
};

// What the scene saw, step by step.
struct Steps {
    int32_t effectFrames = 0;
    // The robot stood in its weld with the weld shown.
    bool welded = false;
    float firstProgress = -1.0f;
    float lastProgress = -1.0f;
    bool built = false;
    bool effectGoneWhenBuilt = false;
    int32_t hitsTaken = 0;
    // The game time of each call, and each answer's tank with the call it answered.
    std::vector<int64_t> calls;
    std::vector<std::pair<int32_t, size_t>> answered;
    bool killed = false;
    bool dying = false;
    bool ruin = false;
};

struct Scene {
    int32_t buildingType = 0;
    // The object handler owns the building and the robot, as it owns every live object.
    sceneBuilding* site = nullptr;
    int32_t welders[std::size(kWelders)] = {};
    std::unique_ptr<testVehicle> defenders[std::size(kDefenders)];
    std::unique_ptr<testVehicle> attacker;
    std::unique_ptr<genericBullet> round;
    // The catalogue's values lent to the scene.
    sceneKit::Loans loans;
    int64_t helpCallBefore = player::kNoHelpCall;
    size_t firstCallHelpers = 0;
    int hits = 0;
    Steps steps;
    std::string pictureFile;
    std::string setupFault = "the scene was never made";
};

Scene scene;

using sceneKit::note;

void make() {
    player* local = getLocalPlayer();
    player* enemy = sceneKit::enemyOf(local);
    scene.buildingType = objectInfo::getObjectTypeByName(kBuildingTypeName);
    const int32_t defenderType = objectInfo::getObjectTypeByName(kDefenderTypeName);
    const int32_t attackerType = objectInfo::getObjectTypeByName(kAttackerTypeName);
    if (!local || !enemy || scene.buildingType <= 0 || defenderType <= 0 || attackerType <= 0 ||
        !theObjectHandler || !objectInfoTable[scene.buildingType]) {
        scene.setupFault = "the scene's players or types are missing";
        return;
    }
    // The defenders that answer the first call: their strengths summed until they meet the
    // attacker's, as the building sums them.
    const float need = getTypeEffectivenessAverage(attackerType);
    const float each = getTypeEffectivenessAverage(defenderType);
    if (!(need > 0.0f) || !(each > 0.0f)) {
        scene.setupFault = "the catalogue gives the tanks no strength";
        return;
    }
    float sum = 0.0f;
    scene.firstCallHelpers = 0;
    while (sum < need && scene.firstCallHelpers < std::size(kDefenders)) {
        sum += each;
        ++scene.firstCallHelpers;
    }
    if (scene.firstCallHelpers >= std::size(kDefenders)) {
        scene.setupFault = "one call would take every defender: the second call shows nothing";
        return;
    }

    scene.site = new sceneBuilding(scene.buildingType, kSite, local);
    theObjectHandler->addLast(scene.site);
    // As a construction robot places a building: a shell without health, its build job
    // started, and the robots told to work on it.
    scene.site->setState(GS_BUILD, __FILE__, __LINE__);
    scene.site->health = 0.0f;
    for (size_t i = 0; i < std::size(kWelders); ++i) {
        auto* robot = new constRob(kWelders[i], local);
        local->storeObject(robot);
        scene.welders[i] = robot->handleRecord.handle;
        if (i == 0)
            scene.site->timer->start(commandObjTimer::kManufacture, 0, int(robot->health),
                                     robot->objType);
        robot->orders.add(orderPacket(ORDER_REPAIR, scene.site->handleRecord.handle), 0);
    }
    for (size_t i = 0; i < std::size(kDefenders); ++i)
        scene.defenders[i] =
            sceneKit::vehicleAt(local, defenderType, kDefenders[i], true, kVehicleSpeed);
    scene.attacker = sceneKit::vehicleAt(enemy, attackerType, kAttackerAt, false, kVehicleSpeed);
    const OBJ_TYPE weapon = objectInfo::getDefaultWeaponOf(attackerType);
    scene.round = std::make_unique<genericBullet>(scene.attacker.get(), weapon, 0);
    // The shipped catalogue gives the tank's round no damage.
    scene.round->health = 1.0f;
    scene.helpCallBefore = local->lastHelpCallTime;
    // The view is lifted to the middle of the building's height.
    sceneKit::lookAt(kSite, kLookBeyond, kLookAtHeight, camera::kMaxDistance);
    scene.setupFault.clear();
    char line[160];
    std::snprintf(
        line, sizeof line,
        "building %d of type %d goes up at %g %g; defenders %d %d %d %d; attacker %d",
        int(scene.site->handleRecord.handle), int(scene.buildingType), double(kSite.x),
        double(kSite.z), int(scene.defenders[0]->handleRecord.handle),
        int(scene.defenders[1]->handleRecord.handle), int(scene.defenders[2]->handleRecord.handle),
        int(scene.defenders[3]->handleRecord.handle), int(scene.attacker->handleRecord.handle));
    note(line);
}

// The robots' weld: the construction effect grows while the job's timer pays and raises the
// building's health at every robot's tick; a robot finishes the building.
void watchBuild() {
    sceneBuilding& b = *scene.site;
    if (scene.steps.built)
        return;
    if (b.state == GS_BUILD && b.constructionEffect) {
        ++scene.steps.effectFrames;
        if (scene.steps.firstProgress < 0.0f)
            scene.steps.firstProgress = b.constructionEffect->lastProgress;
        scene.steps.lastProgress = b.constructionEffect->lastProgress;
    }
    for (int32_t welder : scene.welders) {
        auto* robot = dynamic_cast<constRob*>(obj_index_list::getObject(welder));
        if (!robot)
            continue;
        char line[96];
        const bool shown = robot->weldNode && !robot->weldNode->getOption(OX_NODE_HIDDEN);
        if ((robot->state == GS_MANUFACTURE || robot->state == GS_MANUFACTURE_REPAIR) && shown)
            scene.steps.welded = true;
        std::snprintf(line, sizeof line, "robot %d %s, its weld %s", int(welder),
                      commandObj::getStateName(robot->state), shown ? "shown" : "hidden");
        note(line);
    }
    if (b.state != GS_WORK)
        return;
    scene.steps.built = true;
    scene.steps.effectGoneWhenBuilt = b.constructionEffect == nullptr;
    note("the building is finished");
}

// One shot of the enemy tank hits the building: a tenth of its health each.
void hit() {
    sceneBuilding& b = *scene.site;
    const float perShot =
        scene.round->health *
        (scene.round->info && b.info
             ? scene.round->info->getShotBuildingDamageModifier(b.info->getBuildingClassType(), 0)
             : 1.0f);
    if (!(perShot > 0.0f)) {
        scene.setupFault = "the enemy tank's shot does no damage to the building";
        return;
    }
    const float before = b.health;
    b.takeDamage(scene.round.get(), b.maxHealth / float(kHitsToFall) / perShot);
    ++scene.hits;
    if (b.health < before)
        ++scene.steps.hitsTaken;
    char line[160];
    std::snprintf(line, sizeof line, "the building is hit, health %a to %a, state %s",
                  double(before), double(b.health), commandObj::getStateName(b.state));
    note(line);
}

// The call went out when the owner's time of its last call changed; each defender answers when
// its current order is the attack on the attacker.
void watchHelp() {
    const player* owner = scene.site->owner;
    if (owner && owner->lastHelpCallTime != scene.helpCallBefore) {
        scene.helpCallBefore = owner->lastHelpCallTime;
        scene.steps.calls.push_back(owner->lastHelpCallTime);
        note("the building calls for help");
    }
    const int32_t enemy = scene.attacker->handleRecord.handle;
    for (const auto& d : scene.defenders) {
        const int32_t handle = d->handleRecord.handle;
        const auto& answered = scene.steps.answered;
        if (std::any_of(answered.begin(), answered.end(),
                        [handle](const auto& a) { return a.first == handle; }))
            continue;
        const order* head = d->orders.head;
        if (!head || head->packet.type != ORDER_ATTACK_NME || head->packet.getInt(0) != enemy)
            continue;
        scene.steps.answered.emplace_back(handle, scene.steps.calls.size());
        char line[128];
        std::snprintf(line, sizeof line, "tank %d answers the call: it attacks tank %d",
                      int(handle), int(enemy));
        note(line);
    }
}

// The vehicles' part ends with the building's: the field is cleared once it is a ruin.
void clearVehicles() {
    scene.round.reset();
    scene.attacker.reset();
    for (auto& d : scene.defenders)
        d.reset();
}

void watchFall() {
    const sceneBuilding& b = *scene.site;
    if (!scene.steps.killed && (b.flags & game_object::kKilledFlag)) {
        scene.steps.killed = true;
        note("the building is destroyed");
    }
    if (!scene.steps.killed)
        return;
    if (!scene.steps.dying && b.state == GS_DYING) {
        scene.steps.dying = true;
        note("the building is dying");
    }
    if (scene.steps.dying && !scene.steps.ruin && b.state == GS_DESTROYED) {
        scene.steps.ruin = true;
        note("the building stands as a ruin");
        clearVehicles();
    }
}

// The answers to the call of that number (the first is 1).
size_t answersTo(const Steps& s, size_t call) {
    return size_t(std::count_if(s.answered.begin(), s.answered.end(),
                                [call](const auto& a) { return a.second == call; }));
}

// Empty when every step was seen, else the first one missing.
std::string stepsFault() {
    const Steps& s = scene.steps;
    if (!scene.setupFault.empty())
        return scene.setupFault;
    if (s.effectFrames == 0)
        return "the building under construction never showed its construction effect";
    if (!s.welded)
        return "the construction robots never welded";
    if (!(s.lastProgress > s.firstProgress))
        return "the construction effect's progress never grew";
    if (!s.built || !s.effectGoneWhenBuilt)
        return s.built ? "the construction effect stayed after the building was finished"
                       : "the building was never finished";
    if (s.hitsTaken == 0)
        return "the enemy tank's shots never damaged the building";
    if (s.calls.empty())
        return "the damaged building never called for help";
    const auto answers = [](size_t call) { return answersTo(scene.steps, call); };
    if (answers(1) != scene.firstCallHelpers)
        return std::to_string(answers(1)) + " tanks answered the first call for help, not " +
               std::to_string(scene.firstCallHelpers);
    if (s.calls.size() < 2 || s.calls[1] - s.calls[0] < kCallInterval ||
        answers(2) != std::size(kDefenders) - scene.firstCallHelpers)
        return "the fourth tank did not answer the owner's next call, a second later";
    if (!s.killed || !s.dying)
        return "the building never fell";
    if (!s.ruin)
        return "the fallen building never became a ruin";
    return "";
}

std::string stepsFaultText = "the level never ended";

} // namespace

namespace buildingScene {

sceneKit::Start start;

void play() {
    const int32_t frame = start.playFrame(kEarliestStart, true, make);
    if (frame < 0)
        return;
    if (!scene.site)
        return;
    const int32_t f = frame - start.startFrame();
    watchBuild();
    if (f >= kPictureFrame && scene.pictureFile.empty())
        scene.pictureFile = sceneKit::askForPicture();
    if (scene.attacker && scene.steps.built && !scene.steps.killed && f >= kFirstHitFrame &&
        (f - kFirstHitFrame) % kHitEvery == 0 && scene.hits < 2 * kHitsToFall)
        hit();
    if (scene.attacker)
        watchHelp();
    watchFall();
}

void end() {
    if (!start.endingNow())
        return;
    stepsFaultText = stepsFault();
    clearVehicles();
    if (scene.site && theObjectHandler)
        theObjectHandler->deleteObject(scene.site);
    scene.site = nullptr;
    for (int32_t& welder : scene.welders) {
        sceneKit::deleteLive(welder);
        welder = 0;
    }
    scene.loans.giveBackAll();
}

std::string fault(const char* pictureCopy) {
    return sceneKit::sceneFault(stepsFaultText, scene.pictureFile, pictureCopy, kPictureName,
                                kPictureTolerance, "the construction");
}

} // namespace buildingScene
