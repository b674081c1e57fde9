// Models that move or change over their animation cycle: a blast that grows, fades and runs
// through colour rings, a billboard flare stepping through the numbered sprite strip, a door
// that swings open, a hover bob, a flame jet that reaches a target point and a ripple across a
// pond. Effects and tests load them from GfxData/Fx/oxModels.
#include "mgrecipes.h"
#include "mgshapes.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

const char* kFolder = "GfxData/Fx/oxModels/";

MgVertex vertex(float x, float y, float z, float u, float v) {
    return {x, y, z, u, v, 0.0f, 1.0f, 0.0f};
}

// A flat disc in the x-z plane facing +y: a centre and `rings` rings of n points.
MgMesh disc(const std::string& name, float radius, int rings, int n) {
    MgMesh m;
    m.name = name;
    m.vertices.push_back(vertex(0.0f, 0.0f, 0.0f, 0.5f, 0.5f));
    for (int r = 1; r <= rings; ++r)
        for (int i = 0; i < n; ++i) {
            const float a = 6.2831853f * float(i) / float(n);
            const float d = radius * float(r) / float(rings);
            m.vertices.push_back(vertex(d * std::cos(a), 0.0f, d * std::sin(a),
                                        0.5f + 0.5f * std::cos(a) * float(r) / float(rings),
                                        0.5f + 0.5f * std::sin(a) * float(r) / float(rings)));
        }
    auto at = [n](int ring, int i) { return ring == 0 ? 0 : 1 + (ring - 1) * n + (i % n); };
    for (int i = 0; i < n; ++i)
        m.faces.push_back({0, at(1, i + 1), at(1, i)});
    for (int r = 1; r < rings; ++r)
        for (int i = 0; i < n; ++i) {
            m.faces.push_back({at(r, i), at(r, i + 1), at(r + 1, i + 1)});
            m.faces.push_back({at(r, i), at(r + 1, i + 1), at(r + 1, i)});
        }
    return m;
}

// A square grid of cells x cells quads in the x-z plane, centred on the origin, facing +y.
MgMesh grid(const std::string& name, float size, int cells) {
    MgMesh m;
    m.name = name;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            m.vertices.push_back(vertex(size * (float(x) / float(cells) - 0.5f), 0.0f,
                                        size * (float(z) / float(cells) - 0.5f),
                                        float(x) / float(cells), float(z) / float(cells)));
    const int row = cells + 1;
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            const int a = z * row + x;
            m.faces.push_back({a, a + row, a + row + 1});
            m.faces.push_back({a, a + row + 1, a + 1});
        }
    return m;
}

// An animator block running in the mode over `seconds`.
std::string animator(const char* mode, float seconds) {
    char text[96];
    std::snprintf(text, sizeof text, "animator (\n\t\tmode(%s)\n\t\trate(%.3f)\n\t\t)", mode,
                  double(seconds));
    return text;
}

MgNode node(const char* kind, const char* name, const char* parent) {
    MgNode n;
    n.kind = kind;
    n.name = name;
    n.parent = parent;
    return n;
}

MgNode object(const char* name, const char* parent, const char* mesh, const char* material) {
    MgNode n = node("object", name, parent);
    n.parts.push_back({mesh, material});
    return n;
}

// Grows from a spark through a wide flash to a faint wide ring, fading in the second half,
// its disc coloured hot inside and cooler outside.
MgModel blast() {
    MgModel m;
    m.materials.push_back({"blastglow",
                           255,
                           255,
                           255,
                           {"shading(vertex)", "alpha(vertex)", "culling(off)", "fogging(off)"}});
    m.meshes.push_back(disc("blastdisc", 1.0f, 4, 24));
    MgNode scaler = node("scaler", "blast", "scene");
    scaler.entries = {animator("loopforward", 1.5f),
                      "startscale(0.2,0.2,0.2)",
                      "maxposition(3.0,3.0,3.0)",
                      "opacity(1.0,0.0)",
                      "centre(1.5,1.5,1.5,1.0)",
                      "colour(255,255,255, 255,230,120, 255,120,40,"
                      " 255,200,80, 255,90,20, 120,20,10)",
                      "option(sine)",
                      "option(duration)",
                      "option(colour)"};
    m.nodes.push_back(scaler);
    m.nodes.push_back(object("blastdisc", "blast", "blastdisc", "blastglow"));
    return m;
}

// A flare facing the camera that steps through the eight cells of the numbered strip.
MgModel flare() {
    MgModel m;
    m.textures.push_back({"spritestrip", "spritestrip.tga"});
    MgNode sprite = node("sprite", "flare", "scene");
    sprite.entries = {
        animator("loopforward", 0.8f), "size(2.0,2.0)",     "centre(1.0,1.0)",
        "uvrect(0.0,0.0,0.25,0.5)",    "billboard(camera)", "texture(\"spritestrip\")",
        "colour(255,255,255)",         "framerange(0,8)"};
    m.nodes.push_back(sprite);
    return m;
}

// A door panel hinged at its left edge, swinging a quarter turn open and shut.
MgModel door() {
    MgModel m;
    m.materials.push_back({"doorwood", 150, 100, 60, {}});
    m.meshes.push_back(mgBox("doorpanel", 2.0f, 3.0f, 0.2f, 1.0f, 1.5f, 0.0f));
    MgNode spinner = node("spinner", "door", "scene");
    spinner.entries = {animator("pingpong", 4.0f), "axis(y)", "startscale(0.0)",
                       "maxposition(90.0)"};
    m.nodes.push_back(spinner);
    m.nodes.push_back(object("doorpanel", "door", "doorpanel", "doorwood"));
    return m;
}

// A hull that bobs gently up and down, easing at both ends.
MgModel bob() {
    MgModel m;
    m.materials.push_back({"bobpaint", 90, 110, 140, {}});
    m.meshes.push_back(mgBox("bobhull", 2.0f, 0.6f, 3.0f, 0.0f, 0.0f, 0.0f));
    MgNode slider = node("slider", "bob", "scene");
    slider.entries = {animator("pingpong", 3.0f), "startscale(0.0,-0.25,0.0)",
                      "maxposition(0.0,0.25,0.0)", "option(sine)"};
    m.nodes.push_back(slider);
    m.nodes.push_back(object("bobhull", "bob", "bobhull", "bobpaint"));
    return m;
}

// A jet of flame from the nozzle at the origin to the point "flametip" eight units ahead.
MgModel flameJet() {
    MgModel m;
    m.textures.push_back({"flame", "flame.tga"});
    m.nodes.push_back(node("group", "flamejet", "scene"));
    MgNode tip = node("dummy", "flametip", "flamejet");
    tip.translation = {0.0f, 0.0f, 8.0f};
    m.nodes.push_back(tip);
    MgNode jet = node("flamegen", "flame", "flamejet");
    jet.target = "flametip";
    jet.entries = {"texture(\"flame\")", "radius(6.0)",     "size(12)",         "emissionrate(1.5)",
                   "halfangle(1.2)",     "tiling(2.0)",     "layerinta(0.3)",   "bias(0.4)",
                   "layerintc(0.8)",     "scrollrate(1.2)", "opacity(0.3,0.0)", "flicker(0.5)"};
    m.nodes.push_back(jet);
    return m;
}

// Rings running out across a square pond, fading with distance.
MgModel ripple() {
    MgModel m;
    m.materials.push_back({"pondwater", 60, 110, 170, {"culling(off)"}});
    m.meshes.push_back(grid("pond", 8.0f, 24));
    MgNode r = node("ripple", "ripple", "scene");
    r.entries = {animator("loopforward", 2.0f),
                 "mode(band)",
                 "axis(y)",
                 "amplitude(0.3)",
                 "wavelength(0.5)",
                 "decay(1.0)",
                 "radius(4.0)"};
    m.nodes.push_back(r);
    m.nodes.push_back(object("pond", "ripple", "pond", "pondwater"));
    return m;
}

std::string file(const char* name) {
    return std::string(kFolder) + name;
}

} // namespace

std::vector<MgRecipe> mgMotionRecipes() {
    return {{file("blast.oxs"), &blast},       {file("flare.oxs"), &flare},
            {file("door.oxs"), &door},         {file("bob.oxs"), &bob},
            {file("flamejet.oxs"), &flameJet}, {file("ripple.oxs"), &ripple}};
}
