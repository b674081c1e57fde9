// The node utilities on real node trees: the pattern search (against a matcher written from the
// rule), the parent insertion, the subtree walkers (shadows, options, alpha, lights) and the line
// of sight over real attribute grids and a real terrain map.
#include "buildings/nodeutil.h"

#include "oxemitter.h"
#include "oxgroup.h"
#include "oxlight.h"
#include "oxmap.h"
#include "oxobject.h"
#include "oxtrailgenerator.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "tests/support/gridsight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

template <class T = oxCGroup> T* child(oxCNode* parent, const char* name) {
    auto* n = new T;
    n->rename(oxCName(name));
    parent->addChild(n);
    return n;
}

// A tank-like model: the root, then hull (turret a, fire node under it), turret b, pontoon.
struct model {
    oxCGroup root;
    oxCNode* hull;
    oxCNode* turretA;
    oxCNode* fireNode;
    oxCNode* turretB;
    oxCNode* pontoon;
    model() {
        root.rename(oxCName("tank"));
        hull = child(&root, "hull");
        turretA = child(hull, "s_turreta01");
        fireNode = child(turretA, "d_firenode01");
        turretB = child(&root, "s_turretb01");
        pontoon = child(&root, "pontoon");
    }
};

TEST(nodeSearch, FindsTheFirstMatchInPreOrderOrAnswersTheRoot) {
    model m;
    struct Case {
        const char* pattern;
        oxCNode* model::*found; // null: the root
    } cases[] = {
        {"d_FireNode*", &model::fireNode},
        {"s_turreta*", &model::turretA},
        {"s_turretb*", &model::turretB},
        // The hull's subtree comes before the root's next child.
        {"s_turret*", &model::turretA},
        {"s_turret?01", &model::turretA},
        {"pontoon*", &model::pontoon}, // the prefix alone
        {"S_TURRETB01", &model::turretB},
        {"hull", &model::hull},
        {"hul", nullptr},
        {"d_FXfire*", nullptr},
        {"*", nullptr}, // the root matches first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        oxCNode* want = c.found ? m.*c.found : &m.root;
        EXPECT_EQ(nodeUtil::findNode(c.pattern, &m.root), want);
    }
    EXPECT_EQ(nodeUtil::findNode(nullptr, &m.root), &m.root);
    EXPECT_EQ(nodeUtil::findNode("hull", nullptr), nullptr);
}

TEST(nodeSearch, BelowSearchesTheFirstChildsSubtreeAndOrNullKeepsTheCase) {
    model m;
    EXPECT_EQ(nodeUtil::findNodeBelow("d_FireNode*", &m.root), m.fireNode);
    EXPECT_EQ(nodeUtil::findNodeBelow("hull*", &m.root), m.hull);
    EXPECT_EQ(nodeUtil::findNodeBelow("tank*", &m.root), nullptr) << "the node itself";
    EXPECT_EQ(nodeUtil::findNodeBelow("pontoon*", &m.root), nullptr) << "another child's subtree";
    EXPECT_EQ(nodeUtil::findNodeBelow("*", m.fireNode), nullptr) << "no child";

    EXPECT_EQ(nodeUtil::findNodeOrNull(&m.root, "d_firenode*"), m.fireNode);
    EXPECT_EQ(nodeUtil::findNodeOrNull(&m.root, "D_FireNode*"), nullptr);
    EXPECT_EQ(nodeUtil::findNodeOrNull(&m.root, "d_FXfire*"), nullptr);
    EXPECT_EQ(nodeUtil::findNodeOrNull(&m.root, "tank*"), &m.root);
}

TEST(nodeSearch, APatternLongerThan31CharactersIsCut) {
    oxCGroup root;
    root.rename(oxCName("root"));
    const std::string name = "s_a" + std::string(28, 'x'); // 31 characters
    oxCNode* part = child(&root, name.c_str());
    // Cut after 31 characters the pattern ends with the name; whole it would not match.
    const std::string pattern = "s_*" + std::string(28, 'x') + "yyyy";
    EXPECT_EQ(nodeUtil::findNode(pattern.c_str(), &root), part);
    EXPECT_EQ(nodeUtil::findNodeBelow(pattern.c_str(), &root), part);
    EXPECT_EQ(nodeUtil::findNodeOrNull(&root, pattern.c_str()), nullptr);
}

// The matching rule as stated: no wildcard, the whole name; else character by character, a '*'
// taking the first occurrence of the next literal.
bool referenceMatch(std::string pattern, const std::string& name) {
    for (char& c : pattern)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (pattern.find_first_of("*?") == std::string::npos)
        return pattern == name;
    size_t p = 0, n = 0;
    for (;;) {
        if (p == pattern.size() && n == name.size())
            return true;
        if (p < pattern.size() && pattern[p] == '*') {
            if (n == name.size())
                return true;
            while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '?'))
                ++p;
            if (p == pattern.size())
                return true;
            const size_t at = name.find(pattern[p], n);
            if (at == std::string::npos)
                return false;
            ++p;
            n = at + 1;
            continue;
        }
        if (p == pattern.size() || n == name.size())
            return false;
        if (pattern[p] != '?' && pattern[p] != name[n])
            return false;
        ++p;
        ++n;
    }
}

TEST(nodeSearch, TheMatcherAgreesWithTheRuleOnRandomNamesAndPatterns) {
    EXPECT_FALSE(referenceMatch("*ab", "aab")) << "no backtracking";
    std::mt19937 random(112);
    auto text = [&](const char* alphabet, int minLength, int maxLength) {
        const size_t letters = std::char_traits<char>::length(alphabet);
        std::string s(size_t(std::uniform_int_distribution<int>(minLength, maxLength)(random)),
                      ' ');
        for (char& c : s)
            c = alphabet[std::uniform_int_distribution<size_t>(0, letters - 1)(random)];
        return s;
    };
    oxCGroup root;
    root.rename(oxCName("root"));
    oxCNode* part = child(&root, "x");
    int matches = 0;
    for (int round = 0; round < 20000; ++round) {
        const std::string name = text("ab_", 1, 7);
        const std::string pattern = text("abAB_*?", 0, 7);
        part->rename(oxCName(name.c_str()));
        const bool want = referenceMatch(pattern, name);
        matches += want;
        ASSERT_EQ(nodeUtil::findNodeBelow(pattern.c_str(), &root) == part, want)
            << "pattern " << pattern << " name " << name;
    }
    // Both answers occur often.
    EXPECT_GT(matches, 1000);
    EXPECT_LT(matches, 19000);
}

TEST(treeEdits, InsertParentMovesTheRotationToTheNewNodeAndNamesIt) {
    oxCGroup ship;
    oxCNode* mast = child(&ship, "mast");
    const std::string longName = "hull_" + std::string(26, 'h'); // 31 characters
    oxCNode* hull = child(&ship, longName.c_str());
    oxCNode* deck = child(hull, "deck");
    child(&ship, "flag");
    hull->setTranslation(oxCVector3d(1, 2, 3), OX_TRANSFORM_SET);
    hull->setRotation(oxCVector3d(10, 20, 30), OX_TRANSFORM_SET);
    auto* slider = new oxCGroup;
    EXPECT_EQ(nodeUtil::insertParent("bob_", slider, hull), slider);
    EXPECT_EQ(slider->getParent(), &ship);
    EXPECT_EQ(ship.getLastChild(), slider);
    EXPECT_EQ(ship.getFirstChild(), mast);
    EXPECT_EQ(hull->getParent(), slider);
    EXPECT_EQ(slider->getFirstChild(), hull);
    EXPECT_EQ(deck->getParent(), hull);
    EXPECT_EQ(std::string(slider->getName().getString()), ("bob_" + longName).substr(0, 31));
    EXPECT_EQ(hull->getTranslation(), oxCVector3d(1, 2, 3));
    EXPECT_EQ(hull->getRotation(), oxCVector3d(0, 0, 0));
    EXPECT_EQ(slider->getRotation(), oxCVector3d(10, 20, 30));
    EXPECT_EQ(slider->getTranslation(), oxCVector3d(0, 0, 0));
}

// A model with an object below a group, a light, an emitter, a trail generator and a smoke node.
struct dressedModel {
    oxCObject root;
    oxCNode* body;
    oxCNode* frame;
    oxCNode* wheel;
    oxCLight* lamp;
    oxCNode* emitter;
    oxCNode* trail;
    oxCNode* smoke;
    dressedModel() {
        root.rename(oxCName("truck"));
        body = child<oxCObject>(&root, "body");
        frame = child(body, "frame");
        wheel = child<oxCObject>(frame, "wheel");
        lamp = child<oxCLight>(&root, "lamp");
        emitter = child<oxCEmitter>(&root, "exhaust");
        trail = child<oxCTrailGenerator>(&root, "tracks");
        smoke = child(&root, "d_fxsmoke01");
    }
    std::vector<oxCNode*> all() { return {&root, body, frame, wheel, lamp, emitter, trail, smoke}; }
};

TEST(treeEdits, ShadowModesGoToTheRootAndTheObjectNodesBelow) {
    dressedModel m;
    nodeUtil::setShadowModes(&m.root, 2, 1);
    EXPECT_EQ(m.root.getShadowMode(), oxSHADOW_COMPLEX);
    EXPECT_EQ(m.body->getShadowMode(), oxSHADOW_SIMPLE);
    EXPECT_EQ(m.wheel->getShadowMode(), oxSHADOW_SIMPLE);
    EXPECT_EQ(m.frame->getShadowMode(), oxSHADOW_NONE) << "a group is no object node";
    nodeUtil::setShadowModes(m.body, 0, 0);
    EXPECT_EQ(m.body->getShadowMode(), oxSHADOW_NONE);
    EXPECT_EQ(m.wheel->getShadowMode(), oxSHADOW_NONE);
    EXPECT_EQ(m.root.getShadowMode(), oxSHADOW_COMPLEX);
}

TEST(treeEdits, TheOptionWalkersReachEveryNodeOfTheSubtree) {
    dressedModel m;
    struct Case {
        const char* what;
        void (*set)(oxCNode*);
        void (*clear)(oxCNode*);
        uint32_t option;
    } cases[] = {
        {"0x80000", nodeUtil::setTreeOption80000, nodeUtil::clearTreeOption80000, 0x80000},
        {"0x100000", [](oxCNode* n) { nodeUtil::setTreeOption100000(n, true); },
         [](oxCNode* n) { nodeUtil::setTreeOption100000(n, false); }, 0x100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(m.body);
        for (oxCNode* n : m.all())
            EXPECT_EQ(n->getOption(c.option), n == m.body || n == m.frame || n == m.wheel)
                << n->getName().getString();
        c.set(&m.root);
        for (oxCNode* n : m.all())
            EXPECT_TRUE(n->getOption(c.option)) << n->getName().getString();
        c.clear(&m.root);
        for (oxCNode* n : m.all())
            EXPECT_FALSE(n->getOption(c.option)) << n->getName().getString();
    }
}

TEST(treeEdits, TreeAlphaSparesEmittersAndTrailsAndDoesNothingWhenAlreadySet) {
    dressedModel m;
    nodeUtil::setTreeAlpha(&m.root, false, 0.5f);
    for (oxCNode* n : m.all()) {
        const bool own = n != m.emitter && n != m.trail;
        EXPECT_EQ(n->getOption(OX_NODE_OPACITY_OVERRIDE), own) << n->getName().getString();
        EXPECT_FLOAT_EQ(n->getOpacityOverride(), own ? 0.5f : 1.0f) << n->getName().getString();
    }
    // The first child already shows 0.5: the second call leaves the tree as it is.
    m.wheel->setOpacityOverride(0.9f);
    nodeUtil::setTreeAlpha(&m.root, false, 0.5f);
    EXPECT_FLOAT_EQ(m.wheel->getOpacityOverride(), 0.9f);
    nodeUtil::setTreeAlpha(&m.root, false, 0.25f);
    EXPECT_FLOAT_EQ(m.wheel->getOpacityOverride(), 0.25f);
    // The root alone.
    nodeUtil::setTreeAlpha(&m.root, true, 0.75f);
    EXPECT_FLOAT_EQ(m.root.getOpacityOverride(), 0.75f);
    EXPECT_FLOAT_EQ(m.body->getOpacityOverride(), 0.25f);
}

TEST(treeEdits, RestoringTheAlphaShowsTheTreeButKeepsMarkedNodesHidden) {
    dressedModel m;
    nodeUtil::setTreeAlpha(&m.root, false, 0.5f);
    oxCNode* sliderPart = child(&m.root, "bob_hull"); // 'b' third
    oxCNode* sparkPart = child(&m.root, "glowspark"); // 's' fifth
    for (oxCNode* n :
         std::vector<oxCNode*>{&m.root, m.frame, m.smoke, sliderPart, sparkPart, m.emitter})
        n->setOption(OX_NODE_HIDDEN);
    nodeUtil::restoreTreeAlpha(&m.root, false);
    for (oxCNode* n : std::vector<oxCNode*>{&m.root, m.body, m.frame, m.wheel}) {
        EXPECT_FALSE(n->getOption(OX_NODE_HIDDEN | OX_NODE_OPACITY_OVERRIDE))
            << n->getName().getString();
        EXPECT_FLOAT_EQ(n->getOpacityOverride(), 1.0f) << n->getName().getString();
    }
    for (oxCNode* n : {m.smoke, sliderPart, sparkPart})
        EXPECT_TRUE(n->getOption(OX_NODE_HIDDEN)) << n->getName().getString();
    EXPECT_FALSE(m.smoke->getOption(OX_NODE_OPACITY_OVERRIDE));
    EXPECT_TRUE(m.emitter->getOption(OX_NODE_HIDDEN)) << "emitters are left alone";

    // An opaque, shown first child: nothing to do.
    m.wheel->setOption(OX_NODE_HIDDEN);
    nodeUtil::restoreTreeAlpha(&m.root, false);
    EXPECT_TRUE(m.wheel->getOption(OX_NODE_HIDDEN));
    // The root alone: shown again, the rest untouched.
    m.root.setOption(OX_NODE_HIDDEN);
    nodeUtil::restoreTreeAlpha(&m.root, true);
    EXPECT_FALSE(m.root.getOption(OX_NODE_HIDDEN));
    EXPECT_TRUE(m.wheel->getOption(OX_NODE_HIDDEN));
}

TEST(treeEdits, LightsGoOnWithRange4AndOffWithTheShadowFlagCleared) {
    dressedModel m;
    oxCLight* inner = child<oxCLight>(m.frame, "inner");
    for (oxCLight* l : {m.lamp, inner}) {
        l->setRange(1.0f);
        l->setState(OX_LIGHT_OFF);
        l->setFlag(OX_LIGHT_SHADOW | OX_LIGHT_GLOW);
    }
    nodeUtil::enableLights(&m.root);
    for (oxCLight* l : {m.lamp, inner}) {
        EXPECT_FLOAT_EQ(l->getRange(), 4.0f);
        EXPECT_EQ(l->getState(), OX_LIGHT_ON);
    }
    nodeUtil::disableLights(m.body);
    EXPECT_EQ(inner->getState(), OX_LIGHT_OFF);
    EXPECT_EQ(inner->getFlags() & (OX_LIGHT_SHADOW | OX_LIGHT_GLOW), uint32_t(OX_LIGHT_GLOW));
    EXPECT_EQ(m.lamp->getState(), OX_LIGHT_ON) << "outside the subtree";
    EXPECT_TRUE(m.lamp->getFlags() & OX_LIGHT_SHADOW);
}

// ---- Line of sight ----

// A 256 x 256 attribute grid of the test's, low everywhere.
class sightGrid : public ::testing::Test {
  protected:
    void TearDown() override { the3dEngine = nullptr; }
    void raise(int x, int z) { grid.raise(x, z); }
    void lower(int x, int z) { grid.lower(x, z); }
    jxtest::highGround grid;
    oxCGroup from, to;
};

TEST_F(sightGrid, MissingNodesSeeAndOneCellNeedsNoGrid) {
    EXPECT_TRUE(nodeUtil::hasLineOfSight(nullptr, &to, false));
    EXPECT_TRUE(nodeUtil::hasLineOfSight(&from, nullptr, true));
    raise(5, 5);
    from.setTranslation(oxCVector3d(5.1f, 0, 5.2f), OX_TRANSFORM_SET);
    to.setTranslation(oxCVector3d(5.9f, 0, 5.8f), OX_TRANSFORM_SET);
    EXPECT_TRUE(nodeUtil::hasLineOfSight(&from, &to, false));
}

// A terrain map with a sharp ridge along x = 100, 50 high, and the engine front holding it.
class sightTerrain : public sightGrid {
  protected:
    void SetUp() override {
        sightGrid::SetUp();
        ASSERT_TRUE(map.setGridDim(256, false));
        map.setHeightScale(1.0f);
        for (int z = 0; z <= 256; ++z)
            map.setHeight(100, z, 50.0f);
        map.preprocess(); // the block bounds the terrain test descends through
        engine.map = &map;
        the3dEngine = &engine;
    }
    oxCMap map;
    C3dEngine engine;
};

TEST_F(sightTerrain, TheGridDecidesByTheHeightsOfBothEndsThenTheTerrainHasItsSay) {
    struct Case {
        const char* what;
        std::vector<int> high; // columns of high ground at row 50
        float fromX, toX;
        bool terrainOnly;
        bool overRidge; // the line passes above the terrain, else through the ridge
        bool sees;
    } cases[] = {
        {"low to low over flat ground", {}, 95.5f, 105.5f, false, true, true},
        {"low to low through the terrain", {}, 95.5f, 105.5f, false, false, false},
        {"low to low across one high cell", {98}, 95.5f, 105.5f, false, true, false},
        {"... unless only the terrain counts", {98}, 95.5f, 105.5f, true, true, true},
        {"high to high across a low valley", {95, 105}, 95.5f, 105.5f, false, true, true},
        {"... the terrain test's result", {95, 105}, 95.5f, 105.5f, false, false, false},
        {"high to low, down once", {95, 96, 97}, 95.5f, 105.5f, false, true, true},
        {"high to low across a dip", {95, 96, 98}, 95.5f, 105.5f, false, true, false},
        {"low to high, up once", {100, 101, 102, 103, 104, 105}, 95.5f, 105.5f, false, true, true},
        {"low to high, down again",
         {98, 100, 101, 102, 103, 104, 105},
         95.5f,
         105.5f,
         false,
         true,
         false},
        {"the target cell itself is not examined", {105}, 105.5f, 95.5f, false, true, true},
        {"walking the other way", {98}, 105.5f, 95.5f, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int x = 90; x <= 110; ++x)
            lower(x, 50);
        for (int x : c.high)
            raise(x, 50);
        const float y = c.overRidge ? 200.0f : 1.0f;
        from.setTranslation(oxCVector3d(c.fromX, y, 50.5f), OX_TRANSFORM_SET);
        to.setTranslation(oxCVector3d(c.toX, y, 50.5f), OX_TRANSFORM_SET);
        ASSERT_EQ(map.lineOfSight(&from, &to), c.overRidge);
        EXPECT_EQ(nodeUtil::hasLineOfSight(&from, &to, c.terrainOnly), c.sees);
    }
}

TEST_F(sightTerrain, InOneCellOnlyTheTerrainOnlyTestAsksTheTerrain) {
    // Down the ridge's flank inside one cell: the line enters the slope.
    from.setTranslation(oxCVector3d(99.05f, 4.0f, 50.5f), OX_TRANSFORM_SET);
    to.setTranslation(oxCVector3d(99.95f, 4.0f, 50.5f), OX_TRANSFORM_SET);
    ASSERT_FALSE(map.lineOfSight(&from, &to));
    EXPECT_TRUE(nodeUtil::hasLineOfSight(&from, &to, false));
    EXPECT_FALSE(nodeUtil::hasLineOfSight(&from, &to, true));
}

// A spotter asks of its targets in a row, its cell and centre found once: each answer is the one
// the target had alone, by the grid (one high cell at column 98 of row 50) and the terrain.
TEST_F(sightTerrain, OneSpotterAsksOfManyTargetsInARowAsOfEachAlone) {
    raise(98, 50);
    from.setTranslation(oxCVector3d(95.5f, 1.0f, 50.5f), OX_TRANSFORM_SET);
    const struct {
        const char* what;
        oxCVector3d at;
        bool sees, seesByTerrain;
    } cases[] = {
        {"near on the same side", oxCVector3d(97.5f, 1.0f, 50.5f), true, true},
        {"through the high cell and the ridge", oxCVector3d(105.5f, 1.0f, 50.5f), false, false},
        {"through the high cell over the ridge", oxCVector3d(105.5f, 200.0f, 50.5f), false, true},
        {"along z on low ground", oxCVector3d(95.5f, 1.0f, 60.5f), true, true},
        {"in the spotter's cell", oxCVector3d(95.9f, 1.0f, 50.9f), true, true},
    };
    std::vector<std::unique_ptr<oxCGroup>> targets;
    for (const auto& c : cases) {
        targets.push_back(std::make_unique<oxCGroup>());
        targets.back()->setTranslation(c.at, OX_TRANSFORM_SET);
    }
    for (const bool terrainOnly : {false, true}) {
        nodeUtil::sightFrom look(&from);
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].what);
            const bool want = terrainOnly ? cases[i].seesByTerrain : cases[i].sees;
            EXPECT_EQ(look.sees(targets[i].get(), terrainOnly), want);
            EXPECT_EQ(nodeUtil::hasLineOfSight(&from, targets[i].get(), terrainOnly), want);
        }
        EXPECT_TRUE(look.sees(&from, terrainOnly));
        EXPECT_TRUE(look.sees(nullptr, terrainOnly));
    }
}

TEST_F(sightGrid, TheWalkAgreesWithAnIndependentWalkOnRandomCellPairs) {
    std::mt19937 random(13112);
    std::uniform_real_distribution<float> coordinate(-3.0f, 43.0f);
    int blocked = 0;
    for (int round = 0; round < 60; ++round) {
        std::fill_n(attributeMap::cells, 256 * 256, 0u);
        const float density = 0.05f + 0.1f * float(round % 6);
        for (int z = 0; z < 40; ++z)
            for (int x = 0; x < 40; ++x)
                if (std::uniform_real_distribution<float>(0, 1)(random) < density)
                    raise(x, z);
        for (int pair = 0; pair < 100; ++pair) {
            const float ax = coordinate(random), az = coordinate(random);
            const float bx = coordinate(random), bz = coordinate(random);
            from.setTranslation(oxCVector3d(ax, 0, az), OX_TRANSFORM_SET);
            to.setTranslation(oxCVector3d(bx, 0, bz), OX_TRANSFORM_SET);
            const bool want = jxtest::gridSees(ax, az, bx, bz);
            blocked += !want;
            ASSERT_EQ(nodeUtil::hasLineOfSight(&from, &to, false), want)
                << "(" << ax << ", " << az << ") to (" << bx << ", " << bz << ")";
            // Without a terrain map the terrain-only test always sees.
            ASSERT_TRUE(nodeUtil::hasLineOfSight(&from, &to, true));
        }
    }
    EXPECT_GT(blocked, 600);
    EXPECT_LT(blocked, 5400);
}

// The walk reads the grid in place: a cell beyond any edge of the map, on either side, is low
// ground, as getCell's blocked word says. High ground along each edge and in each corner, lines
// from inside to outside and along the edges.
TEST_F(sightGrid, TheWalkReadsCellsBeyondEveryEdgeAsLowGround) {
    const struct {
        const char* where;
        float x, z; // the corner of the 12-cell square tested, 3 of them off the map at edges
    } regions[] = {
        {"the near corner", -3.0f, -3.0f},  {"the far corner", 247.0f, 247.0f},
        {"the far x edge", 247.0f, 120.0f}, {"the far z edge", 120.0f, 247.0f},
        {"the near x edge", -3.0f, 200.0f}, {"the mixed corner", 247.0f, -3.0f},
    };
    std::mt19937 random(2411);
    for (const auto& r : regions) {
        std::fill_n(attributeMap::cells, 256 * 256, 0u);
        for (int z = 0; z < 256; ++z)
            for (int x = 0; x < 256; ++x)
                if ((x < 9 || x > 246 || z < 9 || z > 246) &&
                    std::uniform_real_distribution<float>(0, 1)(random) < 0.3f)
                    raise(x, z);
        std::uniform_real_distribution<float> alongX(r.x, r.x + 12.0f), alongZ(r.z, r.z + 12.0f);
        int blocked = 0, seen = 0;
        for (int pair = 0; pair < 400; ++pair) {
            const float ax = alongX(random), az = alongZ(random);
            const float bx = alongX(random), bz = alongZ(random);
            from.setTranslation(oxCVector3d(ax, 0, az), OX_TRANSFORM_SET);
            to.setTranslation(oxCVector3d(bx, 0, bz), OX_TRANSFORM_SET);
            const bool want = jxtest::gridSees(ax, az, bx, bz);
            ++(want ? seen : blocked);
            ASSERT_EQ(nodeUtil::hasLineOfSight(&from, &to, false), want)
                << r.where << ": (" << ax << ", " << az << ") to (" << bx << ", " << bz << ")";
        }
        EXPECT_GT(blocked, 40) << r.where;
        EXPECT_GT(seen, 40) << r.where;
    }
}

// A low start and no high cell on the walk sees at once, without the walk's steps: one high cell
// anywhere on the walk, and only there, must still block. Walks in every direction, many ending
// on the map's first and last rows and columns, each cell of the walk raised alone in turn, and
// the cells beside the walk and the target cell, which do not block.
TEST_F(sightGrid, OneHighCellAnywhereOnALowWalkBlocksItAndNoCellBesideIt) {
    std::mt19937 random(5113);
    const float ends[] = {0.5f, 1.5f, 254.5f, 255.5f};
    std::uniform_int_distribution<int> pick(0, 5);
    std::uniform_real_distribution<float> anywhere(0.0f, 256.0f), offset(-40.0f, 40.0f);
    const auto coordinate = [&] {
        const int p = pick(random);
        return p < 4 ? ends[p] : anywhere(random);
    };
    int blocked = 0, seen = 0;
    for (int pair = 0; pair < 160; ++pair) {
        const float ax = coordinate(), az = coordinate();
        const float bx = pair % 3 ? ax + offset(random) : ax + float(pair % 7) - 3.0f;
        const float bz = pair % 3 ? az + offset(random) : az + float(pair % 5) - 2.0f;
        if (bx < 0.0f || bx >= 256.0f || bz < 0.0f || bz >= 256.0f)
            continue;
        from.setTranslation(oxCVector3d(ax, 0, az), OX_TRANSFORM_SET);
        to.setTranslation(oxCVector3d(bx, 0, bz), OX_TRANSFORM_SET);
        const auto walk = jxtest::gridSightCells(ax, az, bx, bz);
        std::vector<std::pair<int, int>> probes;
        for (const auto& [x, z] : walk)
            for (int d = -1; d <= 1; ++d)
                probes.emplace_back(x + d, z + d);
        probes.emplace_back(int(bx), int(bz));
        for (const auto& [x, z] : probes) {
            if (x < 0 || x > 255 || z < 0 || z > 255)
                continue;
            raise(x, z);
            const bool want = jxtest::gridSees(ax, az, bx, bz);
            ++(want ? seen : blocked);
            ASSERT_EQ(nodeUtil::hasLineOfSight(&from, &to, false), want)
                << "(" << ax << ", " << az << ") to (" << bx << ", " << bz << "), high cell (" << x
                << ", " << z << ")";
            lower(x, z);
        }
    }
    EXPECT_GT(blocked, 1000);
    EXPECT_GT(seen, 1000);
}

TEST_F(sightGrid, TheReferenceWalkStepsTheLongerAxisAndRoundsTheOtherDown) {
    // Five columns, two rows up: the row rises by 0.4 a column, floor of 0.4 i.
    const auto cells = jxtest::gridSightCells(0.5f, 0.5f, 5.5f, 2.5f);
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}));
    // Going down the floor takes -0.4 to -1: the row drops at the first step.
    const auto down = jxtest::gridSightCells(0.5f, 2.5f, 5.5f, 0.5f);
    EXPECT_EQ(down, (std::vector<std::pair<int, int>>{{0, 2}, {1, 1}, {2, 1}, {3, 0}, {4, 0}}));
    // Along z when it is the longer difference.
    const auto alongZ = jxtest::gridSightCells(0.5f, 0.5f, 2.5f, 5.5f);
    EXPECT_EQ(alongZ, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}}));
}

} // namespace
