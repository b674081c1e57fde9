// oxCMap: the water level, the water flags of the points flooded from a seed cell or drained,
// and the bridge decks collected from the scene with the ground queries that stand on them.
#include "oxmap.h"

#include "oxmapnumbers.h"
#include "oxnodeiterator.h"
#include "oxscene.h"

#include <new>
#include <vector>

// ---- water ------------------------------------------------------------------------------------

void oxCMap::setWaterHeight(int h) {
    water_level = float(h) * height_scale;
    invalidate();
}

int oxCMap::getWaterHeight() const {
    return oxMapWholeUnits(water_level, height_scale);
}

int oxCMap::getPointWaterHeight(int x, int z) const {
    return getPointWater(x, z) ? getWaterHeight() : 0;
}

void oxCMap::setPointWaterHeight(int x, int z, int h) {
    setPointWater(x, z, h > getWaterHeight());
}

void oxCMap::addWater(int x, int z) {
    clearFillMarks();
    remove_water_recursive(x, z);
    clearFillMarks();
    add_water_recursive(x, z);
    invalidate();
}

void oxCMap::removeWater(int x, int z) {
    clearFillMarks();
    remove_water_recursive(x, z);
    invalidate();
}

void oxCMap::clearFillMarks() {
    // The last row and column carry no marks.
    for (int z = 0; points && z < grid_dim; ++z)
        for (int x = 0; x < grid_dim; ++x)
            pointRecord(x, z).flags &= uint8_t(~OX_MAP_POINT_FILL_MARK);
}

void oxCMap::fillBasin(int seedX, int seedZ, bool water) {
    if (!points || seedX < 0)
        return;
    // The recursive fill with its calls kept on a stack of our own, in the same visiting order:
    // a frame walks up a column of cells (z increasing) and, at each cell below the water,
    // fills from the cell to its left, then its right, then the one before it.
    struct Frame {
        int x, z;
        int stage; // 0 at the cell, 1 left done, 2 right done, 3 the previous cell done
        bool left, right, back, onward;
    };
    const float level = water_level;
    const int n = grid_dim;
    std::vector<Frame> stack;
    stack.push_back(Frame{seedX, seedZ, 0, false, false, false, false});
    while (!stack.empty()) {
        Frame& f = stack.back();
        switch (f.stage) {
        case 0: {
            if (f.x >= n || f.z < 0 || f.z >= n) {
                stack.pop_back();
                break;
            }
            _oxMapPoint& p = pointRecord(f.x, f.z);
            if (p.flags & OX_MAP_POINT_FILL_MARK) {
                stack.pop_back();
                break;
            }
            p.flags |= OX_MAP_POINT_FILL_MARK;
            const float h00 = pointRecord(f.x, f.z).height;
            const float h10 = pointRecord(f.x + 1, f.z).height;
            const float h01 = pointRecord(f.x, f.z + 1).height;
            const float h11 = pointRecord(f.x + 1, f.z + 1).height;
            if (h00 >= level && h10 >= level && h01 >= level && h11 >= level) {
                stack.pop_back(); // the cell lies above the water
                break;
            }
            // Locked points keep their flag, but the fill passes through them.
            for (int j = 0; j < 2; ++j) {
                for (int i = 0; i < 2; ++i) {
                    _oxMapPoint& corner = pointRecord(f.x + i, f.z + j);
                    if (!(corner.flags & OX_MAP_POINT_LOCKED))
                        corner.water = water ? 1 : 0;
                }
            }
            f.left = h00 < level || h01 < level;
            f.right = h10 < level || h11 < level;
            f.back = h00 < level || h10 < level;
            f.onward = !(h01 >= level && h11 >= level);
            f.stage = 1;
            if (f.left && f.x - 1 >= 0) {
                const Frame next{f.x - 1, f.z, 0, false, false, false, false};
                stack.push_back(next);
            }
            break;
        }
        case 1:
            f.stage = 2;
            if (f.right) {
                const Frame next{f.x + 1, f.z, 0, false, false, false, false};
                stack.push_back(next);
            }
            break;
        case 2:
            f.stage = 3;
            if (f.back) {
                const Frame next{f.x, f.z - 1, 0, false, false, false, false};
                stack.push_back(next);
            }
            break;
        default:
            if (f.onward) {
                f.z += 1;
                f.stage = 0;
            } else {
                stack.pop_back();
            }
            break;
        }
    }
}

// ---- bridges ------------------------------------------------------------------------------------

void oxCMap::destroyBridges() {
    for (int i = 0; i < bridges.count; ++i)
        delete bridges[i];
    bridges.count = 0;
}

void oxCMap::createBridges() {
    destroyBridges();
    oxCScene* s = getScene();
    if (!s)
        return;
    oxCNodeIterator it;
    it.setRootNode(s);
    for (oxCNode* n = it.findFirst(OX_NODE_TYPE_ANY); n; n = it.findNext()) {
        if (!n->getOption(OX_NODE_BRIDGE) || n->getOption(OX_NODE_HIDDEN))
            continue;
        const oxCBox3d own = n->getOwnBoundingBox();
        oxCVector3d corners[8];
        n->getGlobalMatrix().transformBox(own.getMin(), own.getMax(), corners);
        oxCVector3d lo = corners[0], hi = corners[0];
        for (const oxCVector3d& c : corners) {
            lo = minv(lo, c);
            hi = maxv(hi, c);
        }
        oxMapBridge* b = new (std::nothrow) oxMapBridge;
        if (!b)
            return;
        const float top = hi.y / scale.y;
        b->deck.addPoint(oxCVector3d(lo.x / scale.x, top, lo.z / scale.z));
        b->deck.addPoint(oxCVector3d(hi.x / scale.x, top, lo.z / scale.z));
        b->deck.addPoint(oxCVector3d(hi.x / scale.x, top, hi.z / scale.z));
        b->deck.addPoint(oxCVector3d(lo.x / scale.x, top, hi.z / scale.z));
        b->node = n;
        b->min = b->max = b->deck.getPoint(0);
        for (int i = 1; i < 4; ++i) {
            b->min = minv(b->min, b->deck.getPoint(i));
            b->max = maxv(b->max, b->deck.getPoint(i));
        }
        if (bridges.add(b) < 0) {
            delete b;
            return;
        }
    }
}

bool oxCMap::getBridgeHeight(float x, float z, float& height) {
    const float gx = x / scale.x;
    const float gz = z / scale.z;
    const oxMapBridge* best = nullptr;
    for (int i = 0; i < bridges.count; ++i) {
        const oxMapBridge* b = bridges[i];
        // Asked positively, so that an undefined position stands on no deck.
        if (!(gx >= b->min.x && gx <= b->max.x && gz >= b->min.z && gz <= b->max.z))
            continue;
        if (!best || b->min.y > best->min.y)
            best = b;
    }
    if (!best)
        return false;
    height = scale.y * best->min.y + translation.y;
    return true;
}

bool oxCMap::isOnBridge(const oxCVector3d& p) {
    // Without decks the top is the ground, whatever its height: a vehicle asks every frame.
    if (!hasBridges())
        return false;
    const float g = get_interpolated_height(p.x / scale.x, p.z / scale.z) * scale.y + translation.y;
    float d = g;
    float deck = 0.0f;
    if (getBridgeHeight(p.x, p.z, deck) && deck > g)
        d = deck;
    // Compared in fixed point, as the game has always compared them; in 64 bits, so that heights
    // beyond 21474 units do not overflow.
    const int64_t ground = oxMapTruncate64(double(g * 100000.0f));
    const int64_t top = oxMapTruncate64(double(d * 100000.0f));
    if (ground == top)
        return false;
    return oxMapTruncate64(double(p.y * 100000.0f)) > (ground + top) / 2;
}
