// Benchmarks of the model database and the node picker: handing out and giving back a pooled
// instance against copying and deleting the same model tree (side by side), loading a list of
// 100 models, and picking among 2,000 nodes by point and by rectangle.
#include "oxcamera.h"
#include "oxdatabase.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxnode.h"
#include "oxnodepicker.h"
#include "oxscene.h"
#include "oxscript.h"
#include "oxviewport.h"
#include "recordingcontext.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// A folder of model files: a vehicle of 24 nodes (a hull group, four wheel groups with a dummy
// each, a turret with a barrel, and marker dummies), under the given names.
struct ModelFolder {
    std::filesystem::path dir;
    // The working directory before the change, kept so that the destructor can go back to it.
    std::filesystem::path previous;

    // Only one ModelFolder may be alive at a time: the working directory belongs to the whole
    // process, and two folders in one process would share the same directory, since its name
    // varies only with the process id.
    explicit ModelFolder(int models) {
        dir = std::filesystem::temp_directory_path() /
              ("database-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        previous = std::filesystem::current_path();
        // The model files and list.dbs are written and later opened by bare relative names, so
        // this change must come before both.
        std::filesystem::current_path(dir);
        // The staged symbol header of this build tree (<tree>/bench/<program>).
        const std::filesystem::path tree =
            std::filesystem::canonical("/proc/self/exe").parent_path().parent_path();
        oxCFile::addPath((tree / "stage" / "Symbols").string().c_str());
        std::string list = "database (\n";
        for (int m = 0; m < models; ++m) {
            const std::string name = "model" + std::to_string(m);
            // The temporary stream is destroyed at the end of the statement, which flushes and
            // closes the file before anything reads it.
            std::ofstream(name + ".oxs") << script(name);
            list += "  model(\"" + name + ".oxs\",1)\n";
        }
        std::ofstream("list.dbs") << list << ")\n";
    }
    ~ModelFolder() {
        // Go back first, so that the process is not left in a directory that has been removed.
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);
    }

    // Writes each parent before its children. The count is 1 root, 3 for turret, barrel and
    // muzzle, 4 * 3 for the wheels and 8 markers, 24 in all. Every name starts with root, so two
    // models share none, as with model0_wheel2_hub and model1_wheel2_hub.
    static std::string script(const std::string& root) {
        std::string s = "scene ( )\ngroup ( node ( name(\"" + root + "\") parent(\"scene\") ) )\n";
        auto add = [&](const char* kind, const std::string& name, const std::string& parent) {
            s += std::string(kind) + " ( node ( name(\"" + name + "\") parent(\"" + parent +
                 "\") translation(1,0,0) ) )\n";
        };
        add("group", root + "_turret", root);
        add("group", root + "_barrel", root + "_turret");
        add("dummy", root + "_muzzle", root + "_barrel");
        for (int w = 0; w < 4; ++w) {
            const std::string wheel = root + "_wheel" + std::to_string(w);
            add("group", wheel, root);
            add("dummy", wheel + "_hub", wheel);
            add("dummy", wheel + "_dust", wheel);
        }
        for (int d = 0; d < 8; ++d)
            add("dummy", root + "_marker" + std::to_string(d), root);
        return s;
    }
};

void BM_PooledGetAndFreeModel(benchmark::State& state) {
    // Declared first and so destroyed last, after the database and the scene.
    ModelFolder folder(1);
    oxCScene scene;
    oxCDatabase db;
    db.initialize(&scene, nullptr);
    const int index = int(db.addModel(oxCName("model0.oxs")));
    // A negative index counts as a failed load and is tested first, so getOriginal is never asked
    // for it.
    if (index < 0 || !db.getOriginal(index)) {
        state.SkipWithError("the model did not load (is the symbol header staged?)");
        return;
    }
    // One iteration is 10,000 get and free pairs, so a reported 1 ms means 100 ns a pair. Each
    // instance goes back before the next is taken, so the loop holds at most one.
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i)
            db.freeModel(db.getModel(index));
    db.clear();
}
BENCHMARK(BM_PooledGetAndFreeModel)->Unit(benchmark::kMillisecond);

void BM_DuplicateAndDeleteModel(benchmark::State& state) {
    ModelFolder folder(1);
    oxCScene scene;
    oxCDatabase db;
    db.initialize(&scene, nullptr);
    const int index = int(db.addModel(oxCName("model0.oxs")));
    oxCNode* master = index < 0 ? nullptr : db.getOriginal(index);
    if (!master) {
        state.SkipWithError("the model did not load (is the symbol header staged?)");
        return;
    }
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i) {
            // The same 10,000 rounds as the pooled benchmark, so the two times compare directly.
            // Linking the copy into the scene and unlinking it are timed along with the copying
            // and deleting.
            oxCNode* copy = scene.duplicateTree(*master);
            scene.addChild(copy);
            copy->unlink();
            delete copy;
        }
    db.clear();
}
BENCHMARK(BM_DuplicateAndDeleteModel)->Unit(benchmark::kMillisecond);

void BM_LoadListOf100Models(benchmark::State& state) {
    ModelFolder folder(100);
    oxCScene scene;
    oxCDatabase db;
    db.initialize(&scene, nullptr);
    for (auto _ : state) {
        // Each pass starts from an emptied database; from the second pass on, the time includes
        // clearing the models of the pass before.
        db.clear();
        // The script below dies at the end of each pass, and destroying a script unloads the
        // symbol table, so the keywords are loaded again before every read.
        oxLoadKeywords();
        oxCScript s;
        s.openRead("list.dbs", true);
        // A full load counts one more than the 100 models in the list.
        if (!db.readScript(&s) || db.getNumModels() != 101)
            state.SkipWithError("the list did not load");
    }
    db.clear();
}
BENCHMARK(BM_LoadListOf100Models)->Unit(benchmark::kMillisecond);

class BoxNode : public oxCNode {
  public:
    ~BoxNode() override { deleteChildren(); }
    oxNodeType getNodeType() override { return OX_NODE_TYPE_GROUP; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "group"; }
    const oxCBox3d& getOwnBoundingBox() override {
        // The box is built only while the flag is false; later calls return the stored one.
        if (!own_bounds_valid) {
            own_bounds = oxCBox3d(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
            own_bounds_valid = true;
        }
        return own_bounds;
    }
    void render(oxCRenderContext*) override {}
    void update() override {}
};

// 2,000 unit boxes in front of a camera, spread over the view; 40 of them on the centre ray.
struct PickWorld {
    // Declared before the scene and the picker, so it is destroyed after them.
    oxtest::RecordingContext ctx;
    oxCScene scene;
    oxCCamera* camera = new oxCCamera;
    oxCNodePicker picker;

    PickWorld() {
        ctx.open(nullptr, 640, 480, 3, true, 640, 480);
        oxCViewport* viewport = ctx.createViewport("camera");
        scene.addChild(camera);
        scene.selectCamera(camera);
        // The fixed seed repeats the same boxes on every run of one build, which keeps the found
        // counts comparable.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> across(-60, 60), depth(20, 120);
        for (int i = 0; i < 2000; ++i) {
            auto* n = new BoxNode;
            scene.addChild(n);
            const float z = depth(random);
            // Scaling by z keeps the spread even on screen: x / z stays within 0.5 and y / z
            // within 0.375, the 4 to 3 shape of the window. At z = 60, a draw of 60 gives x = 30
            // or y = 22.5.
            oxCVector3d at(across(random) * z / 120, across(random) * z / 160, z);
            if (i % 50 == 0)
                at = oxCVector3d(0, 0, z); // every 50th on the ray through the screen centre
            n->setTranslation(at, OX_TRANSFORM_SET);
        }
        picker.initialize(viewport, camera);
    }
};

void BM_PickAllAtPointAmong2000(benchmark::State& state) {
    PickWorld world;
    int found = 0;
    for (auto _ : state) {
        // Reset in each pass, so the counter reports the nodes of one search and not a running
        // total.
        found = 0;
        // The first call starts the search and findNext continues it until null. The point is the
        // middle of the 640 by 480 window, where the 40 boxes on the ray lie.
        for (oxCNode* n = world.picker.findNodeAtPoint(320, 240); n; n = world.picker.findNext())
            ++found;
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_PickAllAtPointAmong2000)->Unit(benchmark::kMicrosecond);

void BM_PickAllInRectangleAmong2000(benchmark::State& state) {
    PickWorld world;
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (oxCNode* n = world.picker.findNodeInBox(200, 150, 440, 330, false); n;
             n = world.picker.findNext())
            ++found;
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_PickAllInRectangleAmong2000)->Unit(benchmark::kMicrosecond);

} // namespace
