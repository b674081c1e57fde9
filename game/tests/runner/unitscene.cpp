// The runner's unit scene: turreted tanks of two players fight, a construction robot ordered by
// order messages builds a Radar, and the picture of both.
#include "unitscene.h"

#include "catalogue/objinfo.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "players/player.h"
#include "players/territory.h"
#include "scenekit.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "tests/support/journal.h"
#include "units/const_rob.h"
#include "units/turretvehicle.h"
#include "world/building.h"
#include "world/combat.h"
#include "world/freespace.h"
#include "world/objecthandler.h"
#include "world/objindex.h"
#include "world/turret.h"

#include "oxnode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// A Radar: of the building types with models on the level's ground, the one that finds a site
// near the fight.
constexpr int32_t kBuildType = 32;
// The ground a placed building may stand on (what the player's placing asks).
constexpr uint32_t kBuildableGround = 0xFF003;
// Where the scene stands, from the corner of the local player's land: the fight in the open part
// of it (inside the map's blocked border, away from the base), the robot beside it beyond the
// enemy's reach. The hulls face along the line, so that the turrets turn to fire across it.
const objpos kFightFromCorner(12.0f, 0.0f, 14.0f);
constexpr float kSidesApart = 7.0f;
constexpr float kAlongLine = 3.0f;
const objpos kRobotFromFight(7.5f, 0.0f, -5.5f);
const objpos kSiteFromRobot(1.6f, 0.0f, 1.3f);
// The types of each side's tanks.
constexpr const char* kLocalTanks[] = {"Heavy Tank", "Meduim Tank"};
constexpr const char* kEnemyTanks[] = {"Light Tank", "Heavy Tank"};

// The scene starts while the level's intro camera still flies (the Radar's weld needs the
// frames); the view turns to the scene once the intro is over, and the picture follows.
constexpr int32_t kEarliestStart = 8;
constexpr int32_t kPictureAfterView = 20;
constexpr const char* kPictureName = "units_frame";
constexpr dx8golden::Tolerance kPictureTolerance{8, 1, 40};
// A turret counts as turned beyond this many degrees from the hull's heading.
constexpr float kTurned = 10.0f;

using sceneKit::note;

struct Scene {
    objpos viewAt;
    int32_t viewFrame = -1;
    std::vector<int32_t> tanks[2];
    std::vector<float> startHealth[2];
    int32_t robot = 0;
    objpos site;
    float creditsAtStart = 0.0f;
    // What the scene saw.
    bool hurt[2] = {false, false};
    bool turned = false;
    bool welded = false;
    int32_t tower = 0;
    bool towerFinished = false;
    std::string pictureFile;
    std::string setupFault = "the scene was never made";
};

Scene scene;

objpos offset(const objpos& a, const objpos& by) {
    return objpos(a.x + by.x, a.y + by.y, a.z + by.z);
}

commandObj* liveObject(int32_t handle) {
    return handle ? obj_index_list::getObject(handle) : nullptr;
}

void make() {
    player* local = getLocalPlayer();
    player* enemy = sceneKit::enemyOf(local);
    if (!local || !enemy || !theObjectHandler) {
        scene.setupFault = "the scene's players are missing";
        return;
    }
    const objpos corner = sceneKit::landCorner(local);
    const objpos fight = offset(corner, kFightFromCorner);
    scene.viewAt = offset(fight, objpos(3.0f, 0.0f, -3.0f));
    player* sides[2] = {local, enemy};
    const char* const* types[2] = {kLocalTanks, kEnemyTanks};
    for (int s = 0; s < 2; ++s)
        for (size_t i = 0; i < std::size(kLocalTanks); ++i) {
            const int32_t type = objectInfo::getObjectTypeByName(types[s][i]);
            const objpos at(fight.x + (float(i) - 0.5f) * kAlongLine, 0.0f,
                            fight.z + (s == 0 ? -0.5f : 0.5f) * kSidesApart);
            commandObj* tank = sides[s]->makeObject(type, at, 0, 1, 0, 1);
            if (!dynamic_cast<turretVehicle*>(tank)) {
                scene.setupFault = std::string("no turreted ") + types[s][i] + " was made";
                return;
            }
            // Both sides face along the line.
            tank->setHeading(s == 0 ? 90.0f : 270.0f, false);
            scene.tanks[s].push_back(tank->handleRecord.handle);
            scene.startHealth[s].push_back(tank->health);
        }
    // The site: the nearest place to the one wanted, on the player's land, whose ground takes a
    // building (as the robot's placing will ask); the robot starts beside it.
    const objpos wanted = offset(offset(fight, kRobotFromFight), kSiteFromRobot);
    bool found = false;
    for (int ring = 0; ring < 8 && !found; ++ring)
        for (int dz = -ring; dz <= ring && !found; ++dz)
            for (int dx = -ring; dx <= ring && !found; ++dx) {
                if (std::abs(dx) != ring && std::abs(dz) != ring)
                    continue;
                const objpos at = offset(wanted, objpos(float(dx), 0.0f, float(dz)));
                if (territory::isPositionOwnedBy(at, local) &&
                    checkBuildingSite(kBuildType, kBuildableGround, at, 0)) {
                    scene.site = at;
                    found = true;
                }
            }
    if (!found) {
        scene.setupFault = "no ground for the robot's site on the local player's land";
        return;
    }
    const objpos robotAt(scene.site.x - kSiteFromRobot.x, 0.0f, scene.site.z - kSiteFromRobot.z);
    auto* robot = dynamic_cast<constRob*>(local->makeObject(constRob::kType, robotAt, 0, 1, 0, 1));
    if (!robot) {
        scene.setupFault = "no construction robot was made";
        return;
    }
    scene.robot = robot->handleRecord.handle;
    scene.creditsAtStart = local->credits.amount;
    // As the command panel and the pointer order it: the build choice, then the build move to
    // the place beside the site the pointer's order finds (off the building's footprint, which
    // would send a robot standing on it away).
    objpos site = scene.site;
    objpos place;
    if (!building::findConstructionSpaceAroundBuilding(robot, kBuildType, site, place, 0.0f)) {
        scene.setupFault = "no place for the robot beside its site";
        return;
    }
    // The robot starts on that place (it welds for most of the scene's frames: the real Radar is
    // finished just in time); the build move still takes it through its order messages.
    theObjectHandler->deleteObject(robot);
    robot = dynamic_cast<constRob*>(local->makeObject(constRob::kType, place, 0, 1, 0, 1));
    site = scene.site;
    if (!robot ||
        !building::findConstructionSpaceAroundBuilding(robot, kBuildType, site, place, 0.0f)) {
        scene.setupFault = "no construction robot beside its site";
        return;
    }
    scene.robot = robot->handleRecord.handle;
    theJx.orders.sendBuildFG(8, ORDER_BUILD, robot, kBuildType, 8);
    const objpos none;
    theJx.orders.sendMove(OM_SENDMOVE, ORDER_MOVE, robot, 0, kBuildType, place, scene.site, none,
                          scene.robot, 0, 0, 0, 0);
    scene.setupFault.clear();
    char line[160];
    std::snprintf(line, sizeof line, "units: the fight at %g %g, the robot %d builds at %g %g",
                  double(fight.x), double(fight.z), int(scene.robot), double(scene.site.x),
                  double(scene.site.z));
    note(line);
}

// Every unit of the scene, every frame: the two runs must agree on all of it.
void watch() {
    for (int s = 0; s < 2; ++s)
        for (size_t i = 0; i < scene.tanks[s].size(); ++i) {
            auto* tank = dynamic_cast<turretVehicle*>(liveObject(scene.tanks[s][i]));
            if (!tank)
                continue;
            if (tank->health < scene.startHealth[s][i])
                scene.hurt[s] = true;
            const float relative = tank->gunTurret ? tank->gunTurret->relativeAngle : 0.0f;
            const float off = std::fabs(std::remainder(relative, 360.0f));
            if (off > kTurned)
                scene.turned = true;
            char line[192];
            std::snprintf(line, sizeof line,
                          "units: tank %d %s health %a target %d turret %a at %a %a",
                          int(tank->handleRecord.handle), commandObj::getStateName(tank->state),
                          double(tank->health), tank->combat->getTargetHandle(), double(relative),
                          double(tank->position.x), double(tank->position.z));
            note(line);
        }
    auto* robot = dynamic_cast<constRob*>(liveObject(scene.robot));
    if (!robot)
        return;
    if (robot->buildTarget > 0)
        scene.tower = robot->buildTarget;
    if (robot->state == GS_MANUFACTURE && robot->weldNode &&
        !robot->weldNode->getOption(OX_NODE_HIDDEN))
        scene.welded = true;
    commandObj* tower = liveObject(scene.tower);
    if (tower && !scene.towerFinished &&
        (tower->state == GS_WORK || tower->pendingState == GS_WORK)) {
        scene.towerFinished = true;
        note("units: the Radar is finished");
    }
    char line[160];
    std::snprintf(
        line, sizeof line, "units: robot %s order %s at %a %a, tower health %a",
        commandObj::getStateName(robot->state),
        robot->orders.head ? orderPacket::getOrderName(robot->orders.head->packet.type) : "none",
        double(robot->position.x), double(robot->position.z), tower ? double(tower->health) : -1.0);
    note(line);
}

std::string stepsFault() {
    if (!scene.setupFault.empty())
        return scene.setupFault;
    if (!scene.hurt[0] || !scene.hurt[1])
        return scene.hurt[0] ? "the enemy's tanks were never hit"
                             : "the local tanks were never hit";
    if (!scene.turned)
        return "no tank's turret ever turned off its hull's heading";
    if (!scene.welded)
        return "the construction robot never welded";
    if (!scene.towerFinished)
        return "the Radar was never finished";
    const player* local = getLocalPlayer();
    if (!local || !(local->credits.amount < scene.creditsAtStart))
        return "the Radar's build was never paid";
    return "";
}

std::string stepsFaultText = "the level never ended";

} // namespace

namespace unitScene {

sceneKit::Start start;

void play() {
    const int32_t frame = start.playFrame(kEarliestStart, false, make, scene.setupFault);
    if (frame < 0)
        return;
    watch();
    if (scene.viewFrame < 0 && !isCameraScripted()) {
        scene.viewFrame = frame;
        sceneKit::lookAt(scene.viewAt, 4.0f, 4.0f, camera::kMaxDistance);
    }
    if (scene.viewFrame >= 0 && frame - scene.viewFrame >= kPictureAfterView &&
        scene.pictureFile.empty())
        scene.pictureFile = sceneKit::askForPicture();
}

void end() {
    if (!start.endingNow())
        return;
    stepsFaultText = stepsFault();
    for (auto& side : scene.tanks)
        for (int32_t handle : side)
            sceneKit::deleteLive(handle);
    sceneKit::deleteLive(scene.robot);
}

std::string fault(const char* pictureCopy) {
    return sceneKit::sceneFault(stepsFaultText, scene.pictureFile, pictureCopy, kPictureName,
                                kPictureTolerance, "the fight");
}

} // namespace unitScene
