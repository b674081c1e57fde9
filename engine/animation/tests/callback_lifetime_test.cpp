// Lifetimes under the host's callbacks: from the callback that a node raises during the update (a
// light's or an emitter's finished message, an exploder's "debris gone" message, the splash of its
// debris) the host may delete that node, delete an ancestor of it or clear the scene. Every
// callback is made within the update of the frame that raised it, in the order raised. The
// sanitizers see any read of freed memory.
#include "../../scenegraph/tests/framenodes.h"
#include "effecttestutil.h"
#include "oxanimator.h"
#include "oxdeflector.h"
#include "oxdevicemesh.h"
#include "oxemitter.h"
#include "oxexploder.h"
#include "oxforce.h"
#include "oxgroup.h"
#include "oxlight.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxobject.h"
#include "oxscene.h"
#include "oxtexture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

enum class Source { Light, Emitter, Exploder, Splash };
enum class Action { DeleteItself, DeleteAncestor, ClearScene };

const char* sourceName(Source s) {
    switch (s) {
    case Source::Light:
        return "a light's finished message";
    case Source::Emitter:
        return "an emitter's play-once message";
    case Source::Exploder:
        return "an exploder's debris-gone message";
    case Source::Splash:
        return "a splash of an exploder's debris";
    }
    return "";
}

const char* actionName(Action a) {
    switch (a) {
    case Action::DeleteItself:
        return "deletes the node itself";
    case Action::DeleteAncestor:
        return "deletes an ancestor";
    case Action::ClearScene:
        return "clears the scene";
    }
    return "";
}

// What the host's callbacks do and saw.
struct Host {
    Action action = Action::DeleteItself;
    oxCScene* scene = nullptr;
    oxCNode* itself = nullptr;
    oxCNode* ancestor = nullptr;
    bool inUpdate = false;   // set by the test around each scene update
    float frameTime = -1.0f; // the clock of the update under way
    std::vector<std::string> seen;

    void act(const std::string& what) {
        seen.push_back(what + (inUpdate && oxCAnimator::getTime() == frameTime
                                   ? std::string(" in its frame")
                                   : std::string(" outside its frame")));
        switch (action) {
        case Action::DeleteItself:
            delete itself;
            break;
        case Action::DeleteAncestor:
            delete ancestor;
            break;
        case Action::ClearScene:
            scene->clear();
            break;
        }
        itself = ancestor = nullptr;
    }
};

Host& host() {
    static Host h;
    return h;
}

void onFinished(oxAnimatorMessage, uint32_t data) {
    host().act("finished " + std::to_string(data));
}

void onSplash(oxCVector3d) {
    host().act("splash");
}

class CallbackLifetimes : public oxtest::ActiveContextTest {
  protected:
    void SetUp() override {
        ActiveContextTest::SetUp();
        oxCAnimator::setTime(0.0f, true);
        host() = Host();
        scene = std::make_unique<oxCScene>();
        host().scene = scene.get();
    }
    void TearDown() override {
        oxCAnimator::setCallback(nullptr);
        oxCScene::setSplashCallback(nullptr);
        scene.reset();
        oxCAnimator::setTime(0.0f, true);
        ActiveContextTest::TearDown();
    }

    oxCNode* add(oxCNode* under, oxCNode* node, const char* name) {
        node->rename(oxCName(name));
        under->addChild(node);
        return node;
    }

    void object(int faces, oxCNode* under) {
        oxCMesh* mesh = scene->createMesh();
        oxCDeviceMesh* d = mesh->getDeviceMesh();
        for (int i = 0; i < faces; ++i) {
            oxCVertex a, b, c;
            a.setCoords(oxCVector3d(float(i) * 0.05f, 0, 0));
            b.setCoords(oxCVector3d(float(i) * 0.05f + 0.2f, 0, 0));
            c.setCoords(oxCVector3d(float(i) * 0.05f, 0.2f, 0));
            d->addTriangle(a, b, c);
        }
        scene->addMesh(mesh);
        oxCMaterial* material = scene->createMaterial();
        scene->addMaterial(material);
        auto* o = new oxCObject;
        o->addPart(mesh, material);
        under->addChild(o);
    }

    // The source node under a holder group, with a node after the holder that notes its updates.
    oxCNode* build(Source source) {
        oxCNode* holder = add(scene.get(), new oxCGroup, "holder");
        add(scene.get(), new oxtest::FrameNode(OX_NODE_TYPE_GROUP), "witness");
        host().ancestor = holder;
        switch (source) {
        case Source::Light: {
            auto* light = new oxCLight;
            light->setDuration(1.0f);
            light->setMode(oxANIMATOR_PLAYONCE);
            light->setAnimData(1);
            return add(holder, light, "source");
        }
        case Source::Emitter: {
            auto* emitter = new oxCEmitter;
            emitter->setFlag(OX_EMITTER_MARKER_HIDDEN);
            emitter->setDuration(1.0f);
            emitter->setMode(oxANIMATOR_PLAYONCE);
            emitter->setAnimData(1);
            return add(holder, emitter, "source");
        }
        case Source::Exploder: {
            auto* e = new oxCExploder;
            e->setLifetime(0.1f);
            e->setAnimData(1);
            add(holder, e, "source");
            object(2, e);
            e->detonate();
            return e;
        }
        case Source::Splash: {
            oxanimtest::addWaterMap(*scene);
            auto* water = new oxCDeflector;
            water->setType(OX_DEFLECTOR_TERRAIN);
            scene->addChild(water);
            auto* gravity = new oxCForce;
            gravity->setRotation(oxCVector3d(90, 0, 0), OX_TRANSFORM_SET);
            gravity->setStrength(20.0f);
            scene->addChild(gravity);
            oxCTexture* splash = scene->createTexture();
            scene->addTexture(splash);
            auto* e = new oxCExploder;
            e->setSplashTexture(splash);
            e->setTranslation(oxCVector3d(1, 4, 2), OX_TRANSFORM_SET);
            e->setFragmentation(3);
            e->setLifetime(100.0f);
            add(holder, e, "source");
            object(3, e);
            e->detonate();
            return e;
        }
        }
        return nullptr;
    }

    void frame(float t) {
        oxCAnimator::setTime(t, false);
        host().frameTime = t;
        host().inUpdate = true;
        scene->update();
        host().inUpdate = false;
    }

    std::unique_ptr<oxCScene> scene;
};

TEST_F(CallbackLifetimes, AHostMayDeleteTheNodeAnAncestorOrTheSceneFromTheNodesOwnCallback) {
    for (Source source : {Source::Light, Source::Emitter, Source::Exploder, Source::Splash}) {
        for (Action action : {Action::DeleteItself, Action::DeleteAncestor, Action::ClearScene}) {
            SCOPED_TRACE(std::string(sourceName(source)) + " " + actionName(action));
            scene->clear();
            host() = Host();
            host().scene = scene.get();
            host().action = action;
            oxCAnimator::setTime(0.0f, true);
            host().itself = build(source);
            if (source == Source::Splash)
                oxCScene::setSplashCallback(onSplash);
            else
                oxCAnimator::setCallback(onFinished);
            for (int f = 1; f <= 150 && host().seen.empty(); ++f)
                frame(float(f) / 30.0f);
            ASSERT_EQ(host().seen.size(), 1u);
            EXPECT_EQ(host().seen[0],
                      source == Source::Splash ? "splash in its frame" : "finished 1 in its frame");
            // The frame went on past the node: the witness after it was updated.
            if (action != Action::ClearScene) {
                EXPECT_EQ(oxtest::frameEvents().back(), "update witness");
            }
            // What the callback deleted is gone, what it did not is there, and frames go on.
            EXPECT_EQ(scene->findNode(oxCName("source")), nullptr);
            EXPECT_EQ(scene->findNode(oxCName("holder")) != nullptr,
                      action == Action::DeleteItself);
            EXPECT_EQ(scene->findNode(oxCName("witness")) != nullptr, action != Action::ClearScene);
            EXPECT_EQ(scene->getPhysicsSystem().getNumObjects(), 0);
            for (int f = 1; f <= 10; ++f)
                frame(5.0f + float(f) / 30.0f);
            EXPECT_EQ(host().seen.size(), 1u);
            oxCAnimator::setCallback(nullptr);
            oxCScene::setSplashCallback(nullptr);
        }
    }
}

// Two lights finish in one frame; the first one's message deletes the second light.
void deleteTheSecond(oxAnimatorMessage, uint32_t data) {
    host().seen.push_back("finished " + std::to_string(data));
    if (data == 1) {
        delete host().itself;
        host().itself = nullptr;
    }
}

TEST_F(CallbackLifetimes, TheCallbacksOfAFrameComeInTheOrderRaisedAfterItsUpdate) {
    std::vector<oxCLight*> lights;
    for (uint32_t data : {1u, 2u}) {
        auto* light = new oxCLight;
        light->setDuration(1.0f);
        light->setMode(oxANIMATOR_PLAYONCE);
        light->setAnimData(data);
        add(scene.get(), light, data == 1 ? "first" : "second");
        lights.push_back(light);
    }
    auto* last = static_cast<oxtest::FrameNode*>(
        add(scene.get(), new oxtest::FrameNode(OX_NODE_TYPE_GROUP), "last"));
    // The node after the lights sees no message during the update: they come after it.
    last->onUpdate = [](oxtest::FrameNode*) { host().seen.push_back("update last"); };
    host().itself = lights[1];
    oxCAnimator::setCallback(deleteTheSecond);
    frame(0.5f);
    EXPECT_EQ(host().seen, std::vector<std::string>{"update last"});
    host().seen.clear();
    frame(1.5f);
    EXPECT_EQ(host().seen, (std::vector<std::string>{"update last", "finished 1", "finished 2"}));
    EXPECT_EQ(scene->findNode(oxCName("second")), nullptr);
    EXPECT_EQ(scene->getNumChildren(), 2);

    // Outside an update a message is made at once.
    host().seen.clear();
    lights[0]->forceCallback();
    EXPECT_EQ(host().seen, std::vector<std::string>{"finished 1"});
}

} // namespace
