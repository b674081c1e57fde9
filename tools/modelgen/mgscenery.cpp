// Scenery models that level scripts place as terrain features by file name: a tree, a rock and
// a clump of reeds for the water's edge. Each root is an object node, so the game sorts its parts.
#include "mgrecipes.h"
#include "mgshapes.h"

namespace {

MgModel tree() {
    MgModel m;
    m.materials = {{"scenery_bark", 96, 70, 44}, {"scenery_leaves", 60, 120, 50}};
    m.meshes = {mgBox("scenery_trunk", 0.4f, 1.6f, 0.4f, 0.0f, 0.8f, 0.0f),
                mgBox("scenery_crown", 1.8f, 1.8f, 1.8f, 0.0f, 2.4f, 0.0f)};
    m.nodes = {{"object",
                "tree",
                "scene",
                {},
                {},
                {"onground"},
                0,
                {{"scenery_trunk", "scenery_bark"}, {"scenery_crown", "scenery_leaves"}}}};
    return m;
}

MgModel rock() {
    MgModel m;
    m.materials = {{"scenery_stone", 128, 120, 108}};
    m.meshes = {mgBox("scenery_rock", 2.0f, 1.2f, 1.6f, 0.0f, 0.6f, 0.0f)};
    m.nodes = {
        {"object", "rock", "scene", {}, {}, {"onground"}, 0, {{"scenery_rock", "scenery_stone"}}}};
    return m;
}

MgModel reeds() {
    MgModel m;
    m.materials = {{"scenery_reeds", 150, 160, 70}};
    m.meshes = {mgBox("scenery_reed_a", 0.2f, 1.4f, 0.2f, -0.3f, 0.7f, 0.0f),
                mgBox("scenery_reed_b", 0.2f, 1.1f, 0.2f, 0.3f, 0.55f, 0.2f),
                mgBox("scenery_reed_c", 0.2f, 1.2f, 0.2f, 0.0f, 0.6f, -0.3f)};
    m.nodes = {{"object",
                "reeds",
                "scene",
                {},
                {},
                {"onground"},
                0,
                {{"scenery_reed_a", "scenery_reeds"},
                 {"scenery_reed_b", "scenery_reeds"},
                 {"scenery_reed_c", "scenery_reeds"}}}};
    return m;
}

} // namespace

std::vector<MgRecipe> mgSceneryRecipes() {
    return {{"GfxData/Common/oxModels/tree.oxs", &tree},
            {"GfxData/Common/oxModels/rock.oxs", &rock},
            {"GfxData/Common/oxModels/reeds.oxs", &reeds}};
}
