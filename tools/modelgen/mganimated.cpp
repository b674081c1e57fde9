// Animated models: a walker (a morph with two levels of detail whose keyframe lists hold an
// idle and a walk sequence), a patrol (a looping spline path carrying two walkers), a pilot (a
// player node driving a walker body) and the construction robot (a walker body with a weld, a
// walk and a death among its sequences).
#include "mgrecipes.h"
#include "mgshapes.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string number(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", double(v));
    return buf;
}

// The keyframes of a body of height h: rest, breathing in, a stride to each side (the body
// leans and bobs, more the higher the vertex), reaching forward, and lying fallen.
const int kKeyframes = 6;
MgVertex keyframe(const MgVertex& v, int k, float h) {
    MgVertex out = v;
    const float up = v.y / h;
    switch (k) {
    case 1:
        out.x *= 1.04f;
        out.y *= 1.03f;
        out.z *= 1.04f;
        break;
    case 2:
        out.x += 0.12f * up;
        out.y += 0.05f;
        break;
    case 3:
        out.x -= 0.12f * up;
        out.y += 0.05f;
        break;
    case 4:
        out.z += 0.25f * up;
        out.y -= 0.05f * up;
        break;
    case 5:
        out.z = v.z + v.y * 0.9f;
        out.y = v.y * 0.25f;
        break;
    default:
        break;
    }
    return out;
}

// A sequence of a keyframe list: its keyframes (1-based in scripts), its length and whether it
// loops.
struct Sequence {
    const char* name;
    std::vector<int> frames;
    float seconds;
    bool loop;
};

// The walker's sequences: "idle" (rest and breathing, 2 s) and "walk" (rest, left, rest,
// right, 1 s), both looping.
const std::vector<Sequence> kWalkerSequences = {{"idle", {1, 2, 1}, 2.0f, true},
                                                {"walk", {1, 3, 1, 4}, 1.0f, true}};

// The keyframe list of a mesh: its keyframes and the sequences.
std::string keyframeList(const std::string& name, const MgMesh& mesh, float h,
                         const std::vector<Sequence>& sequences) {
    std::string out = "\tkflist (\n\t\tname(\"" + name + "\")\n";
    out += "\t\tsize(" + std::to_string(kKeyframes) + "," + std::to_string(mesh.vertices.size()) +
           ")\n";
    for (int k = 0; k < kKeyframes; ++k)
        for (const MgVertex& v : mesh.vertices) {
            const MgVertex p = keyframe(v, k, h);
            out += "\t\tvertex(" + number(p.x) + "," + number(p.y) + "," + number(p.z) + ")\n";
        }
    for (const Sequence& s : sequences) {
        out += "\t\tsequence (\n\t\t\tname(\"" + std::string(s.name) + "\")\n";
        out += "\t\t\tsize(" + std::to_string(s.frames.size()) + ")\n";
        for (int f : s.frames)
            out += "\t\t\tframe(" + std::to_string(f) + ")\n";
        if (s.loop)
            out += "\t\t\toption(loop)\n";
        out += "\t\t\trate(" + number(s.seconds) + ")\n\t\t\t)\n";
    }
    return out + "\t\t)\n";
}

// Two meshes into one (the second's faces renumbered).
MgMesh joined(const std::string& name, const MgMesh& a, const MgMesh& b) {
    MgMesh m = a;
    m.name = name;
    const int base = int(a.vertices.size());
    m.vertices.insert(m.vertices.end(), b.vertices.begin(), b.vertices.end());
    for (auto f : b.faces)
        m.faces.push_back({f[0] + base, f[1] + base, f[2] + base});
    return m;
}

// A morph body of height h under the given prefix, of two levels of detail (the finer mesh for
// near, the coarser for far) in the skin's colour; its material, meshes and lists join the model
// with the morph node naming them.
void addMorphBody(MgModel& m, const std::string& prefix, const std::string& parent, MgMesh fine,
                  MgMesh coarse, float h, const std::vector<Sequence>& sequences,
                  std::array<int, 3> skin) {
    fine.name = prefix + "_hi";
    coarse.name = prefix + "_lo";
    fine.vertexMap = coarse.vertexMap = true;
    m.materials.push_back({prefix + "_skin", skin[0], skin[1], skin[2]});
    m.blocks += keyframeList(prefix + "_hi_kf", fine, h, sequences) +
                keyframeList(prefix + "_lo_kf", coarse, h, sequences);
    m.meshes.push_back(fine);
    m.meshes.push_back(coarse);
    const std::vector<std::string> entries = {"mesh(0,\"" + prefix + "_hi\")",
                                              "mesh(1,\"" + prefix + "_lo\")",
                                              "kflist(0,\"" + prefix + "_hi_kf\")",
                                              "kflist(1,\"" + prefix + "_lo_kf\")",
                                              "material(\"" + prefix + "_skin\")",
                                              "lodscale(25.0)",
                                              "sequence(0)",
                                              "option(lod)"};
    m.nodes.push_back({"morph", prefix, parent, {}, {}, {}, 0, {}, entries});
}

// A walker body under the given prefix: the finer level a body and a head, the coarser the
// body alone.
void addWalkerBody(MgModel& m, const std::string& prefix, const std::string& parent,
                   const std::vector<Sequence>& sequences = kWalkerSequences) {
    const float h = 1.6f;
    addMorphBody(m, prefix, parent,
                 joined("", mgBox("body", 0.9f, 1.2f, 0.5f, 0.0f, 0.6f, 0.0f),
                        mgBox("head", 0.5f, 0.4f, 0.5f, 0.0f, 1.4f, 0.0f)),
                 mgBox("", 0.9f, h, 0.5f, 0.0f, 0.8f, 0.0f), h, sequences, {170, 140, 100});
}

MgModel walker() {
    MgModel m;
    addWalkerBody(m, "walker", "scene");
    return m;
}

// A square loop of 12 units, once round in 20 s, carrying two walkers half a lap apart that
// turn along it.
MgModel patrol() {
    MgModel m;
    std::vector<std::string> route = {"animator (mode(loopforward) rate(20.0) phase(0.5))"};
    const float corners[5][4] = {
        {0, 0, 0, 0}, {12, 0, 0, 0.25f}, {12, 0, 12, 0.5f}, {0, 0, 12, 0.75f}, {0, 0, 0, 1}};
    for (const auto& c : corners)
        route.push_back("waypoint(" + number(c[0]) + "," + number(c[1]) + "," + number(c[2]) + "," +
                        number(c[3]) + ")");
    route.push_back("option(orient)");
    route.push_back("option(spline)");
    m.nodes.push_back({"path", "patrol", "scene", {}, {}, {}, 0, {}, route});
    addWalkerBody(m, "patrol_lead", "patrol");
    addWalkerBody(m, "patrol_tail", "patrol");
    return m;
}

MgModel pilot() {
    MgModel m;
    m.nodes.push_back({"player",
                       "pilot",
                       "scene",
                       {},
                       {},
                       {},
                       0,
                       {},
                       {"mode(ground)", "movespeed(2.0)", "turnspeed(120.0)"}});
    addWalkerBody(m, "pilot_body", "pilot");
    return m;
}

} // namespace

// The construction robot: a walker body whose sequences the robot plays by number (0 stand,
// 1 weld, 5 walk, 7 die once; the others stand), with its weld point ahead of its chest.
MgModel constructionRobot() {
    MgModel m;
    const Sequence stand{"stand", {1, 2, 1}, 2.0f, true};
    addWalkerBody(m, "aconst_b", "scene",
                  {stand,
                   {"weld", {1, 5, 1}, 0.6f, true},
                   stand,
                   stand,
                   stand,
                   {"walk", {1, 3, 1, 4}, 1.0f, true},
                   stand,
                   {"die", {1, 6}, 1.0f, false}});
    m.nodes.push_back({"dummy", "weldnode01", "aconst_b", {0.0f, 1.0f, 0.45f}, {}, {}, 0, {}});
    return m;
}

static std::vector<MgRecipe> walkerRecipes();

namespace {

// An infantry body: a walker whose keyframe lists hold every sequence number its class plays, the
// roles given by number (walk and dying as their names say, the idle breathing, every other a
// short pose played once), with the fire nodes of its stances and its hand nodes.
struct InfantryLook {
    const char* file;
    int sequences;
    int idle, walk, dying;
    std::vector<std::string> nodes;
};

const std::vector<std::string> kFireNodes = {"firestraight01", "firecrouch01", "fireground01"};

// The node's place on the body by its name.
std::array<float, 3> handPlace(const std::string& name) {
    if (name.rfind("firecrouch", 0) == 0)
        return {0.1f, 0.8f, 0.5f};
    if (name.rfind("fireground", 0) == 0)
        return {0.1f, 0.3f, 0.6f};
    if (name.rfind("placenode", 0) == 0)
        return {0.0f, 0.2f, 0.6f};
    return {0.1f, 1.2f, 0.5f};
}

const InfantryLook kInfantry[] = {
    {"alaser_b.oxs", 19, 1, 16, 18, kFireNodes},
    {"apsycho_b.oxs", 16, 1, 13, 15, kFireNodes},
    {"kem_b.oxs", 16, 1, 13, 15, kFireNodes},
    {"apyro_b.oxs", 12, 0, 9, 11, kFireNodes},
    {"atough_b.oxs", 13, 0, 10, 12, kFireNodes},
    {"asniper_b.oxs", 22, 1, 19, 21, kFireNodes},
    {"aexpert_b.oxs", 24, 0, 1, 2, {"thrownode_a01", "placenode_a01"}},
    {"aspy_b.oxs", 24, 0, 1, 2, kFireNodes},
    {"aengineer_b.oxs", 24, 0, 1, 2, kFireNodes},
};

MgModel infantry(const InfantryLook& look) {
    std::vector<Sequence> sequences;
    for (int i = 0; i < look.sequences; ++i) {
        if (i == look.walk)
            sequences.push_back({"walk", {1, 3, 1, 4}, 1.0f, true});
        else if (i == look.dying)
            sequences.push_back({"die", {1, 6}, 1.0f, false});
        else if (i == look.idle)
            sequences.push_back({"idle", {1, 2, 1}, 2.0f, true});
        else
            sequences.push_back({"pose", {1, 5, 1}, 0.4f, false});
    }
    const std::string name = std::string(look.file).substr(0, std::string(look.file).find('.'));
    MgModel m;
    addWalkerBody(m, name, "scene", sequences);
    for (const std::string& node : look.nodes)
        m.nodes.push_back({"dummy", node, name, handPlace(node), {}, {}, 0, {}});
    return m;
}

template <size_t I> MgModel infantryAt() {
    return infantry(kInfantry[I]);
}

template <size_t... I> void addInfantry(std::vector<MgRecipe>& out, std::index_sequence<I...>) {
    (out.push_back({std::string("GfxData/Common/oxModels/") + kInfantry[I].file, &infantryAt<I>}),
     ...);
}

// The bodies of the creatures of models 320..323 (the two dinosaurs and the two birds; the
// game's table gives the others "dummy.oxs"): morphs whose lists hold the four sequences the
// creatures play by number (0 the walk or the wing beat, looped; 1 rearing up and 2 stooping to
// graze, each once; 3 chewing, looped), facing +z as the creatures head.
struct Box {
    float width, height, depth, x, y, z;
};

struct CreatureLook {
    const char* file;
    float height;
    std::array<int, 3> skin;
    // The finer level's parts; the coarser level is one box round them.
    std::vector<Box> parts;
};

const std::vector<Sequence> kCreatureSequences = {{"walk", {1, 3, 1, 4}, 1.0f, true},
                                                  {"rear", {1, 5, 1}, 0.8f, false},
                                                  {"graze", {1, 4, 4}, 0.8f, false},
                                                  {"chew", {4, 2, 4}, 1.5f, true}};

const CreatureLook kCreatures[] = {
    // The two dinosaurs: a long body on legs, a neck and head ahead, a tail behind.
    {"qada.oxs",
     1.7f,
     {110, 140, 80},
     {{0.6f, 0.7f, 1.6f, 0.0f, 0.95f, 0.0f},
      {0.5f, 0.6f, 0.5f, 0.0f, 0.3f, 0.0f},
      {0.3f, 0.7f, 0.3f, 0.0f, 1.3f, 0.8f},
      {0.35f, 0.3f, 0.55f, 0.0f, 1.55f, 1.05f},
      {0.2f, 0.2f, 1.0f, 0.0f, 0.9f, -1.25f}}},
    {"qadb.oxs",
     2.1f,
     {130, 115, 70},
     {{0.8f, 0.9f, 1.9f, 0.0f, 1.15f, 0.0f},
      {0.7f, 0.7f, 0.6f, 0.0f, 0.35f, 0.0f},
      {0.35f, 0.8f, 0.35f, 0.0f, 1.6f, 0.95f},
      {0.4f, 0.35f, 0.6f, 0.0f, 1.9f, 1.2f},
      {0.25f, 0.25f, 1.2f, 0.0f, 1.1f, -1.5f}}},
    // The birds: a slim body under wide wings.
    {"qaba.oxs",
     0.3f,
     {200, 200, 190},
     {{0.25f, 0.25f, 0.7f, 0.0f, 0.0f, 0.0f},
      {1.6f, 0.05f, 0.4f, 0.0f, 0.05f, 0.0f},
      {0.12f, 0.12f, 0.2f, 0.0f, 0.05f, 0.45f}}},
    {"qabb.oxs",
     0.3f,
     {60, 60, 70},
     {{0.3f, 0.3f, 0.8f, 0.0f, 0.0f, 0.0f},
      {2.0f, 0.05f, 0.45f, 0.0f, 0.05f, 0.0f},
      {0.15f, 0.15f, 0.25f, 0.0f, 0.05f, 0.5f}}},
};

MgModel creature(const CreatureLook& look) {
    MgMesh fine;
    float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
    for (const Box& b : look.parts) {
        fine = joined("", fine, mgBox("", b.width, b.height, b.depth, b.x, b.y, b.z));
        const float centre[3] = {b.x, b.y, b.z}, size[3] = {b.width, b.height, b.depth};
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], centre[a] - size[a] / 2.0f);
            high[a] = std::max(high[a], centre[a] + size[a] / 2.0f);
        }
    }
    const MgMesh coarse =
        mgBox("", high[0] - low[0], high[1] - low[1], high[2] - low[2], (low[0] + high[0]) / 2.0f,
              (low[1] + high[1]) / 2.0f, (low[2] + high[2]) / 2.0f);
    const std::string name = std::string(look.file).substr(0, std::string(look.file).find('.'));
    MgModel m;
    addMorphBody(m, name, "scene", fine, coarse, look.height, kCreatureSequences, look.skin);
    return m;
}

template <size_t I> MgModel creatureAt() {
    return creature(kCreatures[I]);
}

template <size_t... I> void addCreatures(std::vector<MgRecipe>& out, std::index_sequence<I...>) {
    (out.push_back({std::string("GfxData/Common/oxModels/") + kCreatures[I].file, &creatureAt<I>}),
     ...);
}

} // namespace

std::vector<MgRecipe> mgAnimatedRecipes() {
    std::vector<MgRecipe> out = walkerRecipes();
    addInfantry(out, std::make_index_sequence<std::size(kInfantry)>());
    addCreatures(out, std::make_index_sequence<std::size(kCreatures)>());
    return out;
}

static std::vector<MgRecipe> walkerRecipes() {
    return {{"GfxData/Common/oxModels/walker.oxs", &walker},
            {"GfxData/Common/oxModels/aconst_b.oxs", &constructionRobot},
            {"GfxData/Common/oxModels/patrol.oxs", &patrol},
            {"GfxData/Common/oxModels/pilot.oxs", &pilot}};
}
