// The viewport maths shared by the render driver and the recording viewport.
#include "oxviewportmaths.h"

#include "oxviewport.h"

#include <algorithm>
#include <cmath>

namespace {

// The layout is 640 x 480.
constexpr float kPerLayoutX = 0.0015625f;
// One layout row as a share of the screen height, 1 / 480 in single precision. On a screen 480
// high the product with the height rounds to exactly 1, so layout rows and pixels coincide there.
constexpr float kPerLayoutY = 0.0020833334f;

// Turns a single clip bit into its index in the frustum array, so 8 gives 3. Zero, a combination
// of bits or a bit above 32 gives -1, which the caller has to handle before indexing.
int bitIndex(uint32_t bit) {
    for (int i = 0; i < 6; ++i)
        if (bit == (1u << i))
            return i;
    return -1;
}

} // namespace

// The result is truncated, not rounded: 100 on a screen 1280 wide gives 200. The order of the
// factors matters, because regrouping them can change the float just enough to move a position by
// a pixel.
int oxLayoutToScreenX(int screenWidth, int x) {
    return int(float(screenWidth) * kPerLayoutX * float(x));
}

int oxLayoutToScreenY(int screenHeight, int y) {
    return int(float(screenHeight) * kPerLayoutY * float(y));
}

// The frustum planes are not built here. They first exist after computeProjection or setView, so
// one of these has to run before any clip test.
oxCViewportMaths::oxCViewportMaths() {
    world.identity();
    view.identity();
    projection.identity();
}

// ---- projection --------------------------------------------------------------------------------

void oxCViewportMaths::setProjectionBox(const oxCBox3d& box) {
    // The x and y limits are stored as the box gives them and only z is sorted. The frustum planes
    // also stay those of the old depths until computeProjection or setView runs.
    min_x = box.getMinX();
    min_y = box.getMinY();
    max_x = box.getMaxX();
    max_y = box.getMaxY();
    // computeProjection divides by the difference of the two depths and frustumCorners by the near
    // one, so the depths must differ and the near one must not be 0.
    near_z = std::fmin(box.getMinZ(), box.getMaxZ());
    far_z = std::fmax(box.getMinZ(), box.getMaxZ());
}

oxCBox3d oxCViewportMaths::getProjectionBox() const {
    return oxCBox3d(std::fmin(min_x, max_x), std::fmin(min_y, max_y), near_z,
                    std::fmax(min_x, max_x), std::fmax(min_y, max_y), far_z);
}

void oxCViewportMaths::setFieldOfView(float degrees) {
    field_of_view = degrees;
    // The cotangent of half the angle: 90 degrees give 1, 60 give about 1.73. focal_scale keeps
    // the former factor until the next computeProjection.
    focal = 1.0f / std::tan(oxDegToRad(degrees / 2.0f));
}

void oxCViewportMaths::computeProjection(float x, float y, float w, float h) {
    window_x = x;
    window_y = y;
    half_width = w / 2.0f;
    half_height = h / 2.0f;
    // Pixels per unit of the projection box: a window 640 wide with limits -1 and 1 gives 639 / 2
    // = 319.5.
    screen_scale = (w - 1.0f) / (max_x - min_x);
    centre_x = window_x + half_width;
    centre_y = half_height + window_y;
    focal_scale = screen_scale * focal;
    // The world has to be reset first, since the next call passes it on as the identity view. That
    // call also rebuilds the planes from the current depths.
    world.identity();
    setView(world, w, h);

    float a, b;
    // The longer side of the window keeps its limit from the box and the shorter one is reduced by
    // the aspect. With limits of 1, a 640 x 480 window gets a = 1 and b = 0.75, so a unit covers
    // about as many pixels across as down.
    if (h <= w) {
        a = max_x;
        b = h * max_y / w;
    } else {
        a = w * max_x / h;
        b = max_y;
    }
    // The last row copies the eye-space z into w, so dividing by w gives the perspective. The
    // third row then maps the near depth to 0 and the far depth to 1: with 1 and 100, z = 100
    // gives (10000 - 100) / 99 = 100, and 100 / 100 = 1.
    projection = oxCMatrix4d(near_z / a, 0, 0, 0,                                                //
                             0, near_z / b, 0, 0,                                                //
                             0, 0, far_z / (far_z - near_z), -far_z * near_z / (far_z - near_z), //
                             0, 0, 1, 0);
}

// ---- transforms and frustum --------------------------------------------------------------------

void oxCViewportMaths::setView(const oxCMatrix4d& m, float windowWidth, float windowHeight) {
    // Must be stored before the planes are rebuilt, because frustumCorners inverts this matrix.
    view = m;
    computeFrustum(windowWidth, windowHeight);
}

void oxCViewportMaths::frustumCorners(float w, float h, oxCVector3d out[8]) const {
    // A window without width gets r = 0 instead of a division by zero; the corners then collapse
    // onto the plane y = 0 of eye space.
    const float r = w != 0.0f ? h / w : 0.0f;
    // The sides of the volume run through the eye, so the far corners are the near ones scaled by
    // the ratio of the depths: 1 and 100 put them at x = -100 and 100.
    const float f = far_z / near_z;
    const oxCVector3d eye[8] = {
        {-1, -r, near_z},    {1, -r, near_z},    {-1, r, near_z},    {1, r, near_z},
        {-f, -r * f, far_z}, {f, -r * f, far_z}, {-f, r * f, far_z}, {f, r * f, far_z},
    };
    const oxCMatrix4d toWorld = view.inverse();
    for (int i = 0; i < 8; ++i)
        out[i] = toWorld * eye[i];
}

void oxCViewportMaths::computeFrustum(float windowWidth, float windowHeight) {
    // In a corner's index, bit 0 selects right, bit 1 top and bit 2 far. The order of the three
    // points decides which way a plane faces, and codeOfWorldPoint takes the positive side as
    // inside, so swapping two of them would turn that clip test round.
    oxCVector3d p[8];
    frustumCorners(windowWidth, windowHeight, p);
    frustum[2] = planeFrom3Points(p[1], p[0], p[2]); // near
    frustum[3] = planeFrom3Points(p[4], p[5], p[7]); // far
    frustum[0] = planeFrom3Points(p[0], p[4], p[6]); // left
    frustum[1] = planeFrom3Points(p[5], p[1], p[3]); // right
    frustum[4] = planeFrom3Points(p[3], p[2], p[6]); // top
    frustum[5] = planeFrom3Points(p[0], p[1], p[5]); // bottom
}

// A value that is not one of the six bits answers the left plane. The reference is to the member
// itself, so its contents change when the planes are rebuilt.
const oxCVector4d& oxCViewportMaths::getFrustumPlane(uint32_t bit) const {
    const int i = bitIndex(bit);
    return frustum[i < 0 ? 0 : i];
}

// ---- clip codes --------------------------------------------------------------------------------

bool oxCViewportMaths::setClipPlane(int index, const oxCVector3d& point,
                                    const oxCVector3d& normal) {
    if (index < 0 || index > 1)
        return false;
    // For the point (0, 0, 5) and the normal (0, 0, 1) the last component is -5, so a point at z =
    // 7 yields 2 and stays visible. The normal may have any length, as only the sign of the result
    // is used.
    user_planes[index] = oxCVector4d(normal, -(point * normal));
    user_plane_enabled[index] = true;
    return true;
}

bool oxCViewportMaths::disableClipPlane(int index) {
    if (index < 0 || index > 1)
        return false;
    // The plane's equation stays stored and getClipPlane still answers it, but only setClipPlane
    // enables it again.
    user_plane_enabled[index] = false;
    return true;
}

bool oxCViewportMaths::isClipPlaneEnabled(int index) const {
    return index >= 0 && index <= 1 && user_plane_enabled[index];
}

const oxCVector4d& oxCViewportMaths::getClipPlane(int index) const {
    return user_planes[index == 1 ? 1 : 0];
}

// Sets one bit for each enabled plane that the point is not strictly inside of; 0 means visible.
// The point must already be in world space, as the planes are.
uint32_t oxCViewportMaths::codeOfWorldPoint(const oxCVector3d& p) const {
    uint32_t code = 0;
    for (int k = 0; k < 6; ++k) {
        const uint32_t bit = 1u << k;
        if (!(clip_mask & bit))
            continue;
        const float d = frustum[k].pointOnPlane(p);
        // A point exactly on a plane counts as outside. The near plane has a small margin on top:
        // a distance of 0.00005 is clipped there but passes the other five.
        if (bit == OX_CLIP_NEAR ? d <= 0.0001f : d <= 0.0f)
            code |= bit;
    }
    for (int u = 0; u < 2; ++u) {
        const uint32_t bit = OX_CLIP_USER0 << u;
        // A user plane counts only when both its mask bit and its own switch are set.
        if ((clip_mask & bit) && user_plane_enabled[u] && user_planes[u].pointOnPlane(p) <= 0.0f)
            code |= bit;
    }
    return code;
}

uint32_t oxCViewportMaths::codeOfBox(const oxCVector3d& least, const oxCVector3d& greatest) const {
    // The bits shared by all corners prove the box outside: codes 1 and 17 share 1, so one plane
    // has every corner behind it. Codes 1 and 2 share nothing and give 3, which means only that
    // the box may cross the volume.
    uint32_t all = ~0u, any = 0;
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose the limit of each axis: i = 5 takes the greatest x, the
        // least y and the greatest z.
        const oxCVector3d corner(i & 1 ? greatest.x : least.x, i & 2 ? greatest.y : least.y,
                                 i & 4 ? greatest.z : least.z);
        const uint32_t code = codeOfWorldPoint(world * corner);
        all &= code;
        any |= code;
    }
    return all ? uint32_t(OX_CLIP_OUTSIDE) : any;
}

uint32_t oxCViewportMaths::clipTestPoint(const oxCVector3d& p) const {
    return codeOfWorldPoint(world * p);
}

uint32_t oxCViewportMaths::clipTestRect(const oxCVector3d& a, const oxCVector3d& b,
                                        const oxCVector3d& c, const oxCVector3d& d) const {
    const uint32_t codes[4] = {codeOfWorldPoint(world * a), codeOfWorldPoint(world * b),
                               codeOfWorldPoint(world * c), codeOfWorldPoint(world * d)};
    const uint32_t any = codes[0] | codes[1] | codes[2] | codes[3];
    if (any == 0)
        return 0;
    // The same rule as in codeOfBox: one plane with all four corners behind it hides the
    // rectangle.
    if (codes[0] & codes[1] & codes[2] & codes[3] & 0xFFu)
        return OX_CLIP_OUTSIDE;
    return any;
}

uint32_t oxCViewportMaths::clipTestMinMax(const oxCVector3d& least,
                                          const oxCVector3d& greatest) const {
    const oxCVector3d lo(std::fmin(least.x, greatest.x), std::fmin(least.y, greatest.y),
                         std::fmin(least.z, greatest.z));
    const oxCVector3d hi(std::fmax(least.x, greatest.x), std::fmax(least.y, greatest.y),
                         std::fmax(least.z, greatest.z));
    return codeOfBox(lo, hi);
}

uint32_t oxCViewportMaths::clipTestBox(const oxCBox3d& box) const {
    return codeOfBox(box.getMin(), box.getMax());
}

int oxCViewportMaths::clipTestSpheres(const oxCList<oxCVector3d>& centres,
                                      const oxCList<float>& radii,
                                      oxCList<int32_t>& results) const {
    // The caller has to size the results beforehand, since the list is not grown here; an empty
    // one means that nothing is tested.
    const int n = std::min(centres.count, std::min(radii.count, results.count));
    for (int i = 0; i < n; ++i) {
        // The world matrix moves the centre but the radius is used as given, so radii are in world
        // units.
        const oxCVector3d p = world * centres[i];
        int32_t code = 0;
        // The user planes are not tested. With a radius of 2, a centre 1.5 behind a plane still
        // reaches inside and gives 0, while one 2 behind it is outside.
        for (int k = 0; k < 6; ++k)
            if ((clip_mask & (1u << k)) && frustum[k].pointOnPlane(p) <= -radii[i])
                code = int32_t(OX_CLIP_OUTSIDE);
        results[i] = code;
    }
    return n;
}

// ---- screen ------------------------------------------------------------------------------------

oxCVector3d oxCViewportMaths::screenToWorld(float x, float y, int hw, int hh,
                                            oxScreenYDivisor yDivisor) const {
    const int yHalf = yDivisor == oxScreenYDivisor::HALF_WIDTH ? hw : hh;
    // With hw = 320, x = 320 gives 0 and x = 639 gives 1. The halves must be greater than 1, or
    // the divisor is zero.
    const float ex = (x - float(hw)) / float(hw - 1);
    const float ey = (float(hh) - y) / float(yHalf - 1);
    // The focal factor serves as the eye-space depth, so a narrower field of view moves the point
    // farther away and nearer to the axis in angle. The result is a position, not a direction.
    return view.inverse() * oxCVector3d(ex, ey, focal);
}

bool oxCViewportMaths::projectPoint(const oxCVector3d& p, int hw, int hh, float* x, float* y,
                                    float* reciprocalW) const {
    if (codeOfWorldPoint(world * p) & ~uint32_t(OX_CLIP_USER0))
        return false;
    // The matrices apply from right to left: world, then view, then projection.
    const oxCMatrix4d m = projection * view * world;
    const oxCVector4d q = m * oxCVector4d(p, 1.0f);
    const float rw = 1.0f / q.w;
    if (reciprocalW)
        *reciprocalW = rw;
    // The reverse of screenToWorld's x: with hw = 320, a quotient of 1 lands on 639. The y below
    // is subtracted because screen rows count downward.
    if (x)
        *x = float(hw) + float(hw - 1) * q.x * rw;
    if (y)
        *y = float(hh) - float(hh - 1) * q.y * rw;
    return true;
}
