// Force and deflector nodes and what the physics objects make of them: the force at a point,
// modulation, registration with the scene's physics system, the collision answers of planes
// and terrain, the markers, and the two script blocks.
#include "../../scenegraph/tests/framenodes.h"
#include "animtestutil.h"
#include "effecttestutil.h"
#include "oxanimator.h"
#include "oxdeflector.h"
#include "oxforce.h"
#include "oxmap.h"
#include "oxphysics.h"
#include "oxscene.h"

#include <cmath>
#include <memory>
#include <string>

using oxanimtest::AnimTest;

namespace {

// A physics object that only holds the system's lists, for the two queries.
class QueryObject : public oxCPhysicsObject {
  public:
    // The overrides give fixed answers or do nothing. What the tests query, the force and
    // deflector lists and the answers computed from them, is therefore the work of the base class
    // and the physics system.
    const char* getTypeString() const override { return "particles"; }
    oxCNode* getGenerator() const override { return nullptr; }
    int getSize() const override { return 0; }
    oxCBox3d getBoundingBox() override { return boundingBox; }
    void update(int, oxCScene*) override {}
    void render(oxCRenderContext*) override {}
    void renderShadows(oxCMap*, oxCLight*) override {}
    void clear() override {}
};

// A force pointing along +y (the node's z axis turned up).
oxCForce* upwardForce(float strength) {
    // The caller gets a bare pointer and hands it on to a scene with addChild.
    auto* f = new oxCForce;
    f->setRotation(oxCVector3d(-90.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    f->setStrength(strength);
    return f;
}

// Node directions are normalised with the fast reciprocal square root: good to about 1e-5.
void expectNear(const oxCVector3d& a, const oxCVector3d& b, const char* what) {
    // The tolerance leaves room for the strength to scale up the error of the direction: a force
    // of 7 with an error of 1e-5 is off by about 7e-5, still below 1e-4.
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

using Forces = AnimTest;

TEST_F(Forces, AGlobalDirectionalForceIsTheSameEverywhere) {
    oxCScene scene;
    oxCForce* f = upwardForce(2.0f);
    scene.addChild(f);
    scene.update();
    for (const oxCVector3d& p : {oxCVector3d(), oxCVector3d(100, -5, 3), oxCVector3d(-1e4f, 0, 0)})
        expectNear(f->getForceOnPoint(p), oxCVector3d(0, 2, 0), "global");
    // In the global mode the distance plays no part, even at a million units.
    EXPECT_TRUE(f->inRange(oxCVector3d(1e6f, 0, 0)));
}

// The factor on the strength is 1 - (1 - attenuation) * d^2 / range^2. With attenuation 0.5 and
// range 10, a squared distance of 50 gives 1 - 0.5 * 0.5 = 0.75 and the edge gives 1 - 0.5 = 0.5.
TEST_F(Forces, APointForceFallsOffLinearlyInTheSquaredDistanceWithinItsRange) {
    oxCScene scene;
    auto* f = new oxCForce;
    f->setType(OX_FORCE_POINT);
    f->setAffectMode(OX_FORCE_AFFECT_RANGE);
    f->setRange(10.0f);
    f->setAttenuation(0.5f);
    f->setStrength(4.0f);
    f->setTranslation(oxCVector3d(1, 1, 1), OX_TRANSFORM_SET);
    scene.addChild(f);
    scene.update();
    const struct {
        oxCVector3d offset;
        float magnitude;
        bool inRange;
    } cases[] = {
        {oxCVector3d(5, 5, 0), 0.75f * 4.0f, true}, // |d|^2 = 50, half the range squared
        {oxCVector3d(0, 0, 10), 0.5f * 4.0f, true}, // the edge itself is inside
        {oxCVector3d(0, 10.01f, 0), 0.0f, false},   // beyond
        {oxCVector3d(0, 0, 0), 0.0f, true},         // at the centre the direction is 0
    };
    for (const auto& c : cases) {
        const oxCVector3d p = oxCVector3d(1, 1, 1) + c.offset;
        const oxCVector3d force = f->getForceOnPoint(p);
        EXPECT_NEAR(force.length(), c.magnitude, 1e-5f) << c.offset.x << "," << c.offset.y;
        // A positive dot product means that the force points outward. It is checked just where
        // there is a force, since a zero vector would give 0.
        if (c.magnitude > 0.0f) { // away from the node
            EXPECT_GT(force * c.offset, 0.0f);
        }
        EXPECT_EQ(f->inRange(p), c.inRange);
    }
    f->setStrength(-4.0f); // a negative strength pulls
    // The strength used by the queries is the current one, which update works out from the set
    // strength and the modulation, so a new setting needs an update before it is read.
    scene.update();
    EXPECT_LT(f->getForceOnPoint(oxCVector3d(6, 6, 1)) * oxCVector3d(5, 5, 0), 0.0f);
    f->setAttenuation(1.0f); // no falloff: the global force inside the range
    scene.update();
    // This point is 10 units from the node, right on the edge, where the earlier attenuation of
    // 0.5 halved the force.
    EXPECT_NEAR(f->getForceOnPoint(oxCVector3d(11, 1, 1)).length(), 4.0f, 1e-5f);
    // A mode outside the known ones counts as out of range everywhere, even at the node's own
    // position, and gives no force.
    f->setAffectMode(oxForceAffectMode(7));
    EXPECT_EQ(f->getForceOnPoint(oxCVector3d(2, 1, 1)), oxCVector3d());
    EXPECT_FALSE(f->inRange(oxCVector3d(1, 1, 1)));
}

// Both routes have to arrive at 4 * 4 = 16. A script reader that filled in the range alone would
// leave the squared value wrong.
TEST_F(Forces, TheRangeSetterAndTheScriptEntryBothSquareTheRange) {
    oxCForce f;
    f.setRange(4.0f);
    EXPECT_EQ(f.getRangeSquared(), 16.0f);
    oxCForce g;
    ASSERT_TRUE(oxanimtest::readBlockText(g, oxID_FORCE, "force ( range ( 4.0 ) )", nullptr));
    EXPECT_EQ(g.getRange(), 4.0f);
    EXPECT_EQ(g.getRangeSquared(), 16.0f);
}

// The modulation adds a wave between -1 and 1 times the amplitude, so strength 3 with amplitude 1
// moves between 2 and 4. The square wave is high in the first half of the period and low from the
// middle on: with duration 1 and looping, time 1.5 is position 0.5, which already gives 3 - 1 = 2.
TEST_F(Forces, ModulationFollowsTheAnimatorPosition) {
    oxCScene scene;
    oxCForce* f = upwardForce(3.0f);
    f->setModulationAmplitude(1.0f);
    f->setDuration(1.0f);
    f->setMode(oxANIMATOR_LOOPFORWARD);
    scene.addChild(f);
    const struct {
        oxForceModulationMode mode;
        float time;
        float expected;
    } cases[] = {
        {OX_FORCE_MODULATION_SQUARE, 0.25f, 4.0f}, {OX_FORCE_MODULATION_SQUARE, 0.75f, 2.0f},
        {OX_FORCE_MODULATION_SQUARE, 1.5f, 2.0f},  {OX_FORCE_MODULATION_SINE, 0.25f, 4.0f},
        {OX_FORCE_MODULATION_SINE, 0.75f, 2.0f},   {OX_FORCE_MODULATION_NONE, 0.25f, 3.0f},
    };
    for (const auto& c : cases) {
        f->setModulationMode(c.mode);
        // The clock comes first, because update reads the animator position from it and fixes the
        // strength for the frame.
        oxCAnimator::setTime(c.time, false);
        scene.update();
        EXPECT_NEAR(f->getCurrentStrength(), c.expected, 1e-4f) << c.mode << " at " << c.time;
    }
    // Noise has no value to predict, so repeated updates are checked against the limits 3 - 1 and
    // 3 + 1.
    f->setModulationMode(OX_FORCE_MODULATION_NOISE);
    for (int i = 0; i < 50; ++i) {
        scene.update();
        EXPECT_GE(f->getCurrentStrength(), 2.0f);
        EXPECT_LE(f->getCurrentStrength(), 4.0f);
    }
}

// ---- physics objects ------------------------------------------------------------------------

TEST_F(Forces, AnObjectSumsItsEnabledForcesOnly) {
    oxCScene scene;
    QueryObject* object = new QueryObject;
    scene.getPhysicsSystem().addObject(object);
    // Strengths 1, 2 and 4 give a different total for every subset, so each sum below tells
    // exactly which forces were counted.
    oxCForce* a = upwardForce(1.0f);
    oxCForce* b = upwardForce(2.0f);
    oxCForce* c = upwardForce(4.0f);
    scene.addChild(a);
    scene.addChild(b);
    scene.addChild(c);
    scene.update();
    // The object was in the system before the forces, so they reached its list as they joined the
    // scene, in that order.
    ASSERT_EQ(object->getNumForces(), 3);
    EXPECT_EQ(object->getForce(2), c);
    expectNear(object->computeForces(oxCVector3d()), oxCVector3d(0, 7, 0), "all three");
    // Disabling takes effect in the next query without an update. The force stays in the list and
    // is merely left out of the sum: 1 + 4 = 5.
    b->clearFlag(OX_FORCE_ENABLED);
    expectNear(object->computeForces(oxCVector3d()), oxCVector3d(0, 5, 0), "b disabled");
    // A force that leaves the scene leaves every object.
    c->unlink();
    delete c;
    // The two left are a and the disabled b, which is why the sum is 1. Unlinking before the
    // delete is what takes c out of the list, so no pointer to a dead node remains.
    EXPECT_EQ(object->getNumForces(), 2);
    expectNear(object->computeForces(oxCVector3d()), oxCVector3d(0, 1, 0), "c gone");
    // An object added later gets the registered forces in order.
    QueryObject* later = new QueryObject;
    scene.getPhysicsSystem().addObject(later);
    // The opposite order from above: the forces were registered first, and the disabled one is
    // handed over as well.
    ASSERT_EQ(later->getNumForces(), 2);
    EXPECT_EQ(later->getForce(0), a);
    EXPECT_EQ(later->getForce(1), b);
    // Never added to a system, so its lists are empty and the sum is the zero vector.
    QueryObject none;
    EXPECT_EQ(none.computeForces(oxCVector3d(1, 2, 3)), oxCVector3d());
}

// The three bounce factors tell the deflectors apart: a fall at -3 would come back at 0.3, 1.5 or
// 0.75. The first plane is asked and reports no contact, the second answers with 3 * 0.5 = 1.5,
// and the third must not change that result.
TEST_F(Forces, TheFirstDeflectorThatAnswersDecidesAndTheOthersSeeTheSameCandidate) {
    oxCScene scene;
    QueryObject* object = new QueryObject;
    scene.getPhysicsSystem().addObject(object);
    auto* far = new oxCDeflector; // a ground plane far below: no contact
    far->setRotation(oxCVector3d(-90, 0, 0), OX_TRANSFORM_SET);
    far->setTranslation(oxCVector3d(0, -50, 0), OX_TRANSFORM_SET);
    far->setBounce(0.1f);
    auto* ground = new oxCDeflector;
    ground->setRotation(oxCVector3d(-90, 0, 0), OX_TRANSFORM_SET);
    ground->setBounce(0.5f);
    auto* third = new oxCDeflector;
    third->setRotation(oxCVector3d(-90, 0, 0), OX_TRANSFORM_SET);
    third->setBounce(0.25f);
    scene.addChild(far);
    scene.addChild(ground);
    scene.addChild(third);
    // Both are passed in as the candidate for the end of the step and come back changed when a
    // deflector answers. No scene update has run, so addChild alone must have registered the
    // planes.
    oxCVector3d newPos(0, 0.05f, 0), newVel(1, -3, 0);
    EXPECT_EQ(object->resolveCollisions(0.1f, oxCVector3d(0, 1, 0), oxCVector3d(1, -3, 0), newPos,
                                        newVel),
              oxDEFLECTOR_BOUNCED);
    expectNear(newVel, oxCVector3d(1, 1.5f, 0), "the second one's bounce");
    expectNear(newPos, oxCVector3d(0, 1, 0), "back where it was");
    // From y 3 to y 2 the path stays clear of all three planes, so the candidate has to come back
    // as it went in.
    oxCVector3d freePos(0, 2, 0), freeVel(0, -1, 0);
    EXPECT_EQ(
        object->resolveCollisions(0.1f, oxCVector3d(0, 3, 0), oxCVector3d(), freePos, freeVel),
        oxDEFLECTOR_NONE);
    expectNear(freePos, oxCVector3d(0, 2, 0), "untouched");
}

// The physics lists only refer to the deflectors; the tree owns them. Clearing the lists must
// therefore not delete, or the scene would delete the same node a second time.
TEST_F(Forces, ClearingTheDeflectorsKeepsTheNodesWhichTheSceneThenDeletes) {
    auto scene = std::make_unique<oxCScene>();
    auto* d = new oxCDeflector;
    scene->addChild(d);
    QueryObject* object = new QueryObject;
    scene->getPhysicsSystem().addObject(object);
    ASSERT_EQ(object->getNumDeflectors(), 1);
    scene->getPhysicsSystem().clear(oxCPhysicsSystem::kClearDeflectors);
    EXPECT_EQ(scene->getPhysicsSystem().getNumDeflectors(), 0);
    // The clearing has to reach the objects' own lists too, not just that of the system.
    EXPECT_EQ(object->getNumDeflectors(), 0);
    EXPECT_EQ(d->getParent(), scene.get()) << "still a node of the tree";
    scene->clear(); // deletes the deflector once, with its tree
    EXPECT_EQ(scene->getNumChildren(), 0);
    scene.reset();
}

// ---- deflector answers ------------------------------------------------------------------------

using Deflectors = AnimTest;

// Contact starts a little above the plane: an end at 0.05 touches it, one at 0.2 does not. A
// one-sided plane stops what stays behind it but lets it rise through; a two-sided one leaves both
// sides free and bounces a crossing from either, as well as a start inside the contact layer.
TEST_F(Deflectors, PlanesAnswerByTheSidesOfTheOldAndNewPosition) {
    const struct {
        const char* what;
        bool twoSided;
        float fromY, toY;
        oxDeflectorResult result;
        // After a bounce or a stop this is the old position's y, because the step is undone;
        // otherwise the candidate's y stays.
        float resultY;  // the position's y afterwards
        // A bounce turns -2 into 2 * 0.75 = 1.5, a stop gives 0, and no contact leaves -2.
        float resultVy; // the velocity's y afterwards (candidate -2)
    } cases[] = {
        {"falls onto it", false, 1.0f, 0.05f, oxDEFLECTOR_BOUNCED, 1.0f, 1.5f},
        {"stays above", false, 1.0f, 0.2f, oxDEFLECTOR_NONE, 0.2f, -2.0f},
        {"stays below", false, -1.0f, -1.5f, oxDEFLECTOR_STOPPED, -1.0f, 0.0f},
        {"rises from below", false, -1.0f, 0.5f, oxDEFLECTOR_NONE, 0.5f, -2.0f},
        {"two-sided, behind", true, -1.0f, -1.5f, oxDEFLECTOR_NONE, -1.5f, -2.0f},
        {"two-sided, crosses up", true, -1.0f, 0.5f, oxDEFLECTOR_BOUNCED, -1.0f, 1.5f},
        {"two-sided, within the slab", true, 0.05f, 0.5f, oxDEFLECTOR_BOUNCED, 0.05f, 1.5f},
    };
    for (const auto& c : cases) {
        oxCDeflector d;
        d.setRotation(oxCVector3d(-90, 0, 0), OX_TRANSFORM_SET); // facing +y through the origin
        d.setBounce(0.75f);
        d.setFriction(0.5f);
        if (c.twoSided)
            d.setFlag(OX_DEFLECTOR_TWO_SIDED);
        oxCVector3d newPos(2, c.toY, 0), newVel(4, -2, 0);
        EXPECT_EQ(
            d.resolveCollision(0.1f, oxCVector3d(1, c.fromY, 0), oxCVector3d(), newPos, newVel),
            c.result)
            << c.what;
        EXPECT_NEAR(newPos.y, c.resultY, 1e-6f) << c.what;
        EXPECT_NEAR(newVel.y, c.resultVy, 1e-6f) << c.what;
        // The velocity along the plane is multiplied by the friction: 4 * 0.5 = 2.
        if (c.result == oxDEFLECTOR_BOUNCED) {
            EXPECT_NEAR(newVel.x, 2.0f, 1e-6f) << c.what << ": friction on the horizontal";
        }
    }
    // Nothing is rotated here, so the normal is the node's z axis. The last term is minus the dot
    // product of normal and position, -(1 * 3) = -3, which makes the equation 0 for points on the
    // plane.
    oxCDeflector tilted;
    tilted.setTranslation(oxCVector3d(0, 0, 3), OX_TRANSFORM_SET);
    const oxCVector4d plane = tilted.getPlaneEquation();
    expectNear(oxCVector3d(plane.x, plane.y, plane.z), oxCVector3d(0, 0, 1), "normal");
    EXPECT_NEAR(plane.w, -3.0f, 1e-4f);
}

// The answer depends on the surface and on both ends of the step. Crossing the water level enters
// the water, and staying below it is under water; over land, reaching the height bounces, and
// starting below it stops.
TEST_F(Deflectors, TerrainAnswersForWaterAndLandAndNodeTypesNever) {
    oxCScene scene;
    oxanimtest::addWaterMap(scene);
    auto* terrain = new oxCDeflector;
    terrain->setType(OX_DEFLECTOR_TERRAIN);
    terrain->setBounce(0.5f);
    scene.addChild(terrain);
    // The deflector takes the scene's terrain during update, so the map can't be expected before
    // this.
    scene.update();
    ASSERT_NE(terrain->getMap(), nullptr);
    const float water = scene.getMap()->getInterpolatedWaterHeight(1, 1);
    const float land = scene.getMap()->getInterpolatedHeight(6.5f, 2, true);
    ASSERT_GT(water, 1.0f);
    ASSERT_GT(land, 0.0f);
    // Ground lower than the water level elsewhere must still answer as land. Without this
    // condition the land cases couldn't show that the water is looked up at the object's own
    // place.
    ASSERT_LT(land, water) << "the test needs land below the water level, away from it";
    const struct {
        const char* what;
        float x, fromY, toY;
        oxDeflectorResult result;
    } cases[] = {
        {"falls into water", 1, water + 1, water - 0.5f, oxDEFLECTOR_ENTERED_WATER},
        {"moves under water", 1, water - 0.5f, water - 0.6f, oxDEFLECTOR_UNDER_WATER},
        {"above water", 1, water + 1, water + 0.5f, oxDEFLECTOR_NONE},
        {"falls onto land", 6.5f, land + 1, land, oxDEFLECTOR_BOUNCED},
        {"stays in the ground", 6.5f, land - 0.5f, land - 0.6f, oxDEFLECTOR_STOPPED},
        {"above land", 6.5f, land + 1, land + 0.5f, oxDEFLECTOR_NONE},
    };
    for (const auto& c : cases) {
        // Built anew for each case, since the call may overwrite both.
        oxCVector3d newPos(c.x, c.toY, 2), newVel(0, -1, 0);
        EXPECT_EQ(terrain->resolveCollision(0.1f, oxCVector3d(c.x, c.fromY, 2), oxCVector3d(),
                                            newPos, newVel),
                  c.result)
            << c.what;
    }
    auto* node = new oxCDeflector;
    node->setType(OX_DEFLECTOR_NODE);
    scene.addChild(node);
    scene.update();
    // A step from 100 down to -100 would cross water and ground alike, so an answer of none comes
    // from the type and not from a miss.
    oxCVector3d p(1, -100, 2), v(0, -1, 0);
    EXPECT_EQ(node->resolveCollision(0.1f, oxCVector3d(1, 100, 2), v, p, v), oxDEFLECTOR_NONE);

    oxCScene bare; // no terrain
    auto* lost = new oxCDeflector;
    lost->setType(OX_DEFLECTOR_TERRAIN);
    bare.addChild(lost);
    bare.update();
    EXPECT_EQ(lost->resolveCollision(0.1f, oxCVector3d(1, 100, 2), v, p, v), oxDEFLECTOR_NONE);
}

TEST_F(Deflectors, ADeletedMapIsNoTerrainForTheDeflectorThatTookIt) {
    oxCScene scene;
    oxCMap* map = oxanimtest::addWaterMap(scene);
    auto* terrain = new oxCDeflector;
    terrain->setType(OX_DEFLECTOR_TERRAIN);
    scene.addChild(terrain);
    scene.update();
    // Makes sure that the deflector really held this map; otherwise the null below would prove
    // nothing.
    ASSERT_EQ(terrain->getMap(), map);
    // The deflector must lose its pointer through the deletion itself, as no update runs before
    // the queries and a kept pointer would lead to freed memory.
    delete map; // before the next update takes the terrain again
    EXPECT_EQ(terrain->getMap(), nullptr);
    oxCVector3d p(1, -100, 2), v(0, -1, 0);
    EXPECT_EQ(terrain->resolveCollision(0.1f, oxCVector3d(1, 100, 2), v, p, v), oxDEFLECTOR_NONE);
}

// ---- markers -----------------------------------------------------------------------------------

class EffectMarkers : public oxtest::ActiveContextTest {};

// Two separate switches: the marker flag hides just the lines of the marker and still draws the
// children, while the node's hidden option ends the drawing for the children too.
TEST_F(EffectMarkers, MarkersAreDrawnUnlessHiddenAndChildrenStillAre) {
    oxCForce force;
    force.setTranslation(oxCVector3d(0, 0, 10), OX_TRANSFORM_SET);
    force.render(rc);
    // Taken before the log is cleared. The bound is loose on purpose of the check: it shows that
    // many lines were drawn without fixing how finely the shapes are divided.
    const size_t shown = rc->log().size();
    EXPECT_GT(shown, 10u) << "the sphere and the arrow are drawn line by line";
    rc->log().clear();
    force.setFlag(OX_FORCE_MARKER_HIDDEN);
    force.render(rc);
    EXPECT_EQ(rc->log().size(), 0u) << "nothing to draw without marker or children";
    auto* child = new oxtest::FrameNode(OX_NODE_TYPE_GROUP, "inner");
    force.addChild(child);
    force.render(rc);
    EXPECT_EQ(child->renders, 1);
    force.setOption(OX_NODE_HIDDEN);
    force.render(rc);
    // The counter adds up over the draws, so a value still at 1 means that the last one skipped
    // the child.
    EXPECT_EQ(child->renders, 1);

    oxCDeflector deflector;
    deflector.setTranslation(oxCVector3d(0, 0, 10), OX_TRANSFORM_SET);
    // Cleared again so that the count below belongs to the deflector alone.
    rc->log().clear();
    deflector.render(rc);
    EXPECT_GT(rc->log().size(), 10u);
}

// ---- script blocks ------------------------------------------------------------------------------

using EffectScripts = AnimTest;

TEST_F(EffectScripts, ForceAndDeflectorBlocksRoundTripThroughBothForms) {
    oxCForce f;
    f.rename(oxCName("wind"));
    f.setStrength(2.5f);
    f.setRange(12.0f);
    f.setAttenuation(0.25f);
    f.setType(OX_FORCE_POINT);
    f.setModulationMode(OX_FORCE_MODULATION_NOISE);
    f.setModulationAmplitude(0.5f);
    f.setAffectMode(OX_FORCE_AFFECT_RANGE);
    f.setFlag(OX_FORCE_MARKER_HIDDEN);
    f.setDuration(2.0f);
    ASSERT_TRUE(oxanimtest::writeBlock(f, "force.oxs", false));
    const std::string text = oxanimtest::fileText("force.oxs");
    // The node goes through the binary form and back to text. Equal text means that the binary
    // form lost nothing which the text form records.
    EXPECT_EQ(oxanimtest::textThroughBinary(f, oxID_FORCE), text);
    oxCForce r;
    ASSERT_TRUE(oxanimtest::readBlock(r, oxID_FORCE, "force.oxs", nullptr));
    EXPECT_EQ(r.getStrength(), 2.5f);
    // The block gives the range 12, and reading it has to bring the square along: 12 * 12 = 144.
    EXPECT_EQ(r.getRangeSquared(), 144.0f);
    EXPECT_EQ(r.getAttenuation(), 0.25f);
    EXPECT_EQ(r.getType(), OX_FORCE_POINT);
    EXPECT_EQ(r.getModulationMode(), OX_FORCE_MODULATION_NOISE);
    EXPECT_EQ(r.getModulationAmplitude(), 0.5f);
    EXPECT_EQ(r.getAffectMode(), OX_FORCE_AFFECT_RANGE);
    EXPECT_TRUE(r.getFlag(OX_FORCE_MARKER_HIDDEN));
    // This flag was never set here; it is on in a new force and must survive beside the marker
    // flag that was set.
    EXPECT_TRUE(r.getFlag(OX_FORCE_ENABLED));
    EXPECT_EQ(r.getDuration(), 2.0f);
    EXPECT_EQ(r.getName(), oxCName("wind"));

    oxCDeflector d;
    d.setType(OX_DEFLECTOR_TERRAIN);
    d.setBounce(0.3f);
    d.setFriction(0.125f);
    d.setFlag(OX_DEFLECTOR_TWO_SIDED);
    ASSERT_TRUE(oxanimtest::writeBlock(d, "deflector.oxs", false));
    EXPECT_EQ(oxanimtest::textThroughBinary(d, oxID_DEFLECTOR),
              oxanimtest::fileText("deflector.oxs"));
    oxCDeflector e;
    ASSERT_TRUE(oxanimtest::readBlock(e, oxID_DEFLECTOR, "deflector.oxs", nullptr));
    EXPECT_EQ(e.getType(), OX_DEFLECTOR_TERRAIN);
    EXPECT_EQ(e.getBounce(), 0.3f);
    EXPECT_EQ(e.getFriction(), 0.125f);
    EXPECT_TRUE(e.getFlag(OX_DEFLECTOR_TWO_SIDED));
    // Flags are read one by one: setting the two-sided flag must not switch on another.
    EXPECT_FALSE(e.getFlag(OX_DEFLECTOR_MARKER_HIDDEN));
}

// Three kinds of failure are told apart: a known entry with an unknown word in it, an entry that
// the block doesn't have, and a block that ends without its closing bracket. Some words are valid
// elsewhere: "point" is a force type but not a deflector type, and "bounce" belongs to the
// deflector.
TEST_F(EffectScripts, BadEntriesAreReportedByTheirErrorCodes) {
    const struct {
        const char* text;
        oxScriptError error;
    } cases[] = {
        {"force ( type ( spot ) )", oxSCRIPTERROR_VALUE},
        {"force ( modulation ( flat 1.0 ) )", oxSCRIPTERROR_VALUE},
        {"force ( affectmode ( point ) )", oxSCRIPTERROR_VALUE},
        {"force ( bounce ( 1.0 ) )", oxSCRIPTERROR_KEYWORD},
        {"deflector ( type ( point ) )", oxSCRIPTERROR_VALUE},
        {"deflector ( strength ( 2.0 ) )", oxSCRIPTERROR_KEYWORD},
        {"deflector ( bounce ( 1.0 )", oxSCRIPTERROR_TOKEN},
    };
    for (const auto& c : cases) {
        oxScriptError error = oxSCRIPTERROR_NONE;
        // Searching backwards from position 0 can match just at the start, so this tests whether
        // the text begins with "force" and picks the reader.
        const bool force = std::string(c.text).rfind("force", 0) == 0;
        oxCForce f;
        oxCDeflector d;
        const bool ok = force
                            ? oxanimtest::readBlockText(f, oxID_FORCE, c.text, nullptr, &error)
                            : oxanimtest::readBlockText(d, oxID_DEFLECTOR, c.text, nullptr, &error);
        EXPECT_FALSE(ok) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // Under a tolerant level the bad entry is skipped and the rest is read.
    oxCForce f;
    oxScriptError error = oxSCRIPTERROR_NONE;
    // The unknown entry has to be skipped together with its brackets, or the reader would lose its
    // place before strength. The bad type leaves the default, directional, in force.
    EXPECT_TRUE(oxanimtest::readBlockText(f, oxID_FORCE,
                                          "force ( bounce ( 1.0 ) type ( spot ) strength ( 7.0 ) )",
                                          nullptr, &error, oxSCRIPTLEVEL_NONE));
    EXPECT_EQ(f.getStrength(), 7.0f);
    EXPECT_EQ(f.getType(), OX_FORCE_DIRECTIONAL);
}

} // namespace
