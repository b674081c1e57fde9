// nodeUtil: the node searches, tree edits and line of sight that units, buildings and effects
// share.
#include "buildings/nodeutil.h"
#include "buildings/sharedtextures.h"

#include "oxlight.h"
#include "oxmap.h"
#include "oxname.h"
#include "oxnode.h"
#include "oxnodeiterator.h"
#include "oxtexture.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "oxlockstep.h"

namespace {

// The attribute-grid bit of high ground.
constexpr uint32_t kHighGround = 0x10000000;
// Lights that enableLights switches on reach this far.
constexpr float kLightRange = 4.0f;
// Node names with '_' second, 'b' third or 's' fifth mark parts that stay hidden when the
// opacity comes back (effect markers, bobbing sliders, smoke and similar).
bool keptHidden(const oxCName& name) {
    const char* text = name.getString();
    return text[1] == '_' || text[2] == 'b' || text[4] == 's';
}

bool hasOwnAlpha(oxNodeType type) {
    return type != OX_NODE_TYPE_EMITTER && type != OX_NODE_TYPE_TRAILGEN;
}

template <typename F> void forEachLight(oxCNode* root, F fn) {
    nodeUtil::forEachNode(root, [&fn](oxCNode* n) {
        if (n->getNodeType() == OX_NODE_TYPE_LIGHT)
            fn(static_cast<oxCLight*>(n));
    });
}

// The lower-cased pattern search below root; null when nothing matches. The pattern lives in a
// 32-byte buffer: longer ones are cut to 31 characters.
oxCNode* searchLowered(const char* pattern, oxCNode* root) {
    if (!pattern || !root)
        return nullptr;
    char lowered[oxCName::kMaxLength + 1];
    int n = 0;
    for (; n < oxCName::kMaxLength && pattern[n]; ++n) {
        const char c = pattern[n];
        lowered[n] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    lowered[n] = 0;
    oxCNodeIterator walk;
    walk.setRootNode(root);
    return walk.findFirst(lowered);
}

// The cell of a world position: x and z truncated toward zero (far beyond the grid, or not a
// number, stays a finite integer).
int cellOf(float v) {
    constexpr float kFar = 1.0e6f;
    if (!(v > -kFar))
        return -int(kFar);
    return v < kFar ? int(v) : int(kFar);
}

// The high-ground bit of getCell's word, read in place (a cell a step of the walk): a cell
// outside the map reads as blocked, which is not high ground.
static_assert((attributeMap::kBlocked & kHighGround) == 0);
struct highGround {
    const uint32_t* cells = attributeMap::cells;
    int side = cells && attributeMap::mapSide > 0 ? attributeMap::mapSide : 0;
    bool at(int x, int z) const {
        return unsigned(x) < unsigned(side) && unsigned(z) < unsigned(side) &&
               (cells[x + side * z] & kHighGround) != 0;
    }
};

// The walk over the grid from the start cell (examined) toward the target cell (not examined),
// one cell a step along the axis of the larger difference, the other axis in 16.16 fixed point.
struct gridWalk {
    bool alongX;
    int mainStart, mainEnd, otherStart, step;
    int64_t increment;
    gridWalk(int sx, int sz, int tx, int tz) {
        const int dx = tx - sx;
        const int dz = tz - sz;
        alongX = std::abs(dx) >= std::abs(dz);
        mainStart = alongX ? sx : sz;
        mainEnd = alongX ? tx : tz;
        otherStart = alongX ? sz : sx;
        const int mainDiff = alongX ? dx : dz;
        const int otherDiff = alongX ? dz : dx;
        step = mainDiff > 0 ? 1 : -1;
        increment = int64_t(otherDiff) * 65536 / std::abs(mainDiff);
    }
};

// Whether no cell of the walk between the start cell and the target cell (neither examined) is
// high ground, both cells on the map: such a walk sees from high ground as from low, and most
// walks meet none. The walk stays in the rectangle of its two ends (the other axis moves by less
// than its whole difference), so its cells are read without the edge tests.
bool walkStaysLow(const highGround& grid, int sx, int sz, int tx, int tz) {
    const unsigned side = unsigned(grid.side);
    if (!(unsigned(sx) < side && unsigned(sz) < side && unsigned(tx) < side && unsigned(tz) < side))
        return false;
    const gridWalk w(sx, sz, tx, tz);
    const ptrdiff_t mainStride = w.alongX ? 1 : grid.side;
    const ptrdiff_t otherStride = w.alongX ? grid.side : 1;
    const ptrdiff_t advance = w.step * mainStride;
    const uint32_t* cell = grid.cells + sx + ptrdiff_t(grid.side) * sz + advance;
    uint32_t seen = 0;
    int64_t acc = w.increment;
    for (int n = std::abs(w.mainEnd - w.mainStart) - 1; n > 0;
         --n, cell += advance, acc += w.increment)
        seen |= cell[ptrdiff_t(acc >> 16) * otherStride];
    return (seen & kHighGround) == 0;
}

bool gridAllowsSight(int sx, int sz, int tx, int tz) {
    const highGround grid;
    if (walkStaysLow(grid, sx, sz, tx, tz))
        return true;
    const bool highStart = grid.at(sx, sz);
    const gridWalk w(sx, sz, tx, tz);
    const bool highTarget = grid.at(tx, tz);
    bool onHigh = highStart;
    int64_t acc = 0;
    for (int m = w.mainStart; m != w.mainEnd; m += w.step, acc += w.increment) {
        const int other = w.otherStart + int(acc >> 16);
        const bool high = w.alongX ? grid.at(m, other) : grid.at(other, m);
        if (!high) {
            if (!highStart && highTarget && onHigh)
                return false;
            onHigh = false;
        } else if (!onHigh) {
            if (!highTarget)
                return false;
            onHigh = true;
        }
    }
    return true;
}

} // namespace

nodeUtil::~nodeUtil() = default;

oxCNode* nodeUtil::findNode(const char* pattern, oxCNode* root) {
    oxCNode* found = searchLowered(pattern, root);
    return found ? found : root;
}

oxCNode* nodeUtil::findNodeBelow(const char* pattern, oxCNode* node) {
    return node ? searchLowered(pattern, node->getFirstChild()) : nullptr;
}

oxCNode* nodeUtil::findNodeOrNull(oxCNode* root, const char* pattern) {
    if (!root || !pattern)
        return nullptr;
    oxCNodeIterator walk;
    walk.setRootNode(root);
    return walk.findFirst(pattern);
}

oxCNode* nodeUtil::insertParent(const char* prefix, oxCNode* newNode, oxCNode* node) {
    if (!newNode || !node)
        return newNode;
    char name[oxCName::kMaxLength + 1];
    int n = 0;
    for (const char* p = prefix ? prefix : ""; *p && n < oxCName::kMaxLength; ++p)
        name[n++] = *p;
    for (const char* p = node->getName().getString(); *p && n < oxCName::kMaxLength; ++p)
        name[n++] = *p;
    name[n] = 0;
    newNode->rename(oxCName(name));
    const oxCVector3d rotation = node->getRotation();
    node->setRotation(oxCVector3d(0.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    oxCNode* parent = node->getParent();
    node->unlink();
    if (parent)
        parent->addChild(newNode);
    newNode->addChild(node);
    newNode->setRotation(rotation, OX_TRANSFORM_SET);
    return newNode;
}

void nodeUtil::setShadowModes(oxCNode* root, int rootMode, int childMode) {
    if (!root)
        return;
    oxCRenderContext* context = the3dEngine ? the3dEngine->context : nullptr;
    auto apply = [context](oxCNode* n, int mode) {
        n->setShadowMode(oxShadowMode(mode));
        if (mode != 0 && context)
            if (oxCTexture* shadow = n->getShadowTexture(context))
                shadow->select();
    };
    apply(root, rootMode);
    forEachNode(root, [&](oxCNode* n) {
        if (n != root && n->getNodeType() == OX_NODE_TYPE_OBJECT)
            apply(n, childMode);
    });
}

void nodeUtil::setTreeOption80000(oxCNode* root) {
    forEachNode(root, [](oxCNode* n) { n->setOption(OX_NODE_HIGHLIGHT); });
}

void nodeUtil::clearTreeOption80000(oxCNode* root) {
    forEachNode(root, [](oxCNode* n) { n->clearOption(OX_NODE_HIGHLIGHT); });
}

void nodeUtil::setTreeOption100000(oxCNode* root, bool on) {
    forEachNode(root, [on](oxCNode* n) {
        if (on)
            n->setOption(OX_NODE_REFLECTED);
        else
            n->clearOption(OX_NODE_REFLECTED);
    });
}

void nodeUtil::setTreeAlpha(oxCNode* root, bool rootOnly, float alpha) {
    if (!root)
        return;
    // Already so: the first child (or the root alone) stands for the tree.
    oxCNode* probe = rootOnly ? root : root->getFirstChild();
    if (probe && probe->getOpacityOverride() == alpha && probe->getOption(OX_NODE_OPACITY_OVERRIDE))
        return;
    root->setOption(OX_NODE_OPACITY_OVERRIDE);
    root->setOpacityOverride(alpha);
    if (rootOnly)
        return;
    forEachNode(root, [alpha](oxCNode* n) {
        if (!hasOwnAlpha(n->getNodeType()))
            return;
        n->setOption(OX_NODE_OPACITY_OVERRIDE);
        n->setOpacityOverride(alpha);
    });
}

void nodeUtil::restoreTreeAlpha(oxCNode* root, bool rootOnly) {
    if (!root)
        return;
    if (rootOnly) {
        if (root->getOpacityOverride() == 1.0f && !root->getOption(OX_NODE_HIDDEN))
            return;
    } else if (oxCNode* child = root->getFirstChild()) {
        if (child->getOpacityOverride() == 1.0f &&
            !child->getOption(OX_NODE_HIDDEN | OX_NODE_OPACITY_OVERRIDE))
            return;
    }
    root->clearOption(OX_NODE_HIDDEN | OX_NODE_OPACITY_OVERRIDE);
    root->setOpacityOverride(1.0f);
    if (rootOnly)
        return;
    forEachNode(root, [](oxCNode* n) {
        if (!hasOwnAlpha(n->getNodeType()))
            return;
        if (!keptHidden(n->getName()))
            n->clearOption(OX_NODE_HIDDEN);
        n->setOpacityOverride(1.0f);
        n->clearOption(OX_NODE_OPACITY_OVERRIDE);
    });
}

void nodeUtil::enableLights(oxCNode* root) {
    forEachLight(root, [](oxCLight* light) {
        light->setRange(kLightRange);
        light->setState(OX_LIGHT_ON);
    });
}

void nodeUtil::disableLights(oxCNode* root) {
    forEachLight(root, [](oxCLight* light) {
        light->setState(OX_LIGHT_OFF);
        light->clearFlag(OX_LIGHT_SHADOW);
    });
}

bool nodeUtil::hasLineOfSight(oxCNode* from, oxCNode* to, bool terrainOnly) {
    return sightFrom(from).sees(to, terrainOnly);
}

bool nodeUtil::sightFrom::sees(oxCNode* to, bool terrainOnly) {
    if (!from || !to)
        return true;
    if (!terrainOnly) {
        if (!cellKnown) {
            const oxCVector3d& a = from->getPosition();
            column = cellOf(a.x);
            row = cellOf(a.z);
            cellKnown = true;
        }
        const oxCVector3d& b = to->getPosition();
        const int tx = cellOf(b.x);
        const int tz = cellOf(b.z);
        if (column == tx && row == tz)
            return true;
        if (!gridAllowsSight(column, row, tx, tz))
            return false;
    }
    oxCMap* map = the3dEngine ? the3dEngine->map : nullptr;
    if (!map || to == from)
        return true;
    if (!centreKnown) {
        centre = from->getGlobalCentre(true);
        centreKnown = true;
    }
    return map->lineOfSightFrom(centre, to);
}

oxCTexture* nodeUtil::getSplashTexture() {
    return trailTextures[kBoatWakeTexture];
}
