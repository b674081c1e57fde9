// rfCVehicle: one route request and its result: the start and end points, the attribute masks
// that decide where the mover may go, the tuning that the game's cost function reads, and the
// current route with the distance travelled along it.
#pragma once

#include "rfroute.h"

#include <cstdint>

class rfCVehicle {
  public:
    rfCVehicle();
    // A copy has its own route points.
    rfCVehicle(const rfCVehicle& other) = default;
    rfCVehicle& operator=(const rfCVehicle& other) = default;
    virtual ~rfCVehicle();

    // distance += t * speed.
    void move(float t);
    // The current route's point at the distance travelled.
    rfCRoutePoint getPosition() const;

    void setSpeed(float v) { speed = v; }
    float getSpeed() const { return speed; }
    void setDistance(float v) { distance = v; }
    float getDistance() const { return distance; }

    void setStartRoutePoint(const rfCRoutePoint& p) { start = p; }
    const rfCRoutePoint& getStartRoutePoint() const { return start; }
    void setEndRoutePoint(const rfCRoutePoint& p) { end = p; }
    const rfCRoutePoint& getEndRoutePoint() const { return end; }
    void setStartRoutePointX(float v) { start.x = v; }
    void setStartRoutePointZ(float v) { start.z = v; }
    void setStartRoutePointLayer(rfLayer l) { start.layer = l; }
    float getStartRoutePointX() const { return start.x; }
    float getStartRoutePointZ() const { return start.z; }
    rfLayer getStartRoutePointLayer() const { return start.layer; }
    void setEndRoutePointX(float v) { end.x = v; }
    void setEndRoutePointZ(float v) { end.z = v; }
    void setEndRoutePointLayer(rfLayer l) { end.layer = l; }
    float getEndRoutePointX() const { return end.x; }
    float getEndRoutePointZ() const { return end.z; }
    rfLayer getEndRoutePointLayer() const { return end.layer; }

    void setMaxGradient(int v) { maxGradient = v; }
    int getMaxGradient() const { return maxGradient; }
    void setMaxLateral(int v) { maxLateral = v; }
    int getMaxLateral() const { return maxLateral; }
    void setRequiredBitmask(uint32_t v) { requiredBitmask = v; }
    uint32_t getRequiredBitmask() const { return requiredBitmask; }
    void setAllowedBitmask(uint32_t v) { allowedBitmask = v; }
    uint32_t getAllowedBitmask() const { return allowedBitmask; }
    void setGradientMult(float v) { gradientMult = v; }
    float getGradientMult() const { return gradientMult; }
    void setBuildingMult(float v) { buildingMult = v; }
    float getBuildingMult() const { return buildingMult; }
    void setSmoothing(int v) { smoothing = v; }
    int getSmoothing() const { return smoothing; }

    rfCRoute& getCurrentRoute() { return route; }
    const rfCRoute& getCurrentRoute() const { return route; }

  private:
    float speed;
    float distance;
    rfCRoutePoint start;
    rfCRoutePoint end;
    uint32_t requiredBitmask;
    uint32_t allowedBitmask;
    int32_t maxGradient;
    int32_t maxLateral;
    // The game sets both before its cost function reads them; 0 until then.
    float gradientMult;
    float buildingMult;
    int32_t smoothing;
    // Last, its path node at the very end: see rfCRoute.
    rfCRoute route;
};
