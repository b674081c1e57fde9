// The construction effect on a tower read from a fixture (meshes in the recording context): the
// wire-frame copy and the two clipping planes along the drawn axis, the planes' progress and the
// copy's reversed clip from halfway, the spark on the cut while the work grows, the fog hiding
// all of it, and the scene as it was once the effect is taken apart.
#include "world/buildeffect.h"

#include "buildings/effectmodels.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/effectmodelfiles.h"
#include "tests/support/journal.h"
#include "tests/support/playertable.h"
#include "world/tests/fixturemodel.h"
#include "world/tests/testobjects.h"

#include "activecontext.h"
#include "oxgroup.h"
#include "oxmatrix.h"
#include "oxnodeiterator.h"
#include "oxobject.h"
#include "oxplane.h"
#include "oxscene.h"
#include "oxspinner.h"
#include "recordinglog.h"
#include "recordingmaterial.h"
#include "recordingviewport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr float kX = 20.0f, kZ = 30.0f;

int countNodes(oxCNode* root) {
    int n = 0;
    oxCNodeIterator walk;
    walk.setRootNode(root);
    for (oxCNode* at = walk.findFirst(OX_NODE_TYPE_ANY); at; at = walk.findNext())
        ++n;
    return n;
}

std::vector<oxCNode*> nodesOf(oxCNode* root) {
    std::vector<oxCNode*> all;
    oxCNodeIterator walk;
    walk.setRootNode(root);
    for (oxCNode* at = walk.findFirst(OX_NODE_TYPE_ANY); at; at = walk.findNext())
        all.push_back(at);
    return all;
}

// The tower: a body 4 wide, 6 high and 4 deep standing on the ground, a turning fan carrying a
// mast up to 8, and a hidden scaffold; placed at (20, 0, 30).
class constructionEffect : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(context.get(), nullptr);
        red = cJxGamePlayers::addPlayer(1, 0, 2);
        cJxGamePlayers::setLocalPlayer(1);
        engine.scene = &scene;
        the3dEngine = &engine;
        model = jxtest::readFixtureModel(scene, "tower.oxs", "tower");
        ASSERT_NE(model, nullptr);
        // The spark (338) from the effect-model table: the fixture's "buildemitter.oxs".
        engine.database.initialize(&scene, nullptr);
        jxtest::addSearchPathOnce(JX_TEST_DATA_DIR);
        preloadEffectModels();
        model->setTranslation(oxCVector3d(kX, 0.0f, kZ), OX_TRANSFORM_SET);
    }
    void TearDown() override {
        the3dEngine = nullptr;
        engine.scene = nullptr;
        jxtest::clearPlayersTable();
    }

    // An effect whose drawn axis is the one asked for: the effects' generator is seeded until
    // it draws it. Its spark is an instance of the database's model.
    buildEffect* make(int axis) {
        for (int seed = 1; seed < 65536; seed += 97) {
            effectRandom.setSeed(seed);
            if (std::min(2, int(effectRandom.get(3.0f))) != axis)
                continue;
            effectRandom.setSeed(seed);
            effects.push_back(std::make_unique<buildEffect>(model));
            EXPECT_EQ(effects.back()->axis, axis);
            spark = effects.back()->effectModel;
            return effects.back().get();
        }
        ADD_FAILURE() << "no seed draws axis " << axis;
        return nullptr;
    }

    // The scene's nodes besides the model database's own (its masters and returned instances).
    int sceneNodes() { return countNodes(&scene) - countNodes(engine.database.getGroup()); }

    oxtest::ActiveContext context;
    player* red = nullptr;
    C3dEngine engine;
    oxCScene scene;
    oxCNode* model = nullptr;
    oxCNode* spark = nullptr;
    std::vector<std::unique_ptr<buildEffect>> effects;
};

TEST_F(constructionEffect, TheCopyAndThePlanesStandAtTheFootOfTheDrawnAxis) {
    oxCNode* fan = scene.findNode(oxCName("tower_fan"));
    model->setOpacityOverride(0.4f);
    model->setOption(OX_NODE_OPACITY_OVERRIDE);
    // Along x and z the tower's box starts 2 before its position; along y at its foot.
    const struct {
        int axis;
        float extent, baseOffset;
    } cases[] = {{0, 4.0f, -2.0f}, {1, 8.0f, 0.0f}, {2, 4.0f, -2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.axis);
        jxtest::clearJournal();
        buildEffect* e = make(c.axis);
        ASSERT_NE(e, nullptr);
        ASSERT_NE(e->effectModel, nullptr);
        EXPECT_EQ(jxtest::baseNameOf(e->effectModel), "spark");
        EXPECT_FLOAT_EQ(e->extent, c.extent);
        EXPECT_FLOAT_EQ(e->baseOffset, c.baseOffset);
        for (unsigned i = 0; i < 3; ++i)
            EXPECT_NEAR(e->planeNormal[i], i == unsigned(c.axis) ? -1.0f : 0.0f, 1e-5f) << i;

        // The model: its animations stand still, its own opacity goes, its plane clips it.
        EXPECT_TRUE(fan->getAnimator()->isPaused());
        EXPECT_FALSE(model->getOption(OX_NODE_OPACITY_OVERRIDE));
        EXPECT_FLOAT_EQ(model->getOpacityOverride(), 1.0f);
        ASSERT_NE(e->ownerPlane, nullptr);
        EXPECT_EQ(e->ownerPlane->getParent(), model);
        EXPECT_EQ(e->ownerPlane->getNodeType(), OX_NODE_TYPE_PLANE);
        EXPECT_TRUE(static_cast<oxCPlane*>(e->ownerPlane)->getFlag(OX_PLANE_INVISIBLE));
        EXPECT_EQ(std::string(e->ownerPlane->getName().getString()).rfind("ownerplane", 0), 0u)
            << e->ownerPlane->getName().getString();
        EXPECT_EQ(model->getClippingPlaneName(), e->ownerPlane->getName());
        EXPECT_EQ(scene.findNode(oxCName("tower_body"))->getClippingPlaneName(),
                  e->ownerPlane->getName());

        // The copy: under the scene at the model, half as large again, shown, without the
        // hidden scaffold, every object clipped by its own plane and drawn as a wire frame.
        ASSERT_NE(e->copy, nullptr);
        EXPECT_EQ(e->copy->getParent(), &scene);
        EXPECT_EQ(e->copy->getTranslation(), oxCVector3d(kX, 0.0f, kZ));
        EXPECT_EQ(e->copy->getScale(), oxCVector3d(1.5f, 1.5f, 1.5f));
        EXPECT_FALSE(e->copy->getOption(OX_NODE_HIDDEN));
        ASSERT_NE(e->copyPlane, nullptr);
        EXPECT_EQ(e->copyPlane->getParent(), e->copy);
        EXPECT_NE(e->copyPlane->getName(), e->ownerPlane->getName());
        EXPECT_EQ(e->copy->getClippingPlaneName(), e->copyPlane->getName());
        EXPECT_EQ(e->wireMaterial.getGeometryMode(), OX_GEOMETRY_WIREFRAME);
        int objects = 0;
        for (oxCNode* n : nodesOf(e->copy)) {
            EXPECT_FALSE(n->getOption(OX_NODE_HIDDEN)) << n->getName().getString();
            if (n->getNodeType() != OX_NODE_TYPE_OBJECT)
                continue;
            ++objects;
            auto* o = static_cast<oxCObject*>(n);
            EXPECT_EQ(o->getClippingPlaneName(), e->copyPlane->getName());
            EXPECT_EQ(o->getClippingPlane(), e->copyPlane);
            ASSERT_EQ(o->getNumParts(), 1);
            EXPECT_EQ(o->getPart(0)->getMaterial(), &e->wireMaterial);
        }
        EXPECT_EQ(objects, 2) << "body and mast; the scaffold is left out";

        // Both planes at the foot of the axis, facing back down it.
        for (oxCNode* plane : {e->ownerPlane, e->copyPlane}) {
            oxCVector3d at;
            at[unsigned(c.axis)] = c.baseOffset;
            EXPECT_EQ(plane->getTranslation(), at);
            EXPECT_EQ(plane->getRotation().z, 0.0f);
            const oxCVector3d facing = plane->getDirection();
            for (unsigned i = 0; i < 3; ++i)
                EXPECT_NEAR(facing[i], e->planeNormal[i], 1e-4f) << i;
        }
        e->destroy();
    }
}

TEST_F(constructionEffect, ThePlanesFollowTheWorkAndTheCopyIsSweptAwayFromHalfway) {
    buildEffect* e = make(1);
    ASSERT_NE(e, nullptr);
    const struct {
        float progress;
        bool reversed;
        float copyPlane, ownerPlane;
    } steps[] = {
        {0.25f, false, 4.0f, 2.0f},
        {0.49f, false, 7.84f, 3.92f},
        {0.5f, true, 0.0f, 4.0f},
        {0.75f, true, 4.0f, 6.0f},
        {1.0f, true, 8.0f, 8.0f},
        // Damage during the work: the planes go back down and the copy's front returns.
        {0.3f, false, 4.8f, 2.4f},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.progress);
        e->setProgress(s.progress);
        EXPECT_NEAR(e->copyPlane->getTranslation().y, s.copyPlane, 1e-4f);
        EXPECT_NEAR(e->ownerPlane->getTranslation().y, s.ownerPlane, 1e-4f);
        for (oxCNode* n : nodesOf(e->copy))
            EXPECT_EQ(n->getOption(OX_NODE_REVERSED_CLIP), s.reversed) << n->getName().getString();
        EXPECT_FLOAT_EQ(e->lastProgress, s.progress);
    }
    // The copy follows the model.
    model->setTranslation(oxCVector3d(kX + 3.0f, 0.0f, kZ), OX_TRANSFORM_SET);
    e->setProgress(0.35f);
    EXPECT_EQ(e->copy->getTranslation(), oxCVector3d(kX + 3.0f, 0.0f, kZ));
    e->destroy();
}

TEST_F(constructionEffect, TheSparkDancesOnTheCutOnlyWhileTheWorkGrows) {
    buildEffect* e = make(1);
    ASSERT_NE(e, nullptr);
    const struct {
        float progress;
        bool shown;
    } steps[] = {{0.0f, false}, {0.2f, true},  {0.6f, true}, {0.4f, false},
                 {0.4f, false}, {0.45f, true}, {1.0f, true}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.progress);
        e->setProgress(s.progress);
        EXPECT_EQ(!spark->getOption(OX_NODE_HIDDEN), s.shown);
        if (!s.shown)
            continue;
        EXPECT_EQ(spark->getParent(), e->ownerPlane);
        EXPECT_EQ(spark->getRotation(), oxCVector3d(0.0f, 180.0f, 0.0f));
        // Within the tower's width across and from its middle up to the cut.
        const float t = s.progress * 8.0f;
        const oxCVector3d at = spark->getTranslation();
        EXPECT_GE(at.x, -2.0f);
        EXPECT_LE(at.x, 2.0f);
        EXPECT_GE(at.y, -4.0f);
        EXPECT_LE(at.y, t - 4.0f + 1e-4f);
        EXPECT_EQ(at.z, 0.0f);
    }
    e->destroy();
}

TEST_F(constructionEffect, AStructureInTheFogKeepsItsWholeEffectHidden) {
    jxtest::testCommand tower(red, 32, "tower");
    model->setData(uintptr_t(&tower.nodeLink), 0);
    buildEffect* e = make(1);
    ASSERT_NE(e, nullptr);
    for (int16_t& seen : tower.perPlayer)
        seen = 0;
    e->setProgress(0.2f);
    for (oxCNode* n : {model, e->copy, spark})
        EXPECT_TRUE(n->getOption(OX_NODE_HIDDEN)) << n->getName().getString();
    EXPECT_NE(spark->getParent(), e->ownerPlane) << "no spark placed for nobody";
    // Seen again by the local player.
    tower.perPlayer[player::localPlayerIndex] = 1;
    e->setProgress(0.3f);
    for (oxCNode* n : {model, e->copy, spark})
        EXPECT_FALSE(n->getOption(OX_NODE_HIDDEN)) << n->getName().getString();
    EXPECT_EQ(spark->getParent(), e->ownerPlane);
    e->destroy();
    model->setData(0, 0);
}

TEST_F(constructionEffect, TakenApartItLeavesTheSceneAsItWas) {
    oxCNode* fan = scene.findNode(oxCName("tower_fan"));
    oxCNode* body = scene.findNode(oxCName("tower_body"));
    const int before = sceneNodes();
    buildEffect* e = make(2);
    ASSERT_NE(e, nullptr);
    e->setProgress(0.3f);
    ASSERT_EQ(spark->getParent(), e->ownerPlane);
    EXPECT_GT(sceneNodes(), before);
    e->destroy();
    EXPECT_EQ(sceneNodes(), before);
    EXPECT_EQ(e->copy, nullptr);
    EXPECT_EQ(e->copyPlane, nullptr);
    EXPECT_EQ(e->ownerPlane, nullptr);
    EXPECT_EQ(e->effectModel, nullptr);
    EXPECT_FALSE(fan->getAnimator()->isPaused());
    EXPECT_TRUE(model->getClippingPlaneName().isEmpty());
    EXPECT_TRUE(body->getClippingPlaneName().isEmpty());
    EXPECT_EQ(body->getClippingPlane(), nullptr);
    // Twice is harmless.
    e->destroy();
    EXPECT_EQ(sceneNodes(), before);
}

// Drawn through the recording context: the copy's wire frame is cut by the copy's plane, whose
// side flips at halfway; the model stays solid, cut by its own plane at the height of the work.
TEST_F(constructionEffect, DrawnTheCopyIsAWireFrameCutByItsPlaneReversedFromHalfway) {
    context->open(nullptr, 640, 480, 3, true, 640, 480);
    auto* viewport = static_cast<oxtest::RecordingViewport*>(context->createViewport("camera"));
    context->selectWindow(nullptr);
    context->selectViewport(viewport);
    // The eye 15 in front of the tower, looking at it.
    oxCMatrix4d eye;
    eye.translation(oxCVector3d(kX, 4.0f, kZ - 15.0f));
    viewport->setViewMatrix(eye.inverse());
    buildEffect* e = make(1);
    ASSERT_NE(e, nullptr);
    // What drawing a tree did: the first clip plane's point and normal, the drawn meshes'
    // geometry modes.
    struct drawn {
        std::string plane;
        std::vector<int> geometry;
    };
    auto draw = [&](oxCNode* node) {
        context->setClipping(1, 255);
        context->pushState(OX_STATE_WORLD_MATRIX);
        context->log().clear();
        node->render(context.get());
        context->popState();
        drawn d;
        if (const oxtest::Call* c = context->log().first("setClipPlane"))
            d.plane = c->args;
        for (const oxtest::Call* c : context->log().all("drawMesh"))
            d.geometry.push_back(
                static_cast<const oxtest::RecordingMaterial*>(c->material)->state().geometryMode);
        return d;
    };
    auto planeText = [](oxCNode* plane, bool reversed) {
        const oxCVector3d normal = reversed ? -plane->getDirection() : plane->getDirection();
        return "0," + oxtest::vectorText(plane->getPosition()) + "," + oxtest::vectorText(normal);
    };
    // The copy stands 1.5 times as large: body 0..9, mast 9..12; the model's body 0..6, mast
    // 6..8. A part wholly on the cut-away side of its plane is not drawn.
    const struct {
        float progress;
        bool reversed;
        float ownerHeight;
        size_t copyParts, modelParts;
    } steps[] = {
        // The wire-frame front at 6 runs ahead of the model's at 2: the copy's mast not yet.
        {0.25f, false, 2.0f, 1, 1},
        // From halfway the reversed plane sweeps the wire frame away from the foot up.
        {0.5f, true, 4.0f, 2, 1},
        {0.75f, true, 6.0f, 2, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.progress);
        e->setProgress(s.progress);
        // The planes face down: the copy keeps what is below its plane, then what is above.
        EXPECT_LT(e->copyPlane->getDirection().y, -0.99f);
        const drawn copy = draw(e->copy);
        EXPECT_EQ(copy.plane, planeText(e->copyPlane, s.reversed));
        EXPECT_EQ(copy.geometry, std::vector<int>(s.copyParts, OX_GEOMETRY_WIREFRAME));
        const drawn solid = draw(model);
        EXPECT_EQ(solid.plane, planeText(e->ownerPlane, false));
        EXPECT_NEAR(e->ownerPlane->getPosition().y, s.ownerHeight, 1e-5f);
        EXPECT_EQ(solid.geometry, std::vector<int>(s.modelParts, OX_GEOMETRY_SOLID));
    }
    e->destroy();
    // Taken apart, the model draws whole and unclipped.
    const drawn after = draw(model);
    EXPECT_EQ(after.plane, "");
    EXPECT_EQ(after.geometry, std::vector<int>(2, OX_GEOMETRY_SOLID));
}

} // namespace
