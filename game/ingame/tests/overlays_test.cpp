// The overlays over command objects: the bar block and its rows, the short and enemy bars, the
// progress kinds and countdowns, the text boxes, the range rings, the rally beam, the on-screen
// record through an archive, and the tenths reader.
#include "ingame/onscreeninfo.h"
#include "ingame/overlays.h"

#include "ingame/userinterface.h"
#include "poArchive.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/journal.h"
#include "tests/support/overlayprobe.h"
#include "tests/support/stagedeffects.h"
#include "world/comtimer.h"
#include "world/selectunit.h"
#include "world/shield.h"
#include "world/tests/combattestworld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

using combattest::kTank;

// A unit whose screen rectangle the test gives.
class framedUnit : public combattest::unit {
  public:
    // The unit stands at world 10, 0, 10, the centre the range ring test expects. onScreen is set
    // because drawOverheadBars draws nothing for an object whose flag is 0.
    framedUnit(player* owner, int type, rect screen) : unit(owner, type, objpos(10, 0, 10)) {
        this->screen = screen;
        nodeLink.onScreen = 1;
    }
    void getScreenRect(rect& out) override { out = screen; }
    rect screen;
};

// One fence shape cut down to its place and colour, copied by value so that it outlives the next
// fence::clear().
struct bar {
    int x, y, w, h;
    uint8_t r, g, b, a;
    bool operator==(const bar&) const = default;
};

// Walks the shapes of layer 8 in list order. The tests index the result, so the order is part of
// what they check: the frame first where there is one, then the background, then the filled rows.
std::vector<bar> barsDrawn() {
    std::vector<bar> out;
    for (const fenceShape* s = fence::getLayerShapes(8); s; s = s->next)
        out.push_back({s->x, s->y, s->width, s->height, s->drawColour[0], s->drawColour[1],
                       s->drawColour[2], s->drawColour[3]});
    return out;
}

// The fence, the text queue, the selection, the hovered handle and the panel pointer are shared by
// the whole process, so each test must leave them empty for the next. The units are destroyed
// before the base TearDown, while the world they were made in still stands.
class overlays : public combattest::world {
  protected:
    void SetUp() override {
        combattest::world::SetUp();
        fence::clear();
    }
    void TearDown() override {
        owned.clear();
        fence::clear();
        theGateway.flushTextQueue();
        commandObj::selectionList.count = 0;
        hoverHandle = 0;
        theJx.panel = nullptr;
        combattest::world::TearDown();
    }
    // Health is 50 of 100, so a health bar comes out at half its inner width. The fixture owns the
    // unit, and the returned pointer stays good when the vector grows because only the unique_ptr
    // moves.
    framedUnit* framed(player* owner, rect screen) {
        owned.push_back(std::make_unique<framedUnit>(owner, kTank, screen));
        framedUnit* u = owned.back().get();
        u->maxHealth = 100.0f;
        u->health = 50.0f;
        return u;
    }
    // Makes the unit the only one selected, and so the lead; without the reset an earlier entry
    // would stay in front of it.
    static void lead(commandObj* u) {
        commandObj::selectionList.count = 0;
        commandObj::selectionList.add(uint32_t(u->handleRecord.handle));
    }
    std::vector<std::unique_ptr<framedUnit>> owned;
};

// The object is 12 wide, less than the minimum of 20. Its centre is 100 + 6 = 106, so the frame
// starts at 106 - 10 = 96. The background lies one unit inside (97, 18 wide) and the health one
// further (98), where 50 of 100 fills 8 of 16.
TEST_F(overlays, ANarrowObjectGetsBarsTwentyWideCentredOnIt) {
    framedUnit* u = framed(blue, rect{100, 50, 12, 30});
    drawHealthBar(u);
    const std::vector<bar> bars = barsDrawn();
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].x, 96);
    EXPECT_EQ(bars[0].w, 20);
    EXPECT_EQ(bars[0].y, 50);
    EXPECT_EQ(bars[0].h, 7);
    // Background and health: the health half of the 16 inner units.
    EXPECT_EQ((std::vector<int>{bars[1].x, bars[1].w, bars[2].x, bars[2].w}),
              (std::vector<int>{97, 18, 98, 8}));
}

TEST_F(overlays, TheLeadsBlockStacksFrameHealthShieldAndProgress) {
    framedUnit* u = framed(red, rect{200, 100, 40, 30});
    lead(u);
    u->shield = new ::shield(1.0f, 100.0f, u);
    u->shield->strength = 50.0f;
    ASSERT_NE(u->timer, nullptr);
    u->timer->start(commandObjTimer::kManufacture, kTank, 0, 0);
    drawOverheadBars(u);
    const std::vector<bar> bars = barsDrawn();
    // 12 high: 6, 3 more for the shield, 3 more for the progress.
    const int top = 100 - 12;
    // Only the first four shapes are checked; the progress row shows here through the block's
    // height alone.
    ASSERT_GE(bars.size(), 4u);
    EXPECT_EQ((std::vector<int>{bars[0].y, bars[0].h, bars[0].r, bars[0].g, bars[0].b}),
              (std::vector<int>{top, 13, 255, 255, 255}))
        << "the lead's frame is white";
    EXPECT_EQ(bars[1].y, top + 1);
    EXPECT_EQ(bars[2].y, top + 2);
    // The shield row starts 3 below the health row. Its inner width is 40 - 4 = 36, and a strength
    // of 50 out of 100 fills 18 of it.
    EXPECT_EQ((std::vector<int>{bars[3].y, bars[3].w, bars[3].r, bars[3].g, bars[3].b}),
              (std::vector<int>{top + 5, 18, 0, 200, 200}));
    u->timer->kind = commandObjTimer::kIdle;
    // The test made the shield, so it frees it and clears the pointer before the unit itself is
    // destroyed.
    delete u->shield;
    u->shield = nullptr;
}

TEST_F(overlays, AHoveredNeutralGetsItsBlockWithoutTheFrame) {
    framedUnit* own = framed(red, rect{100, 100, 30, 30});
    framedUnit* stray = framed(neutral, rect{300, 100, 30, 30});
    for (framedUnit* u : {own, stray}) {
        // Shapes pile up in the fence, so the first unit's block must go before the second is
        // measured.
        fence::clear();
        hoverHandle = u->handleRecord.handle;
        drawOverheadBars(u);
        const std::vector<bar> bars = barsDrawn();
        // The neutral's block has to draw something too, and bars[0] below relies on it.
        ASSERT_FALSE(bars.empty());
        // The frame is one unit wider than the background on each side.
        const bool framedBlock = bars[0].w == 30 && bars.size() == 3u;
        EXPECT_EQ(framedBlock, u == own);
    }
}

// The last draw, with both obstacles gone, shows that the two empty results came from the panel
// and the flag and not from a unit that never gets bars.
TEST_F(overlays, NothingIsDrawnWhileThePanelIsOpenOrTheObjectWasNotDrawn) {
    framedUnit* u = framed(red, rect{100, 100, 30, 30});
    lead(u);
    userInterface panel;
    theJx.panel = &panel;
    panel.openFor(u->handleRecord.handle);
    // Without this check the empty result below could come about with the panel closed.
    ASSERT_TRUE(panel.isItemActive(0));
    drawOverheadBars(u);
    EXPECT_TRUE(barsDrawn().empty());
    panel.resetForGame();
    // The panel is a local object, so the global pointer must let go of it before it goes out of
    // scope; TearDown does the same if an assertion ends the test early.
    theJx.panel = nullptr;
    u->nodeLink.onScreen = 0;
    drawOverheadBars(u);
    EXPECT_TRUE(barsDrawn().empty());
    u->nodeLink.onScreen = 1;
    drawOverheadBars(u);
    EXPECT_FALSE(barsDrawn().empty());
}

TEST_F(overlays, TheProgressKindFollowsTheTimerAndTheObject) {
    framedUnit* u = framed(red, rect{100, 100, 30, 30});
    float value = -1.0f, maximum = -1.0f;
    // The timer has not been started yet, and 9 is the answer for nothing in progress.
    EXPECT_EQ(getProgressInfo(u, value, maximum), 9);
    ASSERT_NE(u->timer, nullptr);
    for (int kind : {commandObjTimer::kManufacture, commandObjTimer::kSell,
                     commandObjTimer::kRepair, commandObjTimer::kResearch}) {
        SCOPED_TRACE(kind);
        u->timer->start(kind, kTank, 0, 0);
        EXPECT_EQ(getProgressInfo(u, value, maximum), kind);
        EXPECT_EQ(value, float(u->timer->getRemaining()));
    }
    u->timer->kind = commandObjTimer::kIdle;
}

TEST_F(overlays, TheCountdownSquareHasTheKindsColour) {
    framedUnit* u = framed(red, rect{100, 100, 30, 30});
    EXPECT_FALSE(drawCountdown(u, 100, 140)) << "nothing in progress";
    ASSERT_NE(u->timer, nullptr);
    const struct {
        int kind;
        uint8_t r, g, b;
    } cases[] = {{0, 0, 200, 0}, {1, 255, 255, 255}, {3, 200, 0, 0}, {5, 200, 200, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        fence::clear();
        u->timer->start(c.kind, kTank, 0, 0);
        ASSERT_TRUE(drawCountdown(u, 100, 140));
        const std::vector<bar> bars = barsDrawn();
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_EQ(
            (std::vector<int>{bars[0].w, bars[0].h, bars[0].y, bars[0].r, bars[0].g, bars[0].b}),
            (std::vector<int>{9, 9, 140, c.r, c.g, c.b}));
    }
    u->timer->kind = commandObjTimer::kIdle;
}

// A tip that would leave the screen is moved, not dropped: from x 630 it must end by 640, from -20
// it must start at 0 or later, and a y of -5 becomes 20. A y already on the screen is kept.
TEST_F(overlays, AToolTipStaysOnTheScreenAndANullTextDrawsNoBox) {
    const struct {
        const char* what;
        int x, y;
        bool centred;
    } cases[] = {
        {"past the right edge", 630, 100, false},
        {"above the top", 100, -5, false},
        {"past the left edge", -20, 100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fence::clear();
        // A tip leaves both a box in the fence and a text in the queue, so both are emptied to
        // leave exactly one tip per case.
        theGateway.flushTextQueue();
        drawToolTip("A tool tip", c.centred, c.x, c.y, -1);
        const std::vector<jxtest::shownToolTip> tips = jxtest::shownToolTips();
        ASSERT_EQ(tips.size(), 1u);
        objsize size;
        theGateway.measureText("A tool tip", size, 0);
        EXPECT_GE(tips[0].x, 0);
        EXPECT_LE(tips[0].x + int(size.x), 640);
        EXPECT_EQ(tips[0].y, c.y < 0 ? 20 : c.y);
    }
    fence::clear();
    theGateway.flushTextQueue();
    drawToolTip(nullptr, true, 100, 100, -1);
    EXPECT_EQ(fence::getShapeCount(), 0);
    EXPECT_EQ(screenTextCount, 0);
}

TEST_F(overlays, TheLeadsRingsStayAboveWaterAndTheHoveredOnesFollowTheGround) {
    jxtest::stagedEffectModels models(engine);
    framedUnit* u = framed(red, rect{100, 100, 30, 30});
    // The table entry is shared by all units of this type, so its range is kept here and put back
    // at the end.
    const float sight = objectInfoTable[kTank]->visibleRange;
    objectInfoTable[kTank]->visibleRange = 9.0f;
    // The sight ring about the unit in the set asked for; the weapon rings (none here) hidden.
    auto placedAbout = [](int set) {
        // Ring 0 of a set is the sight ring; its centre is the unit's world position and its
        // radius the visible range set above.
        const jxtest::placedRing sightRing = jxtest::placedRingOf(set, 0);
        EXPECT_FALSE(sightRing.hidden) << set;
        EXPECT_NEAR(sightRing.x, 10.0f, 1e-3f) << set;
        EXPECT_NEAR(sightRing.z, 10.0f, 1e-3f) << set;
        EXPECT_NEAR(sightRing.radius, 9.0f, 1e-3f) << set;
        EXPECT_TRUE(jxtest::placedRingOf(set, 1).hidden) << set;
        EXPECT_TRUE(jxtest::placedRingOf(set, 2).hidden) << set;
    };
    lead(u);
    jxtest::clearOverlayDraws();
    drawRangeRings(u, 0xFFFFFF);
    EXPECT_EQ(jxtest::overlayDraws(), std::vector<std::string>{"rings above water"});
    placedAbout(0);
    // Leaving the selection is enough to move the unit from set 0 to set 1; the hovered handle is
    // not set here.
    commandObj::selectionList.count = 0;
    jxtest::clearOverlayDraws();
    drawRangeRings(u, 0x123456);
    EXPECT_EQ(jxtest::overlayDraws(), std::vector<std::string>{"rings"});
    placedAbout(1);
    objectInfoTable[kTank]->visibleRange = 0.0f;
    jxtest::clearOverlayDraws();
    drawRangeRings(u, 0xFFFFFF);
    EXPECT_TRUE(jxtest::overlayDraws().empty()) << "no sight, no rings";
    objectInfoTable[kTank]->visibleRange = sight;
}

TEST_F(overlays, TheOnScreenRecordComesBackFromAnArchiveWithItsSwitchesOnce) {
    cOnScreenInfo first, second;
    // The first record's values all end in a half and the second's are whole, so a mix-up of the
    // two cannot pass.
    for (int i = 0; i < 6; ++i) {
        first.values[i] = float(i) + 0.5f;
        second.values[i] = float(i) * 2.0f;
    }
    // The switches go out with the first record only: the second one's change is not saved.
    poCArchive out;
    out.openMemory();
    cOnScreenInfo::switches[1] = 0;
    out.serialize(static_cast<poCPersistence&>(first), false);
    cOnScreenInfo::switches[1] = 1;
    out.serialize(static_cast<poCPersistence&>(second), false);
    ASSERT_TRUE(out.close());
    const std::vector<unsigned char> bytes = out.getBytes();

    cOnScreenInfo a, b;
    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    // Records are read in the order they were written, since the switches travel with the first.
    in.serialize(static_cast<poCPersistence&>(a), true);
    in.serialize(static_cast<poCPersistence&>(b), true);
    ASSERT_TRUE(in.close());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(a.values[i], first.values[i]);
        EXPECT_EQ(b.values[i], second.values[i]);
    }
    // The switch stood at 1 before the reading, so a 0 can only be the value saved with the first
    // record.
    EXPECT_EQ(cOnScreenInfo::switches[1], 0);
    EXPECT_EQ(a.reference, nullptr);
    // The switches are static and outlive the test, so this one is left on for the tests that
    // follow.
    cOnScreenInfo::switches[1] = 1;
}

TEST_F(overlays, TenthsAreRoundedHalfUpAndNoNumberIsZero) {
    const struct {
        const char* text;
        float value;
    } cases[] = {{"1.24", 1.2f}, {"1.25", 1.3f}, {"  7", 7.0f}, {"-0.26", -0.3f},
                 {"abc", 0.0f},  {"", 0.0f},     {"inf", 0.0f}, {nullptr, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(parseFloatTenths(c.text), c.value) << (c.text ? c.text : "(null)");
}

} // namespace
