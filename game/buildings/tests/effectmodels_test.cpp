// The effect-model table over models the test writes (the others fail to load), the death
// explosion of destroyed objects and the two sets of range rings.
#include "buildings/effectmodels.h"
#include "buildings/sharedtextures.h"
#include "buildings/tests/classworld.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "tests/support/effectmodelfiles.h"
#include "tests/support/gameclock.h"

#include "oxexploder.h"
#include "oxmap.h"
#include "oxscene.h"
#include "oxsprite.h"
#include "oxtexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "oxlockstep.h"

namespace {

constexpr uint32_t kOverWater = 0x100000;

// The model files written here decide what every test sees: a key whose file is on disk gets a
// loaded model, and the other keys of the table have files that fail to load. A test that needs
// another model has to write its file before the table is preloaded.
class effectModels : public jxtest::classWorld {
  protected:
    void SetUp() override {
        classWorld::SetUp();
        jxtest::writeDeathExploders();
        oxtest::writeBytes("exp_command.oxs", jxtest::exploderModelScript("exp_command", 16));
        oxtest::writeBytes("fx_robotfire.oxs", jxtest::groupModelScript("fx_robotfire"));
        oxtest::writeBytes("heliforce.oxs", jxtest::groupModelScript("heliforce"));
        oxtest::writeBytes("fx_los.oxs", jxtest::spriteModelScript("fx_los"));
        oxtest::writeBytes("fx_weapmin.oxs", jxtest::spriteModelScript("fx_weapmin"));
        oxtest::writeBytes("fx_weapmax.oxs", jxtest::spriteModelScript("fx_weapmax"));
        // Preloading has to follow the writes above, because the sign of each key's index is
        // settled here.
        preloadEffectModels();
        resetRangeRings();
    }
    // The rings, the list of exploders in flight, the wake texture and the water height outlast a
    // single test. The texture pointer matters most, as the detonation test points it at one of
    // its own locals.
    void TearDown() override {
        resetRangeRings();
        explodersInFlight().count = 0;
        trailTextures[kBoatWakeTexture] = nullptr;
        engine->waterHeight = 0.0f;
        classWorld::TearDown();
    }
    // The index has three outcomes: zero when the table has no such key, negative when the key is
    // there but its file failed, and positive for a loaded model.
    static int indexOf(int key) { return getEffectModelIndex(key); }
};

TEST_F(effectModels, TheTableHoldsItsKeysInOrderAndLoadsAFileNamedTwiceOnce) {
    const effectModelEntry* t = effectModelTable();
    std::set<int> keys;
    for (int i = 0; i < kEffectModelEntries; ++i)
        keys.insert(t[i].key);
    // The set drops duplicates, so its size equals the number of entries only if no key occurs
    // twice.
    EXPECT_EQ(keys.size(), size_t(kEffectModelEntries)) << "every key once";
    EXPECT_EQ(t[0].key, 169);
    EXPECT_EQ(t[3].key, 173) << "173 stands before 172";
    EXPECT_EQ(t[4].key, 172);
    EXPECT_EQ(t[kEffectModelEntries - 1].key, 358);
    // Two of these, 204 and 209, are still handed out as death keys, for types 45 and 50, so
    // whoever looks up a death key must be ready for an index of zero.
    for (int missing : {201, 204, 209, 221, 0})
        EXPECT_EQ(indexOf(missing), 0) << missing;
    EXPECT_GT(indexOf(173), 0);
    // Equal indices show that both keys share one loaded model instead of two copies of the file.
    EXPECT_EQ(indexOf(200), indexOf(173)) << "exp_command.oxs";
    EXPECT_GT(indexOf(275), 0);
    EXPECT_EQ(indexOf(278), indexOf(275));
    EXPECT_EQ(indexOf(351), indexOf(275));
    EXPECT_LT(indexOf(174), 0) << "its file is not there";
    // The master tree turned about y, its bounds not drawn.
    oxCNode* master = engine->database.getOriginal(indexOf(169));
    ASSERT_NE(master, nullptr);
    EXPECT_FLOAT_EQ(master->getRotation().y, -90.0f);
    EXPECT_FALSE(master->getOption(0x1));
}

TEST_F(effectModels, AModelIsAFreshInstanceAtTheOriginAndAMissingOneIsNone) {
    oxCNode* a = createEffectModel(343);
    oxCNode* b = createEffectModel(343);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(nameOf(a), "heliforce");
    EXPECT_EQ(a->getTranslation().x, 0.0f);
    EXPECT_EQ(a->getTranslation().z, 0.0f);
    // An instance starts with the turn already given to its master, so callers need not apply it
    // again.
    EXPECT_FLOAT_EQ(a->getRotation().y, -90.0f);
    // Both kinds of missing model, index zero and index negative, come back as null.
    EXPECT_EQ(createEffectModel(201), nullptr) << "no entry";
    EXPECT_EQ(createEffectModel(344), nullptr) << "its file failed";
    // The instances belong to the caller, who hands each one back to the database.
    engine->database.freeModel(a);
    engine->database.freeModel(b);
}

TEST_F(effectModels, EachDestroyedTypeHasItsExploderKey) {
    // Types with no exploder of their own take 169, as 0, 100 and -1 show. Types 238 and 243 share
    // 220 with type 41, while their neighbours 237 and 244 fall back to 169. The key is returned
    // even where the effect table has no entry for it, as with 45 and 204.
    const std::map<int, int> keys = {
        {1, 172},   {9, 172},   {10, 174},  {11, 175},  {12, 176}, {13, 177}, {14, 178}, {15, 179},
        {16, 180},  {17, 181},  {18, 182},  {19, 183},  {20, 192}, {21, 189}, {22, 190}, {23, 191},
        {24, 193},  {25, 194},  {26, 195},  {27, 184},  {28, 185}, {29, 186}, {30, 187}, {31, 188},
        {32, 196},  {33, 197},  {34, 198},  {35, 199},  {36, 200}, {37, 169}, {38, 202}, {39, 216},
        {40, 217},  {41, 220},  {42, 219},  {43, 169},  {44, 203}, {45, 204}, {46, 205}, {47, 206},
        {48, 207},  {49, 208},  {50, 209},  {51, 210},  {52, 212}, {53, 214}, {54, 213}, {55, 218},
        {56, 211},  {57, 169},  {58, 169},  {59, 215},  {60, 169}, {70, 169}, {0, 169},  {100, 169},
        {238, 220}, {243, 220}, {244, 169}, {237, 169}, {-1, 169}};
    for (const auto& [type, key] : keys)
        EXPECT_EQ(deathExplosionKey(type), key) << type;
}

TEST_F(effectModels, ADestroyedObjectDetonatesItsExploderWhereItStood) {
    struct Case {
        int type;
        int fragments; // of the exploder taken: 12 the buildings' (169), 16 the command's
        bool overWater;
    } cases[] = {
        {45, 12, false}, // the repair bay's key has no entry: the buildings' exploder
        {36, 16, false},
        {48, 12, true}, // the refinery's file failed: nothing explodes
    };
    oxCTexture wake;
    trailTextures[kBoatWakeTexture] = &wake;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        plainModels({c.type});
        // An exploder from the case before would otherwise still be counted, and the one under
        // test would not be at index 0.
        explodersInFlight().count = 0;
        jxtest::testBuilding* b = make(c.type, objpos(20.5f, 0.0f, 30.5f), human);
        oxCNode* model = b->node;
        ASSERT_NE(model, nullptr);
        // Set beforehand so that finding it cleared afterwards proves the death effects cleared
        // it.
        model->setOption(OX_NODE_RENDER_INFO);
        if (c.overWater)
            model->setOption(kOverWater);
        EXPECT_EQ(playDeathEffects(b), model);
        EXPECT_FALSE(model->getOption(OX_NODE_RENDER_INFO));
        EXPECT_EQ(model->getData(0), 0u) << "no longer reaches the object";
        // Type 48 has key 207, whose entry exists but whose file failed, and that gives no
        // explosion at all. Type 45 has key 204, which has no entry, and that alone leads to the
        // fallback with 12 fragments.
        if (c.type == 48) {
            EXPECT_EQ(explodersInFlight().count, 0);
        } else {
            ASSERT_EQ(explodersInFlight().count, 1);
            auto* exploder = dynamic_cast<oxCExploder*>(explodersInFlight()[0]);
            ASSERT_NE(exploder, nullptr);
            EXPECT_EQ(exploder->getFragmentation(), c.fragments);
            EXPECT_FLOAT_EQ(exploder->getTranslation().x, model->getPosition().x);
            EXPECT_FLOAT_EQ(exploder->getTranslation().z, model->getPosition().z);
            EXPECT_EQ(int(exploder->getShadowMode()), 1);
            EXPECT_EQ(exploder->getSplashTexture(), c.overWater ? &wake : nullptr);
        }
        theObjectHandler->deleteObject(b);
    }
}

TEST_F(effectModels, ACraterMarksTheGroundOnlyWhereTheObjectStoodOnIt) {
    oxCMap map;
    ASSERT_TRUE(map.setGridDim(64, false));
    oxCMap* saved = engine->map;
    engine->map = &map;
    // Loaded before any crater is made, since the crater's texture is compared with shared texture
    // 1 below.
    loadSharedTextures(engine->scene);
    plainModels({10});
    for (float altitude : {0.0f, 2.0f}) {
        SCOPED_TRACE(altitude);
        // The count before the death is also the index a new crater gets. At altitude 0 the count
        // goes up by one; at altitude 2 it has to stay as the first round left it.
        const int before = map.getNumDetails();
        jxtest::testBuilding* b = make(10, objpos(20.5f, 0.0f, 30.5f), human);
        b->node->setAltitude(altitude);
        playDeathEffects(b);
        ASSERT_EQ(map.getNumDetails(), before + (altitude == 0.0f ? 1 : 0));
        if (altitude == 0.0f)
            EXPECT_EQ(map.getDetail(before)->texture, getSharedTexture(1));
        theObjectHandler->deleteObject(b);
    }
    engine->map = saved;
}

// Ring i of a set at the game time, computed from the rule: ring 1 turns 0.01 degree per ms,
// the others 1/70, the 32 models spread evenly.
oxCVector3d ringPoint(int ring, int i, float cx, float cz, float radius, int64_t now) {
    // For time 12345 ring 0 has turned 123.45 degrees and the other two about 176.36.
    const double phase =
        ring == 0 ? std::fmod(double(now) * 0.01, 360.0) : std::fmod(double(now) / 70.0, 360.0);
    // Neighbouring models stand 11.25 degrees apart. Sine goes to x and cosine to z, so angle 0
    // points along +z and grows towards +x.
    const double a = (phase + 360.0 / 32.0 * i) * 3.14159265358979 / 180.0;
    return oxCVector3d(float(cx + radius * std::sin(a)), 0.0f, float(cz + radius * std::cos(a)));
}

TEST_F(effectModels, RingsAreMadeOnceAndFollowTheirRadiiAboveTheWater) {
    engine->waterHeight = 1.5f;
    jxtest::setGameClock(12345, 40);
    // The centre comes first, then one radius for each ring. This call fills set 1, and
    // showRangeRingsAboveWater fills set 0.
    showRangeRings(30.0f, 0.0f, 20.0f, 10.0f, 0.0f, 6.0f);
    for (int r = 0; r < 3; ++r) {
        ASSERT_EQ(rangeRing(1, r).count, kRingModels);
        EXPECT_EQ(rangeRing(0, r).count, 0) << "set A untouched";
    }
    oxCNode* first = rangeRing(1, 0)[0];
    // A ring of radius zero still gets its models, all placed at the centre (30, 20) but hidden.
    const float radius[3] = {10.0f, 0.0f, 6.0f};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < kRingModels; ++i) {
            oxCNode* n = rangeRing(1, r)[i];
            const oxCVector3d p = ringPoint(r, i, 30.0f, 20.0f, radius[r], 12345);
            EXPECT_NEAR(n->getTranslation().x, p.x, 1e-3f) << r << " " << i;
            EXPECT_NEAR(n->getTranslation().z, p.z, 1e-3f) << r << " " << i;
            EXPECT_FLOAT_EQ(n->getTranslation().y, 1.5f) << "the water's height, not the bed";
            EXPECT_EQ(n->getOption(OX_NODE_HIDDEN), r == 1);
            EXPECT_FALSE(n->getOption(0x8000));
            auto* sprite = dynamic_cast<oxCSprite*>(n);
            ASSERT_NE(sprite, nullptr);
            EXPECT_FLOAT_EQ(sprite->getSize().x, r == 1 ? 0.1f : 0.2f);
        }
    // Later calls move the same models.
    jxtest::setGameClock(20000, 40);
    // This time the first radius is zero, so ring 0 of the other set is the hidden one.
    showRangeRingsAboveWater(5.0f, 0.0f, 5.0f, 0.0f, 3.0f, 3.0f);
    showRangeRings(30.0f, 0.0f, 20.0f, 10.0f, 0.0f, 6.0f);
    EXPECT_EQ(rangeRing(1, 0).count, kRingModels);
    EXPECT_EQ(rangeRing(1, 0)[0], first);
    EXPECT_EQ(rangeRing(0, 1).count, kRingModels);
    // At time 20000 the phase is about 285.71 degrees. Model 5 adds 56.25, giving about 341.96, so
    // x is 5 + 3 x sin, or about 4.07.
    const oxCVector3d p = ringPoint(1, 5, 5.0f, 5.0f, 3.0f, 20000);
    EXPECT_NEAR(rangeRing(0, 1)[5]->getTranslation().x, p.x, 1e-3f);
    EXPECT_TRUE(rangeRing(0, 0)[7]->getOption(OX_NODE_HIDDEN));
}

TEST_F(effectModels, ARingSetWithoutModelsPlacesNothing) {
    for (const char* f : {"fx_los.oxs", "fx_weapmin.oxs", "fx_weapmax.oxs"})
        std::remove(f);
    // SetUp has already loaded the ring models, so they must leave the database before the second
    // preload can find their files missing.
    engine->database.clear();
    preloadEffectModels();
    showRangeRings(1.0f, 0.0f, 1.0f, 2.0f, 2.0f, 2.0f);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(rangeRing(1, r).count, 0);
}

} // namespace
