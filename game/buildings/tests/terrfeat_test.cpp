// Terrain features over the real model database with a model written by the test: placing,
// burning and exploding scenery, the water's edge, fire spreading, the archive form; and the
// special features' table and owners.
#include "buildings/terrfeat.h"

#include "buildings/effectmodels.h"
#include "buildings/objburn.h"
#include "buildings/sharedtextures.h"
#include "tests/support/effectmodelfiles.h"

#include "neterror.h"
#include "oxdummy.h"
#include "oxexploder.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxnode.h"
#include "oxswitch.h"
#include "oxtexture.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "poArchive.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/frontend.h"
#include "tests/support/journal.h"
#include "tests/support/playertable.h"
#include "tests/support/worldarchive.h"
#include "testutil.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A box-shaped model: one object node with a mesh of the box (0, 0, 0)-(1, 1, 1).
const char kTreeModel[] =
    "scene ( mesh ( name(\"tm\") size(3,1) vertex(0,0,0,0,0) vertex(1,0,0,1,0) "
    "vertex(0,1,1,0,1) face(0,1,2) ) )\n"
    "object ( node ( name(\"tree\") parent(\"scene\") ) part ( mesh(\"tm\") ) )\n";

// Gives each test an empty world on the opened front end: the tree model in the database, a
// neutral player in slot 0, an object map, an object handler and 128 by 128 cells of dry land.
// Features made through feature() register with the handler, and the tests drive them through its
// update or call them directly.
class terrainFeatures : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        engine = the3dEngine;
        ASSERT_NE(engine, nullptr);
        // The order matters: the path lets the keywords be found, and the keywords are needed to
        // read the text model written next.
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
        ASSERT_TRUE(oxLoadKeywords());
        oxtest::writeBytes("tree.oxs", kTreeModel);
        // addModel answers -1 on failure; without the model the features would have no node.
        ASSERT_NE(engine->database.addModel(oxCName("tree.oxs")), uint32_t(-1));
        // The ground's exploder (170) that a feature goes off in.
        jxtest::writeDeathExploders();
        // Comes after the exploder files are written, so that they are there to be loaded.
        preloadEffectModels();
        // Features belong to the player in slot 0, so one has to exist before the first is made.
        neutral = jxtest::playingPlayerAt(0, 0);
        theObjectMap = new ObjectMap(16, 128.0f);
        theObjectHandler = new jxCObjectHandler();
        engine->gridSize[0] = engine->gridSize[1] = engine->gridSize[2] = 128;
        // Dry land, not live (no route map to push to).
        delete[] attributeMap::cells;
        // The cells are a global array owned through a raw pointer: whatever was there is freed
        // first, and TearDown frees this one and sets it to null.
        attributeMap::cells = new uint32_t[128 * 128];
        attributeMap::mapSide = 128;
        std::fill(attributeMap::cells, attributeMap::cells + 128 * 128, attributeMap::kLand);
    }
    void TearDown() override {
        // The lists and tables emptied here are global and outlive the fixture. An entry left
        // behind would lead the next test to an exploder or texture that is gone.
        explodersInFlight().count = 0;
        trailTextures[kBoatWakeTexture] = nullptr;
        // The handler goes before the map, the reverse of SetUp, so that the map still exists
        // while the objects are taken down.
        delete theObjectHandler;
        theObjectHandler = nullptr;
        delete theObjectMap;
        theObjectMap = nullptr;
        delete[] attributeMap::cells;
        attributeMap::cells = nullptr;
        attributeMap::mapSide = 0;
        FrontEndTest::TearDown();
    }
    // Flammability is not a constructor argument and is set right after placing. The handler holds
    // the feature, so tests do not delete the pointer themselves. The flag ends up as the node's
    // kOptionFlag.
    CTerrFeat* feature(float x, float z, bool flammable, bool flag = false) {
        auto* f = new CTerrFeat(objpos(x, 0.0f, z), flag, 0, "tree.oxs");
        f->setFlammable(flammable);
        return f;
    }
    C3dEngine* engine = nullptr;
    player* neutral = nullptr;
};

TEST_F(terrainFeatures, AFeatureStandsOnTheGroundFiledAndListedForThePlayerOfSlot0) {
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        CTerrFeat* f = feature(10.5f, 20.5f, false, flag);
        oxCNode* node = f->getNode();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(f->owner, neutral);
        EXPECT_EQ(f->objType, 0);
        EXPECT_STREQ(f->getModelName(), "tree.oxs");
        EXPECT_EQ(node->getTranslation().x, 10.5f);
        EXPECT_EQ(node->getTranslation().z, 20.5f);
        EXPECT_TRUE(node->getOption(CTerrFeat::kOnGround));
        EXPECT_EQ(node->getOption(CTerrFeat::kOptionFlag), flag);
        EXPECT_FALSE(node->getOption(CTerrFeat::kInWater));
        EXPECT_EQ(node->getScale().x, 1.5f);
        EXPECT_EQ(node->getCollisionObjectMask(), 0u);
        EXPECT_EQ(f->mapEntry.category, OBJMAP_TERRAIN_FEATURE);
        EXPECT_EQ(f->getIgnition(), CTerrFeat::kNotBurning);
        EXPECT_EQ(terrainFeatureList.back(), f);
        // Scenery goes to the back of the handler's list, while special features go to the front.
        EXPECT_EQ(theObjectHandler->end()->previous->object, f); // at the back of the list
    }
    // A feature whose model the database lacks has no node and stays out of the lists.
    const size_t listed = terrainFeatureList.size();
    const int32_t live = theObjectHandler->getCount();
    // Held by a unique_ptr because the handler does not take a feature without a node, so nobody
    // else would delete it.
    auto unknown = std::make_unique<CTerrFeat>(objpos(1, 0, 1), false, 0, "nothing.oxs");
    EXPECT_EQ(unknown->getNode(), nullptr);
    EXPECT_EQ(terrainFeatureList.size(), listed);
    EXPECT_EQ(theObjectHandler->getCount(), live);
}

TEST_F(terrainFeatures, FlammableFeaturesBurnAndBlockTheirCellTheOthersCannotBeHurt) {
    CTerrFeat* burns = feature(10.5f, 10.5f, true);
    CTerrFeat* solid = feature(20.5f, 20.5f, false);
    // 25 is the damage a flammable feature stands before it explodes. The others get 2e10 instead
    // of a separate mark for being unhurt.
    EXPECT_EQ(burns->health, 25.0f);
    EXPECT_TRUE(burns->getNode()->getOption(CTerrFeat::kBurns));
    // The node's data slot 0 leads from the node back to the feature. Only flammable ones set it.
    EXPECT_EQ(burns->getNode()->getData(0), reinterpret_cast<uintptr_t>(&burns->nodeLink));
    EXPECT_EQ(burns->getFireRecord().owner, burns);
    // Cell (10, 10) is the one that contains the point (10.5, 10.5).
    EXPECT_TRUE(attributeMap::getCell(10, 10) & attributeMap::kBlocked);
    EXPECT_EQ(solid->health, 2.0e10f);
    EXPECT_FALSE(solid->getNode()->getOption(CTerrFeat::kBurns));
    EXPECT_EQ(solid->getNode()->getData(0), 0u);
    EXPECT_FALSE(attributeMap::getCell(20, 20) & attributeMap::kBlocked);
}

// The exploder the last explosion started; null when none did.
oxCExploder* lastExploder() {
    oxCList<oxCNode*>& flying = explodersInFlight();
    return flying.count ? dynamic_cast<oxCExploder*>(flying[flying.count - 1]) : nullptr;
}

TEST_F(terrainFeatures, AFlammableFeatureExplodesOnceItHasTaken25Damage) {
    CTerrFeat* burns = feature(10.5f, 10.5f, true);
    CTerrFeat* solid = feature(20.5f, 20.5f, false);
    // Taken beforehand, because the feature is gone after the explosion while its node lives on
    // under the exploder.
    oxCNode* node = burns->getNode();
    // 24 of the 25 leaves 1, so the feature survives this update; the single point further down
    // brings it to 0.
    burns->takeDamage(nullptr, 24.0f);
    solid->takeDamage(nullptr, 1000.0f);
    theObjectHandler->update();
    EXPECT_EQ(theObjectHandler->getCount(), 2);
    EXPECT_EQ(explodersInFlight().count, 0);
    burns->takeDamage(nullptr, 1.0f);
    // takeDamage alone removes nothing; the explosion and the removal come with the handler's
    // update.
    theObjectHandler->update();
    // Gone in an explosion of the feature's own model; the other one stands.
    EXPECT_EQ(theObjectHandler->getCount(), 1);
    EXPECT_EQ(theObjectHandler->first()->object, solid);
    ASSERT_EQ(explodersInFlight().count, 1);
    oxCExploder* exploder = lastExploder();
    ASSERT_NE(exploder, nullptr);
    EXPECT_EQ(jxtest::baseNameOf(exploder), "exp_ground");
    // The node is moved under the exploder, which stands at the feature's place, so its own
    // translation has to be 0 or the offset would count twice. Its data slot is cleared so that it
    // no longer leads to the deleted feature.
    EXPECT_EQ(node->getParent(), exploder);
    EXPECT_EQ(node->getTranslation().x, 0.0f);
    EXPECT_EQ(node->getData(0), 0u);
    EXPECT_FLOAT_EQ(exploder->getTranslation().x, 10.5f);
    EXPECT_FLOAT_EQ(exploder->getTranslation().y, 0.2f);
    EXPECT_EQ(exploder->getFragmentation(), 6);
    EXPECT_EQ(exploder->getSplashTexture(), nullptr); // on dry land
    EXPECT_FALSE(attributeMap::getCell(10, 10) & attributeMap::kBlocked);
    // The pointer is compared by its address only; the feature it pointed to no longer exists.
    EXPECT_EQ(std::count(terrainFeatureList.begin(), terrainFeatureList.end(), burns), 0);
}

TEST_F(terrainFeatures, AFeatureAtTheWatersEdgeSplashesWhenItExplodes) {
    oxCTexture wake;
    oxCTexture* splash = &wake;
    // Points the global table at a texture on this test's stack; TearDown clears the entry.
    trailTextures[kBoatWakeTexture] = splash;
    // A river from x 33 on: the feature's box enlarged by 1 reaches it.
    for (int z = 0; z < 128; ++z)
        for (int x = 33; x < 40; ++x)
            attributeMap::setCell(x, z, attributeMap::kWater, 0);
    // Made after the river is laid, because the water is looked for when the feature is placed.
    // The model's box is 1 wide and scaled by 1.5, so it spans x 30.5 to 32, and 1 more reaches
    // 33, where the water begins.
    CTerrFeat* shore = feature(30.5f, 30.5f, true);
    CTerrFeat* inland = feature(60.5f, 60.5f, true);
    EXPECT_TRUE(shore->getNode()->getOption(CTerrFeat::kInWater));
    EXPECT_FALSE(inland->getNode()->getOption(CTerrFeat::kInWater));
    theObjectHandler->deleteObject(inland);
    shore->takeDamage(nullptr, 25.0f);
    theObjectHandler->update();
    ASSERT_NE(lastExploder(), nullptr);
    EXPECT_EQ(lastExploder()->getSplashTexture(), splash);
}

TEST_F(terrainFeatures, FireCatchesOnlyFlammableFeaturesNotYetBurning) {
    CTerrFeat* dry = feature(10.5f, 10.5f, true);
    CTerrFeat* stone = feature(11.5f, 10.5f, false);
    CTerrFeat* burning = feature(10.5f, 11.5f, true);
    CTerrFeat* far = feature(40.5f, 40.5f, true);
    // The centre is 0.1 from the burning feature and 1.1 from the dry one, so a radius of 0.3
    // lights the first alone.
    CTerrFeat::igniteInRadius(objpos(10.5f, 0, 11.6f), 0.3f);
    ASSERT_EQ(burning->getIgnition(), CTerrFeat::kIgnited);
    objburn* firstFire = burning->burn;
    ASSERT_NE(firstFire, nullptr);
    // Recorded so that the second, wider fire can be shown to leave it as it is.
    const float firstHeat = firstFire->getHeat();
    // Radius 3 now covers the dry feature, the stone and the burning one; the far one is over 40
    // away.
    CTerrFeat::igniteInRadius(objpos(10.5f, 0, 10.5f), 3.0f);
    EXPECT_EQ(dry->getIgnition(), CTerrFeat::kIgnited);
    EXPECT_EQ(stone->getIgnition(), CTerrFeat::kNotBurning);
    EXPECT_EQ(far->getIgnition(), CTerrFeat::kNotBurning);
    EXPECT_EQ(stone->burn, nullptr);
    // The burning one got no second fire nor heat; the dry one its first.
    EXPECT_EQ(burning->burn, firstFire);
    EXPECT_EQ(firstFire->getHeat(), firstHeat);
    ASSERT_NE(dry->burn, nullptr);
    // A new fire's heat is one frame's worth: the frame time in seconds times 0.01, so a frame of
    // 66 ms would give 0.00066.
    EXPECT_FLOAT_EQ(dry->burn->getHeat(), float(gameClock.getFrameTime()) * 0.001f * 0.01f);
    // A spreading fire reaches its neighbours and gives the objects about it (within 2) a fire
    // record without heat.
    jxtest::playingPlayerAt(1, 2);
    // About 1.4 from the far feature, inside the reach of 2; the next one stands 3 away, outside
    // it.
    auto* near = new CTerrSpecial(62, objpos(41.5f, 0, 41.5f));
    auto* beyond = new CTerrSpecial(62, objpos(43.5f, 0, 40.5f));
    far->spreadFire();
    // Spreading marks the feature itself as ignited too, as its own place lies within the reach.
    EXPECT_EQ(far->getIgnition(), CTerrFeat::kIgnited);
    ASSERT_NE(near->burn, nullptr);
    EXPECT_FALSE(near->burn->isBurning());
    EXPECT_EQ(near->burn->getIgniter(), 0u);
    EXPECT_EQ(beyond->burn, nullptr);
    theObjectHandler->deleteObject(near);
    theObjectHandler->deleteObject(beyond);
}

// The game clock on its fixed 66 ms step for one test.
class fixedClock {
  public:
    // The old values are read in the initialisers, before the body changes them. The state is set
    // to running before the clock is started and updated once, so that later steps count from
    // there.
    fixedClock() : flush(netCError::getNetERRORS_BEFORE_FLUSH()), state(GAME_STATE) {
        netCError::setNetERRORS_BEFORE_FLUSH(1);
        GAME_STATE = GAME_RUNNING;
        gameClock.init();
        gameClock.update(false);
    }
    // Puts back the two globals; the clock itself keeps the time it has reached.
    ~fixedClock() {
        netCError::setNetERRORS_BEFORE_FLUSH(flush);
        GAME_STATE = state;
    }
    // A copy would restore the globals a second time, when it ends.
    fixedClock(const fixedClock&) = delete;
    fixedClock& operator=(const fixedClock&) = delete;
    static void step() { gameClock.update(false); }

  private:
    int32_t flush;
    int32_t state;
};

// A switch of four frames under the feature's model.
oxCSwitch* addFrames(CTerrFeat* f) {
    auto* frames = new oxCSwitch;
    for (int i = 0; i < 4; ++i)
        frames->addChild(new oxCDummy);
    // Selection -1 shows none of the frames, which is what the tests expect until the fire starts
    // to spread.
    frames->setSelection(-1);
    // Under the feature's node the switch goes wherever the model goes, also into an explosion.
    f->getNode()->addChild(frames);
    return frames;
}

TEST_F(terrainFeatures, TheTimedBurnSpreadsOnceShowsItsFramesAndEndsInAnExplosion) {
    fixedClock clock;
    CTerrFeat* f = feature(10.5f, 10.5f, true);
    CTerrFeat* neighbour = feature(11.5f, 10.5f, true);
    oxCSwitch* frames = addFrames(f);
    // Burns 1000 ms; spreads after 200; a frame each 100 ms from then, the last one kept.
    f->startBurning(frames, 4, 1000, 200, 100);
    jxtest::clearJournal();
    const struct {
        int steps; // clock steps since the start: 66 ms each
        int32_t ignition;
        int selection;
        int32_t neighbour;
    } timeline[] = {
        {0, CTerrFeat::kBurnStarting, -1, CTerrFeat::kNotBurning}, // 0 ms
        {3, CTerrFeat::kBurnStarting, -1, CTerrFeat::kNotBurning}, // 198: not yet
        {4, CTerrFeat::kBurnSpreading, 0, CTerrFeat::kIgnited},    // 264: spreads
        {5, CTerrFeat::kBurnSpreading, 1, CTerrFeat::kIgnited},    // 330
        {7, CTerrFeat::kBurnSpreading, 2, CTerrFeat::kIgnited},    // 462
        {9, CTerrFeat::kBurnSpreading, 3, CTerrFeat::kIgnited},    // 594
        {15, CTerrFeat::kBurnSpreading, 3, CTerrFeat::kIgnited},   // 990: the last frame
        {16, CTerrFeat::kIgnited, 3, CTerrFeat::kIgnited},         // 1056: exploded
    };
    int at = 0;
    // The step counts run from the start, so the loop only makes up the difference to the row
    // before: from 9 to 15 it takes six steps.
    for (const auto& t : timeline) {
        for (; at < t.steps; ++at) {
            fixedClock::step();
            f->updateBurning();
        }
        // Called once more without moving the clock: this gives the row at 0 ms its call, and
        // shows that a repeat at the same time changes nothing.
        f->updateBurning();
        SCOPED_TRACE(t.steps);
        EXPECT_EQ(f->getIgnition(), t.ignition);
        // Still readable after the explosion, because the switch went with the node to the
        // exploder.
        EXPECT_EQ(frames->getSelection(), t.selection);
        EXPECT_EQ(neighbour->getIgnition(), t.neighbour);
        // The feature gives its node away when it explodes, so a null node and the final state
        // appear together. The feature object itself is still there to be asked.
        EXPECT_EQ(f->getNode() == nullptr, t.ignition == CTerrFeat::kIgnited);
    }
    // One explosion; nothing more once the sequence is over.
    for (int i = 0; i < 5; ++i) {
        fixedClock::step();
        f->updateBurning();
    }
    EXPECT_EQ(explodersInFlight().count, 1);
    EXPECT_EQ(jxtest::baseNameOf(lastExploder()), "exp_ground");
    EXPECT_EQ(f->getIgnition(), CTerrFeat::kIgnited);
}

TEST_F(terrainFeatures, TheTimedBurnNeedsAModelAndAStartAndAPeriodOf0KeepsTheFirstFrame) {
    fixedClock clock;
    // Without a node nothing starts.
    auto unknown = std::make_unique<CTerrFeat>(objpos(1, 0, 1), false, 0, "nothing.oxs");
    unknown->startBurning(nullptr, 4, 1000, 0, 100);
    EXPECT_EQ(unknown->getIgnition(), CTerrFeat::kNotBurning);
    // Not started, or only ignited: a step does nothing.
    CTerrFeat* idle = feature(30.5f, 30.5f, true);
    CTerrFeat* burning = feature(40.5f, 40.5f, true);
    // This sets the ignited state directly, without the timed sequence, so updateBurning has
    // nothing to advance.
    burning->igniteWithHeat();
    fixedClock::step();
    idle->updateBurning();
    burning->updateBurning();
    EXPECT_EQ(idle->getIgnition(), CTerrFeat::kNotBurning);
    EXPECT_EQ(burning->getIgnition(), CTerrFeat::kIgnited);
    // A period of 0 stays on the first frame.
    CTerrFeat* f = feature(10.5f, 10.5f, true);
    oxCSwitch* frames = addFrames(f);
    // Spreads at once, since the delay is 0, and does not explode: ten steps are 660 ms of the
    // 5000. A period of 0 cannot be divided by, so it stands for staying on frame 0.
    f->startBurning(frames, 4, 5000, 0, 0);
    for (int i = 0; i < 10; ++i) {
        fixedClock::step();
        f->updateBurning();
    }
    EXPECT_EQ(f->getIgnition(), CTerrFeat::kBurnSpreading);
    EXPECT_EQ(frames->getSelection(), 0);
}

TEST_F(terrainFeatures, IgnitingWithHeatStartsOneFireAndMarksAFeatureIgnited) {
    CTerrFeat* f = feature(10.5f, 10.5f, true);
    CTerrFeat* solid = feature(20.5f, 20.5f, false);
    jxtest::playingPlayerAt(1, 2);
    auto* prison = new CTerrSpecial(62, objpos(40.5f, 0, 40.5f));
    const float newFireHeat = float(gameClock.getFrameTime()) * 0.001f * 0.01f;
    // Goes through the base class, so the same checks run for a flammable feature, a solid one and
    // a special one.
    for (game_object* object : std::vector<game_object*>{f, solid, prison}) {
        object->igniteWithHeat();
        ASSERT_NE(object->burn, nullptr);
        objburn* fire = object->burn;
        EXPECT_FLOAT_EQ(fire->getHeat(), newFireHeat);
        // A second time: the fire burns on, none is added.
        object->igniteWithHeat();
        EXPECT_EQ(object->burn, fire);
        // The heat is still that of one frame: a second ignition does not add to it.
        EXPECT_FLOAT_EQ(fire->getHeat(), newFireHeat);
    }
    EXPECT_EQ(f->getIgnition(), CTerrFeat::kIgnited);
    // Unlike fire spreading by radius, direct ignition does not ask whether the feature is
    // flammable.
    EXPECT_EQ(solid->getIgnition(), CTerrFeat::kIgnited);
    theObjectHandler->deleteObject(prison);
}

TEST_F(terrainFeatures, AFeatureReadBackFromAnArchiveIsPlacedAsItWas) {
    CTerrFeat* f = feature(10.5f, 20.5f, true, true);
    f->getNode()->setRotation(oxCVector3d(0.0f, 35.0f, 0.0f), OX_TRANSFORM_SET);
    f->getNode()->setAltitude(-0.5f);
    // Standing as the game's ground seated it (reading has another ground, or none here).
    f->getNode()->setTranslation(OX_AXIS_Y, 1.75f, OX_TRANSFORM_SET);
    // Brings the node's height into the feature's position, which is saved as well; the assertion
    // below makes sure of it before the comparison after loading.
    f->preUpdate();
    const objpos place = f->position;
    ASSERT_EQ(place.y, 1.75f);
    // Leaves 20 of 25 at the time of saving, so the full health at the end can only come from
    // reading.
    f->takeDamage(nullptr, 5.0f);
    const std::vector<unsigned char> bytes = jxtest::saveWorld();
    // The list is global and still holds the saved feature; emptied here, it must contain just the
    // one read back.
    terrainFeatureList.clear();
    std::string error;
    ASSERT_TRUE(jxtest::reloadWorld(bytes, &error)) << error;
    ASSERT_EQ(theObjectHandler->getCount(), 1);
    auto* read = dynamic_cast<CTerrFeat*>(theObjectHandler->first()->object);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->getNode(), nullptr);
    EXPECT_STREQ(read->getModelName(), "tree.oxs");
    EXPECT_TRUE(read->isFlammable());
    EXPECT_EQ(read->getNode()->getTranslation().z, 20.5f);
    EXPECT_EQ(read->getNode()->getTranslation().y, 1.75f);
    EXPECT_EQ(read->position.y, place.y);
    EXPECT_EQ(read->position.x, place.x);
    // The turn is checked because placing a new feature from its position alone would lose it, as
    // it would the altitude and the option flag.
    EXPECT_FLOAT_EQ(read->getNode()->getRotation().y, 35.0f);
    EXPECT_EQ(read->getNode()->getAltitude(), -0.5f);
    EXPECT_TRUE(read->getNode()->getOption(CTerrFeat::kOptionFlag));
    EXPECT_EQ(read->mapEntry.category, OBJMAP_TERRAIN_FEATURE);
    EXPECT_EQ(terrainFeatureList, std::vector<CTerrFeat*>{read});
    // Reading gives the feature its full health back, as placing it did.
    EXPECT_EQ(read->health, 25.0f);
}

// ---- special features -------------------------------------------------------------------------

TEST_F(terrainFeatures, SpecialFeaturesAreFoundByNameIgnoringCase) {
    // Only a whole name counts: "Prisoner" is longer than an entry and "Pris" only its beginning,
    // and both give -1. So do an empty name and a null one.
    const struct {
        const char* name;
        int32_t type;
    } cases[] = {{"Prison", 62},       {"prison", 62}, {"PRISON", 62},   {"Prisoner", -1},
                 {"Crashed Heli", 60}, {"Senate", 70}, {"viper hq", 69}, {"", -1},
                 {"Pris", -1},         {nullptr, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(CTerrSpecial::findFeatureType(c.name), c.type) << (c.name ? c.name : "null");
}

TEST_F(terrainFeatures, ASpecialBelongsToTheFirstComputerPlayerWhateverTheLocalSlot) {
    const struct {
        const char* what;
        // The index is one less than the slot: in {1, 2, 2} the human is in slot 1 and the
        // computers in 2 and 3, so the owner is slot 2.
        std::vector<int> kinds; // slots 1.. : 1 human, 2 computer
        int local;
        int8_t slot;
    } cases[] = {{"local player in slot 1", {1, 2, 2}, 1, 2},
                 {"local player in slot 2", {1, 1, 2}, 2, 3},
                 {"a computer in slot 1", {2, 1}, 2, 1},
                 {"no computer player", {1, 1}, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty table, so slot 0 is filled anew. The fixture's neutral
        // pointer belongs to the old table, which is why the owner is compared through getPlayer.
        jxtest::deleteTablePlayers();
        jxtest::playingPlayerAt(0, 0);
        for (size_t i = 0; i < c.kinds.size(); ++i)
            jxtest::playingPlayerAt(int(i) + 1, c.kinds[i]);
        player::localPlayerIndex = c.local;
        auto* prison = new CTerrSpecial(62, objpos(40.5f, 0, 40.5f));
        // With no computer player the feature falls to slot 0.
        EXPECT_EQ(prison->getOwnerSlot(), c.slot);
        EXPECT_EQ(prison->owner, cJxGamePlayers::getPlayer(c.slot));
        EXPECT_EQ(prison->objType, 62);
        EXPECT_EQ(prison->position.x, 40.5f);
        EXPECT_EQ(theObjectHandler->first()->object, prison); // at the front of the list
        // Deleted before the next case replaces the players, so that no object is left with an
        // owner from the old table.
        theObjectHandler->deleteObject(prison);
    }
}

TEST_F(terrainFeatures, ASpecialIsDeletedOnceItHasNoHealth) {
    jxtest::playingPlayerAt(1, 2);
    auto* prison = new CTerrSpecial(62, objpos(40.5f, 0, 40.5f));
    prison->health = 10.0f;
    // Any health left keeps it: at 10 the handler's update leaves it in place.
    theObjectHandler->update();
    EXPECT_EQ(theObjectHandler->getCount(), 1);
    prison->health = 0.0f;
    // Called directly rather than through the handler, so the answer itself can be read: 1 once
    // the health is 0.
    EXPECT_EQ(prison->update(), 1);
}

} // namespace
