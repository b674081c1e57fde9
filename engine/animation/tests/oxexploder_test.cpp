// Exploders and their fragment clouds: detonation and its effects, the delay, cutting objects
// into pieces with a seeded generator, the flight of the pieces (cone, rebounds, splits,
// splashes), the end message, copies, unlinking, drawing, shadows and the exploder block.
#include "../../scenegraph/tests/framenodes.h"
#include "animtestutil.h"
#include "effecttestutil.h"
#include "oxanimator.h"
#include "oxdeflector.h"
#include "oxdevicemesh.h"
#include "oxemitter.h"
#include "oxexploder.h"
#include "oxforce.h"
#include "oxfragmentcloud.h"
#include "oxlight.h"
#include "oxmap.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxobject.h"
#include "oxscene.h"
#include "oxtexture.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Needed below to turn a spin in degrees per second into the spin rate of a piece, which is kept
// per step.
constexpr float kStep = oxCPhysicsSystem::kStepLength;

// An animated node of any type, standing in for the blast effects' node types.
class EffectNode : public oxCNode, public oxCAnimator {
  public:
    // The exploder recognises effects by their node type, so one class with a selectable type can
    // play several of them, including types that must be ignored.
    explicit EffectNode(oxNodeType t) : type(t) {}
    // Nodes put under this one are deleted along with it.
    ~EffectNode() override { deleteChildren(); }
    oxNodeType getNodeType() override { return type; }
    bool isAnimated() override { return true; }
    const char* getTypeString() override { return "effect"; }
    void render(oxCRenderContext*) override {}
    // Passes the update on to the children, so an emitter or sprite placed below still gets its
    // turn.
    void update() override { updateChildren(); }
    bool readScript(oxCScript* s) override { return oxCNode::readScript(s); }
    bool writeScript(oxCScript* s) override { return oxCNode::writeScript(s); }
    using oxCNode::dump;
    oxNodeType type;
};

// Log of the animator messages, built at first use. It is static because the callback is a plain
// function without access to the fixture, which is also why SetUp has to clear it.
std::vector<std::pair<oxAnimatorMessage, uint32_t>>& messages() {
    static std::vector<std::pair<oxAnimatorMessage, uint32_t>> m;
    return m;
}

void note(oxAnimatorMessage message, uint32_t data) {
    messages().emplace_back(message, data);
}

// The recording context as the active context (pieces' meshes live in device meshes), a scene,
// and objects of n small triangles in a row.
class Exploders : public oxtest::ActiveContextTest {
  protected:
    void SetUp() override {
        // The context must be active before the scene exists, as the meshes made for it live in
        // device meshes. TearDown goes the other way round and drops the scene first.
        ActiveContextTest::SetUp();
        oxCAnimator::setTime(0.0f, true);
        oxCAnimator::setCallback(note);
        messages().clear();
        scene = std::make_unique<oxCScene>();
        material = scene->createMaterial();
        material->getName().setString("hull");
        material->setCullingMode(OX_CULLING_BACK);
        scene->addMaterial(material);
    }
    void TearDown() override {
        scene.reset();
        // The callback and the clock are global, so both are put back for the tests that follow.
        oxCAnimator::setCallback(nullptr);
        oxCAnimator::setTime(0.0f, true);
        ActiveContextTest::TearDown();
    }

    oxCMesh* triangles(int n) {
        oxCMesh* mesh = scene->createMesh();
        // The number of meshes so far makes the name unique within the scene.
        mesh->getName().setString(("strip" + std::to_string(scene->getNumMeshes())).c_str());
        oxCDeviceMesh* d = mesh->getDeviceMesh();
        // Small triangles close together: a compact piece whatever the count.
        for (int i = 0; i < n; ++i) {
            // The triangles are 0.2 wide and begin 0.05 apart, so they overlap in a row: 20 of
            // them span 0.95 + 0.2 = 1.15 units.
            const float x = float(i) * 0.05f;
            oxCVertex a, b, c;
            a.setCoords(oxCVector3d(x, 0, 0));
            b.setCoords(oxCVector3d(x + 0.2f, 0, 0));
            c.setCoords(oxCVector3d(x, 0.2f, 0));
            d->addTriangle(a, b, c);
        }
        scene->addMesh(mesh);
        return mesh;
    }

    oxCObject* object(int faces, oxCNode* under) {
        auto* o = new oxCObject;
        o->addPart(triangles(faces), material);
        under->addChild(o);
        return o;
    }

    oxCExploder* exploder(oxCNode* under = nullptr) {
        auto* e = new oxCExploder;
        (under ? under : static_cast<oxCNode*>(scene.get()))->addChild(e);
        return e;
    }

    // Detonates and runs the frame in which the blast takes place.
    oxCPhysicsFragmentCloud* blast(oxCExploder* e) {
        // Detonating just marks the exploder as pending; the cutting happens in the update. With a
        // delay set, the result is null, because the blast isn't due in this frame.
        e->detonate();
        scene->update();
        return e->getFragments();
    }

    void frame(float t) {
        oxCAnimator::setTime(t, false);
        scene->update();
    }

    std::unique_ptr<oxCScene> scene;
    oxCMaterial* material = nullptr;
};

int faces(const oxCPhysicsFragment* f) {
    // The cast is there because a constant mesh doesn't give out its device mesh. The face count
    // is merely read.
    return const_cast<oxCMesh&>(f->mesh).getDeviceMesh()->getFaceCount();
}

// Values outside a range are brought to its nearest end: spin to 0 to 360, angle to 0 to 180,
// fragmentation to at least 1 and delay to at least 0.
TEST_F(Exploders, SettersKeepTheirRanges) {
    oxCExploder e;
    const struct {
        const char* what;
        // Lambdas without captures turn into plain function pointers, so one table can hold
        // different setters. The getters return float to share one type.
        void (*set)(oxCExploder&);
        float (*get)(const oxCExploder&);
        float expected;
    } cases[] = {
        {"spin 400", [](oxCExploder& x) { x.setSpin(400); },
         [](const oxCExploder& x) { return x.getSpin(); }, 360},
        {"spin -5", [](oxCExploder& x) { x.setSpin(-5); },
         [](const oxCExploder& x) { return x.getSpin(); }, 0},
        {"angle 200", [](oxCExploder& x) { x.setAngle(200); },
         [](const oxCExploder& x) { return x.getAngle(); }, 180},
        {"fragmentation 0", [](oxCExploder& x) { x.setFragmentation(0); },
         [](const oxCExploder& x) { return float(x.getFragmentation()); }, 1},
        {"delay -1", [](oxCExploder& x) { x.setDelay(-1); },
         [](const oxCExploder& x) { return x.getDelay(); }, 0},
    };
    for (const auto& c : cases) {
        c.set(e);
        EXPECT_EQ(c.get(e), c.expected) << c.what;
    }
    e.setFlag(OX_EXPLODER_EXPLODED | OX_EXPLODER_PENDING);
    // Both flags are set, but just one is cleared. If pending stayed on, the restored exploder
    // would still be waiting to blast.
    e.clearFlag(OX_EXPLODER_EXPLODED);
    EXPECT_FALSE(e.getFlag(OX_EXPLODER_PENDING)) << "clearing exploded clears pending";
}

// Detonation starts the effects at once, while the exploder's own blast waits for its delay. The
// search for effects goes down through other nodes: the spinner isn't started, yet the emitter
// below it is.
TEST_F(Exploders, DetonationStartsTheEffectsAndChildExplodersThenBlastsAfterTheDelay) {
    oxCExploder* parent = exploder();
    parent->setDelay(2.0f);
    auto* light = new oxCLight;
    auto* sprite = new EffectNode(OX_NODE_TYPE_SPRITE);
    auto* scaler = new EffectNode(OX_NODE_TYPE_SCALER);
    auto* spinner = new EffectNode(OX_NODE_TYPE_SPINNER);
    auto* emitter = new oxCEmitter;
    parent->addChild(light);
    parent->addChild(scaler);
    scaler->addChild(sprite);
    parent->addChild(spinner);
    spinner->addChild(emitter);
    oxCExploder* child = exploder(parent);
    object(4, parent);
    object(4, child);
    scene->update();
    EXPECT_EQ(parent->getActiveFragments(), 0);
    parent->detonate();
    // The nodes have different classes, so they are cast to their common animator base to fit in
    // one list.
    for (oxCAnimator* a : {static_cast<oxCAnimator*>(light), static_cast<oxCAnimator*>(sprite),
                           static_cast<oxCAnimator*>(scaler), static_cast<oxCAnimator*>(emitter)})
        EXPECT_EQ(a->getMode(), oxANIMATOR_PLAYONCE);
    EXPECT_EQ(spinner->getMode(), oxANIMATOR_OFF) << "only the blast effects";
    EXPECT_TRUE(child->getFlag(OX_EXPLODER_PENDING)) << "child exploders are detonated too";
    // The child blasts in this frame because it follows its own delay and not that of its parent.
    frame(1.9f);
    EXPECT_TRUE(parent->getFlag(OX_EXPLODER_PENDING));
    EXPECT_EQ(parent->getFragments(), nullptr) << "the model stays whole during the delay";
    EXPECT_NE(child->getFragments(), nullptr) << "the child had no delay";
    frame(2.0f);
    EXPECT_TRUE(parent->getFlag(OX_EXPLODER_EXPLODED));
    ASSERT_NE(parent->getFragments(), nullptr);
    EXPECT_EQ(parent->getActiveFragments(), 1) << "its own object only, not the child's";
}

// Runs the same blast twice with equal seeds and compares the floats exactly. Another order of
// random draws within one version would go unnoticed, since both runs would change alike.
TEST_F(Exploders, OneSeedBreaksTheModelTheSameWayEveryTime) {
    std::vector<std::vector<float>> runs;
    for (int run = 0; run < 2; ++run) {
        oxCExploder* e = exploder();
        e->setFragmentation(5);
        e->setSeed(4242);
        object(10, e);
        oxCPhysicsFragmentCloud* cloud = blast(e);
        ASSERT_NE(cloud, nullptr);
        std::vector<float> values;
        for (int i = 0; i < cloud->getSize(); ++i) {
            const oxCPhysicsFragment* f = cloud->getFragment(i);
            for (float v : {f->velocity.x, f->velocity.y, f->velocity.z, f->spinAxis.x,
                            f->spinAxis.y, f->spinAxis.z, f->position.x})
                values.push_back(v);
        }
        runs.push_back(values);
        // The first exploder has to leave the scene and take its debris along, so that the second
        // run starts from the same state.
        e->unlink();
        delete e;
    }
    // Ten faces at fragmentation 5 give five pieces, and seven values are kept of each.
    EXPECT_EQ(runs[0].size(), 35u);
    EXPECT_EQ(runs[0], runs[1]);
}

// Faces per piece are the whole-number quotient of faces and fragmentation, but at least 1, and
// the last piece takes what remains. So 20 / 8 = 2 makes ten pieces, 20 / 30 = 0 becomes 1 and
// makes twenty, and 7 / 3 = 2 makes three pairs and a single. The count can thus exceed the
// fragmentation.
TEST_F(Exploders, FragmentationCutsPartsIntoPiecesOfWholeFaces) {
    const struct {
        int faces;
        int fragmentation;
        bool whole;
        std::vector<int> pieces;
    } cases[] = {
        {20, 8, false, std::vector<int>(10, 2)},
        {20, 30, false, std::vector<int>(20, 1)},
        {7, 3, false, {2, 2, 2, 1}},
        {20, 8, true, {20}},
    };
    for (const auto& c : cases) {
        oxCExploder* e = exploder();
        e->setFragmentation(c.fragmentation);
        oxCObject* o = object(c.faces, e);
        // The option on the object overrides the fragmentation, which keeps all 20 faces in one
        // piece.
        if (c.whole)
            o->setOption(OX_NODE_SINGLE_FRAGMENT);
        oxCPhysicsFragmentCloud* cloud = blast(e);
        ASSERT_NE(cloud, nullptr);
        std::vector<int> got;
        for (int i = 0; i < cloud->getSize(); ++i)
            got.push_back(faces(cloud->getFragment(i)));
        EXPECT_EQ(got, c.pieces) << c.faces << "/" << c.fragmentation;
        e->unlink();
        delete e;
    }
}

TEST_F(Exploders, ObjectsInsideScalersAndNestedExplodersAreLeftAlone) {
    oxCExploder* e = exploder();
    auto* scaler = new EffectNode(OX_NODE_TYPE_SCALER);
    e->addChild(scaler);
    object(6, scaler);
    auto* nested = new oxCExploder;
    e->addChild(nested);
    object(6, nested);
    object(6, e);
    e->setFragmentation(3);
    oxCPhysicsFragmentCloud* cloud = blast(e);
    ASSERT_NE(cloud, nullptr);
    // Six faces at two per piece give three. Objects under the scaler or the nested exploder would
    // raise the number.
    EXPECT_EQ(cloud->getSize(), 3) << "only the direct object";
}

// An angle of 0 leaves the cone no width, so the direction is no longer random. The speed is
// strength over mass, 6 / 2 = 3, straight along y.
TEST_F(Exploders, AConeOfAngleZeroThrowsEveryPieceStraightUp) {
    oxCExploder* e = exploder();
    e->setAngle(0.0f);
    e->setStrength(6.0f);
    // With this flag the mass comes from the setting below and not from the size and density of
    // the piece, which makes the expected speed exact.
    e->setFlag(OX_EXPLODER_FIXED_MASS);
    e->setMass(2.0f);
    e->setFragmentation(4);
    object(4, e);
    oxCPhysicsFragmentCloud* cloud = blast(e);
    ASSERT_EQ(cloud->getSize(), 4);
    for (int i = 0; i < 4; ++i) {
        const oxCVector3d v = cloud->getFragment(i)->velocity;
        EXPECT_NEAR(v.x, 0.0f, 1e-6f);
        EXPECT_NEAR(v.y, 3.0f, 1e-6f);
        EXPECT_NEAR(v.z, 0.0f, 1e-6f);
        // A spin of 360 degrees per second is 6 degrees in a step of a sixtieth, and the mass of 2
        // halves it to 3.
        EXPECT_NEAR(cloud->getFragment(i)->spinRate, 360.0f * kStep / 2.0f, 1e-5f);
    }
    // A piece of no size (all its points in one place) weighs 1, not 0.
    oxCExploder* flat = exploder();
    // The triangle has its usual size here; the density of 0 is what would bring the weight to 0.
    // As the speed is divided by the mass, a weight of 0 would make it infinite.
    flat->setDensity(0.0f);
    object(1, flat);
    oxCPhysicsFragmentCloud* c2 = blast(flat);
    ASSERT_EQ(c2->getSize(), 1);
    EXPECT_EQ(c2->getFragment(0)->mass, 1.0f);
    EXPECT_TRUE(std::isfinite(c2->getFragment(0)->velocity.y));
}

// Pieces thrown straight up over a ground plane, with gravity.
class Rebounds : public Exploders {
  protected:
    // Builds a closed setup: a plane facing up that gives back the full speed, a force pointing
    // down, and an exploder one unit above that throws its piece straight up. Whatever the faces,
    // the object stays in one piece.
    oxCExploder* overGround(oxExploderCollisionMode mode, int faceCount) {
        auto* ground = new oxCDeflector;
        ground->setRotation(oxCVector3d(-90, 0, 0), OX_TRANSFORM_SET);
        ground->setBounce(1.0f);
        scene->addChild(ground);
        auto* gravity = new oxCForce;
        gravity->setRotation(oxCVector3d(90, 0, 0), OX_TRANSFORM_SET);
        gravity->setStrength(20.0f);
        scene->addChild(gravity);
        oxCExploder* e = exploder();
        e->setTranslation(oxCVector3d(0, 1, 0), OX_TRANSFORM_SET);
        e->setAngle(0.0f);
        e->setStrength(2.0f);
        e->setCollisionMode(mode);
        e->setMaxRebounds(3);
        // Far longer than the 600 steps, or ten seconds, that the tests run at most, so pieces
        // disappear through contacts and not through age.
        e->setLifetime(100.0f);
        object(faceCount, e)->setOption(OX_NODE_SINGLE_FRAGMENT);
        return e;
    }
};

// Three rebounds are allowed, so the piece turns upward three times and is removed at the contact
// after that.
TEST_F(Rebounds, BouncingPiecesSurviveThreeContactsAndDieAtTheFourth) {
    oxCExploder* e = overGround(OX_EXPLODER_BOUNCE, 2);
    oxCPhysicsFragmentCloud* cloud = blast(e);
    ASSERT_EQ(cloud->getSize(), 1);
    int contacts = 0;
    float lastVy = cloud->getFragment(0)->velocity.y;
    for (int f = 1; f < 600 && cloud->getSize(); ++f) {
        cloud->update(1, scene.get());
        // A contact shows as a change from falling to rising between two steps. The size is
        // checked first, because the piece may have been removed in the update just made.
        if (cloud->getSize() && lastVy < 0.0f && cloud->getFragment(0)->velocity.y > 0.0f)
            ++contacts;
        if (cloud->getSize())
            lastVy = cloud->getFragment(0)->velocity.y;
    }
    EXPECT_EQ(contacts, 3);
    EXPECT_EQ(cloud->getSize(), 0);
}

// The contact divides the 8 faces into two pieces of 4. They get no rebounds, so the next contact
// ends them instead of splitting them again and again.
TEST_F(Rebounds, SplittingPiecesBecomeHalvesThatCannotBounce) {
    oxCExploder* e = overGround(OX_EXPLODER_SPLIT, 8);
    oxCPhysicsFragmentCloud* cloud = blast(e);
    ASSERT_EQ(cloud->getSize(), 1);
    int steps = 0;
    // The step limit lets the test fail at the size check below if the split never comes, instead
    // of looping forever.
    while (cloud->getSize() == 1 && steps++ < 600)
        cloud->update(1, scene.get());
    ASSERT_EQ(cloud->getSize(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(faces(cloud->getFragment(i)), 4);
        EXPECT_EQ(cloud->getFragment(i)->reboundsLeft, 0);
    }
    for (int f = 0; f < 600 && cloud->getSize(); ++f)
        cloud->update(1, scene.get());
    EXPECT_EQ(cloud->getSize(), 0) << "their next contact removes them";
}

// Follows an exploder past the end of its debris: the message, the empty cloud, the unlinking, a
// copy, and the return to the scene.
TEST_F(Exploders, TheLastPieceGoneSendsOneMessageAndUnlinkingDropsTheCloud) {
    oxCExploder* e = exploder();
    e->setLifetime(0.1f);
    e->setAnimData(77);
    object(2, e);
    blast(e);
    // The pieces are gone after about a tenth of a second, but the frames run on to one second. A
    // message sent in each update with no pieces left would show up as more than one.
    for (int f = 1; f <= 30; ++f)
        frame(float(f) / 30.0f);
    EXPECT_EQ(e->getActiveFragments(), 0);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].first, oxANIMATOR_MSG_FINISHED);
    EXPECT_EQ(messages()[0].second, 77u);
    ASSERT_NE(e->getFragments(), nullptr) << "the empty cloud stays while exploded";
    EXPECT_EQ(scene->getPhysicsSystem().getNumObjects(), 1);
    e->unlink();
    EXPECT_EQ(e->getFragments(), nullptr);
    EXPECT_EQ(scene->getPhysicsSystem().getNumObjects(), 0);
    scene->addChild(e);
    // A copy is intact, whatever the state of its source.
    oxCExploder copy(*e);
    // The source is still marked as exploded here. The copy drops that state but keeps settings
    // such as the lifetime.
    EXPECT_FALSE(copy.getFlag(OX_EXPLODER_EXPLODED | OX_EXPLODER_PENDING));
    EXPECT_EQ(copy.getFragments(), nullptr);
    EXPECT_EQ(copy.getLifetime(), 0.1f);
    // Clearing the exploded flag drops the debris at the next update.
    frame(2.0f);
    ASSERT_NE(e->getFragments(), nullptr);
    e->clearFlag(OX_EXPLODER_EXPLODED);
    frame(2.1f);
    EXPECT_EQ(e->getFragments(), nullptr);
}

// Three pieces fall into the water and are removed there, but the callback is told about one
// splash for the whole blast.
TEST_F(Exploders, PiecesFallingIntoWaterSplashOnceReported) {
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
    oxCExploder* e = exploder();
    e->setSplashTexture(splash);
    e->setTranslation(oxCVector3d(1, 4, 2), OX_TRANSFORM_SET);
    e->setFragmentation(3);
    // The frames cover 4 seconds, so with this lifetime the pieces can't vanish through age and
    // the empty cloud at the end is due to the water.
    e->setLifetime(100.0f);
    object(3, e);
    static int reported;
    // A static variable, because the callback can't capture a local one. It is set here and not
    // just at its definition, so that a repeated run in the same process starts from 0.
    reported = 0;
    oxCScene::setSplashCallback([](oxCVector3d) { ++reported; });
    blast(e);
    for (int f = 1; f <= 120; ++f)
        frame(float(f) / 30.0f);
    // The callback belongs to the class and not to one scene, so it would stay active in later
    // tests.
    oxCScene::setSplashCallback(nullptr);
    EXPECT_EQ(e->getActiveFragments(), 0);
    EXPECT_EQ(reported, 1);
}

// The scene flag tells the children that they are drawn as part of an exploded model. It must be
// down again afterwards, or the rest of the scene would be drawn as if it had exploded too.
TEST_F(Exploders, AnExplodedExploderHidesTheModelInTheFragmentPassAndDrawsThePieces) {
    oxCExploder* e = exploder();
    e->setTranslation(oxCVector3d(0, 0, 10), OX_TRANSFORM_SET);
    auto* probe = new oxtest::FrameNode(OX_NODE_TYPE_GROUP, "probe");
    e->addChild(probe);
    bool passSeen = false;
    object(4, e)->setOption(OX_NODE_SINGLE_FRAGMENT);
    e->render(rc);
    EXPECT_FALSE(scene->getFlag(OX_SCENE_EXPLODER_PASS));
    oxCPhysicsFragmentCloud* cloud = blast(e);
    ASSERT_NE(cloud, nullptr);
    probe->onUpdate = nullptr;
    // The flag is up while the children draw, and down afterwards.
    static oxCScene* watched;
    static bool* seen;
    watched = scene.get();
    seen = &passSeen;
    oxCNode::setCustomRenderCallback([](oxCNode*, oxCRenderContext*) {
        if (watched->getFlag(OX_SCENE_EXPLODER_PASS))
            *seen = true;
    });
    e->render(rc);
    oxCNode::setCustomRenderCallback(nullptr);
    EXPECT_TRUE(passSeen);
    EXPECT_FALSE(scene->getFlag(OX_SCENE_EXPLODER_PASS));
    // Clears what the exploder itself has drawn, so the count of one mesh covers the single piece
    // of the cloud alone.
    rc->log().clear();
    cloud->render(rc);
    EXPECT_EQ(rc->log().count("drawMesh"), 1u);
}

// Shadows need both a shadow mode and a shadow texture. The two are added one after the other, and
// the record count stays 0 until both are there, so the two records at the end come from the last
// call.
TEST_F(Exploders, PiecesAboveTheGroundRecordTheirShadowsAlongTheLight) {
    oxCMap* map = oxanimtest::addWaterMap(*scene);
    oxCTexture* shadow = scene->createTexture();
    scene->addTexture(shadow);
    auto* sun = new oxCLight;
    sun->setType(OX_LIGHT_DIRECTIONAL);
    // With the light straight down, a shadow lies directly under its piece at the height of the
    // ground and keeps the 0.2 width of the triangle.
    sun->setRotation(oxCVector3d(90, 0, 0), OX_TRANSFORM_SET); // straight down
    scene->addChild(sun);
    oxCExploder* e = exploder();
    e->setTranslation(oxCVector3d(6, 3, 2), OX_TRANSFORM_SET);
    e->setFragmentation(2);
    object(2, e);
    oxCPhysicsFragmentCloud* cloud = blast(e);
    ASSERT_EQ(cloud->getSize(), 2);
    cloud->renderShadows(map, sun);
    EXPECT_EQ(map->getNumShadowRecords(), 0) << "no shadow mode, no shadows";
    e->setShadowMode(oxSHADOW_SIMPLE);
    cloud->renderShadows(map, sun);
    EXPECT_EQ(map->getNumShadowRecords(), 0) << "no texture, no shadows";
    e->setShadowTexture(shadow);
    cloud->renderShadows(map, sun);
    ASSERT_EQ(map->getNumShadowRecords(), 2);
    for (int i = 0; i < 2; ++i) {
        const oxCMapShadowRecord* r = map->getShadowRecord(i);
        const oxCPhysicsFragment* f = cloud->getFragment(i);
        EXPECT_EQ(r->texture, shadow);
        const float ground = map->getInterpolatedHeight(f->position.x, f->position.z, true);
        EXPECT_NEAR(r->p0.y, ground, 1e-4f);
        EXPECT_NEAR(r->p1.x - r->p0.x, 0.2f, 1e-4f) << "the piece's width along x";
        EXPECT_NEAR(r->p1.z, r->p0.z, 1e-4f);
    }
}

using ExploderScripts = oxanimtest::AnimTest;

// Needs no render context, as no object is cut. The textures are named and added to the scene
// first, because the block refers to them by name.
TEST_F(ExploderScripts, TheExploderBlockRoundTrips) {
    auto scene = std::make_unique<oxCScene>();
    auto* shadow = new oxCTexture;
    shadow->getName().setString("fragshadow_a");
    scene->addTexture(shadow);
    auto* splash = new oxCTexture;
    splash->getName().setString("splash");
    scene->addTexture(splash);
    oxCExploder e;
    e.setEmitterShape(OX_EXPLODER_BAND);
    e.setStrength(9.0f);
    e.setChaos(0.5f);
    e.setSpin(90.0f);
    e.setAngle(35.0f);
    e.setFragmentation(6);
    e.setDelay(0.25f);
    e.setCollisionMode(OX_EXPLODER_SPLIT);
    e.setMaxRebounds(2);
    e.setLifetime(4.0f);
    e.setDensity(3.0f);
    e.setDamping(0.5f);
    e.setSeed(99);
    e.setGlowColour(oxCColour(255, 128, 0, 255));
    e.setShadowTexture(shadow);
    e.setSplashTexture(splash);
    e.setFlag(OX_EXPLODER_OPTION_B | OX_EXPLODER_FIXED_MASS);
    ASSERT_TRUE(oxanimtest::writeBlock(e, "exploder.oxs", false, scene.get()));
    // The block goes through the binary form and back to text, which must match the text written
    // directly.
    EXPECT_EQ(oxanimtest::textThroughBinary(e, oxID_EXPLODER, scene.get()),
              oxanimtest::fileText("exploder.oxs"));
    oxCExploder r;
    ASSERT_TRUE(oxanimtest::readBlock(r, oxID_EXPLODER, "exploder.oxs", scene.get()));
    EXPECT_EQ(r.getEmitterShape(), OX_EXPLODER_BAND);
    EXPECT_EQ(r.getSpin(), 90.0f);
    EXPECT_EQ(r.getAngle(), 35.0f);
    EXPECT_EQ(r.getFragmentation(), 6);
    EXPECT_EQ(r.getCollisionMode(), OX_EXPLODER_SPLIT);
    EXPECT_EQ(r.getSeed(), 99);
    EXPECT_EQ(r.getGlowColour(), oxCColour(255, 128, 0, 255));
    EXPECT_EQ(r.getShadowTexture(), shadow);
    EXPECT_EQ(r.getSplashTexture(), splash);
    EXPECT_TRUE(r.getFlag(OX_EXPLODER_FIXED_MASS));
    EXPECT_FALSE(r.getFlag(OX_EXPLODER_OPTION_A));

    oxCExploder clamped;
    oxScriptError error = oxSCRIPTERROR_NONE;
    // The script words differ from the setters: angle sets the spin, halfangle the cone's angle,
    // startdelay the delay and size the fragmentation. Values out of range are brought into it as
    // the setters do, without a script error.
    ASSERT_TRUE(oxanimtest::readBlockText(
        clamped, oxID_EXPLODER,
        "exploder ( angle ( 400.0 ) halfangle ( -3.0 ) startdelay ( -1.0 ) size ( 0 ) )", nullptr,
        &error))
        << error;
    EXPECT_EQ(clamped.getSpin(), 360.0f);
    EXPECT_EQ(clamped.getAngle(), 0.0f);
    EXPECT_EQ(clamped.getDelay(), 0.0f);
    EXPECT_EQ(clamped.getFragmentation(), 1);
}

} // namespace
