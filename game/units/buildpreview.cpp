// The construction robot's building preview at the pointer: the next wall post snapped to one of
// eight directions with the wall lines and their cost, the translucent model of the building, its
// footprint cells and whether the site is allowed, and the building's name at the pointer. Drawn
// for the player only: it changes nothing of the world.
#include "catalogue/objinfo.h"
#include "ingame/mouse3d.h"
#include "ingame/mousep.h"
#include "ingame/placement.h"
#include "mission/errorsinks.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "units/buildsites.h"
#include "units/const_rob.h"
#include "world/freespace.h"
#include "world/objectmap.h"

#include "buildings/nodeutil.h"

#include "oxanimator.h"
#include "oxdummy.h"
#include "oxline.h"
#include "oxmaterial.h"
#include "oxnode.h"
#include "oxnodeiterator.h"
#include "oxrendercontext.h"
#include "oxvertex.h"

#include <cmath>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int32_t kWallTower = 39;
constexpr int32_t kWall = 41;
constexpr int32_t kShipyard = 51;

// The strips stand this far above the ground, and the allowed square lies just above it.
constexpr float kStripBottom = 0.3f;
constexpr float kStripTop = 0.8f;
constexpr float kSquareLift = 0.01f;
constexpr float kSquareHalfWidth = 0.7f;
constexpr float kGhostAlpha = 0.25f;

struct rgb {
    uint8_t r, g, b;
};
constexpr rgb kNextWall{0, 120, 0};
constexpr rgb kClosingLine{0, 64, 255};
constexpr rgb kBlockedLine{200, 0, 0};
constexpr rgb kAllowedSite{0, 128, 0};
constexpr rgb kOnOwnWall{0, 64, 255};
constexpr float kLineOpacity = 0.3f;
constexpr float kClosingOpacity = 0.1f;

// The eight directions' steps, counted from +x toward +z.
constexpr int kStepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kStepZ[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// A direction in degrees rounded to a multiple of 45 (halfway and below round down) as an index
// 0..7 of the eighths of a turn.
int eighthOf(float degrees) {
    const float rest = std::fmod(degrees, 45.0f);
    float rounded = degrees - rest;
    if (rest > 22.5f)
        rounded += 45.0f;
    return ((int(std::lround(rounded / 45.0f)) % 8) + 8) % 8;
}

float angleBetween(const objpos& from, const objpos& to) {
    return oxCLine2d(from.x, from.z, to.x, to.z).angle();
}

float evenPart(float v) {
    return v - std::fmod(v, 2.0f);
}

float groundHeight(float x, float z) {
    return the3dEngine ? the3dEngine->getGroundHeight(x, z) : 0.0f;
}

float wallCost(const objpos& a, const objpos& b) {
    const float span = std::fmax(std::fabs(a.x - b.x), std::fabs(a.z - b.z));
    objectInfo* wall = objectInfoTable[kWall];
    return std::trunc(span) * 0.5f * (wall ? wall->getMaterialCost() : 0.0f);
}

oxCRenderContext* drawingContext() {
    return the3dEngine ? the3dEngine->context : nullptr;
}

oxCVertex vertexAt(float x, float y, float z, const oxCColour& colour) {
    oxCVertex v;
    v.setCoords(oxCVector3d(x, y, z));
    v.setColour(colour, true);
    return v;
}

// A translucent quad in the colour: the vertices carry it and the material its opacity.
void drawQuad(const oxCVector3d (&corner)[4], rgb c, float opacity) {
    oxCRenderContext* context = drawingContext();
    if (!context)
        return;
    const oxCColour colour(c.r, c.g, c.b, uint8_t(std::lround(opacity * 255.0f)));
    oxCMaterial material;
    material.setShadingMode(OX_SHADING_VERTEX);
    material.setAlphaMode(OX_ALPHA_VERTEX);
    material.setCullingMode(OX_CULLING_OFF);
    material.setColour(colour);
    material.setOpacityOverride(opacity);
    material.select();
    oxCVertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = vertexAt(corner[i].x, corner[i].y, corner[i].z, colour);
    context->drawQuad3d(v[0], v[1], v[2], v[3]);
}

// The upright strip between two points, each taken at the middle of its cell.
void drawStrip(const objpos& a, const objpos& b, rgb c, float opacity) {
    const float ax = a.x + 0.5f, az = a.z + 0.5f, bx = b.x + 0.5f, bz = b.z + 0.5f;
    const oxCVector3d corner[4] = {{ax, a.y + kStripBottom, az},
                                   {bx, b.y + kStripBottom, bz},
                                   {bx, b.y + kStripTop, bz},
                                   {ax, a.y + kStripTop, az}};
    drawQuad(corner, c, opacity);
}

// Whether the terrain leaves the strip's foot between the two points open.
bool stripIsClear(const objpos& a, const objpos& b) {
    oxCDummy from, to;
    from.setTranslation(oxCVector3d(a.x + 0.5f, a.y + kStripBottom, a.z + 0.5f), OX_TRANSFORM_SET);
    to.setTranslation(oxCVector3d(b.x + 0.5f, b.y + kStripBottom, b.z + 0.5f), OX_TRANSFORM_SET);
    return nodeUtil::hasLineOfSight(&from, &to, true);
}

void pauseAnimations(oxCNode* root) {
    oxCNodeIterator walk;
    walk.setRootNode(root);
    for (oxCNode* n = walk.findFirst(OX_NODE_TYPE_ANY); n; n = walk.findNext())
        if (n->isAnimated())
            if (oxCAnimator* animator = n->getAnimator())
                animator->pause();
}

// Gives every cell of the footprint (inside the grid's ring of one cell) the colour.
void colourFootprint(int32_t width, int32_t depth, rgb c) {
    if (!placementGrid.colours || placementGrid.columns != width + 2 ||
        placementGrid.rows != depth + 2)
        return;
    for (int32_t z = 1; z <= depth; ++z)
        for (int32_t x = 1; x <= width; ++x) {
            uint8_t* cell = placementGrid.colours + 4 * size_t(z * placementGrid.columns + x);
            cell[0] = c.r;
            cell[1] = c.g;
            cell[2] = c.b;
            cell[3] = 0xFF;
        }
}

} // namespace

oxCNode* constRob::ghost = nullptr;
int32_t constRob::ghostType = 0;
oxCVector3d constRob::ghostRotation;

objpos constRob::snapWallPost(const objpos& pointer) const {
    const objpos& last = posts[postCount - 1].position;
    int d = (4 + eighthOf(angleBetween(last, pointer) + 180.0f)) % 8;
    float v =
        std::fmax(evenPart(std::fabs(last.x - pointer.x)), evenPart(std::fabs(last.z - pointer.z)));
    v = std::fmax(v, 2.0f);
    if (postCount >= 2) {
        // No turn sharper than a right angle: straight back goes on ahead, 45 degrees off it
        // turns square.
        const int back = eighthOf(angleBetween(posts[postCount - 2].position, last) + 180.0f);
        if (d == back) {
            d = (d + 4) % 8;
            v = 2.0f;
        } else if (d == (back + 1) % 8) {
            d = (d + 1) % 8;
        } else if (d == (back + 7) % 8) {
            d = (d + 7) % 8;
        }
    }
    objpos snapped(last.x + float(kStepX[d]) * v, 0.0f, last.z + float(kStepZ[d]) * v);
    snapped.y = groundHeight(snapped.x, snapped.z);
    return snapped;
}

float constRob::drawWallLines(const objpos& next) {
    float cost = 0.0f;
    for (int i = 0; i < postCount && i < kWallPosts; ++i) {
        if (!isAlignedWithPost(i, next))
            continue;
        const objpos& post = posts[i].position;
        if (!stripIsClear(post, next)) {
            drawStrip(post, next, kBlockedLine, kLineOpacity);
        } else if (i == postCount - 1) {
            drawStrip(post, next, kNextWall, kLineOpacity);
            cost += wallCost(post, next);
        } else {
            drawStrip(post, next, kClosingLine, kClosingOpacity);
        }
    }
    for (int i = 1; i < postCount && i < kWallPosts; ++i) {
        drawStrip(posts[i - 1].position, posts[i].position, kNextWall, kLineOpacity);
        cost += wallCost(posts[i - 1].position, posts[i].position);
    }
    return cost;
}

oxCNode* constRob::showGhost(const objpos& at) {
    if (ghost && ghostType != buildJob) {
        if (the3dEngine)
            the3dEngine->freeModel(ghost, 0);
        ghost = nullptr;
        ghostType = 0;
    }
    const bool sameType = ghost != nullptr;
    if (!ghost && the3dEngine) {
        ghost = the3dEngine->createModel(at.x, at.y, at.z, buildJob, oxCColour(0, 0, 0, 255));
        if (!ghost)
            return nullptr;
        ghostType = buildJob;
        if (player* local = getLocalPlayer())
            local->applyTeamLogo(ghost);
        pauseAnimations(ghost);
        nodeUtil::setShadowModes(ghost, 0, 0);
        ghost->clearOption(1);
    }
    if (!ghost)
        return nullptr;
    ghost->setTranslation(oxCVector3d(at.x, at.y, at.z), OX_TRANSFORM_SET);
    // The heading the player gave the building survives while the type stays.
    if (sameType)
        ghost->setRotation(ghostRotation, OX_TRANSFORM_SET);
    ghostRotation = ghost->getRotation();
    nodeUtil::setTreeAlpha(ghost, false, kGhostAlpha);
    if (GAME_STATE == GAME_PAUSED || GAME_STATE == GAME_END_STATS)
        ghost->setOption(OX_NODE_HIDDEN);
    else
        ghost->clearOption(OX_NODE_HIDDEN);
    return ghost;
}

void constRob::releasePlacementGhost() {
    if (ghost && the3dEngine)
        the3dEngine->freeModel(ghost, 0);
    ghost = nullptr;
    ghostType = 0;
    ghostRotation = oxCVector3d();
}

void constRob::hidePlacementGhost() {
    if (ghost)
        ghost->setOption(OX_NODE_HIDDEN);
}

bool constRob::judgeSite(oxCNode* model, const objpos& at) {
    const buildSites::cellBox site = buildSites::footprintOf(model, buildJob);
    const int32_t width = int32_t(site.x1 - site.x0);
    const int32_t depth = int32_t(site.z1 - site.z0);
    if (width <= 0 || depth <= 0)
        return false;
    sizePlacementGrid(width + 2, depth + 2);
    std::vector<uint8_t> free(size_t(width + 2) * size_t(depth + 2), 1);
    bool clear =
        isSiteClearForBuilding(model, free.data(), buildJob, owner ? owner->getPlayerNumber() : -1);
    objectInfo* record = objectInfoTable[buildJob];
    const uint32_t canGoOn = record ? uint32_t(record->getCanGoOn()) : 0;
    const uint32_t cannotGoOn = record ? uint32_t(record->getCannotGoOn()) : 0;
    // The single-cell types' test takes their ring of cells by itself.
    const float margin = buildSites::isSingleCellType(buildJob) ? 0.0f : 1.0f;
    if (placementPreview(model, canGoOn, cannotGoOn, 1, margin, free.data(), clear, owner) != 0)
        clear = false;
    const bool ownLand = territory::isPositionOwnedBy(at, owner);
    // A Shipyard is never shown as allowed.
    if (jobType == kShipyard)
        return false;
    if (ownLand && clear) {
        colourFootprint(width, depth, kAllowedSite);
        return true;
    }
    if (buildJob != kWallTower && !wallMode)
        return false;
    if (findOwnWallTowerAt(at) == 0 && !(owner && owner->isOnOwnWall(at)))
        return false;
    colourFootprint(width, depth, kOnOwnWall);
    const oxCVector3d square[4] = {
        {at.x - kSquareHalfWidth, at.y + kSquareLift, at.z - kSquareHalfWidth},
        {at.x + kSquareHalfWidth, at.y + kSquareLift, at.z - kSquareHalfWidth},
        {at.x + kSquareHalfWidth, at.y + kSquareLift, at.z + kSquareHalfWidth},
        {at.x - kSquareHalfWidth, at.y + kSquareLift, at.z + kSquareHalfWidth}};
    drawQuad(square, kOnOwnWall, kLineOpacity);
    return true;
}

bool constRob::updatePlacementPreview(bool& allowed) {
    if (buildJob == 0)
        return false;
    allowed = false;
    objpos p;
    if (activePointer)
        activePointer->getGroundPoint(p);
    if (buildJob == kWallTower && postCount >= 1 && postCount <= kWallPosts) {
        p = snapWallPost(p);
        gameError.ignore("Cost guestimate: %f", double(drawWallLines(p)));
    } else if (buildSites::isSingleCellType(buildJob)) {
        p.x = std::floor(p.x) + 0.5f;
        p.z = std::floor(p.z) + 0.5f;
    }
    // Without a model of the type the preview shows only the name, and no site is allowed.
    if (oxCNode* model = showGhost(p)) {
        allowed = judgeSite(model, p);
        if (allowed && activePointer)
            activePointer->orderPosition = p;
    }
    if (objectInfo* record = objectInfoTable[buildJob])
        if (const char* name = getString(record->getTextString()))
            theGateway.printAt(objpos(float(cMousep::getX()), 0.0f, float(cMousep::getY())), name,
                               0, 7, 0, 0);
    if (gamePointer) {
        gamePointer->setPlacementMode(true);
        gamePointer->removeBuildingDest(this);
    }
    return true;
}
