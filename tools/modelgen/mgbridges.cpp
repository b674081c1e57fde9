// Bridge models: a deck segment that units drive over (node option bridge).
#include "mgrecipes.h"
#include "mgshapes.h"

namespace {

// Builds a deck of 4 by 0.4 by 8 centred on the origin, so its top lies at y 0.2, where the rail
// (y 0.2 to 0.8, x 1.8 to 2.0) stands flush with the edge; both are parts of one object node.
MgModel bridgeSegment() {
    MgModel m;
    m.materials = {{"bridge_deck", 120, 100, 80}, {"bridge_rail", 70, 60, 50}};
    m.meshes = {mgBox("bridge_deck", 4.0f, 0.4f, 8.0f, 0.0f, 0.0f, 0.0f),
                mgBox("bridge_rail", 0.2f, 0.6f, 8.0f, 1.9f, 0.5f, 0.0f)};
    MgNode root{"group", "bridge", "scene", {}, {}, {}, 0, {}};
    MgNode deck{"object", "bridge_deck",
                "bridge", {},
                {},       {"bridge"},
                0,        {{"bridge_deck", "bridge_deck"}, {"bridge_rail", "bridge_rail"}}};
    m.nodes = {root, deck};
    return m;
}

} // namespace

std::vector<MgRecipe> mgBridgeRecipes() {
    return {{"GfxData/Common/oxModels/bridge.oxs", &bridgeSegment}};
}
