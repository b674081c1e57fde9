// Benchmarks of the frame passes: the scene's collision quad tree with 2,000 moving objects
// against 2,000 targets, compared with testing every pair of the same scene (both must find the
// same pairs), and the scene's culling of 5,000 top-level children through the recording
// render context.
#include "oxnode.h"
#include "oxscene.h"
#include "oxviewport.h"
#include "recordingcontext.h"
#include "shapepair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

class BenchNode : public oxCNode {
  public:
    explicit BenchNode(const oxCBox3d& b) : box(b) {}
    ~BenchNode() override { deleteChildren(); }
    oxNodeType getNodeType() override { return OX_NODE_TYPE_GROUP; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "group"; }
    const oxCBox3d& getOwnBoundingBox() override {
        if (!own_bounds_valid) {
            own_bounds = box;
            own_bounds_valid = true;
        }
        return own_bounds;
    }
    // Counts only: the culling pass is measured, not the children's drawing (whose calls the
    // recording context would log as text).
    void render(oxCRenderContext*) override { ++renders; }
    void update() override {}

    oxCBox3d box;
    int renders = 0;
};

using Pair = std::pair<oxCNode*, oxCNode*>;

std::vector<Pair>& found() {
    static std::vector<Pair> pairs;
    return pairs;
}

void collect(oxNodeCollisionMessage, oxCNode* object, oxCNode* target) {
    found().emplace_back(object, target);
}

// 2,000 objects and 2,000 targets of mixed shapes on the 128 x 128 root square, all moving.
struct CollisionWorld {
    oxCScene scene;
    std::vector<BenchNode*> objects, targets;
    std::vector<oxCVector3d> velocity;
    int frame = 0;

    CollisionWorld() {
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> pos(-63, 63), size(0.3f, 0.9f), speed(-0.2f, 0.2f);
        std::uniform_int_distribution<int> method(0, 3);
        for (int i = 0; i < 4000; ++i) {
            const float s = size(random);
            auto* n = new BenchNode(oxCBox3d(-s, -s, -s, s, s, s));
            scene.addChild(n);
            n->setTranslation(oxCVector3d(pos(random), 0, pos(random)), OX_TRANSFORM_SET);
            n->setCollisionMethod(oxCollisionMethod(method(random)));
            if (i % 2 == 0) {
                n->setCollisionObjectMask(0x1);
                objects.push_back(n);
            } else {
                n->setCollisionTargetMask(0x1);
                targets.push_back(n);
            }
            velocity.push_back(oxCVector3d(speed(random), 0, speed(random)));
        }
        step();
    }

    // One frame of movement: back and forth, so the scene stays in place over a run.
    void step() {
        const float sign = (frame++ / 50) % 2 ? -1.0f : 1.0f;
        size_t i = 0;
        for (BenchNode* n : objects)
            n->setTranslation(velocity[i++] * sign, OX_TRANSFORM_ADD);
        for (BenchNode* n : targets)
            n->setTranslation(velocity[i++] * sign, OX_TRANSFORM_ADD);
        for (BenchNode* n : objects)
            n->getCollisionBounds();
        for (BenchNode* n : targets)
            n->getCollisionBounds();
    }

    // Every (object, target) pair, tested as the scene's leaves test them.
    void bruteForce() {
        for (BenchNode* o : objects) {
            for (BenchNode* t : targets) {
                if (o == t || !(t->getCollisionTargetMask() & o->getCollisionObjectMask()))
                    continue;
                if (oxtest::shapesMeet(o, t))
                    collect(OX_COLLISION_MESSAGE_CONTACT, o, t);
            }
        }
    }

    // Both ways must find the same set of pairs on the current frame.
    bool agree() {
        found().clear();
        scene.collisionDetection();
        const std::set<Pair> tree(found().begin(), found().end());
        const size_t treeCount = found().size();
        found().clear();
        bruteForce();
        const std::set<Pair> all(found().begin(), found().end());
        return tree == all && treeCount == tree.size();
    }
};

void BM_CollisionQuadTree(benchmark::State& state) {
    oxCNode::setCollisionCallback(collect);
    CollisionWorld world;
    for (int frame = 0; frame < 20; ++frame, world.step()) {
        if (!world.agree()) {
            state.SkipWithError("the quad tree and the all-pairs test found different pairs");
            return;
        }
    }
    size_t pairs = 0;
    for (auto _ : state) {
        world.step();
        found().clear();
        world.scene.collisionDetection();
        pairs += found().size();
    }
    state.counters["pairs/frame"] = double(pairs) / double(state.iterations());
    oxCNode::setCollisionCallback(nullptr);
}
BENCHMARK(BM_CollisionQuadTree)->Unit(benchmark::kMillisecond);

void BM_CollisionAllPairs(benchmark::State& state) {
    oxCNode::setCollisionCallback(collect);
    CollisionWorld world;
    size_t pairs = 0;
    for (auto _ : state) {
        world.step();
        found().clear();
        world.bruteForce();
        pairs += found().size();
    }
    state.counters["pairs/frame"] = double(pairs) / double(state.iterations());
    oxCNode::setCollisionCallback(nullptr);
}
BENCHMARK(BM_CollisionAllPairs)->Unit(benchmark::kMillisecond);

// The movement alone, to separate it from the detection in the two above.
void BM_CollisionMovementOnly(benchmark::State& state) {
    CollisionWorld world;
    for (auto _ : state)
        world.step();
}
BENCHMARK(BM_CollisionMovementOnly)->Unit(benchmark::kMillisecond);

// 5,000 top-level children spread around a viewer in the middle, about a quarter in view.
struct CullingWorld {
    oxtest::RecordingContext ctx;
    oxCScene scene;
    std::vector<BenchNode*> children;

    // Facing away, the eye sees none of the children: the pass is the culling alone.
    explicit CullingWorld(bool facingAway = false) {
        ctx.open(nullptr, 640, 480, 3, true, 640, 480);
        oxCViewport* viewport = ctx.createViewport("camera");
        ctx.selectWindow(nullptr);
        ctx.selectViewport(viewport);
        oxCMatrix4d eye;
        eye.translation(oxCVector3d(0, 0, -70));
        if (facingAway) {
            oxCMatrix4d turn;
            turn.rotationY(180.0f);
            eye = eye * turn;
        }
        viewport->setViewMatrix(eye.inverse());
        ctx.setClipping(1, 255);
        std::mt19937 random(99);
        std::uniform_real_distribution<float> pos(-60, 60), size(0.2f, 2.0f);
        for (int i = 0; i < 5000; ++i) {
            const float s = size(random);
            auto* n = new BenchNode(oxCBox3d(-s, -s, -s, s, s, s));
            scene.addChild(n);
            n->setTranslation(oxCVector3d(pos(random), pos(random) / 4.0f, pos(random)),
                              OX_TRANSFORM_SET);
            children.push_back(n);
        }
    }
};

void BM_SceneCullingOf5000Children(benchmark::State& state) {
    CullingWorld world(state.range(0) != 0);
    for (auto _ : state) {
        world.scene.renderChildren(&world.ctx);
        world.ctx.log().clear(); // the recording context keeps every call otherwise
    }
    int drawn = 0;
    for (BenchNode* n : world.children)
        drawn += n->renders > 0;
    state.counters["drawn"] = drawn;
}
// 0: facing the children (about two thirds drawn); 1: facing away (none drawn).
BENCHMARK(BM_SceneCullingOf5000Children)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The engine's own part of it: the 5,000 culling spheres, without drawing.
void BM_CullingSpheresOf5000Children(benchmark::State& state) {
    CullingWorld world;
    const oxCVector3d sun(0.3f, -0.9f, 0.3f);
    float sink = 0.0f;
    for (auto _ : state) {
        for (BenchNode* n : world.children) {
            oxCVector3d centre;
            float radius = 0.0f;
            n->getCullingSphere(sun, centre, radius);
            sink += radius;
        }
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_CullingSpheresOf5000Children)->Unit(benchmark::kMicrosecond);

} // namespace
