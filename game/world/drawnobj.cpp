// drawnObj: model instance, position, angles, visibility, screen rectangle and archive form of
// every world object.
#include "world/drawnobj.h"

#include "catalogue/objinfo.h"
#include "oxcamera.h"
#include "oxcolour.h"
#include "oxnode.h"
#include "oxnodeiterator.h"
#include "oxscene.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "world/comandob.h"
#include "world/fogofwar.h"
#include "world/gameobject.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

#include "oxlockstep.h"

// Ties a world object to its model node and keeps the two in step. While a node exists it is the
// authority on place and turn; the position and centre fields are copies refreshed on reading, and
// they answer alone when there is no node. The constructor obtains the node from the engine and
// the destructor hands it back, while loading creates a new one from the saved type and then
// restores its turn, options and opacity. The rest is plane geometry on x and z: headings that
// turn by frame time, and codes for the side of a box on which a point lies.
float creationHeading = 0.0f;

namespace {

constexpr int kLastType = 168;
constexpr int kTerritoryDummy = 163;
constexpr int kFirstProjectile = 92;
constexpr int kLastProjectile = 137;
// Saved on all three axes for an object without a node; loading takes that triple to mean that no
// model is to be made.
constexpr float kNoTranslation = -1.0f;
constexpr float kPi = 3.14159265358979f;
constexpr float kRadiansToDegrees = 180.0f / kPi;
// The node options an object's archive form keeps, in order; the last comes with the opacity.
constexpr uint32_t kSavedOptions[6] = {OX_NODE_HIDDEN,          OX_NODE_ON_GROUND,
                                       OX_NODE_ALIGN_TO_GROUND, OX_NODE_HIGHLIGHT,
                                       OX_NODE_REFLECTED,       OX_NODE_OPACITY_OVERRIDE};

// A node's turn as read, on every axis: a model handed out again may keep the axis locks of its
// earlier object, which the vector form of the setter keeps.
void turnWhole(oxCNode* node, const oxCVector3d& turn) {
    node->setRotation(OX_AXIS_X, turn.x, OX_TRANSFORM_SET);
    node->setRotation(OX_AXIS_Y, turn.y, OX_TRANSFORM_SET);
    node->setRotation(OX_AXIS_Z, turn.z, OX_TRANSFORM_SET);
}

bool isFacilityPart(int t) {
    return t >= drawnObj::kFirstFacilityPart && t <= drawnObj::kLastFacilityPart;
}

oxCNode* makeModel(float x, float y, float z, int slot, const oxCColour& colour) {
    // Null without an engine, which callers must expect; the constructor then leaves an object of
    // type 0.
    return the3dEngine ? the3dEngine->createModel(x, y, z, slot, colour) : nullptr;
}

// The first node below root named like "d_fxfire*", or null.
oxCNode* findFireNode(oxCNode* root) {
    oxCNodeIterator walk;
    walk.setRootNode(root);
    // The search can report the root too, so the root is skipped by comparison and not by its
    // name.
    for (oxCNode* n = walk.findFirst("d_fxfire*"); n; n = walk.findNext())
        if (n != root)
            return n;
    return nullptr;
}

objpos toObjpos(const oxCVector3d& v) {
    return objpos(v.x, v.y, v.z);
}

// A float in screen units as an int, saturated (a stray depth factor must not overflow).
int32_t toPixels(float v) {
    // The negated test also catches NaN, which is not below 0 and becomes 0; anything too low
    // becomes INT_MIN.
    if (!(v > float(INT_MIN)))
        return v < 0.0f ? INT_MIN : 0;
    // float(INT_MAX) rounds up to 2147483648, so the comparison has to include equality to keep
    // that value from the cast.
    if (v >= float(INT_MAX))
        return INT_MAX;
    return int32_t(v);
}

// Into [0, 360) the way the smooth heading reduces both ends of a turn.
float reduceHeading(float t) {
    // -90 becomes 270 and 450 becomes 90.
    return t < 0.0f ? 360.0f - std::fmod(-t, 360.0f) : std::fmod(t, 360.0f);
}

// Into [0, 360) for the smooth pitch; as repeated steps of 360 would give, without looping.
float wrapPitch(float t) {
    // Values already in range are returned untouched; -30 becomes 330 and 750 becomes 30.
    if (t >= 0.0f && t < 360.0f)
        return t;
    float r = std::fmod(t, 360.0f);
    if (r < 0.0f)
        r += 360.0f;
    return r;
}

// The shortest signed way from current to target for a difference d = target - current.
float shortest(float d) {
    // From 10 to 350, d is 340 and becomes -20. A single correction is made, so d has to lie
    // within -540 and 540.
    if (std::fabs(d) > 180.0f)
        d = d < 0.0f ? d + 360.0f : d - 360.0f;
    return d;
}

const objectInfo* recordOf(int32_t t) {
    return t >= 0 && t <= kLastType ? objectInfoTable[t] : nullptr;
}

// Falls back to the standard grid while no fog exists, so cells can be computed at any time.
int fogGridSize() {
    return theFogOfWar ? theFogOfWar->gridSize : fogOfWar::kGridSize;
}

} // namespace

oxCColour drawnObj::teamColour(int colourIndex) {
    // The word holds one channel per four bits: 0xA5C gives 10, 5 and 12. The channels stay in 0
    // to 15.
    const uint32_t word = player::getColourWord(colourIndex);
    return oxCColour(int((word >> 8) & 0xF), int((word >> 4) & 0xF), int(word & 0xF), 255);
}

drawnObj::drawnObj(int t, int colourIndex) {
    if (dyn)
        return; // the archive fills every field
    pooledModel = 1;
    spareWord = -1;
    for (float& c : lastFogCell)
        c = -1.0f;
    node = makeModel(0.0f, 0.0f, 0.0f, t, teamColour(colourIndex));
    // The object stays usable without a model, since the methods below test node before they use
    // it.
    if (!node) {
        type = 0;
        return;
    }
    adoptNode(node);
    // Parts share one type and keep their own number in partType, from which loading picks the
    // model again.
    if (isFacilityPart(t)) {
        type = kFacilityType;
        partType = t;
    } else {
        type = t;
    }
}

// pooledModel goes along to tell the engine how the node was obtained. Without an engine nothing
// is freed.
drawnObj::~drawnObj() {
    if (node && the3dEngine)
        the3dEngine->freeModel(node, pooledModel);
    node = nullptr;
}

// Needs a node that is not null. fireNode points into the node's own tree, so the two have to
// change together.
void drawnObj::adoptNode(oxCNode* made) {
    node = made;
    fireNode = findFireNode(node);
    node->setOption(OX_NODE_PICKABLE);
}

// Without a fire node the centre keeps its last value.
void drawnObj::takeFireCentre() {
    if (fireNode)
        centre = toObjpos(fireNode->getGlobalCentre(false));
}

void drawnObj::getPosition(objpos& out) {
    if (node)
        position = toObjpos(node->getPosition());
    out = position;
}

// Returns a reference to the cached field, which later calls rewrite; copy it to keep a value.
objpos& drawnObj::updatePosition() {
    if (node)
        position = toObjpos(node->getPosition());
    return position;
}

objpos& commandObj::updatePosition() {
    return drawnObj::updatePosition();
}

// Reads the same place without refreshing the cache, which lets it be const.
objpos drawnObj::livePosition() const {
    return node ? toObjpos(node->getPosition()) : position;
}

// On every early return out is left as it was, so the caller has to fill it beforehand.
void drawnObj::getScreenRect(rect& out) {
    if (!node)
        return;
    // Slot 0 of the node's data is read as a pointer to an objNodeLink; storing anything else
    // there would break the cast.
    const auto* link = reinterpret_cast<const objNodeLink*>(node->getData(0));
    if (!link || !link->onScreen)
        return;
    const oxCCamera* camera =
        the3dEngine && the3dEngine->scene ? the3dEngine->scene->getCamera() : nullptr;
    const objectInfo* record = recordOf(type);
    // A scene script may hold a camera without a field of view.
    if (!camera || !record || camera->getFieldOfView() == 0.0f)
        return;
    // A field of view of 45 leaves depth * 512 as pixels per unit; 90 halves it.
    const float s = 45.0f / camera->getFieldOfView() * link->depth * 512.0f;
    const oxCVector3d pivot = camera->getPivot(OX_TRANSFORM_ROTATION);
    // a is 1 for a level camera and 0 for one looking straight down. It blends the visible height
    // from the model's height to its length: with h 10, l 20 and s 2, H is 20 at a = 1, 30 at 0.5
    // and 40 at 0. b does the same for width and length.
    const float a = std::fabs(std::cos(pivot.x / kRadiansToDegrees));
    const float b = std::fabs(std::cos(pivot.y / kRadiansToDegrees));
    const float w = record->size.x, h = record->size.y, l = record->size.z;
    const float H = h * s * a + (1.0f - a) * l * s;
    const float W = w * s * b + (1.0f - b) * l * s;
    out.x = toPixels(float(link->screenX) - 0.5f * W);
    // The top edge is 0.75 H above the screen point for a level camera and 0.5 H for one looking
    // straight down.
    out.y = toPixels(float(link->screenY) - (0.25f * a + 0.5f) * H);
    out.width = toPixels(W);
    out.height = toPixels(H);
}

void drawnObj::setPosition(float x, float y, float z) {
    if (node) {
        translation[0] = x;
        translation[1] = y;
        translation[2] = z;
        node->setTranslation(oxCVector3d(x, y, z), OX_TRANSFORM_SET);
    }
    // Has to follow the move, because it reads the fire node's global centre.
    takeFireCentre();
    const float g = float(fogGridSize());
    // 128 world units span the grid: with 64 cells, x = 50 lies in cell 25. Without a node the
    // translation has not changed, so the cell stays that of the earlier place.
    fogCell[0] = float(int(g * translation[0] / 128.0f));
    fogCell[1] = 0.0f;
    fogCell[2] = float(int(g * translation[2] / 128.0f));
}

// Moves the node and the fire centre only; translation and fogCell keep the values of the last
// setPosition.
void drawnObj::setPositionFrom(const objpos& p) {
    if (!node)
        return;
    node->setTranslation(oxCVector3d(p.x, p.y, p.z), OX_TRANSFORM_SET);
    takeFireCentre();
}

objpos& drawnObj::getGlobalCentre() {
    if (node) {
        oxCNode* measured = node;
        // A slider is only a wrapper, so its first child is measured instead.
        if (node->getNodeType() == OX_NODE_TYPE_SLIDER && node->getChild(0))
            measured = node->getChild(0);
        centre = toObjpos(measured->getGlobalCentre(false));
    }
    return centre;
}

void drawnObj::moveBy(const objpos& delta) {
    moveByXYZ(delta.x, delta.y, delta.z);
}

// Changes the node alone; the position field catches up when it is next read through
// updatePosition or getPosition.
void drawnObj::moveByXYZ(float dx, float dy, float dz) {
    if (node)
        node->setTranslation(oxCVector3d(dx, dy, dz), OX_TRANSFORM_ADD);
}

float drawnObj::getHeading() {
    return node ? node->getRotation().y : 0.0f;
}

void drawnObj::setHeading(float degrees, bool smooth) {
    if (!node)
        return;
    if (smooth) {
        const float current = reduceHeading(node->getRotation().y);
        // Goes a quarter of the shorter way per call, whatever the frame time: from 350 towards 30
        // the way is 40, giving 360. Both ends are reduced first so that shortest gets a
        // difference it can correct.
        degrees = current + 0.25f * shortest(reduceHeading(degrees) - current);
    }
    node->setRotation(OX_AXIS_Y, degrees, OX_TRANSFORM_SET);
}

float drawnObj::getPitch() {
    return node ? node->getRotation().x : 0.0f;
}

void drawnObj::setPitch(float degrees, bool smooth) {
    if (!node)
        return;
    if (smooth) {
        const float current = wrapPitch(node->getRotation().x);
        // The target is not reduced here, so it should lie between -180 and 540 for shortest to
        // find the shorter way. From 350 towards 10 this gives 355.
        degrees = current + 0.25f * shortest(degrees - current);
    }
    node->setRotation(OX_AXIS_X, degrees, OX_TRANSFORM_SET);
}

void drawnObj::setRoll(float degrees) {
    if (!node)
        return;
    roll = degrees;
    node->setRotation(OX_AXIS_Z, degrees, OX_TRANSFORM_SET);
}

bool drawnObj::isSelected() {
    // Selection has no field of its own: the drawn bounds are the state, and an object without a
    // node is never selected.
    return node && node->getOption(OX_NODE_DRAW_BOUNDS);
}

void drawnObj::hide() {
    if (node)
        node->setOption(OX_NODE_HIDDEN);
}

void drawnObj::show() {
    if (node)
        node->clearOption(OX_NODE_HIDDEN);
}

bool drawnObj::isHidden() {
    // An object without a node counts as hidden, though hide and show do nothing to it.
    return !node || node->getOption(OX_NODE_HIDDEN);
}

// The order of these calls is the archive format, shared by saving and loading. Values are read
// even when they cannot be applied, or everything behind them would shift.
void drawnObj::serialize(poCArchive& archive, bool loading) {
    if (archive._isFirstSerialize("drawnObj")) {
        uint32_t reserved = 0;
        archive.serialize(&reserved, sizeof reserved, 1, loading);
    }
    archive.serialize(&type, sizeof type, 1, loading);
    archive.serialize(&partType, sizeof partType, 1, loading);
    bool flag = spareFlag != 0;
    archive.serialize(flag, loading);
    spareFlag = flag ? 1 : 0;
    archive.serialize(position, loading);
    archive.serialize(centre, loading);
    uint32_t word = uint32_t(spareWord);
    archive.serialize(word, loading);
    spareWord = int32_t(word);
    archive.serialize(roll, loading);
    archive.serialize(fogCell, sizeof(float), 3, loading);
    archive.serialize(lastFogCell, sizeof(float), 3, loading);
    archive.serialize(translation, sizeof(float), 3, loading);
    bool pooled = pooledModel != 0;
    archive.serialize(pooled, loading);
    pooledModel = pooled ? 1 : 0;

    oxCVector3d at(kNoTranslation, kNoTranslation, kNoTranslation), turn;
    if (!loading && node) {
        at = node->getTranslation();
        turn = node->getRotation();
    }
    archive.serialize(at, loading);
    archive.serialize(turn, loading);
    if (loading && !archive.isFailed()) {
        // Later look-ups index the catalogue with both.
        if (type < 0 || type > kLastType) {
            archive.fail("drawnObj: object type %d outside 0..%d", int(type), kLastType);
            return;
        }
        if (partType != 0 && !isFacilityPart(partType)) {
            archive.fail("drawnObj: part type %d is no facility part", int(partType));
            return;
        }
        // Cleared first, so that an object that gets no model below ends with null pointers.
        node = nullptr;
        fireNode = nullptr;
        const bool placed =
            at.x != kNoTranslation || at.y != kNoTranslation || at.z != kNoTranslation;
        // The territory dummy gets no model here even when a place was saved.
        if (placed && type != kTerritoryDummy) {
            // Projectile types take slot 0, and a facility with a part takes the part's slot,
            // undoing the split made by the constructor. Type 100 therefore loads slot 0, and type
            // 20 its own.
            int slot = type;
            if (type >= kFirstProjectile && type <= kLastProjectile)
                slot = 0;
            else if (type == kFacilityType && partType != 0)
                slot = partType;
            if (oxCNode* made = makeModel(at.x, at.y, at.z, slot, oxCColour(0, 0, 0, 255))) {
                adoptNode(made);
                turnWhole(node, turn);
            }
        }
    }
    // The place is in the archive twice. The first copy decides whether a model is made; this one
    // is applied to it and remembered for putBackLoadedPlace.
    archive.serialize(at, loading);
    archive.serialize(turn, loading);
    if (loading && node && !archive.isFailed()) {
        node->setTranslation(at, OX_TRANSFORM_SET);
        turnWhole(node, turn);
        loadedNode = node;
        const float place[6] = {at.x, at.y, at.z, turn.x, turn.y, turn.z};
        std::copy(std::begin(place), std::end(place), loadedPlace);
    }
    bool fading = false;
    for (int i = 0; i < 6; ++i) {
        // Without a node all six are saved as off.
        bool on = !loading && node && node->getOption(kSavedOptions[i]);
        archive.serialize(on, loading);
        if (i == 5)
            fading = on;
        // The sixth option is held back until its opacity has been read and checked.
        if (!loading || !node || i == 5 || archive.isFailed())
            continue;
        if (on)
            node->setOption(kSavedOptions[i]);
        else
            node->clearOption(kSavedOptions[i]);
    }
    // The opacity of a fading object: when it is hidden depends on it, and a hidden building is
    // no longer seated on the ground, so the loaded game would play on otherwise.
    float opacity = !loading && node && fading ? node->getOpacityOverride() : 1.0f;
    archive.serialize(opacity, loading);
    if (!loading || archive.isFailed())
        return;
    // Negated so that NaN is refused too.
    if (!(opacity >= 0.0f && opacity <= 1.0f)) {
        archive.fail("drawnObj: opacity %g outside 0..1", double(opacity));
        return;
    }
    if (node && fading) {
        node->setOption(OX_NODE_OPACITY_OVERRIDE);
        node->setOpacityOverride(opacity);
    } else if (node) {
        // Resets both, since a reused model could still carry the opacity of its earlier object.
        node->clearOption(OX_NODE_OPACITY_OVERRIDE);
        node->setOpacityOverride(1.0f);
    }
}

// Undoes any move or turn made to the model since it was read. Works once per load, because
// loadedNode is cleared at the end.
void drawnObj::putBackLoadedPlace() {
    // A node that is no longer the one read (a gun moved onto its centre's) keeps its own.
    if (node && node == loadedNode) {
        const float* p = loadedPlace;
        node->setTranslation(oxCVector3d(p[0], p[1], p[2]), OX_TRANSFORM_SET);
        turnWhole(node, oxCVector3d(p[3], p[4], p[5]));
    }
    loadedNode = nullptr;
}

// ---- direction --------------------------------------------------------------------------------

namespace {
poNDynCreate::factory<direction> directionFactory("direction");
// The game's turning divisor (8/9 as a float).
constexpr float kTurnDivisor = 0.8888889f;
} // namespace

void direction::serialize(poCArchive& archive, bool loading) {
    archive.serialize(heading, loading);
}

float direction::headingBetween(const objpos& from, const objpos& to) {
    // With x before z, heading 0 points along +z and 90 along +x. A target straight along -x gives
    // -90, which becomes 270.
    float h = std::atan2(to.x - from.x, to.z - from.z) * kRadiansToDegrees;
    if (h < 0.0f)
        h += 360.0f;
    return h;
}

float direction::headingBetweenVectors(const oxCVector3d& from, const oxCVector3d& to) {
    float h = std::atan2(to.x - from.x, to.z - from.z) * kRadiansToDegrees;
    if (!std::isfinite(h))
        return h;
    while (h < 0.0f)
        h += 360.0f;
    // Not redundant: a tiny negative angle plus 360 can round to exactly 360, and this brings it
    // to 0.
    while (h >= 360.0f)
        h -= 360.0f;
    return h;
}

float direction::pitchBetween(const objpos& from, const objpos& to) {
    const float dx = to.x - from.x, dz = to.z - from.z;
    // Measured from straight up: 0 is overhead, 90 level and 180 straight down.
    return std::atan2(std::sqrt(dx * dx + dz * dz), to.y - from.y) * kRadiansToDegrees;
}

// Makes one frame's turn and returns true while the target is not yet reached.
bool direction::turnToward(float target, uint8_t rate) {
    if (heading == target)
        return false;
    // The sign is opposite to that of shortest: a negative d means the heading must grow. From 350
    // to 10, d is 340 and becomes -20.
    float d = heading - target;
    if (d > 180.0f)
        d -= 360.0f;
    if (d < -180.0f)
        d += 360.0f;
    // rate is a percentage: 16 ms at 100 give 18 + 0.5 degrees. The half degree keeps even a rate
    // of 0 moving.
    const float step =
        float(gameClock.getFrameTime()) / kTurnDivisor * (float(rate) * 0.01f) + 0.5f;
    // A step that would pass the target lands on it, so the turn ends instead of swinging about
    // it.
    if (d < 0.0f)
        heading = step + d > 0.0f ? target : heading + step;
    else
        heading = d - step < 0.0f ? target : heading - step;
    // These two steps depend on their order: 359.5 first becomes -0.5 and is then lifted back to
    // 359.5. From 350 a step of 18.5 ends at 8.5.
    if (heading > 359.0f)
        heading -= 360.0f;
    if (heading < 0.0f)
        heading += 360.0f;
    return heading != target;
}

// The target is measured from the present heading on each call, so repeated calls with one delta
// keep turning.
bool direction::turnBy(float delta, uint8_t rate) {
    float target = heading + delta;
    if (target > 359.0f)
        target -= 360.0f;
    if (target < 0.0f)
        target += 360.0f;
    return turnToward(target, rate);
}

// ---- sides ------------------------------------------------------------------------------------

namespace {

// The side code of p against the box centre +- (halfX, halfZ); inside is the code for a point
// within both ranges.
uint8_t sideOfBox(const objpos& p, const objpos& c, float halfX, float halfZ, uint8_t inside) {
    // Codes go round in eighths from 0 at +z through 2 at +x, 4 at -z and 6 at -x, so a code times
    // 45 is the heading of that side. With centre 0 and halves of 5, the point (8, -9) gives 3. A
    // point on an edge counts as within the range.
    const bool zBelow = p.z < c.z - halfZ;
    const bool zAbove = p.z > c.z + halfZ;
    if (p.x < c.x - halfX)
        return zBelow ? 5 : zAbove ? 7 : 6;
    if (p.x > c.x + halfX)
        return zBelow ? 3 : zAbove ? 1 : 2;
    return zBelow ? 4 : zAbove ? 0 : inside;
}

} // namespace

// A point inside the square gets 0, the same code as one beyond its +z side.
uint8_t sideOfSquare(const objpos& p, const objpos& centre, float half) {
    return sideOfBox(p, centre, half, half, 0);
}

// Here a point inside gets 0xFF, which no side uses. The box lies along the world axes, whatever
// the heading of other. Neither pointer may be null.
uint8_t sideOfFootprint(game_object* mover, game_object* other) {
    const objpos p = mover->updatePosition();
    objpos c = other->position;
    if (oxCNode* n = other->getNode())
        c = toObjpos(n->getTranslation());
    const objectInfo* record = recordOf(other->type);
    // Without a record the box shrinks to a point, and only its exact centre counts as inside.
    const float halfX = record ? record->size.x * 0.5f : 0.0f;
    const float halfZ = record ? record->size.z * 0.5f : 0.0f;
    return sideOfBox(p, c, halfX, halfZ, 0xFF);
}
