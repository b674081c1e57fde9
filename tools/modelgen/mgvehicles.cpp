// Vehicle models: a tracked tank whose turret node turns, whose barrel ends at a muzzle and
// whose rear carries the anchor of its dust.
#include "mgrecipes.h"
#include "mgshapes.h"

namespace {

MgModel tank() {
    MgModel m;
    m.materials = {
        {"tank_hull", 90, 110, 60}, {"tank_tracks", 40, 40, 40}, {"tank_turret", 110, 130, 70}};
    m.meshes = {mgBox("tank_hull", 3.0f, 1.0f, 5.0f, 0.0f, 1.0f, 0.0f),
                mgBox("tank_tracks", 3.6f, 0.6f, 5.4f, 0.0f, 0.3f, 0.0f),
                mgBox("tank_turret", 2.0f, 0.8f, 2.4f, 0.0f, 0.4f, 0.0f),
                mgCylinder("tank_barrel", 0.15f, 2.5f, 8, 0.0f)};
    MgNode root{"group", "tank", "scene", {}, {}, {}, 2, {}};
    MgNode hull{"object", "tank_body",
                "tank",   {},
                {},       {},
                0,        {{"tank_hull", "tank_hull"}, {"tank_tracks", "tank_tracks"}}};
    MgNode turret{"object", "turret", "tank", {0.0f, 1.5f, 0.0f},
                  {},       {},       0,      {{"tank_turret", "tank_turret"}}};
    MgNode barrel{"object", "barrel", "turret", {0.0f, 0.4f, 1.2f},
                  {},       {},       0,        {{"tank_barrel", "tank_turret"}}};
    MgNode muzzle{"dummy", "muzzle", "barrel", {0.0f, 0.0f, 2.5f}, {}, {}, 0, {}};
    // Where the dust of the drive rises: low behind the tracks.
    MgNode dust{"dummy", "d_fxdust01", "tank", {0.0f, 0.1f, -2.6f}, {}, {}, 0, {}};
    m.nodes = {root, hull, turret, barrel, muzzle, dust};
    return m;
}

} // namespace

std::vector<MgRecipe> mgVehicleRecipes() {
    return {{"GfxData/Common/oxModels/tank.oxs", &tank}};
}
