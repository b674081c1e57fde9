// oxCNodePicker: the point and rectangle searches and their walk through the scene.
#include "oxnodepicker.h"

#include "oxcamera.h"
#include "oxscene.h"
#include "oxviewport.h"

#include <algorithm>

namespace {

// Finds scene nodes under a screen point or within a screen rectangle, as seen through a camera.
// initialize must come first with both a viewport and a camera, since it supplies the scene the
// searches need. A search prepares a ray or four side planes, then startWalk and findNext step the
// iterator over the scene, filter by type mask and pickable option, and run the geometric test.
// Later findNext calls reuse the stored geometry and mode.
constexpr uint64_t kAllTypes = ~uint64_t(0);

uint64_t typeBit(oxNodeType t) {
    // Shifting by a negative count or by 64 and more is undefined, so types outside 0 to 63 get no
    // bit, and wanted refuses them even with a full mask.
    return (t >= 0 && t < 64) ? uint64_t(1) << t : 0;
}

} // namespace

void oxCNodePicker::initialize(oxCViewport* v, oxCCamera* c) {
    type_mask = kAllTypes;
    viewport = v;
    camera = c;
    mode = MODE_NONE;
    scene = nullptr;
    if (!viewport || !camera)
        return;
    // The viewport receives the camera's view only here, while searches read the camera position
    // afresh; after moving the camera, call initialize again so that the two agree.
    scene = camera->getScene();
    camera->copyToViewport(viewport);
    viewport->setViewMatrix(camera->getGlobalInverse());
    viewport->resetWorldMatrix();
}

void oxCNodePicker::setNodeType(oxNodeType t) {
    type_mask = t == OX_NODE_TYPE_ANY ? kAllTypes : typeBit(t);
}

void oxCNodePicker::addNodeType(oxNodeType t) {
    // Adding to the full mask left by initialize changes nothing, so narrow it with setNodeType
    // first: type 3 gives mask 8, and adding type 5 gives 40.
    type_mask = t == OX_NODE_TYPE_ANY ? kAllTypes : (type_mask | typeBit(t));
}

bool oxCNodePicker::wanted(oxNodeType t) const {
    return (type_mask & typeBit(t)) != 0;
}

oxCNode* oxCNodePicker::startWalk() {
    iterator.setRootNode(scene);
    // Null tells findNext to begin with findFirst instead of continuing an earlier walk.
    current = nullptr;
    return findNext();
}

oxCNode* oxCNodePicker::findNodeAtPoint(int x, int y) {
    if (!viewport || !camera || !scene)
        return nullptr;
    point[0] = x;
    point[1] = y;
    mode = MODE_POINT;
    ray_origin = camera->getPosition();
    oxCVector3d p;
    viewport->screenToWorld(float(x), float(y), &p);
    ray_direction = p - ray_origin;
    ray_direction.normalize(); // a zero vector stays as it is
    return startWalk();
}

oxCNode* oxCNodePicker::findNodeInBox(int x0, int y0, int x1, int y1, bool wholeBox) {
    if (!viewport || !camera || !scene)
        return nullptr;
    mode = MODE_BOX;
    // The corners may come in any order: (200, 50) and (100, 150) become 100, 50, 200, 150.
    rectangle[0] = std::min(x0, x1);
    rectangle[1] = std::min(y0, y1);
    rectangle[2] = std::max(x0, x1);
    rectangle[3] = std::max(y0, y1);
    whole = wholeBox;
    oxCVector3d a, b, c, d;
    viewport->getScreenCornerRays(float(rectangle[0]), float(rectangle[1]), float(rectangle[2]),
                                  float(rectangle[3]), &a, &b, &c, &d);
    apex = camera->getPosition();
    // The order of the points sets which way a normal faces. inside takes a negative dot product
    // as outside, so swapping two points would turn that side's test around.
    side_normals[0].normalOf3Points(apex, c, a); // left
    side_normals[1].normalOf3Points(apex, b, d); // right
    side_normals[2].normalOf3Points(apex, a, b); // the smaller y
    side_normals[3].normalOf3Points(apex, d, c); // the larger y
    return startWalk();
}

bool oxCNodePicker::inside(const oxCVector3d& p) const {
    const oxCVector3d r = p - apex;
    for (const oxCVector3d& n : side_normals)
        if (r.x * n.x + r.y * n.y + r.z * n.z < 0.0f)
            return false;
    return true;
}

bool oxCNodePicker::contains(const oxCBox3d& box) const {
    const oxCVector3d& lo = box.getMin();
    const oxCVector3d& hi = box.getMax();
    int in = 0;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner: i = 5 takes hi.x, lo.y and hi.z.
        const oxCVector3d corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y,
                                 (i & 4) ? hi.z : lo.z);
        if (inside(corner))
            ++in;
        else if (whole)
            return false;
    }
    return whole ? in == 8 : in > 0;
}

oxCNode* oxCNodePicker::findNext() {
    if (mode == MODE_NONE)
        return nullptr;
    oxCScene* s = static_cast<oxCScene*>(scene);
    for (;;) {
        current = current ? iterator.findNext() : iterator.findFirst(OX_NODE_TYPE_ANY);
        if (!current) {
            // With current null, another call would start the walk over; clearing the mode ends
            // the search instead.
            mode = MODE_NONE;
            return nullptr;
        }
        if (current == scene || current == s->getCamera())
            continue;
        // A node refused here is only passed over itself; the walk still goes down to its
        // children.
        if (!wanted(current->getNodeType()) || !current->getOption(OX_NODE_PICKABLE))
            continue;
        if (mode == MODE_POINT) {
            if (current->hitTest(ray_origin, ray_direction, side, edge, part, distance,
                                 intersection, true))
                return current;
        } else if (contains(current->getGlobalBoundingBox(false))) {
            return current;
        }
    }
}
