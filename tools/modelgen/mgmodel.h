// A model as the model generator describes it (materials, meshes, a tree of nodes) and its
// text form: a child scene script that the engine's model database reads into its cache group.
#pragma once

#include <array>
#include <string>
#include <vector>

struct MgVertex {
    float x, y, z;
    float u, v;
    float nx, ny, nz;
};

struct MgMesh {
    std::string name;
    std::vector<MgVertex> vertices;
    std::vector<std::array<int, 3>> faces;
    // Each vertex is moved by the keyframe-list vertex of its own index (a morph's mesh).
    bool vertexMap = false;
};

struct MgMaterial {
    std::string name;
    int red, green, blue;
    std::vector<std::string> entries = {}; // further entries of the block, e.g. "shading(vertex)"
};

struct MgTexture {
    std::string name;
    std::string file; // found on the search paths, e.g. "flame.tga"
};

struct MgPart {
    std::string mesh;
    std::string material;
};

// kind is the node block's keyword: "group", "object", "dummy" or an animated type's, such as
// "slider".
struct MgNode {
    std::string kind;
    std::string name;
    std::string parent; // "scene" for the model's root
    std::array<float, 3> translation{0.0f, 0.0f, 0.0f};
    std::array<float, 3> rotation{0.0f, 0.0f, 0.0f};
    std::vector<std::string> options; // node options by keyword, such as "bridge"
    int shadow = 0;
    std::vector<MgPart> parts; // objects only
    // The node type's own entries after the node block, each one entry of the block, such as
    // "animator (mode(loopforward) rate(1.5))" or "radius(2.0)".
    std::vector<std::string> entries = {};
    std::string target = {}; // the node's target by name; none when empty
    std::array<float, 3> scale{1.0f, 1.0f, 1.0f};
};

struct MgModel {
    std::vector<MgMaterial> materials;
    std::vector<MgMesh> meshes;
    std::vector<MgNode> nodes; // parents before their children; the first is the root
    std::vector<MgTexture> textures = {};
    // Header blocks the fields above do not describe (keyframe lists), as script text written
    // after the meshes.
    std::string blocks = {};
};

// The model as a scene script: the header with the materials and meshes, then the nodes.
std::string mgModelScript(const MgModel& model);

// Whether every name the model refers to exists in it and the first node is the only root;
// error says what is wrong.
bool mgCheckModel(const MgModel& model, std::string& error);
