// oxCTrailGenerator: samples taken only while moving and at most at the sample rate, the cap and
// the lifetime, fading and taper, placement on the terrain and on bridges, the hidden freeze,
// the trail pass of the scene with prints and ribbons, harmless rates and counts, and the block.
#include "effectcontext.h"
#include "oxanimator.h"
#include "oxkeywords.h"
#include "oxmap.h"
#include "oxscene.h"
#include "oxscript.h"
#include "oxtexture.h"
#include "oxtrailgenerator.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using oxanimtest::AnimTest;
using oxanimtest::EffectContextTest;

namespace {

// A node with a box of its own, standing in for the vehicle a trail hangs under, or for a deck.
class Carrier : public oxCNode {
  public:
    // The default cube reaches 0.1 to each side of the node. The bridge test passes a box of its
    // own, whose top face serves as the deck.
    explicit Carrier(const oxCBox3d& b = oxCBox3d(-0.1f, -0.1f, -0.1f, 0.1f, 0.1f, 0.1f))
        : box(b) {}
    // The carrier owns its children, so a trail left under it goes with it and the fixture needs
    // no delete of its own.
    ~Carrier() override { deleteChildren(); }
    const oxCBox3d& getOwnBoundingBox() override {
        // The box is copied into the cached bounds on the first call only. A later change of box
        // shows only once own_bounds_valid is cleared.
        if (!own_bounds_valid) {
            own_bounds = box;
            own_bounds_valid = true;
        }
        return own_bounds;
    }
    oxNodeType getNodeType() override { return OX_NODE_TYPE_OBJECT; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "carrier"; }
    void render(oxCRenderContext*) override {}
    // The update has to be passed on here, or scene.update() would stop at the carrier and the
    // trail below it would take no samples.
    void update() override { updateChildren(); }
    oxCBox3d box;
};

// 0.04 s, the shortest gap two samples can have when at most one is born per frame.
constexpr float kFrame = 1.0f / 25.0f;

// A trail generator under a carrier in a scene; frames at 25 per second on the animation clock.
class TrailTest : public EffectContextTest {
  protected:
    // Ownership runs from the scene to the carrier to the trail. The two pointers kept in the
    // fixture are only borrowed, and a test that deletes a node must reset its pointer.
    void SetUp() override {
        EffectContextTest::SetUp();
        carrier = new Carrier;
        scene.addChild(carrier);
        trail = new oxCTrailGenerator;
        carrier->addChild(trail);
    }
    // The nodes go first, while what the base fixture set up is still there; its own TearDown runs
    // last.
    void TearDown() override {
        scene.clear();
        EffectContextTest::TearDown();
    }

    // Frame f: the clock at f / 25 s, the carrier moved by `step` (when given), one update.
    void frame(int f, const oxCVector3d& step) {
        // The time is worked out from the frame number instead of being summed, so no rounding
        // builds up: frame 25 is exactly 1 s and frame 200 exactly 8 s. Tests can therefore
        // compare some birth times with EXPECT_EQ.
        oxCAnimator::setTime(float(f) / 25.0f, false);
        // A zero step leaves the carrier's transform untouched, which is how the tests say that
        // the generator stands still.
        if (!step.isZero())
            carrier->setTranslation(step, OX_TRANSFORM_ADD);
        // Clock and position must both be set before this, because the update compares them with
        // the previous frame to decide whether a sample is born.
        scene.update();
    }
    // Frames first..last moving by `step` each.
    void run(int first, int last, const oxCVector3d& step = oxCVector3d(0.1f, 0.0f, 0.0f)) {
        // Both ends are included. A run that starts at frame 0 has its first sample in frame 1, at
        // 0.04 s, since the first update has no earlier position to measure movement against.
        for (int f = first; f <= last; ++f)
            frame(f, step);
    }
    // Each update records the generator again until the pass draws: one pass drawn, then one
    // frame standing still, so that the next pass holds the generator once, as in a game.
    void recordOnce(int f) {
        scene.renderTrails(rc);
        // Standing still records the generator for the next pass without adding a sample, so the
        // sample list is the same before and after.
        frame(f, oxCVector3d());
    }
    // Birth times in the order of the list, which runs from the oldest sample at index 0 to the
    // youngest at the end.
    std::vector<float> births() const {
        std::vector<float> out;
        for (int i = 0; i < trail->getActiveTrails(); ++i)
            out.push_back(trail->getSample(i)->birth_time);
        return out;
    }

    oxCScene scene;
    Carrier* carrier = nullptr;
    oxCTrailGenerator* trail = nullptr;
};

TEST_F(TrailTest, AGeneratorThatDoesNotMoveTakesNoSample) {
    // A step of 0.02 s is shorter than a frame, so the rate would allow a sample in every frame
    // and only the missing movement can hold them back.
    trail->setSampleRate(50.0f);
    run(0, 250, oxCVector3d());
    EXPECT_EQ(trail->getActiveTrails(), 0);
    EXPECT_EQ(scene.getNumTrails(), 0) << "nothing to draw, nothing recorded";
    run(251, 251);
    EXPECT_EQ(trail->getActiveTrails(), 1) << "the first movement";
    EXPECT_EQ(scene.getNumTrails(), 1);
}

// Due times lie on multiples of 1 / rate, and a sample is born in the first frame that reaches
// one. At rate 4 the times 0.25, 0.5, 0.75 and 1 s are met at 0.28, 0.52, 0.76 and 1 s, so the
// gaps are 0.24 or 0.28 s. At rate 100 several due times pass in one frame, yet one sample is
// born.
TEST_F(TrailTest, SamplesFollowTheRateAndNeverMoreThanOnePerFrame) {
    const struct {
        float rate;
        float least_gap, most_gap; // between neighbouring samples
        int per_second;            // samples born in each whole second after the first
    } cases[] = {{4.0f, 0.24f, 0.28f, 4}, {100.0f, kFrame, kFrame, 25}, {1.0f, 0.96f, 1.0f, 1}};
    for (const auto& c : cases) {
        // Each case starts again at 0 s. A sample left from the case before would show up below as
        // a negative gap, for example from 4 s back to 0.04 s.
        oxCAnimator::setTime(0.0f, true);
        trail->setLifetime(0.0f); // samples never age
        // Four seconds hold 100 frames, so the cap of 1000 never removes a sample and the gaps
        // depend on the rate alone.
        trail->setNumSamples(1000);
        trail->setSampleRate(c.rate);
        run(0, 100); // four seconds
        const std::vector<float> b = births();
        ASSERT_GE(b.size(), 2u) << c.rate;
        for (size_t i = 1; i < b.size(); ++i) {
            EXPECT_GE(b[i] - b[i - 1], c.least_gap - 1e-4f) << c.rate << " sample " << i;
            EXPECT_LE(b[i] - b[i - 1], c.most_gap + 1e-4f) << c.rate << " sample " << i;
        }
        // The first second is left out because its sample at 0.04 s lies off the grid: at rate 1
        // it would count two births, at 0.04 and 1 s. The windows are open at the start and closed
        // at the end, so a sample at exactly 2 s is counted once.
        for (int second = 1; second < 4; ++second) {
            int born = 0;
            for (float t : b)
                born += (t > float(second) && t <= float(second + 1)) ? 1 : 0;
            EXPECT_EQ(born, c.per_second) << c.rate << " second " << second;
        }
        carrier->setTranslation(oxCVector3d(), OX_TRANSFORM_SET);
    }
}

TEST_F(TrailTest, TheNinthSamplePushesOutTheOldest) {
    trail->setNumSamples(8);
    // Longer than the 8 s of the test, so that only the cap can remove a sample.
    trail->setLifetime(10.0f);
    trail->setSampleRate(1.0f);
    run(0, 175); // samples at 0.04 s, then 1 s .. 7 s
    ASSERT_EQ(trail->getActiveTrails(), 8);
    EXPECT_NEAR(births().front(), kFrame, 1e-6f);
    // Frame 200 is 8 s. The new sample goes to the end and the one from 0.04 s drops out, which
    // leaves 1 s to 8 s.
    run(176, 200); // the ninth, at 8 s
    ASSERT_EQ(trail->getActiveTrails(), 8);
    EXPECT_EQ(births().front(), 1.0f);
    EXPECT_EQ(births().back(), 8.0f);
}

TEST_F(TrailTest, SamplesExpireAfterTheirLifetime) {
    trail->setLifetime(1.5f);
    trail->setSampleRate(1.0f);
    // At 2 s the first sample is 1.96 s old, past its 1.5 s, while the one born at 1 s is only 1 s
    // old and stays.
    run(0, 50); // 0.04, 1 and 2 s
    EXPECT_EQ(births(), (std::vector<float>{1.0f, 2.0f}));
    // Ageing goes on without movement: at 4 s the youngest sample is 2 s old, and no new one has
    // replaced it.
    run(51, 100, oxCVector3d()); // standing still until 4 s
    EXPECT_TRUE(births().empty());
}

TEST_F(TrailTest, AFadingSampleHalfwayThroughItsLife) {
    trail->setFlag(OX_TRAIL_FADE);
    trail->setOpacity(0.5f);
    trail->setLifetime(2.0f);
    run(0, 1); // one sample at 0.04 s
    ASSERT_EQ(trail->getActiveTrails(), 1);
    // At birth the age is 0, so the alpha is the full opacity, 0.5 * 255 = 127.5.
    EXPECT_EQ(trail->getSample(0)->alpha, 0.5f * 255.0f);
    // Jumping from frame 1 to frame 26 makes the sample 1 s old in a single update, so the age
    // must come from the clock and not from a count of updates. Half of the 2 s life is gone and
    // half of 127.5 is left, 63.75.
    frame(26, oxCVector3d()); // 1.04 s
    EXPECT_NEAR(trail->getSample(0)->alpha, 63.75f, 1e-3f);
}

TEST_F(TrailTest, ASampleIsARectangleAroundTheNodeScaledAndTurnedWithIt) {
    carrier->setRotation(oxCVector3d(0.0f, 90.0f, 0.0f), OX_TRANSFORM_SET); // facing +x
    trail->setScale(oxCVector3d(2.0f, 1.0f, 3.0f), OX_TRANSFORM_SET);
    // The carrier slides along z while it faces +x, so the expected corners show that the
    // rectangle follows the node's rotation and not its direction of travel.
    run(0, 1, oxCVector3d(0.0f, 0.0f, 0.5f));
    ASSERT_EQ(trail->getActiveTrails(), 1);
    const oxTrailSample* s = trail->getSample(0);
    // The sample was born in the last frame of the run, so its centre is the carrier's present
    // position. The corners go back left, back right, front right, front left.
    const oxCVector3d p = carrier->getPosition();
    // right = (0, 0, -1), forward = (1, 0, 0): half width 2, half length 3.
    const oxCVector3d expected[4] = {p + oxCVector3d(-3, 0, 2), p + oxCVector3d(-3, 0, -2),
                                     p + oxCVector3d(3, 0, -2), p + oxCVector3d(3, 0, 2)};
    for (int i = 0; i < 4; ++i)
        for (unsigned a = 0; a < 3; ++a)
            EXPECT_NEAR(s->laid[i][a], expected[i][a], 1e-4f) << "corner " << i << " axis " << a;
    for (unsigned a = 0; a < 3; ++a)
        EXPECT_NEAR(s->centre[a], p[a], 1e-4f);

    // A free ribbon lays a cross-piece: across and upright, of half size w.
    trail->setFlag(OX_TRAIL_RIBBON);
    // Sample 0 must be one laid as a ribbon, so the flat rectangle from the first half has to go.
    // After the reset frame 2 only gives the starting position again, and the sample read below is
    // born in frame 3.
    trail->reset();
    run(2, 3, oxCVector3d(0.0f, 0.0f, 0.5f));
    ASSERT_GE(trail->getActiveTrails(), 1);
    const oxTrailSample* r = trail->getSample(0);
    const oxCVector3d q = carrier->getPosition();
    // Corners 2 and 3 are the top and bottom of the upright piece and corner 0 is the left end of
    // the piece across. All lie 2 from the centre, the x scale; the z scale of 3 plays no part.
    EXPECT_NEAR(r->laid[2].y, q.y + 2.0f, 1e-4f);
    EXPECT_NEAR(r->laid[3].y, q.y - 2.0f, 1e-4f);
    EXPECT_NEAR(r->laid[0].z, q.z + 2.0f, 1e-4f);
}

TEST_F(TrailTest, TaperZeroShrinksToTheCentreKeepingHeightsOnTheGround) {
    // A slope rising along x.
    auto* map = new oxCMap;
    // Eight cells a side have nine grid points a side, hence the loops that run up to and
    // including 8.
    ASSERT_TRUE(map->setGridDim(8, false));
    for (int z = 0; z <= 8; ++z)
        for (int x = 0; x <= 8; ++x)
            map->setHeight(x, z, 0.5f * float(x));
    scene.addChild(map);
    carrier->setTranslation(oxCVector3d(3.0f, 0.0f, 4.0f), OX_TRANSFORM_SET);
    trail->setTaper(0.0f);
    trail->setLifetime(1.0f);
    trail->setPlacementMode(OX_TRAIL_TERRAIN);
    carrier->setRotation(oxCVector3d(0.0f, 90.0f, 0.0f), OX_TRANSFORM_SET); // along the slope
    run(24, 25, oxCVector3d(0.1f, 0.0f, 0.0f));                             // born at 1 s
    ASSERT_EQ(trail->getActiveTrails(), 1);
    const oxTrailSample* s = trail->getSample(0);
    // Each corner takes the map height at its own x and z plus 0.05, not the height under the
    // centre.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(s->laid[i].y,
                    map->getInterpolatedHeight(s->laid[i].x, s->laid[i].z, false) + 0.05f, 1e-4f);
    // On level ground the height checks would pass even if all corners shared one height, so this
    // makes sure the slope counts.
    EXPECT_NE(s->laid[0].y, s->laid[2].y) << "the corners lie on the slope";
    // The sample is now exactly as old as its lifetime and is still in the list; it expires only
    // beyond that. With taper 0 its size factor has just reached 0.
    frame(50, oxCVector3d()); // 2 s: the end of its life
    ASSERT_EQ(trail->getActiveTrails(), 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(s->current[i].x, s->centre.x, 1e-5f);
        EXPECT_NEAR(s->current[i].z, s->centre.z, 1e-5f);
        EXPECT_NEAR(s->current[i].y, s->laid[i].y, 1e-5f) << "on the ground the heights stay";
    }

    // Free, the cross-piece shrinks on every axis.
    trail->setPlacementMode(OX_TRAIL_FREE);
    trail->setFlag(OX_TRAIL_RIBBON);
    run(74, 75); // born at 3 s
    // Frame 100 is 4 s, so the sample born at 3 s is again at the very end of its life. Now y has
    // to reach the centre as well, since no ground holds it.
    frame(100, oxCVector3d());
    ASSERT_GE(trail->getActiveTrails(), 1);
    const oxTrailSample* f = trail->getSample(0);
    for (int i = 0; i < 4; ++i)
        for (unsigned a = 0; a < 3; ++a)
            EXPECT_NEAR(f->current[i][a], f->centre[a], 1e-5f);
}

TEST_F(TrailTest, OnABridgeAWakeStopsAndATrackFollowsTheDeck) {
    auto* map = new oxCMap;
    ASSERT_TRUE(map->setGridDim(8, false));
    // Level ground at 1, well below the deck's top at 3, so the height of a sample tells which of
    // the two it was laid on.
    for (int z = 0; z <= 8; ++z)
        for (int x = 0; x <= 8; ++x)
            map->setHeight(x, z, 1.0f);
    scene.addChild(map);
    auto* deck = new Carrier(oxCBox3d(2, 0, 2, 6, 3, 6));
    deck->setOption(OX_NODE_BRIDGE);
    scene.addChild(deck);
    scene.update(); // finds the map
    // By now the deck is in the scene with its bridge option set and the map has been found by the
    // update.
    map->createBridges();
    carrier->setTranslation(oxCVector3d(3.0f, 3.0f, 4.0f), OX_TRANSFORM_SET); // on the deck
    // One sample per frame, no ageing and a cap above the 30 frames driven, so an empty list can
    // only come from the placement mode.
    trail->setSampleRate(25.0f);
    trail->setLifetime(0.0f);
    trail->setNumSamples(100);

    const struct {
        oxTrailPlacementMode mode;
        bool samples;
    } cases[] = {
        {OX_TRAIL_WATER, false}, {OX_TRAIL_TERRAIN_OR_WATER, false}, {OX_TRAIL_TERRAIN, true}};
    // The frame number runs on through the cases, so the clock never goes back.
    int f = 1;
    for (const auto& c : cases) {
        trail->setPlacementMode(c.mode);
        // Ten steps of 0.1 take x from 3 to 4. With corners 1 away from the centre, the whole
        // rectangle stays over the deck, which spans 2 to 6 in x and z.
        carrier->setTranslation(oxCVector3d(3.0f, 3.0f, 4.0f), OX_TRANSFORM_SET);
        for (int i = 0; i < 10; ++i)
            frame(f++, oxCVector3d(0.1f, 0.0f, 0.0f));
        EXPECT_EQ(trail->getActiveTrails() > 0, c.samples) << c.mode;
    }
    // The terrain case is the last in the table, so its samples are still there after the loop.
    // The youngest must lie at the deck's top plus the usual 0.05, not at 1.05 on the map.
    const oxTrailSample* s = trail->getSample(trail->getActiveTrails() - 1);
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(s->laid[i].y, 3.05f, 1e-5f) << "on the deck";
}

TEST_F(TrailTest, AHiddenGeneratorNeitherAgesNorRecords) {
    trail->setFlag(OX_TRAIL_FADE);
    trail->setLifetime(2.0f);
    run(0, 1);
    ASSERT_EQ(trail->getActiveTrails(), 1);
    const float alpha = trail->getSample(0)->alpha;
    // The visible frames have recorded the generator. With the list emptied here, the zero at the
    // end proves that no hidden frame added it again.
    scene.renderTrails(rc); // empties the pass
    trail->setOption(OX_NODE_HIDDEN);
    // At frame 30 the sample is 1.16 s old by the clock. With fading on, its alpha would have
    // dropped by more than half if hidden frames counted.
    run(2, 30);
    EXPECT_EQ(trail->getActiveTrails(), 1);
    EXPECT_EQ(trail->getSample(0)->alpha, alpha);
    EXPECT_EQ(scene.getNumTrails(), 0);
}

// ---- the trail pass -----------------------------------------------------------------------------

TEST_F(TrailTest, WithoutATextureNothingIsDrawn) {
    // Samples are taken with or without a texture; only the drawing needs one. The pass must still
    // empty its list, or entries would pile up from frame to frame.
    run(0, 10);
    ASSERT_GT(trail->getActiveTrails(), 0);
    scene.renderTrails(rc);
    EXPECT_EQ(rc->log().count("drawQuad3d"), 0u);
    EXPECT_EQ(scene.getNumTrails(), 0) << "the pass is emptied";
}

TEST_F(TrailTest, PrintsAreOneQuadPerSampleWithItsAlpha) {
    auto* texture = new oxCTexture;
    scene.addTexture(texture);
    trail->setTexture(texture);
    trail->setSampleRate(25.0f);
    trail->setNumSamples(3);
    carrier->setTranslation(oxCVector3d(0.0f, 0.0f, 20.0f), OX_TRANSFORM_SET); // in view
    // Frames 1 to 5 each give a sample and the cap of 3 keeps the last three.
    run(0, 5);
    ASSERT_EQ(trail->getActiveTrails(), 3);
    recordOnce(6);
    // Any value other than the pass's own mode 1 will do, so that a missing restore shows.
    rc->setDepthMode(4);
    // The pass inside recordOnce has logged quads too, and they must not be counted.
    rc->log().clear();
    scene.renderTrails(rc);
    const auto quads = rc->log().all("drawQuad3d");
    ASSERT_EQ(quads.size(), 3u);
    for (size_t i = 0; i < quads.size(); ++i) {
        const oxTrailSample* s = trail->getSample(int(i));
        EXPECT_EQ(quads[i]->depthMode, 1);
        // The quad carries the current corners, after taper, and not the laid ones. The alpha is
        // the default opacity of 0.5, as the test sets neither opacity nor fading.
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(quads[i]->vertices[size_t(k)].getCoords(), s->current[k]);
            EXPECT_EQ(quads[i]->vertices[size_t(k)].getAlpha(), 0.5f * 255.0f);
        }
    }
    EXPECT_EQ(rc->getDepthMode(), 4) << "restored";
    EXPECT_TRUE(rc->log().inOrder({"pushState", "drawQuad3d", "popState"}));
}

// Four samples make three joins, and one more piece closes the gap to the node. On the terrain
// each piece is one quad. A free ribbon is a cross-piece and draws two per piece, 8 in all.
TEST_F(TrailTest, RibbonsJoinNeighboursAndCloseAtTheNode) {
    auto* texture = new oxCTexture;
    scene.addTexture(texture);
    trail->setTexture(texture);
    trail->setSampleRate(25.0f);
    trail->setNumSamples(4);
    trail->setFlag(OX_TRAIL_RIBBON);
    const struct {
        oxTrailPlacementMode mode;
        bool stretched;
        size_t quads;
        // A free ribbon adds the tiling per piece, 4 * 1.5 = 6. Stretched, the texture covers the
        // whole ribbon once, and on the terrain each quad ends at 1, whatever the tiling.
        float lastV;                                 // v at the node end of the last quad
    } cases[] = {{OX_TRAIL_TERRAIN, false, 4, 1.0f}, // 3 joins and the closing quad
                 {OX_TRAIL_FREE, false, 8, 4.0f * 1.5f},
                 {OX_TRAIL_FREE, true, 8, 1.0f}};
    int f = 0;
    for (const auto& c : cases) {
        trail->setPlacementMode(c.mode);
        trail->setTiling(1.5f);
        // The flag is never cleared again, so a stretched case has to stay behind the plain ones
        // in the table.
        if (c.stretched)
            trail->setFlag(OX_TRAIL_STRETCH);
        carrier->setTranslation(oxCVector3d(0.0f, 0.0f, 20.0f), OX_TRANSFORM_SET);
        for (int i = 0; i < 6; ++i)
            frame(f++, oxCVector3d(0.2f, 0.0f, 0.0f));
        ASSERT_EQ(trail->getActiveTrails(), 4) << c.mode;
        recordOnce(f++);
        rc->log().clear();
        scene.renderTrails(rc);
        const auto quads = rc->log().all("drawQuad3d");
        ASSERT_EQ(quads.size(), c.quads) << c.mode;
        const oxTrailSample* first = trail->getSample(0);
        const oxTrailSample* second = trail->getSample(1);
        // A(0), B(0), B(1), A(1).
        EXPECT_EQ(quads[0]->vertices[0].getCoords(), first->current[0]);
        EXPECT_EQ(quads[0]->vertices[1].getCoords(), first->current[1]);
        EXPECT_EQ(quads[0]->vertices[2].getCoords(), second->current[1]);
        EXPECT_EQ(quads[0]->vertices[3].getCoords(), second->current[0]);
        // The last quad of a free ribbon is the upright piece, whose corners lie straight above
        // and below the node, so x is the node's own. On the terrain this is the right corner, 1
        // away at unit scale.
        const oxCVertex& end = quads.back()->vertices[2];
        EXPECT_NEAR(end.getTCoords().y, c.lastV, 1e-5f) << c.mode;
        // The closing quad ends where the node is now.
        EXPECT_NEAR(end.getCoords().x,
                    carrier->getPosition().x + (c.mode == OX_TRAIL_FREE ? 0.0f : 1.0f), 1e-4f)
            << c.mode;
    }
}

TEST_F(TrailTest, TheSceneForgetsAGeneratorThatLeavesOrDies) {
    run(0, 5);
    ASSERT_GT(scene.getNumTrails(), 0);
    // The scene holds bare pointers to recorded generators until the next pass, so leaving the
    // tree has to remove them at once. After the unlink the test owns the trail and deletes it
    // itself.
    trail->unlink();
    EXPECT_EQ(scene.getNumTrails(), 0);
    delete trail;
    trail = new oxCTrailGenerator;
    carrier->addChild(trail);
    run(6, 10);
    ASSERT_GT(scene.getNumTrails(), 0);
    // This time the trail is destroyed while it is still linked and recorded, the second way in
    // which the scene could be left with a dangling pointer.
    carrier->deleteChildren();
    trail = nullptr;
    EXPECT_EQ(scene.getNumTrails(), 0);
    // Never in a scene: destroyed without touching one.
    delete new oxCTrailGenerator;
}

TEST_F(TrailTest, NegativeRatesAndZeroSamplesFromAScriptAreHarmless) {
    // Each script's settings replace the trail's; then it is driven for two seconds.
    const struct {
        const char* entries;
        int most; // samples at most afterwards
    } cases[] = {{"\temissionrate(-1.0)\n", 1},
                 {"\temissionrate(0.0)\n", 1},
                 {"\tsize(0)\n", 0},
                 {"\tsize(-5)\n", 0}};
    int f = 0;
    for (const auto& c : cases) {
        // The case's entry follows a rate of 10, and a repeated entry replaces the earlier one. At
        // rate 10 the two seconds would bring about 20 births, so a bound of 1 shows that the
        // case's rate took hold.
        oxtest::writeBytes("trail.oxs", std::string("trailgen (\n\temissionrate(10.0)\n") +
                                            c.entries + "\tdelay(0.0)\n)\n");
        ASSERT_TRUE(oxLoadKeywords());
        oxCScript s;
        ASSERT_TRUE(s.openRead("trail.oxs", true));
        // This consumes the block's name; readScript expects to start right after it.
        ASSERT_EQ(s.readTokenType(), oxTOKEN_SYMBOL);
        ASSERT_TRUE(trail->readScript(&s)) << c.entries;
        for (int i = 0; i < 50; ++i)
            frame(f++, oxCVector3d(0.1f, 0.0f, 0.0f));
        EXPECT_LE(trail->getActiveTrails(), c.most) << c.entries;
    }
}

// Between 2^23 and 2^24 neighbouring floats are 1 apart, so adding a step of 0.000001 s to 1e7
// changes nothing. Catching up by repeated adding would never pass the clock; the update must
// still return with the next due time ahead of it.
TEST_F(TrailTest, ALateClockWithAFineRateStillEnds) {
    trail->setSampleRate(1e6f); // a step far below the float resolution at 1e7 s
    trail->setNumSamples(4);
    trail->setLifetime(0.0f);
    oxCAnimator::setTime(1.0e7f, true);
    // Gives the generator its starting position. The three moves after it make one sample each,
    // below the cap of 4.
    scene.update();
    for (int i = 1; i <= 3; ++i) {
        oxCAnimator::setTime(1.0e7f + float(i), false);
        carrier->setTranslation(oxCVector3d(1.0f, 0.0f, 0.0f), OX_TRANSFORM_ADD);
        scene.update();
    }
    EXPECT_EQ(trail->getActiveTrails(), 3);
    EXPECT_GT(trail->getNextSampleTime(), oxCAnimator::getTime());
}

// ---- script -------------------------------------------------------------------------------------

using TrailScript = AnimTest;

TEST_F(TrailScript, TheTrailBlockRoundTripsInBothForms) {
    for (bool binary : {false, true}) {
        oxCScene from;
        auto* tracks = new oxCTexture;
        tracks->getName().setString("tanktracks.tga");
        from.addTexture(tracks);
        auto* t = new oxCTrailGenerator;
        t->rename(oxCName("wake"));
        from.addChild(t);
        t->setNumSamples(12);
        t->setSampleRate(3.5f);
        t->setLifetime(4.25f);
        t->setPlacementMode(OX_TRAIL_TERRAIN_OR_WATER);
        t->setTexture(tracks);
        t->setOpacity(0.75f);
        t->setTaper(0.5f);
        t->setTiling(2.0f);
        t->setFlag(OX_TRAIL_FADE | OX_TRAIL_RIBBON | OX_TRAIL_ADDITIVE | OX_TRAIL_STRETCH);

        oxCScene into;
        // A second texture with the same name stands ready in the target scene. The block stores a
        // name, so the trail read back must point at this one and not at the source scene's.
        auto* same = new oxCTexture;
        same->getName().setString("tanktracks.tga");
        into.addTexture(same);
        auto* r = static_cast<oxCTrailGenerator*>(oxanimtest::roundTrip(t, from, into, binary));
        // The cast lets a null result through, so a failed round trip stops here and not at the
        // first getter.
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->getName(), oxCName("wake"));
        EXPECT_EQ(r->getNumSamples(), 12);
        EXPECT_EQ(r->getSampleRate(), 3.5f);
        EXPECT_EQ(r->getLifetime(), 4.25f);
        EXPECT_EQ(r->getPlacementMode(), OX_TRAIL_TERRAIN_OR_WATER);
        EXPECT_EQ(r->getTexture(), same);
        EXPECT_EQ(r->getOpacity(), 0.75f);
        EXPECT_EQ(r->getTaper(), 0.5f);
        EXPECT_EQ(r->getTiling(), 2.0f);
        EXPECT_EQ(r->getFlags(),
                  uint32_t(OX_TRAIL_FADE | OX_TRAIL_RIBBON | OX_TRAIL_ADDITIVE | OX_TRAIL_STRETCH));
    }
}

// Each symbol belongs to the other entry: ribbon is an option and water a placement. A word known
// elsewhere must still be refused here.
TEST_F(TrailScript, UnknownPlacementAndFlagSymbolsAreValueErrors) {
    for (const char* entry : {"\tplacement(ribbon)\n", "\toption(water)\n"}) {
        oxtest::writeBytes("trail.oxs", std::string("trailgen (\n\ttiling(3.0)\n") + entry + ")\n");
        ASSERT_TRUE(oxLoadKeywords());
        oxCScript s;
        ASSERT_TRUE(s.openRead("trail.oxs", true));
        ASSERT_EQ(s.readTokenType(), oxTOKEN_SYMBOL);
        oxCTrailGenerator t;
        EXPECT_FALSE(t.readScript(&s)) << entry;
        EXPECT_EQ(s.getError(), oxSCRIPTERROR_VALUE) << entry;
        // Entries read before the bad one keep their effect; a failed read does not roll back. The
        // placement and the flags stay at their defaults.
        EXPECT_EQ(t.getTiling(), 3.0f);
        EXPECT_EQ(t.getPlacementMode(), OX_TRAIL_FREE);
        EXPECT_EQ(t.getFlags(), 0u);
    }
}

} // namespace
