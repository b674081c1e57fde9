// rfCVehicle: defaults, movement along the current route.
#include "rfvehicle.h"

// No bit is required and all 32 are allowed, so attributesPass accepts any word.
rfCVehicle::rfCVehicle()
    : speed(1.0f), distance(0.0f), requiredBitmask(0), allowedBitmask(0xFFFFFFFFu),
      maxGradient(100), maxLateral(50), gradientMult(0.0f), buildingMult(0.0f), smoothing(3) {
    route.clear();
}

rfCVehicle::~rfCVehicle() = default;

// The distance is not clamped here; a negative t at positive speed moves back.
void rfCVehicle::move(float t) {
    distance += t * speed;
}

rfCRoutePoint rfCVehicle::getPosition() const {
    return route.getPosition(distance);
}
