// testVehicle: the runner's mobile unit until the vehicle classes come. Ordered like any unit
// (the order queue hands it its head order), it asks the route worker for its route, waits for
// it, then drives along the route's path node at its speed with handlers of its own and stands
// at the end. A test-only leaf class: it belongs to the runner, not to the game.
#pragma once

#include "world/sob.h"

#include <cstdint>

class testVehicle : public sob {
  public:
    // Frames a route may be used after it was asked for, as a network game's agreement waits:
    // without the wait the frame a single-player route is first used would follow the worker's
    // wall-clock speed.
    static constexpr uint32_t kRouteFrames = 8;

    testVehicle(player* owner, int type, float unitsPerSecond);

    // The unit's frame: the state asked for taken over, the order queue's new head carried out,
    // then the waiting for the route or the drive.
    int update() override;
    void startMove() override;
    // Puts the vehicle (and its model) at the position.
    void placeAt(const objpos& at);
    float getSpeed() override { return speed; }

    // Routes driven to their end, and routes that failed.
    int32_t arrivals = 0;
    int32_t failedRoutes = 0;
    // The waypoints of the last route driven.
    int32_t lastWaypointCount = 0;

  private:
    void waitForRoute();
    void drive();
    // Lets go of the route at its end or on its failure; the move order is done either way.
    void endRoute(bool arrived);

    float speed = 0.0f;
    // The order last noted (not owned).
    const void* notedOrder = nullptr;
    // Distance covered along the current route.
    float travelled = 0.0f;
};
