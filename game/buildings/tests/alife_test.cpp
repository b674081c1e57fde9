// The wildlife: spawning from level names, visitors at a home point, blasts and disturbances,
// roaming limits, water, the nearest creature, the gameplay draws and the saved form.
#include "buildings/alife.h"
#include "buildings/tests/classworld.h"
#include "shell/c3dengine.h"
#include "shell/jx.h"
#include "shell/modelcache.h"
#include "tests/support/gameclock.h"

#include "oxanimator.h"
#include "oxfile.h"
#include "oxmorph.h"
#include "oxrandom.h"
#include "poArchive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// The first model slot of the creatures: kind k wears the model of slot kFirstModel + k.
constexpr int kFirstModel = 319;

class wildlife : public jxtest::classWorld {
  protected:
    void SetUp() override {
        classWorld::SetUp();
        qALife::deleteAll();
        qALife::resetAll();
        jxtest::fixedStepGameClock(); // the same frames in every run
    }
    void TearDown() override {
        qALife::deleteAll();
        classWorld::TearDown();
    }
    // The frame's clock, then every creature.
    static void frames(int n) {
        for (int i = 0; i < n; ++i) {
            jxtest::stepGameClock(1);
            qALife::updateAll();
        }
    }
    static std::vector<qALife*> all() {
        std::vector<qALife*> out;
        for (int32_t i = 0; i < qALife::count(); ++i)
            out.push_back(qALife::at(i));
        return out;
    }
};

TEST_F(wildlife, ANameOfTenCharactersSpawnsItsKindAndCount) {
    struct Case {
        const char* name;
        int kind; // of every creature made
        int made;
        int points; // spawn points added
    } cases[] = {
        {"alife00_02", 1, 2, 1}, {"alife01_01", 2, 1, 1},  {"alife04_03", 5, 3, 1},
        {"alife02_01", 3, 1, 1}, {"alife07_01", 8, 1, 1},  {"alife09_01", 0, 0, 1},
        {"alife4_3", 0, 0, 0},   {"alife00_002", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qALife::deleteAll();
        qALife::createByName(c.name, objpos(20, 0, 20));
        EXPECT_EQ(qALife::count(), c.made);
        EXPECT_EQ(qALife::spawnPointCount(), c.points);
        for (qALife* a : all()) {
            EXPECT_EQ(a->kind, c.kind);
            EXPECT_LE(a->position.distanceSquaredXZ(objpos(20, 0, 20)), 4.0f);
            EXPECT_EQ(a->home.x, a->position.x);
        }
    }
    qALife::deleteAll();
    qALife::createByName("alife00_01", objpos(20, 0, 20));
    qALife::createByName("alife02_01", objpos(30, 0, 30));
    qALife::createByName("alife03_01", objpos(40, 0, 40));
    qALife::createByName("alife04_01", objpos(10, 0, 10));
    qALife::createByName("alife06_01", objpos(12, 0, 10));
    const std::vector<qALife*> a = all();
    ASSERT_EQ(a.size(), 5u);
    EXPECT_NE(dynamic_cast<dinoA*>(a[0]), nullptr);
    EXPECT_NE(dynamic_cast<birdA*>(a[1]), nullptr);
    EXPECT_NE(dynamic_cast<birdB*>(a[2]), nullptr);
    EXPECT_NE(dynamic_cast<dillo*>(a[3]), nullptr);
    EXPECT_NE(dynamic_cast<yeti*>(a[4]), nullptr);
    EXPECT_FALSE(a[1]->onGround);
    EXPECT_FLOAT_EQ(static_cast<birdB*>(a[2])->flightHeight, 8.0f);
    EXPECT_EQ(static_cast<birdB*>(a[2])->circleDirection, 1);
}

TEST_F(wildlife, TheNearestCreatureByKindAndWalking) {
    EXPECT_EQ(findNearestCreature(objpos(0, 0, 0), 0, false), nullptr);
    auto* bird = new birdA(objpos(20, 0, 20));
    auto* nearDillo = new dillo(objpos(23, 0, 20));
    auto* dino = new dinoA(1, objpos(21, 0, 20));
    struct Case {
        int kind;
        bool walkersOnly;
        qALife* expected;
    } cases[] = {{0, false, bird},
                 {0, true, dino},
                 {5, false, nearDillo},
                 {3, true, nullptr},
                 {7, false, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(findNearestCreature(objpos(19.5f, 0, 20), c.kind, c.walkersOnly), c.expected)
            << c.kind << " " << c.walkersOnly;
    // Nothing counts from 9.998e7 (squared) away.
    EXPECT_EQ(findNearestCreature(objpos(20 + 2e4f, 0, 20), 0, false), nullptr);
}

TEST_F(wildlife, AUnitAtTheHomePointSendsOnlyTheRunnersNearItAway) {
    qALife::createByName("alife00_01", objpos(20, 0, 20));
    qALife::createByName("alife04_01", objpos(20, 0, 20));
    qALife::createByName("alife00_01", objpos(50, 0, 50));
    frames(3);
    for (qALife* a : all())
        EXPECT_EQ(a->mode, qALife::MODE_ROAM);
    unit(computer, 10, objpos(21, 0, 20));
    frames(4); // once round the three spawn points, and the flight begins
    const std::vector<qALife*> a = all();
    EXPECT_EQ(a[0]->mode, qALife::MODE_FLEE);
    EXPECT_EQ(a[0]->state, qALife::STATE_RUN);
    EXPECT_EQ(a[0]->modeDuration, 10000);
    EXPECT_EQ(a[1]->mode, qALife::MODE_ROAM) << "a dillo ignores visitors";
    EXPECT_EQ(a[2]->mode, qALife::MODE_ROAM) << "far from the visited point";
}

TEST_F(wildlife, ABlastRemovesTheWalkersInReachAndNewDisturbancesScareTheRunners) {
    auto* walker = new dillo(objpos(20, 0, 20));
    auto* bird = new birdA(objpos(20, 6, 20));
    auto* farDillo = new dillo(objpos(24, 0, 20));
    frames(2);
    jxtest::stepGameClock(200); // well past the first 10 s
    scareCreaturesAt(objpos(20.5f, 0, 20), 4.0f);
    frames(1);
    const std::vector<qALife*> a = all();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0], bird);
    EXPECT_EQ(a[1], farDillo);
    (void)walker;
    EXPECT_EQ(qALife::lastDisturbance.x, 20.5f);

    // Two disturbances: by distance and time, as a table from the last recorded one.
    auto* runner = new dinoA(1, objpos(45, 0, 20));
    struct Case {
        objpos at;
        int afterMs;
        bool recorded;
    } cases[] = {
        {objpos(30.5f, 0, 20), 1000, false}, // 10 away within 3 s
        {objpos(45.5f, 0, 20), 4000, true},  // 25 away after 4 s: the dino near it flees
        {objpos(46, 0, 20), 9000, false},    // near it, not 10 s yet
        {objpos(46, 0, 20), 11000, true},    // 10 s on: anywhere
    };
    for (const Case& c : cases) {
        const int32_t before = qALife::lastDisturbanceTime;
        while (qALife::now() - before < c.afterMs)
            jxtest::stepGameClock(1);
        scareCreaturesAt(c.at, 0.0f);
        EXPECT_EQ(qALife::lastDisturbanceTime != before, c.recorded) << c.at.x << " " << c.afterMs;
    }
    EXPECT_EQ(runner->requestedMode, qALife::MODE_FLEE);
    EXPECT_NE(runner->requestedState, qALife::STATE_REMOVED) << "0.25 away: a radius of 0 is 0.25";
    scareCreaturesAt(objpos(45.2f, 0, 20), 0.0f);
    EXPECT_EQ(runner->requestedState, qALife::STATE_REMOVED);
}

TEST_F(wildlife, WalkersKeepToTheirRoamAndToLandBirdsFlyOver) {
    // A dino far from home turns straight toward it; a dillo has no limit.
    auto* dino = new dinoA(1, objpos(20, 0, 20));
    auto* free = new dillo(objpos(40, 0, 40));
    dino->position = objpos(31, 0, 20);
    dino->heading = 90.0f;
    free->position = objpos(52, 0, 40);
    free->heading = 90.0f;
    dino->state = free->state = qALife::STATE_WALK;
    jxtest::stepGameClock(1);
    dino->move();
    free->move();
    EXPECT_NEAR(dino->heading, direction::headingBetween(dino->position, dino->home), 1e-3f);
    EXPECT_NEAR(dino->heading, 270.0f, 0.5f);
    EXPECT_FLOAT_EQ(free->heading, 90.0f);
    EXPECT_GT(free->position.x, 52.0f);

    // Water ahead: the walker turns about on the spot; the bird goes on.
    for (int z = 0; z < kSide; ++z)
        cells[size_t(z) * kSide + 26] = attributeMap::kWater;
    auto* walker = new dillo(objpos(25.995f, 0, 30));
    auto* bird = new birdA(objpos(25.995f, 6, 32));
    walker->heading = bird->heading = 90.0f;
    walker->state = bird->state = qALife::STATE_WALK;
    walker->move();
    bird->move();
    EXPECT_FLOAT_EQ(walker->position.x, 25.995f);
    EXPECT_FLOAT_EQ(walker->heading, 270.0f);
    EXPECT_GT(bird->position.x, 26.0f);
    EXPECT_FLOAT_EQ(bird->heading, 90.0f);

    // The edge of the play area turns a walker about as well.
    auto* edge = new slug(objpos(63.999f, 0, 30));
    edge->heading = 90.0f;
    edge->state = qALife::STATE_WALK;
    edge->move();
    EXPECT_FLOAT_EQ(edge->heading, 270.0f);
    EXPECT_FLOAT_EQ(edge->position.x, 63.999f);
}

TEST_F(wildlife, TheDrawsFollowTheGameplayGeneratorInListOrder) {
    auto* dino = new dinoA(1, objpos(20, 0, 20));
    auto* small = new dillo(objpos(30, 0, 30));
    oxCRandom reference = gameRandom;
    // Frame 1: both request roam. Frame 2: both enter it, the dino first.
    frames(1);
    EXPECT_EQ(gameRandom.getSeed(), reference.getSeed()) << "no draw before a roam";
    frames(1);
    const auto turnOf = [](float f) { return f < 0.3f ? -30.0f : f < 0.7f ? 0.0f : 30.0f; };
    const int32_t dinoTime = int32_t(reference.get(2.0f, 4.0f) * 1000.0f);
    const float dinoTurn = turnOf(reference.get(0.0f, 1.0f));
    // Then the dino's roam test of this frame (pause), then the dillo's entry.
    const bool paused = reference.get(0.0f, 1.0f) < 0.01f;
    const int32_t smallTime = int32_t(reference.get(2.0f, 4.0f) * 1000.0f);
    const float smallTurn = turnOf(reference.get(0.0f, 1.0f));
    EXPECT_EQ(dino->modeDuration, dinoTime);
    EXPECT_EQ(small->modeDuration, smallTime);
    EXPECT_FLOAT_EQ(dino->pendingTurn + (dinoTurn > 0   ? 2.0f
                                         : dinoTurn < 0 ? -2.0f
                                                        : 0.0f),
                    dinoTurn);
    EXPECT_FLOAT_EQ(small->pendingTurn + (smallTurn > 0   ? 4.0f
                                          : smallTurn < 0 ? -4.0f
                                                          : 0.0f),
                    smallTurn)
        << "a running dillo turns twice a frame";
    EXPECT_EQ(dino->requestedState == qALife::STATE_PAUSE, paused);
    EXPECT_EQ(gameRandom.getSeed(), reference.getSeed());
}

// A creature's body (here the walker's morph) saved in the middle of a sequence played once over
// a time of its own, as a flying bird plays its wing beat, comes back with the blend position
// of its last update and plays on as the unbroken body: the same blend every frame, and the
// sequence ends (which ends the creature's wait for it) in the same frame.
TEST_F(wildlife, ABodySavedMidSequenceEndsItInTheSameFrame) {
    oxCFile::addPath((std::string(JX_STAGE_DIR) + "/GfxData/Common/oxModels").c_str());
    preloadRecord walker{kFirstModel + 1, {}};
    std::strncpy(walker.file, "walker.oxs", sizeof walker.file - 1);
    ASSERT_TRUE(engine->loadModelSlot(walker, true));
    qALife::createByName("alife00_01", objpos(20, 0, 20));
    ASSERT_EQ(qALife::count(), 1);
    auto* body = dynamic_cast<oxCMorph*>(qALife::at(0)->node);
    ASSERT_NE(body, nullptr);
    ASSERT_GT(body->getNumSequences(), 0);
    // The walker's first sequence loops over 2 s by its own account; it is played once over
    // 0.9 s.
    float now = 3.0f;
    oxCAnimator::setTime(now, true);
    body->setCurrentSequence(0);
    body->setDuration(0.9f);
    body->setPhase(0.0f);
    body->setMode(oxANIMATOR_PLAYONCE);
    const auto step = [&now] {
        now += 0.066f;
        oxCAnimator::setTime(now, false);
        auto* b = static_cast<oxCMorph*>(qALife::at(0)->node);
        b->update();
        return std::to_string(b->getAnimationTime()) + "/" + std::to_string(int(b->getMode()));
    };
    for (int i = 0; i < 5; ++i)
        step();
    const float blend = body->getAnimationTime();
    ASSERT_GT(blend, 0.0f);
    poCArchive out;
    out.openMemory();
    qALife::serializeAll(out, false);
    ASSERT_TRUE(out.close()) << out.getError();
    const std::vector<unsigned char> bytes = out.getBytes();
    const float savedAt = now;
    std::vector<std::string> unbroken;
    for (int i = 0; i < 20; ++i)
        unbroken.push_back(step());
    EXPECT_EQ(unbroken.back(),
              std::to_string(1.0f) + "/" + std::to_string(int(oxANIMATOR_FINISHED)))
        << "the unbroken body finished its sequence";

    qALife::deleteAll();
    // The objects are read before the clock is set to the saved time again.
    oxCAnimator::setTime(0.0f, true);
    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    qALife::serializeAll(in, true);
    ASSERT_TRUE(in.close()) << in.getError();
    ASSERT_EQ(qALife::count(), 1);
    auto* loaded = dynamic_cast<oxCMorph*>(qALife::at(0)->node);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getAnimationTime(), blend) << "the time read back before any update";
    now = savedAt;
    oxCAnimator::setTime(now, false);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(step(), unbroken[size_t(i)]) << "frame " << i << " after the load";
}

TEST_F(wildlife, ASaveMidRoamRunsOnAsTheUnbrokenRun) {
    qALife::createByName("alife00_02", objpos(20, 0, 20));
    qALife::createByName("alife02_01", objpos(30, 6, 30));
    qALife::createByName("alife04_02", objpos(40, 0, 40));
    qALife::createByName("alife07_01", objpos(25, 0, 40));
    frames(40);
    poCArchive out;
    out.openMemory();
    qALife::serializeAll(out, false);
    ASSERT_TRUE(out.close()) << out.getError();
    const std::vector<unsigned char> bytes = out.getBytes();
    const oxCRandom savedRandom = gameRandom;
    const int64_t savedTime = gameClock.getTime(), savedFrame = gameClock.getFrameTime();

    const auto trace = [] {
        std::string s;
        for (qALife* a : all())
            s += std::to_string(a->kind) + ":" + std::to_string(a->position.x) + "," +
                 std::to_string(a->position.y) + "," + std::to_string(a->position.z) + "/" +
                 std::to_string(a->heading) + "/" + std::to_string(a->mode) + " ";
        return s + std::to_string(qALife::spawnCheckIndex);
    };
    frames(200);
    const std::string unbroken = trace();

    qALife::deleteAll();
    gameRandom = savedRandom;
    jxtest::setGameClock(savedTime, savedFrame);
    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    qALife::serializeAll(in, true);
    ASSERT_TRUE(in.close()) << in.getError();
    EXPECT_EQ(qALife::count(), 6);
    EXPECT_EQ(qALife::spawnPointCount(), 4);
    frames(200);
    EXPECT_EQ(trace(), unbroken);

    // Counts beyond the data fail the load clearly.
    std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + 40);
    poCArchive bad;
    ASSERT_TRUE(bad.openMemory(cut.data(), cut.size()));
    qALife::serializeAll(bad, true);
    EXPECT_FALSE(bad.close());
}

} // namespace
