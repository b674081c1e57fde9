// Vertex lighting on the CPU, with OpenGL's fixed-function formulas and the device's light range.
#include "gfxgllighting.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Computes the lit colours of a run of vertices on the CPU and leaves them in two float arrays, a
// main colour and a specular one. The test in needed decides whether a draw has to come this way:
// it must be lit and have a positional light with a limited range. The work in light then brings
// the lights to eye space through the view matrix and the vertices through world times view, so
// that both meet in one space. For each vertex it starts from emission and scene ambient, adds the
// lights that reach it, and clamps the result to 0..1.
struct Vec {
    float x = 0, y = 0, z = 0;
};

Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator*(Vec a, float k) {
    return {a.x * k, a.y * k, a.z * k};
}
float dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// A vector of length 0 comes back unchanged, which avoids a division by zero.
Vec unit(Vec a) {
    const float l = std::sqrt(dot(a, a));
    return l > 0.0f ? a * (1.0f / l) : a;
}

// Row-vector products: a point (w = 1) or a direction (w = 0) through a matrix.
Vec point(const gfxMatrix& m, float x, float y, float z) {
    float r[4];
    for (int j = 0; j < 4; ++j)
        r[j] = x * m.m[0][j] + y * m.m[1][j] + z * m.m[2][j] + m.m[3][j];
    // Affine matrices give w = 1 and skip the division; w = 0 skips it too, as there is nothing to
    // divide by.
    if (r[3] != 0.0f && r[3] != 1.0f)
        return {r[0] / r[3], r[1] / r[3], r[2] / r[3]};
    return {r[0], r[1], r[2]};
}
Vec direction(const gfxMatrix& m, Vec v) {
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

// With row vectors the product applies a first and b second, so world must be the left operand and
// view the right one.
gfxMatrix multiply(const gfxMatrix& a, const gfxMatrix& b) {
    gfxMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

// The matrix that takes normals (row vectors) along with the upper 3 x 3 of m: its inverse,
// transposed, as OpenGL forms it (a singular matrix leaves normals at 0).
void normalMatrix(const gfxMatrix& m, float out[3][3]) {
    // The first three cofactors also give the determinant, expanded along the first row. For a
    // scale of 2 along x alone, c00 = 1 and det = 2, so a normal's x is halved while y and z keep
    // their size.
    const float(&a)[4][4] = m.m;
    const float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    const float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    const float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    const float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    const float k = det != 0.0f ? 1.0f / det : 0.0f;
    // The inverse's transpose is the cofactor matrix over the determinant.
    out[0][0] = c00 * k;
    out[0][1] = c01 * k;
    out[0][2] = c02 * k;
    out[1][0] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * k;
    out[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * k;
    out[1][2] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * k;
    out[2][0] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * k;
    out[2][1] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * k;
    out[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * k;
}

struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
};

Colour colourOf(const gfxColourValue& c) {
    return {c.r, c.g, c.b, c.a};
}

// A vertex colour (B, G, R, A bytes) as OpenGL reads it.
Colour colourOfBytes(const uint8_t* bgra) {
    return {bgra[2] / 255.0f, bgra[1] / 255.0f, bgra[0] / 255.0f, bgra[3] / 255.0f};
}

// For example 0xFF804020 gives red 128/255, green 64/255, blue 32/255 and alpha 1.
Colour colourOfArgb(uint32_t argb) {
    return {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
            (argb >> 24) / 255.0f};
}

// The comparisons are ordered so that a NaN fails the first one and becomes 0.
float clamp01(float v) {
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

// One active light in eye space, with what the loop over vertices needs.
struct EyeLight {
    // Borrowed from the state's list of active lights and used within one call of light.
    const gfxLight* light = nullptr;
    bool positional = false;
    bool ranged = false;
    Vec position; // eye space (positional lights)
    Vec towards;  // unit vector towards a directional light
    Vec spotAxis; // unit spot direction
    // -1 is the cosine of 180 degrees, the value for a light without a cone.
    float cosCutoff = -1.0f;
    gfxGLLightShape shape;
};

} // namespace

bool gfxGLVertexLighting::needed(const gfxGLState& state, const gfxDrawSetup& setup) {
    if (setup.transformed || state.rs[gfxRsLighting] == 0)
        return false;
    // There are eight slots here and in light, so activeLights must not hand out more than eight.
    const gfxLight* on[8];
    const uint32_t n = state.activeLights(on);
    // The negated comparison makes a NaN range count as limited. The ranged flag in light uses the
    // same test, and the two must stay in step.
    for (uint32_t i = 0; i < n; ++i)
        if (on[i]->type != gfxLightDirectional && !(on[i]->range >= gfxLightRangeUnlimited))
            return true;
    return false;
}

void gfxGLVertexLighting::light(const gfxGLState& state, const gfxDrawSetup& setup,
                                const uint8_t* vertices, uint32_t fvf, uint32_t stride,
                                uint32_t first, uint32_t count) {
    // The arrays start at vertex 0, not at first, so an index into the vertex array also finds its
    // colours. With first = 100 and count = 50, primary_ holds 600 floats and vertex 100 begins at
    // 400.
    const size_t end = size_t(first) + count;
    primary_.assign(end * 4, 0.0f);
    secondary_.assign(end * 3, 0.0f);
    const uint32_t* rs = state.rs;
    separate_ = rs[gfxRsSpecularEnable] != 0;

    // The lights in eye space: OpenGL takes world-space lights through the view matrix alone.
    const gfxLight* on[8];
    const uint32_t lightCount = state.activeLights(on);
    EyeLight eye[8];
    for (uint32_t i = 0; i < lightCount; ++i) {
        const gfxLight& l = *on[i];
        EyeLight& e = eye[i];
        e.light = &l;
        e.shape = gfxGLLightShapeOf(l);
        e.positional = l.type != gfxLightDirectional;
        e.ranged = e.positional && !(l.range >= gfxLightRangeUnlimited);
        const Vec d{l.direction.x, l.direction.y, l.direction.z};
        if (e.positional)
            e.position = point(state.view, l.position.x, l.position.y, l.position.z);
        else
            e.towards = unit(direction(state.view, d * -1.0f));
        e.spotAxis = unit(direction(state.view, d));
        // The cone test compares cosines, which spares an arc cosine per vertex: a cutoff of 60
        // degrees becomes 0.5.
        if (e.shape.cutoff != 180.0f)
            e.cosCutoff = std::cos(e.shape.cutoff * float(M_PI) / 180.0f);
    }

    const gfxMatrix modelView = multiply(state.world, state.view);
    float normals[3][3];
    normalMatrix(modelView, normals);
    const bool normalize = rs[gfxRsNormalizeNormals] != 0;
    const bool localViewer = rs[gfxRsLocalViewer] != 0;
    const GLenum tracked = state.trackedMaterial(setup);
    const Colour sceneAmbient = colourOfArgb(rs[gfxRsAmbient]);
    const gfxMaterial& m = state.material;
    // OpenGL accepts exponents from 0 to 128; a NaN or infinite power is replaced by 0 before the
    // clamp, which could not repair a NaN.
    const float power = std::clamp(std::isfinite(m.power) ? m.power : 0.0f, 0.0f, 128.0f);

    // Where the parts of a vertex lie (untransformed layouts: position, normal, colour).
    const uint32_t normalAt = 12;
    const uint32_t colourAt = 12 + ((fvf & gfxFvfNormal) ? 12 : 0);
    for (size_t v = first; v < end; ++v) {
        const uint8_t* vertex = vertices + v * stride;
        float p[3];
        std::memcpy(p, vertex, sizeof p);
        const Vec position = point(modelView, p[0], p[1], p[2]);
        Vec n;
        if (fvf & gfxFvfNormal) {
            float q[3];
            std::memcpy(q, vertex + normalAt, sizeof q);
            n = {q[0] * normals[0][0] + q[1] * normals[1][0] + q[2] * normals[2][0],
                 q[0] * normals[0][1] + q[1] * normals[1][1] + q[2] * normals[2][1],
                 q[0] * normals[0][2] + q[1] * normals[1][2] + q[2] * normals[2][2]};
            if (normalize)
                n = unit(n);
        }

        Colour diffuseM = colourOf(m.diffuse), ambientM = colourOf(m.ambient);
        // With specular off the material's specular counts as black, so shine stays 0 unless a
        // tracked vertex colour replaces it.
        Colour specularM = separate_ ? colourOf(m.specular) : Colour{};
        Colour emissiveM = colourOf(m.emissive);
        // The vertex colour stands in for the material parts that are tracked, and the others keep
        // the material's values.
        if (tracked) {
            const Colour c = colourOfBytes(vertex + colourAt);
            if (tracked == GL_AMBIENT_AND_DIFFUSE || tracked == GL_DIFFUSE)
                diffuseM = c;
            if (tracked == GL_AMBIENT_AND_DIFFUSE || tracked == GL_AMBIENT)
                ambientM = c;
            if (tracked == GL_EMISSION)
                emissiveM = c;
            if (tracked == GL_SPECULAR)
                specularM = c;
        }

        // The light-independent part: emission 0.1, ambient 0.5 and scene ambient 0.4 give 0.3.
        // Alpha is left at 0 because the output takes it from the diffuse colour.
        Colour sum{emissiveM.r + ambientM.r * sceneAmbient.r,
                   emissiveM.g + ambientM.g * sceneAmbient.g,
                   emissiveM.b + ambientM.b * sceneAmbient.b, 0.0f};
        Colour shine;
        // Without a local viewer the eye counts as infinitely far along +z, the same direction for
        // all vertices.
        const Vec toEye = localViewer ? unit(position * -1.0f) : Vec{0, 0, 1};
        for (uint32_t i = 0; i < lightCount; ++i) {
            const EyeLight& e = eye[i];
            const gfxLight& l = *e.light;
            Vec towards = e.towards;
            float factor = 1.0f;
            if (e.positional) {
                const Vec offset = e.position - position;
                // The range itself still counts as reached: with range 10, distance 10 is lit and
                // 10.01 is not. The negated test also drops the light when the distance is NaN.
                const float distance = std::sqrt(dot(offset, offset));
                // What the fixed function of OpenGL cannot do: nothing beyond the range.
                if (e.ranged && !(distance <= l.range))
                    continue;
                towards = distance > 0.0f ? offset * (1.0f / distance) : offset;
                const float* k = e.shape.attenuation;
                // Constant, linear and quadratic terms: with 1, 0 and 0.25 at distance 2 the
                // factor is 1 / (1 + 1) = 0.5.
                factor = 1.0f / (k[0] + k[1] * distance + k[2] * distance * distance);
                if (e.shape.cutoff != 180.0f) {
                    // Cosine of the angle between the spot axis and the way from the light to the
                    // vertex. At 45 degrees it is about 0.707, inside a 60 degree cutoff, and an
                    // exponent of 2 halves the factor.
                    const float along = dot(towards * -1.0f, e.spotAxis);
                    factor *= along >= e.cosCutoff
                                  ? std::pow(std::max(along, 0.0f), e.shape.exponent)
                                  : 0.0f;
                }
            }
            // Outside the cone the light's ambient part is dropped too, since factor scales the
            // whole contribution.
            if (factor == 0.0f)
                continue;
            const float facing = dot(n, towards);
            const float diffuse = std::max(facing, 0.0f);
            sum.r += factor * (ambientM.r * l.ambient.r + diffuse * diffuseM.r * l.diffuse.r);
            sum.g += factor * (ambientM.g * l.ambient.g + diffuse * diffuseM.g * l.diffuse.g);
            sum.b += factor * (ambientM.b * l.ambient.b + diffuse * diffuseM.b * l.diffuse.b);
            // A vertex turned away from the light gets no highlight, even where the half vector
            // would still give one.
            if (facing > 0.0f) {
                const float h = std::max(dot(n, unit(towards + toEye)), 0.0f);
                const float s = factor * std::pow(h, power);
                shine.r += s * specularM.r * l.specular.r;
                shine.g += s * specularM.g * l.specular.g;
                shine.b += s * specularM.b * l.specular.b;
            }
        }
        float* out = &primary_[v * 4];
        float* apart = &secondary_[v * 3];
        // The two parts are clamped apart so that the highlight can be added after texturing;
        // otherwise they are summed before the clamp.
        if (separate_) {
            apart[0] = clamp01(shine.r);
            apart[1] = clamp01(shine.g);
            apart[2] = clamp01(shine.b);
        } else {
            sum.r += shine.r;
            sum.g += shine.g;
            sum.b += shine.b;
        }
        out[0] = clamp01(sum.r);
        out[1] = clamp01(sum.g);
        out[2] = clamp01(sum.b);
        // Lights have no say in alpha: it is the diffuse alpha, from the vertex when diffuse is
        // tracked.
        out[3] = clamp01(diffuseM.a);
    }
}
