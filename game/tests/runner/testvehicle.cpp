// The runner's test vehicle: its own handlers for waiting for a route and driving along it.
#include "testvehicle.h"

#include "oxpath.h"
#include "players/orders.h"
#include "shell/gametime.h"
#include "tests/support/journal.h"
#include "world/apath.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "oxlockstep.h"

namespace {

// The longest the game thread waits for the route worker once the route is due.
constexpr std::chrono::seconds kWorkerWait{30};

} // namespace

testVehicle::testVehicle(player* unitOwner, int type, float unitsPerSecond)
    : sob(unitOwner, type), speed(unitsPerSecond) {
    setState(GS_STAND, __FILE__, __LINE__);
}

int testVehicle::update() {
    takeOverState();
    orders.process();
    // Each order it takes, once: the runner's two runs must record the same.
    if (orders.head && orders.head != notedOrder) {
        notedOrder = orders.head;
        const objpos to = orders.head->packet.getPosition();
        char line[128];
        std::snprintf(line, sizeof line, "testVehicle %d frame %d takes order %d to %a %a",
                      int(handleRecord.handle), int(gameClock.getFrameCount()),
                      int(orders.head->packet.type), double(to.x), double(to.z));
        jxtest::note(line);
    }
    if (state == GS_WAIT_FOR_PATH)
        waitForRoute();
    else if (state == GS_DRIVE)
        drive();
    // The selection step of every unit's frame service: the pointer's clicks and band.
    updateSelectionState();
    // Where it is in every frame: the runner's two runs must record the same.
    char line[128];
    std::snprintf(line, sizeof line, "testVehicle frame %d state %d at %a %a %a",
                  int(gameClock.getFrameCount()), int(state), double(position.x),
                  double(position.y), double(position.z));
    jxtest::note(line);
    return game_object::update();
}

void testVehicle::waitForRoute() {
    if (!path) {
        setState(GS_STAND, __FILE__, __LINE__);
        return;
    }
    if (uint32_t(gameClock.getFrameCount()) < path->frameRequested + kRouteFrames)
        return;
    // Due: the worker's answer is waited for here, so every run uses the route in this frame.
    const auto deadline = std::chrono::steady_clock::now() + kWorkerWait;
    while (!path->isReady() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!path->isReady() || (path->status.load() & apath::kNotAgreed) || !path->getPathNode()) {
        endRoute(false);
        return;
    }
    startMove();
}

void testVehicle::startMove() {
    travelled = 0.0f;
    lastWaypointCount = path && path->getPathNode() ? path->getPathNode()->getNumWaypoints() : 0;
    pathTimer.start(kPathCheckPeriod);
    setState(GS_DRIVE, __FILE__, __LINE__);
}

void testVehicle::drive() {
    oxCPath* node = path ? path->getPathNode() : nullptr;
    const int count = node ? node->getNumWaypoints() : 0;
    if (count < 1) {
        endRoute(false);
        return;
    }
    travelled += getSpeed() * float(gameClock.getFrameTime()) * 0.001f;
    float left = travelled;
    for (int i = 1; i < count; ++i) {
        const oxCVector3d a = node->getWaypointPosition(i - 1);
        const oxCVector3d b = node->getWaypointPosition(i);
        const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (left < length) {
            const float t = left / length;
            placeAt(objpos(a.x + dx * t, a.y + dy * t, a.z + dz * t));
            return;
        }
        left -= length;
    }
    const oxCVector3d end = node->getWaypointPosition(count - 1);
    placeAt(objpos(end.x, end.y, end.z));
    endRoute(true);
}

void testVehicle::placeAt(const objpos& at) {
    position = at;
    // The model, when the object has one, is where the object is read from.
    setPositionFrom(at);
}

void testVehicle::endRoute(bool arrived) {
    apath::cancel(path);
    path = nullptr;
    if (!arrived) {
        ++failedRoutes;
        orders.nextOrder(0);
        setState(GS_STAND, __FILE__, __LINE__);
        // As the game's vehicles: a unit new from a factory joins a battalion where it stands.
        joinBattalionOnArrival();
        return;
    }
    ++arrivals;
    // Arrival may change the order list itself (reloads, flags): then the order stays. A
    // computer player's battalion learns of the arrival as from the game's units.
    if (!onPathEnd()) {
        noteBattalionArrival();
        orders.nextOrder(0);
    }
}
