// Benchmarks of the node tree: world matrices and their invalidation on a tree of 10,000 nodes
// made of deep chains, and finding nodes by name in a large scene.
#include "oxnode.h"
#include "oxnodeiterator.h"
#include "oxscene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

class BenchNode : public oxCNode {
  public:
    ~BenchNode() override { deleteChildren(); }
    oxNodeType getNodeType() override { return OX_NODE_TYPE_GROUP; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "group"; }
    void render(oxCRenderContext*) override {}
    void update() override {}
};

// chains x depth nodes: each top-level node starts a chain of `depth` nodes, every node turned,
// scaled and moved a little so that no matrix is trivial.
struct ChainTree {
    oxCScene scene;
    std::vector<oxCNode*> all;    // every node, parents before children
    std::vector<oxCNode*> leaves; // the deepest node of each chain
    std::vector<oxCNode*> tops;

    ChainTree(int chains, int depth) {
        all.reserve(size_t(chains) * size_t(depth));
        for (int c = 0; c < chains; ++c) {
            oxCNode* parent = &scene;
            for (int d = 0; d < depth; ++d) {
                BenchNode* n = new BenchNode;
                char name[32];
                std::snprintf(name, sizeof name, "n%d_%d", c, d);
                n->rename(oxCName(name));
                parent->addChild(n);
                n->setTranslation(oxCVector3d(0.1f * float(d % 7), 1.0f, -0.05f * float(c % 5)),
                                  OX_TRANSFORM_SET);
                n->setRotation(oxCVector3d(1.0f, float(c + d) * 0.5f, -0.25f), OX_TRANSFORM_SET);
                n->setScale(oxCVector3d(1.001f, 0.999f, 1.0f), OX_TRANSFORM_SET);
                all.push_back(n);
                if (d == 0)
                    tops.push_back(n);
                parent = n;
            }
            leaves.push_back(parent);
        }
    }
};

// Every world matrix after the whole tree was invalidated (a root move).
void BM_WorldMatricesAfterInvalidation(benchmark::State& state) {
    const int depth = int(state.range(0));
    ChainTree tree(10000 / depth, depth);
    float sink = 0.0f;
    for (auto _ : state) {
        for (oxCNode* top : tree.tops)
            top->setTranslation(OX_AXIS_X, 0.001f, OX_TRANSFORM_ADD);
        for (oxCNode* n : tree.all)
            sink += n->getGlobalMatrix().getElement(0, 3);
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * int64_t(tree.all.size()));
}
BENCHMARK(BM_WorldMatricesAfterInvalidation)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

// Every world matrix when all caches are valid.
void BM_WorldMatricesCached(benchmark::State& state) {
    ChainTree tree(100, 100);
    for (oxCNode* n : tree.all)
        n->getGlobalMatrix();
    float sink = 0.0f;
    for (auto _ : state)
        for (oxCNode* n : tree.all)
            sink += n->getGlobalMatrix().getElement(0, 3);
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * int64_t(tree.all.size()));
}
BENCHMARK(BM_WorldMatricesCached)->Unit(benchmark::kMicrosecond);

// The invalidation alone: a transform change at the top of every chain clears the world data of
// all 10,000 nodes.
void BM_InvalidateWholeTree(benchmark::State& state) {
    ChainTree tree(100, 100);
    for (auto _ : state)
        for (oxCNode* top : tree.tops)
            top->setTranslation(OX_AXIS_X, 0.001f, OX_TRANSFORM_ADD);
    state.SetItemsProcessed(state.iterations() * int64_t(tree.all.size()));
}
BENCHMARK(BM_InvalidateWholeTree)->Unit(benchmark::kMicrosecond);

// A frame of moving units: the deepest node of each of the 100 chains moves and its world
// position is asked for again.
void BM_MoveLeavesAndReadPositions(benchmark::State& state) {
    ChainTree tree(100, 100);
    float sink = 0.0f;
    for (auto _ : state) {
        for (oxCNode* leaf : tree.leaves) {
            leaf->setTranslation(OX_AXIS_Z, 0.01f, OX_TRANSFORM_ADD);
            sink += leaf->getPosition().x;
        }
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * int64_t(tree.leaves.size()));
}
BENCHMARK(BM_MoveLeavesAndReadPositions)->Unit(benchmark::kMicrosecond);

// findNode by exact name in a scene of 10,000 nodes: the first, middle and last in walk order.
void BM_FindNodeByName(benchmark::State& state) {
    static ChainTree tree(100, 100);
    const oxCName target(tree.all[size_t(state.range(0))]->getName());
    oxCNode* found = nullptr;
    for (auto _ : state) {
        found = tree.scene.findNode(target);
        benchmark::DoNotOptimize(found);
    }
    if (found != tree.all[size_t(state.range(0))])
        state.SkipWithError("wrong node");
}
BENCHMARK(BM_FindNodeByName)->Arg(0)->Arg(5000)->Arg(9999)->Unit(benchmark::kMicrosecond);

// A wildcard pattern that matches only the last node, and a miss: every name is compared.
void BM_FindNodeByPattern(benchmark::State& state) {
    static ChainTree tree(100, 100);
    const oxCName pattern(state.range(0) ? "n99_9*" : "nobody*");
    for (auto _ : state)
        benchmark::DoNotOptimize(tree.scene.findNode(pattern));
}
BENCHMARK(BM_FindNodeByPattern)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// A unique node name against the scene's hashed name table (10,000 entries).
void BM_MakeUniqueNodeName(benchmark::State& state) {
    static ChainTree tree(100, 100);
    oxCName result;
    const oxCName wanted("n99_99");
    for (auto _ : state) {
        tree.scene.makeUniqueName(OX_TRANSLATE_NODE, wanted, result);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_MakeUniqueNodeName)->Unit(benchmark::kNanosecond);

// Building and clearing a scene of 10,000 nodes: linking registers every name, clearing removes
// them again.
void BM_BuildAndClearScene(benchmark::State& state) {
    for (auto _ : state) {
        ChainTree tree(100, 100);
        tree.scene.clear();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_BuildAndClearScene)->Unit(benchmark::kMillisecond);

} // namespace
