// Building sites: the cells a structure takes on the attribute map, whether it may stand at a
// site, the construction cursor's colours, the computer players' site search, the marking of a
// site and of a building's own footprint, and where a robot stands to build or repair.
#include "world/building.h"
#include "world/freespace.h"

#include "buildings/wall.h"
#include "catalogue/objinfo.h"
#include "ingame/placement.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/trace.h"
#include "world/drawnobj.h"
#include "world/sob.h"

#include "oxnode.h"

#include <algorithm>
#include <cmath>

#include "oxlockstep.h"

namespace {

constexpr uint32_t kNoStructure = 0x10;
constexpr float kBorderSlope = 127.5f;    // 45 degrees on the 255-for-90 scale
constexpr float kInnerSlope = 28.333334f; // 10 degrees

// The structures that stand on one cell but are tested over the 3 x 3 block around it.
bool isSingleCellType(int32_t type) {
    return type == 39 || type == 52 || type == 53 || type == 54;
}

float mapExtent() {
    return the3dEngine ? the3dEngine->mapSide() : 0.0f;
}

// A rectangle of cells, bounds included.
struct cellRect {
    int x0 = 0, z0 = 0, x1 = -1, z1 = -1;

    int width() const { return x1 - x0 + 1; }
    int height() const { return z1 - z0 + 1; }
    bool isEmpty() const { return x1 < x0 || z1 < z0; }
    // On the map only when its first column and row and the ones just past its last lie
    // strictly inside the map.
    bool onMap() const {
        const float e = mapExtent();
        auto inside = [e](int v) { return float(v) > 0.0f && float(v) < e; };
        return inside(x0) && inside(z0) && inside(x1 + 1) && inside(z1 + 1);
    }
    bool isBorder(int x, int z) const { return x == x0 || x == x1 || z == z0 || z == z1; }
};

// A coordinate far off every map (or not a number) is held within a million units before it
// becomes a cell number: such a box lies off the map, and no conversion overflows.
float heldCoordinate(float v) {
    return v == v ? std::clamp(v, -1.0e6f, 1.0e6f) : -1.0e6f;
}

cellRect cellsOfBox(float minX, float minZ, float maxX, float maxZ) {
    cellRect r;
    r.x0 = int(std::floor(heldCoordinate(minX)));
    r.z0 = int(std::floor(heldCoordinate(minZ)));
    r.x1 = int(std::ceil(heldCoordinate(maxX))) - 1;
    r.z1 = int(std::ceil(heldCoordinate(maxZ))) - 1;
    return r;
}

cellRect blockAround(float x, float z, int reach) {
    cellRect r;
    r.x0 = int(x) - reach;
    r.z0 = int(z) - reach;
    r.x1 = int(x) + reach;
    r.z1 = int(z) + reach;
    return r;
}

// The model's type: the model cache files the slot, which is the object type for structures.
int32_t typeOfModel(oxCNode* model) {
    return int32_t(model->getData(1));
}

// The site rectangle of a placed model: its global box (grown by the margin) in cells, or the
// 3 x 3 block around the cell under it for the wall tower and the gun emplacements.
cellRect siteRectOf(oxCNode* model, int32_t type, float margin) {
    if (isSingleCellType(type)) {
        const oxCVector3d& p = model->getPosition();
        return blockAround(p.x, p.z, 1);
    }
    const oxCBox3d box = model->getGlobalBoundingBox(false);
    float minX = box.getMinX(), minZ = box.getMinZ(), maxX = box.getMaxX(), maxZ = box.getMaxZ();
    if (margin != 0.0f) {
        minX -= margin;
        minZ -= margin;
        maxX += margin;
        maxZ += margin;
    }
    return cellsOfBox(minX, minZ, maxX, maxZ);
}

uint32_t classMaskOf(uint32_t word) {
    const uint32_t groundClass = (word & attributeMap::kLand)    ? 0
                                 : (word & attributeMap::kWater) ? 1
                                                                 : 255;
    return 1u << (groundClass % 32);
}

// The terrain tests of one cell; slopeLimit is the steepest slope it may have.
bool cellPasses(int x, int z, uint32_t allowedMask, uint32_t forbiddenMask, int32_t checkStructure,
                float slopeLimit) {
    // Outside the route map (or at a negative coordinate) the word is the structure bit alone:
    // ground class 255.
    const uint32_t word = attributeMap::getCell(x, z);
    const uint32_t m = classMaskOf(word);
    if (!(m & allowedMask) || (m & forbiddenMask))
        return false;
    if ((checkStructure & 1) && (word & attributeMap::kBlocked))
        return false;
    if (word & kNoStructure)
        return false;
    const float slope = float(attributeMap::getSecondary(x, z) & attributeMap::kSlopeMask);
    return slope <= slopeLimit;
}

bool siteCellPasses(const cellRect& r, int x, int z, uint32_t allowedMask, uint32_t forbiddenMask,
                    int32_t checkStructure) {
    return cellPasses(x, z, allowedMask, forbiddenMask, checkStructure,
                      r.isBorder(x, z) ? kBorderSlope : kInnerSlope);
}

bool insideRouteMap(int x, int z) {
    const int side = attributeMap::getSide();
    return x >= 0 && z >= 0 && x < side && z < side;
}

struct rgba {
    uint8_t r, g, b, a;
};

// The colour of one preview cell.
rgba previewColour(bool border, bool terrainFails, bool freeAndOwned) {
    if (terrainFails)
        return border ? rgba{255, 0, 0, 128} : rgba{128, 0, 0, 128};
    if (freeAndOwned)
        return border ? rgba{0, 255, 0, 128} : rgba{0, 128, 0, 128};
    return border ? rgba{255, 0, 0, 128} : rgba{128, 0, 0, 196};
}

// The owner of the flag of the territory at the position; found false outside every territory.
player* territoryOwnerAt(const objpos& p, bool& found) {
    const int index = territory::findAt(p);
    found = index >= 0 && index < MAX_TERRITORIES && territories[index];
    return found ? territories[index]->getOwner() : nullptr;
}

// A model of the type made at the site for a test, given back to the model cache afterwards;
// null without an engine or a model of the type.
class siteModel {
  public:
    siteModel(int32_t type, const objpos& at)
        : node(the3dEngine
                   ? the3dEngine->createModel(at.x, at.y, at.z, type, oxCColour(0, 0, 0, 255))
                   : nullptr) {}
    ~siteModel() {
        if (node && the3dEngine)
            the3dEngine->freeModel(node, 0);
    }
    siteModel(const siteModel&) = delete;
    siteModel& operator=(const siteModel&) = delete;

    oxCNode* const node;
};

// Each side of the growing rectangle: the row above, the column to the right, the row below,
// the column to the left.
enum growSide { kAbove, kRight, kBelow, kLeft };

} // namespace

bool siteIsClear(oxCNode* model, uint32_t allowedMask, uint32_t forbiddenMask,
                 int32_t checkStructure, float margin) {
    if (!model)
        return false;
    const cellRect r = siteRectOf(model, typeOfModel(model), margin);
    if (!r.onMap())
        return false;
    for (int z = r.z0; z <= r.z1; ++z)
        for (int x = r.x0; x <= r.x1; ++x)
            if (!siteCellPasses(r, x, z, allowedMask, forbiddenMask, checkStructure))
                return false;
    return true;
}

bool checkBuildingSite(int32_t type, uint32_t allowedMask, const objpos& site,
                       uint32_t forbiddenMask, int32_t checkStructure, float margin) {
    const siteModel model(type, site);
    return model.node &&
           siteIsClear(model.node, allowedMask, forbiddenMask, checkStructure, margin);
}

int placementPreview(oxCNode* model, uint32_t allowedMask, uint32_t forbiddenMask,
                     int32_t checkStructure, float margin, const uint8_t* free, bool anyTerritory,
                     player* owner) {
    if (!model)
        return 0;
    const cellRect r = siteRectOf(model, typeOfModel(model), margin);
    if (!r.onMap())
        return 0;
    placementGrid.originX = float(r.x0);
    placementGrid.originZ = float(r.z0);
    // The caller sizes the colour array; no cell past it is written.
    const int capacity =
        placementGrid.colours && placementGrid.rows > 0 && placementGrid.columns > 0
            ? placementGrid.rows * placementGrid.columns
            : 0;
    int failed = 0;
    int cell = 0;
    for (int z = r.z0; z <= r.z1; ++z)
        for (int x = r.x0; x <= r.x1; ++x, ++cell) {
            const bool fails = !siteCellPasses(r, x, z, allowedMask, forbiddenMask, checkStructure);
            if (fails)
                ++failed;
            const bool isFree = !free || free[cell] == 1;
            const bool owned = anyTerritory || territory::isPositionOwnedBy(
                                                   objpos(float(x), 0.0f, float(z)), owner);
            if (cell >= capacity)
                continue;
            const rgba c = previewColour(r.isBorder(x, z), fails, isFree && owned);
            uint8_t* out = placementGrid.colours + size_t(cell) * 4;
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
            out[3] = c.a;
        }
    return failed;
}

bool findAiBuildingSite(oxCNode* model, objpos& position, int32_t type, uint32_t allowedMask,
                        uint32_t forbiddenMask, int32_t checkStructure, float margin) {
    if (!model)
        return false;
    const cellRect site = isSingleCellType(type) ? blockAround(position.x, position.z, 1)
                                                 : siteRectOf(model, type, margin);
    if (!site.onMap() || site.isEmpty())
        return false;
    const int W = site.width(), H = site.height();
    const int cx = (site.x0 + site.x1) / 2, cz = (site.z0 + site.z1) / 2;
    auto passes = [&](int x, int z) {
        return cellPasses(x, z, allowedMask, forbiddenMask, checkStructure, kInnerSlope);
    };
    if (!passes(cx, cz))
        return false;
    int grown[4] = {}; // rows above, columns right, rows below, columns left
    bool closed[4] = {};
    auto width = [&] { return 1 + grown[kRight] + grown[kLeft]; };
    auto height = [&] { return 1 + grown[kAbove] + grown[kBelow]; };
    // The new row (at z, across the current width) or column (at x, across the current height).
    auto rowPasses = [&](int z) {
        for (int x = cx - grown[kLeft]; x <= cx + grown[kRight]; ++x)
            if (!passes(x, z))
                return false;
        return true;
    };
    auto columnPasses = [&](int x) {
        for (int z = cz - grown[kBelow]; z <= cz + grown[kAbove]; ++z)
            if (!passes(x, z))
                return false;
        return true;
    };
    while (width() < W || height() < H) {
        for (int side = kAbove; side <= kLeft; ++side) {
            const bool isRow = side == kAbove || side == kBelow;
            if (closed[side] || (isRow ? height() >= H : width() >= W))
                continue;
            bool added = false;
            switch (side) {
            case kAbove:
                added = rowPasses(cz + grown[kAbove] + 1);
                break;
            case kRight:
                added = columnPasses(cx + grown[kRight] + 1);
                break;
            case kBelow:
                added = rowPasses(cz - grown[kBelow] - 1);
                break;
            default:
                added = columnPasses(cx - grown[kLeft] - 1);
                break;
            }
            if (added)
                ++grown[side];
            else
                closed[side] = true;
        }
        if ((height() < H && closed[kAbove] && closed[kBelow]) ||
            (width() < W && closed[kRight] && closed[kLeft]))
            return false;
    }
    const int sx = (W - 1) / 2 - grown[kLeft];
    const int sz = (H - 1) / 2 - grown[kBelow];
    if (sx == 0 && sz == 0)
        return true;
    const objpos moved(position.x + float(sx), position.y, position.z + float(sz));
    bool oldFound = false, newFound = false;
    player* oldOwner = territoryOwnerAt(position, oldFound);
    player* newOwner = territoryOwnerAt(moved, newFound);
    if (!newFound)
        return false;
    const bool friendly =
        newOwner == oldOwner || (newOwner && oldOwner && newOwner->isFriendOf(oldOwner));
    if (!friendly)
        return false;
    position = moved;
    return true;
}

void markBuildingSite(int32_t type, const objpos& site, bool mark, float rotation) {
    const siteModel model(type, site);
    if (!model.node)
        return;
    if (rotation != 0.0f)
        model.node->setRotation(oxCVector3d(0.0f, rotation, 0.0f), OX_TRANSFORM_SET);
    const cellRect r = isSingleCellType(type) ? blockAround(site.x, site.z, 0)
                                              : siteRectOf(model.node, type, 0.0f);
    if (r.onMap())
        for (int z = r.z0; z <= r.z1; ++z)
            for (int x = r.x0; x <= r.x1; ++x) {
                if (!insideRouteMap(x, z))
                    continue;
                const bool taken = (attributeMap::getCell(x, z) & attributeMap::kBlocked) != 0;
                if (taken != mark)
                    setMapCellStructureBit(x, z, mark);
            }
}

void building::updateMapFootprint(bool mark, int32_t type) {
    const cellRect r = cellsOfBox(footprint.getMinX(), footprint.getMinZ(), footprint.getMaxX(),
                                  footprint.getMaxZ());
    if (!r.onMap())
        return;
    // A bridge's deck carries units: its cells never take the footprint bit.
    const uint32_t bits = attributeMap::kBlocked | (type == 43 ? 0 : attributeMap::kObstacle);
    for (int z = r.z0; z <= r.z1; ++z)
        for (int x = r.x0; x <= r.x1; ++x) {
            if (!insideRouteMap(x, z))
                continue;
            const uint32_t word = attributeMap::getCell(x, z);
            const uint32_t change = mark ? bits & ~word : bits & word;
            if (change)
                attributeMap::setCell(x, z, mark ? change : 0, ~(mark ? 0u : change));
        }
}

bool building::findRepairSpaceAroundBuilding(sob* repairer, objpos& out) {
    if (!repairer) {
        trace("building::findRepairSpaceAroundBuilding - repairing object is NULL !");
        return false;
    }
    return findSpaceAroundNode(getNode(), repairer, position, out);
}

bool building::findConstructionSpaceAroundBuilding(sob* builder, int32_t type, objpos& site,
                                                   objpos& out, float rotation) {
    if (!builder) {
        trace("building::findConstructionSpaceAroundBuilding - construction object is NULL !");
        return false;
    }
    if (!isSingleCellType(type)) {
        const siteModel model(type, site);
        if (!model.node)
            return false;
        model.node->setRotation(oxCVector3d(0.0f, rotation, 0.0f), OX_TRANSFORM_SET);
        return findSpaceAroundNode(model.node, builder, site, out);
    }
    const objpos s = site;
    site.x = float(int(site.x)) + 0.5f;
    site.z = float(int(site.z)) + 0.5f;
    const bool wallTower = type == 39;
    int c = sideOfSquare(builder->updatePosition(), s, 0.5f);
    if (wallTower && builder->getWallPostType() > 1) {
        builder->getWallStart(out);
        c = (sideOfSquare(out, s, 0.5f) - 4) & 7;
    }
    float hx = 1.0f, hz = 1.0f;
    const objectInfo* record = builder->objType >= 0 && builder->objType < kObjectTypes
                                   ? objectInfoTable[builder->objType]
                                   : nullptr;
    if (record) {
        const float grow = 0.5f * std::max(record->size.x, record->size.z);
        hx += grow;
        hz += grow;
    }
    // Side codes as sideOfSquare names them: 0 above in z, then clockwise seen from above.
    static constexpr int kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr int kStepZ[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    const float e = mapExtent();
    for (int i = 1; i <= 8; ++i) {
        out = objpos(s.x + float(kStepX[c]) * hx, s.y, s.z + float(kStepZ[c]) * hz);
        const bool inside = out.x > 0.0f && out.x < e && out.z > 0.0f && out.z < e;
        if (inside && !(attributeMap::getCell(int(out.x), int(out.z)) & attributeMap::kBlocked)) {
            if (wallTower)
                builder->setWallStart(out);
            return true;
        }
        c = (i % 2 == 1 ? c + i : c - i) & 7;
    }
    return false;
}
