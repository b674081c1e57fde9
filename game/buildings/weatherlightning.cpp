// The weather centres' kept lightning and its drawing in the render pass.
#include "buildings/weatherlightning.h"

#include "oxmaterial.h"
#include "oxrendercontext.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"

#include <algorithm>
#include <utility>

#include "oxlockstep.h"

namespace {

struct kept {
    const void* owner;
    std::vector<lightningRun> runs;
};

// In the order kept (the centres' updates): the render pass draws them so.
std::vector<kept> store;

std::vector<kept>::iterator find(const void* owner) {
    return std::find_if(store.begin(), store.end(),
                        [owner](const kept& k) { return k.owner == owner; });
}

} // namespace

namespace weatherLightning {

void keep(const void* owner, std::vector<lightningRun> runs) {
    auto it = find(owner);
    if (runs.empty()) {
        if (it != store.end())
            store.erase(it);
        return;
    }
    if (it == store.end())
        store.push_back(kept{owner, std::move(runs)});
    else
        it->runs = std::move(runs);
}

void forget(const void* owner) {
    auto it = find(owner);
    if (it != store.end())
        store.erase(it);
}

void clear() {
    store.clear();
}

const std::vector<lightningRun>* keptBy(const void* owner) {
    auto it = find(owner);
    return it == store.end() ? nullptr : &it->runs;
}

int ownerCount() {
    return int(store.size());
}

} // namespace weatherLightning

void drawWeatherLightning() {
    oxCRenderContext* c = the3dEngine ? the3dEngine->context : nullptr;
    if (!c || store.empty())
        return;
    // Untextured, vertex-shaded and vertex-alpha, both faces: the lightning's material, one for
    // the pass, so that it lives until the last batch is drawn.
    oxCMaterial material;
    material.setTexturingMode(OX_TEXTURING_OFF);
    material.setShadingMode(OX_SHADING_VERTEX);
    material.setAlphaMode(OX_ALPHA_VERTEX);
    material.setCullingMode(OX_CULLING_OFF);
    for (const kept& k : store)
        for (const lightningRun& run : k.runs) {
            if (run.vertices.size() < 3)
                continue;
            material.setColour(run.colour);
            material.select();
            c->selectTexture(nullptr);
            c->beginTriangles3d();
            for (size_t i = 0; i + 2 < run.vertices.size(); i += 3)
                c->addTriangle3d(run.vertices[i], run.vertices[i + 1], run.vertices[i + 2]);
            c->endTriangles3d();
        }
}
