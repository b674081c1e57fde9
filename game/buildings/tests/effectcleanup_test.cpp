// The per-frame housekeeping over models the test writes: deferred returns, finished exploders,
// hit emitters and trail holders going back to the database, the scene reset, the selected
// unit's route display and order markers, and the rally line.
#include "buildings/effectcleanup.h"
#include "buildings/effectmodels.h"
#include "buildings/tests/classworld.h"
#include "players/orders.h"
#include "shell/attributemap.h"
#include "shell/modelcache.h"
#include "tests/support/effectmodelfiles.h"
#include "tests/support/gameclock.h"
#include "tests/support/testsob.h"
#include "world/apath.h"

#include "oxanimator.h"
#include "oxemitter.h"
#include "oxexploder.h"
#include "oxpath.h"
#include "oxscene.h"
#include "oxtrailgenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// Puts model instances into the cleanup's global lists, moves the animator clock or the unit's
// route, runs the end of a frame, and checks which nodes stayed and which went back to their pool.
// The fixture writes small model scripts and loads them into fixed slots before a test asks for an
// instance. The route tests give a selected tank a path and compare the display with it after each
// updateRouteDisplay(). The lists, the selection and the particle switch outlive a single test, so
// the teardown empties them.
constexpr int kMarkerSlot = 315;
constexpr int kBeamSlot = 287;
constexpr int kSpriteSlot = 90;
constexpr int kHolderSlot = 91;

std::string spriteModel(const char* root) {
    return jxtest::spriteModelScript(root);
}

// The trail generator hangs directly under the named group, so a test reaches it as the holder's
// first child. The root "holder" gives a child named "holder_trail".
std::string trailHolderModel(const char* root) {
    return std::string("scene ( )\ngroup ( node ( name(\"") + root +
           "\") parent(\"scene\") ) )\ntrailgen ( node ( name(\"" + root + "_trail\") parent(\"" +
           root + "\") ) )\n";
}

class housekeeping : public jxtest::classWorld {
  protected:
    void SetUp() override {
        classWorld::SetUp();
        jxtest::writeDeathExploders();
        oxtest::writeBytes("fx_tron.oxs", trailHolderModel("fx_tron"));
        oxtest::writeBytes("fx_los.oxs", jxtest::spriteModelScript("fx_los"));
        oxtest::writeBytes("fx_weapmin.oxs", jxtest::spriteModelScript("fx_weapmin"));
        oxtest::writeBytes("fx_weapmax.oxs", jxtest::spriteModelScript("fx_weapmax"));
        // Runs after the scripts above are written, since it loads the effect models from those
        // files.
        preloadEffectModels();
        writeModel(kMarkerSlot, "waypoint.oxs", "waypoint", "");
        writeModel(kBeamSlot, "beam.oxs", "beam", "");
        load(kSpriteSlot, "flash.oxs", spriteModel("flash"));
        load(kHolderSlot, "holder.oxs", trailHolderModel("holder"));
        // The land map has to stand before selectedWithRoute() builds a path on it.
        ASSERT_TRUE(attributeMap::routeManager.initMap(kSide, attributeMap::kLand));
        oxCAnimator::setTime(10.0f, true);
    }
    void TearDown() override {
        commandObj::selectionList.count = 0;
        oxCEmitter::particlesDisabled = false;
        // Empties the effect lists while the world still stands; the base class takes it down
        // afterwards.
        resetEffectVisuals();
        classWorld::TearDown();
    }
    void load(int slot, const char* file, const std::string& script) {
        oxtest::writeBytes(file, script);
        preloadRecord r{slot, {}};
        // The record starts zeroed and the last byte is left alone, so a name that is too long is
        // cut but still terminated.
        std::strncpy(r.file, file, sizeof r.file - 1);
        // A failed ASSERT leaves only this helper; the caller carries on with the slot not loaded.
        ASSERT_TRUE(engine->loadModelSlot(r, true)) << file;
    }
    oxCNode* instance(int slot) {
        return engine->createModel(0.0f, 0.0f, 0.0f, slot, oxCColour(0, 0, 0, 255));
    }
    // A node that went back to its model's pool is the next instance handed out.
    bool backInPool(oxCNode* node, int slot) {
        // Ask right after the return: another instance of the slot freed in between would be
        // handed out first. Deferral must be off too, or the probe freed below would wait in
        // deferredReturns() instead of going back to the pool.
        oxCNode* next = instance(slot);
        const bool same = next == node;
        engine->freeModel(next, 0);
        return same;
    }
    // A playing sprite whose run ends after a second of the clock.
    oxCNode* playingSprite() {
        oxCNode* sprite = instance(kSpriteSlot);
        oxCAnimator* animator = sprite->getAnimator();
        animator->setDuration(1.0f);
        animator->setMode(oxANIMATOR_PLAYONCE);
        return sprite;
    }
    static void endRun(oxCNode* node) {
        // Two seconds take the clock past the one-second run of playingSprite().
        oxCAnimator::setTime(oxCAnimator::getTime() + 2.0f, false);
        // The value is dropped; the call is there to make the animator work out its time at the
        // new clock.
        node->getAnimator()->getInterpolatedTime();
    }
    // A selected tank with a straight route of the duration to the end point.
    jxtest::testSob* selectedWithRoute(float duration, objpos to) {
        // The tank is added to the selection, not put in place of what is there, so a test that
        // calls this more than once empties the list first. The duration is set on the path node
        // because the display takes its number of lights and its speed from it.
        jxtest::testSob* tank = unit(human, kTank, objpos(10, 0, 10));
        tank->path = new apath(tank->position, to, tank->routeVehicle);
        tank->path->getPathNode()->setDuration(duration);
        commandObj::selectionList.add(uint32_t(tank->handleRecord.handle));
        return tank;
    }
};

TEST_F(housekeeping, ANodeReturnedDuringTheSceneUpdateGoesBackOnlyAtTheEndOfTheFrame) {
    oxCNode* node = instance(kMarkerSlot);
    ASSERT_NE(node, nullptr);
    setDeferModelFrees(true);
    engine->freeModel(node, 0);
    // Switching deferral off does not flush the list: the node waits there until
    // endFrameEffectCleanup(). It has to be off before backInPool() frees its probe.
    setDeferModelFrees(false);
    ASSERT_EQ(deferredReturns().count, 1);
    EXPECT_EQ(deferredReturns()[0], node);
    EXPECT_FALSE(node->getOption(OX_NODE_HIDDEN)) << "still in the scene during the frame";
    endFrameEffectCleanup();
    EXPECT_EQ(deferredReturns().count, 0);
    EXPECT_TRUE(node->getOption(OX_NODE_HIDDEN));
    EXPECT_TRUE(backInPool(node, kMarkerSlot));
}

TEST_F(housekeeping, AnExploderGoesBackOnceItWentOffItsFragmentsSettledAndItsEffectEnded) {
    const int slot = getEffectModelIndex(169);
    ASSERT_GT(slot, 0);
    // Not yet gone off.
    oxCNode* waiting = createEffectModel(169);
    ASSERT_NE(waiting, nullptr);
    explodersInFlight().add(waiting);
    endFrameEffectCleanup();
    ASSERT_EQ(explodersInFlight().count, 1);

    // Gone off without debris, but its sprite still plays; then the sprite ends.
    explodersInFlight().count = 0;
    auto* settled = dynamic_cast<oxCExploder*>(createEffectModel(169));
    ASSERT_NE(settled, nullptr);
    // The flag is set by hand and no explosion runs, so there are no fragments to wait for and the
    // sprite child alone keeps the exploder in the list.
    settled->setFlag(OX_EXPLODER_EXPLODED);
    oxCNode* sprite = oxCNode::createNode(OX_NODE_TYPE_SPRITE);
    settled->addChild(sprite);
    sprite->getAnimator()->setDuration(1.0f);
    sprite->getAnimator()->setMode(oxANIMATOR_PLAYONCE);
    explodersInFlight().add(settled);
    endFrameEffectCleanup();
    EXPECT_EQ(explodersInFlight().count, 1) << "its effect still plays";
    // The sprite is taken away, not played out. It is unlinked before the delete so that the
    // exploder keeps no pointer to it.
    sprite->unlink();
    delete sprite;
    endFrameEffectCleanup();
    EXPECT_EQ(explodersInFlight().count, 0);
    EXPECT_TRUE(settled->getOption(OX_NODE_HIDDEN));
}

TEST_F(housekeeping, HitEmittersGoBackWhenFinishedAndAtOnceWithParticlesOff) {
    const struct {
        bool particlesOff;
        bool finished;
        bool returned;
    } cases[] = {{false, false, false}, {false, true, true}, {true, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.particlesOff) + " " + std::to_string(c.finished));
        oxCEmitter::particlesDisabled = c.particlesOff;
        oxCNode* hit = playingSprite();
        startEffect(hit);
        if (c.finished)
            endRun(hit);
        endFrameEffectCleanup();
        EXPECT_EQ(hitEmittersInFlight().count, c.returned ? 0 : 1);
        if (c.returned)
            EXPECT_TRUE(backInPool(hit, kSpriteSlot));
        // The first row leaves its sprite in the list; without this the next row would count it as
        // well.
        hitEmittersInFlight().count = 0;
    }
}

TEST_F(housekeeping, ATrailHolderStaysWhileItsTrailDrawsAndANullHolderIsIgnored) {
    registerTrailHolder(nullptr);
    EXPECT_EQ(trailHolders().count, 0);

    oxCNode* holder = instance(kHolderSlot);
    ASSERT_NE(holder, nullptr);
    auto* trail = dynamic_cast<oxCTrailGenerator*>(holder->getFirstChild());
    ASSERT_NE(trail, nullptr);
    // The four steps take 0.4 seconds in all, well under the lifetime of 5, so no sample has run
    // out when the holder is registered.
    trail->setSampleRate(100.0f);
    trail->setLifetime(5.0f);
    for (int i = 0; i < 4; ++i) {
        holder->setTranslation(oxCVector3d(float(i), 0.0f, 0.0f), OX_TRANSFORM_SET);
        oxCAnimator::setTime(oxCAnimator::getTime() + 0.1f, false);
        holder->update();
    }
    ASSERT_GT(trail->getActiveTrails(), 0);
    registerTrailHolder(holder);
    endFrameEffectCleanup();
    EXPECT_EQ(trailHolders().count, 1) << "its trail still draws";
    // The clock stands still between the two cleanups, so it is the emptied trail, not the passing
    // of time, that lets the holder go.
    trail->reset();
    endFrameEffectCleanup();
    EXPECT_EQ(trailHolders().count, 0);
    EXPECT_TRUE(backInPool(holder, kHolderSlot));
}

TEST_F(housekeeping, OrderMarkersStandAtTheQueuedOrdersTargetsAfterTheCurrentOne) {
    jxtest::testSob* target = unit(computer, kTank, objpos(40, 0, 40));
    const objpos centre = target->getGlobalCentre();
    // Builds an order whose first three payload words carry the bits of x, y and z. A handle other
    // than zero replaces the first word, as an attack names its target there. With handle 0 the
    // attack on a gone target keeps the bits of 7.0 in that word, which name no live object, and
    // its marker is expected at the place 7, 8.
    const auto packet = [](int type, float x, float y, float z, int32_t handle) {
        orderPacket p(type);
        std::memcpy(&p.payload[0], &x, sizeof x);
        std::memcpy(&p.payload[1], &y, sizeof y);
        std::memcpy(&p.payload[2], &z, sizeof z);
        if (handle)
            p.payload[0] = uint32_t(handle);
        return p;
    };
    struct Marker {
        float x, z, altitude;
    };
    // The first order of each row is the current one and gets no marker, so three moves give two:
    // at 3, 4 and at 5, 6. Moves stand 0.2 over the ground, attacks at 0. An attack on a live
    // target is marked at the target's centre and not at the zeros in its packet.
    const struct {
        const char* name;
        std::vector<orderPacket> orders;
        std::vector<Marker> markers;
    } cases[] = {
        {"a single order", {packet(ORDER_MOVE, 1, 0, 2, 0)}, {}},
        {"three moves",
         {packet(ORDER_MOVE, 1, 0, 2, 0), packet(ORDER_MOVE, 3, 0, 4, 0),
          packet(ORDER_MOVE, 5, 0, 6, 0)},
         {{3, 4, 0.2f}, {5, 6, 0.2f}}},
        {"an attack on a live target",
         {packet(ORDER_MOVE, 1, 0, 2, 0), packet(2, 0, 0, 0, target->handleRecord.handle)},
         {{centre.x, centre.z, 0.0f}}},
        {"an attack on a gone target",
         {packet(ORDER_MOVE, 1, 0, 2, 0), packet(3, 7, 0, 8, 0)},
         {{7, 8, 0.0f}}},
        {"orders without markers",
         {packet(ORDER_MOVE, 1, 0, 2, 0), packet(5, 9, 0, 9, 0), packet(ORDER_UPGRADE, 9, 0, 9, 0)},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        jxtest::testSob* tank = unit(human, kTank, objpos(10, 0, 10));
        for (const orderPacket& p : c.orders)
            tank->orders.append(p);
        // Tanks of earlier rows stay in the world, so the selection must hold the new one alone.
        commandObj::selectionList.count = 0;
        commandObj::selectionList.add(uint32_t(tank->handleRecord.handle));
        rebuildOrderMarkers();
        // Also shows that a rebuild replaces the old markers: those of the row before would make
        // the count too high.
        ASSERT_EQ(orderMarkers().count, int(c.markers.size()));
        for (size_t i = 0; i < c.markers.size(); ++i) {
            oxCNode* m = orderMarkers()[int(i)];
            EXPECT_FLOAT_EQ(m->getTranslation().x, c.markers[i].x) << i;
            EXPECT_FLOAT_EQ(m->getTranslation().z, c.markers[i].z) << i;
            EXPECT_FLOAT_EQ(m->getAltitude(), c.markers[i].altitude) << i;
        }
        tank->orders.clear();
    }
    // All types from 0 to 41 are tried. The seven listed share one marker model and the rest give
    // slot 0, which is no marker; type 5 is among the rest, as in the last row above.
    const std::vector<int> marked = {1, 2, 3, 4, 9, 15, 20};
    for (int type = 0; type < 42; ++type) {
        const bool has = std::find(marked.begin(), marked.end(), type) != marked.end();
        EXPECT_EQ(getOrderMarkerType(type), has ? kMarkerSlot : 0) << type;
    }
    // The markers live one frame: a selection gone takes them with it.
    commandObj::selectionList.count = 0;
    endFrameEffectCleanup();
    EXPECT_EQ(orderMarkers().count, 0);
}

TEST_F(housekeeping, TheRouteDisplayFollowsTheSelectedUnitsReadyRoute) {
    // The rows fit one light for every two seconds of the route, rounded down but at least one: 9
    // gives 4, 6 gives 3 and 1 still gives 1. Each row also ends at another x, so that each needs
    // a display of its own.
    const struct {
        float duration;
        int lights;
        float toX;
    } cases[] = {{1.0f, 1, 20.0f}, {6.0f, 3, 24.0f}, {9.0f, 4, 28.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        commandObj::selectionList.count = 0;
        jxtest::testSob* tank = selectedWithRoute(c.duration, objpos(c.toX, 0, 30));
        oxCPath* route = tank->path->getPathNode();
        ASSERT_NE(route, nullptr);
        ASSERT_TRUE(tank->path->isReady());
        updateRouteDisplay();
        oxCPath* shown = routeDisplayPath();
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->getNumWaypoints(), route->getNumWaypoints());
        for (int i = 0; i < route->getNumWaypoints(); ++i) {
            EXPECT_FLOAT_EQ(shown->getWaypointPosition(i).x, route->getWaypointPosition(i).x);
            EXPECT_FLOAT_EQ(shown->getWaypointPosition(i).z, route->getWaypointPosition(i).z);
            EXPECT_FLOAT_EQ(shown->getWaypointPosition(i).y, 0.5f) << "lifted over the ground";
        }
        EXPECT_EQ(shown->getNumChildren(), c.lights);
        // The phase spreads the lights evenly over the cycle. For the route of 6 seconds that is a
        // third each, and the display runs through in an eighth of the time, 0.75 seconds.
        EXPECT_FLOAT_EQ(shown->getPhase(), 1.0f / float(c.lights));
        EXPECT_FLOAT_EQ(shown->getDuration(), c.duration * 0.125f);
        EXPECT_EQ(shown->getMode(), oxANIMATOR_LOOPFORWARD);
        EXPECT_TRUE(shown->getFlag(OX_PATH_HIDE_LINES));
        EXPECT_FALSE(shown->getOption(OX_NODE_HIDDEN));
        oxCNode* marker = routeDestinationMarker();
        ASSERT_NE(marker, nullptr);
        EXPECT_FLOAT_EQ(marker->getTranslation().x, c.toX);
        EXPECT_FLOAT_EQ(marker->getTranslation().z, 30.0f);
        EXPECT_FLOAT_EQ(marker->getAltitude(), 0.2f);

        // The same route: the display stays.
        updateRouteDisplay();
        // The same pointer shows that the display was kept, not built again with equal waypoints.
        EXPECT_EQ(routeDisplayPath(), shown);
    }
}

TEST_F(housekeeping, ANewRouteReplacesTheDisplayAndWaitingForAPathHidesIt) {
    jxtest::testSob* tank = selectedWithRoute(4.0f, objpos(20, 0, 30));
    updateRouteDisplay();
    oxCPath* first = routeDisplayPath();
    ASSERT_NE(first, nullptr);

    // The unit waits for its next route: nothing shows.
    tank->state = GS_WAIT_FOR_PATH;
    // The tank still has its path; the state alone takes the display down. The old display is
    // hidden at once and moves to the retired slot, where it lives until the end of the frame.
    updateRouteDisplay();
    EXPECT_EQ(routeDisplayPath(), nullptr);
    EXPECT_EQ(retiredRouteDisplayPath(), first);
    EXPECT_TRUE(first->getOption(OX_NODE_HIDDEN));
    EXPECT_TRUE(routeDestinationMarker()->getOption(OX_NODE_HIDDEN));
    // Deletes the first display, so its pointer must not be used from here on.
    endFrameEffectCleanup();
    EXPECT_EQ(retiredRouteDisplayPath(), nullptr) << "deleted at the end of the frame";

    // The new route arrives with new ends: a new display.
    tank->state = 0;
    updateRouteDisplay();
    oxCPath* second = routeDisplayPath();
    ASSERT_NE(second, nullptr);
    // The old path is cancelled before its pointer is overwritten, and the new one needs its
    // duration set again.
    apath::cancel(tank->path);
    tank->path = new apath(tank->position, objpos(50, 0, 12), tank->routeVehicle);
    tank->path->getPathNode()->setDuration(4.0f);
    updateRouteDisplay();
    ASSERT_NE(routeDisplayPath(), nullptr);
    // The second display is retired but not yet deleted, so its address cannot have been reused
    // and unequal pointers do mean a new display.
    EXPECT_NE(routeDisplayPath(), second);
    EXPECT_EQ(retiredRouteDisplayPath(), second);
    EXPECT_FLOAT_EQ(routeDestinationMarker()->getTranslation().x, 50.0f);
    endFrameEffectCleanup();
    EXPECT_EQ(retiredRouteDisplayPath(), nullptr);

    // A building selected shows no route.
    commandObj::selectionList.count = 0;
    commandObj::selectionList.add(
        uint32_t(make(kPlainType, objpos(5, 0, 5), human)->handleRecord.handle));
    // The tank still has its route, but it is no longer selected, and the building in its place
    // has none to show.
    updateRouteDisplay();
    EXPECT_EQ(routeDisplayPath(), nullptr);
}

TEST_F(housekeeping, TheLightsAheadOfTheUnitLeaveTheirPrintsAndThoseBehindItGoOut) {
    // The route runs straight from x 10 to x 30 at z 10, so a print's x alone tells whether it is
    // ahead of the unit. Eight seconds give four lights.
    jxtest::testSob* tank = selectedWithRoute(8.0f, objpos(30, 0, 10));
    oxCPath* route = tank->path->getPathNode();
    // The unit drives its route once, evenly in time from its first waypoint to its last.
    route->setLinearTime();
    route->setMode(oxANIMATOR_PLAYONCE);
    updateRouteDisplay();
    oxCPath* shown = routeDisplayPath();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->getNumChildren(), 4);
    std::vector<oxCTrailGenerator*> lights;
    for (oxCNode* child = shown->getFirstChild(); child; child = child->getNext()) {
        ASSERT_EQ(child->getNodeType(), OX_NODE_TYPE_TRAILGEN);
        lights.push_back(static_cast<oxCTrailGenerator*>(child));
    }
    oxCScene* scene = engine->scene;
    // The first light leads the display's cycle by its phase (a quarter): the lights run at
    // 0.35, 0.6, 0.85 and 0.1 of the route; the unit has done half of it.
    route->setManualOverride(true, 0.5f);
    const float unitX = route->getInterpolatedPosition(0.5f).x;
    // Plays one frame, and the order matters: the clock moves on so that a trail can take a
    // sample, the display is set to its lead and updated so that the lights stand at their new
    // places, and only then does updateRouteDisplay() compare them with the unit.
    const auto frame = [&](float lead) {
        oxCAnimator::setTime(oxCAnimator::getTime() + 0.1f, false);
        shown->setManualOverride(true, lead);
        shown->update();
        updateRouteDisplay();
    };
    frame(0.1f);
    frame(0.12f);
    // At a lead of 0.14 the lights stand at 0.39, 0.64, 0.89 and 0.14. None has crossed the unit's
    // 0.5 or wrapped round during the three frames, so the second and third stay ahead throughout.
    frame(0.14f);
    ASSERT_EQ(routeDisplayPath(), shown) << "the same route keeps its display";
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        oxCTrailGenerator* light = lights[size_t(i)];
        const bool ahead = i == 1 || i == 2;
        EXPECT_EQ(light->getOption(OX_NODE_HIDDEN), !ahead);
        if (!ahead) {
            EXPECT_EQ(light->getActiveTrails(), 0) << "gone out behind the unit";
            continue;
        }
        ASSERT_GT(light->getActiveTrails(), 0) << "a light ahead leaves prints";
        // Every print is checked, not just the newest, since one left behind the unit would still
        // be drawn.
        for (int k = 0; k < light->getActiveTrails(); ++k) {
            const oxCVector3d at = light->getSample(k)->centre;
            EXPECT_GT(at.x, unitX) << "ahead of the unit";
            EXPECT_LE(at.x, 30.0f + 1e-3f);
            EXPECT_NEAR(at.z, 10.0f, 1e-3f) << "on the route";
        }
    }
    // The scene's trail pass draws the lights ahead and no other.
    EXPECT_GT(scene->getNumTrails(), 0);
    // The count alone does not tell whose trails are listed. Taking out the two lights ahead and
    // reaching zero shows that the scene held these and nothing else.
    scene->removeTrail(lights[1]);
    scene->removeTrail(lights[2]);
    EXPECT_EQ(scene->getNumTrails(), 0);

    // The unit passes the lights: every one goes out and leaves the trail pass.
    route->setManualOverride(true, 0.95f);
    // The lights are now at 0.41, 0.66, 0.91 and 0.16, all short of the unit's 0.95.
    frame(0.16f);
    for (oxCTrailGenerator* light : lights) {
        EXPECT_TRUE(light->getOption(OX_NODE_HIDDEN));
        EXPECT_EQ(light->getActiveTrails(), 0);
    }
    EXPECT_EQ(scene->getNumTrails(), 0);

    // The unit taken back to its start (a new run of the same route): they light up again.
    route->setManualOverride(true, 0.0f);
    // With the unit at 0 the lights at 0.43, 0.68, 0.93 and 0.18 are all ahead again. The display
    // was not rebuilt, so the same light nodes have to come back.
    frame(0.18f);
    for (oxCTrailGenerator* light : lights)
        EXPECT_FALSE(light->getOption(OX_NODE_HIDDEN));
}

TEST_F(housekeeping, TheRallyLineShowsFromTheBuildingToItsPointUntilTheNextGameUpdate) {
    EXPECT_EQ(rallyLineNode(), nullptr);
    // Hiding before any line was shown has no beam to work on and must simply do nothing.
    hideRallyLine();
    // The ends differ by 3, 0, 4, which makes a length of 5: hence the z scale of 2.5 and the
    // vector used for the angles below.
    showRallyLine(2.0f, 1.0f, 3.0f, 5.0f, 1.0f, 7.0f);
    oxCNode* beam = rallyLineNode();
    ASSERT_NE(beam, nullptr);
    EXPECT_FALSE(beam->getOption(OX_NODE_HIDDEN));
    EXPECT_FALSE(beam->getOption(OX_NODE_PICKABLE | OX_NODE_ON_GROUND | OX_NODE_ALIGN_TO_GROUND));
    EXPECT_FLOAT_EQ(beam->getScale().x, 0.2f);
    EXPECT_FLOAT_EQ(beam->getScale().y, 1.5f);
    EXPECT_FLOAT_EQ(beam->getScale().z, 2.5f) << "half the length";
    EXPECT_FLOAT_EQ(beam->getTranslation().x, 2.0f);
    EXPECT_FLOAT_EQ(beam->getTranslation().z, 3.0f);
    float pitch = 0.0f;
    float heading = 0.0f;
    oxCVector3d(3.0f, 0.0f, 4.0f).toAngles(pitch, heading);
    EXPECT_FLOAT_EQ(beam->getRotation().y, heading);
    EXPECT_FLOAT_EQ(beam->getRotation().x, pitch);
    hideRallyLine();
    EXPECT_TRUE(beam->getOption(OX_NODE_HIDDEN));
    // Another place and another length, so that the beam is shown to be moved and scaled, not made
    // anew.
    showRallyLine(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(rallyLineNode(), beam) << "one beam, made on first use";
    EXPECT_FALSE(beam->getOption(OX_NODE_HIDDEN));
}

TEST_F(housekeeping, TheSceneResetEmptiesEveryListAndRing) {
    jxtest::testSob* tank = selectedWithRoute(4.0f, objpos(20, 0, 30));
    // Two orders are needed for one marker, since the current order gets none.
    tank->orders.append(orderPacket(ORDER_MOVE));
    tank->orders.append(orderPacket(ORDER_MOVE));
    updateRouteDisplay();
    rebuildOrderMarkers();
    // Fills every list and display before the reset; the checks below on the path, the markers and
    // a ring make sure that finding them empty afterwards means something.
    showRangeRings(10.0f, 0.0f, 10.0f, 3.0f, 4.0f, 5.0f);
    deferModelFree(instance(kMarkerSlot));
    registerTrailHolder(instance(kHolderSlot));
    explodersInFlight().add(createEffectModel(169));
    startEffect(instance(kSpriteSlot));
    ASSERT_NE(routeDisplayPath(), nullptr);
    ASSERT_EQ(orderMarkers().count, 1);
    ASSERT_GT(rangeRing(1, 0).count, 0);

    // No end of frame follows, so the reset itself must empty the lists, including the deferred
    // returns and the retired display that endFrameEffectCleanup() would otherwise clear.
    resetEffectVisuals();
    EXPECT_EQ(deferredReturns().count, 0);
    EXPECT_EQ(trailHolders().count, 0);
    EXPECT_EQ(orderMarkers().count, 0);
    EXPECT_EQ(explodersInFlight().count, 0);
    EXPECT_EQ(hitEmittersInFlight().count, 0);
    for (int set = 0; set < 2; ++set)
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(rangeRing(set, r).count, 0) << set << r;
    EXPECT_EQ(routeDisplayPath(), nullptr);
    EXPECT_EQ(retiredRouteDisplayPath(), nullptr);
    EXPECT_EQ(routeDestinationMarker(), nullptr);
    EXPECT_FALSE(areModelFreesDeferred());
}

} // namespace
