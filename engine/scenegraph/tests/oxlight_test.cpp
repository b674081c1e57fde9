// oxCLight: the list of all lights, the change flag of the setters, the night rule and the
// intensity effects, visibility toward the camera, the marker, beam, glow and flare drawn through
// the recording context, the shared beam mesh across a scene's clear, and the light block.
#include "framenodes.h"
#include "oxanimator.h"
#include "oxcamera.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxlight.h"
#include "oxmesh.h"
#include "oxrandom.h"
#include "oxscene.h"
#include "oxscript.h"
#include "oxshadow.h"
#include "oxtexture.h"
#include "recordingmesh.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using oxtest::ActiveContextTest;
using oxtest::FrameNode;

namespace {

TEST(oxCLight, ANewLightIsAWhitePointLightThatIsOnAndChanged) {
    // Held on the heap so that the light can be destroyed in mid-test and its removal from the
    // static list observed.
    auto light = std::make_unique<oxCLight>();
    EXPECT_EQ(light->getNodeType(), OX_NODE_TYPE_LIGHT);
    EXPECT_STREQ(light->getTypeString(), "light");
    EXPECT_TRUE(light->isAnimated());
    // The light is its own animator. The cast converts to that base class, whose address may
    // differ from that of the light itself.
    EXPECT_EQ(light->getAnimator(), static_cast<oxCAnimator*>(light.get()));
    EXPECT_EQ(light->getType(), OX_LIGHT_POINT);
    EXPECT_EQ(light->getState(), OX_LIGHT_ON);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(light->getColour(i), oxCColour(255, 255, 255, 255));
    EXPECT_EQ(light->getMultiplier(), 1.0f);
    EXPECT_EQ(light->getBaseMultiplier(), 1.0f);
    EXPECT_EQ(light->getConeAngle(), 30.0f);
    EXPECT_EQ(light->getRange(), 100.0f);
    EXPECT_EQ(light->getAttenuation(), 1.0f);
    EXPECT_EQ(light->getGradientSize(), 1);
    EXPECT_EQ(light->getGlowSize(), 1.0f);
    EXPECT_EQ(light->getBeamSize(), 1.0f);
    EXPECT_EQ(light->getEffect(), OX_LIGHT_EFFECT_STEADY);
    // The comparison is with the whole flag word, so no other flag may be set at birth;
    // OX_LIGHT_SHINING, for one, appears with update().
    EXPECT_EQ(light->getFlags(), uint32_t(OX_LIGHT_CHANGED));

    const oxCList<oxCLight*>& all = oxCLight::getAllLights();
    ASSERT_GT(all.count, 0);
    // A new light is appended, so the newest one is last. The assertion above keeps the index from
    // becoming -1.
    EXPECT_EQ(all[all.count - 1], light.get());
    const int count = all.count;
    {
        // The scope covers both ends of the copy's life: its constructor must not add an entry,
        // and its destructor must not remove the original's.
        oxCLight copy(*light);
        EXPECT_EQ(all.count, count) << "a copy is not in the list";
        EXPECT_EQ(copy.getColour(0), light->getColour(0));
    }
    EXPECT_EQ(all.count, count);
    // Kept as an address to search for. The light is gone by the time it is used, so it must not
    // be dereferenced.
    oxCLight* raw = light.get();
    light.reset();
    EXPECT_EQ(all.count, count - 1);
    EXPECT_LT(all.find(raw), 0);

    std::unique_ptr<oxCNode> made(oxCNode::createNode(OX_NODE_TYPE_LIGHT));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getNodeType(), OX_NODE_TYPE_LIGHT);
}

TEST(oxCLight, SettersRaiseTheChangedFlagOnlyForARealChange) {
    oxCLight light;
    // In each row, "same" writes the value a new light already has, as the first test lists them,
    // and "other" writes a different one. A new setter with a default other than these needs its
    // own pair.
    const struct {
        const char* what;
        void (*same)(oxCLight&);
        void (*other)(oxCLight&);
    } cases[] = {
        {"range", [](oxCLight& l) { l.setRange(100); }, [](oxCLight& l) { l.setRange(50); }},
        {"cone", [](oxCLight& l) { l.setConeAngle(30); }, [](oxCLight& l) { l.setConeAngle(45); }},
        {"attenuation", [](oxCLight& l) { l.setAttenuation(1); },
         [](oxCLight& l) { l.setAttenuation(0.5f); }},
        {"colour", [](oxCLight& l) { l.setColour(oxCColour(255, 255, 255, 255), 3); },
         [](oxCLight& l) { l.setColour(oxCColour(1, 2, 3, 255), 3); }},
        {"state", [](oxCLight& l) { l.setState(OX_LIGHT_ON); },
         [](oxCLight& l) { l.setState(OX_LIGHT_OFF); }},
        {"type", [](oxCLight& l) { l.setType(OX_LIGHT_POINT); },
         [](oxCLight& l) { l.setType(OX_LIGHT_SPOT); }},
        {"multiplier", [](oxCLight& l) { l.setBaseMultiplier(1); },
         [](oxCLight& l) { l.setBaseMultiplier(2); }},
        {"gradient", [](oxCLight& l) { l.setGradientSize(1); },
         [](oxCLight& l) { l.setGradientSize(4); }},
        {"effect", [](oxCLight& l) { l.setEffect(OX_LIGHT_EFFECT_STEADY); },
         [](oxCLight& l) { l.setEffect(OX_LIGHT_EFFECT_BLINK); }},
    };
    for (const auto& k : cases) {
        oxCLight l;
        // A new light starts with the flag raised, so without this the first expectation would
        // fail for every setter.
        l.clearFlag(OX_LIGHT_CHANGED);
        k.same(l);
        EXPECT_FALSE(l.getFlag(OX_LIGHT_CHANGED)) << k.what;
        // Runs on the same light after the no-change call, so the flag seen next can come from
        // this call alone.
        k.other(l);
        EXPECT_TRUE(l.getFlag(OX_LIGHT_CHANGED)) << k.what;
    }
    // Storing setters never raise it; a move does.
    light.clearFlag(OX_LIGHT_CHANGED);
    light.setGlowSize(3);
    light.setBeamSize(3);
    light.setFlag(OX_LIGHT_GLOW);
    EXPECT_FALSE(light.getFlag(OX_LIGHT_CHANGED));
    light.setTranslation(oxCVector3d(1, 0, 0), OX_TRANSFORM_SET);
    EXPECT_TRUE(light.getFlag(OX_LIGHT_CHANGED));
}

TEST(oxCLight, ColourIndexesAndGradientSizesStayInRange) {
    oxCLight light;
    light.setColour(oxCColour(10, 20, 30, 255), 0);
    // There are eight colours, 0 to 7, so 8 is the first index out of range. Writing there is
    // dropped, while reading at 9 or -1 falls back to colour 0. Colour 0 was made distinct from
    // white and from (1, 1, 1) to tell these cases apart.
    light.setColour(oxCColour(1, 1, 1, 255), 8); // ignored
    EXPECT_EQ(light.getColour(9), oxCColour(10, 20, 30, 255));
    EXPECT_EQ(light.getColour(-1), oxCColour(10, 20, 30, 255));
    // Sizes are clamped to 1 to 8: 12 becomes 8 and 0 becomes 1.
    light.setGradientSize(12);
    EXPECT_EQ(light.getGradientSize(), 8);
    light.setGradientSize(0);
    EXPECT_EQ(light.getGradientSize(), 1);
    // Setting the type always invalidates the bounds.
    light.getBoundingBox();
    // The light is a point light already, so this call raises no changed flag, but the box is
    // emptied all the same.
    light.setType(OX_LIGHT_POINT);
    EXPECT_TRUE(light.getOwnBoundingBox().isEmpty());
}

class LightUpdate : public testing::Test {
  protected:
    // The animator time is static and shared by every light, so each test has to start it from a
    // known value.
    void SetUp() override { oxCAnimator::setTime(0.0f, true); }
    // An effect held at the position t of its cycle.
    void holdAt(oxCLight& light, float t) {
        // With a duration of 1 and the time standing at 0, the phase is itself the position in the
        // cycle: a phase of 0.25 holds the effect a quarter of the way through.
        light.setDuration(1.0f);
        light.setMode(oxANIMATOR_ORIGIN);
        light.setPhase(t);
    }
    oxCScene scene;
};

TEST_F(LightUpdate, ANightLightIsOffInTheMiddleOfTheDay) {
    auto* light = new oxCLight;
    scene.addChild(light);
    light->update();
    EXPECT_TRUE(light->getFlag(OX_LIGHT_SHINING));
    light->setFlag(OX_LIGHT_NIGHT);
    // As parts of a day of 86400 seconds, 25920 is 0.3 and 60480 is 0.7. At both of these limits
    // the light still shines, while 30000 (about 0.35) and noon are dark. A negative clock, an
    // hour before midnight, counts as night.
    const struct {
        float clock;
        bool shining;
    } cases[] = {{43200.0f, false}, {25920.0f, true}, {60480.0f, true},
                 {30000.0f, false}, {0.0f, true},     {-3600.0f, true}};
    for (const auto& k : cases) {
        scene.setClock(k.clock);
        light->update();
        EXPECT_EQ(light->getFlag(OX_LIGHT_SHINING), k.shining) << k.clock;
    }
    // Shining is not a change the driver must see.
    light->clearFlag(OX_LIGHT_CHANGED);
    scene.setClock(0.0f);
    light->update();
    EXPECT_FALSE(light->getFlag(OX_LIGHT_CHANGED));
}

TEST_F(LightUpdate, FlashAndBlinkThresholds) {
    // The thresholds belong to the dark part: a flash is already off at 0.1 and a blink at 0.5.
    // The fades are linear, t and 1 - t. An effect value outside the enum gives a factor of 0, not
    // a steady light.
    const struct {
        oxLightEffect effect;
        float t;
        float factor;
    } cases[] = {{OX_LIGHT_EFFECT_FLASH, 0.05f, 1.0f},    {OX_LIGHT_EFFECT_FLASH, 0.1f, 0.0f},
                 {OX_LIGHT_EFFECT_BLINK, 0.49f, 1.0f},    {OX_LIGHT_EFFECT_BLINK, 0.5f, 0.0f},
                 {OX_LIGHT_EFFECT_FADE_IN, 0.25f, 0.25f}, {OX_LIGHT_EFFECT_FADE_OUT, 0.25f, 0.75f},
                 {OX_LIGHT_EFFECT_STEADY, 0.7f, 1.0f},    {oxLightEffect(9), 0.2f, 0.0f}};
    for (const auto& k : cases) {
        oxCLight light;
        // A base other than 1 shows that the factor multiplies it: fading out at 0.25 gives 2 *
        // 0.75 = 1.5. The base itself must come out of update() untouched.
        light.setBaseMultiplier(2.0f);
        light.setEffect(k.effect);
        holdAt(light, k.t);
        // The setters above raised the flag. Once it is cleared, update() alone can raise it, and
        // must do so just when the factor is not 1.
        light.clearFlag(OX_LIGHT_CHANGED);
        light.update();
        EXPECT_EQ(light.getMultiplier(), 2.0f * k.factor) << k.effect << " at " << k.t;
        EXPECT_EQ(light.getFlag(OX_LIGHT_CHANGED), k.factor != 1.0f) << k.effect;
        EXPECT_EQ(light.getBaseMultiplier(), 2.0f);
    }
}

TEST_F(LightUpdate, FlickerDrawsTheThirdValueOfAGeneratorSeededWithTheTime) {
    oxCLight light;
    light.setEffect(OX_LIGHT_EFFECT_FLICKER);
    for (float time : {0.0f, 1.25f, 70.5f}) {
        oxCAnimator::setTime(time, false);
        light.update();
        oxCRandom expected;
        // The seed is the time in whole milliseconds, cut to 16 bits: 1.25 gives 1250, and 70.5
        // gives 70500, which wraps to 4964. The value therefore depends on the time alone, and a
        // frame at the same time repeats it.
        expected.setSeed(int(std::trunc(double(time) * 1000.0)) & 0xFFFF);
        // Two values are drawn and thrown away, because the light uses the third. With the base
        // multiplier at 1, that value is the multiplier itself.
        expected.get(1.0f);
        expected.get(1.0f);
        EXPECT_EQ(light.getMultiplier(), expected.get(1.0f)) << time;
    }
}

TEST_F(LightUpdate, ADelayedStartKeepsTheLightDarkUntilItsTime) {
    oxCLight light;
    light.setDuration(1.0f);
    light.setDelay(5.0f);
    light.setMode(oxANIMATOR_PLAYONCE);
    // The time is 0 and the start is at 5. The effect is still the steady one, so the darkness
    // comes from the delay and not from an effect.
    light.update();
    EXPECT_EQ(light.getMultiplier(), 0.0f);
}

// ---- drawing -----------------------------------------------------------------------------------

class LightDrawing : public ActiveContextTest {
  protected:
    void SetUp() override {
        ActiveContextTest::SetUp();
        camera = new oxCCamera;
        scene.addChild(camera);
        scene.selectCamera(camera);
        oxCAnimator::setTime(0.0f, true);
    }
    void TearDown() override {
        // The marker meshes are static to oxCLight and would outlive the test. They and the
        // scene's content are released before the base class tears down its part of the fixture.
        oxCLight::destroyDummyMeshes();
        scene.clear();
        ActiveContextTest::TearDown();
    }

    oxCLight* light(const oxCVector3d& at, oxLightType type = OX_LIGHT_POINT) {
        auto* l = new oxCLight;
        scene.addChild(l);
        l->setTranslation(at, OX_TRANSFORM_SET);
        l->setType(type);
        // Hides the marker, so that the draws counted in the log come from the beam, glow or
        // flare. The marker test clears the flag again.
        l->setFlag(OX_LIGHT_INVISIBLE);
        // Comes after the setup, as a frame would update a light before rendering it; this is what
        // sets OX_LIGHT_SHINING. The scene owns the light returned.
        l->update();
        return l;
    }

    // The render of a scene child, inside its saved state as the traversal does it.
    void draw(oxCNode* n) {
        // Push and pop must stay paired: the flare test expects a state depth of 0 after drawing.
        rc->pushState(3);
        n->render(rc);
        rc->popState();
    }

    oxCScene scene;
    oxCCamera* camera = nullptr;
};

TEST_F(LightDrawing, VisibilityTowardTheSelectedCamera) {
    camera->setTranslation(oxCVector3d(0, 0, 10), OX_TRANSFORM_SET);
    oxCLight* spot = light(oxCVector3d(0, 0, 0), OX_LIGHT_SPOT); // pointing along +z
    EXPECT_NEAR(spot->getVisibility(), 1.0f, 1e-4f); // the library normalises to about 5e-6
    const float a = oxDegToRad(30.0f);
    // Ten units away but 30 degrees off the axis, at about (5, 0, 8.66). That is the default cone
    // angle, so visibility has just fallen from 1 on the axis to 0 at the edge of the cone.
    camera->setTranslation(oxCVector3d(10 * std::sin(a), 0, 10 * std::cos(a)), OX_TRANSFORM_SET);
    EXPECT_NEAR(spot->getVisibility(), 0.0f, 1e-4f);
    oxCLight* point = light(oxCVector3d(0, 0, 0));
    EXPECT_EQ(point->getVisibility(), 1.0f);
    oxCLight* sun = light(oxCVector3d(0, 0, 0), OX_LIGHT_DIRECTIONAL);
    // From behind, a directional light gives -1: the value is signed and not cut off at 0, so
    // callers must expect negatives.
    camera->setTranslation(oxCVector3d(0, 0, -10), OX_TRANSFORM_SET);
    EXPECT_NEAR(sun->getVisibility(), -1.0f, 1e-5f);
}

TEST_F(LightDrawing, ASpotSeenFromBesideItsConeShowsNoGlow) {
    oxCTexture* glow = new oxCTexture;
    scene.addTexture(glow);
    oxCLight* spot = light(oxCVector3d(0, 0, 5), OX_LIGHT_SPOT);
    spot->setGlowTexture(glow);
    spot->setFlag(OX_LIGHT_GLOW);
    // Straight in front of the spot, on the axis of its cone, where the glow has to appear. This
    // first draw proves that the setup works before the second expects nothing.
    camera->setTranslation(oxCVector3d(0, 0, 20), OX_TRANSFORM_SET);
    draw(spot);
    EXPECT_EQ(rc->log().count("drawSprite"), 1u);
    camera->setTranslation(oxCVector3d(20, 0, 5), OX_TRANSFORM_SET); // at 90 degrees
    // The log accumulates over draws, so it is emptied to count the second one alone.
    rc->log().clear();
    draw(spot);
    EXPECT_EQ(rc->log().count("drawSprite"), 0u);
}

TEST_F(LightDrawing, ALightWithMultiplierZeroDrawsNeitherMarkerNorChildren) {
    // The markers are shared meshes that have to exist before a light can draw one; the fixture's
    // TearDown destroys them.
    oxCLight::createDummyMeshes();
    ASSERT_TRUE(oxCLight::dummyMeshesCreated());
    oxCLight* l = light(oxCVector3d(0, 0, 10));
    l->clearFlag(OX_LIGHT_INVISIBLE);
    auto* child = new FrameNode(OX_NODE_TYPE_GROUP, "child");
    l->addChild(child);
    draw(l);
    EXPECT_EQ(rc->log().count("drawMesh"), 1u) << "the marker";
    EXPECT_EQ(child->renders, 1);
    // Works without another update(), so rendering reads the new value at once. The child's render
    // count stays at the 1 from the first draw, because a dark light ends its whole branch.
    l->setBaseMultiplier(0.0f);
    rc->log().clear();
    draw(l);
    EXPECT_EQ(rc->log().count("drawMesh"), 0u);
    EXPECT_EQ(child->renders, 1);
    // The marker of each type gives the light its own box.
    for (oxLightType t : {OX_LIGHT_POINT, OX_LIGHT_DIRECTIONAL, OX_LIGHT_SPOT, OX_LIGHT_SPOT_ALT}) {
        l->setType(t);
        EXPECT_FALSE(l->getOwnBoundingBox().isEmpty()) << t;
    }
}

TEST_F(LightDrawing, TheBeamConeOpensWithTheConeAngleAndFadesFromItsApex) {
    oxCLight* spot = light(oxCVector3d(0, 0, 10), OX_LIGHT_SPOT);
    spot->setFlag(OX_LIGHT_BEAM);
    // The size is the length of the cone's slanted side, not its height. At 30 degrees the rim
    // lies at z = cos(30) * 4, about 3.46, with a radius of sin(30) * 4 = 2.
    spot->setBeamSize(4.0f);
    spot->setColour(oxCColour(200, 100, 50, 255), 0);
    // The apex alpha is 128 times the multiplier, which is capped at 1 and the result cut to a
    // whole number: 0.5 gives 64, 2.0 gives 128, and 0.3 gives 38.4, so 38.
    const struct {
        float multiplier;
        int apexAlpha;
    } cases[] = {{0.5f, 64}, {2.0f, 128}, {0.3f, 38}};
    for (const auto& k : cases) {
        spot->setBaseMultiplier(k.multiplier);
        rc->log().clear();
        draw(spot);
        // The mesh is found by name in the scene, where the first draw put it. Later passes find
        // the same one with its vertices rewritten for the new multiplier.
        oxCMesh* beam = scene.findMesh(oxCName("_BEAMMESH"));
        ASSERT_NE(beam, nullptr);
        auto* dm = static_cast<oxtest::RecordingMesh*>(beam->getDeviceMesh());
        // Vertex 0 is the apex and 1 to 8 form the rim, with one triangle for each of the eight
        // sides and none to close the open end.
        ASSERT_EQ(dm->vertices().size(), 9u);
        ASSERT_EQ(dm->faces().size(), 8u);
        EXPECT_EQ(dm->vertices()[0].alpha, k.apexAlpha) << k.multiplier;
        for (size_t i = 1; i < 9; ++i) {
            EXPECT_EQ(dm->vertices()[i].alpha, 0);
            EXPECT_EQ(dm->vertices()[i].red, 200);
            EXPECT_NEAR(dm->vertices()[i].position.z, std::cos(oxDegToRad(30.0f)) * 4.0f, 1e-5f);
        }
        EXPECT_NEAR(dm->vertices()[1].position.x, std::sin(oxDegToRad(30.0f)) * 4.0f, 1e-5f);
        const oxtest::Call* drawn = rc->log().first("drawMesh");
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->pointers[0], beam);
        EXPECT_EQ(drawn->depthMode, 1);
        // The second setDepthMode comes after the mesh is drawn and before the state is popped, so
        // the beam's depth mode does not stay on for what follows.
        EXPECT_TRUE(rc->log().inOrder({"pushState", "setClipping", "setDepthMode", "commit",
                                       "selectMaterial", "drawMesh", "setDepthMode", "popState"}));
    }
    EXPECT_EQ(scene.getNumMeshes(), 1) << "one beam mesh, shared";
    // Point and directional lights have no beam.
    oxCLight* point = light(oxCVector3d(0, 0, 10));
    point->setFlag(OX_LIGHT_BEAM);
    rc->log().clear();
    draw(point);
    EXPECT_EQ(rc->log().count("drawMesh"), 0u);
}

TEST_F(LightDrawing, ABeamDrawnAfterTheScenesClearNeverUsesTheDeletedMesh) {
    oxCLight* first = light(oxCVector3d(0, 0, 10), OX_LIGHT_SPOT);
    first->setFlag(OX_LIGHT_BEAM);
    draw(first);
    ASSERT_NE(scene.findMesh(oxCName("_BEAMMESH")), nullptr);

    scene.clear(); // deletes the light and the beam mesh the scene owned
    EXPECT_EQ(scene.findMesh(oxCName("_BEAMMESH")), nullptr);
    // The clear deleted the old camera too, so the fixture's pointer has to be replaced before
    // light() and draw() are used again. The variable named first also dangles from here on.
    camera = new oxCCamera;
    scene.addChild(camera);
    scene.selectCamera(camera);
    oxCLight* second = light(oxCVector3d(0, 0, 10), OX_LIGHT_SPOT);
    second->setFlag(OX_LIGHT_BEAM);
    rc->log().clear();
    draw(second); // the sanitizers catch any use of the deleted mesh
    oxCMesh* beam = scene.findMesh(oxCName("_BEAMMESH"));
    ASSERT_NE(beam, nullptr);
    ASSERT_EQ(rc->log().count("drawMesh"), 1u);
    EXPECT_EQ(rc->log().first("drawMesh")->pointers[0], beam);

    // A light outside any scene draws no beam and makes no mesh it could not hand over.
    oxCLight loose;
    // On the stack and without a parent, so there is no scene to take ownership of a beam mesh.
    loose.setType(OX_LIGHT_SPOT);
    loose.setFlag(OX_LIGHT_BEAM | OX_LIGHT_INVISIBLE);
    loose.update();
    rc->log().clear();
    draw(&loose);
    EXPECT_EQ(rc->log().count("drawMesh"), 0u);
    EXPECT_EQ(oxCLight::getBeamMesh(nullptr), nullptr);
}

TEST_F(LightDrawing, ALensFlareAtTheScreenCentreShinesFully) {
    oxCTexture* flare = new oxCTexture;
    scene.addTexture(flare);
    // Ten units straight ahead of the camera, which was left at the origin, so the light falls on
    // the centre of the screen.
    oxCLight* l = light(oxCVector3d(0, 0, 10));
    l->setLensFlareTexture(flare);
    l->setFlag(OX_LIGHT_FLARE);
    draw(l);
    const auto sprites = rc->log().all("drawSprite");
    ASSERT_EQ(sprites.size(), 5u);
    // The colour is the last argument of each recorded sprite, in hex with alpha first. The
    // factors below are the distances beyond the mirror point at z = 1, so the five sprites lie at
    // z = 11, 9, 7, 5 and 4.
    const char* alphas[] = {"ffffffff", "e0c0ffff", "c0ffffc0", "a0ffc0c0", "ffffffff"};
    const float factors[] = {10, 8, 6, 4, 3};
    for (size_t i = 0; i < 5; ++i) {
        const std::string& args = sprites[i]->args;
        EXPECT_EQ(args.substr(args.rfind(',') + 1), alphas[i]) << i;
        // The mirror point is the centre, one unit ahead of the eye on the axis; each sprite
        // sits along the line from there toward the light.
        ASSERT_TRUE(sprites[i]->hasWorld);
        const oxCVector3d at = sprites[i]->world.getTranslation();
        EXPECT_NEAR(at.x, 0.0f, 1e-4f);
        EXPECT_NEAR(at.y, 0.0f, 1e-4f);
        EXPECT_NEAR(at.z, 1.0f + factors[i], 1e-3f);
        EXPECT_EQ(sprites[i]->depthMode, 1);
    }
    EXPECT_EQ(rc->stateDepth(), 0);

    // A quarter of the width off centre: the mirror point is half a width away and C = 1.
    l->setTranslation(oxCVector3d(10.0f * 160.0f / 319.0f, 0, 10), OX_TRANSFORM_SET);
    rc->log().clear();
    draw(l);
    const auto dimmed = rc->log().all("drawSprite");
    // Fading out does not skip the sprites: five are still drawn, each with an alpha of 00.
    ASSERT_EQ(dimmed.size(), 5u);
    for (const oxtest::Call* c : dimmed)
        EXPECT_EQ(c->args.substr(c->args.rfind(',') + 1, 2), "00") << "no alpha left";
}

TEST_F(LightDrawing, TheGlowScalesWithIntensityExceptUnderASkyBox) {
    oxCTexture* glow = new oxCTexture;
    scene.addTexture(glow);
    oxCLight* l = light(oxCVector3d(0, 0, 10));
    l->setGlowTexture(glow);
    l->setFlag(OX_LIGHT_GLOW);
    l->setGlowSize(2.0f);
    l->setBaseMultiplier(0.5f);
    draw(l);
    ASSERT_EQ(rc->log().count("drawSprite"), 1u);
    // The first eleven characters hold the corners of the sprite. A glow size of 2 at a multiplier
    // of 0.5 reaches 1 unit to each side; under the sky box below, the same light keeps the full
    // 2.
    EXPECT_EQ(rc->log().first("drawSprite")->args.substr(0, 11), "-1,-1,1,1,0");
    EXPECT_TRUE(rc->log().inOrder({"selectMaterial", "selectTexture", "drawSprite"}));

    auto* sky = new FrameNode(OX_NODE_TYPE_SKYBOX, "sky");
    scene.addChild(sky);
    // Taken out of the scene before it joins the sky box, so that it never hangs under two
    // parents.
    l->unlink();
    sky->addChild(l);
    rc->log().clear();
    draw(l);
    ASSERT_EQ(rc->log().count("drawSprite"), 1u);
    EXPECT_EQ(rc->log().first("drawSprite")->args.substr(0, 11), "-2,-2,2,2,0");
}

TEST(oxCLightSun, DeletingTheSunLightLeavesNoSunBehind) {
    auto* sun = new oxCLight;
    oxCShadow::setSunLight(sun);
    // The shadow class holds a static pointer to the sun, which would dangle if the light's
    // destructor did not reset it.
    delete sun;
    EXPECT_EQ(oxCShadow::getSunLight(), nullptr);
}

TEST(oxCLightTextures, UsesTextureAsksTheChildrenOnlyWhenDeep) {
    oxCLight light;
    // Made-up addresses, never to be dereferenced. They work as long as the light just stores and
    // compares its texture pointers, in its destructor too.
    oxCTexture* glow = reinterpret_cast<oxCTexture*>(0x10);
    oxCTexture* other = reinterpret_cast<oxCTexture*>(0x20);
    light.setGlowTexture(glow);
    EXPECT_TRUE(light.usesTexture(glow, false));
    EXPECT_FALSE(light.usesTexture(other, true));
    // The lens flare texture is unset here, and a null query must not match that empty slot.
    EXPECT_FALSE(light.usesTexture(nullptr, false));
    auto* child = new oxCLight;
    child->setLensFlareTexture(other);
    light.addChild(child);
    EXPECT_TRUE(light.usesTexture(other, true));
    EXPECT_FALSE(light.usesTexture(other, false));
}

// ---- script ------------------------------------------------------------------------------------

class LightScript : public oxtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // Puts the Symbols directory on the search path before the tests load the keywords.
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
    }
};

TEST_F(LightScript, TheLightBlockRoundTripsInBothForms) {
    for (bool binary : {false, true}) {
        oxCScene scene;
        auto* glow = new oxCTexture;
        glow->getName().setString("halo");
        scene.addTexture(glow);
        auto* l = new oxCLight;
        l->rename(oxCName("lamp"));
        scene.addChild(l);
        // The light's fields below are given values that differ from a new light's, so one lost on
        // the way shows up as its default. The fractions used are exact in binary, which lets the
        // checks compare floats with EXPECT_EQ even after the text form.
        l->setType(OX_LIGHT_SPOT_ALT);
        l->setEffect(OX_LIGHT_EFFECT_BLINK);
        l->setBaseMultiplier(0.75f);
        l->setConeAngle(22.5f);
        l->setRange(40.0f);
        l->setAttenuation(0.25f);
        l->setState(OX_LIGHT_OFF);
        l->setGradientSize(3);
        l->setColour(oxCColour(10, 20, 30, 255), 0);
        l->setColour(oxCColour(40, 50, 60, 255), 2);
        l->setGlowSize(1.5f);
        l->setBeamSize(6.0f);
        l->setGlowTexture(glow);
        l->setFlag(OX_LIGHT_LOCAL | OX_LIGHT_GLOW | OX_LIGHT_NIGHT | OX_LIGHT_MAP | OX_LIGHT_FREE);
        l->setDuration(3.0f);
        {
            // The keywords are loaded before each script is opened. The scope then destroys the
            // writer before the same file is opened for reading.
            ASSERT_TRUE(oxLoadKeywords());
            oxCScript s;
            ASSERT_TRUE(s.openWrite("light.oxs", binary));
            s.setUserPtr(&scene);
            ASSERT_TRUE(l->writeScript(&s));
        }
        ASSERT_TRUE(oxLoadKeywords());
        oxCScene into;
        // A second texture with the same name in a second scene. Finding this one, and not the
        // glow that was written, proves that the block refers to it by name.
        auto* halo = new oxCTexture;
        halo->getName().setString("halo");
        into.addTexture(halo);
        oxCScript s;
        ASSERT_TRUE(s.openRead("light.oxs", true));
        s.setUserPtr(&into);
        // The caller consumes the block's symbol, and with it picks the node type to create;
        // readScript() goes on from there.
        ASSERT_EQ(s.readTokenType(), oxTOKEN_SYMBOL);
        ASSERT_EQ(s.readSymbol(), oxID_LIGHT);
        auto* r = static_cast<oxCLight*>(oxCNode::createNode(OX_NODE_TYPE_LIGHT));
        const bool ok = r->readScript(&s);
        // Hands the node to the scene before the result is asserted, since a failed ASSERT leaves
        // the test at once and would leak it.
        if (!r->getParent())
            into.addChild(r);
        ASSERT_TRUE(ok) << oxtest::readBytes("light.oxs");
        EXPECT_EQ(r->getName(), oxCName("lamp"));
        EXPECT_EQ(r->getType(), OX_LIGHT_SPOT_ALT);
        EXPECT_EQ(r->getEffect(), OX_LIGHT_EFFECT_BLINK);
        EXPECT_EQ(r->getBaseMultiplier(), 0.75f);
        EXPECT_EQ(r->getConeAngle(), 22.5f);
        EXPECT_EQ(r->getRange(), 40.0f);
        EXPECT_EQ(r->getAttenuation(), 0.25f);
        EXPECT_EQ(r->getState(), OX_LIGHT_OFF);
        EXPECT_EQ(r->getGradientSize(), 3);
        EXPECT_EQ(r->getColour(0), oxCColour(10, 20, 30, 255));
        EXPECT_EQ(r->getColour(2), oxCColour(40, 50, 60, 255));
        EXPECT_EQ(r->getGlowSize(), 1.5f);
        EXPECT_EQ(r->getBeamSize(), 6.0f);
        EXPECT_EQ(r->getGlowTexture(), halo) << "found by name in the reading scene";
        EXPECT_EQ(r->getLensFlareTexture(), nullptr);
        // The low twelve bits must hold the five flags written and nothing more. The changed flag
        // lies above this mask and is checked separately.
        EXPECT_EQ(r->getFlags() & 0xFFFu, uint32_t(OX_LIGHT_LOCAL | OX_LIGHT_GLOW | OX_LIGHT_NIGHT |
                                                   OX_LIGHT_MAP | OX_LIGHT_FREE));
        EXPECT_TRUE(r->getFlag(OX_LIGHT_CHANGED));
        EXPECT_EQ(r->getDuration(), 3.0f) << "the animator block";
    }
}

TEST_F(LightScript, AnUnknownTypeSymbolIsAValueError) {
    // The range comes before the bad type on purpose: it has already been stored when the error
    // stops the reading.
    oxtest::writeBytes("light.oxs", "light (\n\trange(5.0)\n\ttype(parallel)\n)\n");
    ASSERT_TRUE(oxLoadKeywords());
    oxCScript s;
    ASSERT_TRUE(s.openRead("light.oxs", true));
    ASSERT_EQ(s.readTokenType(), oxTOKEN_SYMBOL);
    oxCLight l;
    l.clearFlag(OX_LIGHT_CHANGED);
    EXPECT_FALSE(l.readScript(&s));
    EXPECT_EQ(s.getError(), oxSCRIPTERROR_VALUE);
    // A failed read is not rolled back. The light keeps what was read before the error, so a
    // caller that gets false must not take it for unchanged.
    EXPECT_EQ(l.getRange(), 5.0f);
    EXPECT_TRUE(l.getFlag(OX_LIGHT_CHANGED)) << "the range changed";
}

} // namespace
