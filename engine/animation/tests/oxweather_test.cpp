// oxCWeatherSystem: attributes drawn around the settings, the wrapped drift on the animation
// clock, the field drawn in the cube centred on the node (fixed in the world while the node
// moves), the particle count and box size, what the driver receives, and the weather block.
#include "effectcontext.h"
#include "oxanimator.h"
#include "oxkeywords.h"
#include "oxscene.h"
#include "oxscript.h"
#include "oxtexture.h"
#include "oxweather.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using oxanimtest::AnimTest;
using oxanimtest::EffectContextTest;

namespace {

// Moves the clock on by dt seconds and updates the node.
void advance(oxCNode& node, float dt) {
    // Time is added to the present clock, so calls follow on from each other. The node is updated
    // directly and needs no scene.
    oxCAnimator::setTime(oxCAnimator::getTime() + dt, false);
    node.update();
}

using WeatherParticles = AnimTest;

// The count is set before the other values, so each setter has to reach particles that exist
// already.
TEST_F(WeatherParticles, WithoutVariationEveryParticleTakesTheSettings) {
    oxCWeatherSystem w;
    w.setParticleCount(50);
    w.setVelocity(oxCVector3d(0.5f, -2.0f, 0.25f));
    w.setSize(0.1f);
    w.setSpin(30.0f);
    w.setOpacity(0.75f);
    ASSERT_EQ(w.getNumParticles(), 50);
    for (int i = 0; i < w.getNumParticles(); ++i) {
        const oxWeatherParticle* p = w.getParticle(i);
        EXPECT_EQ(p->vx, 0.5f);
        EXPECT_EQ(p->vy, -2.0f);
        EXPECT_EQ(p->vz, 0.25f);
        EXPECT_EQ(p->size, 0.1f);
        EXPECT_EQ(p->spin, 30.0f);
        EXPECT_EQ(p->opacity, 0.75f);
        EXPECT_EQ(p->angle, 180.0f);
        // Positions are kept from 0 to the extent, not around the node; the shift to a centred
        // cube happens only when drawing.
        for (float c : {p->x, p->y, p->z}) {
            EXPECT_GE(c, 0.0f);
            EXPECT_LE(c, w.getExtent());
        }
    }
}

TEST_F(WeatherParticles, VariationSpreadsEachValueWithinItsPercentage) {
    oxCWeatherSystem w;
    w.setParticleCount(200);
    w.setVelocity(oxCVector3d(0.0f, -1.0f, 0.0f));
    w.setOpacity(0.5f);
    // 20 percent of each setting to either side: -1 gives -1.2 to -0.8, and an opacity of 0.5
    // gives 0.4 to 0.6. The small slack below covers float rounding.
    w.setVariation(20.0f);
    bool spread = false;
    for (int i = 0; i < w.getNumParticles(); ++i) {
        const oxWeatherParticle* p = w.getParticle(i);
        EXPECT_GE(p->vy, -1.2f - 1e-6f);
        EXPECT_LE(p->vy, -0.8f + 1e-6f);
        EXPECT_GE(p->opacity, 0.4f - 1e-6f);
        EXPECT_LE(p->opacity, 0.6f + 1e-6f);
        // Equal particles would also pass the range checks, so at least one has to differ from the
        // first.
        spread = spread || p->vy != w.getParticle(0)->vy;
    }
    EXPECT_TRUE(spread);
}

TEST_F(WeatherParticles, AFallingParticleWrapsToTheTopOfTheCube) {
    oxCWeatherSystem w; // box size 8: extent 16
    w.setParticleCount(1);
    w.setVelocity(oxCVector3d(0.0f, -1.0f, 0.0f));
    // Updates move the particles in place, so this pointer can be read again after each advance.
    const oxWeatherParticle* p = w.getParticle(0);
    const float x = p->x, z = p->z;
    // At one unit per second the time needed equals the distance: from y = 9.25 the clock moves on
    // by 8.75 s.
    advance(w, p->y - 0.5f); // down to y = 0.5
    ASSERT_NEAR(p->y, 0.5f, 1e-5f);
    // One more unit leads to -0.5, below the cube, and adding the extent of 16 gives 15.5.
    advance(w, 1.0f);
    EXPECT_NEAR(p->y, 15.5f, 1e-5f);
    // Still axes only lose the rounding of the wrap.
    EXPECT_NEAR(p->x, x, 1e-5f);
    EXPECT_NEAR(p->z, z, 1e-5f);
}

TEST_F(WeatherParticles, SpinTurnsTheAngleOnTheClockModulo360) {
    oxCWeatherSystem w;
    w.setParticleCount(1);
    w.setSpin(100.0f);
    advance(w, 2.5f);
    // 180 is the starting angle. 2.5 s at 100 degrees per second add 250, and 430 wraps to 70.
    EXPECT_NEAR(w.getParticle(0)->angle, std::fmod(180.0f + 250.0f, 360.0f), 1e-4f);
}

TEST_F(WeatherParticles, TheCountIsCappedAndAnUnchangedCountKeepsTheField) {
    oxCWeatherSystem w;
    w.setParticleCount(5000);
    EXPECT_EQ(w.getParticleCount(), 1000);
    EXPECT_EQ(w.getNumParticles(), 1000);
    const oxWeatherParticle* first = w.getParticle(0);
    // Copied, because comparing first->y with itself later would prove nothing.
    const float y = first->y;
    w.setParticleCount(1000);
    // The same address and the same y mean that the field was not made again. A rebuild here would
    // make every particle jump whenever an unchanged count is set.
    EXPECT_EQ(w.getParticle(0), first) << "the particles keep their places";
    EXPECT_EQ(first->y, y);
    // A negative count is taken as 0 and leaves an empty field.
    w.setParticleCount(-3);
    EXPECT_EQ(w.getNumParticles(), 0);
}

TEST_F(WeatherParticles, ANewBoxSizeMakesTheFieldAgainInsideIt) {
    oxCWeatherSystem w;
    w.setParticleCount(300);
    w.setBoxSize(0.25f);
    EXPECT_EQ(w.getBoxSize(), 1.0f) << "at least 1";
    w.setBoxSize(3.0f);
    // The extent is twice the box size, as the cube reaches that far to both sides of the node.
    EXPECT_EQ(w.getExtent(), 6.0f);
    ASSERT_EQ(w.getNumParticles(), 300);
    for (int i = 0; i < w.getNumParticles(); ++i)
        EXPECT_LE(w.getParticle(i)->x, 6.0f);
    // The bounds are centred on the node, -3 to 3, although the particles themselves are kept from
    // 0 to 6.
    const oxCBox3d& box = w.getOwnBoundingBox();
    EXPECT_EQ(box.getMin(), oxCVector3d(-3.0f, -3.0f, -3.0f));
    EXPECT_EQ(box.getMax(), oxCVector3d(3.0f, 3.0f, 3.0f));
}

TEST_F(WeatherParticles, ACopyTakesTheSettingsWithAFieldOfItsOwn) {
    oxCWeatherSystem w;
    w.setBoxSize(5.0f);
    w.setParticleCount(20);
    // With both colours equal, every particle has exactly this colour, however the two are mixed,
    // so the copy can be checked without knowing the mix.
    w.setColour1(oxCColour(10, 20, 30, 255));
    w.setColour2(oxCColour(10, 20, 30, 255));
    w.setRenderMode(OX_WEATHER_TEXTURED);
    oxCWeatherSystem copy(w);
    EXPECT_EQ(copy.getBoxSize(), 5.0f);
    EXPECT_EQ(copy.getRenderMode(), OX_WEATHER_TEXTURED);
    ASSERT_EQ(copy.getNumParticles(), 20);
    // The copy must have particles of its own, since sharing them would let either system move or
    // free the other's.
    EXPECT_NE(copy.getParticle(0), w.getParticle(0));
    EXPECT_EQ(copy.getParticle(0)->colour, oxCColour(10, 20, 30, 255));
}

// Hiding stops the update from going down to the children but not the node's own drift.
TEST_F(WeatherParticles, AHiddenFieldDriftsButItsChildrenWait) {
    oxCWeatherSystem w;
    w.setParticleCount(1);
    w.setVelocity(oxCVector3d(1.0f, 0.0f, 0.0f));
    auto* child = new oxCWeatherSystem;
    child->setParticleCount(1);
    child->setVelocity(oxCVector3d(1.0f, 0.0f, 0.0f));
    w.addChild(child);
    w.setOption(OX_NODE_HIDDEN);
    const float x = w.getParticle(0)->x, cx = child->getParticle(0)->x;
    // Half a unit of drift is far less than the extent of 16, so the wrap cannot bring the
    // particle back to where it was and hide the movement.
    advance(w, 0.5f);
    EXPECT_NE(w.getParticle(0)->x, x);
    EXPECT_EQ(child->getParticle(0)->x, cx);
}

// ---- drawing ------------------------------------------------------------------------------------

class WeatherDrawing : public EffectContextTest {
  protected:
    void SetUp() override {
        EffectContextTest::SetUp();
        weather = new oxCWeatherSystem;
        scene.addChild(weather);
        // With the default box size of 8 the cube reaches from z = 12 to 28, entirely in front of
        // the eye.
        weather->setTranslation(oxCVector3d(0.0f, 0.0f, 20.0f), OX_TRANSFORM_SET); // in view
    }
    // The scene lets go of the weather node before the base fixture takes down its own state.
    void TearDown() override {
        scene.clear();
        EffectContextTest::TearDown();
    }
    oxCScene scene;
    oxCWeatherSystem* weather = nullptr;
};

TEST_F(WeatherDrawing, TheDriverGetsEveryParticleAsKindFiveInOneCallAtDepthModeOne) {
    weather->setParticleCount(120);
    // Differs from the mode 1 used for the particles, so a missing restore would show.
    rc->setDepthMode(4);
    draw(weather);
    const auto calls = rc->log().all("drawParticles");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->args, "120,5,0,0,1") << "count, kind, flag, unused, tiles";
    EXPECT_EQ(calls[0]->depthMode, 1);
    // The driver is handed the system's own array, so the tests below can read what was drawn from
    // getDeviceParticles() after a draw.
    EXPECT_EQ(calls[0]->pointers[0], weather->getDeviceParticles());
    EXPECT_EQ(rc->getDepthMode(), 4) << "restored";
}

TEST_F(WeatherDrawing, TheFieldStaysFixedInTheWorldWhileTheNodeMoves) {
    weather->setParticleCount(1);
    // One unit per second along x makes the waiting time below equal to the forward distance. From
    // x = 10 it is fmod(3 - 10 + 16, 16) = 9 s, and 19 wraps to 3. Adding 16 keeps the time from
    // being negative.
    weather->setVelocity(oxCVector3d(1.0f, 0.0f, 0.0f));
    weather->setTranslation(oxCVector3d(100.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    // Drift the particle to x = 3.
    advance(*weather, std::fmod(3.0f - weather->getParticle(0)->x + 16.0f, 16.0f));
    ASSERT_NEAR(weather->getParticle(0)->x, 3.0f, 1e-4f);
    rc->setClipping(0, 255); // the node is out of view: no clip test
    draw(weather);
    // Drawn positions are relative to the node, so this one is at 107 in the world. With the node
    // at 100.5 the result would be 6.5, which is 107 again.
    EXPECT_NEAR(weather->getDeviceParticles()[0].getCoords().x, 7.0f, 1e-4f)
        << "fmod(16 - 100 + 3, 16) = -1, and -1 + 8";

    // A small step of the node moves every drawn particle back by the same step.
    weather->setParticleCount(200);
    // The clock stands still from here on, so the drift adds nothing and any change between the
    // two draws comes from the node's move.
    weather->setTranslation(oxCVector3d(0.3f, -7.1f, 40.0f), OX_TRANSFORM_SET);
    draw(weather);
    std::vector<oxCVector3d> before;
    for (int i = 0; i < 200; ++i)
        before.push_back(weather->getDeviceParticles()[i].getCoords());
    const oxCVector3d step(0.5f, 0.25f, -0.5f);
    weather->setTranslation(step, OX_TRANSFORM_ADD);
    draw(weather);
    int kept = 0;
    for (int i = 0; i < 200; ++i) {
        const oxCVector3d& after = weather->getDeviceParticles()[i].getCoords();
        for (unsigned a = 0; a < 3; ++a) {
            // The lower face belongs to the cube and the upper does not, so a particle on a face
            // has one place only.
            EXPECT_GE(after[a], -8.0f);
            EXPECT_LT(after[a], 8.0f);
        }
        // Away from the cube's faces the particle keeps its world place.
        const oxCVector3d d = after + step - before[size_t(i)];
        if (std::fabs(d.x) < 1e-3f && std::fabs(d.y) < 1e-3f && std::fabs(d.z) < 1e-3f)
            ++kept;
    }
    // Steps of 0.5, 0.25 and 0.5 in a cube of 16 push about 8 percent of an evenly spread field
    // across a face, some 15 of 200, so 150 leaves ample room.
    EXPECT_GT(kept, 150) << "only particles that crossed a face of the cube move";
}

TEST_F(WeatherDrawing, ColourAndAlphaOfADrawnParticle) {
    weather->setParticleCount(3);
    weather->setColour1(oxCColour(200, 100, 50, 255));
    weather->setColour2(oxCColour(200, 100, 50, 255));
    weather->setOpacity(2.0f);
    weather->setSize(0.5f);
    draw(weather);
    // The last of the three, read after the draw, because it is the draw that fills the device
    // particles.
    const oxCDeviceParticle& d = weather->getDeviceParticles()[2];
    EXPECT_EQ(d.getAlpha(), 255.0f) << "opacity 2 is clamped to 1";
    EXPECT_EQ(d.getRed(), 200.0f);
    EXPECT_EQ(d.getGreen(), 100.0f);
    EXPECT_EQ(d.getBlue(), 50.0f);
    EXPECT_EQ(d.size, 0.5f);
    EXPECT_EQ(d.angle, 180.0f);
    EXPECT_EQ(d.frame, 0);
}

TEST_F(WeatherDrawing, AHiddenFieldOrOneOutsideTheViewIsNotDrawn) {
    weather->setParticleCount(10);
    weather->setOption(OX_NODE_HIDDEN);
    draw(weather);
    EXPECT_EQ(rc->log().count("drawParticles"), 0u);
    // Has to be cleared first, or the second half would pass because of the hiding and say nothing
    // about the view.
    weather->clearOption(OX_NODE_HIDDEN);
    // The cube ends at z = -42, so no part of it reaches in front of the eye.
    weather->setTranslation(oxCVector3d(0.0f, 0.0f, -50.0f), OX_TRANSFORM_SET); // behind the eye
    draw(weather);
    EXPECT_EQ(rc->log().count("drawParticles"), 0u);
}

// ---- script -------------------------------------------------------------------------------------

using WeatherScript = AnimTest;

TEST_F(WeatherScript, TheWeatherBlockRoundTripsInBothForms) {
    for (bool binary : {false, true}) {
        oxCScene from;
        auto* rain = new oxCTexture;
        rain->getName().setString("rain");
        from.addTexture(rain);
        // Two textures with different names, so that mixing up the two references would be
        // noticed.
        auto* splash = new oxCTexture;
        splash->getName().setString("splash");
        from.addTexture(splash);
        auto* w = new oxCWeatherSystem;
        w->rename(oxCName("drizzle"));
        from.addChild(w);
        w->setBoxSize(6.0f);
        w->setTexture(rain);
        w->setSplashTexture(splash);
        w->setColour1(oxCColour(1, 2, 3, 255));
        w->setColour2(oxCColour(4, 5, 6, 255));
        w->setSize(0.125f);
        w->setSpin(45.0f);
        w->setOpacity(0.5f);
        w->setVelocity(oxCVector3d(0.25f, -3.0f, 0.5f));
        w->setVariation(10.0f);
        w->setParticleCount(64);
        w->setRenderMode(OX_WEATHER_TEXTURED_ADDITIVE);
        auto* child = new oxCWeatherSystem;
        child->rename(oxCName("mist"));
        w->addChild(child);

        oxCScene into;
        // The target scene needs textures of these names before the block is read, since the
        // references are looked up there by name.
        for (const char* name : {"rain", "splash"}) {
            auto* t = new oxCTexture;
            t->getName().setString(name);
            into.addTexture(t);
        }
        auto* r = static_cast<oxCWeatherSystem*>(oxanimtest::roundTrip(w, from, into, binary));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->getName(), oxCName("drizzle"));
        EXPECT_EQ(r->getBoxSize(), 6.0f);
        EXPECT_EQ(r->getTexture(), into.findTexture(oxCName("rain")));
        EXPECT_EQ(r->getSplashTexture(), into.findTexture(oxCName("splash")));
        EXPECT_EQ(r->getColour1(), oxCColour(1, 2, 3, 255));
        EXPECT_EQ(r->getColour2(), oxCColour(4, 5, 6, 255));
        EXPECT_EQ(r->getSize(), 0.125f);
        EXPECT_EQ(r->getSpin(), 45.0f);
        EXPECT_EQ(r->getOpacity(), 0.5f);
        EXPECT_EQ(r->getVelocity(), oxCVector3d(0.25f, -3.0f, 0.5f));
        EXPECT_EQ(r->getVariation(), 10.0f);
        EXPECT_EQ(r->getParticleCount(), 64);
        // The field itself must have been made on reading, and not only the count stored.
        EXPECT_EQ(r->getNumParticles(), 64);
        EXPECT_EQ(r->getRenderMode(), OX_WEATHER_TEXTURED_ADDITIVE);
        const std::string text = oxtest::readBytes("node.oxs");
        if (!binary) {
            EXPECT_NE(text.find("mist"), std::string::npos) << "the child's block follows";
        }
    }
}

// The entries of a block as text, read into a fresh node; the script's error after reading.
struct ReadResult {
    bool ok;
    oxScriptError error;
};
// Uses EXPECT throughout, because the ASSERT macros return without a value and so cannot be used
// in a function that returns one. After a failed check it therefore carries on.
ReadResult readWeather(oxCWeatherSystem& w, const std::string& entries) {
    oxtest::writeBytes("weather.oxs", "weather (\n" + entries + ")\n");
    EXPECT_TRUE(oxLoadKeywords());
    oxCScript s;
    EXPECT_TRUE(s.openRead("weather.oxs", true));
    // Takes the block's name, so that readScript starts at the bracket.
    EXPECT_EQ(s.readTokenType(), oxTOKEN_SYMBOL);
    // Kept in a variable so that the read is finished before the error is asked for; the script
    // object ends with this function.
    const bool ok = w.readScript(&s);
    return {ok, s.getError()};
}

// framerange sets the particle count here. Whichever entry comes second has to make the field
// again with both values, and the placing must be repeatable, as two separate systems are compared
// position by position with EXPECT_EQ.
TEST_F(WeatherScript, CountAndBoxSizeInEitherOrderGiveTheSameField) {
    oxCWeatherSystem a, b;
    ASSERT_TRUE(readWeather(a, "\tframerange(40)\n\tboxsize(4.0)\n").ok);
    ASSERT_TRUE(readWeather(b, "\tboxsize(4.0)\n\tframerange(40)\n").ok);
    for (oxCWeatherSystem* w : {&a, &b}) {
        EXPECT_EQ(w->getNumParticles(), 40);
        EXPECT_EQ(w->getExtent(), 8.0f);
    }
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(a.getParticle(i)->x, b.getParticle(i)->x);
        EXPECT_EQ(a.getParticle(i)->y, b.getParticle(i)->y);
        EXPECT_LE(a.getParticle(i)->y, 8.0f);
    }
}

TEST_F(WeatherScript, AColourOfAnotherIndexAndAnUnknownRenderModeAreIgnored) {
    oxCWeatherSystem w;
    // Set beforehand, so that the check at the end can tell a mode left alone from one that was
    // changed by the unknown word.
    w.setRenderMode(OX_WEATHER_TEXTURED);
    // Only two colours exist, so index 3 has no target and is skipped. Unlike an unknown placement
    // in a trail block, which is a value error, the unknown mode here does not stop the read.
    const ReadResult r = readWeather(w, "\tcolour(3, 9, 9, 9)\n\trendermode(ribbon)\n");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.error, oxSCRIPTERROR_NONE);
    EXPECT_EQ(w.getColour1(), oxCColour(0xFFFFFFFFu));
    EXPECT_EQ(w.getColour2(), oxCColour(0xFFFFFFFFu));
    EXPECT_EQ(w.getRenderMode(), OX_WEATHER_TEXTURED);
}

TEST_F(WeatherScript, AnUnknownEntryIsAKeywordError) {
    oxCWeatherSystem w;
    const ReadResult r = readWeather(w, "\tsize(0.5)\n\tfront(1)\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, oxSCRIPTERROR_KEYWORD);
    // The entry before the unknown one has been applied and stays, so a failed read leaves the
    // system partly changed.
    EXPECT_EQ(w.getSize(), 0.5f);
}

} // namespace
