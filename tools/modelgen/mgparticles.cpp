// Particle effect models: a fountain whose jet of droplets falls back under a downward force
// onto the plane of its pool, where each drop bursts into two smaller splashes; an explosion: an
// exploder over a crate, with a growing blast disc in a scaler, a sprite flash, a flash of light,
// smoke puffs and sparks, all started by its detonation; and the engineer's and the spy's beams.
#include "mgrecipes.h"
#include "mgshapes.h"

#include <string>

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

// The blast effects wait, finished, until the detonation plays them once.
MgModel explosion() {
    MgModel m;
    m.textures = {{"smoke", "smoke.tga"},
                  {"spark", "spark.tga"},
                  {"fragshadow_a", "fragshadow_a.tga"},
                  {"splash", "splash.tga"}};
    m.materials = {{"explosion_crate", 150, 110, 60},
                   {"explosion_glow",
                    255,
                    200,
                    90,
                    {"shading(vertex)", "alpha(vertex)", "culling(off)", "fogging(off)"}}};
    m.meshes = {mgBox("explosion_crate", 1.0f, 1.0f, 1.0f, 0.0f, 0.5f, 0.0f),
                mgCylinder("explosion_disc", 1.0f, 0.02f, 24, 0.0f)};
    MgNode root{"group", "explosion", "scene", {}, {}, {}, 0, {}};
    MgNode core{"exploder", "explosion_core", "explosion", {}, {}, {}, 0, {}};
    core.entries = {
        "shape(coneangle)",
        "density(1.0)",
        "delay(3.0)",
        "strength(7.0)",
        "angle(240.0)",
        "halfangle(50.0)",
        "startdelay(0.15)",
        "size(12)",
        "maxrebounds(2)",
        "damping(0.3)",
        "seed(2026)",
        "colour(255,160,60)",
        "collisionmode(rebound)",
        "texture(\"fragshadow_a\")",
        "ripple(\"splash\")",
    };
    MgNode crate{"object",
                 "explosion_crate",
                 "explosion_core",
                 {},
                 {},
                 {},
                 0,
                 {{"explosion_crate", "explosion_crate"}}};
    // The blast: a flat disc that grows and fades once; objects inside a scaler stay whole.
    MgNode blast{"scaler", "explosion_blast", "explosion_core", {0.0f, 0.1f, 0.0f}, {}, {}, 0, {}};
    blast.entries = {"animator ( mode(finished) rate(0.7) )", "startscale(0.2,0.2,0.2)",
                     "maxposition(3.0,3.0,3.0)", "opacity(1.0,0.0)"};
    MgNode disc{"object",
                "explosion_disc",
                "explosion_blast",
                {},
                {-90.0f, 0.0f, 0.0f},
                {},
                0,
                {{"explosion_disc", "explosion_glow"}}};
    MgNode glare{"sprite", "explosion_flash", "explosion_core", {0.0f, 0.8f, 0.0f}, {}, {}, 0, {}};
    glare.entries = {"animator ( mode(finished) rate(0.35) )",
                     "size(3.0,3.0)",
                     "centre(1.5,1.5)",
                     "uvrect(0.0,0.0,1.0,1.0)",
                     "billboard(camera)",
                     "texture(\"spark\")",
                     "colour(255,240,200)"};
    MgNode flash{"light", "explosion_light", "explosion_core", {0.0f, 1.0f, 0.0f}, {}, {}, 0, {}};
    flash.entries = {"type(point)", "effect(flash)", "colour(255,190,110)", "range(12.0)",
                     "animator ( mode(finished) rate(1.0) )"};
    MgNode smoke{"emitter",
                 "explosion_smoke",
                 "explosion_core",
                 {0.0f, 0.5f, 0.0f},
                 {-90.0f, 0.0f, 0.0f},
                 {},
                 0,
                 {}};
    smoke.entries = {
        "emissionrate(40.0)",
        "velocity(1.2)",
        "delay(1.6)",
        "shape(sphere)",
        "direction(outward)",
        "buoyancy(1.5)",
        "rendershape(camerafacing)",
        "rendermode(alpha)",
        "texture(\"smoke\")",
        "layerintb(4)",
        "option(invisible)",
        "option(deflector)",
        "animator ( mode(finished) rate(0.6) )",
        "attributes (",
        "\tstep ( rate(1.6) colour(90,80,70) opacity(0.9) size(0.6) mode(range) origin(0) "
        "finished(15) )",
        "\t)",
    };
    MgNode sparks{"emitter",
                  "explosion_sparks",
                  "explosion_core",
                  {0.0f, 0.5f, 0.0f},
                  {-90.0f, 0.0f, 0.0f},
                  {},
                  0,
                  {}};
    sparks.entries = {
        "emissionrate(300.0)",
        "velocity(7.0)",
        "variableduration(30.0)",
        "delay(0.8)",
        "shape(sphere)",
        "direction(outward)",
        "rendershape(wireframe)",
        "rendermode(additive)",
        "texture(\"spark\")",
        "collisionmode(stop)",
        "option(invisible)",
        "animator ( mode(finished) rate(0.2) )",
        "attributes (",
        "\tstep ( rate(0.4) colour(255,230,150) opacity(1.0) size(0.4) )",
        "\tstep ( rate(0.4) colour(255,120,40) opacity(0.3) size(0.15) )",
        "\t)",
    };
    m.nodes = {root, core, crate, blast, disc, glare, flash, smoke, sparks};
    return m;
}

// A beam: a group whose first child is an emitter streaming its particles along the group's z
// axis. The game turns the group toward the target and gives the particles the lifetime that
// carries them there at the emitter's velocity.
MgModel beam(const char* name, const char* colour) {
    MgModel m;
    m.textures = {{"spark", "spark.tga"}};
    const std::string stream = std::string(name) + "_stream";
    MgNode root{"group", name, "scene", {}, {}, {}, 0, {}};
    MgNode emitter{"emitter", stream, name, {}, {}, {}, 0, {}};
    emitter.entries = {
        "emissionrate(60.0)",
        "velocity(6.0)",
        "direction(forward)",
        "rendershape(camerafacing)",
        "rendermode(additive)",
        "texture(\"spark\")",
        "option(invisible)",
        "attributes (",
        std::string("\tstep ( rate(1.0) colour(") + colour + ") opacity(0.9) size(0.15) )",
        "\t)",
    };
    m.nodes = {root, emitter};
    return m;
}

MgModel engineerBeam() {
    return beam("engbeam", "120,255,120");
}

MgModel spyBeam() {
    return beam("spybeam", "255,120,255");
}

} // namespace

std::vector<MgRecipe> mgParticleRecipes() {
    return {{"GfxData/Fx/oxModels/fountain.oxs", &fountain},
            {"GfxData/Fx/oxModels/explosion.oxs", &explosion},
            {"GfxData/Common/oxModels/engbeam.oxs", &engineerBeam},
            {"GfxData/Common/oxModels/spybeam.oxs", &spyBeam}};
}
