// Building models: a house of walls and a gable roof.
#include "mgrecipes.h"
#include "mgshapes.h"

namespace {

// Stacks two meshes under one group: the wall box is 4 high and centred at y 2, so it spans y 0 to
// 4, and the roof's last argument repeats that 4.0. Change the wall height and both numbers must
// follow.
MgModel house() {
    MgModel m;
    m.materials = {{"house_walls", 200, 180, 140}, {"house_roof", 150, 50, 40}};
    m.meshes = {mgBox("house_walls", 6.0f, 4.0f, 8.0f, 0.0f, 2.0f, 0.0f),
                mgRoof("house_roof", 7.0f, 2.5f, 9.0f, 4.0f)};
    MgNode root{"group", "house", "scene", {}, {}, {}, 2, {}};
    MgNode walls{"object", "house_body", "house", {}, {}, {}, 0, {{"house_walls", "house_walls"}}};
    MgNode roof{"object", "house_top", "house", {}, {}, {}, 0, {{"house_roof", "house_roof"}}};
    m.nodes = {root, walls, roof};
    return m;
}

} // namespace

std::vector<MgRecipe> mgBuildingRecipes() {
    return {{"GfxData/Common/oxModels/house.oxs", &house}};
}
