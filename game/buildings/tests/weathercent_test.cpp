// The weather centre on the shipped weapon record: the shared charge, the strike points against
// an independent computation, the lightning's damage and the force generator's field, the
// lightning kept by the update and drawn by the render pass (and the game's draws the same drawn
// or not), the bombardment's landing (also across a save), the bombardment's splash radius for
// few and many shots, and the pulse.
#include "buildings/weathercent.h"

#include "buildings/effectcleanup.h"
#include "buildings/forcegenerator.h"
#include "buildings/tests/classworld.h"
#include "buildings/weatherlightning.h"
#include "catalogue/objinfo.h"
#include "players/orders.h"
#include "shell/jx.h"
#include "tests/support/gameclock.h"
#include "world/combat.h"
#include "world/shield.h"
#include "world/worldsync.h"

#include "oxnode.h"
#include "oxnodeiterator.h"
#include "oxrandom.h"
#include "oxrendercontext.h"
#include "oxscaler.h"
#include "recordingcontext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

class weatherCentres : public jxtest::classWorld {
  protected:
    void SetUp() override {
        classWorld::SetUp();
        plainModels({weatherCentre::kType, forcegenerator::kType, 221, 222, 223, 224});
        // The pulse marker: a scaler whose first child's scale is the pulse's radius.
        writeModel(weatherCentre::kPulseMarkerModel, "pulse.oxs", "pulseroot",
                   "scaler ( node ( name(\"pulse\") parent(\"pulseroot\") ) )\n"
                   "group ( node ( name(\"ring\") parent(\"pulse\") ) )\n");
        resetBombardmentSound();
        weapon = objectInfoTable[weatherCentre::kWeaponRecord];
        ASSERT_NE(weapon, nullptr);
    }
    // A finished centre of the owner (its pending GS_WORK taken by one update).
    weatherCentre* centreAt(player* owner, objpos at) {
        auto* c = build<weatherCentre>(owner, at);
        c->update();
        EXPECT_EQ(c->state, GS_WORK);
        return c;
    }
    jxtest::testSob* tankAt(player* owner, objpos at) {
        auto* t = unit(owner, kTank, at);
        t->health = t->maxHealth = 1000.0f;
        return t;
    }
    // Runs the centre until its strike ends (at most the frames given), a frame of the game
    // clock each update.
    void runStrike(weatherCentre* c, int frames) {
        for (int i = 0; i < frames && c->state != GS_WORK; ++i) {
            jxtest::stepGameClock(1);
            c->update();
        }
        if (c->state == GS_ATTACK)
            c->update();
    }
    void strike(weatherCentre* c, int mode, objpos at) {
        c->orders.append(orderPacket(ORDER_SWITCH_WEAPON, mode));
        c->executeOrder();
        c->beginStrike(at);
        c->update();
        EXPECT_EQ(c->state, GS_ATTACK);
    }
    // The shipped record has one shot of no fall time: the cases about several falling bodies
    // set their own (put back after the test).
    void tuneBombardment(int shots, int timeout) {
        objectInfo* r = weapon;
        const int oldShots = r->getNumShots(1), oldTimeout = r->getTimeout(1);
        tuning.undo.push_back([r, oldShots, oldTimeout] {
            r->setNumShots(oldShots, 1);
            r->setTimeout(oldTimeout, 1);
        });
        r->setNumShots(shots, 1);
        r->setTimeout(timeout, 1);
    }
    // The ends of the segments in the list, two a segment.
    static std::vector<oxCVector3d> endsOf(const oxCList<oxCVector3d>& list) {
        std::vector<oxCVector3d> ends;
        for (int i = 0; i < list.count; ++i)
            ends.push_back(list[i]);
        return ends;
    }
    static bool same(const oxCVector3d& a, const oxCVector3d& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
    objectInfo* weapon = nullptr;
};

TEST_F(weatherCentres, FiringOneCentreRestartsEveryFinishedCentresChargeAndANewOneJoinsIt) {
    jxtest::fixedStepGameClock();
    weatherCentre* a = centreAt(human, objpos(10.5f, 0, 10.5f));
    EXPECT_EQ(a->getChargeTimeLeft(), weatherCentre::kChargeTime);
    jxtest::stepGameClock(100);
    weatherCentre* b = centreAt(human, objpos(20.5f, 0, 10.5f));
    const int64_t left = a->getChargeTimeLeft();
    EXPECT_LT(left, weatherCentre::kChargeTime);
    EXPECT_EQ(b->getChargeTimeLeft(), left) << "the new centre joins the running countdown";
    auto* other = centreAt(computer, objpos(40.5f, 0, 40.5f));
    const int64_t othersLeft = other->getChargeTimeLeft();

    a->beginStrike(objpos(30, 0, 30));
    EXPECT_EQ(a->getChargeTimeLeft(), weatherCentre::kChargeTime);
    EXPECT_EQ(b->getChargeTimeLeft(), weatherCentre::kChargeTime);
    EXPECT_EQ(other->getChargeTimeLeft(), othersLeft) << "another player's centre";
    EXPECT_EQ(a->pendingState, GS_ATTACK);
}

// The points of a strike on empty ground, drawn again from a copy of the game's generator.
TEST_F(weatherCentres, AStrikeOnEmptyGroundDrawsItsPointsWithinHalfTheDamageRadius) {
    weatherCentre* c = centreAt(human, objpos(10.5f, 0, 10.5f));
    c->targetPosition = objpos(40, 0, 40);
    const int n = std::clamp(weapon->getNumShots(0), 1, weatherCentre::kMaxPoints);
    const float r = weapon->getShotDamageRadius(0) * 0.5f;
    oxCRandom reference = gameRandom;
    c->chooseStrikePoints(false);

    std::vector<oxCVector3d> points(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        reference.get(float(n - 1)); // no object found: every index is a ground point
        const float d = reference.get(r);
        const float a = reference.get(360.0f) * 3.14159265f / 180.0f;
        points[size_t(i)] = oxCVector3d(40.0f + std::sin(a) * d, 0.0f, 40.0f + std::cos(a) * d);
    }
    for (int i = 0; i + 1 < n; ++i) {
        if (reference.get(2.0f) < 1.0f)
            continue;
        const int j = std::min(int(reference.get(float(n - 1))), n - 1);
        std::swap(points[size_t(i)], points[size_t(j)]);
    }
    EXPECT_EQ(gameRandom.getSeed(), reference.getSeed());
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(c->strikePoints[i].x, points[size_t(i)].x);
        EXPECT_FLOAT_EQ(c->strikePoints[i].z, points[size_t(i)].z);
        EXPECT_EQ(c->strikeTargets[i], 0);
        const float dx = c->strikePoints[i].x - 40.0f, dz = c->strikePoints[i].z - 40.0f;
        EXPECT_LE(std::sqrt(dx * dx + dz * dz), r + 1e-3f);
    }
    EXPECT_TRUE(c->strikeActive);
    EXPECT_EQ(c->strikeTimer.getDuration(), int64_t(n) * 100 + 4000);
}

TEST_F(weatherCentres, LightningHurtsAndStunsTheTankItStrikesUnlessAFieldIsUpNearIt) {
    for (bool shielded : {false, true}) {
        SCOPED_TRACE(shielded ? "a field up nearby" : "no field");
        jxtest::fixedStepGameClock();
        weatherCentre* c = centreAt(human, objpos(10.5f, 0, 10.5f));
        jxtest::testSob* tank = tankAt(computer, objpos(40.5f, 0, 40.5f));
        forcegenerator* generator = nullptr;
        if (shielded) {
            generator = build<forcegenerator>(computer, objpos(45.5f, 0, 40.5f));
            generator->update();
            ASSERT_NE(generator->shield, nullptr);
            generator->shield->setActive(true);
        }
        strike(c, weatherCentre::kLightning, objpos(40.5f, 0, 40.5f));
        EXPECT_TRUE(c->strikeActive);
        EXPECT_EQ(c->strikeTargets[0] != 0 || c->strikeTargets[1] != 0, true)
            << "the tank is among the points";
        runStrike(c, 2000);
        EXPECT_EQ(c->state, GS_WORK);
        EXPECT_EQ(c->strikeMode, weatherCentre::kIdle);
        if (shielded) {
            EXPECT_FLOAT_EQ(tank->health, 1000.0f);
            EXPECT_EQ(tank->getStun(), nullptr);
        } else {
            EXPECT_LT(tank->health, 1000.0f);
            EXPECT_NE(tank->getStun(), nullptr);
        }
        tank->health = 1000.0f;
        if (generator)
            generator->shield->setActive(false);
        c->pendingState = GS_DIE;
        tank->pendingState = GS_DIE;
        if (generator)
            generator->pendingState = GS_DIE;
    }
}

// Nothing of the lightning is drawn in the update (the render context takes triangles only in a
// batch of the render pass); the render pass draws what the last update kept: the three older
// passes' segments fading (oldest first at 60, then 128 and 192), then the bolts of the update
// as lines, each run in a batch of its own.
TEST_F(weatherCentres, TheUpdateKeepsTheLightningAndTheRenderPassDrawsIt) {
    jxtest::fixedStepGameClock();
    weatherCentre* c = centreAt(human, objpos(10.5f, 0, 10.5f));
    oxtest::CallLog& log = context()->log();
    // The segments each update drew: the newest list after it.
    std::vector<std::vector<oxCVector3d>> passes;
    for (int update = 0; update < 4; ++update) {
        SCOPED_TRACE(update);
        log.clear();
        if (update == 0) {
            strike(c, weatherCentre::kLightning, objpos(40.5f, 0, 40.5f));
        } else {
            jxtest::stepGameClock(1);
            c->update();
        }
        EXPECT_EQ(log.count("addTriangle3d"), 0u) << "the update draws nothing";
        EXPECT_EQ(log.count("beginTriangles3d"), 0u);
        EXPECT_TRUE(log.problems().empty()) << log.problems().front();
        ASSERT_GT(c->newestSegments.count, 0) << "the first bolt lives through these updates";
        passes.push_back(endsOf(c->newestSegments));
    }
    const std::vector<lightningRun>* kept = weatherLightning::keptBy(c);
    ASSERT_NE(kept, nullptr);
    const oxCColour colours[4] = {oxCColour(100, 100, 255, 60), oxCColour(100, 100, 255, 128),
                                  oxCColour(100, 100, 255, 192), oxCColour(0, 0, 255, 255)};
    ASSERT_EQ(kept->size(), 4u);
    for (size_t run = 0; run < 4; ++run)
        EXPECT_EQ((*kept)[run].colour.getARGB(), colours[run].getARGB()) << run;

    log.clear();
    drawWeatherLightning();
    EXPECT_TRUE(log.problems().empty()) << log.problems().front();
    const std::vector<const oxtest::Call*> drawn = log.all("addTriangle3d");
    const oxCColour white(255, 255, 255, 255);
    const oxCColour bolt(230, 230, 255, 255);
    size_t next = 0;
    for (size_t pass = 0; pass < 4; ++pass) {
        SCOPED_TRACE(pass);
        const std::vector<oxCVector3d>& ends = passes[pass];
        for (size_t i = 0; i + 1 < ends.size(); i += 2, ++next) {
            ASSERT_LT(next, drawn.size());
            const std::vector<oxCVertex>& v = drawn[next]->vertices;
            ASSERT_EQ(v.size(), 3u);
            EXPECT_TRUE(same(v[0].getCoords(), ends[i]));
            EXPECT_TRUE(same(v[2].getCoords(), ends[i + 1]));
            if (pass == 3) {
                // A line: the last two corners are one point; all three in the bolt's colour.
                EXPECT_TRUE(same(v[1].getCoords(), ends[i + 1]));
                for (const oxCVertex& corner : v)
                    EXPECT_EQ(corner.getColour().getARGB(), bolt.getARGB());
                continue;
            }
            // A thin triangle: the middle corner beside the start, in the material's colour.
            const oxCVector3d a = v[0].getCoords(), side = v[1].getCoords();
            EXPECT_EQ(side.y, a.y);
            EXPECT_LE(std::fabs(side.x - a.x), 0.1f + 1e-5f);
            EXPECT_LE(std::fabs(side.z - a.z), 0.1f + 1e-5f);
            EXPECT_EQ(v[0].getColour().getARGB(), white.getARGB());
            EXPECT_EQ(v[1].getColour().getARGB(), colours[pass].getARGB());
            EXPECT_EQ(v[2].getColour().getARGB(), white.getARGB());
        }
    }
    EXPECT_EQ(next, drawn.size());
    // Each pass in a batch of its own, opened after its material was selected.
    std::vector<size_t> batches, wanted;
    bool open = false, selected = false;
    for (const oxtest::Call& call : log.calls()) {
        if (call.op == "selectMaterial")
            selected = true;
        if (call.op == "beginTriangles3d") {
            EXPECT_TRUE(selected) << "a material before batch " << batches.size();
            batches.push_back(0);
            open = true;
            selected = false;
        } else if (call.op == "endTriangles3d") {
            open = false;
        } else if (call.op == "addTriangle3d") {
            EXPECT_TRUE(open) << "a triangle outside a batch";
            if (!batches.empty())
                ++batches.back();
        }
    }
    for (const std::vector<oxCVector3d>& ends : passes)
        wanted.push_back(ends.size() / 2);
    EXPECT_EQ(batches, wanted);
    EXPECT_FALSE(open);
    c->pendingState = GS_DIE;
}

// The game's draws, the struck tank and the world checksum come out alike, update by update,
// whether the render pass draws the lightning after each update or the engine has no render
// context at all.
TEST_F(weatherCentres, TheGameDrawsTheSameWhetherTheLightningIsDrawnOrNot) {
    struct trace {
        std::vector<int> seeds;
        std::vector<float> health;
        std::vector<uint32_t> checksums;
        size_t triangles = 0;
    };
    auto play = [this](bool drawn) {
        trace t;
        jxtest::fixedStepGameClock();
        gameRandom.setSeed(4321);
        weatherCentre* c = centreAt(human, objpos(10.5f, 0, 10.5f));
        jxtest::testSob* tank = tankAt(computer, objpos(40.5f, 0, 40.5f));
        oxCRenderContext* rc = engine->context;
        if (!drawn)
            engine->context = nullptr;
        for (int frame = 0; frame < 2000 && (frame == 0 || c->state == GS_ATTACK); ++frame) {
            if (frame == 0) {
                strike(c, weatherCentre::kLightning, objpos(40.5f, 0, 40.5f));
            } else {
                jxtest::stepGameClock(1);
                c->update();
            }
            t.seeds.push_back(gameRandom.getSeed());
            t.health.push_back(tank->health);
            t.checksums.push_back(computeWorldCrc());
            if (drawn) {
                context()->log().clear();
                drawWeatherLightning();
                t.triangles += context()->log().count("addTriangle3d");
            }
        }
        engine->context = rc;
        EXPECT_EQ(c->state, GS_WORK);
        theObjectHandler->deleteObject(c);
        theObjectHandler->deleteObject(tank);
        return t;
    };
    const trace drawn = play(true);
    const trace blind = play(false);
    EXPECT_GT(drawn.triangles, 0u);
    EXPECT_EQ(blind.triangles, 0u);
    ASSERT_GT(drawn.seeds.size(), 10u);
    EXPECT_LT(drawn.health.back(), 1000.0f) << "the lightning struck the tank";
    EXPECT_EQ(drawn.seeds, blind.seeds);
    EXPECT_EQ(drawn.health, blind.health);
    EXPECT_EQ(drawn.checksums, blind.checksums);
}

// What an update kept is forgotten when the strike ends, at the level's clean-up, when the
// centre goes, and across a save (nothing of it is saved): the render pass then draws nothing.
TEST_F(weatherCentres, TheKeptLightningGoesWithTheStrikeTheLevelAndTheCentre) {
    enum way { kStrikeEnds, kCleanUp, kCentreGoes, kSaveAndLoad };
    for (way w : {kStrikeEnds, kCleanUp, kCentreGoes, kSaveAndLoad}) {
        SCOPED_TRACE(int(w));
        jxtest::fixedStepGameClock();
        weatherCentre* c = centreAt(human, objpos(10.5f, 0, 10.5f));
        strike(c, weatherCentre::kLightning, objpos(40.5f, 0, 40.5f));
        jxtest::stepGameClock(1);
        c->update();
        ASSERT_NE(weatherLightning::keptBy(c), nullptr);
        ASSERT_EQ(weatherLightning::ownerCount(), 1);
        weatherCentre* left = c;
        switch (w) {
        case kStrikeEnds:
            runStrike(c, 2000);
            EXPECT_EQ(c->state, GS_WORK);
            break;
        case kCleanUp:
            resetEffectVisuals();
            break;
        case kCentreGoes:
            theObjectHandler->deleteObject(c);
            left = nullptr;
            break;
        case kSaveAndLoad:
            left = reload<weatherCentre>();
            ASSERT_NE(left, nullptr);
            EXPECT_TRUE(left->strikeActive) << "the strike goes on after the load";
            break;
        }
        EXPECT_EQ(weatherLightning::ownerCount(), 0);
        context()->log().clear();
        drawWeatherLightning();
        EXPECT_EQ(context()->log().count("beginTriangles3d"), 0u);
        EXPECT_EQ(context()->log().count("addTriangle3d"), 0u);
        if (left)
            theObjectHandler->deleteObject(left);
    }
}

// Each body lands once, after its fall, and deals its splash once; across a save the bodies
// that landed stay gone and those still falling land as before.
TEST_F(weatherCentres, BombardmentBodiesLandOnceEvenAcrossASave) {
    tuneBombardment(8, 20);
    jxtest::fixedStepGameClock();
    weatherCentre* c = centreAt(human, objpos(10.5f, 0, 10.5f));
    strike(c, weatherCentre::kBombardment, objpos(40.5f, 0, 40.5f));
    const int n = c->pointCount(weatherCentre::kBombardmentWeapon);
    const int64_t fall = int64_t(weapon->getTimeout(1)) * 100;
    for (int i = 0; i < n; ++i)
        ASSERT_NE(c->strikeNodes[i], nullptr) << i;
    // Halfway through the shots' starts.
    while (c->strikeTimer.getElapsed() < fall + (fall / n) * (n / 2)) {
        jxtest::stepGameClock(1);
        c->update();
    }
    int landed = 0;
    for (int i = 0; i < n; ++i)
        landed += c->strikeNodes[i] == nullptr;
    EXPECT_GT(landed, 0);
    EXPECT_LT(landed, n);
    EXPECT_EQ(int(trailHolders().count), landed);

    weatherCentre* loaded = reload<weatherCentre>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->strikeActive);
    int falling = 0;
    for (int i = 0; i < n; ++i)
        falling += loaded->strikeNodes[i] != nullptr;
    EXPECT_EQ(falling, n - landed) << "the landed bodies are not made again";
    const int before = int(trailHolders().count);
    runStrike(loaded, 4000);
    EXPECT_EQ(loaded->state, GS_WORK);
    EXPECT_EQ(int(trailHolders().count) - before, n - landed);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(loaded->strikeNodes[i], nullptr) << i;
}

TEST_F(weatherCentres, TheSplashRadiusStaysFiniteForFewAndManyShots) {
    const float radius = weapon->getShotDamageRadius(1);
    const struct {
        int shots;
        int points;
        float landing;
    } cases[] = {{4, 4, radius}, {8, 8, radius}, {200, 128, radius / 16.0f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.shots);
        tuneBombardment(k.shots, weapon->getTimeout(1));
        jxtest::fixedStepGameClock();
        weatherCentre* c = centreAt(human, objpos(10.5f, 0, 10.5f));
        strike(c, weatherCentre::kBombardment, objpos(40.5f, 0, 40.5f));
        EXPECT_EQ(c->pointCount(1), k.points);
        EXPECT_FLOAT_EQ(c->landingRadius(), k.landing);
        runStrike(c, 4000);
        EXPECT_EQ(c->state, GS_WORK);
        for (int i = 0; i < weatherCentre::kMaxPoints; ++i)
            EXPECT_EQ(c->strikeNodes[i], nullptr) << i;
        c->pendingState = GS_DIE;
    }
}

TEST_F(weatherCentres, ThePulseWaitsForTheChargeThenHurtsWhatIsInRangeOnce) {
    jxtest::fixedStepGameClock();
    weatherCentre* c = centreAt(human, objpos(30.5f, 0, 30.5f));
    jxtest::testSob* near = tankAt(computer, objpos(32.5f, 0, 30.5f));
    jxtest::testSob* far = tankAt(computer, objpos(60.5f, 0, 60.5f));
    ASSERT_NE(c->pulseMarker, nullptr);
    oxCNodeIterator walk;
    walk.setRootNode(c->pulseMarker);
    auto* marker = dynamic_cast<oxCScaler*>(walk.findFirst(OX_NODE_TYPE_SCALER));
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(c->pulseMarker->getOption(OX_NODE_HIDDEN));

    // With the charge running the order goes and nothing happens.
    c->orders.append(orderPacket(ORDER_SWITCH_WEAPON, 2));
    c->executeOrder();
    EXPECT_EQ(c->orders.head, nullptr);
    EXPECT_TRUE(c->pulseMarker->getOption(OX_NODE_HIDDEN));
    EXPECT_EQ(c->getStun(), nullptr);

    c->chargeTimer.start(0);
    c->orders.append(orderPacket(ORDER_SWITCH_WEAPON, 2));
    c->executeOrder();
    EXPECT_EQ(c->orders.head, nullptr);
    EXPECT_FALSE(c->pulseMarker->getOption(OX_NODE_HIDDEN));
    EXPECT_EQ(marker->getMode(), oxANIMATOR_PLAYONCE);
    EXPECT_NE(c->getStun(), nullptr) << "the centre stuns itself";
    EXPECT_EQ(c->getChargeTimeLeft(), weatherCentre::kChargeTime);

    // The ring has grown over the near tank.
    marker->getFirstChild()->setScale(oxCVector3d(5.0f, 5.0f, 5.0f), OX_TRANSFORM_SET);
    c->workState();
    const float hurt = near->health;
    EXPECT_LT(hurt, 1000.0f);
    EXPECT_NE(near->getStun(), nullptr);
    EXPECT_FLOAT_EQ(far->health, 1000.0f);
    c->workState();
    EXPECT_FLOAT_EQ(near->health, hurt) << "a stunned object is skipped";
}

TEST_F(weatherCentres, TheChoiceOfStrikeComesFromTheWeaponOrder) {
    weatherCentre* c = centreAt(human, objpos(30.5f, 0, 30.5f));
    for (int mode : {weatherCentre::kBombardment, weatherCentre::kLightning}) {
        c->orders.append(orderPacket(ORDER_SWITCH_WEAPON, mode));
        c->executeOrder();
        EXPECT_EQ(c->combat->getWeaponMount(0), mode);
        orderPacket attack(ORDER_ATTACK);
        attack.setFloat(0, 12.0f);
        attack.setFloat(1, 0.0f);
        attack.setFloat(2, 14.0f);
        c->orders.append(attack);
        c->executeOrder();
        EXPECT_EQ(c->strikeMode, mode);
        EXPECT_FLOAT_EQ(c->targetPosition.x, 12.0f);
        EXPECT_FLOAT_EQ(c->targetPosition.z, 14.0f);
        EXPECT_EQ(c->pendingState, GS_ATTACK);
        EXPECT_EQ(c->orders.head->packet.type, ORDER_ATTACK) << "the strike keeps its order";
        c->orders.nextOrder(0);
    }
}

} // namespace
