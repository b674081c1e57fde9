// The local selection, the control groups and the keys' group moves: the lead rule, storing and
// recalling groups, the formation places against their own computation, the map test of every
// destination, and the scatters and the gathering that never touch the gameplay generator.
#include "audio/sfxtable.h"
#include "ingame/keys.h"
#include "oxcamera.h"
#include "oxgroup.h"
#include "oxscene.h"
#include "players/heroes.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "shell/attributemap.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/jx.h"
#include "tests/support/journal.h"
#include "tests/support/sentorders.h"
#include "tests/support/testkeys.h"
#include "world/selectunit.h"
#include "world/tests/combattestworld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

using combattest::kHeli;
using combattest::kTank;
using combattest::kTower;
using combattest::unit;

// Drives the selection, the control groups and the group moves through commandObj's static lists,
// then reads back the lists, the object flags and the orders that were sent. The fixture gives a
// test a blank map and, where a view matters, a camera whose heading turns the formations. Tests
// fill the lists through select when they need an exact order, or through add_select when the lead
// rule is the subject. Moves are checked by draining the sent orders, so one call to moves()
// covers what was sent since the last drain. Sounds are checked by clearing their times before the
// action and looking for a new one after it.
constexpr int kShip = 28;
constexpr int kPlane = 25;

// A move message as the group moves send it.
struct sentMove {
    int32_t handle;
    objpos to;
};

class selection : public combattest::world {
  public:
    // The map needs the base world set up first. Draining the sent orders last keeps anything sent
    // earlier out of the first moves() of a test.
    void SetUp() override {
        combattest::world::SetUp();
        useMap(256);
        jxtest::takeSentOrders();
    }
    // Engine and unit pointers into the fixture's own members, and the keyboard pointer to a
    // test's local object, are cleared here, before the base class tears down and the members are
    // destroyed. The cells are a plain array, so they are deleted by hand and the side goes back
    // to 0 with them.
    void TearDown() override {
        for (unit* u : noded)
            u->node = nullptr;
        if (the3dEngine)
            the3dEngine->cameraList = nullptr;
        engine.scene = nullptr;
        delete[] attributeMap::cells;
        attributeMap::cells = nullptr;
        attributeMap::mapSide = 0;
        theJx.keyboard = nullptr;
        jxtest::takeSentOrders();
        combattest::world::TearDown();
    }

    // Replaces the map with side * side cells, all zero through the trailing parentheses. mapSide
    // must change together with the array, since it tells how far the array may be indexed. The
    // product is taken in size_t so that a large side cannot overflow an int.
    static void useMap(int side) {
        delete[] attributeMap::cells;
        attributeMap::cells = new uint32_t[size_t(side) * size_t(side)]();
        attributeMap::mapSide = side;
    }
    static uint32_t h(const commandObj* o) { return uint32_t(o->handleRecord.handle); }
    static std::vector<uint32_t> list(const oxCList<uint32_t>& l) {
        return std::vector<uint32_t>(l.items, l.items + l.count);
    }
    static std::vector<uint32_t> handles(std::initializer_list<const commandObj*> objects) {
        std::vector<uint32_t> out;
        for (const commandObj* o : objects)
            out.push_back(h(o));
        return out;
    }
    // The selection made of the objects, each with its selected bit.
    static void select(std::initializer_list<commandObj*> objects) {
        commandObj::selectionList.count = 0;
        for (commandObj* o : objects) {
            commandObj::selectionList.add(h(o));
            o->selection.flags |= jxselect::kSelected;
        }
    }
    // Sets every ammo entry to the same count. The lead cases use -1 for unlimited shots and 0 for
    // an empty weapon.
    unit* armedWith(player* owner, int type, int32_t shots, objpos at = objpos(50, 0, 50)) {
        unit* u = armed(owner, type, at);
        for (int32_t& a : u->ammo)
            a = shots;
        return u;
    }
    // A unit with a scene node at its position (the camera centres on nodes).
    unit* withNode(player* owner, int type, objpos at) {
        unit* u = make(owner, type, at);
        nodes.push_back(std::make_unique<oxCGroup>());
        nodes.back()->setTranslation(oxCVector3d(at.x, at.y, at.z), OX_TRANSFORM_SET);
        u->node = nodes.back().get();
        noded.push_back(u);
        return u;
    }
    // A player camera looking along the heading (degrees), the scene's selected camera.
    camera& cameraAt(float heading) {
        engine.scene = &scene;
        auto* node = new oxCCamera();
        node->setRotation(oxCVector3d(30, heading, 0), OX_TRANSFORM_SET);
        scene.addChild(node);
        scene.selectCamera(node);
        cameras.addCamera(new camera(node, 0));
        engine.cameraList = &cameras;
        return *cameras.getCamera();
    }

    // Drains the sent orders and checks the fixed parts of each message on the way, so a test that
    // calls this needs to compare just handles and destinations. Calling it twice without a move
    // between gives an empty second list. Fields are read at byte offsets because the message is
    // packed: the 16-bit word at 33 is followed directly by the one at 35.
    static std::vector<sentMove> moves() {
        std::vector<sentMove> out;
        for (const jxtest::sentOrder& m : jxtest::takeSentOrders()) {
            EXPECT_EQ(m[32], OM_SENDMOVE);
            EXPECT_EQ(jxtest::fieldAt<uint16_t>(m, 33), 0x20) << "the queue is replaced";
            EXPECT_EQ(jxtest::fieldAt<int32_t>(m, 35), 0) << "no build type";
            EXPECT_EQ(jxtest::fieldAt<int32_t>(m, 39), ORDER_MOVE);
            const int32_t handle = jxtest::fieldAt<int32_t>(m, 43);
            const objpos to(jxtest::fieldAt<float>(m, 47), jxtest::fieldAt<float>(m, 51),
                            jxtest::fieldAt<float>(m, 55));
            // The destination's x and z are repeated twice more, x at 59 and 71 and z eight bytes
            // on, at 67 and 79. The four bytes between each pair are not checked.
            for (size_t at : {59u, 71u}) {
                EXPECT_EQ(jxtest::fieldAt<float>(m, at), to.x);
                EXPECT_EQ(jxtest::fieldAt<float>(m, at + 8), to.z);
            }
            EXPECT_EQ(jxtest::fieldAt<int32_t>(m, 95), handle) << "its own leader";
            for (size_t at : {83u, 87u, 91u, 99u})
                EXPECT_EQ(jxtest::fieldAt<int32_t>(m, at), 0);
            out.push_back({handle, to});
        }
        return out;
    }
    // A time other than 0 means the row was asked for since forgetSounds, so that must be called
    // before the action under test.
    static bool asked(int32_t row) { return sfxTable[row].nextTime != 0; }
    static void forgetSounds() {
        for (int32_t row = 0; row < kSfxRows; ++row)
            sfxTable[row].nextTime = 0;
    }

    oxCScene scene;
    cam_list cameras;
    std::vector<std::unique_ptr<oxCGroup>> nodes;
    std::vector<unit*> noded;
};

// ---- adding ----------------------------------------------------------------------------------

TEST_F(selection, AddingFollowsTheLeadRule) {
    // What stands selected (in order) and what is added; the expected selection by name.
    struct Case {
        const char* what;
        std::vector<const char*> before;
        const char* added;
        std::vector<const char*> after;
    } cases[] = {
        {"a building into tanks does nothing", {"tank"}, "tower", {"tank"}},
        {"a tank into buildings drops them", {"tower", "tower2"}, "tank", {"tank"}},
        {"a building into buildings is appended", {"tower"}, "tower2", {"tower", "tower2"}},
        {"the armed unit leads an unarmed one", {"plain"}, "tank", {"tank", "plain"}},
        {"an unarmed unit follows", {"tank"}, "plain", {"tank", "plain"}},
        {"a loaded helicopter leads ground units", {"limited"}, "heli", {"heli", "limited"}},
        {"an empty helicopter does not", {"limited"}, "emptyHeli", {"limited", "emptyHeli"}},
        {"unlimited shots lead limited ones", {"limited"}, "tank", {"tank", "limited"}},
        {"unlimited after unlimited is appended", {"tank"}, "tank2", {"tank", "tank2"}},
        {"into an empty selection", {}, "plain", {"plain"}},
        {"an enemy is never selected", {"tank"}, "enemy", {"tank"}},
        {"a hidden hero is never selected", {}, "hidden", {}},
        {"another hero is", {}, "hero", {"hero"}},
    };
    const int32_t hidden = heroInfo::add("NSpy", 0, 0, 100, 0, 0);
    const int32_t hero = heroInfo::add("Nova", 0, 0, 100, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New units are made for each case, so ammunition and hero index never carry over from the
        // one before.
        std::map<std::string, unit*> named = {
            {"tank", armedWith(red, kTank, -1)},     {"tank2", armedWith(red, kTank, -1)},
            {"limited", armedWith(red, kTank, 5)},   {"heli", armedWith(red, kHeli, 3)},
            {"emptyHeli", armedWith(red, kHeli, 0)}, {"plain", make(red, kTank, objpos())},
            {"tower", make(red, kTower, objpos())},  {"tower2", make(red, kTower, objpos())},
            {"enemy", armedWith(blue, kTank, -1)},   {"hidden", make(red, kTank, objpos())},
            {"hero", make(red, kTank, objpos())},
        };
        named["hidden"]->heroIndex = hidden;
        named["hero"]->heroIndex = hero;
        commandObj::selectionList.count = 0;
        // The starting selection also goes through add_select, so it obeys the same lead rule. The
        // count check after it stops a case whose setup lost a unit, for example one refused as an
        // enemy or a hidden hero.
        for (const char* n : c.before)
            named[n]->add_select(-1);
        ASSERT_EQ(commandObj::selectionList.count, int(c.before.size()));
        named[c.added]->add_select(-1);
        std::vector<uint32_t> expected;
        for (const char* n : c.after)
            expected.push_back(h(named[n]));
        EXPECT_EQ(list(commandObj::selectionList), expected);
        // The list and the selected bits are separate state, so both are checked: a unit dropped
        // from the list, such as the towers when a tank is added, must lose its bit too.
        for (const auto& [n, u] : named) {
            const bool in = std::find(c.after.begin(), c.after.end(), n) != c.after.end();
            EXPECT_EQ(u->isSelected(), in) << n;
        }
        for (const auto& [n, u] : named)
            u->selection.flags = 0;
    }
}

// Adding with selecting off enters the unit in both lists, and adding it again changes neither.
// With selecting on, add_select leaves the pending list alone, so b gets there through
// addToPendingSelection, which returns true even when b is already listed.
TEST_F(selection, AddingTwiceKeepsOneEntryAndThePendingListUnlessSelecting) {
    unit* a = make(red, kTank, objpos());
    unit* b = make(red, kTank, objpos());
    a->add_select(-1);
    a->add_select(-1);
    EXPECT_EQ(list(commandObj::selectionList), handles({a}));
    EXPECT_EQ(list(commandObj::pendingSelectionList), handles({a}));
    commandObj::selecting = true;
    b->add_select(-1);
    EXPECT_EQ(list(commandObj::selectionList), handles({a, b}));
    EXPECT_EQ(list(commandObj::pendingSelectionList), handles({a}));
    EXPECT_TRUE(b->addToPendingSelection());
    EXPECT_TRUE(b->addToPendingSelection());
    EXPECT_EQ(list(commandObj::pendingSelectionList), handles({a, b}));
}

TEST_F(selection, TheNewLeadOfARecalledGroupAnswersWithTheGroupsSound) {
    // Voice g: row 459 + g for the lead; a follower says nothing.
    for (int g : {0, 4, 8}) {
        // An empty list makes the first unit added the lead. The second is alike in type and arms,
        // so it is appended behind it and counts as a follower.
        commandObj::selectionList.count = 0;
        unit* lead = make(red, kTank, objpos());
        unit* follower = make(red, kTank, objpos());
        forgetSounds();
        lead->add_select(g);
        EXPECT_TRUE(asked(459 + g)) << g;
        // The lead has just set the time of this very row, so without clearing it the follower's
        // check would see the lead's sound.
        forgetSounds();
        follower->add_select(g);
        EXPECT_FALSE(asked(459 + g)) << g;
    }
}

// ---- removing --------------------------------------------------------------------------------

TEST_F(selection, DeselectingAllEmptiesEveryListAndForgetsTheHandles) {
    unit* a = make(red, kTank, objpos());
    unit* b = make(red, kTank, objpos());
    select({a, b});
    // No object has this handle, so deselectAll must get past an entry it cannot resolve and still
    // clear the bits of a and b.
    commandObj::selectionList.add(999999); // a dead entry
    commandObj::pendingSelectionList.add(h(b));
    commandObj::selecting = true;
    hoverHandle = a->handleRecord.handle;
    commandObj::currentCommandHandle = b->handleRecord.handle;
    theJx.guardMode = 1;
    theJx.rallyMode = 1;
    commandObj::deselectAll();
    EXPECT_EQ(commandObj::selectionList.count, 0);
    EXPECT_EQ(commandObj::pendingSelectionList.count, 0);
    EXPECT_FALSE(a->isSelected());
    EXPECT_FALSE(b->isSelected());
    EXPECT_FALSE(commandObj::selecting);
    EXPECT_EQ(hoverHandle, 0);
    EXPECT_EQ(commandObj::currentCommandHandle, 0);
    EXPECT_EQ(theJx.guardMode, 0);
    EXPECT_EQ(theJx.rallyMode, 0);
}

TEST_F(selection, AllSameTypeDropsDeadHeadsFirst) {
    unit* t1 = make(red, kTank, objpos());
    unit* t2 = make(red, kTank, objpos());
    unit* heli = make(red, kHeli, objpos());
    struct Case {
        std::vector<uint32_t> entries;
        bool same;
    } cases[] = {
        {{}, true},
        {{h(t1), h(t2)}, true},
        {{h(t1), h(heli)}, false},
        // A dead lead would answer for a type nobody has: it goes first.
        {{999999, h(t1), h(t2)}, true},
        // Dead entries further on count for nothing.
        {{h(t1), 999999, h(t2)}, true},
    };
    // Entries go straight into the list because a dead handle has no object to call add_select on.
    // An empty list counts as one type, and a tank with a helicopter does not.
    for (const Case& c : cases) {
        commandObj::selectionList.count = 0;
        for (uint32_t e : c.entries)
            commandObj::selectionList.add(e);
        EXPECT_EQ(commandObj::allSameType(), c.same) << ::testing::PrintToString(c.entries);
    }
}

// ---- groups ----------------------------------------------------------------------------------

TEST_F(selection, StoringMovesAUnitOutOfItsOldGroup) {
    unit* a = make(red, kTank, objpos());
    unit* b = make(red, kTank, objpos());
    unit* c = make(red, kTank, objpos());
    unit* old = make(red, kTank, objpos());
    commandObj::controlGroups[5].add(h(b));
    commandObj::controlGroups[5].add(h(c));
    // Membership is held twice, in the group's list and in the unit's groupNumber. A setup that
    // writes the lists by hand has to keep the two in step.
    b->groupNumber = c->groupNumber = 5;
    commandObj::controlGroups[3].add(h(old));
    old->groupNumber = 3;
    commandObj::groupFormation[3] = 4;
    select({a, b});
    commandObj::selectionList.add(999999); // a dead entry leaves the selection
    forgetSounds();
    // One call settles both sides: b leaves group 5, which keeps c; old, the former member of
    // group 3, is left without a group; and a and b take its place. The group's formation falls
    // back from 4 to 0.
    commandObj::storeGroup(3);
    EXPECT_EQ(list(commandObj::controlGroups[3]), handles({a, b}));
    EXPECT_EQ(list(commandObj::controlGroups[5]), handles({c}));
    EXPECT_EQ(a->groupNumber, 3);
    EXPECT_EQ(b->groupNumber, 3);
    EXPECT_EQ(old->groupNumber, -1);
    EXPECT_EQ(list(commandObj::selectionList), handles({a, b}));
    EXPECT_EQ(commandObj::groupFormation[3], 0);
    EXPECT_EQ(commandObj::currentGroup, 3);
    EXPECT_TRUE(asked(447));
    // The -2 is a value findInGroup does not give here, so reading 1 proves that the index was
    // written. b is second in the group and the index counts from 0.
    int32_t index = -2;
    EXPECT_EQ(b->findInGroup(&index), 3);
    EXPECT_EQ(index, 1);

    // An empty selection or group -1 only changes the current group.
    commandObj::selectionList.count = 0;
    commandObj::storeGroup(7);
    EXPECT_EQ(commandObj::controlGroups[7].count, 0);
    EXPECT_EQ(commandObj::currentGroup, 7);
    select({c});
    commandObj::storeGroup(-1);
    EXPECT_EQ(commandObj::currentGroup, -1);
    EXPECT_EQ(c->groupNumber, 5);
    // A key outside the twelve groups changes nothing.
    commandObj::storeGroup(12);
    commandObj::recallGroup(-1);
    EXPECT_EQ(commandObj::currentGroup, -1);
    EXPECT_EQ(list(commandObj::selectionList), handles({c}));
}

TEST_F(selection, RecallingReplacesTheSelectionUnlessShiftAdds) {
    keysRelease keyboard;
    theJx.keyboard = &keyboard;
    unit* x = make(red, kTank, objpos());
    unit* a = make(red, kTank, objpos());
    unit* b = armedWith(red, kTank, -1);
    commandObj::controlGroups[2].add(h(a));
    commandObj::controlGroups[2].add(999999); // a dead member leaves the group
    commandObj::controlGroups[2].add(h(b));
    select({x});
    commandObj::selecting = true;
    forgetSounds();
    commandObj::recallGroup(2);
    EXPECT_FALSE(x->isSelected());
    // The selection and the pending list come out in different orders. Members are added as the
    // group lists them, a then b, but b is armed and takes the lead in the selection. The pending
    // list has no lead rule: x from the old selection stays first, followed by a and b.
    EXPECT_EQ(list(commandObj::selectionList), handles({b, a})) << "the armed unit leads";
    EXPECT_EQ(list(commandObj::pendingSelectionList), handles({x, a, b}));
    EXPECT_EQ(list(commandObj::controlGroups[2]), handles({a, b}));
    EXPECT_FALSE(commandObj::selecting);
    EXPECT_EQ(commandObj::currentGroup, 2);
    // Lead sounds start at row 459, so 460 is voice 1: the voice passed for group 2 is one below
    // the group's number.
    EXPECT_TRUE(asked(460)) << "group 2's sound";

    // With Shift the group joins what is selected.
    commandObj::deselectAll();
    select({x});
    jxtest::holdKey(kScanLeftShift, true);
    commandObj::recallGroup(2);
    EXPECT_TRUE(x->isSelected());
    EXPECT_EQ(commandObj::selectionList.count, 3);
    // Shift has to be released before the next recall; while it is held the empty group would add
    // nothing and x would stay selected.
    jxtest::holdKey(kScanLeftShift, false);

    // An empty group leaves nothing selected.
    commandObj::recallGroup(6);
    EXPECT_EQ(commandObj::selectionList.count, 0);
    EXPECT_FALSE(x->isSelected());
    EXPECT_EQ(commandObj::currentGroup, 6);
}

TEST_F(selection, TheSameGroupKeyTwiceCentresTheCamera) {
    camera& cam = cameraAt(0.0f);
    unit* lead = withNode(red, kTank, objpos(40, 0, 60));
    commandObj::controlGroups[1].add(h(lead));
    const oxCVector3d start = cam.getLookAtPoint();
    // If the camera already looked at the unit, the checks below could not tell a centred view
    // from one that never moved.
    ASSERT_NE(start, oxCVector3d(40, 0, 60));
    commandObj::recallGroup(1);
    EXPECT_EQ(cam.getLookAtPoint(), start) << "the first press selects";
    // Group 2 is empty, yet recalling it still makes it the current group. That breaks the pair,
    // so the next press of 1 counts as a first press again.
    commandObj::recallGroup(2);
    commandObj::recallGroup(1);
    EXPECT_EQ(cam.getLookAtPoint(), start) << "another key came between";
    commandObj::recallGroup(1);
    EXPECT_EQ(cam.getLookAtPoint(), oxCVector3d(40, 0, 60));
}

TEST_F(selection, GroupLookupAndLeavingTheGroups) {
    unit* a = make(red, kTank, objpos());
    unit* b = make(red, kTank, objpos());
    commandObj::controlGroups[4].add(h(b));
    commandObj::controlGroups[4].add(h(a));
    commandObj::controlGroups[11].add(h(a));
    commandObj::controlGroups[11].add(h(a));
    struct Case {
        int32_t groupNumber;
        int32_t group, index;
    } cases[] = {{4, 4, 1}, {11, -1, -1}, {3, -1, -1}, {-1, -1, -1}};
    // The lookup goes by the unit's groupNumber. With 4 it finds a behind b, at index 1. With 3 it
    // finds nothing, and the same goes for 11 although that list holds a. Whenever nothing is
    // found, the number is set back to -1.
    for (const Case& c : cases) {
        a->groupNumber = c.groupNumber;
        int32_t index = -2;
        EXPECT_EQ(a->findInGroup(&index), c.group) << c.groupNumber;
        EXPECT_EQ(index, c.index) << c.groupNumber;
        EXPECT_EQ(a->groupNumber, c.group) << "a group it is not in is forgotten";
    }
    // The last case left the number at -1, so it is set again to show that the removal clears it.
    // The removal is not limited to the unit's own group: it takes a out of 4 and also takes one
    // of its two entries out of 11.
    a->groupNumber = 4;
    commandObj::removeFromGroups(a->handleRecord.handle);
    EXPECT_EQ(list(commandObj::controlGroups[4]), handles({b}));
    EXPECT_EQ(list(commandObj::controlGroups[11]), handles({a})) << "the first entry only";
    EXPECT_EQ(a->groupNumber, -1);
}

TEST_F(selection, TheGameStartClearsTheGroups) {
    commandObj::currentGroup = 3;
    commandObj::looseFormation = 2;
    commandObj::groupFormation[7] = 5;
    commandObj::controlGroups[9].add(1234);
    commandObj::resetGroups();
    EXPECT_EQ(commandObj::currentGroup, -1);
    EXPECT_EQ(commandObj::looseFormation, 0);
    EXPECT_EQ(commandObj::groupFormation[7], 0);
    EXPECT_EQ(commandObj::controlGroups[9].count, 0);
}

// ---- group moves -----------------------------------------------------------------------------

// The followers' places of each kind for six selected objects, worked out by hand from the
// kinds' rules (lead at the origin, view heading a).
std::vector<std::pair<float, float>> expectedPlaces(int kind, float a) {
    const float pi = 3.14159265358979f;
    const float ra = a * pi / 180.0f;
    std::vector<std::pair<float, float>> out;
    switch (kind) {
    case 1:
        // A line across the view, filled alternately on both sides at steps of 2. At heading 30
        // the first follower has d = -2 and stands at (-1.73, 1).
        for (float d : {-2.0f, 2.0f, -4.0f, 4.0f, -6.0f})
            out.emplace_back(d * std::cos(ra), -d * std::sin(ra));
        break;
    case 2: {
        // The ring is 12 around, 2 for each of the six objects, which gives the radius 12 / (2 *
        // pi) = 1.91. Followers stand 60 degrees apart, and the view heading plays no part.
        const float r = 6.0f / pi;
        for (float deg : {0.0f, 60.0f, 120.0f, 180.0f, 240.0f})
            out.emplace_back(r * std::cos(deg * pi / 180.0f), -r * std::sin(deg * pi / 180.0f));
        break;
    }
    case 3:
        // n 7, h 0, s 1, half 3.
        out = {{0, 1}, {0, 0}, {0, 0}, {1, 0}, {0, 1}};
        break;
    case 4:
    case 5: {
        // A wedge with two arms, 45 degrees to either side of the base heading. Followers
        // alternate between the arms at distances 1 to 5; at heading 30 the first is at 75
        // degrees, (0.26, -0.97). Kind 5 adds half a turn, which flips the sign of both offsets.
        const float base = kind == 4 ? a : a + 180.0f;
        const float left = (base + 45.0f) * pi / 180.0f;
        const float right = (base - 45.0f) * pi / 180.0f;
        out = {{std::cos(left), -std::sin(left)},
               {-2 * std::cos(right), 2 * std::sin(right)},
               {3 * std::cos(left), -3 * std::sin(left)},
               {-4 * std::cos(right), 4 * std::sin(right)},
               {5 * std::cos(left), -5 * std::sin(left)}};
        break;
    }
    default:
        break;
    }
    return out;
}

TEST_F(selection, FormationKindsPlaceTheFollowersAroundTheLead) {
    // A heading of 30 makes sine and cosine differ, so swapping them or losing a sign would show.
    // At 0 the sines vanish and such a mistake could pass.
    const float heading = 30.0f;
    cameraAt(heading);
    unit* lead = make(red, kTank, objpos(100, 3, 120));
    std::vector<unit*> followers;
    for (int i = 0; i < 5; ++i)
        followers.push_back(make(red, kTank, objpos(10, 0, 10)));
    for (int kind = 1; kind <= 5; ++kind) {
        SCOPED_TRACE(kind);
        commandObj::selectionList.count = 0;
        commandObj::selectionList.add(h(lead));
        for (unit* f : followers)
            commandObj::selectionList.add(h(f));
        // With no current group the move takes its kind from looseFormation; with a current group
        // it would come from that group's own groupFormation entry.
        commandObj::currentGroup = -1;
        commandObj::looseFormation = kind;
        commandObj::groupFormationMove();
        // The count includes the lead, but the lead gets no order: six objects, five messages.
        EXPECT_EQ(commandObj::lastGroupMoveCount, 6);
        const std::vector<sentMove> sent = moves();
        const auto places = expectedPlaces(kind, heading);
        ASSERT_EQ(sent.size(), followers.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].handle, followers[i]->handleRecord.handle);
            // For kind 1 the first follower is sent to about (98.27, 121), which is the lead's
            // (100, 120) plus (-1.73, 1). The followers' own positions do not enter into it.
            EXPECT_NEAR(sent[i].to.x, 100.0f + places[i].first, 1e-4) << i;
            EXPECT_NEAR(sent[i].to.z, 120.0f + places[i].second, 1e-4) << i;
            EXPECT_EQ(sent[i].to.y, 3.0f) << "the lead's height";
        }
    }
}

TEST_F(selection, ASquareOfTwoPutsTheFollowerOneAhead) {
    // n 3 leaves no whole side (s 0): one place a row stands in for it.
    cameraAt(0.0f);
    unit* lead = make(red, kTank, objpos(40, 0, 40));
    unit* f = make(red, kTank, objpos());
    select({lead, f});
    commandObj::looseFormation = 3;
    commandObj::groupFormationMove();
    const std::vector<sentMove> sent = moves();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].handle, f->handleRecord.handle);
    EXPECT_FLOAT_EQ(sent[0].to.x, 40.0f);
    EXPECT_FLOAT_EQ(sent[0].to.z, 41.0f);
}

TEST_F(selection, AFormationPlaceOffTheMapSendsNothingToThatUnit) {
    cameraAt(0.0f);
    // Line across the view at heading 0: the followers go to x0 - 2, x0 + 2, x0 - 4.
    unit* lead = make(red, kTank, objpos(1.5f, 0, 20));
    unit* f1 = make(red, kTank, objpos());
    unit* f2 = make(red, kTank, objpos());
    unit* f3 = make(red, kTank, objpos());
    // Cell 3 is where x 3.5 falls, so f2 is refused for the structure and f3 for lying outside.
    // One refused place does not stop the others from being sent.
    attributeMap::setCell(3, 20, attributeMap::kBlocked, 0); // f2's cell: a structure
    select({lead, f1, f2, f3});
    commandObj::looseFormation = 1;
    commandObj::groupFormationMove();
    const std::vector<sentMove> sent = moves();
    ASSERT_EQ(sent.size(), 1u) << "x -0.5 lies in cell 0; -2.5 is outside; 3.5 is blocked";
    EXPECT_EQ(sent[0].handle, f1->handleRecord.handle);
    EXPECT_FLOAT_EQ(sent[0].to.x, -0.5f);

    // A position that is no number or far away never reaches a cell.
    for (float bad : {std::nanf(""), INFINITY, 3.0e9f}) {
        lead->position = objpos(bad, 0, 20);
        commandObj::groupFormationMove();
        EXPECT_TRUE(moves().empty()) << bad;
    }
}

TEST_F(selection, TheFormationKeyCyclesTheKindAndScatterTakesKindZero) {
    cameraAt(0.0f);
    unit* lead = make(red, kTank, objpos(50, 0, 50));
    unit* f = make(red, kTank, objpos(52, 0, 50));
    select({lead, f});
    commandObj::currentGroup = 4;
    commandObj::groupFormation[4] = 4;
    // Each press steps the current group's kind and sends the move at once: 4 becomes 5, then 5
    // wraps to 0. The loose formation is separate state and must not follow.
    commandObj::cycleFormation();
    EXPECT_EQ(commandObj::groupFormation[4], 5);
    EXPECT_EQ(moves().size(), 1u) << "the lead stays";
    commandObj::cycleFormation();
    EXPECT_EQ(commandObj::groupFormation[4], 0);
    EXPECT_EQ(moves().size(), 2u) << "kind 0 scatters every unit, the lead too";
    EXPECT_EQ(commandObj::looseFormation, 0);
}

TEST_F(selection, ScattersDrawFromTheSecondGeneratorAroundTheCentre) {
    struct Case {
        void (*scatter)();
        float nearest, farthest;
    } cases[] = {{commandObj::scatterNear, 2.0f, 5.0f}, {commandObj::scatterWide, 10.0f, 15.0f}};
    for (const Case& c : cases) {
        unit* a = make(red, kTank, objpos(40, 1, 40));
        unit* b = make(red, kTank, objpos(60, 1, 40));
        unit* d = make(red, kTank, objpos(50, 1, 70));
        select({a, b, d});
        // The dead entry must neither receive an order nor count towards the centre. The three
        // units average to (50, 50); dividing their sum by four entries would give x 37.5.
        commandObj::selectionList.add(999999);
        gameRandom.setSeed(4321);
        effectRandom.setSeed(678910);
        c.scatter();
        // Scattering must not advance gameRandom: gameplay draws from it, so an extra draw here
        // would shift the results of later gameplay.
        EXPECT_EQ(gameRandom.getSeed(), 4321) << "the gameplay generator is untouched";
        // 23550 is 678910 - 10 * 65536, the low 16 bits of the seed set above, so the comparison
        // is with that remainder and not with the full number.
        EXPECT_NE(effectRandom.getSeed(), 23550) << "the second one drew";
        const std::vector<sentMove> sent = moves();
        ASSERT_EQ(sent.size(), 3u);
        for (const sentMove& m : sent) {
            const float d = std::hypot(m.to.x - 50.0f, m.to.z - 50.0f);
            // The allowance of 0.001 covers float rounding at the edges of the ring. The near
            // scatter keeps 2 to 5 from the centre and the wide one 10 to 15.
            EXPECT_GE(d, c.nearest - 1e-3f);
            EXPECT_LE(d, c.farthest + 1e-3f);
            EXPECT_EQ(m.to.y, 1.0f);
        }
    }
}

TEST_F(selection, GatheringAsksPerClassForPlacesWithoutTheGameplayGenerator) {
    // Land in the west for the ground units, water in the east for the ships.
    engine.gridSize[0] = 256;
    // Cells are stored row by row, z * 256 + x. The split at x 60 leaves both ground units on land
    // and both ships on water, so each class can find places close to its own centre.
    for (int z = 0; z < 256; ++z)
        for (int x = 0; x < 256; ++x)
            attributeMap::cells[z * 256 + x] = x < 60 ? attributeMap::kLand : attributeMap::kWater;
    unit* g1 = make(red, kTank, objpos(10, 0, 10));
    unit* g2 = make(red, kTank, objpos(20, 0, 30));
    unit* plane = make(red, kPlane, objpos(0, 0, 0));
    unit* s1 = make(red, kShip, objpos(100, 0, 100));
    unit* s2 = make(red, kShip, objpos(110, 0, 100));
    select({g1, g2, plane, s1, s2});
    gameRandom.setSeed(4321);
    effectRandom.setSeed(8765);
    commandObj::gatherByClass();
    EXPECT_EQ(gameRandom.getSeed(), 4321) << "the gameplay generator is untouched";
    EXPECT_NE(effectRandom.getSeed(), 8765);
    // Two ground units around (15, 20) kept 1 apart, two ships around (105, 100) kept 2 apart;
    // the lone aircraft stays.
    const std::vector<sentMove> sent = moves();
    // Five are selected but four move: centres are taken per class, and the aircraft has no
    // partner to gather with. Orders come in class order, ground units before ships.
    ASSERT_EQ(sent.size(), 4u);
    const unit* order[] = {g1, g2, s1, s2};
    const objpos centres[] = {{15, 0, 20}, {15, 0, 20}, {105, 0, 100}, {105, 0, 100}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sent[i].handle, order[i]->handleRecord.handle);
        // Distances are compared squared, so 4.0f * 4.0f means closer than 4. In the two checks
        // below, 1 and 4 stand for the spacings 1 and 2.
        EXPECT_LT(sent[i].to.distanceSquaredXZ(centres[i]), 4.0f * 4.0f) << i;
    }
    EXPECT_GE(sent[0].to.distanceSquaredXZ(sent[1].to), 1.0f);
    EXPECT_GE(sent[2].to.distanceSquaredXZ(sent[3].to), 4.0f);

    // No place, no move; a single selected unit gathers nothing.
    std::fill_n(attributeMap::cells, 256 * 256, attributeMap::kLand | attributeMap::kBlocked);
    commandObj::gatherByClass();
    EXPECT_TRUE(moves().empty());
    // The land is opened again so that the single unit stays put because it is alone, not because
    // there is no place for it. The unchanged seed shows that not even a search was started.
    std::fill_n(attributeMap::cells, 256 * 256, attributeMap::kLand);
    select({g1});
    const int drawn = effectRandom.getSeed();
    commandObj::gatherByClass();
    EXPECT_TRUE(moves().empty());
    EXPECT_EQ(effectRandom.getSeed(), drawn);
}

} // namespace
