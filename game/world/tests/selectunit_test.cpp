// The selection pass: pick radii by type and extents, point and band picks (the band's ground
// quadrilateral against a brute-force test), the hover, picked and foreign handles, the
// selection codes of the selection record, click arming, the band's lines and the saved records.
#include "activecontext.h"
#include "buildings/effectmodels.h"
#include "catalogue/objinfo.h"
#include "ingame/keys.h"
#include "ingame/userinterface.h"
#include "players/teams.h"
#include "poArchive.h"
#include "shell/jx.h"
#include "tests/support/introcamera.h"
#include "tests/support/journal.h"
#include "tests/support/stagedeffects.h"
#include "tests/support/testkeys.h"
#include "tests/support/testpanel.h"
#include "tests/support/testpointer.h"
#include "world/jxselect.h"
#include "world/selectunit.h"
#include "world/tests/combattestworld.h"
#include "world/tests/testobjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

using combattest::kHeli;
using combattest::kTank;
using combattest::unit;

// The fixture drives the shared theSelectUnit by hand. A test gives an object a screen point, sets
// the pointer or a band, and passes the object to testObject, which marks it and sets the global
// handles. updateState later turns that mark into a selection code. beginPass clears the hover and
// picked handles, so a test that tries several objects independently calls it between them.
class selectionPass : public combattest::world {
  public:
    void SetUp() override {
        combattest::world::SetUp();
        reds.addPlayer(red);
        blues.addPlayer(blue);
        // Opening a pass here zeroes any hover or picked handle left in the globals by the test
        // before.
        theSelectUnit.beginPass();
    }
    // Some tests point theJx.keyboard at a local object or leave the intro camera running. Both
    // are undone here, since the pointer would otherwise outlive its object and a running intro
    // camera makes later picks fail. The players leave the teams while the base world still
    // exists.
    void TearDown() override {
        reds.removePlayer(red);
        blues.removePlayer(blue);
        theJx.keyboard = nullptr;
        theJx.panel = nullptr;
        jxtest::setIntroCamera(jxtest::IntroCamera::None);
        combattest::world::TearDown();
    }
    // A unit at the screen point whose scene position is at.
    unit* onScreen(player* owner, int type, int sx, int sy, objpos at = objpos(20, 0, 20)) {
        unit* u = make(owner, type, at);
        // The screen point is written straight into the node link, independent of the scene
        // position, so a test can vary one without the other. Coordinates are narrowed to int16_t
        // and have to fit it.
        u->nodeLink.screenX = int16_t(sx);
        u->nodeLink.screenY = int16_t(sy);
        return u;
    }
    // The drag is ended first, so a band left by an earlier step cannot turn this into a box test.
    // Moving the corner without beginDrag then sets just the pointer position.
    static void pointAt(float x, float y) {
        theSelectUnit.endDrag();
        theSelectUnit.setDragCorner(x, y);
    }
    // The expected radius before the type's factor: the diagonal of the two ground extents, scaled
    // by depth and 448. Each zero extent is replaced by 0.5 on its own. For extents 2 and 3 at
    // depth 0.5 this gives √13·0.5·448 ≈ 807.6, which the factor 0.15 of type 22 brings down to
    // about 121.
    static float radiusOf(float w, float l, float depth) {
        const float ew = w == 0.0f ? 0.5f : w;
        const float el = l == 0.0f ? 0.5f : l;
        return std::sqrt(ew * ew + el * el) * depth * 448.0f;
    }

    // Supplies the ground positions a pick compares with: pickedPoint for a point pick, bandGround
    // for the four corners of a band.
    jxtest::testPointer pointer;
    CTeam reds, blues;
};

// ---- picking ---------------------------------------------------------------------------------

TEST_F(selectionPass, ThePickRadiusFollowsTheTypeAndItsExtents) {
    // Types are grouped by the factor they expect. The rows with zero extents exercise the 0.5
    // replacement: type 70 has one zero, giving √(4 + 0.25), and type 40 has two, giving
    // √0.5·2·448·0.7 ≈ 443.5.
    struct Case {
        int type;
        float w, l, depth;
        float factor;
    } cases[] = {
        {22, 2, 3, 0.5f, 0.15f}, {36, 4, 4, 1, 0.35f}, {41, 1, 2, 1, 0.35f},
        {68, 3, 1, 1, 0.35f},    {43, 6, 2, 1, 0.3f},  {51, 5, 5, 0.25f, 0.3f},
        {32, 2, 2, 1, 0.7f},     {70, 2, 0, 1, 0.7f},  {40, 0, 0, 2, 0.7f},
        {1, 0, 0, 1, 1.0f},      {9, 1, 1, 1, 1.0f},   {12, 2, 3, 1, 0.6f},
        {21, 0, 0, 1, 0.6f},     {138, 1, 1, 1, 0.6f}, {150, 1, 2, 1, 0.6f},
    };
    for (const Case& c : cases) {
        objectInfo* record = objectInfoTable[c.type];
        ASSERT_NE(record, nullptr) << c.type;
        // The middle extent stays 1 and has no part in the expected radius; the first and last
        // extents are the ones that count.
        record->size = objsize(c.w, 1.0f, c.l);
        jxtest::testMover o(red, c.type, "o");
        o.nodeLink.depth = c.depth;
        EXPECT_FLOAT_EQ(selectUnit::pickRadius(&o), radiusOf(c.w, c.l, c.depth) * c.factor)
            << c.type;
    }
    // Zero extents and an object without a record: half a unit each way.
    jxtest::testMover bare(red, 12, "bare");
    // With no record the extents fall back to 0.5, but the factor is still the 0.6 of type 12, so
    // it has to come from the object's type and not from its record. The result is about 190.
    bare.info = nullptr;
    EXPECT_FLOAT_EQ(selectUnit::pickRadius(&bare), 0.5f * std::sqrt(2.0f) * 448.0f * 0.6f);
}

TEST_F(selectionPass, APointPickTakesWhatLiesWithinItsRadiusAndOnTheGroundUnderThePointer) {
    objectInfoTable[kTank]->size = objsize(0.01f, 1, 0.01f); // radius 0.01·√2·448·0.6 ≈ 3.8
    objectInfoTable[kHeli]->size = objsize(0.01f, 1, 0.01f);
    pointer.pickedPoint = objpos(20, 0, 20);
    // Two limits are tested one at a time. On screen, 3 pixels lie within the radius of about 3.8
    // and 4 do not. On the ground, the offset (2, 2, 1) has length exactly 3 and passes, while (3,
    // 0, 0.5) has length about 3.04 and fails.
    struct Case {
        int type;
        float pointerX;  // the object is at screen x 100
        objpos position; // its scene position (the ground under the pointer is (20, 0, 20))
        bool accepted;
    } cases[] = {
        {kTank, 103.0f, objpos(20, 0, 20), true},
        {kTank, 103.9f, objpos(20, 0, 20), true}, // truncated to 3 pixels
        {kTank, 104.0f, objpos(20, 0, 20), false},
        {kTank, 100.0f, objpos(22, 2, 21), true}, // 3 away in space
        {kTank, 100.0f, objpos(23, 0, 20.5f), false},
        {kHeli, 100.0f, objpos(40, 9, 40), true}, // aircraft are not held to the ground
    };
    for (const Case& c : cases) {
        // A fresh pass for each case: without it a rejected unit would be checked against the
        // handles left by the accepted one before it.
        theSelectUnit.beginPass();
        unit* u = onScreen(red, c.type, 100, 50, c.position);
        pointAt(c.pointerX, 50);
        EXPECT_EQ(theSelectUnit.testObject(u), c.accepted) << c.type << " " << c.pointerX;
        EXPECT_EQ(u->nodeLink.inSelectionBox != 0, c.accepted);
        EXPECT_EQ(hoverHandle, c.accepted ? u->handleRecord.handle : 0);
        EXPECT_EQ(pickedHandle, c.accepted ? u->handleRecord.handle : 0);
        // Every commandable object seen is a candidate, accepted or not.
        ASSERT_GE(theSelectUnit.candidates.count, 1);
        EXPECT_EQ(theSelectUnit.candidates[theSelectUnit.candidates.count - 1],
                  uint32_t(u->handleRecord.handle));
    }
}

// The order of the testObject calls decides, not the distance. The first unit lies exactly under
// the pointer and the second a pixel away, yet the second takes over both handles and the first
// loses its mark. At most one of the two is marked after a point pick.
TEST_F(selectionPass, TheLastPointPickTakesThePickedMarkAndTheHover) {
    objectInfoTable[kTank]->size = objsize(1, 1, 1);
    pointer.pickedPoint = objpos(20, 0, 20);
    unit* a = onScreen(red, kTank, 100, 100);
    unit* b = onScreen(blue, kTank, 101, 100);
    pointAt(100, 100);
    EXPECT_TRUE(theSelectUnit.testObject(a));
    EXPECT_TRUE(theSelectUnit.testObject(b));
    EXPECT_EQ(a->nodeLink.inSelectionBox, 0);
    EXPECT_EQ(b->nodeLink.inSelectionBox, 1);
    EXPECT_EQ(pickedHandle, b->handleRecord.handle);
    EXPECT_EQ(hoverHandle, b->handleRecord.handle);
    // The next pass starts with no handles; the candidates become the previous ones.
    theSelectUnit.beginPass();
    EXPECT_EQ(hoverHandle, 0);
    EXPECT_EQ(pickedHandle, 0);
    // beginPass hands the old hover on before clearing it, so the last pass's result can still be
    // read for one more pass.
    EXPECT_EQ(lastHoverHandle, b->handleRecord.handle);
    EXPECT_EQ(theSelectUnit.candidates.count, 0);
    EXPECT_EQ(theSelectUnit.previousCandidates.count, 2);
}

TEST_F(selectionPass, AZeroSizeBandPicksAPoint) {
    objectInfoTable[kTank]->size = objsize(1, 1, 1);
    pointer.pickedPoint = objpos(20, 0, 20);
    // The unit is 5 pixels from the pointer, far inside the radius of a unit of size 1. Widening
    // the band by one pixel, with its height still zero, is enough to give it an area; its box
    // then spans x 100 to 101 and misses the unit at 105.
    unit* u = onScreen(red, kTank, 105, 100);
    theSelectUnit.beginDrag(100, 100);
    theSelectUnit.setDragCorner(100, 100);
    EXPECT_FALSE(theSelectUnit.hasArea());
    EXPECT_TRUE(theSelectUnit.testObject(u)) << "within the point pick's radius, outside the box";
    theSelectUnit.setDragCorner(101, 100);
    EXPECT_TRUE(theSelectUnit.hasArea());
    EXPECT_FALSE(theSelectUnit.testObject(u)) << "a band with an area tests its box";
}

// Inside a convex polygon by the crossing count of a ray towards +x: independent of the pass's
// edge test.
bool insideByRay(const std::vector<objpos>& poly, float x, float z) {
    bool inside = false;
    // j starts at the last corner and then trails i by one, so the closing edge from the last
    // corner to the first is tested too.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const objpos& a = poly[i];
        const objpos& b = poly[j];
        // An edge counts when its ends lie on different sides of z. That also leaves out edges of
        // constant z, so the division never has a zero divisor. For the point (20, 20) in the test
        // below, the edge from (50, 5) to (60, 50) is crossed at x ≈ 53.3, to the right, and the
        // edge from (0, 40) to (10, 10) at x ≈ 6.7, to the left. One crossing counts, so the point
        // is inside.
        if ((a.z > z) != (b.z > z) && x < (b.x - a.x) * (z - a.z) / (b.z - a.z) + a.x)
            inside = !inside;
    }
    return inside;
}

TEST_F(selectionPass, TheBandTakesTheGroundUnitsInsideItsQuadrilateral) {
    objectInfoTable[kTank]->size = objsize(1, 1, 1);
    const std::vector<objpos> ground = {objpos(10, 0, 10), objpos(50, 0, 5), objpos(60, 0, 50),
                                        objpos(0, 0, 40)};
    // Its screen point (200, 200) stays inside the band's screen box for both drags, so the ground
    // quadrilateral alone decides whether it is taken.
    unit* u = onScreen(red, kTank, 200, 200);
    // The aircraft stands at (-30, 0, -30), well outside the quadrilateral, so accepting it shows
    // that its ground position is not used.
    unit* heli = onScreen(red, kHeli, 200, 200, objpos(-30, 0, -30));
    // Dragged one way and the other: the ground corners go round in both senses.
    for (bool reversed : {false, true}) {
        // Index 3 - i lists the same corners in the opposite sense. An edge test that assumes one
        // winding would fail in one of the two rounds.
        for (int i = 0; i < 4; ++i)
            pointer.bandGround[i] = ground[size_t(reversed ? 3 - i : i)];
        theSelectUnit.beginDrag(reversed ? 300.0f : 100.0f, 100);
        theSelectUnit.setDragCorner(reversed ? 100.0f : 300.0f, 300);
        int inside = 0;
        // Samples fall on quarter fractions such as -5.25, -2.75 and 2.25, while the corners are
        // whole numbers. No sample shares an x or z with a corner, which keeps the two methods
        // from differing over how a corner is counted.
        for (float x = -5.25f; x < 70.0f; x += 2.5f)
            for (float z = -5.25f; z < 60.0f; z += 2.5f) {
                u->place(objpos(x, 0, z));
                const bool expected = insideByRay(ground, x, z);
                inside += expected ? 1 : 0;
                EXPECT_EQ(theSelectUnit.testObject(u), expected) << x << "," << z;
            }
        // Guards against a grid that misses the shape, where both methods would agree on false
        // everywhere. The quadrilateral covers 1875 square units and each sample stands for 6.25,
        // so about 300 should be inside.
        EXPECT_GT(inside, 100);
        // Aircraft are taken by their screen point alone; outside the screen box nothing is.
        EXPECT_TRUE(theSelectUnit.testObject(heli));
        // One pixel past the box's right edge at 300.
        heli->nodeLink.screenX = 301;
        EXPECT_FALSE(theSelectUnit.testObject(heli));
        heli->nodeLink.screenX = 200;
        theSelectUnit.endDrag();
    }
}

TEST_F(selectionPass, ObjectsWithoutACommandableTypeAreOtherPicks) {
    // An object with no owner and type 150. It is accepted, but it goes into otherPicks as a
    // pointer and sets neither a hover handle nor a candidate.
    jxtest::testMover crate(nullptr, 150, "crate");
    crate.nodeLink.screenX = 10;
    crate.nodeLink.screenY = 10;
    pointAt(10, 10);
    EXPECT_TRUE(theSelectUnit.testObject(&crate));
    ASSERT_EQ(otherPicks.count, 1);
    EXPECT_EQ(otherPicks[0], &crate);
    EXPECT_EQ(hoverHandle, 0);
    EXPECT_EQ(theSelectUnit.candidates.count, 0);
    selectUnit::update();
    EXPECT_EQ(otherPicks.count, 0) << "emptied every frame";
    // While the intro camera plays nothing is accepted.
    jxtest::setIntroCamera(jxtest::IntroCamera::Running);
    EXPECT_FALSE(theSelectUnit.testObject(&crate));
    EXPECT_EQ(otherPicks.count, 0);
}

// ---- the pass's start ------------------------------------------------------------------------

TEST_F(selectionPass, ClickArmingFollowsTheButtonWords) {
    // Each step: the two button words at the pass's start, then whether a click is armed.
    struct Step {
        // The steps depend on their order, because the armed state carries over. {1, 0} stays
        // armed at the second step, but not at the fourth, since {0, 3} disarmed it in between.
        // {0, 0} arms it again, {2, 2} leaves it armed and {3, 3} disarms it.
        uint32_t first, second;
        bool armed;
    } steps[] = {
        {0, 0, true}, {1, 0, true}, {0, 3, false}, {1, 0, false}, {0, 1, false},
        {0, 0, true}, {2, 2, true}, {3, 3, false}, {0, 0, true},
    };
    theSelectUnit.clickArmed = 1;
    int n = 0;
    for (const Step& s : steps) {
        // beginPass reads both words, so they are set before it is called.
        cMousep::clickFlags = uint32_t(s.first);
        cMousep::heldButtons = uint32_t(s.second);
        theSelectUnit.beginPass();
        EXPECT_EQ(theSelectUnit.clickArmed != 0, s.armed) << "step " << n++;
    }
}

TEST_F(selectionPass, TheRangeRingsFollowTheLeadWhileTheGameRuns) {
    jxtest::stagedEffectModels models(engine);
    unit* lead = armed(red, kTank, objpos(7, 1, 9));
    lead->info->visibleRange = 12.0f;
    tuneWeapons(kTank, {{2.0f, 8.0f, 0, 0}});
    unit* other = make(red, kTank, objpos(30, 0, 30));
    GAME_STATE = GAME_RUNNING;
    // Set A shows the lead's sight, maximum and minimum ranges; set B is hidden when the pointer
    // rests on the lead itself.
    struct Case {
        // 999999 names no object, so the first row checks that the lead is found past a stale
        // entry. A radius of 0 stands for a ring that must be hidden, as in the last row, where
        // nothing is selected.
        std::vector<uint32_t> selection;
        int32_t hover;
        float x, z, radius[3]; // set A: the sight, the minimum and the maximum range
        bool setBHidden;
    } cases[] = {
        {{999999, uint32_t(lead->handleRecord.handle)},
         other->handleRecord.handle,
         7.0f,
         9.0f,
         {12.0f, 2.0f, 8.0f},
         false},
        {{uint32_t(lead->handleRecord.handle)},
         lead->handleRecord.handle,
         7.0f,
         9.0f,
         {12.0f, 2.0f, 8.0f},
         true},
        {{}, 0, 0.0f, 0.0f, {0.0f, 0.0f, 0.0f}, true},
    };
    for (const Case& c : cases) {
        commandObj::selectionList.count = 0;
        for (uint32_t e : c.selection)
            commandObj::selectionList.add(e);
        hoverHandle = c.hover;
        // Clearing the rings first makes a nonzero count mean that this very pass placed the ring.
        // That is how the test tells a set B placed as hidden from one that was not touched.
        resetRangeRings();
        theSelectUnit.beginPass();
        const float* radius = c.radius;
        for (int r = 0; r < 3; ++r) {
            const jxtest::placedRing ring = jxtest::placedRingOf(0, r);
            EXPECT_EQ(ring.hidden, radius[r] == 0.0f) << r;
            EXPECT_NEAR(ring.x, c.x, 1e-3f) << r;
            EXPECT_NEAR(ring.z, c.z, 1e-3f) << r;
            EXPECT_NEAR(ring.radius, radius[r], 1e-3f) << r;
        }
        EXPECT_EQ(rangeRing(1, 0).count != 0, c.setBHidden) << "set B placed (hidden) or left";
        if (c.setBHidden)
            EXPECT_TRUE(jxtest::placedRingOf(1, 0).hidden);
    }
    // Outside a running game the rings are left alone.
    GAME_STATE = GAME_PAUSED;
    resetRangeRings();
    theSelectUnit.beginPass();
    EXPECT_EQ(rangeRing(0, 0).count, 0);
    EXPECT_EQ(rangeRing(1, 0).count, 0);
    // GAME_STATE is global and would otherwise carry the paused state into the next test.
    GAME_STATE = GAME_FRONTEND;
}

// ---- the selection record's codes ------------------------------------------------------------

TEST_F(selectionPass, TheSelectionCodeOfAnObjectUnderThePointerOrSelected) {
    keysRelease keyboard;
    theJx.keyboard = &keyboard;
    enum Who { kOwn, kEnemy, kNeutral };
    // For an own unit the expected codes are 1 when it is neither selected nor under the pointer,
    // 3 when it is only under the pointer and 2 when it is selected. An enemy under the pointer
    // gives 4 and a neutral 5. The click is applied before the code is chosen: a clicked own unit
    // returns 2 at once, and a selected one dropped by a click elsewhere returns 1.
    struct Case {
        Who who;
        bool under, selected, click, shift, overPanel;
        int code;
        bool selectedAfter;
    } cases[] = {
        {kOwn, false, false, false, false, false, 1, false},
        {kOwn, true, false, false, false, false, 3, false},
        {kOwn, true, false, true, false, false, 2, true}, // a click adds it
        {kOwn, false, true, false, false, false, 2, true},
        {kOwn, false, true, true, false, false, 1, false},   // a plain click elsewhere drops it
        {kOwn, false, true, true, true, false, 2, true},     // Shift keeps it
        {kOwn, true, true, true, false, false, 2, true},     // the clicked one stays
        {kOwn, true, false, true, false, true, 1, false},    // over the panel: nothing
        {kEnemy, true, false, true, false, false, 4, false}, // never selected
        {kNeutral, true, false, true, false, false, 5, false},
    };
    // A separate unit provides the hover handle, so a click counts as landing on something even in
    // the rows where the tested unit is not under the pointer.
    unit* hovered = make(red, kTank, objpos());
    for (const Case& c : cases) {
        player* owner = c.who == kOwn ? red : c.who == kEnemy ? blue : neutral;
        unit* u = make(owner, kTank, objpos());
        commandObj::selectionList.count = 0;
        if (c.selected) {
            // Selection is held in two places, the unit's own flag and the shared list of handles,
            // so a unit selected by hand needs both.
            u->selection.flags |= jxselect::kSelected;
            commandObj::selectionList.add(uint32_t(u->handleRecord.handle));
        }
        if (c.under)
            (u)->nodeLink.inSelectionBox = 1;
        // A selecting click: something is hovered, the click is armed, one button went down.
        hoverHandle = hovered->handleRecord.handle;
        theSelectUnit.clickArmed = 1;
        cMousep::clickFlags = uint32_t(c.click ? 1 : 0);
        jxtest::holdKey(kScanLeftShift, c.shift);
        userInterface panel;
        if (c.overPanel)
            jxtest::coverWithPanel(panel, theSelectUnit.dragEnd.x, theSelectUnit.dragEnd.y);
        theJx.panel = &panel;
        EXPECT_EQ(u->selection.updateState(u), c.code)
            << c.who << c.under << c.selected << c.click << c.shift << c.overPanel;
        EXPECT_EQ(u->isSelected(), c.selectedAfter);
        // updateState uses up the mark. A later call sees the object under the pointer only if it
        // has been marked again.
        EXPECT_EQ(u->nodeLink.inSelectionBox, 0);
        // The panel is local to this turn of the loop, so the global pointer is cleared before the
        // panel goes away.
        theJx.panel = nullptr;
        u->selection.flags = 0;
    }
    // Both buttons, or a click that is not armed, select nothing.
    for (uint32_t buttons : {3u, 1u}) {
        unit* u = make(red, kTank, objpos());
        u->nodeLink.inSelectionBox = 1;
        cMousep::clickFlags = uint32_t(buttons);
        jxtest::holdKey(kScanLeftShift, false);
        // Each round breaks one condition: 3 is armed but has both buttons, 1 is a single button
        // but not armed. The hover handle still names the unit from the loop above, so the result
        // 3 instead of 2 comes from the buttons or the arming alone.
        theSelectUnit.clickArmed = buttons == 3u ? 1 : 0;
        EXPECT_EQ(u->selection.updateState(u), 3) << buttons;
    }
}

// Both foreign objects get their own code, but foreignHandle goes to whichever calls updateState
// first. The second leaves it alone while it names a live object, and replaces it once it names
// none.
TEST_F(selectionPass, TheFirstForeignObjectUnderThePointerWins) {
    unit* enemy = make(blue, kTank, objpos());
    unit* stray = make(neutral, kTank, objpos());
    enemy->nodeLink.inSelectionBox = 1;
    stray->nodeLink.inSelectionBox = 1;
    EXPECT_EQ(enemy->selection.updateState(enemy), 4);
    EXPECT_EQ(stray->selection.updateState(stray), 5);
    EXPECT_EQ(foreignHandle, enemy->handleRecord.handle);
    // A stale handle is taken over (the next frame's pass finds the stray again).
    foreignHandle = 999999;
    stray->nodeLink.inSelectionBox = 1;
    EXPECT_EQ(stray->selection.updateState(stray), 5);
    EXPECT_EQ(foreignHandle, stray->handleRecord.handle);
    EXPECT_EQ(commandObj::selectionList.count, 0);
}

TEST_F(selectionPass, RemovingAnObjectDeselectsItAndDropsItFromThePendingList) {
    unit* u = make(red, kTank, objpos());
    u->add_select(-1);
    ASSERT_TRUE(u->isSelected());
    // The handle is put on the pending list by hand, so that removeObject has entries in both
    // lists to clear. find returns -1 for a handle that is not there.
    commandObj::pendingSelectionList.add(uint32_t(u->handleRecord.handle));
    u->selection.removeObject(u);
    EXPECT_FALSE(u->isSelected());
    EXPECT_EQ(commandObj::selectionList.count, 0);
    EXPECT_EQ(commandObj::pendingSelectionList.find(uint32_t(u->handleRecord.handle)), -1);
    // Deselecting what is not selected does nothing.
    theJx.guardMode = 1;
    u->selection.deselectObject(u);
    EXPECT_EQ(theJx.guardMode, 1) << "the guard request stays";
    // guardMode is global state, so the request made for this check is withdrawn.
    theJx.guardMode = 0;
}

// ---- the band --------------------------------------------------------------------------------

TEST_F(selectionPass, TheBandIsDrawnAsFourLinesWhileItIsDragged) {
    oxtest::ActiveContext context;
    ASSERT_NE(context.get(), nullptr);
    // The fractions show that corners are cut to whole pixels, not rounded: 10.7 becomes 10 and
    // 300.9 becomes 300. The four lines then run round the box, each starting where the one before
    // ended.
    theSelectUnit.beginDrag(10.7f, 20.2f);
    theSelectUnit.setDragCorner(300.9f, 200.5f);
    // The log is emptied so that it holds only what drawBand itself calls.
    context->log().clear();
    selectUnit::drawBand();
    std::vector<std::string> lines;
    for (const oxtest::Call* call : context->log().all("drawLine"))
        lines.push_back(call->args);
    EXPECT_EQ(lines, (std::vector<std::string>{"10,20,300,20", "300,20,300,200", "300,200,10,200",
                                               "10,200,10,20"}));
    ASSERT_NE(context->log().first("setColour"), nullptr);
    EXPECT_EQ(context->log().first("setColour")->args, "80ff4040");
    EXPECT_TRUE(context->log().inOrder({"setColour", "drawLine"}));

    // Not while the intro camera runs, nor once the drag ended.
    jxtest::setIntroCamera(jxtest::IntroCamera::Running);
    context->log().clear();
    selectUnit::drawBand();
    EXPECT_EQ(context->log().count("drawLine"), 0u);
    // The intro camera is switched off before the drag ends, so that the ended drag alone has to
    // keep the band from being drawn.
    jxtest::setIntroCamera(jxtest::IntroCamera::None);
    theSelectUnit.endDrag();
    selectUnit::drawBand();
    EXPECT_EQ(context->log().count("drawLine"), 0u);
}

// ---- saved records ---------------------------------------------------------------------------

// The bytes a record writes after a marker.
template <class T> std::vector<uint8_t> written(T& record) {
    poCArchive out;
    out.openMemory();
    record.serialize(out, false);
    // The archive is closed before its bytes are taken. They are returned as a copy because the
    // archive that holds them ends with this function.
    EXPECT_TRUE(out.close());
    const std::vector<unsigned char>& all = out.getBytes();
    return std::vector<uint8_t>(all.begin(), all.end());
}

// True only if the bytes could be opened and the whole record was read. A failure met while
// reading is not visible at the serialize call here; it shows in the result of close.
template <class T> bool readBack(const std::vector<uint8_t>& bytes, T& record) {
    poCArchive in;
    if (!in.openMemory(bytes.data(), bytes.size()))
        return false;
    record.serialize(in, true);
    return in.close();
}

TEST_F(selectionPass, TheSelectionRecordStoresItsBitsSwapped) {
    // The stored byte has its own numbering, 1 for selected and 2 for marked, so both together
    // give 3. Saved data depends on these numbers, whatever values the flags have in memory.
    struct Case {
        uint8_t flags;
        uint8_t stored;
    } cases[] = {{0, 0},
                 {jxselect::kSelected, 1},
                 {jxselect::kMarked, 2},
                 {jxselect::kSelected | jxselect::kMarked, 3}};
    for (const Case& c : cases) {
        jxselect record;
        record.flags = c.flags;
        // Four different bytes, so a swapped or shortened tag cannot compare equal.
        record.tag = 0x01020304;
        const std::vector<uint8_t> bytes = written(record);
        // The same archive written by hand: the stored byte, then the tag as 4 raw bytes.
        poCArchive expected;
        expected.openMemory();
        uint8_t stored = c.stored;
        int32_t tag = 0x01020304;
        expected.serialize(stored, false);
        expected.serialize(&tag, sizeof tag, 1, false);
        ASSERT_TRUE(expected.close());
        EXPECT_EQ(bytes,
                  std::vector<uint8_t>(expected.getBytes().begin(), expected.getBytes().end()))
            << int(c.flags);
        jxselect back;
        ASSERT_TRUE(readBack(bytes, back));
        EXPECT_EQ(back.flags, c.flags);
        EXPECT_EQ(back.tag, 0x01020304);
    }
    EXPECT_EQ(jxselect().tag, 1);
    EXPECT_EQ(jxselect().flags, 0);
}

TEST_F(selectionPass, TheSelectionPassRecordRoundTripsAndLoadingAppends) {
    selectUnit saved;
    saved.passFlag = 1;
    saved.beginDrag(3.5f, 4.5f);
    saved.setDragCorner(30.25f, 40.75f);
    saved.candidates.add(11);
    saved.candidates.add(12);
    saved.previousCandidates.add(7);
    // The opposite of what a new record holds, so that the 1 found after loading shows the value
    // was not carried over.
    saved.clickArmed = 0;
    const std::vector<uint8_t> bytes = written(saved);

    selectUnit loaded;
    // An entry already present before loading. It has to stay in front of the saved 11 and 12,
    // because reading adds to the list and does not replace it.
    loaded.candidates.add(99);
    ASSERT_TRUE(readBack(bytes, loaded));
    EXPECT_EQ(loaded.passFlag, 1);
    EXPECT_EQ(loaded.bandVisible, 1);
    EXPECT_EQ(loaded.clickArmed, 1) << "not saved";
    EXPECT_EQ(loaded.dragStart.x, 3.5f);
    EXPECT_EQ(loaded.dragEnd.y, 40.75f);
    EXPECT_EQ(loaded.dragBox.getMin().x, 3.5f);
    EXPECT_EQ(loaded.dragBox.getMax().y, 40.75f);
    EXPECT_EQ(std::vector<uint32_t>(loaded.candidates.items,
                                    loaded.candidates.items + loaded.candidates.count),
              (std::vector<uint32_t>{99, 11, 12}));
    ASSERT_EQ(loaded.previousCandidates.count, 1);
    EXPECT_EQ(loaded.previousCandidates[0], 7u);

    // Every cut of the record fails the archive without a crash; a count beyond what follows
    // is refused before anything is appended.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        // A new record for each cut, since reading appends and an earlier attempt could leave
        // entries behind. Even the empty cut has to come back as false, whether it is refused on
        // opening or on closing.
        selectUnit partial;
        EXPECT_FALSE(
            readBack(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut)), partial))
            << cut;
    }
}

TEST_F(selectionPass, ALoadedBandCornerThatIsNoScreenPositionIsRefused) {
    // Being finite is not enough: -3.0e9 is an ordinary float but lies below the 32-bit integer
    // range, which ends near -2.1e9. Writing such a corner succeeds; it is the reading that
    // refuses it.
    for (float bad : {std::nanf(""), INFINITY, -3.0e9f}) {
        selectUnit saved;
        saved.beginDrag(3, 4);
        saved.setDragCorner(bad, 40);
        const std::vector<uint8_t> bytes = written(saved);
        selectUnit loaded;
        EXPECT_FALSE(readBack(bytes, loaded)) << bad;
    }
}

} // namespace
