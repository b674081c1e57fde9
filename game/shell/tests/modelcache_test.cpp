// The model cache over model files in the test's folder: the preload table and the tech level
// rule, master copies, sizing of object types, instances handed out and taken back, the
// firing-flash rings and the end-of-frame returns.
#include "buildings/effectcleanup.h"
#include "buildings/effectmodels.h"
#include "catalogue/objinfo.h"
#include "gui/lobbysettings.h"
#include "oxanimator.h"
#include "oxfile.h"
#include "oxgroup.h"
#include "oxkeywords.h"
#include "oxlight.h"
#include "oxmorph.h"
#include "oxnodeiterator.h"
#include "oxobject.h"
#include "oxscene.h"
#include "oxtexture.h"
#include "oxtrailgenerator.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/modelcache.h"
#include "tests/support/frontend.h"
#include "tests/support/loadingbar.h"
#include "tests/support/playertable.h"
#include "tests/support/records.h"
#include "testutil.h"
#include "world/drawnobj.h"
#include "world/turret.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace {

// A model whose root is a node of the kind, with a 2 x 1 x 1 mesh box from (1, 0, 0) for
// objects and a child object that reaches to x = 6.
std::string modelOf(const std::string& kind, const std::string& root) {
    const std::string node = "node ( name(\"" + root + "\") parent(\"scene\") )";
    if (kind != "object")
        return "scene ( )\n" + kind + " ( " + node + " )\n";
    return "scene ( mesh ( name(\"" + root +
           "_m\") size(3,1) vertex(1,0,0,0,0) vertex(3,0,0,1,0) vertex(1,1,1,0,1) face(0,1,2) )\n"
           "  mesh ( name(\"" +
           root +
           "_c\") size(3,1) vertex(5,0,0,0,0) vertex(6,0,0,1,0) vertex(5,1,0,0,1) face(0,1,2) ) )\n"
           "object ( " +
           node + " part ( mesh(\"" + root +
           "_m\") ) )\n"
           "object ( node ( name(\"" +
           root + "_child\") parent(\"" + root + "\") ) part ( mesh(\"" + root + "_c\") ) )\n";
}

class modelCache : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        engine = the3dEngine;
        ASSERT_NE(engine, nullptr);
        // Model scripts are read with the engine's keywords.
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
        ASSERT_TRUE(oxLoadKeywords());
    }
    void write(const char* file, const std::string& kind) {
        oxtest::writeBytes(file, modelOf(kind, std::string("m_") + std::to_string(++models)));
    }
    // Every file the preload table names, as groups.
    void writePreloadFiles() {
        std::set<std::string> files;
        for (int i = 0; i < preloadRecordCount; ++i)
            files.insert(preloadTable[i].file);
        for (const std::string& f : files)
            write(f.c_str(), "group");
    }
    bool load(int slot, const char* file, bool load = true) {
        preloadRecord r{slot, {}};
        std::strncpy(r.file, file, sizeof r.file - 1);
        return engine->loadModelSlot(r, load);
    }
    C3dEngine* engine = nullptr;
    int models = 0;
};

TEST(preloadTable, HoldsTheRecordsInLoadOrderAndEndsAtSlot338) {
    // The original 132 records, then the 96 added ones.
    ASSERT_EQ(addedPreloadRecords, 96);
    ASSERT_EQ(preloadRecordCount, 132 + addedPreloadRecords);
    EXPECT_EQ(preloadTable[preloadRecordCount].slot, kPreloadEndSlot);
    struct {
        int index, slot;
        const char* file;
    } cases[] = {{0, 0, "dummy.oxs"},
                 {1, 2, "apsycho_b.oxs"},
                 {24, 283, "fx_tankfirea.oxs"},
                 {25, 284, "fx_tomgunfirea.oxs"},
                 {34, 140, "dummy.oxs"},
                 {35, 141, "pu_experience_slv.oxs"},
                 {56, 162, "pu_defenceless_slv.oxs"},
                 {64, 221, "fx_meteora.oxs"},
                 {66, 223, "fx_meteorc.oxs"},
                 {57, 225, "fx_helidust01.oxs"},
                 {79, 250, "fx_Wsmoketrail.oxs"},
                 {131, 337, "dummy.oxs"},
                 {132, 1, "alaser_b.oxs"},
                 {138, 8, "aengineer_b.oxs"},
                 {139, 10, "htank.oxs"},
                 {160, 31, "missship.oxs"},
                 {162, 238, "wallend.oxs"},
                 {178, 318, "targetmarkb.oxs"},
                 {215, 78, "fx_disrupt.oxs"},
                 {219, 91, "fx_fire48.oxs"},
                 {220, 38, "weathercentre.oxs"},
                 {221, 224, "fx_meteord.oxs"},
                 {222, 251, "fx_pulse.oxs"},
                 {223, 71, "mo_flightrecorder.oxs"},
                 {227, 75, "mo_case.oxs"}};
    for (const auto& c : cases) {
        EXPECT_EQ(preloadTable[c.index].slot, c.slot) << c.index;
        EXPECT_STREQ(preloadTable[c.index].file, c.file) << c.index;
    }
    // Every slot appears once.
    std::set<int> slots;
    for (int i = 0; i < preloadRecordCount; ++i)
        EXPECT_TRUE(slots.insert(preloadTable[i].slot).second) << preloadTable[i].slot;
}

TEST_F(modelCache, TypesAboveTheLevelsTechLevelAreOnlyLookedUpAndLoadOnDemand) {
    writePreloadFiles();
    // Slot 2 needs tech level 3, slot 9 level 1; slots from 60 up load whatever their level.
    jxtest::placeRecord(2, 3);
    jxtest::placeRecord(9, 1);
    jxtest::placeRecord(60, 7);
    gameType = 0;
    lobbyTechLevel = 2;
    jxtest::LoadingBarWatch watch;
    engine->preloadModels();
    EXPECT_EQ(engine->modelIds[2], 0);
    EXPECT_STREQ(modelNames[2], "apsycho_b.oxs");
    EXPECT_GT(engine->modelIds[9], 0);
    EXPECT_GT(engine->modelIds[60], 0);
    EXPECT_GT(engine->modelIds[0], 0) << "slot 0 loads too";
    // Slots 87 and 89 share "explode.oxs", 275 and 278 "fx_robotfire.oxs": each has the id.
    EXPECT_GT(engine->modelIds[87], 0);
    EXPECT_EQ(engine->modelIds[89], engine->modelIds[87]);
    EXPECT_EQ(engine->modelIds[278], engine->modelIds[275]);
    EXPECT_NE(engine->modelIds[275], engine->modelIds[87]);

    oxCNode* node = engine->createModel(1, 2, 3, 2, oxCColour(0, 0, 0, 255));
    ASSERT_NE(node, nullptr);
    EXPECT_GT(engine->modelIds[2], 0);
    EXPECT_EQ(engine->database.getFileName(node), oxCName("apsycho_b.oxs"));

    // After every 16th record of 172 the loading bar moves: 10 times.
    const std::vector<int> bar = watch.lengths();
    ASSERT_EQ(bar.size(), size_t(preloadRecordCount / 16));
    for (size_t i = 0; i < bar.size(); ++i)
        EXPECT_EQ(bar[i], watch.lengthOf(0.1f + float(16 * (i + 1)) / 340.0f * 0.4f)) << i;
}

TEST_F(modelCache, TheTechLevelIsTheSetUpsInSkirmishAndMultiplayerAndThePlayersInACampaign) {
    struct {
        int32_t type, lobby, local, expected;
    } cases[] = {{0, 4, 2, 4}, {2, 5, 2, 5}, {1, 4, 2, 2}, {3, 4, 6, 6}};
    for (const auto& c : cases) {
        gameType = c.type;
        lobbyTechLevel = c.lobby;
        jxtest::localPlayerAt(1)->setTechLevel(c.local);
        EXPECT_EQ(levelTechLevel(), c.expected) << c.type;
    }
}

TEST_F(modelCache, MasterCopiesAreHiddenAndObjectsMorphsAndSwitchesScaled) {
    struct {
        const char* kind;
        bool scaled;
    } cases[] = {{"object", true}, {"morph", true}, {"switch", true}, {"group", false}};
    oxCTexture shadow;
    engine->shadowTexture = &shadow;
    int slot = 100;
    for (const auto& c : cases) {
        const std::string file = std::string(c.kind) + ".oxs";
        write(file.c_str(), c.kind);
        ASSERT_TRUE(load(slot, file.c_str())) << c.kind;
        oxCNode* master = engine->database.getOriginal(engine->modelIds[slot]);
        ASSERT_NE(master, nullptr);
        EXPECT_TRUE(master->getOption(OX_NODE_HIDDEN)) << c.kind;
        EXPECT_EQ(master->getOption(OX_NODE_ALIGN_TO_GROUND), c.scaled) << c.kind;
        EXPECT_EQ(master->getOption(OX_NODE_ON_GROUND), c.scaled) << c.kind;
        EXPECT_FLOAT_EQ(master->getScale().y, c.scaled ? 1.5f : 1.0f) << c.kind;
        EXPECT_EQ(master->getTranslation(), oxCVector3d(0, 0, 0));
        EXPECT_EQ(master->getAltitude(), 0.0f);
        if (master->getNodeType() == OX_NODE_TYPE_MORPH) {
            EXPECT_EQ(static_cast<oxCMorph*>(master)->getCustomShadow(), &shadow);
            EXPECT_EQ(master->getShadowMode(), oxSHADOW_SIMPLE);
        }
        ++slot;
    }
    engine->shadowTexture = nullptr;
}

TEST_F(modelCache, ObjectTypesUpToSlot70TakeTheirExtentsFromTheMasterWithChildren) {
    write("crate.oxs", "object");
    for (int slot : {1, 70, 71}) {
        objectInfo& record = jxtest::placeRecord(slot);
        record.secondPosition = objpos(9.0f, 9.0f, 9.0f);
        ASSERT_TRUE(load(slot, "crate.oxs"));
        if (slot > 70) {
            EXPECT_EQ(record.size.x, 0.0f) << "slot 71 is not sized";
            continue;
        }
        // Scaled by 1.5: x from 1.5 to 9 (the child), y 0..1.5, z 0..1.5.
        EXPECT_NEAR(record.size.x, 7.5f, 1e-4f);
        EXPECT_NEAR(record.size.y, 1.5f, 1e-4f);
        EXPECT_NEAR(record.size.z, 1.5f, 1e-4f);
        EXPECT_EQ(record.secondPosition.x, 0.0f) << "the offset is zero";
        EXPECT_NEAR(record.centre.x, 5.25f, 1e-4f);
        EXPECT_NEAR(record.centre.y, 0.75f, 1e-4f);
    }
    // The model size is the master's own box, without the child.
    oxCVector3d size, min;
    engine->getModelSize(size, 1);
    engine->getModelMin(min, 1);
    EXPECT_NEAR(size.x, 3.0f, 1e-4f);
    EXPECT_NEAR(min.x, 1.5f, 1e-4f);
    engine->getModelSize(size, 5);
    EXPECT_EQ(size, oxCVector3d(0, 0, 0)) << "no model";
}

TEST_F(modelCache, TheCatalogueTakesEachTypesExtentFromItsWholeModel) {
    write("crate.oxs", "object");
    write("group.oxs", "group");
    ASSERT_TRUE(load(1, "crate.oxs"));
    ASSERT_TRUE(load(80, "crate.oxs"));
    ASSERT_TRUE(load(10, "group.oxs"));
    // A group root whose geometry is all below it, as the shipped models are built.
    oxCNode* groupMaster = engine->database.getOriginal(engine->modelIds[10]);
    ASSERT_NE(groupMaster, nullptr);
    oxCNode* crate = engine->createModel(0, 0, 0, 1, oxCColour(0, 0, 0, 255));
    ASSERT_NE(crate, nullptr);
    crate->relink(groupMaster);
    groupMaster->invalidateBoundingBox(true);
    objectInfo& sized = jxtest::placeRecord(1);
    objectInfo& effect = jxtest::placeRecord(80);
    objectInfo& grouped = jxtest::placeRecord(10);
    objectInfo& modelless = jxtest::placeRecord(5);
    modelless.size = objsize(7.0f, 7.0f, 7.0f);
    objectInfo::computeModelExtents();
    // Scaled by 1.5, with the child: x from 1.5 to 9, y and z 0..1.5.
    for (objectInfo* record : {&sized, &effect}) {
        EXPECT_NEAR(record->size.x, 7.5f, 1e-4f);
        EXPECT_NEAR(record->size.y, 1.5f, 1e-4f);
        EXPECT_NEAR(record->size.z, 1.5f, 1e-4f);
    }
    // The group's height is its crate's: half of it raises the line of fire off the ground.
    EXPECT_GT(grouped.size.y, 1.0f);
    EXPECT_EQ(modelless.size.x, 0.0f) << "a type without a model measures nothing";
    EXPECT_EQ(modelless.size.z, 0.0f);
}

TEST_F(modelCache, InstancesArePlacedTurnedAndCarryTheirSlot) {
    write("crate.oxs", "object");
    write("group.oxs", "group");
    ASSERT_TRUE(load(40, "crate.oxs"));
    ASSERT_TRUE(load(300, "group.oxs"));
    creationHeading = 90.0f;
    oxCNode* crate = engine->createModel(10, 2, -4, 40, oxCColour(0, 0, 0, 255));
    oxCNode* group = engine->createModel(0, 0, 0, 300, oxCColour(0, 0, 0, 255));
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(crate->getScale(), oxCVector3d(1.5f, 1.5f, 1.5f));
    EXPECT_EQ(group->getScale(), oxCVector3d(1, 1, 1));
    EXPECT_EQ(crate->getTranslation(), oxCVector3d(10, 2, -4));
    EXPECT_EQ(crate->getRotation(), oxCVector3d(0, 90, 0));
    EXPECT_TRUE(crate->getOption(OX_NODE_ON_GROUND));
    EXPECT_FALSE(crate->getOption(OX_NODE_RENDER_INFO));
    EXPECT_FALSE(crate->getOption(OX_NODE_HIDDEN));
    EXPECT_EQ(crate->getData(1), 40u);
    EXPECT_EQ(group->getData(1), 300u);
    EXPECT_EQ(crate->getData(0), 0u);

    // Slot 0, slots outside the cache and slots without a name give null.
    for (int slot : {0, -1, 340, 1000, 41})
        EXPECT_EQ(engine->createModel(0, 0, 0, slot, oxCColour()), nullptr) << slot;
}

TEST_F(modelCache, AModelTheDatabaseRefusedIsNeverAskedForAgain) {
    std::strcpy(modelNames[50], "missing.oxs");
    EXPECT_EQ(engine->createModel(0, 0, 0, 50, oxCColour()), nullptr);
    EXPECT_LT(engine->modelIds[50], 0);
    write("missing.oxs", "group");
    EXPECT_EQ(engine->createModel(0, 0, 0, 50, oxCColour()), nullptr);
    EXPECT_EQ(engine->database.findModel(oxCName("missing.oxs")), uint32_t(-1));
}

TEST_F(modelCache, AFreedInstanceIsHiddenAndHandedOutAgainButDuringTheSceneUpdateItIsDeferred) {
    write("crate.oxs", "object");
    ASSERT_TRUE(load(40, "crate.oxs"));
    EXPECT_EQ(engine->freeModel(nullptr, 0), 0);
    oxCNode* node = engine->createModel(0, 0, 0, 40, oxCColour());
    ASSERT_NE(node, nullptr);
    node->setOption(OX_NODE_PICKABLE | OX_NODE_RENDER_INFO);

    setDeferModelFrees(true);
    EXPECT_EQ(engine->freeModel(node, 0), 0);
    setDeferModelFrees(false);
    ASSERT_EQ(deferredReturns().count, 1);
    EXPECT_EQ(deferredReturns()[0], node);
    EXPECT_FALSE(node->getOption(OX_NODE_HIDDEN)) << "still in the scene until the frame ends";

    EXPECT_EQ(engine->freeModel(node, 0), 0);
    EXPECT_TRUE(node->getOption(OX_NODE_HIDDEN));
    EXPECT_FALSE(node->getOption(OX_NODE_PICKABLE));
    EXPECT_FALSE(node->getOption(OX_NODE_RENDER_INFO));
    EXPECT_EQ(engine->createModel(0, 0, 0, 40, oxCColour()), node);
}

TEST_F(modelCache, TheSeventeenthFlashReusesTheFirstNode) {
    write("fx_tankfirea.oxs", "morph");
    write("fx_tomgunfirea.oxs", "morph");
    ASSERT_TRUE(load(283, "fx_tankfirea.oxs"));
    ASSERT_TRUE(load(284, "fx_tomgunfirea.oxs"));
    auto* gun = new oxCGroup;
    engine->scene->addChild(gun);
    gun->setTranslation(oxCVector3d(4, 5, 6), OX_TRANSFORM_SET);
    gun->setRotation(oxCVector3d(0, 30, 0), OX_TRANSFORM_SET);

    oxCNode* first = engine->getPooledEffectNode(gun, 283);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(engine->effectRings[0].count, 16);
    EXPECT_EQ(first, engine->effectRings[0][1]) << "the ring starts at its second node";
    std::set<oxCNode*> used{first};
    for (int i = 2; i <= 16; ++i)
        used.insert(engine->getPooledEffectNode(gun, 283));
    EXPECT_EQ(used.size(), 16u);
    EXPECT_EQ(engine->getPooledEffectNode(gun, 283), first);
    EXPECT_EQ(engine->effectRings[1].count, 0) << "the other ring is filled on its first use";

    EXPECT_EQ(first->getParent(), engine->scene);
    EXPECT_FALSE(first->getOption(OX_NODE_HIDDEN | OX_NODE_ON_GROUND));
    EXPECT_EQ(first->getTranslation(), oxCVector3d(4, 5, 6));
    float pitch = 0, heading = 0;
    gun->getDirection().toAngles(pitch, heading);
    EXPECT_NEAR(first->getRotation().y, heading, 1e-4f);
    EXPECT_NEAR(first->getRotation().x, pitch, 1e-4f);
    ASSERT_NE(first->getAnimator(), nullptr);
    const oxAnimatorMode mode = first->getAnimator()->getMode();
    EXPECT_TRUE(mode == oxANIMATOR_PLAYONCE || mode == oxANIMATOR_FINISHED) << int(mode);

    for (int slot : {282, 285, 0})
        EXPECT_EQ(engine->getPooledEffectNode(gun, slot), nullptr) << slot;
}

TEST_F(modelCache, DeferredNodesGoBackAtTheEndOfTheFrame) {
    oxtest::writeBytes("spark.oxs",
                       "scene ( )\nsprite ( node ( name(\"spark\") parent(\"scene\") ) )\n");
    oxtest::writeBytes("lamp.oxs",
                       "scene ( )\ngroup ( node ( name(\"lamp\") parent(\"scene\") ) )\n"
                       "light ( node ( name(\"bulb\") parent(\"lamp\") ) )\n");
    write("crate.oxs", "group");
    ASSERT_TRUE(load(250, "spark.oxs"));
    ASSERT_TRUE(load(251, "lamp.oxs"));
    ASSERT_TRUE(load(252, "crate.oxs"));
    oxCNode* parkA = new oxCGroup;
    oxCNode* parkB = new oxCGroup;
    engine->scene->addChild(parkA);
    engine->scene->addChild(parkB);
    engine->parkingNodes[251] = parkA;
    engine->parkingNodes[252] = parkB;

    oxCNode* spark = engine->createModel(0, 0, 0, 250, oxCColour());
    oxCNode* lamp = engine->createModel(0, 0, 0, 251, oxCColour());
    oxCNode* crate = engine->createModel(0, 0, 0, 252, oxCColour());
    oxCNode* alone = engine->createModel(0, 0, 0, 252, oxCColour());
    ASSERT_TRUE(spark && lamp && crate && alone);
    oxCNodeIterator it;
    it.setRootNode(lamp);
    auto* bulb = static_cast<oxCLight*>(it.findFirst(OX_NODE_TYPE_LIGHT));
    ASSERT_NE(bulb, nullptr);
    bulb->setState(OX_LIGHT_ON);
    lamp->setData(reinterpret_cast<uintptr_t>(crate), 0);

    for (oxCNode* n : {spark, lamp, alone})
        deferNodeRelease(n);
    flushDeferredNodes();
    EXPECT_EQ(deferredNodes.count, 0);
    EXPECT_TRUE(spark->getOption(OX_NODE_HIDDEN)) << "the sprite is back in the database";
    EXPECT_EQ(engine->createModel(0, 0, 0, 250, oxCColour()), spark);
    EXPECT_EQ(lamp->getParent(), parkA);
    EXPECT_EQ(crate->getParent(), parkB);
    EXPECT_EQ(bulb->getState(), OX_LIGHT_OFF);
    EXPECT_EQ(alone->getParent(), engine->scene) << "nothing linked: left where it is";
}

} // namespace

namespace {

// The generated models on the staged data, through the recording context.
class stagedModels : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        oxtest::GameRootTest::SetUp();
        ASSERT_TRUE(theGateway.openscreen());
        engine = the3dEngine;
        engine->setGameSearchPaths();
        ASSERT_TRUE(oxLoadKeywords());
    }
    void TearDown() override {
        theGateway.closeScreen();
        oxtest::GameRootTest::TearDown();
    }
    C3dEngine* engine = nullptr;
};

TEST_F(stagedModels, EveryRecordOfThePreloadTableLoadsItsGeneratedModel) {
    // A campaign level of the highest tech level: every record loads.
    gameType = 1;
    jxtest::localPlayerAt(1)->setTechLevel(99);
    engine->preloadModels();
    for (int i = 0; i < preloadRecordCount; ++i)
        EXPECT_GT(engine->modelIds[preloadTable[i].slot], 0) << preloadTable[i].file;
    // The firing flashes play once: their roots are animated.
    for (int slot : kFlashRingSlots) {
        oxCNode* flash = engine->createModel(0, 0, 0, slot, oxCColour(0, 0, 0, 255));
        ASSERT_NE(flash, nullptr) << slot;
        EXPECT_TRUE(flash->isAnimated()) << slot;
        engine->freeModel(flash, 0);
    }
    // A vehicle of the added records: its hull and turret.
    oxCNode* tank = engine->createModel(5, 0, 5, 10, oxCColour(0, 0, 0, 255));
    ASSERT_NE(tank, nullptr);
    oxCNodeIterator parts;
    parts.setRootNode(tank);
    EXPECT_NE(parts.findFirst("htank_turret*"), nullptr);
    engine->freeModel(tank, 0);
    // The defence tower, teleporter, bunker, force generator and comm tower: the nodes their
    // classes hang effects on or move, of the types they are used as.
    const struct {
        int slot;
        const char* pattern;
        oxNodeType type;
    } nodes[] = {
        {40, "d_build*", OX_NODE_TYPE_DUMMY},    {46, "d_fxsmoke*", OX_NODE_TYPE_DUMMY},
        {49, "d_fxfire*", OX_NODE_TYPE_DUMMY},   {64, "d_build*", OX_NODE_TYPE_DUMMY},
        {44, "d_fxfire*", OX_NODE_TYPE_DUMMY},   {44, "scaler*", OX_NODE_TYPE_SCALER},
        {44, "s_arma*", OX_NODE_TYPE_SPINNER},   {44, "s_armb*", OX_NODE_TYPE_SPINNER},
        {44, "light*", OX_NODE_TYPE_LIGHT},      {44, "d_fxsparka*", OX_NODE_TYPE_DUMMY},
        {44, "d_fxsparkb*", OX_NODE_TYPE_DUMMY}, {64, "s_door*", OX_NODE_TYPE_SPINNER},
        {64, "tower*", OX_NODE_TYPE_GROUP},
    };
    for (const auto& n : nodes) {
        oxCNode* model = engine->createModel(5, 0, 5, n.slot, oxCColour(0, 0, 0, 255));
        ASSERT_NE(model, nullptr) << n.slot;
        oxCNodeIterator walk;
        walk.setRootNode(model);
        oxCNode* found = walk.findFirst(n.pattern);
        ASSERT_NE(found, nullptr) << n.slot << " " << n.pattern;
        EXPECT_NE(found, model) << n.slot << " " << n.pattern;
        EXPECT_EQ(found->getNodeType(), n.type) << n.slot << " " << n.pattern;
        engine->freeModel(model, 0);
    }
}

// The nodes the weather centre, the command centre, the pickups and the selection's visuals look
// up in their generated models, of the types they use them as.
TEST_F(stagedModels, TheCentresPickupsAndSelectionVisualsCarryTheNodesTheirCodeLooksUp) {
    gameType = 1;
    jxtest::localPlayerAt(1)->setTechLevel(99);
    engine->preloadModels();
    const auto make = [this](int slot) {
        return engine->createModel(5, 0, 5, slot, oxCColour(0, 0, 0, 255));
    };
    const auto find = [](oxCNode* model, const char* pattern) {
        oxCNodeIterator walk;
        walk.setRootNode(model);
        return walk.findFirst(pattern);
    };
    const struct {
        int slot;
        const char* pattern;
        oxNodeType type;
    } nodes[] = {
        {36, "upgradeb*", OX_NODE_TYPE_OBJECT},   {36, "upgradec*", OX_NODE_TYPE_OBJECT},
        {36, "s_turreta*", OX_NODE_TYPE_SPINNER}, {36, "s_turretd*", OX_NODE_TYPE_SPINNER},
        {36, "gunbasea*", OX_NODE_TYPE_OBJECT},   {36, "gunbaseb*", OX_NODE_TYPE_OBJECT},
        {36, "s_door*", OX_NODE_TYPE_SPINNER},    {38, "d_build*", OX_NODE_TYPE_DUMMY},
        {38, "d_fxsmoke*", OX_NODE_TYPE_DUMMY},   {38, "d_fxfire*", OX_NODE_TYPE_DUMMY},
        {71, "powe*", OX_NODE_TYPE_OBJECT},       {75, "powe*", OX_NODE_TYPE_OBJECT},
        {141, "powe*", OX_NODE_TYPE_OBJECT},      {150, "powe*", OX_NODE_TYPE_OBJECT},
        {162, "powe*", OX_NODE_TYPE_OBJECT},
    };
    for (const auto& n : nodes) {
        oxCNode* model = make(n.slot);
        ASSERT_NE(model, nullptr) << n.slot;
        oxCNode* found = find(model, n.pattern);
        ASSERT_NE(found, nullptr) << n.slot << " " << n.pattern;
        EXPECT_NE(found, model) << n.slot << " " << n.pattern;
        EXPECT_EQ(found->getNodeType(), n.type) << n.slot << " " << n.pattern;
        engine->freeModel(model, 0);
    }

    // Each gun the centre mounts binds its turret, barrel and fire nodes under its mount: the
    // first child of a turret mount, a gun base itself.
    oxCNode* centre = make(36);
    ASSERT_NE(centre, nullptr);
    const struct {
        const char* mount;
        bool seated;
        int fireNodes;
    } guns[] = {{"s_turreta*", true, 3},
                {"s_turretd*", true, 3},
                {"gunbasea*", false, 1},
                {"gunbaseb*", false, 1}};
    for (const auto& g : guns) {
        oxCNode* mount = find(centre, g.mount);
        ASSERT_NE(mount, nullptr) << g.mount;
        oxCNode* target = g.seated ? mount->getFirstChild() : mount;
        ASSERT_NE(target, nullptr) << g.mount;
        turret bound(target);
        ASSERT_NE(bound.getTurretNode(), nullptr) << g.mount;
        ASSERT_NE(bound.getBarrelNode(), nullptr) << g.mount;
        EXPECT_EQ(bound.getTurretNode()->getNodeType(), OX_NODE_TYPE_SPINNER) << g.mount;
        EXPECT_EQ(bound.getBarrelNode()->getNodeType(), OX_NODE_TYPE_SPINNER) << g.mount;
        EXPECT_EQ(bound.getFireNodeCount(), g.fireNodes) << g.mount;
        // The gun's own nodes are not taken for the centre's mounts.
        EXPECT_FALSE(
            oxCNodeIterator::matchesPattern(g.mount, bound.getTurretNode()->getName().getString()))
            << g.mount;
    }
    engine->freeModel(centre, 0);
    // The parts stay inside the plain centre's walls and roof (5.6 x 4.6 x 5.6): the centre
    // measures the same, whatever its level shows.
    oxCVector3d extent;
    engine->getModelExtent(extent, 36);
    EXPECT_NEAR(extent.x, 5.6f, 1e-3f);
    EXPECT_NEAR(extent.y, 4.6f, 1e-3f);
    EXPECT_NEAR(extent.z, 5.6f, 1e-3f);

    // A pickup's item turns with the first spinner; a second spinner turns on its own.
    for (int slot : {71, 141, 162}) {
        oxCNode* pickup = make(slot);
        ASSERT_NE(pickup, nullptr) << slot;
        oxCNodeIterator walk;
        walk.setRootNode(pickup);
        oxCNode* first = walk.findFirst(OX_NODE_TYPE_SPINNER);
        ASSERT_NE(first, nullptr) << slot;
        EXPECT_NE(walk.findNext(), nullptr) << slot << ": a second spinner";
        ASSERT_NE(first->getFirstChild(), nullptr) << slot;
        EXPECT_EQ(first->getFirstChild(), find(pickup, "powe*")) << slot;
        engine->freeModel(pickup, 0);
    }

    // The falling bodies hold their trail as their first child.
    for (int slot : {221, 222, 223, 224}) {
        oxCNode* body = make(slot);
        ASSERT_NE(body, nullptr) << slot;
        ASSERT_NE(body->getFirstChild(), nullptr) << slot;
        EXPECT_EQ(body->getFirstChild()->getNodeType(), OX_NODE_TYPE_TRAILGEN) << slot;
        engine->freeModel(body, 0);
    }

    // The pulse marker: a scaler whose one child is the ring.
    oxCNode* pulse = make(251);
    ASSERT_NE(pulse, nullptr);
    EXPECT_EQ(pulse->getNodeType(), OX_NODE_TYPE_SCALER);
    ASSERT_NE(pulse->getFirstChild(), nullptr);
    EXPECT_EQ(pulse->getFirstChild()->getNodeType(), OX_NODE_TYPE_OBJECT);
    EXPECT_EQ(pulse->getFirstChild()->getNext(), nullptr);
    engine->freeModel(pulse, 0);

    // The rally line's beam: an object whose first part has a material.
    oxCNode* beam = make(287);
    ASSERT_NE(beam, nullptr);
    ASSERT_EQ(beam->getNodeType(), OX_NODE_TYPE_OBJECT);
    auto* ray = static_cast<oxCObject*>(beam);
    ASSERT_GT(ray->getNumParts(), 0);
    EXPECT_NE(ray->getPart(0)->getMaterial(), nullptr);
    engine->freeModel(beam, 0);

    // The route and order marker loops: its root is animated.
    oxCNode* marker = make(315);
    ASSERT_NE(marker, nullptr);
    EXPECT_NE(marker->getAnimator(), nullptr);
    engine->freeModel(marker, 0);

    // The route lights: the trail the route display copies draws its prints (a generator without
    // a texture draws nothing) laid on the ground or the water, and lets them fade.
    preloadEffectModels();
    oxCNode* tron = createEffectModel(339);
    ASSERT_NE(tron, nullptr);
    oxCNodeIterator walk;
    walk.setRootNode(tron);
    auto* light = static_cast<oxCTrailGenerator*>(walk.findFirst(OX_NODE_TYPE_TRAILGEN));
    ASSERT_NE(light, nullptr);
    ASSERT_NE(light->getTexture(), nullptr);
    EXPECT_EQ(std::string(light->getTexture()->getName().getString()), "routelight");
    EXPECT_EQ(light->getPlacementMode(), OX_TRAIL_TERRAIN_OR_WATER);
    EXPECT_TRUE(light->getFlag(OX_TRAIL_FADE));
    EXPECT_GT(light->getLifetime(), 0.0f);
    EXPECT_GT(light->getSampleRate(), 0.0f);
    EXPECT_LT(light->getScale().x, 1.0f) << "a light narrower than the route's unit";
    engine->freeModel(tron, 0);
}

// The rally beam as a building shows it on the generated model: it leaves the building's centre
// and its far end reaches the rally point, whichever way the point lies.
TEST_F(stagedModels, TheRallyBeamRunsFromTheBuildingToItsRallyPoint) {
    ASSERT_TRUE(engine->loadModelSlot(preloadRecord{287, "arrow.oxs"}, true));
    // The beam goes with the scene this test closes.
    struct Forget {
        ~Forget() { resetEffectVisuals(); }
    } forget;
    const struct {
        oxCVector3d from, to;
    } cases[] = {
        {{20.0f, 2.0f, 20.0f}, {30.0f, 2.0f, 20.0f}}, // east, level
        {{20.0f, 2.0f, 20.0f}, {20.0f, 1.0f, 5.0f}},  // south, down a slope
        {{20.0f, 2.0f, 20.0f}, {12.0f, 3.5f, 26.0f}}, // north-west, up a slope
        {{40.0f, 1.5f, 10.0f}, {41.0f, 1.5f, 10.5f}}, // a point close by
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to.x);
        hideRallyLine();
        showRallyLine(c.from.x, c.from.y, c.from.z, c.to.x, c.to.y, c.to.z);
        oxCNode* beam = rallyLineNode();
        ASSERT_NE(beam, nullptr);
        EXPECT_FALSE(beam->getOption(OX_NODE_HIDDEN));
        const oxCMatrix4d& world = beam->getGlobalMatrix();
        oxCVector3d start, end;
        world.transform(oxCVector3d(0.0f, 0.0f, 0.0f), start);
        // The ray is two units long along z from the node's origin.
        world.transform(oxCVector3d(0.0f, 0.0f, 2.0f), end);
        EXPECT_NEAR(start.x, c.from.x, 1e-3f);
        EXPECT_NEAR(start.y, c.from.y, 1e-3f);
        EXPECT_NEAR(start.z, c.from.z, 1e-3f);
        EXPECT_NEAR(end.x, c.to.x, 2e-3f);
        EXPECT_NEAR(end.y, c.to.y, 2e-3f);
        EXPECT_NEAR(end.z, c.to.z, 2e-3f);
        const oxCBox3d& box = static_cast<oxCObject*>(beam)->getOwnBoundingBox();
        EXPECT_NEAR(box.getMin().z, 0.0f, 1e-3f) << "the ray starts at the node";
        EXPECT_NEAR(box.getMax().z, 2.0f, 1e-3f);
    }
    hideRallyLine();
    EXPECT_TRUE(rallyLineNode()->getOption(OX_NODE_HIDDEN));
}

} // namespace
