// Records assembled from partial records as the built-in catalogue assembles them, for the
// catalogue's tests: a unit, a building or a projectile type with the values a test cares about,
// placed in the catalogue table (the catalogue's reset puts the built-in records back after each
// test).
#pragma once

#include "catalogue/objinfo.h"
#include "catalogue/objleaves.h"

namespace handbuilt {

inline objectInfo rootPart(UNIT_TYPE bits, float sizeY = 0.0f, float sizeZ = 0.0f) {
    return objectInfo(10.0f, 1.0f, sizeY, sizeZ, 0, 0, 0, 0, 0, 0, bits, nullptr);
}

inline comInfo comPart(uint8_t tech, OBJ_TYPE weapon = 0, JXSTRING_TYPE text = 0) {
    return comInfo(100.0f, nullptr, 1, 2, nullptr, text, weapon, 0.0f, 0, tech, false, 0, -1);
}

// An empty table, for tests that build a small catalogue of their own.
inline void clearTable() {
    for (objectInfo*& record : objectInfoTable) {
        delete record;
        record = nullptr;
    }
    objectInfo::resetDerivedTables();
}

template <class Record> Record& place(OBJ_TYPE type, Record* record) {
    delete objectInfoTable[type];
    objectInfoTable[type] = record;
    return *record;
}

// A robot (types 1..9) or vehicle (10..31) of a main class, tech level and default weapon, with
// ground target bits (17) unless given others.
inline vehicleInfo& unit(OBJ_TYPE type, objectInfo::unitClassType cls, uint8_t tech,
                         OBJ_TYPE weapon = 0, UNIT_TYPE bits = 17) {
    return place(type, new htankInfo(rootPart(bits), comPart(tech, weapon),
                                     vehicleInfo(1.0f, 2, cls, false, false, false)));
}

inline buildingInfo& building(OBJ_TYPE type, objectInfo::buildingClassType cls, uint8_t tech,
                              float sizeY = 0.0f, float sizeZ = 0.0f) {
    return place(type, new radarInfo(rootPart(128, sizeY, sizeZ), comPart(tech),
                                     buildingInfo(1, cls, 0, false, false, false)));
}

// A projectile type whose every weapon slot can shoot the kinds, with the shot count and reach.
inline shotInfo& shot(OBJ_TYPE type, UNIT_TYPE canShoot, int numShots = -1,
                      float maxRange = 10.0f) {
    shotValues v;
    v.canShoot = canShoot;
    v.numShots = numShots;
    v.targetMaxRange = maxRange;
    return place(type, new htankBulletInfo(rootPart(0), shotInfo(v)));
}

} // namespace handbuilt
