// oxCCamera: settings with their clamps, projection onto a viewport, world-to-screen and
// screen-to-ground, orbiting the target, the marker mesh and the camera block of the scripts.
#include "oxcamera.h"

#include "oxkeywords.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxmeshbuilder.h"
#include "oxnodeblock.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxscriptblock.h"
#include "oxviewport.h"

#include <cmath>
#include <cstdint>

// Turns a camera's settings into a projection and a view, and draws a wire marker for cameras that
// the scene is not looking through. The setters keep the settings in range and the script reader
// goes through them, so copyToViewport can divide by the zoom and the tangent without meeting
// zero. worldToScreen loads the viewport before it projects, while screenToXZPlane works with what
// the viewport already holds. The marker meshes are static and shared: the two pointers below
// refer to one mesh once createDummyMeshes has succeeded.
oxCMesh* oxCCamera::perspective_mesh = nullptr;
oxCMesh* oxCCamera::parallel_mesh = nullptr;
bool oxCCamera::dummies_created = false;

namespace {

// Reading and writing share this table, so a flag listed here works in both directions.
// OX_CAMERA_OWN_WORLD is stored under the keyword oxID_MODULATE; another keyword would no longer
// match scripts already written.
const oxblock::FlagSymbol kOptionSymbols[] = {{OX_CAMERA_INVISIBLE, oxID_INVISIBLE},
                                              {OX_CAMERA_ORBIT, oxID_ORBIT},
                                              {OX_CAMERA_OWN_WORLD, oxID_MODULATE}};

// A screen coordinate truncated toward zero, kept inside int's range.
int screenInt(float v) {
    // The negated test also catches NaN, which gives 0. The float 2147483647.0f is really
    // 2147483648, so the later test with >= stops the first value whose conversion to int would be
    // undefined. In between, -3.7 becomes -3.
    if (!(v > -2147483648.0f))
        return v != v ? 0 : INT32_MIN;
    if (v >= 2147483647.0f)
        return INT32_MAX;
    return int(v);
}

} // namespace

oxCCamera::oxCCamera() {
    setZoom(1.0f);
    setFieldOfView(90.0f);
    setNearZ(1.0f);
    setFarZ(100.0f);
}

oxCCamera::oxCCamera(const oxCCamera& other)
    : oxCNode(other), field_of_view(other.field_of_view), zoom(other.zoom), near_z(other.near_z),
      far_z(other.far_z), type(other.type), orbit_distance(other.orbit_distance),
      flags(other.flags) {}

oxCCamera::~oxCCamera() {
    // Done while the camera is still whole, so that a scene which has it selected is not left with
    // a pointer to a deleted node.
    oxCScene::forgetCamera(this);
    deleteChildren();
}

// ---- settings ----------------------------------------------------------------------------------

void oxCCamera::setFieldOfView(float degrees) {
    // Written as a negated comparison so that NaN ends up at the lower limit instead of slipping
    // past both tests; setZoom does the same.
    if (!(degrees >= 1.0f))
        degrees = 1.0f;
    else if (degrees > 90.0f)
        degrees = 90.0f;
    field_of_view = degrees;
}

void oxCCamera::setZoom(float z) {
    if (!(z >= 0.01f))
        z = 0.01f;
    else if (z > 100.0f)
        z = 100.0f;
    zoom = z;
}

// Keeps far_z at or above near_z: with far at 100, a near of 150 moves both to 150. NaN becomes 1.
void oxCCamera::setNearZ(float z) {
    near_z = z >= 1.0f ? z : 1.0f;
    if (!(far_z >= near_z))
        far_z = near_z;
}

void oxCCamera::setFarZ(float z) {
    far_z = z >= near_z ? z : near_z;
}

void oxCCamera::setOrbitDistance(float d) {
    orbit_distance = d >= 0.1f ? d : 0.1f;
}

// ---- views -------------------------------------------------------------------------------------

void oxCCamera::observe(oxCNode* node, oxCameraObserveMode mode, float distance) {
    if (!node || mode != OX_OBSERVE_ALONG_HEADING)
        return;
    // Only the position changes; the rotation stays. With direction (0, 0, 1), distance 10 and the
    // node at (0, 0, 5), the camera goes to (0, 0, -5).
    const oxCVector3d eye = node->getTranslation() - getDirection() * distance;
    setTranslation(eye, OX_TRANSFORM_SET);
}

void oxCCamera::copyToViewport(oxCViewport* viewport) {
    if (!viewport)
        return;
    // Overwrites the near distance that was set or read before, so getNearZ and writeScript give
    // the derived value from here on. The last factor is 1/180, for radians. A field of view of 90
    // gives near 1, and 60 gives about 1.73; the 90 degree limit keeps the result from falling
    // noticeably below 1.
    near_z = 1.0f / std::tan(field_of_view * 0.5f * 3.1415927f * 0.0055555557f);
    // Zoom narrows the box: zoom 2 gives -0.5..0.5 in x and y.
    const float half = 1.0f / zoom;
    oxCBox3d box(-half, -half, near_z, half, half, far_z);
    box.sort_limits();
    viewport->setProjectionBox(box);
    viewport->setFieldOfView(field_of_view);
}

bool oxCCamera::worldToScreen(oxCViewport* viewport, oxCVector3d point, int& x, int& y) {
    if (!viewport)
        return false;
    copyToViewport(viewport);
    viewport->setWorldMatrix(getGlobalInverse());
    viewport->setClipMask(255);
    float sx = 0.0f, sy = 0.0f;
    // x and y are written only when the projection succeeds; on false they keep the caller's
    // values.
    if (!viewport->projectPoint(point, &sx, &sy))
        return false;
    x = screenInt(sx);
    y = screenInt(sy);
    return true;
}

// The viewport is not set up here, so it must already carry this camera's projection and matrix,
// for instance from an earlier worldToScreen.
bool oxCCamera::screenToXZPlane(int x, int y, oxCViewport* viewport, oxCVector3d& out) {
    if (!viewport)
        return false;
    oxCVector3d p;
    viewport->screenToWorld(float(x), float(y), &p);
    const oxCVector3d& t = translation;
    const float d = p.y - t.y;
    // Guards the division below; out is left untouched for such a ray.
    if (std::fabs(d) < 0.0001f)
        return false;
    // The factor that takes the line from the camera through p to height 0. With the camera at (0,
    // 10, 0) and p at (1, 8, 2), d is -2 and s is 5, which gives (5, 0, 10).
    const float s = -t.y / d;
    out = oxCVector3d(t.x + s * (p.x - t.x), 0.0f, t.z + s * (p.z - t.z));
    return true;
}

// ---- frame passes ------------------------------------------------------------------------------

void oxCCamera::update() {
    if (flags & OX_CAMERA_ORBIT) {
        // The camera's own rotation picks its place around the target, so turning an orbiting
        // camera swings it round. Without a target it stays where it is. The move comes before
        // updateChildren, so the children are updated with the camera already in place.
        if (oxCNode* t = getTarget()) {
            oxCVector3d d;
            d.fromAngles(rotation.x, rotation.y);
            setTranslation(t->getPosition() - d * orbit_distance, OX_TRANSFORM_SET);
        }
    }
    updateChildren();
}

oxCMesh* oxCCamera::markerMesh() const {
    switch (type) {
    case OX_CAMERA_PARALLEL:
        return parallel_mesh;
    case OX_CAMERA_PERSPECTIVE:
        return perspective_mesh;
    default:
        return nullptr;
    }
}

const oxCBox3d& oxCCamera::getOwnBoundingBox() {
    if (!own_bounds_valid) {
        own_bounds.reset();
        if (oxCMesh* mesh = markerMesh())
            if (oxCDeviceMesh* dm = mesh->getDeviceMesh())
                own_bounds += dm->getBoundingBox();
        own_bounds_valid = true;
    }
    return own_bounds;
}

void oxCCamera::render(oxCRenderContext* ctx) {
    // An invisible camera has no marker to draw, but its children still need the pass.
    if ((flags & OX_CAMERA_INVISIBLE) && !first_child)
        return;
    if (!beginRender(ctx))
        return;
    oxCScene* s = getScene();
    // The selected camera draws no marker, since the view is taken from inside it.
    const bool selected = s && s->getCamera() == this;
    if (!selected && !(flags & OX_CAMERA_INVISIBLE)) {
        oxCMaterial material(true);
        material.setGeometryMode(OX_GEOMETRY_WIREFRAME);
        material.setCullingMode(OX_CULLING_OFF);
        material.setColour(oxCColour(255, 255, 255, 255));
        material.select();
        if (oxCMesh* mesh = markerMesh())
            ctx->drawMesh(mesh);
    }
    if ((flags & OX_CAMERA_OWN_WORLD) && selected) {
        // The camera's own world is lit by the lights inside it.
        createLightList();
        renderChildren(ctx);
        destroyLightList();
    } else {
        renderChildren(ctx);
    }
}

// ---- marker meshes -----------------------------------------------------------------------------

void oxCCamera::createDummyMeshes() {
    if (dummies_created)
        return;
    oxCMesh* mesh = oxCMeshBuilder::cameraDummy();
    if (!mesh)
        return; // no render context yet: try again later
    perspective_mesh = mesh;
    parallel_mesh = mesh;
    // Set only once a mesh exists, so a call that came too early can simply be repeated.
    dummies_created = true;
}

// Clearing the pointers makes markerMesh answer null again, and clearing the flag lets
// createDummyMeshes build a new mesh.
void oxCCamera::destroyDummyMeshes() {
    if (!dummies_created)
        return;
    // Both kinds share one mesh.
    delete perspective_mesh;
    perspective_mesh = nullptr;
    parallel_mesh = nullptr;
    dummies_created = false;
}

// ---- script -------------------------------------------------------------------------------------

bool oxCCamera::readScript(oxCScript* s) {
    return oxblock::readNodeBlock(s, *this, nullptr, [&](int keyword) {
        float value = 0.0f;
        int symbol = 0;
        switch (keyword) {
        case oxID_NEAR:
            if (!oxblock::readFloat(s, value))
                return oxblock::Entry::failed;
            setNearZ(value);
            break;
        case oxID_FAR:
            if (!oxblock::readFloat(s, value))
                return oxblock::Entry::failed;
            setFarZ(value);
            break;
        case oxID_FOV:
            if (!oxblock::readFloat(s, value))
                return oxblock::Entry::failed;
            setFieldOfView(value);
            break;
        case oxID_ZOOM:
            if (!oxblock::readFloat(s, value))
                return oxblock::Entry::failed;
            setZoom(value);
            break;
        // For any other symbol setError decides: true ends the block as failed, false keeps the
        // type the camera had.
        case oxID_TYPE:
            if (!oxblock::readSymbolValue(s, symbol))
                return oxblock::Entry::failed;
            if (symbol == oxID_PERSPECTIVE)
                type = OX_CAMERA_PERSPECTIVE;
            else if (symbol == oxID_PARALLEL)
                type = OX_CAMERA_PARALLEL;
            else if (s->setError(oxSCRIPTERROR_VALUE))
                return oxblock::Entry::failed;
            break;
        case oxID_OPTION:
            return oxblock::readOption(s, kOptionSymbols, flags);
        default:
            return oxblock::Entry::unknown;
        }
        return oxblock::Entry::read;
    });
}

bool oxCCamera::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_CAMERA) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = ok && s->writeSymbolWithFloat(oxID_NEAR, near_z, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_FAR, far_z, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_FOV, field_of_view, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_ZOOM, zoom, 10);
    if (type == OX_CAMERA_PARALLEL)
        ok = ok && s->writeSymbolWithSymbol(oxID_TYPE, oxID_PARALLEL);
    else if (type == OX_CAMERA_PERSPECTIVE)
        ok = ok && s->writeSymbolWithSymbol(oxID_TYPE, oxID_PERSPECTIVE);
    else
        ok = ok && s->writeSymbol(oxID_TYPE) && s->writeBeginList() && s->writeEnd();
    ok = ok && oxblock::writeOptions(s, kOptionSymbols, flags);
    ok = s->writeEnd() && ok;
    // Each child is written even after a failure, because its call stands before ok in the
    // condition.
    for (oxCNode* c = first_child; c; c = c->getNext())
        ok = c->writeScript(s) && ok;
    return ok;
}
