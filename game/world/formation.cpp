// The shared formation: the place test, the shape-keeping move search with its square rings,
// the ring searches around a target, and the saved record. Runs in lock-step code (battalion
// orders, the combat component's back-off): no random numbers, no clock.
#include "world/formation.h"

#include "ai/battalion.h"
#include "catalogue/objinfo.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/attributemap.h"
#include "shell/trace.h"
#include "world/combat.h"
#include "world/groundsight.h"
#include "world/objindex.h"
#include "world/sob.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "oxlockstep.h"

// Finds a standing place for a unit, or for a member record, near a destination or in the band
// between two distances around a target. The mode, regions, ground classes and band must be set in
// the fields before arrangeUnits or setFormationDestination is called. Both pass points through
// the candidate field to testPlace, which also claims the grid cell of a place it accepts, so
// later strict searches avoid it until reset clears the grid. arrangeUnits leaves its answer in
// candidate, setFormationDestination in result.
formation theFormation;

namespace {

poNDynCreate::factory<formation> factory("formation");

bool isHelicopter(int32_t type) {
    return type >= 20 && type <= 24;
}

// Helicopters and planes.
bool isAircraft(int32_t type) {
    return type >= 20 && type <= 26;
}

bool isShip(int32_t type) {
    return type >= 27 && type <= 31;
}

// Null for type 0, which is what subjectType answers with neither unit nor member, and for types
// past the table, so callers test the record before using it.
objectInfo* recordOf(int32_t type) {
    return type > 0 && type < kObjectTypes ? objectInfoTable[type] : nullptr;
}

// The integer part toward zero, taken as the integer part of v x 10000 divided by 10000; false
// when v x 10000 is no number or beyond an int32.
bool truncated(float v, int32_t& out) {
    const float scaled = v * 10000.0f;
    // The comparison is negated so that a NaN fails too, and the bound is the largest float below
    // 2^31, which keeps the cast defined. 12.75 gives 127500 and then 12; -0.5 gives -5000 and
    // then 0.
    if (!(std::fabs(scaled) < 2147483520.0f))
        return false;
    out = int32_t(scaled) / 10000;
    return true;
}

// A search budget of (2 x half)^2 tries, or of the whole-number doubled half squared; none for a
// band that is no number, at most the largest int32.
int32_t budgetOf(float outerHalf, bool fromDestination) {
    const double twice = 2.0 * double(outerHalf);
    if (!std::isfinite(twice))
        return 0;
    // A half of 4.3 doubles to 8.6: the ring search gets 73 tries (73.96 cut), the destination
    // search 8 x 8 = 64.
    const double side = fromDestination ? std::trunc(twice) : twice;
    const double n = fromDestination ? side * side : std::trunc(side * side);
    return n >= double(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                            : int32_t(n);
}

} // namespace

int32_t regionNumberAt(const objpos& p) {
    // Negated so that a NaN also ends in region 0, before the casts to int.
    if (!(p.x >= 0.0f && p.x < 256.0f && p.z >= 0.0f && p.z < 256.0f))
        return 0;
    return attributeMap::getZone(int(p.x), int(p.z));
}

formation::formation() {
    if (!dyn)
        grid[kCentreCell][kCentreCell] = 1;
}

// Clears only the grid, unit, spread and ignoreGrid; the mode, band, regions, member and target
// keep their values. The centre cell stands for gridCentre itself and starts out taken.
void formation::reset() {
    for (auto& row : grid)
        for (uint8_t& cell : row)
            cell = 0;
    grid[kCentreCell][kCentreCell] = 1;
    unit = nullptr;
    spread = 0.0f;
    ignoreGrid = false;
}

void formation::placeOnGround(objpos& p, float hover) {
    p.y = groundSight::groundHeight(p.x, p.z) + hover;
}

// Both points are cut to whole numbers before they are subtracted, so cells follow the world's
// unit squares: 12.1 against a centre of 10.9 is two cells off, not one. The difference is taken
// in 64 bits, where it cannot overflow. cx and cz stay untouched on false.
bool formation::cellOf(const objpos& p, int& cx, int& cz) const {
    int32_t px = 0, pz = 0, gx = 0, gz = 0;
    if (!truncated(p.x, px) || !truncated(p.z, pz) || !truncated(gridCentre.x, gx) ||
        !truncated(gridCentre.z, gz))
        return false;
    const int64_t x = int64_t(px) - gx + kCentreCell;
    const int64_t z = int64_t(pz) - gz + kCentreCell;
    if (x < 0 || x >= kGridSide || z < 0 || z >= kGridSide)
        return false;
    cx = int(x);
    cz = int(z);
    return true;
}

int32_t formation::subjectType() const {
    if (unit)
        return unit->objType;
    return member ? member->type : 0;
}

objpos formation::subjectPosition() const {
    if (unit)
        return unit->updatePosition();
    return member ? member->place : objpos();
}

float formation::hoverHeight() const {
    return unit ? unit->extraValue2() : 0.0f;
}

// Changes the band fields in place, so a second search without setting them again would narrow the
// band once more.
void formation::narrowBandForHelicopterTarget() {
    commandObj* target =
        targetHandle != 0 ? obj_index_list::getObject(int32_t(targetHandle)) : nullptr;
    if (!target || !isHelicopter(target->objType))
        return;
    outerHalf -= 1.5f;
    outerSq -= 2.25f;
    innerHalf += 1.5f;
    innerSq += 2.25f;
}

// A weapon of movement type 1 needs no line of sight and passes at once. The weapon is the one a
// unit carries, or the catalogue default for a member. Otherwise the line runs from half the
// subject's height above the ground at c to half the target's height above its base; without a
// target it ends at ringCentre as it stands.
bool formation::seesTargetFrom(const objpos& c) const {
    const int32_t type = subjectType();
    if (unit) {
        combat* arms = unit->combat;
        objectInfo* weapon = arms ? recordOf(arms->getWeaponType()) : nullptr;
        if (weapon && weapon->getMovementType(arms->getWeaponMount(0)) == 1)
            return true;
    } else {
        objectInfo* record = recordOf(type);
        objectInfo* weapon = record ? recordOf(record->getDefaultWeapon()) : nullptr;
        if (weapon && weapon->getMovementType(0) == 1)
            return true;
    }
    objectInfo* record = recordOf(type);
    float eyeY = groundSight::groundHeight(c.x, c.z) + (record ? 0.5f * record->size.y : 0.0f);
    if (isHelicopter(type))
        eyeY += 0.9f * hoverHeight();
    objpos aim = ringCentre;
    commandObj* target =
        targetHandle != 0 ? obj_index_list::getObject(int32_t(targetHandle)) : nullptr;
    if (target) {
        objectInfo* targetRecord = target->info;
        const float half = targetRecord ? 0.5f * targetRecord->size.y : 0.0f;
        const float base = target->isOnGround()
                               ? groundSight::groundHeight(ringCentre.x, ringCentre.z)
                               : target->updatePosition().y;
        aim = objpos(ringCentre.x, base + half, ringCentre.z);
    }
    // The sight test takes no points itself but works on the two markers, so both must be placed
    // first.
    groundSight::placeMarkerA(objpos(c.x, eyeY, c.z));
    groundSight::placeMarkerB(aim);
    return groundSight::markersSeeEachOther(false);
}

bool formation::testPlace() {
    const objpos c = candidate;
    int cx = 0, cz = 0;
    bool freeCell = false;
    if (!ignoreGrid) {
        // A taken cell or a point off the grid is refused only in strict mode. Otherwise the tests
        // go on, but freeCell stays false and nothing is claimed.
        if (cellOf(c, cx, cz) && grid[cx][cz] == 0)
            freeCell = true;
        else if (strict)
            return false;
    }
    const int32_t type = subjectType();
    const int32_t r = regionNumberAt(c);
    // The subject's own region is accepted as well as the wanted one; aircraft may stand in any
    // region.
    const int32_t wanted = ringMode ? targetRegion : destRegion;
    if (r != wanted && r != unitRegion && !isAircraft(type))
        return false;
    if (!attributeMap::getGroundClass(c, canGoOn, cannotGoOn, 1))
        return false;
    // A spread of 0 switches this test off. Spread is compared with a squared distance: 10 allows
    // 25, a distance of 5.
    if (spread != 0.0f) {
        if (c.distanceSquaredXZ(destination) > 2.5f * spread)
            return false;
        if (!isHelicopter(type) && !isShip(type) &&
            std::fabs(groundSight::groundHeight(c.x, c.z) -
                      groundSight::groundHeight(destination.x, destination.z)) > 2.0f)
            return false;
    }
    if (ringMode) {
        // The offset is first pushed 1/128 outward on each axis for the outer limit, then pulled
        // 1/64 back, 1/128 inside its true value, for the inner one. A point exactly on either
        // limit is therefore refused: at dx 3, 3.0078 is beyond an outer 3 and 2.9922 short of an
        // inner 3.
        constexpr float kPush = 1.0f / 128.0f;
        constexpr float kPull = 1.0f / 64.0f;
        float dx = c.x - ringCentre.x;
        float dz = c.z - ringCentre.z;
        dx = dx >= 0.0f ? dx + kPush : dx - kPush;
        dz = dz >= 0.0f ? dz + kPush : dz - kPush;
        if (dx * dx + dz * dz > outerSq)
            return false;
        dx = dx >= 0.0f ? dx - kPull : dx + kPull;
        dz = dz >= 0.0f ? dz - kPull : dz + kPull;
        if (dx * dx + dz * dz < innerSq)
            return false;
        if (!seesTargetFrom(c))
            return false;
    }
    // Claimed only after every test has passed, so a refused place leaves the grid as it was.
    if (freeCell)
        grid[cx][cz] = 1;
    return true;
}

bool formation::tryPoint(float x, float z) {
    candidate.x = x;
    candidate.z = z;
    return testPlace();
}

// Moves the start point into the band and searches from there. An axis that had to be moved is
// marked; two marked axes give a search from a corner, one gives a search line by line. Success
// leaves the place in candidate.
bool formation::walkRing(bool fromDestination) {
    const objpos start = candidate;
    const float dx = start.x - ringCentre.x;
    const float dz = start.z - ringCentre.z;
    const float ax = std::fabs(dx);
    const float az = std::fabs(dz);
    // Toward the centre; a point on the centre line counts as on the positive side.
    const float inX = dx >= 0.0f ? -1.0f : 1.0f;
    const float inZ = dz >= 0.0f ? -1.0f : 1.0f;

    float x0 = start.x, z0 = start.z, sx = inX, sz = inZ;
    bool xMarked = false, zMarked = false;
    if (ax > outerHalf) {
        // Lands one unit inside the outer edge: with the centre at 0 and outerHalf 10, a start at
        // 15 becomes 9.
        x0 = start.x + inX * (ax - outerHalf + 1.0f);
        xMarked = true;
    } else if (ax < innerHalf && ax > az) {
        // Too close in, so the start moves outward past the inner edge and the steps go outward
        // too: with innerHalf 4, a start at 2 becomes 5.
        x0 = start.x - inX * (innerHalf - ax + 1.0f);
        sx = -inX;
        xMarked = true;
    }
    if (az > outerHalf) {
        z0 = start.z + inZ * (az - outerHalf + 1.0f);
        zMarked = true;
    } else if (az < innerHalf && az > ax) {
        z0 = start.z - inZ * (innerHalf - az + 1.0f);
        sz = -inZ;
        zMarked = true;
    }
    if (!xMarked && !zMarked) {
        // The dominant axis goes out to the outer distance (one beyond it for the destination
        // search, whose first column then lies outside the ring).
        const float beyond = fromDestination ? 1.0f : 0.0f;
        if (az <= ax) {
            x0 = start.x - inX * (outerHalf - ax + beyond);
            xMarked = true;
        } else {
            z0 = start.z - inZ * (outerHalf - az + beyond);
            zMarked = true;
        }
    }

    const int32_t budget = budgetOf(outerHalf, fromDestination);
    int64_t tries = 0;
    auto spent = [&] { return tries >= budget; };
    auto attempt = [&](float x, float z) {
        ++tries;
        return tryPoint(x, z);
    };

    for (int round = 0; round < 2; ++round) {
        // Round one ends only in success or with the budget spent, and the count carries over.
        // Round two therefore tests at most three points, with strict off so that taken cells
        // pass. strict stays off afterwards.
        if (round == 1) {
            if (fromDestination)
                break;
            strict = false;
        }
        if (xMarked && zMarked) {
            float x = x0 + (round ? sx : 0.0f);
            float z = z0 + (round ? sz : 0.0f);
            // Grows a square from the corner by L-shaped layers. From (9, 9) with steps of -1 it
            // tries (9, 9), then (8, 8), (9, 8), (8, 9), then (7, 7) and the two arms back from
            // it.
            for (int i = round ? 2 : 1;; ++i) {
                if (attempt(x, z))
                    return true;
                for (int j = 1; j < i; ++j) {
                    if (attempt(x - float(j) * sx, z) || attempt(x, z - float(j) * sz))
                        return true;
                    if (spent())
                        break;
                }
                if (spent())
                    break;
                x += sx;
                z += sz;
            }
        } else {
            // Lines across the band: columns along x when x was marked, else rows along z.
            const float a0 = xMarked ? x0 : z0;
            // Each line starts at b0 and spreads both ways while inside the outer distance. With
            // b0 2, centre 0 and outerHalf 4 the order is 2, 3, 1, 0, -1, -2, -3.
            const float b0 = xMarked ? z0 : x0;
            const float step = xMarked ? sx : sz;
            const float bCentre = xMarked ? ringCentre.z : ringCentre.x;
            auto at = [&](float a, float b) { return xMarked ? attempt(a, b) : attempt(b, a); };
            // Has no bound on a: only a find or the budget ends it, and each line uses at least
            // one try.
            for (float a = a0 + (round ? step : 0.0f);; a += step) {
                if (at(a, b0))
                    return true;
                for (int k = 1;; ++k) {
                    const float up = b0 + float(k), down = b0 - float(k);
                    const bool upIn = std::fabs(up - bCentre) < outerHalf;
                    const bool downIn = std::fabs(down - bCentre) < outerHalf;
                    if (!upIn && !downIn)
                        break;
                    if ((upIn && at(a, up)) || (downIn && at(a, down)))
                        return true;
                    if (spent())
                        break;
                }
                // Also checked at the end of a line, so that lines too short for a pair of
                // tries still use the budget up.
                if (spent())
                    break;
            }
        }
    }
    return false;
}

bool formation::arrangeUnits() {
    narrowBandForHelicopterTarget();
    const float hover = hoverHeight();
    const objpos own = subjectPosition();
    if (ringMode) {
        // testPlace reads candidate, so the asked point is put aside while the subject's own place
        // is tested. If that will do, the subject stays where it is.
        const objpos asked = candidate;
        candidate = own;
        if (testPlace()) {
            placeOnGround(candidate, hover);
            return true;
        }
        candidate = asked;
    }
    // A move keeps the unit's offset from the group centre; a ring search has none.
    candidate.x -= groupCentre.x - own.x;
    // A group centre of (50, 50), a unit at (53, 48) and an asked point of (80, 80) give (83, 78).
    candidate.y -= groupCentre.y - own.y;
    candidate.z -= groupCentre.z - own.z;
    bool found = false;
    if (ringMode) {
        found = walkRing(false);
    } else if (testPlace()) {
        found = true;
    } else {
        // From here on taken cells and points off the grid are refused, whatever strict was for
        // the first test.
        strict = true;
        const objpos base = candidate;
        for (int k = 1; k <= kMoveRings && !found; ++k) {
            for (int dx = -k; dx <= k && !found; ++dx) {
                const bool edge = dx == -k || dx == k;
                // Edge columns are walked in full, the others only at their two ends, so ring k
                // has 8k points and none is tried twice.
                for (int dz = -k; dz <= k && !found; dz += edge ? 1 : 2 * k)
                    found = tryPoint(base.x + float(dx), base.z + float(dz));
            }
        }
    }
    if (found)
        placeOnGround(candidate, hover);
    return found;
}

// Tries the group centre itself, then a single walk from it that leaves strict as it was set. On
// failure result is untouched, while candidate holds the last point tried.
bool formation::setFormationDestination() {
    narrowBandForHelicopterTarget();
    const float hover = hoverHeight();
    candidate = groupCentre;
    if (testPlace()) {
        placeOnGround(candidate, hover);
        result = groupCentre;
        trace("formation::setFormationDestination - unit at dest");
        return true;
    }
    if (!walkRing(true))
        return false;
    placeOnGround(candidate, hover);
    result = candidate;
    return true;
}

// The same calls read and write, so their order is the layout of the record: moving, adding or
// dropping one makes existing saves unreadable.
void formation::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    archive.serialize(member, loading);
    archive.serialize(unit, loading);
    archive.serialize(candidate, loading);
    archive.serialize(groupCentre, loading);
    archive.serialize(result, loading);
    archive.serialize(gridCentre, loading);
    archive.serialize(ringCentre, loading);
    archive.serialize(strict, loading);
    archive.serialize(ringMode, loading);
    archive.serialize(canGoOn, loading);
    archive.serialize(cannotGoOn, loading);
    archive.serialize(outerHalf, loading);
    archive.serialize(outerSq, loading);
    archive.serialize(innerHalf, loading);
    archive.serialize(innerSq, loading);
    archive.serialize(ignoreGrid, loading);
    archive.serialize(targetHandle, loading);
    archive.serialize(&grid[0][0], 1, sizeof grid, loading);
    archive.serialize(reserved, loading);
    archive.serialize(unitRegion, loading);
    archive.serialize(destRegion, loading);
    archive.serialize(targetRegion, loading);
    archive.serialize(spread, loading);
    archive.serialize(destination, loading);
}
