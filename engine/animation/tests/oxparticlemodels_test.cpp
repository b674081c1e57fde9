// The particle effect models the build stages, read by the scene reader as the game reads
// them: the fountain's emitter, force and deflector and the explosion's exploder, crate, light
// and emitters come back with their settings, the scripts round-trip through the binary form,
// the fountain's droplets rise, fall back and splash on the pool, and the explosion breaks its
// crate after its delay.
#include "../../scenegraph/tests/framenodes.h"
#include "animtestutil.h"
#include "oxanimator.h"
#include "oxdeflector.h"
#include "oxemitter.h"
#include "oxexploder.h"
#include "oxfile.h"
#include "oxforce.h"
#include "oxfragmentcloud.h"
#include "oxkeywords.h"
#include "oxlight.h"
#include "oxnodeiterator.h"
#include "oxparticlecloud.h"
#include "oxrandom.h"
#include "oxscene.h"
#include "oxtexture.h"
#include "testutil.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

// Loads the staged effect scripts into scenes, compares node settings, writes the scenes back out
// and runs them on the animator's clock. In each test read fills a scene and find picks nodes from
// it by type. Time then moves in pairs of calls, oxCAnimator::setTime followed by scene.update,
// and the result is read from the emitters' clouds, the exploder and the scene's physics system.
// The explosion has its own fixture with an open recording context, which also manages the file
// search path, the clock and a temporary folder.
class ParticleModels : public oxanimtest::AnimTest {
  protected:
    static std::string staged(const char* relative) {
        return std::string(JX_STAGE_DIR) + "/" + relative;
    }
    static bool read(oxCScene& scene, const std::string& file) {
        // The script reader and writer depend on the keyword table, so it is loaded before either
        // is used, and a failed load ends the call.
        if (!oxLoadKeywords())
            return false;
        oxCScript s;
        return s.openRead(file.c_str(), true) && scene.readScript(&s);
    }
    static bool write(oxCScene& scene, const char* file, bool binary) {
        if (!oxLoadKeywords())
            return false;
        // The script object ends with this call, before the caller opens the same file for
        // reading.
        oxCScript s;
        return s.openWrite(file, binary) && scene.writeScript(&s);
    }
    // Gives the first node of the type under the scene, or null if there is none. The cast is not
    // checked at run time, so T must be the class that belongs to the node type.
    template <class T> static T* find(oxCScene& scene, oxNodeType type) {
        oxCNodeIterator it;
        it.setRootNode(&scene);
        return static_cast<T*>(it.findFirst(type));
    }
};

TEST_F(ParticleModels, TheFountainReadsBackAndRoundTripsThroughBothForms) {
    oxCScene scene;
    ASSERT_TRUE(read(scene, staged("GfxData/Fx/oxModels/fountain.oxs")));
    auto* jet = find<oxCEmitter>(scene, OX_NODE_TYPE_EMITTER);
    auto* gravity = find<oxCForce>(scene, OX_NODE_TYPE_FORCE);
    auto* pool = find<oxCDeflector>(scene, OX_NODE_TYPE_DEFLECTOR);
    ASSERT_NE(jet, nullptr);
    ASSERT_NE(gravity, nullptr);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(jet->getRate(), 80.0f);
    EXPECT_EQ(jet->getShapeMode(), OX_EMITTER_CIRCLE);
    EXPECT_EQ(jet->getNoise(), 0.06f);
    EXPECT_EQ(jet->getRenderShape(), OX_EMITTER_RENDER_SQUARES);
    EXPECT_EQ(jet->getSpawnAmount(), 2);
    ASSERT_NE(jet->getTexture(), nullptr);
    EXPECT_EQ(jet->getTexture()->getName(), oxCName("spark"));
    EXPECT_EQ(jet->getSequence()->getNumSteps(), 2);
    EXPECT_EQ(gravity->getStrength(), 9.8f);
    EXPECT_EQ(pool->getBounce(), 0.35f);
    // Reading the script is enough to enter the force and the deflector in the scene's physics
    // system; no update has run yet.
    EXPECT_EQ(scene.getPhysicsSystem().getNumForces(), 1);
    EXPECT_EQ(scene.getPhysicsSystem().getNumDeflectors(), 1);

    // Text, binary, text: the same script.
    ASSERT_TRUE(write(scene, "first.oxs", false));
    // The binary file is read into a fresh scene and written as text again. Comparing the two
    // texts byte by byte covers every setting the script stores without listing them.
    ASSERT_TRUE(write(scene, "fountain.oxb", true));
    oxCScene again;
    ASSERT_TRUE(read(again, "fountain.oxb"));
    ASSERT_TRUE(write(again, "second.oxs", false));
    const std::string first = oxtest::readBytes("first.oxs");
    EXPECT_EQ(oxtest::readBytes("second.oxs"), first);
    // Two empty files would also be equal, so this makes sure that the emitter was really written.
    EXPECT_NE(first.find("emitter ("), std::string::npos);
}

TEST_F(ParticleModels, ACopiedFountainRegistersItsOwnForceAndDeflectorAndEmitsAfresh) {
    oxCScene scene;
    ASSERT_TRUE(read(scene, staged("GfxData/Fx/oxModels/fountain.oxs")));
    oxCNode* root = scene.getFirstChild();
    ASSERT_NE(root, nullptr);
    // Two updates half a second apart let the original emit first, so that the copy is made from
    // an emitter already at work.
    scene.update();
    oxCAnimator::setTime(0.5f, false);
    scene.update();
    oxCNode* copy = scene.duplicateTree(*root);
    ASSERT_NE(copy, nullptr);
    // The copy comes back outside the tree; the counts of two below are checked once it has been
    // added to the scene.
    scene.addChild(copy);
    EXPECT_EQ(scene.getPhysicsSystem().getNumForces(), 2);
    EXPECT_EQ(scene.getPhysicsSystem().getNumDeflectors(), 2);
    oxCNodeIterator it;
    // Starting at the copy keeps the search inside its own tree; from the scene it would find the
    // original emitter first.
    it.setRootNode(copy);
    auto* jet = static_cast<oxCEmitter*>(it.findFirst(OX_NODE_TYPE_EMITTER));
    ASSERT_NE(jet, nullptr);
    EXPECT_EQ(jet->getCloud(), nullptr) << "the particles stay with the original";
    EXPECT_EQ(jet->getSequence()->getNumSteps(), 2);
    oxCAnimator::setTime(0.6f, false);
    scene.update();
    ASSERT_NE(jet->getCloud(), nullptr);
    // One particle cloud for each of the two emitters.
    EXPECT_EQ(scene.getPhysicsSystem().getNumObjects(), 2);
    // Taken out of the tree before it is deleted, so its old parent keeps no pointer to it. The
    // counts falling back to one show that the force, the deflector and the cloud leave the
    // physics system with their nodes.
    copy->unlink();
    delete copy;
    EXPECT_EQ(scene.getPhysicsSystem().getNumForces(), 1);
    EXPECT_EQ(scene.getPhysicsSystem().getNumDeflectors(), 1);
    EXPECT_EQ(scene.getPhysicsSystem().getNumObjects(), 1);
}

TEST_F(ParticleModels, TheFountainsDropsRiseFallAndSplashOnThePool) {
    // A fixed seed makes the random emission the same on every run, so the bounds below do not
    // depend on luck.
    oxSRand(7);
    oxCScene scene;
    ASSERT_TRUE(read(scene, staged("GfxData/Fx/oxModels/fountain.oxs")));
    auto* jet = find<oxCEmitter>(scene, OX_NODE_TYPE_EMITTER);
    ASSERT_NE(jet, nullptr);
    // The lowest height starts far above the jet, so the first particle replaces it.
    float highest = 0.0f, lowest = 100.0f;
    // A splash is counted again in every frame in which it is alive, so only the difference
    // between none and some has a meaning. The alive count is that of the last frame.
    int splashes = 0, alive = 0;
    for (int frame = 0; frame <= 120; ++frame) {
        // 120 steps of 1/30 s run for four seconds; only the first call passes true.
        oxCAnimator::setTime(float(frame) / 30.0f, frame == 0);
        scene.update();
        const oxCPhysicsParticleCloud* cloud = jet->getCloud();
        ASSERT_NE(cloud, nullptr);
        for (int i = 0; i < cloud->getSize(); ++i) {
            highest = std::max(highest, cloud->getParticle(i)->position.y);
            lowest = std::min(lowest, cloud->getParticle(i)->position.y);
            // Only the splashes of drops that met the pool spawn nothing.
            if (cloud->getParticle(i)->spawnCount == 0)
                ++splashes;
        }
        alive = cloud->getSize();
    }
    EXPECT_GT(alive, 100);
    EXPECT_GT(highest, 2.0f) << "the jet rises";
    // The pool lies at 0.2 and drops meet it with a radius of 0.1.
    EXPECT_GE(lowest, 0.3f - 1e-3f) << "no drop falls through the pool";
    EXPECT_GT(splashes, 0) << "drops that met the pool burst";
}

} // namespace

// ---- the explosion: its crate is cut into device meshes, so the recording context is open ----

namespace {

// Sets up what the explosion needs around an open recording context. The clock and the search
// paths are static and outlive the fixture, so both are set here and put back in TearDown.
class ExplosionModel : public oxtest::ActiveContextTest {
  protected:
    void SetUp() override {
        ActiveContextTest::SetUp();
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
        oxCAnimator::setTime(0.0f, true);
        folder = std::filesystem::path(testing::TempDir()) / "explosion_model";
        // An existing folder is no error, and files of an earlier run are simply written over.
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        oxCAnimator::setTime(0.0f, true);
        oxCFile::resetPaths();
        ActiveContextTest::TearDown();
    }
    bool read(oxCScene& scene, const std::string& file) {
        if (!oxLoadKeywords())
            return false;
        oxCScript s;
        // The scene is read only if the file opened; either failure gives false.
        return s.openRead(file.c_str(), true) && scene.readScript(&s);
    }
    bool write(oxCScene& scene, const std::string& file, bool binary) {
        if (!oxLoadKeywords())
            return false;
        oxCScript s;
        return s.openWrite(file.c_str(), binary) && scene.writeScript(&s);
    }
    std::string at(const char* name) const { return (folder / name).string(); }
    // As in the fountain's fixture, the result is null if the type is not found, and T has to
    // match the type.
    template <class T> static T* find(oxCScene& scene, oxNodeType type) {
        oxCNodeIterator it;
        it.setRootNode(&scene);
        return static_cast<T*>(it.findFirst(type));
    }
    std::filesystem::path folder;
    const std::string model = std::string(JX_STAGE_DIR) + "/GfxData/Fx/oxModels/explosion.oxs";
};

TEST_F(ExplosionModel, ReadsBackRoundTripsAndBlowsTheCrateApart) {
    oxCScene scene;
    ASSERT_TRUE(read(scene, model));
    auto* core = find<oxCExploder>(scene, OX_NODE_TYPE_EXPLODER);
    auto* light = find<oxCLight>(scene, OX_NODE_TYPE_LIGHT);
    ASSERT_NE(core, nullptr);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(core->getFragmentation(), 12);
    EXPECT_EQ(core->getCollisionMode(), OX_EXPLODER_BOUNCE);
    ASSERT_NE(core->getShadowTexture(), nullptr);
    ASSERT_NE(core->getSplashTexture(), nullptr);
    EXPECT_EQ(core->getSplashTexture()->getName(), oxCName("splash"));

    ASSERT_TRUE(write(scene, at("first.oxs"), false));
    ASSERT_TRUE(write(scene, at("explosion.oxb"), true));
    {
        // The second scene lives only inside this block, so it is gone before the clock starts to
        // move.
        oxCScene again;
        ASSERT_TRUE(read(again, at("explosion.oxb")));
        ASSERT_TRUE(write(again, at("second.oxs"), false));
    }
    EXPECT_EQ(oxtest::readBytes(at("second.oxs")), oxtest::readBytes(at("first.oxs")));

    // Nothing happens until the detonation; then the effects play and the crate breaks.
    scene.update();
    oxCAnimator::setTime(0.5f, false);
    scene.update();
    // The emitter's cloud is already entered in the physics system but must still be empty after
    // half a second, because the emitter waits for the exploder.
    EXPECT_EQ(scene.getPhysicsSystem().getObject(0)->getSize(), 0) << "no smoke before";
    core->detonate();
    // Checked before the next update: detonate itself starts the effects.
    EXPECT_EQ(light->getMode(), oxANIMATOR_PLAYONCE);
    for (oxNodeType t : {OX_NODE_TYPE_SCALER, OX_NODE_TYPE_SPRITE, OX_NODE_TYPE_EMITTER}) {
        // The loop covers several node classes, so the common base is used and the mode is read
        // through its animator.
        oxCNode* effect = find<oxCNode>(scene, t);
        ASSERT_NE(effect, nullptr) << t;
        EXPECT_EQ(effect->getAnimator()->getMode(), oxANIMATOR_PLAYONCE) << t;
    }
    oxCAnimator::setTime(0.6f, false);
    scene.update();
    EXPECT_EQ(core->getFragments(), nullptr) << "the delay";
    // 0.1 s after the detonation the crate was still whole; at 0.2 s the delay must be over.
    oxCAnimator::setTime(0.7f, false);
    scene.update();
    ASSERT_NE(core->getFragments(), nullptr);
    // Six sides of two triangles each make the twelve fragments.
    EXPECT_EQ(core->getActiveFragments(), 12) << "a box's twelve faces; the blast disc stays whole";
    int smoke = 0;
    for (int i = 0; i < scene.getPhysicsSystem().getNumObjects(); ++i)
        if (std::string(scene.getPhysicsSystem().getObject(i)->getTypeString()) == "particles")
            smoke += scene.getPhysicsSystem().getObject(i)->getSize();
    EXPECT_GT(smoke, 0);
}

} // namespace
