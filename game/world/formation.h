// formation: the one shared object that finds one place per unit for group orders and for attack
// positions. Each user fills the fields its search reads, asks unit by unit and resets the object
// afterwards; two searches never use it at once. Declared here as far as the combat component
// uses it; its code comes with the formations.
#pragma once

#include "world/objpos.h"

#include "poPersistence.h"

#include <cstdint>

class battalionObject;
class sob;

class formation : public poCPersistence {
  public:
    static constexpr int kGridSide = 32;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // The ring search that starts at the unit's own position; on success candidate and result
    // hold the place.
    bool setFormationDestination();
    // After a command: the grid cleared with its centre cell taken, no unit, no spread, the grid
    // test on again.
    void reset();

    // ---- fields, in order ----
    battalionObject* member = nullptr;
    sob* unit = nullptr;
    objpos candidate;
    objpos groupCentre;
    objpos result;
    objpos gridCentre;
    objpos ringCentre;
    bool strict = false;
    bool ringMode = false;
    uint32_t canGoOn = 0;
    uint32_t cannotGoOn = 0;
    float outerHalf = 0.0f;
    float outerSq = 0.0f;
    float innerHalf = 0.0f;
    float innerSq = 0.0f;
    bool ignoreGrid = false;
    uint32_t targetHandle = 0;
    uint8_t grid[kGridSide][kGridSide] = {};
    int32_t reserved = 0;
    int32_t unitRegion = 0;
    int32_t destRegion = 0;
    int32_t targetRegion = 0;
    float spread = 0.0f;
    objpos destination;
};

// The shared formation.
extern formation theFormation;
