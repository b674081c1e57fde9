// Dragging panels by their title strip and docking them: where a panel dropped near the screen
// edges or a dockable neighbour ends (a result off the screen not applied), the panel that the
// dragged one comes to overlap docked again, when a drag starts and when it is refused (a drag
// under way, the selection band, the title toggle, a press on a componant of the strip, the
// minimised box), and the rectangle test against a point-by-point one on random rectangles.
#include "gui/jxcimage.h"
#include "gui/jxcmenu.h"
#include "gui/objectdialog.h"
#include "ingame/mouse3d.h"
#include "tests/support/frontend.h"
#include "tests/support/testscreens.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// The in-game panels the tests drag and dock onto.
constexpr int kMoved = 47;
constexpr int kNeighbour = 52;
constexpr int kThird = 51;

// A panel's place and size and its dock mode.
struct Panel {
    float x, y, w, h;
    int32_t mode;
};

class docking : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        jxtest::FrontEndTest::SetUp();
        screens = &jxtest::useTestScreens();
    }
    // A panel opened (activated and raised) as a test screen, with a componant 10 units inside
    // its corner.
    jxcMenu& open(int id, const Panel& p) {
        screens->layouts[id] = dInfo(p.x, p.y, p.w, p.h, 4, 1, 0);
        EXPECT_TRUE(theObjectDialog.openDialog(id, 0, DIALOG_ACTIVATE | DIALOG_RAISE, false));
        jxcMenu& m = *jxtest::screenOf(id);
        m.setDockMode(p.mode);
        m.add(new jxtest::testComponant(dInfo(10, 10, 5, 5, 3, 1, 0)));
        return m;
    }
    static void expectAt(const jxcMenu& m, float x, float y, const std::string& what) {
        EXPECT_FLOAT_EQ(m.layout->position.x, x) << what;
        EXPECT_FLOAT_EQ(m.layout->position.z, y) << what;
        const jxComponant* c = m.componants.get(0);
        EXPECT_FLOAT_EQ(c->layout->position.x, x + 10) << what << " (its componant)";
        EXPECT_FLOAT_EQ(c->layout->position.z, y + 10) << what << " (its componant)";
        EXPECT_FLOAT_EQ(m.titleImage->layout->position.x, x + 31) << what << " (its title)";
        EXPECT_FLOAT_EQ(m.titleImage->layout->position.z, y + 6) << what << " (its title)";
    }
    // Drags the panel by its title strip (grabbed 40 right of its corner, 8 down) so that it
    // would stand at (x, y).
    static void dragTo(jxcMenu& m, int id, float x, float y) {
        objectDialog& d = theObjectDialog;
        const objpos grab(m.layout->position.x + 40, 0, m.layout->position.z + 8);
        ASSERT_TRUE(d.startDrag(&m, grab, id));
        d.updateDrag(&m, objpos(x + 40, 0, y + 8));
        d.draggedMenu = nullptr;
    }

    jxtest::TestScreens* screens = nullptr;
};

// Where a panel (100 x 60 unless said) dropped at a place ends, with an optional dockable
// neighbour: the rules that apply there, the place they dock it at, and where the drag leaves it.
TEST_F(docking, APanelDroppedNearAnEdgeOrANeighbourEndsAtItsDockedPlaceWhenThatIsOnScreen) {
    const Panel none{0, 0, 0, 0, 0};
    struct Case {
        const char* what;
        Panel moved;
        Panel neighbour;
        int32_t bits;
        float dockX, dockY;
        float endX, endY;
    } cases[] = {
        {"0x10 at x 16 snaps left", {16, 200, 100, 60, 0x10}, none, 0x10, 0, 200, 0, 200},
        {"0x10 at x 17 stays", {17, 200, 100, 60, 0x10}, none, 0, 17, 200, 17, 200},
        {"0x20 ending at 624 snaps right",
         {524, 200, 100, 60, 0x20},
         none,
         0x20,
         539,
         200,
         539,
         200},
        {"0x20 ending at 623 stays", {523, 200, 100, 60, 0x20}, none, 0, 523, 200, 523, 200},
        {"0x40 at y 16 snaps up", {200, 16, 100, 60, 0x40}, none, 0x40, 200, 0, 200, 0},
        {"0x40 at y 17 stays", {200, 17, 100, 60, 0x40}, none, 0, 200, 17, 200, 17},
        {"0x80 ending at 464 snaps down",
         {200, 404, 100, 60, 0x80},
         none,
         0x80,
         200,
         419,
         200,
         419},
        {"0x80 ending at 463 stays", {200, 403, 100, 60, 0x80}, none, 0, 200, 403, 200, 403},
        {"0x100 centred on 319 goes left", {269, 200, 100, 60, 0x100}, none, 0x100, 0, 200, 0, 200},
        {"0x100 centred on 320 stays", {270, 200, 100, 60, 0x100}, none, 0, 270, 200, 270, 200},
        {"0x200 centred on 320 goes right",
         {270, 200, 100, 60, 0x200},
         none,
         0x200,
         539,
         200,
         539,
         200},
        {"0x400 centred on 239 goes up", {200, 209, 100, 60, 0x400}, none, 0x400, 200, 0, 200, 0},
        {"0x800 centred on 240 goes down",
         {200, 210, 100, 60, 0x800},
         none,
         0x800,
         200,
         419,
         200,
         419},
        {"near the left edge 0x10 takes it from 0x100",
         {10, 200, 100, 60, 0x110},
         none,
         0x10,
         0,
         200,
         0,
         200},
        {"two corners at once", {10, 410, 100, 60, 0x90}, none, 0x90, 0, 419, 0, 419},
        {"0x1 onto a neighbour's right edge",
         {260, 120, 100, 60, 0x1},
         {100, 100, 150, 150, 0x1},
         0x1,
         250,
         120,
         250,
         120},
        {"0x1 out of the neighbour's band",
         {267, 120, 100, 60, 0x1},
         {100, 100, 150, 150, 0x1},
         0,
         267,
         120,
         267,
         120},
        {"0x1 would end within its width of 639",
         {460, 120, 100, 60, 0x1},
         {300, 100, 239, 150, 0x1},
         0,
         460,
         120,
         460,
         120},
        {"0x1 ends just clear of 639",
         {460, 120, 100, 60, 0x1},
         {300, 100, 238, 150, 0x1},
         0x1,
         538,
         120,
         538,
         120},
        {"0x2 onto a neighbour's left edge",
         {220, 120, 100, 60, 0x2},
         {300, 100, 150, 150, 0x1},
         0x2,
         200,
         120,
         200,
         120},
        {"0x2 not past x 0", {0, 120, 100, 60, 0x2}, {100, 100, 150, 150, 0x8}, 0, 0, 120, 0, 120},
        {"0x4 onto a neighbour's bottom edge",
         {120, 260, 100, 60, 0x4},
         {100, 100, 150, 150, 0x4},
         0x4,
         120,
         250,
         120,
         250},
        {"0x8 onto a neighbour's top edge",
         {120, 60, 100, 60, 0x8},
         {100, 100, 150, 150, 0x2},
         0x8,
         120,
         40,
         120,
         40},
        {"a neighbour without neighbour bits is no neighbour",
         {260, 120, 100, 60, 0x1},
         {100, 100, 150, 150, 0xFF0},
         0,
         260,
         120,
         260,
         120},
        {"a neighbour's edge takes the place of the screen's",
         {12, 120, 100, 60, 0x111},
         {0, 100, 10, 150, 0x1},
         0x1,
         10,
         120,
         10,
         120},
        {"the first neighbour rule that applies is the only one",
         {200, 200, 100, 60, 0x5},
         {100, 100, 150, 150, 0x1},
         0x1,
         250,
         200,
         250,
         200},
        {"a docked place hanging below the screen is not applied",
         {-5, 400, 100, 100, 0x10},
         none,
         0x10,
         0,
         400,
         -5,
         400},
        {"a docked place beside a neighbour but below the screen neither",
         {260, 420, 100, 100, 0x1},
         {100, 400, 150, 79, 0x1},
         0x1,
         250,
         420,
         260,
         420},
        {"dock mode 0 never docks", {5, 5, 100, 60, 0}, none, 0, 5, 5, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jxcMenu& m = open(kMoved, {300, 300, c.moved.w, c.moved.h, c.moved.mode});
        if (c.neighbour.mode != 0)
            open(kNeighbour, c.neighbour);

        m.setPosition(objpos(c.moved.x, 0, c.moved.y));
        objpos docked;
        EXPECT_EQ(theObjectDialog.computeDock(&m, docked), c.bits);
        EXPECT_FLOAT_EQ(docked.x, c.dockX);
        EXPECT_FLOAT_EQ(docked.z, c.dockY);

        m.setPosition(objpos(300, 0, 300));
        dragTo(m, kMoved, c.moved.x, c.moved.y);
        expectAt(m, c.endX, c.endY, c.what);
        // Dragging remembers the place to come back to after a minimise.
        EXPECT_FLOAT_EQ(m.restorePosition.x, c.endX);

        theObjectDialog.closeAll();
    }
}

TEST_F(docking, TheDraggedPanelFollowsThePointerFromWhereItWasGrabbed) {
    jxcMenu& m = open(kMoved, {100, 100, 100, 60, 0});
    objectDialog& d = theObjectDialog;
    ASSERT_TRUE(d.startDrag(&m, objpos(150, 0, 107), kMoved));
    EXPECT_EQ(d.draggedMenu, &m);
    EXPECT_FLOAT_EQ(d.dragGrab.x, 50);
    EXPECT_FLOAT_EQ(d.dragGrab.z, 7);
    d.updateDrag(&m, objpos(160, 0, 130));
    expectAt(m, 110, 123, "first step");
    d.updateDrag(&m, objpos(20, 0, 10));
    expectAt(m, -30, 3, "second step");
}

TEST_F(docking, AMinimisedPanelIsDraggedByItsBoxAndMinimisesAgainWhereItWasDocked) {
    jxcMenu& m = open(kMoved, {100, 100, 200, 100, 0x10});
    m.setTitleToggled(true);
    m.setMinimisedPosition(objpos(300, 0, 300));
    m.setMinimised(true);
    objectDialog& d = theObjectDialog;
    ASSERT_TRUE(d.startDrag(&m, objpos(310, 0, 305), kMoved));
    d.updateDrag(&m, objpos(20, 0, 405));
    EXPECT_FLOAT_EQ(m.layout->position.x, 0);
    EXPECT_FLOAT_EQ(m.layout->position.z, 400);

    m.setMinimised(false);
    expectAt(m, 100, 100, "restored");
    m.setMinimised(true);
    EXPECT_FLOAT_EQ(m.layout->position.x, 0);
    EXPECT_FLOAT_EQ(m.layout->position.z, 400);
}

TEST_F(docking, APanelTheDraggedOneComesToOverlapIsDockedAgainAtItsOwnPlace) {
    // The third panel stands undocked 10 from the left edge.
    jxcMenu& third = open(kThird, {10, 300, 100, 60, 0x10});
    jxcMenu& moved = open(kMoved, {300, 100, 100, 60, 0x40});
    dragTo(moved, kMoved, 60, 280);
    expectAt(moved, 60, 280, "the dragged panel");
    expectAt(third, 0, 300, "the overlapped panel");
    // It was docked straight into its layout: its place to come back to is unchanged.
    EXPECT_FLOAT_EQ(third.restorePosition.x, 10);

    // Without a dock mode the dragged panel pushes nobody.
    third.setPosition(objpos(10, 0, 300));
    third.moveComponants(objpos(10, 0, 0));
    moved.setDockMode(0);
    dragTo(moved, kMoved, 70, 290);
    expectAt(third, 10, 300, "not docked by a panel without a dock mode");

    // A hidden panel is not overlapped.
    moved.setDockMode(0x40);
    third.shown = false;
    dragTo(moved, kMoved, 60, 280);
    expectAt(third, 10, 300, "hidden");
}

TEST_F(docking, OnlyTheFirstOverlappedPanelIsDockedAgain) {
    jxcMenu& first = open(kThird, {10, 300, 100, 60, 0x10});
    jxcMenu& second = open(kNeighbour, {12, 320, 100, 60, 0x10});
    jxcMenu& moved = open(kMoved, {300, 100, 100, 60, 0x40});
    dragTo(moved, kMoved, 60, 290);
    expectAt(first, 0, 300, "the first in dialog-id order");
    expectAt(second, 12, 320, "the next one");
}

TEST_F(docking, DockMenuMovesTheMenuStraightToItsDockedPlaceAndAnswersTheRules) {
    jxcMenu& m = open(kMoved, {530, 410, 100, 60, 0xA0});
    EXPECT_EQ(theObjectDialog.dockMenu(&m, m.layout->position), 0xA0);
    expectAt(m, 539, 419, "docked");
    EXPECT_FLOAT_EQ(m.restorePosition.x, 530);
    EXPECT_EQ(theObjectDialog.dockMenu(&m, m.layout->position), 0xA0);
    expectAt(m, 539, 419, "docked again");

    m.setDockMode(0);
    EXPECT_EQ(theObjectDialog.dockMenu(&m, m.layout->position), 0);
    EXPECT_EQ(theObjectDialog.dockMenu(nullptr, objpos()), 0);
}

TEST_F(docking, NeighboursAreFoundInBandsAlongTheirEdgesAndNotOnAnInvalidSide) {
    // Its half sizes are 75 (151 / 2 cut).
    jxcMenu& n = open(kNeighbour, {100, 100, 151, 151, 0x1});
    jxcMenu& m = open(kMoved, {0, 0, 20, 20, 0});
    struct Case {
        int side;
        float x, y;
        int depth;
        bool found;
    } cases[] = {
        // Top band: y from 84 to 175 over x 100..251.
        {0, 150, 64, -1, true},
        {0, 150, 63, -1, false},
        {0, 150, 175, -1, false},
        // Left band: x from 84 to 175.
        {1, 64, 150, -1, true},
        {1, 175, 150, -1, false},
        {1, 170, 150, 60, false},
        // Bottom band: y from 176 to 267.
        {2, 150, 266, -1, true},
        {2, 150, 267, -1, false},
        {2, 150, 155, -1, false},
        // Right band: x from 176 to 267; 60 deep from 191.
        {3, 266, 150, -1, true},
        {3, 267, 150, -1, false},
        {3, 171, 150, 60, true},
        {3, 170, 150, 60, false},
        {4, 150, 150, -1, false},
        {-1, 150, 150, -1, false},
    };
    for (const Case& c : cases) {
        m.setPosition(objpos(c.x, 0, c.y));
        EXPECT_EQ(theObjectDialog.findNeighbour(c.side, &m, c.depth, 16), c.found ? &n : nullptr)
            << "side " << c.side << " at " << c.x << "," << c.y << " depth " << c.depth;
    }
}

// The drag starts from a press on the strip; refused while another drag or the selection band
// is under way, with the title toggle on, or when the press falls on a shown componant, all of
// which a minimised panel ignores but another drag.
TEST_F(docking, ADragStartsUnlessSomethingElseHasThePress) {
    objectDialog& d = theObjectDialog;
    jxcMenu& m = open(kMoved, {100, 100, 200, 100, 0});
    jxcMenu& other = open(kNeighbour, {300, 300, 100, 60, 0});
    // A componant on the title strip, where the title image lies.
    auto* onStrip = new jxtest::testComponant(dInfo(60, 5, 20, 10, 7, 1, 0));
    m.add(onStrip);
    const objpos onTitle(140, 0, 110);
    const objpos onComponant(165, 0, 110);
    gamePointer = new cMouse3d();

    struct Case {
        const char* what;
        bool minimised, toggled, band, otherDragged, componantShown;
        objpos pointer;
        bool starts;
    } cases[] = {
        {"the title", false, false, false, false, true, onTitle, true},
        {"a componant of the strip", false, false, false, false, true, onComponant, false},
        {"a hidden componant", false, false, false, false, false, onComponant, true},
        {"the title toggled on", false, true, false, false, true, onTitle, false},
        {"the selection band", false, false, true, false, true, onTitle, false},
        {"another drag", false, false, false, true, true, onTitle, false},
        {"minimised, toggled, on a componant", true, true, false, false, true, onComponant, true},
        {"minimised, another drag", true, false, false, true, true, onTitle, false},
        {"minimised, the selection band", true, false, true, false, true, onTitle, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.setMinimised(false);
        m.setPosition(objpos(100, 0, 100));
        m.setTitleToggled(c.toggled);
        if (c.minimised) {
            // Minimised in place: its box covers the same corner.
            m.setMinimisedPosition(objpos(100, 0, 100));
            m.setMinimised(true);
        }
        onStrip->shown = c.componantShown;
        cMouse3d::bandShown = c.band ? 1 : 0;
        d.draggedMenu = c.otherDragged ? &other : nullptr;
        d.dragGrab = objpos(-1, -1, -1);
        d.commandDialog(kNeighbour, DIALOG_RAISE);

        EXPECT_EQ(d.startDrag(&m, c.pointer, kMoved), c.starts);
        EXPECT_EQ(d.draggedMenu, c.starts ? &m : c.otherDragged ? &other : nullptr);
        EXPECT_FLOAT_EQ(d.dragGrab.x, c.starts ? c.pointer.x - 100 : -1);
        EXPECT_FLOAT_EQ(d.dragGrab.z, c.starts ? c.pointer.z - 100 : -1);
        // A drag raises the panel to the top.
        EXPECT_EQ(d.topActiveDialog(), c.starts ? kMoved : kNeighbour);
    }
}

// The rectangle test against a point-by-point one: the first rectangle with its edges, the
// second without its right and bottom edges; whole coordinates, so a shared point is a whole
// one. The second rectangle is never empty.
TEST(rectangles, IntersectAsTheFirstWithItsEdgesAndTheSecondWithoutItsFarEdgesShareAPoint) {
    auto sharePoint = [](int a0, int b0, int a1, int b1, int c0, int d0, int c1, int d1) {
        for (int x = 0; x <= 40; ++x)
            for (int y = 0; y <= 40; ++y)
                if (a0 <= x && x <= a1 && b0 <= y && y <= b1 && c0 <= x && x < c1 && d0 <= y &&
                    y < d1)
                    return true;
        return false;
    };
    std::mt19937 random(5501);
    std::uniform_int_distribution<int> corner(0, 30), extent(0, 10);
    int met = 0;
    for (int i = 0; i < 20000; ++i) {
        const int a0 = corner(random), b0 = corner(random);
        const int a1 = a0 + extent(random), b1 = b0 + extent(random);
        const int c0 = corner(random), d0 = corner(random);
        const int c1 = c0 + 1 + extent(random), d1 = d0 + 1 + extent(random);
        const bool wanted = sharePoint(a0, b0, a1, b1, c0, d0, c1, d1);
        met += wanted;
        ASSERT_EQ(objectDialog::rectanglesIntersect(float(a0), float(b0), float(a1), float(b1),
                                                    float(c0), float(d0), float(c1), float(d1)),
                  wanted)
            << a0 << "," << b0 << "-" << a1 << "," << b1 << " and " << c0 << "," << d0 << "-" << c1
            << "," << d1;
    }
    // Both answers were seen often.
    EXPECT_GT(met, 2000);
    EXPECT_LT(met, 18000);

    // Touching edges: the first's far edge on the second's near edge meets, not the reverse.
    EXPECT_TRUE(objectDialog::rectanglesIntersect(0, 0, 10, 10, 10, 0, 20, 10));
    EXPECT_FALSE(objectDialog::rectanglesIntersect(10, 0, 20, 10, 0, 0, 10, 10));
    EXPECT_TRUE(objectDialog::rectanglesIntersect(0, 0, 10, 10, 0, 10, 10, 20));
    EXPECT_FALSE(objectDialog::rectanglesIntersect(0, 10, 10, 20, 0, 0, 10, 10));
}

} // namespace
