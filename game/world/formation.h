// formation: the one shared object that finds one place per unit for group orders and for attack
// positions. A 32 x 32 grid of one-unit cells centred on the destination remembers the cells
// handed out during one command, so that a group spreads out. Each user fills the fields its
// search reads, asks unit by unit and resets the object afterwards; two searches never use it at
// once. Lock-step users set every field the place test reads before their first unit, so that
// what a local command left behind cannot change their result.
#pragma once

#include "world/objpos.h"

#include "poPersistence.h"

#include <cstdint>

class battalionObject;
class sob;

class formation : public poCPersistence {
  public:
    static constexpr int kGridSide = 32;
    // The cell of the grid centre.
    static constexpr int kCentreCell = kGridSide / 2;
    // A move search tries square rings up to this radius around its candidate.
    static constexpr int kMoveRings = 9;

    // The six positions at the origin. Built for use (not by the archive's factory), it has no
    // unit, member, target or spread and only the centre cell taken.
    formation();

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // A place for the described unit (or member record); on success candidate holds it, on the
    // ground plus the unit's hover height.
    bool arrangeUnits();
    // The ring search that starts at the unit's own position; on success candidate and result
    // hold the place.
    bool setFormationDestination();
    // Tests candidate and, on success, takes its grid cell.
    bool testPlace();
    // p on the ground at (p.x, p.z), raised by hover.
    static void placeOnGround(objpos& p, float hover);
    // After a command: the grid cleared with its centre cell taken, no unit, no spread, the grid
    // test on again. The member record stays.
    void reset();

    // The grid cell of a position: false when it lies outside the grid (or is no number).
    bool cellOf(const objpos& p, int& cx, int& cz) const;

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
    // 1 = taken; row index from x, column from z.
    uint8_t grid[kGridSide][kGridSide] = {};
    int32_t reserved = 0;
    int32_t unitRegion = 0;
    int32_t destRegion = 0;
    int32_t targetRegion = 0;
    float spread = 0.0f;
    objpos destination;

  private:
    // The type of the unit, or of the member record without a unit (0 with neither).
    int32_t subjectType() const;
    // The position of the unit, or of the member record.
    objpos subjectPosition() const;
    float hoverHeight() const;
    // A helicopter target narrows the ring band for this call.
    void narrowBandForHelicopterTarget();
    // The line of sight from a place to the ring centre (skipped for weapons that need none).
    bool seesTargetFrom(const objpos& c) const;
    // The walk through the ring band from the candidate. fromDestination: the destination
    // search's start, budget and single round.
    bool walkRing(bool fromDestination);
    // Tests (x, z) at the candidate's height; on success candidate keeps it.
    bool tryPoint(float x, float z);
};

// The shared formation.
extern formation theFormation;

// The region number of the map cell under a position (the attribute map's connected areas);
// 0 for a position outside 0..255 or that is no number.
int32_t regionNumberAt(const objpos& p);
