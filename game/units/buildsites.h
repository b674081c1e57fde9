// The building site tests, all on one footprint rule: the construction robot's own test before it
// places a building (and for the placement preview), the computer player's test with a margin,
// the robot's clearing of friendly units off a site and the test that they have left. They work
// in whole map cells over the object map's command objects.
#pragma once

#include <cstdint>
#include <vector>

class game_object;
class objpos;
class oxCNode;
class sob;

namespace buildSites {

// A rectangle of whole cells in map x and z.
struct cellBox {
    float x0 = 0.0f, z0 = 0.0f, x1 = 0.0f, z1 = 0.0f;
    int32_t width() const { return int32_t(x1 - x0); }
    int32_t depth() const { return int32_t(z1 - z0); }
};

// The types that stand on the one cell under their site: the Wall Tower and the three guns.
bool isSingleCellType(int32_t type);
// The footprint of the type's model placed at its site: the model's global box with x and z
// rounded outward; the single-cell types take the cell whose corner is the site truncated toward
// zero.
cellBox footprintOf(oxCNode* model, int32_t type);
// Any object's own footprint: its node's global box rounded outward (empty without a node).
cellBox ownFootprintOf(game_object* object);

} // namespace buildSites

// The computer player's test with a margin m: nothing stands in the footprint grown by m (the
// single-cell types: the site's cell, its z range one unit further on), apart from the object to
// exempt, which sets found, and what it may move aside; without an object to exempt, only units
// whose route is ready and leads out of the box pass.
bool isBuildSiteFree(oxCNode* model, const objpos& site, int32_t type, float margin, uint8_t& found,
                     sob* exempt);
// The same on a model of the type made at the site for the test.
bool isBuildSiteFreeForType(const objpos& site, int32_t type, float margin, uint8_t& found,
                            sob* exempt);
// Whether none of the units on the type's footprint (their handles) still moves or waits for a
// route.
bool isSiteClearOfMovingUnits(oxCNode* model, int32_t type);
// The handles of the units (types 1..31) whose position lies in the footprint, appended.
void collectUnitsOnFootprint(oxCNode* model, int32_t type, std::vector<int32_t>& handles);
