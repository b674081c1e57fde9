// Particle effect models: a fountain whose jet of droplets falls back under a downward force
// onto the plane of its pool, where each drop bursts into two smaller splashes.
#include "mgrecipes.h"

namespace {

MgModel fountain() {
    MgModel m;
    m.textures = {{"spark", "spark.tga"}};
    MgNode root{"group", "fountain", "scene", {}, {}, {}, 0, {}};
    // The jet rises (the node's z axis turned to +y) from a small disc and the drops wander
    // apart by a little noise.
    MgNode jet{
        "emitter", "fountain_jet", "fountain", {0.0f, 1.0f, 0.0f}, {-90.0f, 0.0f, 0.0f}, {}, 0, {}};
    jet.entries = {
        "emissionrate(80.0)",
        "velocity(5.5)",
        "variableduration(12.0)",
        "delay(2.5)",
        "mass(1.0)",
        "shape(orbit)",
        "placement(sparep)",
        "direction(forward)",
        "layerinta(0.06)",
        "rendershape(camerafacing)",
        "rendermode(alpha)",
        "texture(\"spark\")",
        "collisionmode(stop)",
        "spawnmode(stop)",
        "spawnamount(2)",
        "option(invisible)",
        "attributes (",
        "\tstep ( rate(1.0) colour(150,200,255) opacity(0.95) size(0.12) )",
        "\tstep ( rate(1.5) colour(210,235,255) opacity(0.2) size(0.22) )",
        "\t)",
    };
    // Gravity: along the node's z axis turned down.
    MgNode gravity{"force", "fountain_gravity", "fountain", {}, {90.0f, 0.0f, 0.0f}, {}, 0, {}};
    gravity.entries = {"strength(9.8)", "option(invisible)"};
    // The pool's surface, facing up.
    MgNode pool{
        "deflector", "fountain_pool", "fountain", {0.0f, 0.2f, 0.0f}, {-90.0f, 0.0f, 0.0f}, {}, 0,
        {}};
    pool.entries = {"type(plane)", "bounce(0.35)", "friction(0.3)", "option(invisible)"};
    m.nodes = {root, jet, gravity, pool};
    return m;
}

} // namespace

std::vector<MgRecipe> mgParticleRecipes() {
    return {{"GfxData/Fx/oxModels/fountain.oxs", &fountain}};
}
