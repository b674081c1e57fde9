// The runner's holder scene: robots boarding a test holder through its door, the holder letting
// them out one every 16 frames, the robots walking back onto the map.
#include "holderscene.h"

#include "buildings/nodeutil.h"
#include "catalogue/objinfo.h"
#include "oxnode.h"
#include "players/player.h"
#include "scenekit.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/modelcache.h"
#include "tests/support/testholders.h"
#include "testvehicle.h"
#include "world/objecthandler.h"
#include "world/objindex.h"
#include "world/selectunit.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include "oxlockstep.h"

namespace {

constexpr const char* kHolderTypeName = "bunker";
constexpr const char* kRobotTypeName = "Tough";
// The shipped data has no model of the holder's type: it borrows the robot factory's, whose
// instance has its second door closed (renamed), so that every look-up of the door finds the
// same one (with two, each look-up draws one of them).
constexpr const char* kHolderModel = "robotfactory.oxs";
constexpr const char* kSecondDoor = "d_doorb*";
constexpr const char* kClosedDoor = "closed_door";
constexpr int16_t kSeats = 4;
// The middle of the map, away from every base: the door faces +z, onto level ground, where the
// robots stand.
const objpos kSite(63.5f, 0.0f, 68.5f);
const objpos kRobotsAt[] = {{60.5f, 0.0f, 75.5f}, {62.5f, 0.0f, 76.5f}, {64.5f, 0.0f, 75.5f}};
constexpr size_t kRobots = std::size(kRobotsAt);
constexpr float kRobotSpeed = 4.0f;
constexpr int32_t kStartFrame = 10;
constexpr int32_t kBoardFrames = 2;
// Frames the robots stay aboard, all of them, before the unload command.
constexpr int32_t kStayFrames = 10;
// The holder lets one passenger out every this many frames.
constexpr int32_t kReleaseEvery = 16;

// The runner's vehicle as a robot: at its route's end it boards the holder its order names, as
// the units' end of a route does.
class boardingRobot : public testVehicle {
  public:
    using testVehicle::testVehicle;
    bool onPathEnd() override {
        const bool boarding = orders.head && orders.head->packet.type == ORDER_BOARD;
        if (testVehicle::onPathEnd())
            return true;
        if (!boarding)
            return false;
        // The board order is done either way: taken in, or too far from the door.
        tryBoard();
        return true;
    }
};

// What the scene saw of each robot.
struct RobotSteps {
    int32_t boardedFrame = -1;
    int32_t leftFrame = -1;
    // Routes driven to their end when it left; the walk back onto the map is the next.
    int32_t arrivalsWhenLeft = 0;
    int32_t backFrame = -1;
};

struct Scene {
    // The object handler owns the holder.
    jxtest::testCargoBuilding* holder = nullptr;
    std::unique_ptr<boardingRobot> robots[kRobots];
    RobotSteps steps[kRobots];
    bool boardSent = false;
    int32_t allAboardFrame = -1;
    int32_t mostAboard = 0;
    bool unloadSent = false;
    int16_t spaceAtStart = 0;
    std::string setupFault = "the scene was never made";
};

Scene scene;

std::string handleOf(const commandObj& object) {
    return std::to_string(object.handleRecord.handle);
}

std::string place(const objpos& p) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f", double(p.x), double(p.z));
    return text;
}

bool aboard(const commandObj& robot) {
    return scene.holder->passengers.find(uint32_t(robot.handleRecord.handle)) >= 0;
}

void make() {
    player* local = getLocalPlayer();
    const int32_t holderType = objectInfo::getObjectTypeByName(kHolderTypeName);
    const int32_t robotType = objectInfo::getObjectTypeByName(kRobotTypeName);
    if (!local || holderType <= 0 || robotType <= 0 || !theObjectHandler || !the3dEngine) {
        scene.setupFault = "the scene's player or types are missing";
        return;
    }
    if (the3dEngine->modelIds[holderType] == 0) {
        preloadRecord record{holderType, {}};
        std::snprintf(record.file, sizeof record.file, "%s", kHolderModel);
        the3dEngine->loadModelSlot(record, true);
    }
    scene.holder = new jxtest::testCargoBuilding(holderType, kSite, local);
    oxCNode* secondDoor = scene.holder->getNode()
                              ? nodeUtil::findNodeOrNull(scene.holder->getNode(), kSecondDoor)
                              : nullptr;
    if (!secondDoor) {
        scene.setupFault = "the holder's model has no second door to close";
        return;
    }
    secondDoor->rename(kClosedDoor);
    scene.holder->setCapacity(kSeats, kSeats);
    scene.spaceAtStart = scene.holder->freeSpace;
    for (size_t i = 0; i < kRobots; ++i) {
        scene.robots[i] = std::make_unique<boardingRobot>(local, robotType, kRobotSpeed);
        scene.robots[i]->placeAt(kRobotsAt[i]);
        local->storeObject(scene.robots[i].get());
    }
    scene.setupFault.clear();
    std::string line = "holder " + handleOf(*scene.holder) + " of type " +
                       std::to_string(holderType) + " at " + place(kSite) + ", its entry at " +
                       place(scene.holder->getEntryPoint()) + "; robots";
    for (const auto& r : scene.robots) {
        line += ' ';
        line += handleOf(*r);
    }
    sceneKit::note(line);
}

// The player's board command: the robots selected, the holder under the pointer.
void sendBoard() {
    scene.boardSent = true;
    commandObj::deselectAll();
    for (const auto& r : scene.robots)
        r->add_select(-1);
    hoverHandle = scene.holder->handleRecord.handle;
    sob::sendBoardOrder();
    hoverHandle = 0;
    commandObj::deselectAll();
    sceneKit::note("the robots are sent into the holder");
}

// The player's unload command: the holder selected.
void sendUnload() {
    scene.unloadSent = true;
    commandObj::deselectAll();
    scene.holder->add_select(-1);
    sob::sendUnloadOrder(scene.holder->position);
    commandObj::deselectAll();
    sceneKit::note("the holder is told to let its passengers out");
}

void watch() {
    const int32_t frame = gameClock.getFrameCount();
    int32_t count = 0;
    for (size_t i = 0; i < kRobots; ++i) {
        boardingRobot& r = *scene.robots[i];
        RobotSteps& s = scene.steps[i];
        const bool in = aboard(r);
        count += in ? 1 : 0;
        if (in && s.boardedFrame < 0) {
            s.boardedFrame = frame;
            sceneKit::note("robot " + handleOf(r) + " is taken in at " + place(r.position) +
                           ", in cargo " + std::to_string(r.inCargo) + ", space left " +
                           std::to_string(scene.holder->freeSpace));
        }
        if (!in && s.boardedFrame >= 0 && s.leftFrame < 0) {
            s.leftFrame = frame;
            s.arrivalsWhenLeft = r.arrivals;
            sceneKit::note("robot " + handleOf(r) + " is let out at " + place(r.position) +
                           ", in cargo " + std::to_string(r.inCargo) + ", carrier " +
                           std::to_string(r.carrierHandle));
        }
        if (s.leftFrame >= 0 && s.backFrame < 0 && r.arrivals > s.arrivalsWhenLeft) {
            s.backFrame = frame;
            sceneKit::note("robot " + handleOf(r) + " is back on the map at " + place(r.position));
        }
    }
    scene.mostAboard = std::max(scene.mostAboard, count);
    if (count == int32_t(kRobots) && scene.allAboardFrame < 0)
        scene.allAboardFrame = frame;
}

// Empty when every robot boarded, left in its turn and stands on the map, else the first step
// missing.
std::string stepsFault() {
    if (!scene.setupFault.empty())
        return scene.setupFault;
    if (!scene.boardSent)
        return "the board command was never given";
    if (scene.mostAboard < int32_t(kRobots))
        return "the holder took in " + std::to_string(scene.mostAboard) + " robots of " +
               std::to_string(kRobots);
    if (!scene.unloadSent)
        return "the unload command was never given";
    for (size_t i = 0; i < kRobots; ++i) {
        const RobotSteps& s = scene.steps[i];
        const boardingRobot& r = *scene.robots[i];
        if (s.leftFrame < 0)
            return "robot " + handleOf(r) + " was never let out";
        // The holder lets them out in boarding order, one every kReleaseEvery frames.
        if (i > 0 && s.leftFrame - scene.steps[i - 1].leftFrame != kReleaseEvery)
            return "robot " + handleOf(r) + " was let out " +
                   std::to_string(s.leftFrame - scene.steps[i - 1].leftFrame) +
                   " frames after the one before, not " + std::to_string(kReleaseEvery);
        if (r.inCargo != 0 || r.carrierHandle != 0)
            return "robot " + handleOf(r) + " still counts as carried";
        if (s.backFrame < 0 || r.failedRoutes != 0)
            return "robot " + handleOf(r) + " never walked back onto the map";
        if (r.state != GS_STAND)
            return "robot " + handleOf(r) + " did not stand on the map";
        if (attributeMap::getCell(int(r.position.x), int(r.position.z)) & attributeMap::kBlocked)
            return "robot " + handleOf(r) + " stands on the holder's cells";
    }
    if (scene.holder->getCargoCount() != 0 || scene.holder->freeSpace != scene.spaceAtStart)
        return "the holder did not give its space back (" +
               std::to_string(scene.holder->freeSpace) + " of " +
               std::to_string(scene.spaceAtStart) + ")";
    if (scene.holder->state != GS_WORK || scene.holder->orders.head)
        return "the holder did not go back to work";
    return "";
}

std::string stepsFaultText = "the level never ended";

} // namespace

namespace holderScene {

sceneKit::Start start;

void play() {
    const int32_t frame = start.playFrame(kStartFrame, false, make, scene.setupFault);
    if (frame < 0)
        return;
    watch();
    if (!scene.boardSent && frame >= start.startFrame() + kBoardFrames)
        sendBoard();
    if (!scene.unloadSent && scene.allAboardFrame >= 0 &&
        frame >= scene.allAboardFrame + kStayFrames)
        sendUnload();
}

void end() {
    if (!start.endingNow())
        return;
    stepsFaultText = stepsFault();
    for (auto& r : scene.robots)
        if (r)
            std::printf("jxrunner: robot %d stands at %.2f, %.2f in state %d\n",
                        int(r->handleRecord.handle), double(r->position.x), double(r->position.z),
                        int(r->state));
    // The robots go first: a holder that goes kills its passengers.
    for (auto& r : scene.robots)
        r.reset();
    if (scene.holder && theObjectHandler)
        theObjectHandler->deleteObject(scene.holder);
    scene.holder = nullptr;
}

std::string fault(const char*) {
    return stepsFaultText;
}

} // namespace holderScene
