// oxCNode: local transform, cached local and world matrices with their invalidation,
// targeting, easing towards a required rotation, and placing a node on the terrain.
#include "oxcamera.h"
#include "oxmap.h"
#include "oxnode.h"
#include "oxplane.h"
#include "oxscene.h"
#include "oxturn.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// Applies a vector setter's operation; false for an operation that changes nothing.
bool applyVector(oxCVector3d& target, const oxCVector3d& value, oxTransformOp op) {
    switch (op) {
    case OX_TRANSFORM_SET:
        target = value;
        return true;
    case OX_TRANSFORM_ADD:
    case OX_TRANSFORM_SNAP:
        target += value;
        return true;
    default:
        return false;
    }
}

// Applies a per-axis setter's operation. Snapping adds, then rounds to the nearest multiple of
// |value| (halves away from zero); a step of 0 has no multiples and changes nothing.
bool applyComponent(float& component, float value, oxTransformOp op) {
    switch (op) {
    case OX_TRANSFORM_SET:
        component = value;
        return true;
    case OX_TRANSFORM_ADD:
        component += value;
        return true;
    case OX_TRANSFORM_SNAP: {
        const double step = std::fabs(double(value));
        if (step == 0.0 || !std::isfinite(step))
            return false;
        const double sum = double(component) + double(value);
        component = sum >= 0.0 ? float(step * std::floor(sum / step + 0.5))
                               : float(-step * std::floor(-sum / step + 0.5));
        return true;
    }
    default:
        return false;
    }
}

bool validAxis(oxAxis axis) {
    return axis >= OX_AXIS_X && axis <= OX_AXIS_Z;
}

// 1 on the diagonal and zeros of either sign elsewhere: times it, a matrix of numbers that are
// neither zeros of the wrong sign nor tiny nor infinite is that matrix (sameUnderIdentity).
bool isIdentity(const oxCMatrix4d& m) {
    const float* e = &m.getElement(0, 0);
#if defined(__SSE2__)
    __m128i same = _mm_set1_epi32(-1);
    for (int r = 0; r < 4; ++r) {
        const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e + 4 * r));
        // The sign is kept on the diagonal only.
        const int keep[4] = {r == 0 ? -1 : 0x7FFFFFFF, r == 1 ? -1 : 0x7FFFFFFF,
                             r == 2 ? -1 : 0x7FFFFFFF, r == 3 ? -1 : 0x7FFFFFFF};
        const int want[4] = {r == 0 ? 0x3F800000 : 0, r == 1 ? 0x3F800000 : 0,
                             r == 2 ? 0x3F800000 : 0, r == 3 ? 0x3F800000 : 0};
        const __m128i kept = _mm_and_si128(row, _mm_set_epi32(keep[3], keep[2], keep[1], keep[0]));
        same = _mm_and_si128(
            same, _mm_cmpeq_epi32(kept, _mm_set_epi32(want[3], want[2], want[1], want[0])));
    }
    return _mm_movemask_epi8(same) == 0xFFFF;
#else
    for (int i = 0; i < 16; ++i) {
        const uint32_t u = std::bit_cast<uint32_t>(e[i]);
        if (i % 5 == 0 ? u != 0x3F800000u : (u & 0x7FFFFFFFu) != 0u)
            return false;
    }
    return true;
#endif
}

// The four vectors hold the bits of the kept ones (a NaN too).
bool sameBits(const oxCVector3d* const (&now)[4], const oxCVector3d (&kept)[4]) {
    const auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    uint32_t differ = 0;
    for (int i = 0; i < 4; ++i)
        differ |= (bits(now[i]->x) ^ bits(kept[i].x)) | (bits(now[i]->y) ^ bits(kept[i].y)) |
                  (bits(now[i]->z) ^ bits(kept[i].z));
    return differ == 0;
}

// Whether such an identity times m (operator*) is m, for the rows of four floats at e (a
// matrix, or a column vector as one row). Each element is m's plus products of zeros: they
// leave a number as it is, and +0 too (a sum of zeros is -0 only when all are). Not so for -0,
// and 0 times a number that is not finite is a NaN; tiny numbers are left out lest the
// processor take them for zeros.
bool sameUnderIdentity(const float* e, int rows) {
#if defined(__SSE2__)
    const __m128i exponent = _mm_set1_epi32(0x7F800000);
    const __m128i zero = _mm_setzero_si128();
    __m128i odd = zero;
    for (int r = 0; r < rows; ++r) {
        const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e + 4 * r));
        const __m128i bits = _mm_and_si128(row, exponent);
        odd = _mm_or_si128(odd, _mm_cmpeq_epi32(bits, exponent));
        // A zero exponent but +0.
        odd = _mm_or_si128(
            odd, _mm_andnot_si128(_mm_cmpeq_epi32(row, zero), _mm_cmpeq_epi32(bits, zero)));
    }
    return _mm_movemask_epi8(odd) == 0;
#else
    for (int i = 0; i < 4 * rows; ++i) {
        const uint32_t u = std::bit_cast<uint32_t>(e[i]);
        const uint32_t bits = u & 0x7F800000u;
        if (bits == 0x7F800000u || (bits == 0u && u != 0u))
            return false;
    }
    return true;
#endif
}

bool sameUnderIdentity(const oxCMatrix4d& m) {
    return sameUnderIdentity(&m.getElement(0, 0), 4);
}

} // namespace

// ---- matrices ----------------------------------------------------------------------------------

const oxCMatrix4d& oxCNode::calcMatrix() {
    const oxCVector3d* from[4] = {&translation, &rotation, &scale, &pivot};
    if (matrix_kept && sameBits(from, matrix_from)) {
        // The same matrix again: the box kept in the parent's frame was made under it.
        state = (state & ~kStateInverse) | kStateMatrix;
        noteCaches(kStateMatrix);
        return matrix;
    }
    matrix.combined(scale, rotation, pivot, translation);
    for (int i = 0; i < 4; ++i)
        matrix_from[i] = *from[i];
    matrix_kept = true;
    return matrixMade();
}

const oxCMatrix4d& oxCNode::matrixMade() {
    parent_frame_valid = false;
    matrix_identity = 0;
    state = (state & ~kStateInverse) | kStateMatrix;
    noteCaches(kStateMatrix);
    return matrix;
}

const oxCMatrix4d& oxCNode::getMatrix() {
    if (!(state & kStateMatrix))
        calcMatrix();
    return matrix;
}

const oxCMatrix4d& oxCNode::getInverse() {
    if (!(state & kStateInverse)) {
        getMatrix();
        inverse = matrix.inverse();
        state |= kStateInverse;
        noteCaches(kStateInverse);
    }
    return inverse;
}

void oxCNode::setMatrix(const oxCMatrix4d& m) {
    matrix = m;
    matrix_kept = false;
    parent_frame_valid = false;
    matrix_identity = 0;
    state = (state & ~kStateInverse) | kStateMatrix;
    noteCaches(kStateMatrix);
    // The world data of the node and its subtree derive from this matrix.
    dropCaches(0xFCu | kBoundsCached);
}

bool oxCNode::askIdentity() {
    getMatrix();
    if (!matrix_identity)
        matrix_identity = isIdentity(matrix) ? 2 : 1;
    return matrix_identity == 2;
}

void oxCNode::makeGlobalMatrix(oxCMatrix4d& g) {
    // The ancestors' local matrices, parent first: the same product whatever the ancestors' own
    // world caches hold.
    g = getMatrix();
    // sameUnderIdentity(g) while g is unchanged: -1 not yet asked.
    int plain = -1;
    for (oxCNode* a = parent; a; a = a->parent) {
        // Roots and holders of the identity are common: their product is g itself.
        if (a->holdsIdentity()) {
            if (plain < 0)
                plain = sameUnderIdentity(g);
            if (plain)
                continue;
        }
        g = a->matrix * g;
        plain = -1;
    }
}

const oxCMatrix4d& oxCNode::getGlobalMatrix() {
    if (!(state & kStateGlobalMatrix)) {
        makeGlobalMatrix(global_matrix);
        world_centre[0].kept = world_centre[1].kept = false;
        state |= kStateGlobalMatrix;
        noteCaches(kStateGlobalMatrix);
    }
    return global_matrix;
}

const oxCMatrix4d& oxCNode::getGlobalInverse() {
    if (!(state & kStateGlobalInverse)) {
        oxCMatrix4d g = getInverse();
        for (oxCNode* a = parent; a; a = a->parent)
            g = g * a->getInverse();
        global_inverse = g;
        state |= kStateGlobalInverse;
        noteCaches(kStateGlobalInverse);
    }
    return global_inverse;
}

void oxCNode::getRelativeMatrix(oxCMatrix4d& out, oxCNode* ancestor) {
    oxCMatrix4d g = getMatrix();
    for (oxCNode* a = parent; a && a != ancestor; a = a->parent)
        g = a->getMatrix() * g;
    out = g;
}

const oxCVector3d& oxCNode::calcPosition() {
    global_position = getGlobalMatrix().getTranslation();
    state |= kStateGlobalPosition;
    noteCaches(kStateGlobalPosition);
    return global_position;
}

const oxCVector3d& oxCNode::getDirection() {
    if (!(state & kStateGlobalDirection)) {
        const oxCMatrix4d& g = getGlobalMatrix();
        global_direction = g * oxCVector3d(0.0f, 0.0f, 1.0f) - g * oxCVector3d();
        global_direction.normalize();
        state |= kStateGlobalDirection;
        noteCaches(kStateGlobalDirection);
    }
    return global_direction;
}

const oxCVector3d& oxCNode::getUpVector() {
    if (!(state & kStateUpVector)) {
        const oxCMatrix4d& g = getGlobalMatrix();
        up_vector = g * oxCVector3d(0.0f, 1.0f, 0.0f) - g * oxCVector3d();
        up_vector.normalize();
        state |= kStateUpVector;
        noteCaches(kStateUpVector);
    }
    return up_vector;
}

// ---- setters ---------------------------------------------------------------------------------

void oxCNode::setTranslation(const oxCVector3d& v, oxTransformOp op) {
    if (options & OX_NODE_LOCK_TRANSLATION)
        return;
    const oxCVector3d old = translation;
    if (applyVector(translation, v, op) && translation != old)
        onTransformed();
}

void oxCNode::setTranslation(oxAxis axis, float value, oxTransformOp op) {
    if ((options & OX_NODE_LOCK_TRANSLATION) || !validAxis(axis))
        return;
    const oxCVector3d old = translation;
    if (applyComponent(translation[axis], value, op) && translation != old)
        onTransformed();
}

void oxCNode::setRotation(const oxCVector3d& v, oxTransformOp op) {
    if (options & OX_NODE_LOCK_ROTATION)
        return;
    wakeParent();
    if (inertial_damping > 0.0f) {
        // The rotation eases towards the required one in doTargeting.
        const oxCVector3d old = required_rotation;
        if (applyVector(required_rotation, v, op) && required_rotation != old)
            onTransformed();
        return;
    }
    const oxCVector3d old = rotation;
    if (!applyVector(rotation, v, op))
        return;
    if (lock_flags & OX_LOCK_X)
        rotation.x = old.x;
    if (lock_flags & OX_LOCK_Y)
        rotation.y = old.y;
    if (lock_flags & OX_LOCK_Z)
        rotation.z = old.z;
    if (rotation != old)
        onTransformed();
}

void oxCNode::changeRotation(oxAxis axis, float value, oxTransformOp op) {
    if ((options & OX_NODE_LOCK_ROTATION) || !validAxis(axis))
        return;
    wakeParent();
    oxCVector3d& target = inertial_damping > 0.0f ? required_rotation : rotation;
    const oxCVector3d old = target;
    if (applyComponent(target[axis], value, op) && target != old)
        onTransformed();
}

void oxCNode::changePitchAndRoll(float pitch, float roll) {
    if (options & OX_NODE_LOCK_ROTATION)
        return;
    wakeParent();
    oxCVector3d& target = inertial_damping > 0.0f ? required_rotation : rotation;
    bool moved = false;
    // Each as changeRotation sets it, the second asked after the first was set.
    if (!holdsRotation(OX_AXIS_X, pitch)) {
        const oxCVector3d old = target;
        target.x = pitch;
        moved = target != old;
    }
    if (!holdsRotation(OX_AXIS_Z, roll)) {
        const oxCVector3d old = target;
        target.z = roll;
        moved = target != old || moved;
    }
    if (moved)
        onTransformed();
}

void oxCNode::setScale(const oxCVector3d& v, oxTransformOp op) {
    const oxCVector3d old = scale;
    if (!applyVector(scale, v, op) || scale == old)
        return;
    invalidateOwnBounds();
    if (parent)
        parent->invalidateBoundingBox(false);
    onTransformed();
}

void oxCNode::setScale(oxAxis axis, float value, oxTransformOp op) {
    if (!validAxis(axis))
        return;
    const oxCVector3d old = scale;
    if (!applyComponent(scale[axis], value, op) || scale == old)
        return;
    invalidateOwnBounds();
    if (parent)
        parent->invalidateBoundingBox(false);
    onTransformed();
}

void oxCNode::setPivot(const oxCVector3d& v, oxTransformOp op) {
    const oxCVector3d old = pivot;
    if (applyVector(pivot, v, op) && pivot != old)
        onTransformed();
}

void oxCNode::setPivot(oxAxis axis, float value, oxTransformOp op) {
    if (!validAxis(axis))
        return;
    const oxCVector3d old = pivot;
    if (applyComponent(pivot[axis], value, op) && pivot != old)
        onTransformed();
}

void oxCNode::resetTransforms() {
    translation = rotation = required_rotation = pivot = oxCVector3d();
    scale = oxCVector3d(1.0f, 1.0f, 1.0f);
    wakeParent();
    onTransformed();
}

void oxCNode::setAltitude(float a) {
    altitude = a;
    clearOwnCaches();
}

oxCVector3d oxCNode::getPivot(oxTransformType type) const {
    switch (type) {
    case OX_TRANSFORM_POSITION:
        return pivot;
    case OX_TRANSFORM_ROTATION:
        return rotation;
    case OX_TRANSFORM_SCALE:
        return oxCVector3d(1.0f, 1.0f, 1.0f);
    default:
        return oxCVector3d();
    }
}

oxCVector3d oxCNode::getModel(oxTransformType type) const {
    switch (type) {
    case OX_TRANSFORM_POSITION:
        return translation;
    case OX_TRANSFORM_SCALE:
        return scale;
    default:
        return oxCVector3d();
    }
}

void oxCNode::setPivot(oxTransformType type, const oxCVector3d& v, oxTransformOp op) {
    if (type == OX_TRANSFORM_POSITION)
        setPivot(v, op);
    else if (type == OX_TRANSFORM_ROTATION)
        setRotation(v, op);
}

void oxCNode::setPivot(oxTransformType type, oxAxis axis, float value, oxTransformOp op) {
    if (type == OX_TRANSFORM_POSITION)
        setPivot(axis, value, op);
    else if (type == OX_TRANSFORM_ROTATION)
        setRotation(axis, value, op);
}

void oxCNode::setModel(oxTransformType type, const oxCVector3d& v, oxTransformOp op) {
    if (type == OX_TRANSFORM_POSITION)
        setTranslation(v, op);
    else if (type == OX_TRANSFORM_SCALE)
        setScale(v, op);
}

void oxCNode::setModel(oxTransformType type, oxAxis axis, float value, oxTransformOp op) {
    if (type == OX_TRANSFORM_POSITION)
        setTranslation(axis, value, op);
    else if (type == OX_TRANSFORM_SCALE)
        setScale(axis, value, op);
}

// ---- invalidation -------------------------------------------------------------------------------

void oxCNode::onTransformed() {
    state &= ~(kStateMatrix | kStateInverse);
    if (parent) {
        parent->invalidateOwnBounds();
        if (parent->parent)
            parent->parent->invalidateBoundingBox(false);
    }
    dropCaches(0xFCu | kBoundsCached);
}

void oxCNode::invalidateState(uint32_t bits) {
    const uint32_t below = (bits & kStateGlobalMatrix) ? bits | kBoundsCached : bits;
    if (!(subtree_caches & below))
        return;
    state &= ~bits;
    for (oxCNode* c = first_child; c; c = c->next)
        c->dropCaches(below);
    subtree_caches = (subtree_caches & ~below) | ownCaches();
}

void oxCNode::dropCaches(uint32_t bits) {
    if (!(subtree_caches & bits))
        return;
    state &= ~(bits & 0xFFu);
    if (bits & kWorldBoundsCached)
        global_bounds_valid = false;
    if (bits & kCollisionBoundsCached)
        collision_bounds_valid = false;
    for (oxCNode* c = first_child; c; c = c->next)
        c->dropCaches(bits);
    subtree_caches &= ~bits;
}

// ---- targeting ----------------------------------------------------------------------------------

void oxCNode::dropStaleLookups(oxCScene* s) {
    if (!s) {
        target = clipping_plane = nullptr;
    } else if (lookup_generation != s->getLookupChanges()) {
        target = clipping_plane = nullptr;
        lookup_generation = s->getLookupChanges();
    }
}

oxCNode* oxCNode::getTarget() {
    oxCScene* s = getScene();
    dropStaleLookups(s);
    if (!target && !target_name.isEmpty() && s)
        target = s->findNode(target_name);
    return target;
}

void oxCNode::setTarget(const oxCName& targetName) {
    target_name = targetName;
    has_target_name = !target_name.isEmpty();
    target = nullptr;
    clearOwnCaches();
    wakeUpdate();
}

oxCPlane* oxCNode::getClippingPlane() {
    oxCScene* s = getScene();
    dropStaleLookups(s);
    if (!clipping_plane && !clipping_plane_name.isEmpty() && s) {
        oxCNode* found = s->findNode(clipping_plane_name);
        if (found && found->getNodeType() == OX_NODE_TYPE_PLANE)
            clipping_plane = static_cast<oxCPlane*>(found);
    }
    return clipping_plane;
}

void oxCNode::setClippingPlane(const oxCName& planeName) {
    clipping_plane_name = planeName;
    clipping_plane = nullptr;
}

oxCVector3d oxCNode::getTargetingRotation(const oxCVector3d& worldPoint) {
    // The node's frame without its own rotation.
    oxCMatrix4d m;
    m.combined(scale, oxCVector3d(), oxCVector3d(), translation + pivot);
    for (oxCNode* a = parent; a; a = a->parent)
        m = a->getMatrix() * m;
    oxCVector3d v = m.inverse() * worldPoint;
    if (v.length() < 0.001f)
        return rotation;
    v.normalize();
    float first = 0.0f, second = 0.0f;
    v.toAngles(first, second);
    return oxCVector3d(first, second, 0.0f);
}

void oxCNode::doTargeting() {
    if (oxCNode* t = getTarget()) {
        const oxCVector3d point = t->getGlobalMatrix() * t->getBoundingBox().getCentre();
        setRotation(getTargetingRotation(point), OX_TRANSFORM_SET);
    }
    if (options & OX_NODE_AT_CAMERA) {
        oxCScene* s = getScene();
        oxCCamera* camera = s ? s->getCamera() : nullptr;
        if (camera && !(options & OX_NODE_LOCK_TRANSLATION)) {
            const oxCVector3d c = camera->getPosition();
            const oxCVector3d atCamera(c.x, c.y + altitude, c.z);
            if (atCamera != translation) {
                translation = atCamera;
                onTransformed();
            }
        }
    }
    if (inertial_damping > 0.0f) {
        const oxCVector3d old = rotation;
        for (unsigned i = 0; i < 3; ++i) {
            const double a = std::fmod(double(rotation[i]), 360.0);
            const double r = std::fmod(double(required_rotation[i]), 360.0);
            double delta = r - a;
            if (delta < -180.0)
                delta += 360.0;
            if (delta > 180.0)
                delta -= 360.0;
            rotation[i] = float(a + delta / double(inertial_damping));
        }
        if (rotation != old)
            onTransformed();
    }
}

// ---- ground placement ---------------------------------------------------------------------------

namespace {

// Deeper nodes are placed without a memo.
constexpr int kMemoAncestors = 4;

// Everything a placement reads, as raw words: equal words give the same answers bit for bit.
struct PlacementKey {
    // An ancestor takes a word, and sixteen more unless it is an identity.
    static constexpr int kWords = 64 + 17 * kMemoAncestors;
    // The first words, the translation: a node on the move differs in them.
    static constexpr int kLead = 3;
    uint32_t words[kWords];
    int count = 0;
};

// Writes a key's words as they lie in memory, a vector or a matrix at a time. The place to
// write is held here, apart from the key: a copy into the words could be taken to change the
// key's count, which would be read again after each.
class PlacementKeyWriter {
  public:
    explicit PlacementKeyWriter(PlacementKey& k) : key(k), at(k.words) {}
    // The count of the words written.
    void finish() { key.count = int(at - key.words); }

    void addBytes(const void* p, size_t n) {
        std::memcpy(at, p, n);
        at += n / sizeof(uint32_t);
    }
    void add(uint32_t u) { *at++ = u; }
    void add(uint64_t u) {
        add(uint32_t(u));
        add(uint32_t(u >> 32));
    }
    void add(float f) { addBytes(&f, sizeof f); }
    void add(const oxCVector3d& v) {
        static_assert(sizeof(oxCVector3d) == 3 * sizeof(float));
        addBytes(&v, sizeof v);
    }
    void add(const oxCMatrix4d& m) { addBytes(&m.getElement(0, 0), 16 * sizeof(float)); }
    // An ancestor's local matrix m, an identity or not (holdsIdentity). An identity's bits are
    // its zeros' signs, one word of them in place of sixteen words; a word of a flag first
    // tells the two forms apart.
    void addAncestor(const oxCMatrix4d& m, bool identity) {
        if (!identity) {
            add(uint32_t(0));
            add(m);
            return;
        }
        const float* e = &m.getElement(0, 0);
        uint32_t signs = 1u << 16;
#if defined(__SSE2__)
        for (int r = 0; r < 4; ++r)
            signs |= uint32_t(_mm_movemask_ps(_mm_loadu_ps(e + 4 * r))) << 4 * r;
#else
        for (int i = 0; i < 16; ++i)
            signs |= (std::bit_cast<uint32_t>(e[i]) >> 31) << i;
#endif
        add(signs);
    }

  private:
    PlacementKey& key;
    uint32_t* at;
};

} // namespace

// Laid out for the frame's look-up: both answers' counts, lead words and outputs lie in the
// first line, with which is newer, so that a node on the move reads that line alone; each
// answer's rest of the key starts on a line of its own, so that a node at rest reads the fewest.
struct alignas(64) oxCNode::GroundPlacement {
    struct Lead {
        int count = 0; // no key is empty: none matches before an answer is kept
        uint32_t words[PlacementKey::kLead];
    };
    // What a keyed working out gave.
    struct Answer {
        float pitch = 0.0f, roll = 0.0f, height = 0.0f;
    };
    // A key's words past the lead, in whole lines.
    static constexpr int kRest = (PlacementKey::kWords - PlacementKey::kLead + 15) / 16 * 16;
    // The last two: a node at rest may enter with two heights in turn, each placing it at the
    // other (the height it enters with changes the sums a rounding's worth).
    int newer = 0;
    Lead leads[2];
    Answer answers[2];
    alignas(64) uint32_t rests[2][kRest];
    // The local matrix at the end, made from the vectors whenever it had to be made again.
    oxCMatrix4d matrices[2];
    // The sines and cosines of the last local matrix made here.
    oxCTurnSines turn;
    // The ground's last normal under the node.
    oxCMap::NormalMemo normal;

    // The index of the answer kept for the key, or -1.
    int find(const PlacementKey& key) const {
        if (holds(newer, key))
            return newer;
        if (holds(newer ^ 1, key))
            return newer ^ 1;
        return -1;
    }
    // In place of the older answer.
    int keep(const PlacementKey& key) {
        newer ^= 1;
        Lead& l = leads[newer];
        const int lead = std::min(key.count, PlacementKey::kLead);
        l.count = key.count;
        std::memcpy(l.words, key.words, sizeof(uint32_t) * lead);
        std::memcpy(rests[newer], key.words + lead, sizeof(uint32_t) * (key.count - lead));
        return newer;
    }
    // Whether answer i was kept for the key.
    bool holds(int i, const PlacementKey& key) const {
        const Lead& l = leads[i];
        if (l.count != key.count)
            return false;
        const int lead = std::min(key.count, PlacementKey::kLead);
        for (int w = 0; w < lead; ++w)
            if (l.words[w] != key.words[w])
                return false;
        return std::memcmp(rests[i], key.words + lead, sizeof(uint32_t) * (key.count - lead)) == 0;
    }

    // The working out moves the node up or down last, after its local and world matrices were
    // made: only their translation column changes, which is all that is made again (the
    // columns of a product are made apart, so the others come out as they were).
    struct Lift {
        // The local y translation less translation.y, as combined adds them last; known only
        // while the node's matrix is the one made here.
        float offset = 0.0f;
        bool known = false;

        // Makes the node's local matrix as calcMatrix does, keeping the offset.
        void makeMatrix(oxCNode& n, oxCTurnSines& turn) {
            oxCVector3d level = n.translation;
            level.y = 0.0f;
            turn.set(n.rotation);
            n.matrix_kept = false;
            oxCombined(n.matrix, n.scale, turn, n.pivot, level);
            offset = n.matrix.getElement(1, 3); // offset + 0: the offset but for a zero's sign
            known = adds(n.translation.y);
            if (!known) {
                n.calcMatrix();
                return;
            }
            n.matrix.getElement(1, 3) = offset + n.translation.y;
            n.matrixMade();
        }
        // offset + y is offset + y as combined adds it: unless the offset is a zero of unknown
        // sign that y does not outweigh, or a NaN whose bits the order of the sum could choose.
        bool adds(float y) const { return offset != 0.0f ? std::isfinite(offset) : y != 0.0f; }
        // After translation.y alone changed since world was the node's world matrix: both
        // matrices made again, true; false when they could not be made here.
        bool lift(oxCNode& n, const oxCMatrix4d& world) {
            if (!known || !adds(n.translation.y))
                return false;
            n.matrix_kept = false;
            n.matrix.getElement(1, 3) = offset + n.translation.y;
            n.matrixMade();
            oxCVector4d column(n.matrix.getElement(0, 3), n.matrix.getElement(1, 3),
                               n.matrix.getElement(2, 3), n.matrix.getElement(3, 3));
            // Each ancestor's product, as getGlobalMatrix makes it, in its last column alone;
            // an identity's is the column itself when the column is same under it.
            for (oxCNode* a = n.parent; a; a = a->parent)
                if (!a->holdsIdentity() || !sameUnderIdentity(&column.x, 1))
                    column = a->matrix * column;
            n.global_matrix = world;
            for (int r = 0; r < 4; ++r)
                n.global_matrix.getElement(r, 3) = column[r];
            n.world_centre[0].kept = n.world_centre[1].kept = false;
            n.state |= kStateGlobalMatrix;
            n.noteCaches(kStateGlobalMatrix);
            return true;
        }
    };
};

void oxCNode::deleteGroundPlacement(GroundPlacement* p) {
    static_assert(offsetof(GroundPlacement, rests) == 64, "the look-up's first line is full");
    delete p;
}

void oxCNode::placeOnGround() {
    oxCScene* s = getScene();
    if (!s)
        return;
    oxCMap* map = s->getMap();
    const bool usable = map && map->isBuilt();
    const bool align = (options & OX_NODE_ALIGN_TO_GROUND) != 0;
    const bool onWater = (options & OX_NODE_ON_WATER) != 0;

    const oxNodeType type = getNodeType();
    const oxCBox3d box = type == OX_NODE_TYPE_GROUP ? getBoundingBox() : getOwnBoundingBox();

    // A node standing still meets the same state again: the answers are set again as they
    // were. A local matrix still held is keyed, not only its vectors: setMatrix can put any
    // there. Water and decks have no change count, so a node over them is always worked out.
    PlacementKey key;
    bool keyed = !(usable && (onWater || map->hasBridges()));
    if (keyed) {
        PlacementKeyWriter w(key);
        w.add(translation);
        w.add(rotation);
        w.add(scale);
        w.add(pivot);
        w.add(uint32_t(state & kStateMatrix));
        if (state & kStateMatrix)
            w.add(matrix);
        w.add(altitude);
        w.add(inertial_damping);
        w.add(options);
        w.add(uint32_t(type));
        w.add(box.getMin());
        w.add(box.getMax());
        w.add(uint32_t(usable));
        if (usable) {
            w.add(map->getSerial());
            w.add(map->getHeightChanges());
            w.add(map->getScale());
            w.add(map->getTranslation().y);
        }
        int depth = 0;
        for (oxCNode* a = parent; a && keyed; a = a->parent, ++depth) {
            keyed = depth < kMemoAncestors;
            if (keyed) {
                // Asked first: the asking makes the matrix when it is not made yet.
                const bool identity = a->holdsIdentity();
                w.addAncestor(a->matrix, identity);
            }
        }
        w.add(uint32_t(depth));
        w.finish();
    }
    GroundPlacement* memo = ground_placement;
    if (const int i = keyed && memo ? memo->find(key) : -1; i >= 0) {
        const GroundPlacement::Answer& kept = memo->answers[i];
        if (usable && align) {
            setPitchAndRoll(kept.pitch, kept.roll);
        }
        setTranslation(OX_AXIS_Y, kept.height, OX_TRANSFORM_SET);
        if (!(state & kStateMatrix)) {
            // Invalid here only when the working out made it again from these same vectors.
            matrix = memo->matrices[i];
            matrix_kept = false;
            matrixMade();
        }
        return;
    }

    // Held by every node placed here: a key, if any, is set at the end.
    if (!memo)
        memo = ground_placement = new GroundPlacement;
    const float parentY = parent ? parent->getPosition().y : 0.0f;

    bool onBridge = false;
    if (usable && map->hasBridges()) {
        const oxCVector3d c = getGlobalMatrix() * box.getCentre();
        const float h = map->getInterpolatedHeight(c.x, c.z, false);
        float deck = 0.0f;
        if (map->getBridgeHeight(c.x, c.z, deck) && (deck + h) / 2.0f < c.y)
            onBridge = true;
    }

    GroundPlacement::Lift lift;
    float pitchDegrees = 0.0f, rollDegrees = 0.0f;
    if (usable && align) {
        if (!(state & kStateMatrix))
            lift.makeMatrix(*this, memo->turn);
        // The world matrix before the new pitch and roll, not kept: setting them drops it but
        // for the few nodes whose tilt stays, which make it again below.
        oxCMatrix4d made;
        if (!(state & kStateGlobalMatrix))
            makeGlobalMatrix(made);
        const oxCMatrix4d& g = (state & kStateGlobalMatrix) ? global_matrix : made;
        const oxCVector3d w = g * pivot;
        oxCVector3d forward = g * oxCVector3d(0.0f, 0.0f, 1.0f) - w;
        oxCVector3d right = g * oxCVector3d(1.0f, 0.0f, 0.0f) - w;
        forward.normalize();
        right.normalize();
        const oxCVector3d n = map->getInterpolatedNormal(w.x, w.z, onBridge, memo->normal);
        const oxCVector3d a = right ^ n;
        const oxCVector3d e = forward ^ n;
        const double pitch =
            -std::atan2(double(a.y), std::sqrt(double(a.z) * a.z + double(a.x) * a.x));
        const double roll =
            -std::atan2(double(e.y), std::sqrt(double(e.z) * e.z + double(e.x) * e.x));
        pitchDegrees = oxRadToDeg(float(pitch));
        rollDegrees = oxRadToDeg(float(roll));
        setPitchAndRoll(pitchDegrees, rollDegrees);
    }

    if (!(state & kStateMatrix))
        lift.makeMatrix(*this, memo->turn);
    const oxCMatrix4d& g = getGlobalMatrix();
    const oxCVector3d w = g * pivot;
    oxCVector3d corners[8];
    g.transformBox(box.getMin(), box.getMax(), corners);
    float low = corners[0].y;
    for (const oxCVector3d& c : corners)
        if (c.y < low)
            low = c.y;

    // The water over the ground at (x, z), when the node floats.
    auto surfaceAt = [&](float x, float z, float ground) {
        if (onWater) {
            const float water = map->getInterpolatedWaterHeight(x, z);
            if (water > ground)
                ground = water;
        }
        return ground;
    };

    float y;
    if (usable && align) {
        float ground[8];
        // Water stands over the ground in steps, which the corners' proof knows nothing of.
        unsigned held = 0xFFu;
        if (onWater)
            map->getInterpolatedHeights(corners, 8, onBridge, ground);
        else
            held = map->getCornerHeights(corners, onBridge, ground);
        float lowest = 0.0f;
        for (int i = 0; i < 8; ++i) {
            if (!(held >> i & 1u))
                continue;
            const float d = corners[i].y - surfaceAt(corners[i].x, corners[i].z, ground[i]);
            if (i == 0 || d < lowest)
                lowest = d;
        }
        y = w.y - lowest + altitude;
    } else if (usable) {
        y = w.y - low + altitude +
            surfaceAt(w.x, w.z, map->getInterpolatedHeight(w.x, w.z, onBridge));
    } else {
        y = w.y - low + altitude;
    }
    const float height = y - parentY;
    const oxCMatrix4d world = g;
    setTranslation(OX_AXIS_Y, height, OX_TRANSFORM_SET);
    if (!(state & kStateMatrix) && !lift.lift(*this, world))
        getMatrix();
    if (keyed) {
        const int i = memo->keep(key);
        memo->answers[i] = {pitchDegrees, rollDegrees, height};
        memo->matrices[i] = matrix;
    }
}
