// The solids of the model generator.
#include "mgshapes.h"

#include <cmath>

namespace {

struct P {
    float x, y, z;
};

P sub(P a, P b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

P cross(P a, P b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(P a, P b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A zero-length input has no direction, so it yields straight up instead of dividing by zero and
// spreading NaN into the normals.
P normalised(P a) {
    const float l = std::sqrt(dot(a, a));
    return l > 0.0f ? P{a.x / l, a.y / l, a.z / l} : P{0.0f, 1.0f, 0.0f};
}

// A flat polygon (3 or 4 corners, in order round its edge) facing out along `out`.
void addFlat(MgMesh& m, const std::vector<P>& corners, P out) {
    const P n = normalised(out);
    // Each polygon appends its own vertices and shares none, because a vertex carries one normal;
    // sharing a box corner between sides would blur its hard edges.
    const int base = int(m.vertices.size());
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Texture corners repeat after four, so an eight-sided cylinder cap runs through them twice.
    for (size_t i = 0; i < corners.size(); ++i)
        m.vertices.push_back(
            {corners[i].x, corners[i].y, corners[i].z, uv[i % 4][0], uv[i % 4][1], n.x, n.y, n.z});
    // Fans out from corner 0: four corners give 0-1-2 and 0-2-3. This covers the polygon correctly
    // only if it is convex.
    for (size_t i = 1; i + 1 < corners.size(); ++i) {
        std::array<int, 3> f{base, base + int(i), base + int(i) + 1};
        // The engine's builder winds so that the triangle's cross product points inwards.
        const P c = cross(sub(corners[i], corners[0]), sub(corners[i + 1], corners[0]));
        // Callers may list corners in either direction, since `out` decides the winding. A box's
        // bottom and top use the same order, with a cross product along -y: the bottom, facing -y,
        // is swapped and the top is kept.
        if (dot(c, n) > 0.0f)
            std::swap(f[1], f[2]);
        m.faces.push_back(f);
    }
}

} // namespace

MgMesh mgBox(const std::string& name, float width, float height, float depth, float cx, float cy,
             float cz) {
    MgMesh m{name, {}, {}};
    const float x0 = cx - width / 2, x1 = cx + width / 2;
    const float y0 = cy - height / 2, y1 = cy + height / 2;
    const float z0 = cz - depth / 2, z1 = cz + depth / 2;
    addFlat(m, {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}, {0, -1, 0});
    addFlat(m, {{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}}, {0, 1, 0});
    addFlat(m, {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}}, {0, 0, -1});
    addFlat(m, {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, {0, 0, 1});
    addFlat(m, {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}}, {-1, 0, 0});
    addFlat(m, {{x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}}, {1, 0, 0});
    return m;
}

MgMesh mgRoof(const std::string& name, float width, float height, float depth, float y0) {
    MgMesh m{name, {}, {}};
    const float x0 = -width / 2, x1 = width / 2, z0 = -depth / 2, z1 = depth / 2;
    const float top = y0 + height;
    // The slope's edge runs (width / 2, height), so (-height, width / 2) is perpendicular to it:
    // width 4 and height 3 give (2, 3) and (-3, 2), whose dot product is 0. addFlat scales it to
    // unit length.
    addFlat(m, {{x0, y0, z0}, {x0, y0, z1}, {0, top, z1}, {0, top, z0}}, {-height, width / 2, 0});
    addFlat(m, {{x1, y0, z0}, {x1, y0, z1}, {0, top, z1}, {0, top, z0}}, {height, width / 2, 0});
    addFlat(m, {{x0, y0, z0}, {x1, y0, z0}, {0, top, z0}}, {0, 0, -1});
    addFlat(m, {{x0, y0, z1}, {x1, y0, z1}, {0, top, z1}}, {0, 0, 1});
    addFlat(m, {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}, {0, -1, 0}); // eaves
    return m;
}

MgMesh mgCylinder(const std::string& name, float radius, float length, int n, float z0) {
    MgMesh m{name, {}, {}};
    const float z1 = z0 + length;
    const float step = 6.2831853f / float(n);
    std::vector<P> front, back;
    for (int i = 0; i < n; ++i) {
        const float a0 = step * float(i), a1 = step * float(i + 1);
        const P p0{radius * std::cos(a0), radius * std::sin(a0), 0};
        const P p1{radius * std::cos(a1), radius * std::sin(a1), 0};
        // The normal at the middle angle is square to the flat side; with n = 8 the first side
        // spans 0 to 45 degrees and faces 22.5.
        const float mid = (a0 + a1) / 2;
        addFlat(m, {{p0.x, p0.y, z0}, {p1.x, p1.y, z0}, {p1.x, p1.y, z1}, {p0.x, p0.y, z1}},
                {std::cos(mid), std::sin(mid), 0});
        // Only p0 is kept, as p1 is the next side's p0 and would double each cap corner.
        back.push_back({p0.x, p0.y, z0});
        front.push_back({p0.x, p0.y, z1});
    }
    addFlat(m, back, {0, 0, -1});
    addFlat(m, front, {0, 0, 1});
    return m;
}
