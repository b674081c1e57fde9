// The node utilities against the engine operations they wrap, side by side: the pattern search
// on a 300-node model against the node iterator's own search (the difference is the pattern's
// lower-casing), and the line of sight against the terrain's test alone (the difference is the
// attribute grid's walk, 190 cells here).
#include "buildings/nodeutil.h"
#include "oxgroup.h"
#include "oxmap.h"
#include "oxnodeiterator.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "tests/support/gridsight.h"

#include <benchmark/benchmark.h>

#include <cstdio>

#include "oxlockstep.h"

namespace {

// 300 nodes: the root, 11 groups of 26 parts and 2 nodes more; the searched node comes last in
// pre-order.
struct bigModel {
    oxCGroup root;
    oxCNode* fireNode = nullptr;
    bigModel() {
        root.rename(oxCName("model"));
        char name[32];
        int made = 1;
        for (int g = 0; g < 11; ++g) {
            auto* group = new oxCGroup;
            std::snprintf(name, sizeof name, "group%02d", g);
            group->rename(oxCName(name));
            root.addChild(group);
            ++made;
            for (int p = 0; p < 26; ++p) {
                auto* part = new oxCGroup;
                std::snprintf(name, sizeof name, "s_part%02d_%02d", g, p);
                part->rename(oxCName(name));
                group->addChild(part);
                ++made;
            }
        }
        while (made < 299) {
            root.addChild(new oxCGroup);
            ++made;
        }
        fireNode = new oxCGroup;
        fireNode->rename(oxCName("d_firenode01"));
        root.addChild(fireNode);
    }
};

void BM_NodeUtilFindNode(benchmark::State& state) {
    bigModel m;
    for (auto _ : state)
        benchmark::DoNotOptimize(nodeUtil::findNode("d_FireNode*", &m.root));
    if (nodeUtil::findNode("d_FireNode*", &m.root) != m.fireNode)
        state.SkipWithError("the fire node was not found");
}
BENCHMARK(BM_NodeUtilFindNode);

void BM_IteratorFindFirst(benchmark::State& state) {
    bigModel m;
    oxCNodeIterator walk;
    for (auto _ : state) {
        walk.setRootNode(&m.root);
        benchmark::DoNotOptimize(walk.findFirst("d_firenode*"));
    }
}
BENCHMARK(BM_IteratorFindFirst);

// A 256 x 256 terrain, flat (0) or rolling (1: hills up to 4 high under a line at 6), and an
// attribute grid without high ground: the grid walk runs its whole length and the terrain test
// follows.
struct sightWorld {
    oxCMap map;
    C3dEngine engine;
    jxtest::highGround grid;
    oxCGroup from, to;
    explicit sightWorld(bool rolling) {
        map.setGridDim(256, false);
        if (rolling)
            for (int z = 0; z <= 256; ++z)
                for (int x = 0; x <= 256; ++x)
                    map.setHeight(x, z, float((x * 7 + z * 13) % 5));
        map.preprocess();
        engine.map = &map;
        the3dEngine = &engine;
        from.setTranslation(oxCVector3d(10.5f, 6.0f, 10.5f), OX_TRANSFORM_SET);
        to.setTranslation(oxCVector3d(200.5f, 6.0f, 150.5f), OX_TRANSFORM_SET);
    }
    ~sightWorld() {
        engine.map = nullptr;
        the3dEngine = nullptr;
    }
};

void BM_NodeUtilHasLineOfSight(benchmark::State& state) {
    sightWorld w(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(nodeUtil::hasLineOfSight(&w.from, &w.to, false));
    if (!nodeUtil::hasLineOfSight(&w.from, &w.to, false))
        state.SkipWithError("the line is blocked");
}
BENCHMARK(BM_NodeUtilHasLineOfSight)->Arg(0)->Arg(1);

void BM_MapLineOfSight(benchmark::State& state) {
    sightWorld w(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(w.map.lineOfSight(&w.from, &w.to));
}
BENCHMARK(BM_MapLineOfSight)->Arg(0)->Arg(1);

} // namespace
