// The disrupter's ground wave: its steps over the terrain, its ridge and the height cache.
#include "units/disrupteffect.h"

#include "buildings/buildingframe.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "units/fastnormal.h"
#include "units/unitshape.h"
#include "world/comandob.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/sob.h"

#include "oxmap.h"
#include "oxnode.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "oxlockstep.h"

namespace {

// Moves a damaging front over the terrain in fixed steps and shows it as a temporary ridge in the
// map's heights. All waves share one height cache, filled by the first and dropped with the last,
// and one record of the raised ridge. Each update lowers the standing ridge, runs the steps that
// are due and raises the ridge at the new place. Steps read heights from the cache, not from the
// map, so a ridge never affects them. The cache must outlive the ridge, because lowering it means
// writing the cached heights back.
poNDynCreate::factory<disruptEffect> factory("disruptEffect");

constexpr float kPi = 3.14159265358979f;
constexpr int kHighest = 65535;

// The class-wide state: the cache, the waves using it, and the one ridge.
struct shared {
    std::vector<uint16_t> heights;
    int side = 0;
    int users = 0;
    bool raised = false;
    float x1 = 0.0f, z1 = 0.0f, x2 = 0.0f, z2 = 0.0f;
};
shared& state() {
    static shared s;
    return s;
}

oxCMap* mapInPlay() {
    return the3dEngine ? the3dEngine->map : nullptr;
}

// The cache is filled by the first wave that lives and dropped with the last, so that each game
// (and each map) reads its own ground, and never a ridge: the last wave lowers it as it goes.
void addUser() {
    shared& s = state();
    if (s.users++ > 0)
        return;
    s.heights.clear();
    s.side = 0;
    oxCMap* map = mapInPlay();
    if (!map || map->getGridDim() <= 0)
        return;
    // Heights belong to grid points, not cells, so there is one more a side: a grid of 128 has 129
    // by 129 points. They are stored row by row, with x running fastest.
    s.side = map->getGridDim() + 1;
    s.heights.resize(size_t(s.side) * size_t(s.side));
    for (int z = 0; z < s.side; ++z)
        for (int x = 0; x < s.side; ++x)
            s.heights[size_t(z) * size_t(s.side) + size_t(x)] =
                uint16_t(std::clamp(map->getPointHeight(x, z), 0, kHighest));
}

void dropUser() {
    shared& s = state();
    if (s.users > 0 && --s.users == 0) {
        s.heights.clear();
        s.side = 0;
    }
}

// There is no range check here: callers must pass a point that cellOf or ridgePoints has accepted.
int cached(int x, int z) {
    const shared& s = state();
    return s.heights[size_t(z) * size_t(s.side) + size_t(x)];
}

// The point's truncated grid cell; false outside the cache.
bool cellOf(float x, float z, int& cx, int& cz) {
    if (!std::isfinite(x) || !std::isfinite(z))
        return false;
    const float tx = std::trunc(x), tz = std::trunc(z);
    if (tx < 0.0f || tz < 0.0f || tx >= float(state().side) || tz >= float(state().side))
        return false;
    cx = int(tx);
    cz = int(tz);
    return true;
}

// Sets every point of the line to its cached height plus the offset.
void drawRidge(float x1, float z1, float x2, float z2, int offset) {
    oxCMap* map = mapInPlay();
    if (!map)
        return;
    // The sum is capped because heights are kept in 16 bits: 65520 + 32 becomes 65535. An offset
    // of 0 writes the original ground back.
    for (const auto& [x, z] : disruptEffect::ridgePoints(x1, z1, x2, z2))
        map->setPointHeight(x, z, std::min(cached(x, z) + offset, kHighest));
}

} // namespace

// ---- the class-wide parts ------------------------------------------------------------------------

const std::vector<uint16_t>& disruptEffect::heightCache() {
    return state().heights;
}

int disruptEffect::cacheSide() {
    return state().side;
}

bool disruptEffect::ridgeRaised() {
    return state().raised;
}

oxCVector3d disruptEffect::ridgeStart() {
    return oxCVector3d(state().x1, 0.0f, state().z1);
}

oxCVector3d disruptEffect::ridgeEnd() {
    return oxCVector3d(state().x2, 0.0f, state().z2);
}

void disruptEffect::lowerRidge() {
    shared& s = state();
    if (!s.raised)
        return;
    // The same four ends give the same points as when the ridge was raised, so exactly those
    // points are restored. The recorded ends must therefore not change while raised is true.
    drawRidge(s.x1, s.z1, s.x2, s.z2, 0);
    s.raised = false;
}

std::vector<std::pair<int, int>> disruptEffect::ridgePoints(float x1, float z1, float x2,
                                                            float z2) {
    std::vector<std::pair<int, int>> points;
    if (!std::isfinite(x1) || !std::isfinite(z1) || !std::isfinite(x2) || !std::isfinite(z2))
        return points;
    // Ordering the ends by z makes the result independent of which end the caller names first,
    // except where both have the same z.
    if (z2 < z1) {
        std::swap(x1, x2);
        std::swap(z1, z2);
    }
    // Beyond the int range nothing lies in the cache anyway.
    const auto whole = [](float v) { return int64_t(std::clamp(std::trunc(v), -1.0e9f, 1.0e9f)); };
    const int64_t sx = whole(x1), sz = whole(z1), ex = whole(x2), ez = whole(z2);
    const bool alongX = std::fabs(x2 - x1) > std::fabs(z2 - z1);
    // The longer axis's steps and the other's advance per step, in 16.16 fixed point.
    const int64_t from = alongX ? sx : sz;
    const int64_t to = alongX ? ex : ez;
    const int64_t other = alongX ? sz : sx;
    const int64_t otherEnd = alongX ? ez : ex;
    const auto keep = [&](int64_t a, int64_t b) {
        const int64_t x = alongX ? a : b, z = alongX ? b : a;
        if (x >= 0 && z >= 0 && x < state().side && z < state().side)
            points.emplace_back(int(x), int(z));
    };
    if (from == to) {
        // Equal ends on the longer axis: the one point (the step would divide by zero).
        keep(from, other);
        return points;
    }
    // One point is produced for each step along the longer axis, and the far end itself is left
    // out. For (0, 0) to (4, 2), n is 4 and the advance is 32768, half a point, which gives (0,
    // 0), (1, 0), (2, 1) and (3, 1).
    const int64_t n = to > from ? to - from : from - to;
    const int64_t dir = to > from ? 1 : -1;
    const int64_t advance = (otherEnd - other) * 65536 / n;
    int64_t fixed = other * 65536;
    for (int64_t i = 0; i < n; ++i) {
        // An arithmetic shift: the floor, also below 0.
        keep(from + i * dir, fixed >> 16);
        fixed += advance;
    }
    return points;
}

// ---- one wave --------------------------------------------------------------------------------------

disruptEffect::disruptEffect(const objpos& at, player* effectOwner)
    : game_object(effectOwner, kType) {
    setPositionFrom(at);
    position = at;
    buildingFrame::joinLiveList(*this);
    addUser();
    counted = true;
    lowerRidge();
}

disruptEffect::disruptEffect() = default;

disruptEffect::~disruptEffect() {
    if (dyn)
        return;
    // The ridge goes first: if this is the last wave, dropUser empties the cache, and no points
    // would be left to restore from.
    lowerRidge();
    if (counted)
        dropUser();
}

void disruptEffect::orientNode() {
    oxCNode* n = getNode();
    if (!n)
        return;
    // The heading is in degrees from the +z axis toward +x, so a direction of (1, 0, 0) gives 90.
    const float heading = std::atan2(direction.x, direction.z) * 180.0f / kPi;
    n->setRotation(oxCVector3d(0.0f, heading, 0.0f), OX_TRANSFORM_SET);
    n->setScale(oxCVector3d(width, 1.0f, 1.0f), OX_TRANSFORM_SET);
}

void disruptEffect::launch(const oxCVector3d& along, float frontWidth, float frontSpeed,
                           float tenths, float drain) {
    // The new vector is complete before it is assigned, so the argument may be this wave's own
    // direction, as it is when serialize calls launch.
    direction = oxCVector3d(along.x, 0.0f, along.z);
    fastNormal::normalise(direction);
    width = frontWidth;
    speed = frontSpeed * 0.01f;
    lifetime.clear();
    // Tenths are cut to whole ones before becoming milliseconds: 15.7 gives 1500.
    lifetime.start(int64_t(std::trunc(tenths)) * 100);
    damage = drain;
    orientNode();
}

void disruptEffect::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        game_object::serialize(archive, loading);
    if (archive.isFailed())
        return;
    archive.serialize(damage, loading);
    archive.serialize(width, loading);
    archive.serialize(speed, loading);
    lifetime.serialize(archive, loading);
    archive.serialize(shooterHandle, loading);
    archive.serialize(direction.x, loading);
    archive.serialize(direction.y, loading);
    archive.serialize(direction.z, loading);
    if (!loading || archive.isFailed())
        return;
    const float values[] = {damage,      width,       speed,      direction.x,
                            direction.y, direction.z, position.x, position.z};
    for (float v : values)
        if (!std::isfinite(v)) {
            archive.fail("disruptEffect: a value that is not a number");
            return;
        }
    // A loaded wave comes from the default constructor, which does not register it, so it joins
    // the cache's users here. This waits until the values have passed the check, so a refused wave
    // is not counted.
    addUser();
    counted = true;
    // launch multiplies the speed by 0.01, so the stored value is scaled up first: 0.2 goes in as
    // 20 and is 0.2 again afterwards.
    launch(direction, width, speed * 100.0f, float(lifetime.getDuration()) * 0.01f, damage);
}

int disruptEffect::update() {
    lowerRidge();
    // A step for each 1/30 s of game time: what a frame leaves over counts toward the next.
    stepTime += std::max<int64_t>(gameClock.getFrameTime(), 0) * kStepsPerSecond;
    // stepTime counts thousandths of a step. A frame of 50 ms adds 1500, which gives one step and
    // leaves 500; the next such frame reaches 2000 and gives two.
    const int64_t steps = stepTime / 1000;
    stepTime %= 1000;
    for (int64_t i = 0; i < steps; ++i)
        if (!step())
            return 1;
    // The ridge follows the leading edge, so both ends are the front's ends pushed kHalfDepth
    // ahead. They are stored in the shared record because the next wave to update, or a
    // destructor, must be able to lower this ridge.
    const float a = -std::atan2(direction.x, direction.z);
    const float c = std::cos(a), s = std::sin(a), h = width * 0.5f;
    shared& sh = state();
    sh.x1 = position.x + c * h - kHalfDepth * s;
    sh.z1 = position.z + s * h + kHalfDepth * c;
    sh.x2 = position.x - c * h - kHalfDepth * s;
    sh.z2 = position.z - s * h + kHalfDepth * c;
    drawRidge(sh.x1, sh.z1, sh.x2, sh.z2, kRidgeOffset);
    sh.raised = true;
    return lifetime.hasExpired() ? 1 : 0;
}

bool disruptEffect::step() {
    // The front's axis: (cos a, sin a) runs along the front, (-sin a, cos a) ahead of it.
    const float a = -std::atan2(direction.x, direction.z);
    const float c = std::cos(a), s = std::sin(a);
    // Each step covers twice the stored speed. A launch speed of 10 is stored as 0.1, which makes
    // 0.2 a step and, at 30 steps a second, 6 units a second.
    float x = position.x + direction.x * speed * 2.0f;
    const float y = position.y + direction.y * speed * 2.0f;
    float z = position.z + direction.z * speed * 2.0f;
    int cx = 0, cz = 0;
    if (!cellOf(x, z, cx, cz))
        return false;
    // Read once, before any narrowing: both ends are compared with the ground under the centre as
    // first advanced, even after the centre shifts sideways.
    const int middle = cached(cx, cz);
    // An end off the map counts as uneven ground.
    const auto uneven = [&](float px, float pz) {
        int ex = 0, ez = 0;
        return !cellOf(px, pz, ex, ez) || std::fabs(float(cached(ex, ez) - middle)) > kUneven;
    };
    bool moved = true;
    // Each pass may change both ends, so the probing repeats until neither is uneven. It must
    // finish, since every move cuts the width by a tenth and a width below kMinWidth ends the
    // wave.
    while (moved) {
        moved = false;
        float h = width * 0.5f;
        // The shift is half of the width lost, so the opposite end stays where it was. With a
        // width of 4 and ends at +2 and -2, a failed + end moves the centre to -0.2 and cuts the
        // width to 3.6, leaving ends at +1.6 and -2. The loss is permanent, as nothing widens the
        // front again.
        if (uneven(x + c * h, z + s * h)) {
            x -= c * width * kShift;
            z -= s * width * kShift;
            width *= kNarrowing;
            moved = true;
        }
        h = width * 0.5f;
        if (uneven(x - c * h, z - s * h)) {
            x += c * width * kShift;
            z += s * width * kShift;
            width *= kNarrowing;
            moved = true;
        }
        if (width < kMinWidth)
            return false;
    }
    position = objpos(x, y, z);
    setPositionFrom(position);
    if (oxCNode* n = getNode())
        n->setScale(oxCVector3d(width, 1.0f, 1.0f), OX_TRANSFORM_SET);
    damageRectangle(x, z, c, s, width * 0.5f);
    return true;
}

void disruptEffect::damageRectangle(float x, float z, float c, float s, float h) {
    if (!theObjectMap)
        return;
    const float d = kHalfDepth;
    // The corners run around the rectangle in order, starting at the rear. The inside test below
    // depends on this direction; reversed, it would reject every unit.
    const float px[4] = {x + c * h + d * s, x - c * h + d * s, x - c * h - d * s,
                         x + c * h - d * s};
    const float pz[4] = {z + s * h - d * c, z - s * h - d * c, z - s * h + d * c,
                         z + s * h + d * c};
    const float minX = *std::min_element(px, px + 4), maxX = *std::max_element(px, px + 4);
    const float minZ = *std::min_element(pz, pz + 4), maxZ = *std::max_element(pz, pz + 4);
    // The query's answers first: a kill during the query would disturb it.
    struct found {
        int32_t handle;
        int32_t tag;
    };
    std::vector<found> hits;
    theObjectMap->beginBoxQuery(oxCBox2d(minX, minZ, maxX, maxZ), OBJMAP_ALL);
    int tag = 0;
    while (game_object* o = theObjectMap->nextInBoxTagged(&tag)) {
        if (o->objType == kType)
            continue;
        auto* unit = dynamic_cast<commandObj*>(o);
        if (!isCommandType(o->objType) || !unit)
            continue;
        hits.push_back({unit->handleRecord.handle, tag});
    }
    for (const found& f : hits) {
        // Handles are looked up afresh because a kill earlier in this loop may have removed a unit
        // that the query found.
        commandObj* unit = unitShape::liveObject(f.handle);
        if (!unit || (unit->flags & kKilledFlag) || sob::isCoveredByShield(unit))
            continue;
        unit->setBridgeRepairer(f.tag);
        const objpos& at = unit->position;
        bool inside = true;
        for (int i = 0; i < 4 && inside; ++i) {
            const int j = (i + 1) % 4;
            // The position must lie strictly on the inner side of all four edges. This is needed
            // because the query used the upright box around the rectangle, which for a slanted
            // front also takes in units beside it.
            inside = (at.x - px[i]) * (pz[j] - pz[i]) - (at.z - pz[i]) * (px[j] - px[i]) > 0.0f;
        }
        // Owners are not compared, so the wave also drains units of its own side. Only a true
        // result from drainHealth leads on to the credits and the kill.
        if (!inside || !unit->drainHealth(damage))
            continue;
        // Credits come before the kill, while the unit's owner and type can still be read. The
        // shooter may be gone by now, so it too is looked up by handle.
        if (commandObj* shooter = unitShape::liveObject(shooterHandle))
            shooter->creditKill(unit);
        if (owner && !owner->isFinished() && unit->owner)
            owner->addKill(unit->owner->getPlayerNumber(), unit->objType);
        unit->kill(0);
    }
}
