// oxCSkyBox: the day cycle (sky angle, sun and moon placed, aimed and faded, the time-of-day
// blend between the four slots, clocks outside the day), the star field, the faces drawn and
// clipped, the reflection pass, panorama faces and copies, and the sky box block.
#include "effectcontext.h"
#include "oxanimator.h"
#include "oxkeywords.h"
#include "oxlight.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxrandom.h"
#include "oxscene.h"
#include "oxscript.h"
#include "oxskybox.h"
#include "oxtexture.h"
#include "recordingmaterial.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using oxanimtest::AnimTest;
using oxanimtest::EffectContextTest;

namespace {

// A sky box with a sun and a moon in a scene with distinct time-of-day slots.
class SkyTest : public EffectContextTest {
  protected:
    // Gives each time-of-day table its own colour channel and each slot its own level, so a wrong
    // table or slot shows up in the result. Slots 0 to 3 get 40, 80, 120 and 160, with reflection
    // strengths 0.1 to 0.4.
    void SetUp() override {
        EffectContextTest::SetUp();
        sky = new oxCSkyBox;
        scene.addChild(sky);
        sun = new oxCLight;
        moon = new oxCLight;
        // The order matters: the sky takes the first light below it as the sun and the second as
        // the moon.
        sky->addChild(sun);
        sky->addChild(moon);
        scene.setFlag(OX_SCENE_TIME_OF_DAY);
        for (int slot = 0; slot < 4; ++slot) {
            const int k = 40 * (slot + 1);
            scene.setTODFogColour(slot, oxCColour(k, 0, 0, 255));
            scene.setTODAmbientColour(slot, oxCColour(0, k, 0, 255));
            scene.setTODReflectionColour(slot, oxCColour(0, 0, k, 255));
            scene.setTODReflectionStrength(slot, 0.1f * float(slot + 1));
        }
    }
    // The scene is a member and would otherwise outlive the base class's TearDown, so its nodes
    // and textures are dropped first.
    void TearDown() override {
        scene.clear();
        EffectContextTest::TearDown();
    }
    // Moves the clock, in seconds of the day, and updates the sky alone. Results are read back
    // from the sky, its lights and the scene's current colours, so a test that sets the clock by
    // hand must call update() itself.
    void at(float clock) {
        scene.setClock(clock);
        sky->update();
    }
    // Every face gets a texture of its own, because a recorded quad carries no face number: the
    // device texture is what tells which face was drawn.
    void texturedFaces() {
        for (int face = 0; face < oxCSkyBox::kFaces; ++face) {
            faces[face] = new oxCTexture;
            scene.addTexture(faces[face]);
            sky->setTexture(face, faces[face]);
        }
    }

    oxCScene scene;
    oxCSkyBox* sky = nullptr;
    oxCLight* sun = nullptr;
    oxCLight* moon = nullptr;
    oxCTexture* faces[oxCSkyBox::kFaces] = {};
};

// The clock turns the sky by one degree every 240 seconds, so 32400 gives 135. The moon column is
// (1 + cos angle) / 4: at 135 degrees (1 - 0.7071) / 4 = 0.0732. The sun column fits 0.5 - cos
// angle held to 0..1: 0.5 at 90 degrees, cut to 1 at 135 and to 0 at 330.
TEST_F(SkyTest, TheClockTurnsTheSkyAndFadesSunAndMoon) {
    const struct {
        float clock;
        float angle;
        float sun;
        float moon;
    } cases[] = {{0.0f, 0.0f, 0.0f, 0.5f},          {21600.0f, 90.0f, 0.5f, 0.25f},
                 {32400.0f, 135.0f, 1.0f, 0.0732f}, {43200.0f, 180.0f, 1.0f, 0.0f},
                 {64800.0f, 270.0f, 0.5f, 0.25f},   {79200.0f, 330.0f, 0.0f, 0.4665f}};
    for (const auto& c : cases) {
        at(c.clock);
        EXPECT_NEAR(sky->getSkyAngle(), c.angle, 1e-3f) << c.clock;
        EXPECT_NEAR(sun->getBaseMultiplier(), c.sun, 1e-4f) << c.clock;
        EXPECT_NEAR(moon->getBaseMultiplier(), c.moon, 1e-3f) << c.clock;
    }
}

// Sun and moon stand opposite each other on a circle of radius 500 in the plane x = 0. They aim at
// a point 20 below the origin, not at the origin itself.
TEST_F(SkyTest, SunAndMoonCircleTheWorldFacingItsCentre) {
    const oxCVector3d centre(0.0f, -20.0f, 0.0f);
    for (float clock : {0.0f, 21600.0f, 43200.0f, 50000.0f}) {
        at(clock);
        const float a = oxDegToRad(sky->getSkyAngle());
        // At clock 0 the sun is at (0, -500, 0) and the moon at (0, 500, 0). At 21600 the angle is
        // 90 and the sun is at (0, 0, -500), and at noon it is overhead.
        const oxCVector3d sunAt(0.0f, -500.0f * std::cos(a), -500.0f * std::sin(a));
        const oxCVector3d moonAt(0.0f, 500.0f * std::cos(a), 500.0f * std::sin(a));
        for (const auto& [light, place] : {std::pair{sun, sunAt}, std::pair{moon, moonAt}}) {
            const oxCVector3d p = light->getPosition();
            for (unsigned k = 0; k < 3; ++k)
                EXPECT_NEAR(p[k], place[k], 1e-2f) << clock;
            // The aim follows from the position just read. With the sun at (0, 0, -500) the vector
            // to the centre is (0, -20, 500), which normalizes to about (0, -0.04, 0.999).
            const oxCVector3d towards = (centre - p).normalized();
            const oxCVector3d d = light->getDirection();
            for (unsigned k = 0; k < 3; ++k)
                EXPECT_NEAR(d[k], towards[k], 1e-3f) << clock << " axis " << k;
        }
    }
    at(0.0f);
    EXPECT_LT(sun->getPosition().y, 0.0f) << "below the world at midnight";
}

TEST_F(SkyTest, LightsBelowTheSkyLoseTheirTargets) {
    auto* lamp = new oxCLight; // a third light: neither sun nor moon
    // The lamp hangs below the moon, not directly below the sky, so the test also covers lights
    // deeper in the tree.
    moon->addChild(lamp);
    for (oxCLight* l : {sun, moon, lamp})
        l->setTarget(oxCName("somewhere"));
    at(1000.0f);
    EXPECT_TRUE(sun->getTargetName().isEmpty());
    EXPECT_TRUE(moon->getTargetName().isEmpty());
    EXPECT_FALSE(lamp->getTargetName().isEmpty()) << "only the first two are the sky's";
}

// The day has four quarters of 21600 seconds, and quarter n blends slot n into slot n + 1. At a
// boundary both neighbouring quarters must give the same slot, or colours would jump there.
TEST_F(SkyTest, TheQuartersBlendTheSlotsContinuously) {
    at(21600.0f); // phase 0.25: the end of quarter 0 and the start of quarter 1
    EXPECT_EQ(scene.getFogColour(), scene.getTODFogColour(1));
    EXPECT_EQ(scene.getAmbientColour(), scene.getTODAmbientColour(1));
    EXPECT_EQ(scene.getReflectionColour(), scene.getTODReflectionColour(1));
    EXPECT_NEAR(sky->getReflectionOpacity(), 0.2f, 1e-6f);
    // With a sun present the sky's own colour is the blended fog colour. The test without a sun
    // below shows the other source.
    EXPECT_EQ(sky->getSkyColour(), scene.getTODFogColour(1));
    // One second earlier the clock is still in quarter 0, whose blend must already have nearly
    // reached slot 1. One colour step and 0.001 of opacity are allowed for the remaining distance.
    at(21599.0f); // just before, from the other side
    EXPECT_NEAR(scene.getFogColour().getRed(), scene.getTODFogColour(1).getRed(), 1);
    EXPECT_NEAR(sky->getReflectionOpacity(), 0.2f, 1e-3f);
    // Each slot at its own time.
    for (int slot = 0; slot < 4; ++slot) {
        at(21600.0f * float(slot));
        EXPECT_EQ(scene.getFogColour(), scene.getTODFogColour(slot)) << slot;
    }
    // The blend follows the sky angle and is not linear in time: halfway through the quarter it is
    // already 0.7071 of the way from slot 1 to slot 2.
    at(32400.0f); // halfway through quarter 1: t = -cos 135
    EXPECT_EQ(scene.getFogColour(),
              interpolate(scene.getTODFogColour(1), scene.getTODFogColour(2), 0.70710678f));
}

// A clock below 0 or at a full day must wrap before a slot is chosen, since there are only slots 0
// to 3. An hour before midnight is 82800 or -3600, and both must give the same colours and the
// angle 345.
TEST_F(SkyTest, ClocksOutsideTheDayChooseSlotsInRange) {
    at(82800.0f);
    const oxCColour lateEvening = scene.getFogColour();
    const float lateOpacity = sky->getReflectionOpacity();
    at(-3600.0f);
    EXPECT_EQ(scene.getFogColour(), lateEvening) << "an hour before midnight";
    EXPECT_EQ(sky->getReflectionOpacity(), lateOpacity);
    EXPECT_NEAR(sky->getSkyAngle(), 345.0f, 1e-3f);
    // Slot 0 gets a colour found in no other slot, so the check after the wrap can only pass if
    // slot 0 was really read.
    scene.setTODFogColour(0, oxCColour(1, 2, 3, 255));
    sky->update();
    // Overwrites the opacity with a value no slot holds. The 0.1 expected below must then come
    // from the update at 86400 and cannot be left over from an earlier one.
    sky->setReflectionOpacity(-1.0f);
    scene.setClock(86400.0f); // a whole day: midnight
    sky->update();
    // 86400 / 240 is 360 degrees, which must come back as exactly 0. Taken without wrapping, the
    // same clock would choose quarter 4, one past the last slot.
    EXPECT_EQ(sky->getSkyAngle(), 0.0f);
    EXPECT_EQ(scene.getFogColour(), oxCColour(1, 2, 3, 255));
    EXPECT_NEAR(sky->getReflectionOpacity(), 0.1f, 1e-6f);
}

// Two cases. Without the time-of-day flag the sky still turns with the clock but leaves the
// scene's colours alone. Without a sun the angle stays at 180 whatever the clock says, and no
// colours are blended even with the flag set.
TEST_F(SkyTest, WithoutTablesTheColoursStayAndWithoutASunTheSkyIsAtNoon) {
    scene.clearFlag(OX_SCENE_TIME_OF_DAY);
    scene.setFogColour(oxCColour(9, 9, 9, 255));
    at(10000.0f);
    EXPECT_EQ(scene.getFogColour(), oxCColour(9, 9, 9, 255));
    EXPECT_NEAR(sky->getSkyAngle(), 10000.0f / 240.0f, 1e-3f);

    // Takes sun and moon away together; neither pointer is used after this.
    sky->deleteChildren();
    scene.setFlag(OX_SCENE_TIME_OF_DAY);
    at(10000.0f);
    EXPECT_EQ(sky->getSkyAngle(), 180.0f);
    // Without a sun the sky colour comes from the ambient table at the noon slot, 2, and not from
    // the fog table.
    EXPECT_EQ(sky->getSkyColour(), scene.getTODAmbientColour(2));
    EXPECT_EQ(scene.getFogColour(), oxCColour(9, 9, 9, 255)) << "no blend without a sun";
}

// The stars are drawn first and the faces over them, so the alpha of the faces decides how much of
// the stars is seen. At midnight it is 0 and the stars show fully. At noon it is 255, the faces
// would cover everything, and the star mesh is not drawn at all.
TEST_F(SkyTest, AtMidnightTheStarsShowThroughClearFacesAndAtNoonNot) {
    texturedFaces();
    at(0.0f);
    draw(sky);
    ASSERT_EQ(rc->log().count("drawMesh"), 1u);
    EXPECT_EQ(rc->log().first("drawMesh")->pointers[0], sky->getStarMesh());
    // Depth mode 0 is used for the stars as for the faces, which the view test below checks.
    EXPECT_EQ(rc->log().first("drawMesh")->depthMode, 0);
    const auto quads = rc->log().all("drawQuad3d");
    ASSERT_FALSE(quads.empty());
    for (const oxtest::Call* q : quads)
        for (const oxCVertex& v : q->vertices)
            EXPECT_EQ(v.getAlpha(), 0.0f);
    EXPECT_TRUE(rc->log().inOrder({"drawMesh", "drawQuad3d"}));

    rc->log().clear();
    at(43200.0f);
    draw(sky);
    EXPECT_EQ(rc->log().count("drawMesh"), 0u);
    for (const oxtest::Call* q : rc->log().all("drawQuad3d"))
        for (const oxCVertex& v : q->vertices) {
            // Vertex colours are floats in 0..255, not 0..1, so 255 means opaque.
            EXPECT_EQ(v.getAlpha(), 255.0f);
            EXPECT_EQ(v.getRed(), float(sky->getSkyColour().getRed()));
        }
}

// Turns the eye to each face in turn and tells from the recorded quads which faces came out. It
// then checks corners, texture coordinates and the material in a straight view.
TEST_F(SkyTest, FacesOutsideTheViewAndTheFloorAreNotDrawn) {
    texturedFaces();
    at(43200.0f);
    // The eye at the sky's centre turned about x or y: the face straight ahead is drawn, the
    // face behind is not, and the floor never is.
    const struct {
        oxCVector3d turn;  // degrees about x, y
        oxCVector3d probe; // a point straight ahead
        int ahead;         // 5: the floor, never drawn
        int behind;
    } cases[] = {{oxCVector3d(0, 0, 0), oxCVector3d(0, 0, 10), 0, 1},
                 {oxCVector3d(0, 180, 0), oxCVector3d(0, 0, -10), 1, 0},
                 {oxCVector3d(-90, 0, 0), oxCVector3d(0, 10, 0), 4, 5},
                 {oxCVector3d(90, 0, 0), oxCVector3d(0, -10, 0), 5, 4}};
    for (const auto& c : cases) {
        oxCMatrix4d eye;
        eye.combined(oxCVector3d(1, 1, 1), c.turn, oxCVector3d(), oxCVector3d());
        // The view matrix takes world points into the eye's space, so it is the inverse of the
        // matrix that places the eye.
        viewport->setViewMatrix(eye.inverse());
        if (viewport->clipTestPoint(c.probe) != 0) { // the other sign convention of pitch
            eye.combined(oxCVector3d(1, 1, 1), -c.turn, oxCVector3d(), oxCVector3d());
            viewport->setViewMatrix(eye.inverse());
        }
        // A precondition of the case: if the probe were still clipped, the eye would not be
        // looking at the face named as ahead and the checks below would mean nothing.
        ASSERT_EQ(viewport->clipTestPoint(c.probe), 0u) << c.probe.y;
        rc->log().clear();
        // Any value other than the 0 used while drawing would do. It lets the check after the draw
        // tell a restored mode from one left behind.
        rc->setDepthMode(4);
        draw(sky);
        EXPECT_EQ(rc->getDepthMode(), 4) << "restored";
        bool drawn[oxCSkyBox::kFaces] = {};
        for (const oxtest::Call* q : rc->log().all("drawQuad3d")) {
            EXPECT_EQ(q->depthMode, 0);
            // A face counts as drawn as soon as one quad carries its device texture, whatever the
            // order of the quads.
            for (int f = 0; f < oxCSkyBox::kFaces; ++f)
                drawn[f] = drawn[f] || q->texture == faces[f]->getDeviceTexture();
        }
        // The case that looks straight down has the floor ahead, and there the expected value is
        // false: the floor is skipped even when it fills the view.
        EXPECT_EQ(drawn[c.ahead], c.ahead != 5) << c.ahead;
        EXPECT_FALSE(drawn[c.behind]) << c.behind;
        EXPECT_FALSE(drawn[5]);
    }
    // Walls show the upper half of their texture, the top all of it.
    oxCMatrix4d straight;
    // An identity view looks along +z, as in the first case above, so face 0 is ahead and is the
    // first quad drawn.
    straight.identity();
    viewport->setViewMatrix(straight);
    rc->log().clear();
    draw(sky);
    const auto quads = rc->log().all("drawQuad3d");
    ASSERT_FALSE(quads.empty());
    // The wall's first corner is at y = 0, so the wall starts at the height of the sky's centre,
    // where v is 0.5. The opposite corner, vertices[2], has v = 0. The box reaches 4 units from
    // the centre.
    EXPECT_EQ(quads[0]->vertices[0].getCoords(), oxCVector3d(-4, 0, 4));
    EXPECT_EQ(quads[0]->vertices[0].getTCoords(), oxCVector2d(1.0f, 0.5f));
    EXPECT_EQ(quads[0]->vertices[2].getTCoords(), oxCVector2d(0.0f, 0.0f));
    for (const oxtest::Call* q : quads) {
        if (q->texture == faces[4]->getDeviceTexture()) {
            EXPECT_EQ(q->vertices[2].getTCoords(), oxCVector2d(1.0f, 1.0f));
        }
    }

    // The face material: vertex shading and vertex alpha, clamped, unfogged.
    const oxtest::Call* quad = rc->log().first("drawQuad3d");
    ASSERT_NE(quad, nullptr);
    // The cast is unchecked and relies on the recording context having made this material. A
    // different context in the fixture would break it.
    auto* m = static_cast<const oxtest::RecordingMaterial*>(quad->material);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->state().shadingMode, 3);
    EXPECT_EQ(m->state().alphaMode, 2);
    EXPECT_EQ(m->state().clampMode, 1);
    EXPECT_EQ(m->state().foggingMode, 0);
    EXPECT_EQ(m->state().texturingMode, 2);
}

// Counts quads instead of naming faces: the draw with face 0 empty gives the baseline, and putting
// its texture back must add exactly one quad.
TEST_F(SkyTest, AFaceWithoutATextureOrAHiddenSkyIsNotDrawn) {
    texturedFaces();
    sky->setTexture(0, nullptr);
    // The valid faces are 0 to 5. A set outside them changes nothing, and a get outside them
    // returns null.
    sky->setTexture(7, faces[1]); // ignored
    EXPECT_EQ(sky->getTexture(7), nullptr);
    at(43200.0f);
    draw(sky);
    const size_t all = rc->log().count("drawQuad3d");
    sky->setTexture(0, faces[0]);
    rc->log().clear();
    draw(sky);
    EXPECT_EQ(rc->log().count("drawQuad3d"), all + 1) << "face 0 faces the eye";
    rc->log().clear();
    sky->setOption(OX_NODE_HIDDEN);
    draw(sky);
    EXPECT_TRUE(rc->log().all("drawQuad3d").empty());
}

// The reflection draws with the scene's reflection matrix times the sky's matrix, but with the
// sky's own translation put back. A mirror in the plane y = 0 would otherwise move the sky from y
// = 5 to y = -5.
TEST_F(SkyTest, TheReflectionSetsTheMirroredMatrixAtTheSkysPlace) {
    texturedFaces();
    at(43200.0f);
    sky->setTranslation(oxCVector3d(3.0f, 5.0f, 7.0f), OX_TRANSFORM_SET);
    oxCMatrix4d before;
    before.translation(oxCVector3d(100.0f, 100.0f, 100.0f));
    viewport->setWorldMatrix(before); // set, not multiplied: this must not show
    // renderReflection is called directly here, not through draw(), so the test brackets it with
    // the state push and pop itself.
    rc->pushState(3);
    sky->renderReflection(rc);
    rc->popState();
    const auto quads = rc->log().all("drawQuad3d");
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(rc->log().count("drawMesh"), 0u) << "no stars in the water";
    oxCMatrix4d expected = scene.getReflectionMatrix() * sky->getMatrix();
    // Only the translation is replaced; the mirrored rotation and scale stay. The elements are
    // compared exactly, so the product has to be formed in this order.
    expected.setTranslation(oxCVector3d(3.0f, 5.0f, 7.0f));
    ASSERT_TRUE(quads[0]->hasWorld);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(quads[0]->world.getElement(r, c), expected.getElement(r, c)) << r << c;
}

// The star field comes from a fixed seed, so every sky box has the same stars. Changing the seed,
// or the number or order of the random draws for a star, moves the stars and fails this test.
TEST_F(SkyTest, TheStarFieldIsTheSameEverywhere) {
    oxCSkyBox other;
    oxCDeviceMesh* a = sky->getStarMesh()->getDeviceMesh();
    oxCDeviceMesh* b = other.getStarMesh()->getDeviceMesh();
    ASSERT_NE(a, nullptr);
    // The 4000 vertices have no faces because they are drawn as points.
    ASSERT_EQ(a->getVertexCount(), 4000);
    EXPECT_EQ(a->getFaceCount(), 0);
    // Star 0 from the generator seeded 12345: brightness, then two angles.
    oxCRandom r;
    r.setSeed(12345);
    // Each random draw that follows the brightness has its own statement as well. Inside one
    // constructor call the order of evaluating arguments is not fixed, and the sequence could
    // differ between compilers.
    const float bright = std::trunc(r.get(128.0f) + 128.0f);
    const float az = oxDegToRad(r.get(360.0f));
    const float c = std::cos(oxDegToRad(r.get(360.0f) - 180.0f));
    // No coordinate exceeds 4 in size, so the stars stay within the box spanned by the faces.
    const oxCVector3d star0(4.0f * std::sin(az) * c, 4.0f * std::sin(az), 4.0f * std::cos(az) * c);
    EXPECT_EQ(a->getPosition(0), star0);
    EXPECT_EQ(a->getColour(0), oxCColour(int(bright), int(bright), int(bright), 255));
    for (int i = 0; i < 4000; ++i) {
        // An assertion, not an expectation, so that one difference ends the test instead of
        // reporting thousands.
        ASSERT_EQ(a->getPosition(i), b->getPosition(i)) << i;
        const int grey = a->getColour(i).getRed();
        EXPECT_GE(grey, 128);
        // The bound is 256, not 255: a random value just below 128 plus 128 can round up to 256.0
        // as a float before it is truncated.
        EXPECT_LE(grey, 256);
    }
    // Points, vertex colours, no fog.
    EXPECT_EQ(sky->getStarMaterial()->getGeometryMode(), OX_GEOMETRY_POINTS);
    EXPECT_EQ(sky->getStarMaterial()->getShadingMode(), OX_SHADING_VERTEX);
    EXPECT_EQ(sky->getStarMaterial()->getFoggingMode(), OX_FOGGING_OFF);
}

TEST_F(SkyTest, TheBoxAndTheTexturesItUses) {
    sky->setRadius(50.0f);
    EXPECT_EQ(sky->getOwnBoundingBox().getMax(), oxCVector3d(50.0f, 50.0f, 50.0f));
    EXPECT_EQ(sky->getOwnBoundingBox().getMin(), oxCVector3d(-50.0f, -50.0f, -50.0f));
    // The fixture never sets this option, so the sky box brings it along by itself.
    EXPECT_TRUE(sky->getOption(OX_NODE_AT_CAMERA));
    texturedFaces();
    auto* glow = new oxCTexture;
    scene.addTexture(glow);
    sun->setGlowTexture(glow);
    EXPECT_TRUE(sky->usesTexture(faces[5], false)) << "the floor is kept";
    EXPECT_FALSE(sky->usesTexture(glow, false));
    // The second argument extends the question to the children: the glow texture belongs to the
    // sun, so the sky reports it only when asked to look below itself.
    EXPECT_TRUE(sky->usesTexture(glow, true));
}

// A copy shares the scene's textures and takes over the panorama's name and the plain values. It
// has a star mesh and a face material of its own, and its panorama counts as not yet made.
TEST_F(SkyTest, ACopyKeepsSharedFacesButNotCutOnes) {
    texturedFaces();
    sky->setPanorama("sky.tga");
    sky->setReflectionOpacity(0.3f);
    sky->setRadius(20.0f);
    oxCSkyBox copy(*sky);
    EXPECT_EQ(copy.getTexture(2), faces[2]) << "scene textures are shared";
    EXPECT_STREQ(copy.getPanorama(), "sky.tga");
    EXPECT_EQ(copy.getReflectionOpacity(), 0.3f);
    EXPECT_EQ(copy.getRadius(), 20.0f);
    EXPECT_FALSE(copy.isPanoramaMade());
    EXPECT_NE(copy.getStarMesh(), sky->getStarMesh());
    EXPECT_NE(copy.getFaceMaterial(), sky->getFaceMaterial());
}

// When no image can be decoded, each draw creates the image, fails, and must release it again. The
// failure is not remembered, so the next draw tries once more.
TEST_F(SkyTest, APanoramaNeedsAContextAndATallEnoughImage) {
    sky->setMode(OX_SKYBOX_PANORAMA);
    sky->setPanorama("nowhere.tga");
    at(43200.0f);
    draw(sky); // the recording context decodes no file: nothing is cut, the sky still draws
    EXPECT_FALSE(sky->isPanoramaMade());
    EXPECT_EQ(rc->log().count("destroyImage"), 1u) << "the panorama image is let go";
    rc->log().clear();
    draw(sky);
    EXPECT_EQ(rc->log().count("createImage"), 1u) << "tried again at the next draw";
}

// ---- script -------------------------------------------------------------------------------------

using SkyScript = AnimTest;

// The sky is written from one scene and read into another that holds textures with the same names.
// A face must therefore come back as the texture of the reading scene, found by name, and not as
// the writer's pointer.
TEST_F(SkyScript, TheSkyBlockRoundTripsInBothForms) {
    for (bool binary : {false, true}) {
        oxCScene from, into;
        const char* names[6] = {"north.tga", "south.tga", "west.tga",
                                "east.tga",  "top.tga",   "floor.tga"};
        for (oxCScene* s : {&from, &into})
            for (const char* n : names) {
                auto* t = new oxCTexture;
                t->getName().setString(n);
                s->addTexture(t);
            }
        auto* sky = new oxCSkyBox;
        sky->rename(oxCName("heavens"));
        from.addChild(sky);
        sky->setRadius(333.0f);
        sky->setReflectionOpacity(0.45f);
        // Faces 1 and 3 stay empty on purpose: they must come back as null, without the later
        // faces moving up into their places.
        for (int face : {0, 2, 4, 5})
            sky->setTexture(face, from.findTexture(oxCName(names[face])));
        auto* sun = new oxCLight;
        sun->rename(oxCName("sun"));
        sky->addChild(sun);

        auto* r = static_cast<oxCSkyBox*>(oxanimtest::roundTrip(sky, from, into, binary));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->getName(), oxCName("heavens"));
        EXPECT_EQ(r->getRadius(), 333.0f);
        EXPECT_EQ(r->getReflectionOpacity(), 0.45f);
        for (int face = 0; face < 6; ++face) {
            const bool set = face == 0 || face == 2 || face == 4 || face == 5;
            EXPECT_EQ(r->getTexture(face), set ? into.findTexture(oxCName(names[face])) : nullptr)
                << face;
        }
        EXPECT_EQ(r->getMode(), OX_SKYBOX_FACES) << "the block has no panorama entry";
    }
}

// A known entry with a bad argument is a value error, while an entry the block does not have is a
// keyword error.
TEST_F(SkyScript, AFaceSymbolOutsideTheSixIsAValueErrorAndAnUnknownEntryAKeywordError) {
    const struct {
        const char* entries;
        oxScriptError error;
    } cases[] = {{"\ttexture(ribbon, \"x.tga\")\n", oxSCRIPTERROR_VALUE},
                 {"\tboxsize(3.0)\n", oxSCRIPTERROR_KEYWORD}};
    for (const auto& c : cases) {
        // The radius comes before the bad entry, so the check at the end shows that values read
        // before an error stay in the node.
        oxtest::writeBytes("sky.oxs", std::string("skybox (\n\tradius(12.0)\n") + c.entries +
                                          "\tmaterial(\"m\")\n)\n");
        // The keywords must be loaded before the script is opened, so that the block's words are
        // recognized as symbols.
        ASSERT_TRUE(oxLoadKeywords());
        oxCScript s;
        ASSERT_TRUE(s.openRead("sky.oxs", true));
        ASSERT_EQ(s.readTokenType(), oxTOKEN_SYMBOL);
        oxCSkyBox sky;
        EXPECT_FALSE(sky.readScript(&s)) << c.entries;
        EXPECT_EQ(s.getError(), c.error) << c.entries;
        EXPECT_EQ(sky.getRadius(), 12.0f);
    }
}

} // namespace
