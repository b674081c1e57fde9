// The free-place searches: the ring of cells around a model where a robot stands, and the free
// spot near a position or an object to which a unit is sent (beside a bridge, fanned out along
// it; beside a shipyard, at its dock; else spiralling out from the side facing the mover).
#include "world/freespace.h"

#include "shell/attributemap.h"
#include "shell/jx.h"
#include "world/comandob.h"
#include "world/drawnobj.h"
#include "world/gameobject.h"
#include "world/objectmap.h"
#include "world/sob.h"

#include "oxnode.h"
#include "oxrandom.h"
#include "oxvector.h"

#include <cmath>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int kMaxCandidates = 100;
constexpr int kBridge = 43;
constexpr int kShipyard = 51;
constexpr int kConstructionRobot = 9;
// The route manager's bridge bits and the no-structure bit: a spot beside a bridge has none.
constexpr uint32_t kBridgeBits = 0x1C;
constexpr float kFanHalfAngle = 67.5f;
constexpr float kFanStep = 22.5f;
constexpr int kFanSteps = 6; // lo, lo + 22.5, ..., hi

objpos toObjpos(const oxCVector3d& v) {
    return objpos(v.x, v.y, v.z);
}

// The region number at a position; 0 outside the 256 x 256 table.
uint16_t regionAt(const objpos& p) {
    if (!(p.x >= 0.0f && p.z >= 0.0f && p.x < float(attributeMap::kGridSide) &&
          p.z < float(attributeMap::kGridSide)))
        return 0;
    return attributeMap::getZone(int(p.x), int(p.z));
}

// Whether an object other than the mover stands within radius of the point.
bool anotherObjectWithin(const objpos& at, float radius, const commandObj* mover) {
    if (!theObjectMap)
        return false;
    theObjectMap->beginRadiusQuery(at, radius, 3);
    while (game_object* o = theObjectMap->nextEnemyInRadius(nullptr, nullptr))
        if (o != mover) {
            theObjectMap->endQuery();
            return true;
        }
    return false;
}

bool walkingOrRouting(uint16_t state) {
    return state == GS_WALK || state == GS_WAIT_FOR_PATH;
}

// A construction robot at work (neither walking nor waiting for a route) within 0.8 of the
// point: the place is its.
bool robotAtWorkNear(const objpos& at) {
    if (!theObjectMap)
        return false;
    theObjectMap->beginRadiusQuery(at, 0.8f, 3);
    while (game_object* o = theObjectMap->nextInRadius(nullptr)) {
        if (o->objType != kConstructionRobot)
            continue;
        const auto* robot = dynamic_cast<commandObj*>(o);
        if (robot && !walkingOrRouting(robot->state) && !walkingOrRouting(robot->pendingState)) {
            theObjectMap->endQuery();
            return true;
        }
    }
    return false;
}

struct ringCell {
    int x, z;
};

// The border cells of the rectangle, once each: the bottom row left to right, the right column
// upward, the top row right to left, the left column downward.
std::vector<ringCell> ringOf(int left, int right, int bottom, int top) {
    std::vector<ringCell> ring;
    for (int x = left; x <= right; ++x)
        ring.push_back({x, bottom});
    for (int z = bottom + 1; z <= top; ++z)
        ring.push_back({right, z});
    for (int x = right - 1; x >= left; --x)
        ring.push_back({x, top});
    for (int z = top - 1; z > bottom; --z)
        ring.push_back({left, z});
    return ring;
}

int roundedCell(float v) {
    return int(v + 0.5f);
}

// Where the line from near toward the mover leaves the ring: the border cell's index, 0 when
// it crosses no border line.
int ringStart(const std::vector<ringCell>& ring, const objpos& n, const objpos& m, int left,
              int right, int bottom, int top) {
    bool found = false;
    float px = 0.0f, pz = 0.0f;
    auto acrossRow = [&](float row) {
        if (found || m.z == n.z)
            return;
        const float x = n.x + (row - n.z) * (m.x - n.x) / (m.z - n.z);
        if (float(left) <= x && x <= float(right)) {
            px = x;
            pz = row;
            found = true;
        }
    };
    auto acrossColumn = [&](float column) {
        if (found || m.x == n.x)
            return;
        const float z = n.z + (column - n.x) * (m.z - n.z) / (m.x - n.x);
        if (float(bottom) <= z && z <= float(top)) {
            px = column;
            pz = z;
            found = true;
        }
    };
    if (m.z <= float(bottom))
        acrossRow(float(bottom));
    else if (m.z >= float(top))
        acrossRow(float(top));
    if (m.x <= float(left))
        acrossColumn(float(left));
    else if (m.x >= float(right))
        acrossColumn(float(right));
    if (!found)
        return 0;
    const int cx = roundedCell(px), cz = roundedCell(pz);
    for (size_t i = 0; i < ring.size(); ++i)
        if (ring[i].x == cx && ring[i].z == cz)
            return int(i);
    return 0;
}

} // namespace

bool findSpaceAroundNode(oxCNode* model, sob* mover, const objpos& near, objpos& out) {
    if (!model)
        return false;
    const oxCBox3d box = model->getGlobalBoundingBox(false);
    const int left = int(std::floor(box.getMinX() - 1.0f));
    const int right = int(std::ceil(box.getMaxX() + 1.0f)) - 1;
    const int bottom = int(std::floor(box.getMinZ() - 1.0f));
    const int top = int(std::ceil(box.getMaxZ() + 1.0f)) - 1;
    if (right < left || top < bottom)
        return false;
    const std::vector<ringCell> ring = ringOf(left, right, bottom, top);
    const int count = int(ring.size());
    const objpos moverAt = mover ? mover->updatePosition() : near;
    const int start = ringStart(ring, near, moverAt, left, right, bottom, top);
    const uint32_t canGoOn = mover ? mover->getCanGoOn() : 0;
    const uint32_t cannotGoOn = mover ? mover->getCannotGoOn() : 0;
    // start, start + 1, start - 1, start + 2, ...: the first count offsets of that sequence
    // name every ring cell once.
    for (int k = 0; k < count; ++k) {
        const int offset = (k + 1) / 2 * (k % 2 == 1 ? 1 : -1);
        const ringCell c = ring[size_t(((start + offset) % count + count) % count)];
        if (!attributeMap::getGroundClass(objpos(float(c.x), 0.0f, float(c.z)), canGoOn, cannotGoOn,
                                          1))
            continue;
        const objpos spot(float(c.x) + 0.48f, 0.0f, float(c.z) + 0.52f);
        if (robotAtWorkNear(spot))
            continue;
        out = spot;
        return true;
    }
    return false;
}

bool findFreeSpaceAround(commandObj* mover, objpos& position, game_object* target, float radius,
                         bool sameRegion, float clearRadius, bool gameplayRandom,
                         exclusionList* exclusions) {
    const uint32_t canGoOn = mover ? mover->getCanGoOn() : 0;
    uint32_t cannotGoOn = mover ? mover->getCannotGoOn() : 0;
    // The side facing the mover comes first; without one to face, a drawn heading.
    float a = 0.0f;
    if (target && mover)
        a = direction::headingBetween(target->updatePosition(), mover->updatePosition());
    else
        a = (gameplayRandom ? gameRandom : effectRandom).get(0.0f, 359.99f);
    float r = radius;
    uint16_t region = regionAt(position);

    oxCNode* targetNode = target ? target->getNode() : nullptr;
    const bool besideBridge = targetNode && target->objType == kBridge;
    float pitch = 0.0f, lo = 0.0f;
    int fanStep = 0;
    if (besideBridge) {
        cannotGoOn |= kBridgeBits;
        oxCVector3d d = targetNode->getDirection();
        const objpos& t = target->position;
        if (t.x == position.x && t.y == position.y && t.z == position.z)
            d = d * -1.0f;
        position.x += 1.5f * d.x;
        position.y += 1.5f * d.y;
        position.z += 1.5f * d.z;
        sameRegion = false;
        float h = 0.0f;
        d.toAngles(pitch, h);
        // The fan runs from h - 67.5 to h + 67.5 in 22.5 steps and starts at h; counting the
        // steps keeps the headings exact and never wraps them.
        lo = h - kFanHalfAngle;
        fanStep = kFanSteps / 2;
    } else {
        if (targetNode && target->objType == kShipyard) {
            const oxCVector3d d = targetNode->getDirection();
            position = toObjpos(targetNode->getPosition() - d * 4.0f);
            region = regionAt(position);
        }
        a += 180.0f;
    }

    const float clearSquared = clearRadius * clearRadius;
    for (int i = 0; i < kMaxCandidates; ++i) {
        objpos c;
        if (besideBridge) {
            oxCVector3d along;
            along.fromAngles(pitch, lo + kFanStep * float(fanStep));
            c = objpos(position.x + r * along.x, position.y + r * along.y,
                       position.z + r * along.z);
            if (++fanStep > kFanSteps) {
                fanStep = 0;
                r += 0.5f;
            }
        } else {
            const float t = oxDegToRad(a - 180.0f);
            c = objpos(position.x + r * std::sin(t), position.y, position.z + r * std::cos(t));
            r += 0.2f;
            a += 55.0f;
            if (a > 540.0f)
                a -= 360.0f;
        }
        if (sameRegion && regionAt(c) != region)
            continue;
        if (!attributeMap::getGroundClass(c, canGoOn, cannotGoOn, 1))
            continue;
        if (besideBridge && (attributeMap::getCell(int(c.x), int(c.z)) & kBridgeBits))
            continue;
        if (anotherObjectWithin(c, clearRadius, mover))
            continue;
        bool excluded = false;
        if (exclusions)
            for (int k = 0; k < exclusions->positions.count && !excluded; ++k)
                excluded = exclusions->positions[k].distanceSquaredXZ(c) < clearSquared;
        if (excluded)
            continue;
        position = c;
        return true;
    }
    return false;
}
