// oxCScene: collision detection. The registered objects and targets are sorted into a quad tree
// over the ground plane; in each leaf every (object, target) pair whose masks share a bit is
// tested with the shapes of their collision methods, and each contact goes to the host's node
// collision callback once per pass.
#include "oxscene.h"

#include "oxcallbackqueue.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "oxlockstep.h"

namespace {

// Corner triples of the six box faces; each triple's normal points out of the box.
constexpr int kFaces[6][3] = {{0, 1, 5}, {1, 2, 6}, {2, 3, 7}, {3, 0, 4}, {4, 5, 6}, {0, 3, 2}};

struct FacePlane {
    oxCVector3d normal;
    float offset; // normal . (a point of the face)
};

// The normal of each face is that of normalOf3Points over the triple, normalised exactly: the
// library's fast normalisation is off by a few millionths, which would make a sphere that just
// touches a face from outside count as colliding.
void facePlanes(const oxNodeCollisionBounds& box, FacePlane out[6]) {
    for (int f = 0; f < 6; ++f) {
        const oxCVector3d& p = box.corners[kFaces[f][0]];
        const oxCVector3d n = (p - box.corners[kFaces[f][1]]) ^
                              (box.corners[kFaces[f][2]] - box.corners[kFaces[f][1]]);
        const double length = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
        out[f].normal = length > 0.0 ? n * float(1.0 / length) : n;
        out[f].offset = out[f].normal * p;
    }
}

// The quick rejection of every shape test: the two unscaled bounding spheres apart.
bool outerSpheresApart(const oxNodeCollisionBounds& a, const oxNodeCollisionBounds& b) {
    const float reach = a.radius + b.radius;
    return !(reach * reach > (a.centre - b.centre).lengthSquared());
}

// A corner of the box is on the inner side of the plane.
bool anyCornerInside(const oxNodeCollisionBounds& box, const FacePlane& plane) {
    for (const oxCVector3d& c : box.corners)
        if (plane.normal * c - plane.offset < 0.0f)
            return true;
    return false;
}

double distance(const oxCVector3d& a, const oxCVector3d& b) {
    const double x = double(a.x) - b.x, y = double(a.y) - b.y, z = double(a.z) - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// The box by which a node is sorted into cells: its world box (swept along its path for the
// moving shapes), grown to hold the cube of its collision radius around the centre (and the
// previous centre for the moving shapes). Every shape test needs the two nodes' cubes to meet
// (the sphere and box tests by their outer spheres, the moving shapes by a point of their
// path), so a pair that collides always shares a cell; the world box alone can be smaller than
// a node's scaled sphere, and a pair across a midline was then never tested. Only its ground
// extent is kept, each axis's limits growing as oxCBox3d's do.
oxCScene::collisionEntry cellEntry(oxCNode* node) {
    const oxCBox3d world = node->getGlobalBoundingBox(false);
    const oxCollisionMethod method = node->getCollisionMethod();
    const bool moving = method == OX_COLLISION_CYLINDER || method == OX_COLLISION_LINE;
    const oxNodeCollisionBounds& b = node->getCollisionBounds();
    const float reach = std::fmax(b.radius, b.scaledRadius);
    float limits[2][2];
    for (int k = 0; k < 2; ++k) {
        const int axis = 2 * k; // x, then z
        bool made = !world.isEmpty();
        float low = world.getMin()[axis], high = world.getMax()[axis];
        const auto add = [&](float l, float h) {
            if (!made) {
                low = l;
                high = h;
                made = true;
                return;
            }
            if (l < low)
                low = l;
            if (h > high)
                high = h;
        };
        // A cube's limits in order, as a box sorts them.
        const auto addCube = [&](float centre) {
            const float l = centre - reach, h = centre + reach;
            if (l > h)
                add(h, l);
            else
                add(l, h);
        };
        if (moving && made) {
            const float offset = b.previousCentre[axis] - b.centre[axis];
            add(low + offset, high + offset);
        }
        addCube(b.centre[axis]);
        if (moving)
            addCube(b.previousCentre[axis]);
        limits[k][0] = low;
        limits[k][1] = high;
    }
    return {node, limits[0][0], limits[0][1], limits[1][0], limits[1][1]};
}

// What groundApart needs of a node, made once a walk.
struct Ground {
    // The ground extent of its cell box.
    float minX, maxX, minZ, maxZ;
    // The size of the numbers of its cell box and of the heights of its centres (which the box
    // does not hold), for its share of the rounding. NaN for a node whose pairs are always
    // tested: a line, a negative scaled radius (it reaches beyond the cube) or bounds to be made
    // again, which only the test makes.
    float size;
    // The largest size of a pair's numbers for which the cylinder's test rounds finely enough:
    // the distance from its segment is worked out over the segment's length, and a move of a
    // hair leaves only rounding (an area rounded to 0 finds a contact however far).
    float within;
};

Ground ground(const oxCScene::collisionEntry& e) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    Ground g{e.minX, e.maxX, e.minZ, e.maxZ, kNaN, kNaN};
    oxCNode* n = e.node;
    const oxCollisionMethod method = n->getCollisionMethod();
    if (!n->isCollisionBoundsValid() || method == OX_COLLISION_LINE)
        return g;
    const oxNodeCollisionBounds& b = n->getCollisionBounds();
    if (!(b.scaledRadius >= 0.0f))
        return g;
    g.size = std::fabs(e.minX) + std::fabs(e.maxX) + std::fabs(e.minZ) + std::fabs(e.maxZ) +
             std::fabs(b.centre.y) + std::fabs(b.previousCentre.y);
    g.within = std::numeric_limits<float>::infinity();
    if (method == OX_COLLISION_CYLINDER) {
        const oxCVector3d move = b.centre - b.previousCentre;
        const float length =
            std::fmax(std::fabs(move.x), std::fmax(std::fabs(move.y), std::fabs(move.z)));
        if (length != 0.0f)
            g.within = length * 0x1p20f;
    }
    return g;
}

// Whether the pair's cell boxes are so far apart on the ground that its shape test cannot find a
// contact. Every shape test but the line's needs the two nodes' cubes to meet (see cellEntry), up
// to its rounding, which grows with the size of the numbers: the gap must outweigh that by far.
// A size that is not finite (nor a gap) lets no pair pass by. The first node's numbers one by
// one and without branches, as anyOfFourMeets takes its steps for four objects at once.
bool groundApart(float aMinX, float aMaxX, float aMinZ, float aMaxZ, float aSize, float aWithin,
                 const Ground& b) {
    float gap = b.minX - aMaxX;
    for (const float g : {aMinX - b.maxX, b.minZ - aMaxZ, aMinZ - b.maxZ})
        gap = g > gap ? g : gap;
    const float size = aSize + b.size;
    return (gap > size * 0x1p-12f) & (size <= aWithin) & (size <= b.within);
}

bool groundApart(const Ground& a, const Ground& b) {
    return groundApart(a.minX, a.maxX, a.minZ, a.maxZ, a.size, a.within, b);
}

// The fields of the objects' grounds, an array each, and their masks, in blocks of four: the
// last block is filled up with objects of no mask bit, which meet nothing.
enum GroundField { kMinX, kMaxX, kMinZ, kMaxZ, kSize, kWithin, kGroundFields };

// Whether any of the four objects from i shares a mask bit with the target and is not apart from
// it on the ground: groundApart's operations in its order, four at once, so its answers.
bool anyOfFourMeets(const float* const (&fields)[kGroundFields], const uint32_t* masks, size_t i,
                    const Ground& b, uint32_t mask) {
#if defined(__SSE2__)
    const auto field = [&](GroundField f) { return _mm_loadu_ps(fields[f] + i); };
    // maxps(g, gap) is g > gap ? g : gap, as groundApart takes the largest gap.
    __m128 gap = _mm_sub_ps(_mm_set1_ps(b.minX), field(kMaxX));
    gap = _mm_max_ps(_mm_sub_ps(field(kMinX), _mm_set1_ps(b.maxX)), gap);
    gap = _mm_max_ps(_mm_sub_ps(_mm_set1_ps(b.minZ), field(kMaxZ)), gap);
    gap = _mm_max_ps(_mm_sub_ps(field(kMinZ), _mm_set1_ps(b.maxZ)), gap);
    const __m128 size = _mm_add_ps(field(kSize), _mm_set1_ps(b.size));
    const __m128 apart =
        _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(gap, _mm_mul_ps(size, _mm_set1_ps(0x1p-12f))),
                              _mm_cmple_ps(size, field(kWithin))),
                   _mm_cmple_ps(size, _mm_set1_ps(b.within)));
    const __m128i shared =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + i)),
                      _mm_set1_epi32(int32_t(mask)));
    const __m128 passes =
        _mm_or_ps(apart, _mm_castsi128_ps(_mm_cmpeq_epi32(shared, _mm_setzero_si128())));
    return _mm_movemask_ps(passes) != 0xF;
#else
    int met = 0;
    for (size_t k = i; k < i + 4; ++k)
        met |= int((masks[k] & mask) != 0) &
               int(!groundApart(fields[kMinX][k], fields[kMaxX][k], fields[kMinZ][k],
                                fields[kMaxZ][k], fields[kSize][k], fields[kWithin][k], b));
    return met != 0;
#endif
}

// Within a pass, with every node's bounds made, nothing that the walk reads changes (only the
// test of a node whose bounds are to be made again makes anything, and the calls wait): a target
// that every object passes by as a leaf would (no shared mask bit, or apart on the ground) is
// never tested, whatever cells it shares, and the walk need not carry it. Most targets stand far
// from the few objects of a frame. (A node's pair with itself counts as met: keeping a target
// changes nothing.) Past some dozens of objects the cells sort a target for less than checking
// it against every object.
void keepTargetsMet(const oxCList<oxCScene::collisionEntry>& objects,
                    oxCList<oxCScene::collisionEntry>& targets) {
    constexpr int kMostObjects = 64;
    if (objects.count > kMostObjects)
        return;
    for (const oxCList<oxCScene::collisionEntry>* list : {&objects, &std::as_const(targets)})
        for (int i = 0; i < list->count; ++i)
            if (!(*list)[i].node->isCollisionBoundsValid())
                return;
    static thread_local std::vector<float> storage[kGroundFields];
    static thread_local std::vector<uint32_t> maskStorage;
    const size_t n = size_t(objects.count);
    const size_t padded = (n + 3) / 4 * 4;
    const float* fields[kGroundFields];
    float* out[kGroundFields];
    for (int f = 0; f < kGroundFields; ++f) {
        storage[f].assign(padded, 0.0f);
        fields[f] = out[f] = storage[f].data();
    }
    maskStorage.assign(padded, 0u);
    uint32_t* masks = maskStorage.data();
    for (size_t i = 0; i < n; ++i) {
        const Ground g = ground(objects[int(i)]);
        const float values[kGroundFields] = {g.minX, g.maxX, g.minZ, g.maxZ, g.size, g.within};
        for (int f = 0; f < kGroundFields; ++f)
            out[f][i] = values[f];
        masks[i] = objects[int(i)].node->getCollisionObjectMask();
    }
    int kept = 0;
    for (int j = 0; j < targets.count; ++j) {
        const Ground target = ground(targets[j]);
        const uint32_t mask = targets[j].node->getCollisionTargetMask();
        bool met = false;
        for (size_t i = 0; i < padded && !met; i += 4)
            met = anyOfFourMeets(fields, masks, i, target, mask);
        if (met)
            targets[kept++] = targets[j];
    }
    targets.count = kept;
}

} // namespace

void oxCScene::collisionDetection() {
    const oxNodeCollisionCallback callback = getCollisionCallback();
    if (!callback || collision_objects.count == 0 || collision_targets.count == 0)
        return;
    for (int i = 0; i < collision_objects.count; ++i)
        collision_objects[i]->collision_contacts.count = 0;
    // The pass works on a copy: a callback that changes masks changes the scene's lists at once,
    // but not the cells being walked.
    for (int k = 0; k < 2; ++k) {
        const oxCList<oxCNode*>& from = k == 0 ? collision_objects : collision_targets;
        collision_root[k].count = 0;
        if (from.count > collision_root[k].capacity)
            collision_root[k].reserve(from.count);
        for (int i = 0; i < from.count; ++i)
            collision_root[k].add(cellEntry(from[i]));
    }
    if (oxCCallbackQueue::inPass())
        keepTargetsMet(collision_root[0], collision_root[1]);
    collisionQuadTree(-64.0f, -64.0f, 64.0f, 64.0f, collision_root[0], collision_root[1], 0);
}

void oxCScene::collisionQuadTree(float minX, float minZ, float maxX, float maxZ,
                                 oxCList<collisionEntry>& objects, oxCList<collisionEntry>& targets,
                                 int depth) {
    if (objects.count == 0 || targets.count == 0)
        return;
    if (depth < 0)
        depth = 0;
    if (objects.count <= 4 || depth >= kCollisionDepth) {
        // Within a pass the callbacks wait, so nothing that the walk reaches changes: each
        // node's scale is made once (and no other walk comes in between to take the list).
        // Outside one, every pair is tested as it comes.
        const bool still = oxCCallbackQueue::inPass();
        static thread_local std::vector<Ground> targetGrounds;
        if (still) {
            targetGrounds.resize(size_t(targets.count));
            for (int j = 0; j < targets.count; ++j)
                targetGrounds[size_t(j)] = ground(targets[j]);
        }
        for (int i = 0; i < objects.count; ++i) {
            oxCNode* object = objects[i].node;
            const Ground objectGround = still ? ground(objects[i]) : Ground{};
            for (int j = 0; j < targets.count; ++j) {
                oxCNode* target = targets[j].node;
                if (object == target)
                    continue;
                if ((target->collision_target_mask & object->collision_object_mask) == 0)
                    continue;
                if (still && groundApart(objectGround, targetGrounds[size_t(j)]))
                    continue;
                // A pair that straddles several cells has been tested in the first of them.
                if (object->collision_contacts.find(target) >= 0)
                    continue;
                collisionTest(object, target);
            }
        }
        return;
    }

    const float midX = (minX + maxX) / 2.0f;
    const float midZ = (minZ + maxZ) / 2.0f;
    // The child cells' lists of this depth: cells of one depth are built and consumed before a
    // sibling cell builds its own, so one set per depth serves the whole walk.
    oxCList<collisionEntry>* cellObjects = collision_cells[depth];
    oxCList<collisionEntry>* cellTargets = collision_cells[depth] + 4;
    for (int c = 0; c < 4; ++c)
        cellObjects[c].count = cellTargets[c].count = 0;

    // Each entry goes into the cells its box reaches, of those wanted (with room for all made
    // first). A cell without objects returns at once: its targets are not sorted in.
    auto distribute = [&](const oxCList<collisionEntry>& from, oxCList<collisionEntry>* into,
                          const bool(&wanted)[4]) {
        collisionEntry* out[4];
        int n[4] = {0, 0, 0, 0};
        for (int c = 0; c < 4; ++c) {
            if (wanted[c] && into[c].capacity < from.count)
                into[c].reserve(from.count);
            out[c] = into[c].items;
        }
        for (int i = 0; i < from.count; ++i) {
            const collisionEntry& node = from[i];
            const bool lowX = node.minX <= midX;
            const bool highX = node.maxX >= midX;
            const bool lowZ = node.minZ <= midZ;
            const bool highZ = node.maxZ >= midZ;
            if (lowX && lowZ && wanted[0])
                out[0][n[0]++] = node;
            if (highX && lowZ && wanted[1])
                out[1][n[1]++] = node;
            if (lowX && highZ && wanted[2])
                out[2][n[2]++] = node;
            if (highX && highZ && wanted[3])
                out[3][n[3]++] = node;
        }
        for (int c = 0; c < 4; ++c)
            into[c].count = n[c];
    };
    const bool every[4] = {true, true, true, true};
    distribute(objects, cellObjects, every);
    const bool withObjects[4] = {cellObjects[0].count > 0, cellObjects[1].count > 0,
                                 cellObjects[2].count > 0, cellObjects[3].count > 0};
    distribute(targets, cellTargets, withObjects);

    collisionQuadTree(minX, minZ, midX, midZ, cellObjects[0], cellTargets[0], depth + 1);
    collisionQuadTree(midX, minZ, maxX, midZ, cellObjects[1], cellTargets[1], depth + 1);
    collisionQuadTree(minX, midZ, midX, maxZ, cellObjects[2], cellTargets[2], depth + 1);
    collisionQuadTree(midX, midZ, maxX, maxZ, cellObjects[3], cellTargets[3], depth + 1);
}

void oxCScene::collisionTest(oxCNode* object, oxCNode* target) {
    const oxNodeCollisionBounds& b1 = object->getCollisionBounds();
    const oxNodeCollisionBounds& b2 = target->getCollisionBounds();
    bool hit = false;
    switch (object->getCollisionMethod() * 4 + target->getCollisionMethod()) {
    case OX_COLLISION_SPHERE * 4 + OX_COLLISION_SPHERE:
        hit = sphereSphereTest(b1, b2);
        break;
    case OX_COLLISION_SPHERE * 4 + OX_COLLISION_BOX:
        hit = sphereBoxTest(b1, b2);
        break;
    case OX_COLLISION_SPHERE * 4 + OX_COLLISION_CYLINDER:
        hit = sphereCylinderTest(b1, b2);
        break;
    case OX_COLLISION_BOX * 4 + OX_COLLISION_SPHERE:
        hit = sphereBoxTest(b2, b1);
        break;
    case OX_COLLISION_BOX * 4 + OX_COLLISION_BOX:
        hit = boxBoxTest(b1, b2);
        break;
    case OX_COLLISION_BOX * 4 + OX_COLLISION_LINE:
        hit = boxLineTest(b1, b2);
        break;
    case OX_COLLISION_CYLINDER * 4 + OX_COLLISION_SPHERE:
        hit = sphereCylinderTest(b2, b1);
        break;
    case OX_COLLISION_LINE * 4 + OX_COLLISION_BOX:
        hit = boxLineTest(b2, b1);
        break;
    default: // the other pairs of shapes never collide
        break;
    }
    if (!hit)
        return;
    object->collision_contacts.add(target);
    // Made after the update, unless either node has left the scene by then.
    if (oxNodeCollisionCallback callback = getCollisionCallback())
        oxCCallbackQueue::raise(
            [callback, object, target] { callback(OX_COLLISION_MESSAGE_CONTACT, object, target); },
            object, target);
}

// ---- shape tests --------------------------------------------------------------------------------

bool oxCScene::sphereSphereTest(const oxNodeCollisionBounds& a, const oxNodeCollisionBounds& b) {
    const float reach = a.scaledRadius + b.scaledRadius;
    return (a.centre - b.centre).lengthSquared() < reach * reach;
}

bool oxCScene::sphereBoxTest(const oxNodeCollisionBounds& sphere,
                             const oxNodeCollisionBounds& box) {
    if (outerSpheresApart(sphere, box))
        return false;
    FacePlane planes[6];
    facePlanes(box, planes);
    for (const FacePlane& plane : planes)
        if (plane.normal * sphere.centre - plane.offset >= sphere.scaledRadius)
            return false;
    return true;
}

bool oxCScene::sphereCylinderTest(const oxNodeCollisionBounds& sphere,
                                  const oxNodeCollisionBounds& cylinder) {
    const oxCVector3d& p = sphere.centre;
    const oxCVector3d& a = cylinder.centre;
    const oxCVector3d& b = cylinder.previousCentre;
    const double reach = double(sphere.scaledRadius) + double(cylinder.scaledRadius);
    const double o = distance(b, p);
    const double u = distance(a, p);
    const double l = distance(b, a);
    if (l == 0.0) {
        if (o >= reach)
            return false;
    } else {
        // The distance of P from the line AB, from the triangle's area (Heron).
        const double s = (o + u + l) / 2.0;
        const double q = s * (s - o) * (s - u) * (s - l);
        const double area = q > 0.0 ? std::sqrt(q) : 0.0;
        if (2.0 * area / l >= reach)
            return false;
    }
    const oxCVector3d axis = b - a;
    if ((a - p) * axis > 0.0f) // P lies beyond A
        return u < reach;
    if ((b - p) * axis >= 0.0f) // P lies between A and B
        return true;
    return o < reach; // P lies beyond B
}

bool oxCScene::boxBoxTest(const oxNodeCollisionBounds& a, const oxNodeCollisionBounds& b) {
    if (outerSpheresApart(a, b))
        return false;
    FacePlane planes[6];
    facePlanes(b, planes);
    for (const FacePlane& plane : planes)
        if (!anyCornerInside(a, plane))
            return false;
    facePlanes(a, planes);
    for (const FacePlane& plane : planes)
        if (!anyCornerInside(b, plane))
            return false;
    return true;
}

bool oxCScene::boxLineTest(const oxNodeCollisionBounds& box, const oxNodeCollisionBounds& line) {
    oxCVector3d s = line.centre;
    oxCVector3d e = line.previousCentre;
    FacePlane planes[6];
    facePlanes(box, planes);
    for (const FacePlane& plane : planes) {
        const float f = plane.normal * s - plane.offset;
        const float g = plane.normal * e - plane.offset;
        if (f >= 0.0f && g >= 0.0f)
            return false; // the whole segment is outside this face
        if (f < 0.0f && g >= 0.0f)
            e = s + (e - s) * (f / (f - g));
        else if (f >= 0.0f && g < 0.0f)
            s = s + (e - s) * (f / (f - g));
    }
    return true;
}
