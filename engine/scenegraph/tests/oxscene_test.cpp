// oxCScene as the root of the node tree: its defaults, unique node names and translations, the
// collision lists, clearing, the settings that have rules, and the weather reordering.
#include "oxmap.h"
#include "oxnodeiterator.h"
#include "oxscene.h"
#include "oxshadow.h"
#include "testnodes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using oxtest::TestMap;
using oxtest::TestNode;
using oxtest::TestScene;

// Exercises oxCScene through its public calls, mostly on a fresh scene per test filled with small
// test nodes made with new and handed over by addChild. Many checks follow a node as it is linked,
// given masks, renamed, unlinked or cleared, and compare the name table, the collision lists and
// the cached map or camera with the tree. Two seeded random runs compare makeUniqueName with a
// plain upward search over the same name table. The rest cover rules on single settings: clock
// wrapping, time-of-day slots, ambient colour, weather order and physics latching.
TEST(oxCScene, ANewSceneHasTheDocumentedDefaults) {
    oxCScene s;
    EXPECT_EQ(s.getNodeType(), OX_NODE_TYPE_SCENE);
    EXPECT_FALSE(s.isAnimated());
    EXPECT_EQ(s.getGridMode(), OX_GRID_DEFAULT);
    EXPECT_EQ(s.getFogMode(), OX_FOG_OFF);
    EXPECT_EQ(s.getFogNearZ(), 1.0f);
    EXPECT_EQ(s.getFogFarZ(), 100.0f);
    EXPECT_EQ(s.getFogDensity(), 0.0f);
    EXPECT_EQ(s.getFogColour(), oxCColour(0, 0, 0, 255));
    // Half of the 86400 seconds at which setClock wraps, so a new scene starts at noon: 12 * 3600
    // = 43200.
    EXPECT_EQ(s.getClock(), 43200.0f);
    EXPECT_EQ(s.getAutoClockRate(), 3600.0f);
    EXPECT_FALSE(s.getFlag(OX_SCENE_AUTO_CLOCK));
    EXPECT_EQ(s.getFlags(), 0x60000u);
    EXPECT_TRUE(s.getOption(OX_NODE_LOCK_TRANSLATION));
    EXPECT_TRUE(s.getOption(OX_NODE_LOCK_ROTATION));
    EXPECT_EQ(s.getAmbientColour(), oxCColour(0, 0, 0, 255));
    EXPECT_EQ(s.getReflectionColour(), oxCColour(65, 85, 105, 255));
    EXPECT_EQ(s.getShadowColour(), oxCColour(75, 75, 75, 255));
    float half = 0, step = 0;
    int major = 0;
    s.getGridSpacing(half, step, major);
    EXPECT_EQ(half, 40.0f);
    EXPECT_EQ(step, 1.0f);
    EXPECT_EQ(major, 10);
    oxCColour c[4];
    s.getGridColours(&c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], oxCColour(64, 64, 64, 255));
    EXPECT_EQ(c[1], oxCColour(192, 192, 192, 255));
    EXPECT_EQ(c[2], oxCColour(0, 0, 64, 255));
    EXPECT_EQ(c[3], oxCColour(0, 0, 192, 255));
    EXPECT_EQ(s.getTODFogColour(1), oxCColour(255, 128, 128, 255));
    EXPECT_EQ(s.getTODFogColour(3), oxCColour(255, 128, 0, 255));
    EXPECT_EQ(s.getTODAmbientColour(2), oxCColour(192, 192, 192, 255));
    EXPECT_EQ(s.getTODReflectionColour(0), oxCColour(65, 85, 105, 255));
    EXPECT_EQ(s.getTODShadowColour(3), oxCColour(75, 75, 75, 255));
    EXPECT_EQ(s.getTODReflectionStrength(2), 0.6f);
    EXPECT_EQ(s.getVPostOpacity(), 0.0f);
    EXPECT_EQ(s.getVPostColour(), oxCColour(0, 0, 0, 255));
    EXPECT_EQ(s.getReflectionMatrix(), oxCMatrix4d());
    EXPECT_EQ(s.getCamera(), nullptr);
    EXPECT_EQ(s.getMap(), nullptr);
    EXPECT_EQ(s.getPhysicsSystem().getNumObjects(), 0);
    EXPECT_FALSE(s.getPhysicsSystem().isLatched());
    EXPECT_EQ(s.getNodeNames().getCount(), 0);
    // A bare settings struct starts with opaque white here, while none of the four colours the
    // scene reported above is white: the scene's grid defaults are its own and don't come from the
    // struct.
    oxGridSettings fresh;
    EXPECT_EQ(fresh.minorAbove.getARGB(), 0xFFFFFFFFu);
}

TEST(oxCScene, UniqueNodeNamesRaiseTheSuffixPastEveryLinkedName) {
    oxCScene s;
    for (const char* n : {"tank", "tank1", "1", "turret9"})
        s.addChild(new TestNode(OX_NODE_TYPE_GROUP, n));
    // With tank, tank1, 1 and turret9 linked, a free name comes back unchanged, and a taken one
    // has its number raised until it is free: tank meets tank1 and ends at tank2. TANK1 shows that
    // lookup ignores case, and turret9 that the number may gain a digit.
    struct Case {
        oxSceneTranslationType type;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {OX_TRANSLATE_NODE, "tank", "tank2"},
        {OX_TRANSLATE_NODE, "TANK1", "tank2"},
        {OX_TRANSLATE_NODE, "jeep", "jeep"},
        {OX_TRANSLATE_NODE, "", "2"}, // an empty name becomes "1", which is taken
        {OX_TRANSLATE_NODE, "turret9", "turret10"},
        {OX_TRANSLATE_TEXTURE, "tank", "tank"}, // resources are not nodes
        {OX_TRANSLATE_MESH, "", "1"},
        {oxSceneTranslationType(7), "", ""}, // other kinds keep the name as given
    };
    for (const Case& c : cases) {
        // Filled beforehand so that a call which leaves the result unwritten is caught, even for
        // the kinds that should just hand the name back.
        oxCName result("junk");
        s.makeUniqueName(c.type, oxCName(c.name), result);
        EXPECT_EQ(result, oxCName(c.expected)) << c.type << " " << c.name;
    }
    // The result may be the name itself.
    oxCName same("tank");
    s.makeUniqueName(OX_TRANSLATE_NODE, same, same);
    EXPECT_EQ(same, oxCName("tank2"));
}

// The search as it was: every version upward from the name's own, one at a time.
oxCName uniqueByUpwardSearch(const oxCNameTable& names, const oxCName& source) {
    oxCName n = source;
    if (n.isEmpty())
        n.setString("1");
    // An index of 0 or more means the name is taken. From "tank", with tank and tank1 linked, the
    // loop tries tank, tank1 and tank2 and stops at the last. When incVersion can't raise the
    // number further, the last name tried is returned although it is taken, and makeUniqueName has
    // to give that same answer.
    while (names.find(n.getString()) >= 0)
        if (!n.incVersion())
            break;
    return n;
}

TEST(oxCScene, UniqueNodeNamesAnswerAsTheUpwardSearchWhileNamesComeAndGo) {
    // Shots and effects copy a few models over and over: their names come and go in any order,
    // are renamed, and the scene is cleared; names near the length limit stop where they fit.
    const char* const sources[] = {"shot",
                                   "shot7",
                                   "shot",
                                   "smoke",
                                   "tank007",
                                   "",
                                   "1",
                                   "abcdefghijklmnopqrstuvwxyz12",
                                   "abcdefghijklmnopqrstuvwxyz",
                                   "x2147483646",
                                   "x2147483647",
                                   "tank0"};
    // The seed is fixed and the C++ standard defines the output of mt19937. Plain % is used in
    // place of a library distribution, whose results may differ between implementations, so a
    // failing step number can be replayed.
    std::mt19937 draw(70);
    TestScene s;
    std::vector<oxCNode*> nodes;
    int asked = 0;
    for (int step = 0; step < 6000; ++step) {
        // Of 16 equal draws, 0 to 8 ask for a name, 9 to 13 remove a node, 14 renames one and 15
        // clears the scene one time in 50. Removing and renaming need a live node; with none left,
        // those draws fall through to the same one-in-50 clear.
        const int what = int(draw() % 16);
        if (what < 9) {
            const oxCName source(sources[draw() % std::size(sources)]);
            // Both searches run against the same table before the new node is linked; once
            // addChild has run, the name would count as taken and the answers could no longer be
            // compared.
            const oxCName expected = uniqueByUpwardSearch(s.getNodeNames(), source);
            oxCName result;
            s.makeUniqueName(OX_TRANSLATE_NODE, source, result);
            ASSERT_EQ(result, expected) << "step " << step << " source " << source.getString();
            ++asked;
            // Mostly taken, sometimes under a name of its own (a gap above the floor).
            if (what < 8) {
                nodes.push_back(new TestNode(OX_NODE_TYPE_GROUP, result.getString()));
            } else {
                // This name isn't checked for being free, so it may repeat a live one as well as
                // leave a gap. An empty source gets "1" as its base, as in the search.
                oxCName far = source.isEmpty() ? oxCName("1") : source;
                far.setVersion(int32_t(draw() % 60) + 1);
                nodes.push_back(new TestNode(OX_NODE_TYPE_GROUP, far.getString()));
            }
            s.addChild(nodes.back());
        } else if (what < 14 && !nodes.empty()) {
            const size_t i = draw() % nodes.size();
            // The node is taken out of the scene before it is freed, and its pointer is erased
            // from the vector so that no later draw can reach it.
            nodes[i]->unlink();
            delete nodes[i];
            nodes.erase(nodes.begin() + std::ptrdiff_t(i));
        } else if (what < 15 && !nodes.empty()) {
            oxCName renamed(sources[draw() % std::size(sources)]);
            renamed.setVersion(int32_t(draw() % 40) + 1);
            nodes[draw() % nodes.size()]->rename(renamed);
        } else if (draw() % 50 == 0) {
            s.clear();
            // The pointers are only forgotten, not deleted: linked nodes belong to the scene,
            // which has just dropped them. Deleting them here would free them twice.
            nodes.clear();
        }
    }
    // About 9 in 16 of the 6000 steps ask, roughly 3375, so this bound fails if a change to the
    // draws leaves the comparison hardly exercised.
    EXPECT_GT(asked, 3000);
}

TEST(oxCScene, UniqueNodeNamesAnswerAsTheUpwardSearchOverHundredsOfLiveCopies) {
    // A battle's dust and shots: hundreds of live copies of one model, the oldest going first or
    // any one at random, each new copy named past the live ones.
    std::mt19937 draw(115);
    TestScene s;
    std::vector<oxCNode*> nodes;
    const oxCName source("dust");
    for (int step = 0; step < 3000; ++step) {
        // Below 400 nodes each step adds; from 400 on, an even draw adds or removes. Once reached,
        // the count therefore never drops under 399, which keeps the table crowded for the rest of
        // the run.
        if (nodes.size() < 400 || draw() % 2 == 0) {
            const oxCName expected = uniqueByUpwardSearch(s.getNodeNames(), source);
            oxCName result;
            s.makeUniqueName(OX_TRANSLATE_NODE, source, result);
            ASSERT_EQ(result, expected) << "step " << step;
            nodes.push_back(new TestNode(OX_NODE_TYPE_GROUP, result.getString()));
            s.addChild(nodes.back());
        } else {
            // Three removals in four take the oldest node, the others any index. The search starts
            // at "dust" itself, so a freed low name is handed out again: with dust, dust1 and
            // dust2 live, losing dust makes the next copy dust, not dust3.
            const size_t i = draw() % 4 == 0 ? draw() % nodes.size() : 0;
            nodes[i]->unlink();
            delete nodes[i];
            nodes.erase(nodes.begin() + std::ptrdiff_t(i));
        }
    }
}

// addTranslation picks a unique name and stores the pair only if the name had to change: axle is
// free and leaves no record, wheel is taken and is stored as wheel to wheel1. translateName
// returns its input when no record matches both type and name.
TEST(oxCScene, TranslationsRecordOnlyRenamesAndAreKeptPerType) {
    oxCScene s;
    s.addChild(new TestNode(OX_NODE_TYPE_GROUP, "wheel"));
    oxCName result;
    s.addTranslation(OX_TRANSLATE_NODE, oxCName("axle"), result);
    EXPECT_EQ(result, oxCName("axle"));
    EXPECT_EQ(s.getNumTranslations(), 0);
    s.addTranslation(OX_TRANSLATE_NODE, oxCName("wheel"), result);
    EXPECT_EQ(result, oxCName("wheel1"));
    EXPECT_EQ(s.getNumTranslations(), 1);

    s.translateName(OX_TRANSLATE_NODE, oxCName("WHEEL"), result);
    EXPECT_EQ(result, oxCName("wheel1"));
    s.translateName(OX_TRANSLATE_MESH, oxCName("wheel"), result);
    EXPECT_EQ(result, oxCName("wheel"));
    s.translateName(OX_TRANSLATE_NODE, oxCName("axle"), result);
    EXPECT_EQ(result, oxCName("axle"));
    s.clearTranslations();
    s.translateName(OX_TRANSLATE_NODE, oxCName("wheel"), result);
    EXPECT_EQ(result, oxCName("wheel"));
}

TEST(oxCScene, CollisionListsFollowTheMasks) {
    oxCScene s;
    TestNode* a = new TestNode(OX_NODE_TYPE_OBJECT, "a");
    TestNode* b = new TestNode(OX_NODE_TYPE_OBJECT, "b");
    s.addChild(a);
    s.addChild(b);
    a->setCollisionObjectMask(0x2);
    b->setCollisionObjectMask(0x6);
    b->setCollisionTargetMask(0x4);
    ASSERT_EQ(s.getCollisionObjects().count, 2);
    EXPECT_EQ(s.getCollisionObjects()[0], a);
    EXPECT_EQ(s.getCollisionTargets().count, 1);

    // A mask back to 0 leaves the list; a mask set again comes back at the end.
    a->setCollisionObjectMask(0);
    EXPECT_EQ(s.getCollisionObjects().count, 1);
    EXPECT_FALSE(a->getOption(OX_NODE_IN_COLLISION_OBJECTS));
    a->setCollisionObjectMask(0x8);
    ASSERT_EQ(s.getCollisionObjects().count, 2);
    EXPECT_EQ(s.getCollisionObjects()[1], a);
    // A changed mask that stays non-zero does not register twice.
    a->setCollisionObjectMask(0x10);
    EXPECT_EQ(s.getCollisionObjects().count, 2);

    // Passing false takes b out of both lists but leaves its masks, 0x6 and 0x4, as they are. That
    // is why passing true below can put it back without setting them again.
    s.updateCollisionNode(b, false);
    EXPECT_EQ(s.getCollisionObjects().count, 1);
    EXPECT_EQ(s.getCollisionTargets().count, 0);
    EXPECT_FALSE(b->getOption(OX_NODE_IN_COLLISION_OBJECTS | OX_NODE_IN_COLLISION_TARGETS));
    s.updateCollisionNode(b, true);
    EXPECT_EQ(s.getCollisionTargets().count, 1);
}

// The lists' order is the order in which pairs are tested and reported: a node that leaves
// from the front, the middle or the end leaves the others in their order.
TEST(oxCScene, ANodeLeavingTheCollisionListsKeepsTheOthersInOrder) {
    for (const int leaving : {0, 2, 4}) {
        oxCScene s;
        std::vector<oxCNode*> nodes;
        for (int i = 0; i < 5; ++i) {
            TestNode* n = new TestNode(OX_NODE_TYPE_OBJECT, "n");
            s.addChild(n);
            n->setCollisionObjectMask(0x1);
            n->setCollisionTargetMask(0x1);
            nodes.push_back(n);
        }
        // Clearing the target mask already takes the node off one list, so the call below must
        // remove it from the object list and cope with its absence from the targets. Filling the
        // gap with the last entry would fail here: for node 0 it gives 4, 1, 2, 3 where 1, 2, 3, 4
        // is expected.
        nodes[size_t(leaving)]->setCollisionTargetMask(0);
        s.updateCollisionNode(nodes[size_t(leaving)], false);
        nodes.erase(nodes.begin() + leaving);
        for (const oxCList<oxCNode*>* list : {&s.getCollisionObjects(), &s.getCollisionTargets()})
            EXPECT_EQ(std::vector<oxCNode*>(list->items, list->items + list->count), nodes)
                << "node " << leaving << " left";
    }
}

TEST(oxCScene, ClearEmptiesNodesAndNamesAndKeepsTheSettings) {
    oxCScene s;
    TestNode* g = new TestNode(OX_NODE_TYPE_GROUP, "g");
    s.addChild(g);
    g->addChild(new TestNode(OX_NODE_TYPE_OBJECT, "o"));
    g->getFirstChild()->setCollisionTargetMask(1);
    s.setFogMode(OX_FOG_ON);
    s.setFogColour(oxCColour(10, 20, 30, 255));
    s.setGridMode(OX_GRID_OFF);
    s.setClock(1000.0f);
    s.setFlag(OX_SCENE_AUTO_CLOCK);
    s.setTODFogColour(2, oxCColour(1, 2, 3, 255));
    oxCName unused;
    // The name g is taken, so this stores a rename and gives clear() a translation to drop.
    s.addTranslation(OX_TRANSLATE_NODE, oxCName("g"), unused);
    s.selectCamera(reinterpret_cast<oxCCamera*>(uintptr_t(0x1000))); // never dereferenced
    int light = 0;
    // The sun light is static state of oxCShadow, outside the scene, yet clear() has to reset it
    // too. The address of a local only serves as a non-null pointer.
    oxCShadow::setSunLight(reinterpret_cast<oxCLight*>(&light));

    s.clear();
    EXPECT_FALSE(s.hasChildren());
    EXPECT_EQ(s.getNodeNames().getCount(), 0);
    EXPECT_EQ(s.getCollisionTargets().count, 0);
    EXPECT_EQ(s.getNumTranslations(), 0);
    EXPECT_EQ(s.getCamera(), nullptr);
    EXPECT_EQ(oxCShadow::getSunLight(), nullptr);
    EXPECT_EQ(s.getFogMode(), OX_FOG_ON);
    EXPECT_EQ(s.getFogColour(), oxCColour(10, 20, 30, 255));
    EXPECT_EQ(s.getGridMode(), OX_GRID_OFF);
    EXPECT_EQ(s.getClock(), 1000.0f);
    EXPECT_TRUE(s.getFlag(OX_SCENE_AUTO_CLOCK));
    EXPECT_EQ(s.getTODFogColour(2), oxCColour(1, 2, 3, 255));
    // The scene is usable again.
    s.addChild(new TestNode(OX_NODE_TYPE_GROUP, "g"));
    EXPECT_GE(s.getNodeNames().find("g"), 0);
}

// A node that already has a parent isn't moved or linked again: c stays under g, the scene keeps
// one child, and the name table holds two entries, not three.
TEST(oxCScene, AddChildIgnoresNodesAlreadyInTheTree) {
    oxCScene s;
    TestNode* g = new TestNode(OX_NODE_TYPE_GROUP, "g");
    TestNode* c = new TestNode(OX_NODE_TYPE_GROUP, "c");
    s.addChild(g);
    g->addChild(c);
    s.addChild(c);
    EXPECT_EQ(c->getParent(), g);
    EXPECT_EQ(s.getNumChildren(), 1);
    EXPECT_EQ(s.getNodeNames().getCount(), 2);
}

// Matching ignores case and accepts * as a wildcard. The scene itself takes part in the search
// under the name "scene", so a caller can get the root back, and a miss gives null.
TEST(oxCScene, FindNodeTakesTheNameAsAPattern) {
    oxCScene s;
    TestNode* g = new TestNode(OX_NODE_TYPE_GROUP, "s_turret01");
    s.addChild(g);
    EXPECT_EQ(s.findNode(oxCName("S_TURRET01")), g);
    EXPECT_EQ(s.findNode(oxCName("s_tur*")), g);
    EXPECT_EQ(s.findNode(oxCName("scene")), &s);
    EXPECT_EQ(s.findNode(oxCName("nothing")), nullptr);
}

TEST(oxCScene, ClockWrapsToTheDayKeepingTheSign) {
    struct Case {
        float set, expected;
    };
    // Whole days are dropped and the remainder keeps its sign, as fmod does: 90000 - 86400 = 3600,
    // and -90000 + 86400 = -3600. A negative clock is thus stored as such, not turned into a time
    // of the previous day. These values are exact in float, so comparing for equality is sound.
    for (const Case& c : {Case{90000.0f, 3600.0f}, Case{86400.0f, 0.0f}, Case{-3600.0f, -3600.0f},
                          Case{-90000.0f, -3600.0f}, Case{12.5f, 12.5f}}) {
        oxCScene s;
        s.setClock(c.set);
        EXPECT_EQ(s.getClock(), c.expected) << c.set;
    }
}

TEST(oxCScene, OnlyAChangedAmbientColourRelightsTheTerrain) {
    TestScene s;
    TestMap* map = new TestMap;
    s.addChild(new TestNode(OX_NODE_TYPE_GROUP, "first"));
    s.getFirstChild()->addChild(map);
    s.setAmbientColour(oxCColour(1, 1, 1, 255)); // no map yet: nothing to relight
    // The map sits below a group, not directly under the scene, and refreshMap finds it there.
    s.refreshMap();
    ASSERT_EQ(s.getMap(), map);
    map->setLightingStamp(3);
    // The same colour was stored above while no map was known, so this call changes nothing and
    // the stamp stays at 3. The next one differs in one channel and sets the stamp to -1.
    s.setAmbientColour(oxCColour(1, 1, 1, 255));
    EXPECT_EQ(map->lightingStamp(), 3);
    s.setAmbientColour(oxCColour(2, 1, 1, 255));
    EXPECT_EQ(map->lightingStamp(), -1);
    EXPECT_EQ(s.getAmbientColour(), oxCColour(2, 1, 1, 255));
    s.clear();
    EXPECT_EQ(s.getMap(), nullptr);
}

TEST(oxCScene, TimeOfDaySlotsOutsideTheTableAreNotStored) {
    oxCScene s;
    s.setTODReflectionStrength(3, 0.25f);
    // Valid slots are 0 to 3. Writing slot 4 is ignored, and reading it falls back to slot 0.
    s.setTODReflectionStrength(4, 0.9f);
    // The index isn't clamped on writing: slot 0 must still hold its default of 64, 64, 64
    // afterwards.
    s.setTODAmbientColour(-1, oxCColour(9, 9, 9, 255));
    EXPECT_EQ(s.getTODReflectionStrength(3), 0.25f);
    EXPECT_EQ(s.getTODReflectionStrength(4), s.getTODReflectionStrength(0));
    EXPECT_EQ(s.getTODAmbientColour(0), oxCColour(64, 64, 64, 255));
}

// The weather node is taken out of its group and becomes the scene's last child: g(rain, after),
// last turns into g(after), last, rain. The move must keep its entry in the name table, so the
// count stays at four.
TEST(oxCScene, OptimizeMovesTheWeatherToTheEnd) {
    oxCScene s;
    TestNode* g = new TestNode(OX_NODE_TYPE_GROUP, "g");
    TestNode* weather = new TestNode(OX_NODE_TYPE_WEATHER, "rain");
    TestNode* after = new TestNode(OX_NODE_TYPE_GROUP, "after");
    s.addChild(g);
    g->addChild(weather);
    g->addChild(after);
    s.addChild(new TestNode(OX_NODE_TYPE_GROUP, "last"));
    s.optimize();
    EXPECT_EQ(s.getLastChild(), weather);
    EXPECT_EQ(g->getFirstChild(), after);
    EXPECT_GE(s.getNodeNames().find("rain"), 0);
    EXPECT_EQ(s.getNodeNames().getCount(), 4);
    s.optimize(); // already last: nothing moves
    EXPECT_EQ(s.getLastChild(), weather);
}

TEST(oxCScene, PhysicsIsClearedAndStepped) {
    oxCScene s;
    s.updatePhysics(); // the first update only latches the step clock
    EXPECT_TRUE(s.getPhysicsSystem().isLatched());
    // Resetting drops the latch, which puts the physics back in the state of a new scene.
    s.resetPhysics();
    EXPECT_FALSE(s.getPhysicsSystem().isLatched());
    EXPECT_TRUE(s.registerContext(nullptr));
}
