// The combo box on the opened front end (glyphs 8 wide, font 1 twelve tall): glyphs prepared at
// construction, the closed look (the selected line, its box and arrow), the open look (every line
// over a bar, the one under the pointer brighter, the box around them all), locking, the clicks
// that open, choose and close, the hit test, the hover bar, the game's colours, and the class
// known to the archives by name.
#include "gui/jxccombobox.h"
#include "ingame/mousep.h"

#include "gui/camplayer.h"
#include "gui/tests/overlayshapes.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/capturesink.h"
#include "tests/support/frontend.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

using B = jxtest::shapeBox;
using Written = jxtest::writtenText;
using jxtest::writtenTexts;

// Written alpha first, the text colour (10, 20, 30, 200) is C80A141E, the value expected wherever
// an unlocked box writes a line.
const textStyleParams kStyle{1, oxCColour(10, 20, 30, 200), 2, oxCColour(0, 0, 0, 120), 1};
// At (100, 50); the lines give its size: 40 wide ("three"), 12 a line.
const dInfo kLayout(100, 50, 0, 0, 30, 1, 0);
// A null pointer ends the list, so no count is passed. The longest line, "three", gives the width
// 5 * 8 = 40, and the five lines are 5 * 12 = 60 high when open.
const char* const kFive[] = {"one", "two", "three", "four", "five", nullptr};
const char* const kOne[] = {"alpha", nullptr};

class comboBoxes : public jxtest::FrontEndTest {
  protected:
    // The game state is global and decides the colours of the box, so each test starts from the
    // front end's; the in-game test then overrides it in its own body.
    void SetUp() override {
        jxtest::FrontEndTest::SetUp();
        GAME_STATE = GAME_FRONTEND;
    }
    // Takes back the profile that the in-game test lends to theJx. That profile is a local object
    // of the test, so the pointer mustn't outlive this point.
    void TearDown() override {
        theJx.profile = nullptr;
        jxtest::FrontEndTest::TearDown();
    }
};

void pointAt(int32_t x, int32_t y) {
    cMousep::pointerX = float(x);
    cMousep::pointerY = float(y);
}

// The constructor prints each line once at (0, 0), in list order. A list of one line leaves
// canOpen false because there is nothing to choose, and a null list is accepted and prints
// nothing.
TEST_F(comboBoxes, OnlyABoxOfMoreThanOneLineOpensAndItsGlyphsArePrepared) {
    struct Case {
        const char* const* lines;
        bool canOpen;
        std::vector<std::string> printed;
    } cases[] = {
        {kFive, true, {"0,0,one", "0,0,two", "0,0,three", "0,0,four", "0,0,five"}},
        {kOne, false, {"0,0,alpha"}},
        {nullptr, false, {}},
    };
    for (const Case& c : cases) {
        // Cleared right before the construction, so the log holds the constructor's prints and not
        // those of the case before.
        context()->log().clear();
        jxcComboBox box(kLayout, c.lines, kStyle, true);
        std::vector<std::string> printed;
        for (const auto* call : context()->log().all("print"))
            printed.push_back(call->args);
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(box.canOpen, c.canOpen);
        EXPECT_FALSE(box.open);
        EXPECT_EQ(box.kind, jxComponant::kTextList);
    }
    jxcComboBox box(kLayout, kFive, kStyle, true);
    EXPECT_EQ(box.tint[0], 123);
    EXPECT_EQ(box.tint[1], 148);
    EXPECT_EQ(box.tint[2], 244);
    box.setTint(1, 2, 3);
    EXPECT_EQ(box.tint[2], 3);
    box.draw(4);
    EXPECT_EQ(fence::getShapeCount(), 2) << "the tint is not drawn";
}

// The value counts from zero, so 3 selects "four". The outline starts two pixels left of the text
// and one above it, and is 40 + 5 = 45 wide and 12 + 2 = 14 high. The arrow begins where it ends,
// at 98 + 45 = 143. The text goes one layer above the layer drawn, 5 over 4.
TEST_F(comboBoxes, ClosedItShowsTheSelectedLineInItsBoxWithTheArrow) {
    jxcComboBox box(kLayout, kFive, kStyle, true);
    box.setValue(3);
    box.draw(4);
    EXPECT_EQ(writtenTexts(), (std::vector<Written>{{"four", 100, 50, 5, 0xC80A141Eu}}));
    EXPECT_EQ(jxtest::overlayBoxes(), (std::vector<B>{{fence::kOutline, 98, 49, 45, 14, 4},
                                                      {fence::kQuad, 143, 48, 13, 15, 4}}));
    const std::vector<const fenceShape*> shapes = jxtest::overlayShapes();
    EXPECT_EQ(jxtest::shapeColour(shapes[0]), 0x803250B2u);
    EXPECT_EQ(shapes[0]->flags[0], 1);
    EXPECT_EQ(shapes[1]->texture, 8);
    EXPECT_EQ(shapes[1]->flags[0], 1);
    EXPECT_EQ(jxtest::shapeColour(shapes[1]), 0xFF7B94F4u);
    EXPECT_EQ(shapes[1]->textureBox.getMin().x, guiTexels(8, 144, 64, 160, 80).getMin().x);
    EXPECT_EQ(shapes[1]->textureBox.getMax().y, guiTexels(8, 144, 64, 160, 80).getMax().y);
    theGateway.flushTextQueue();
    fence::clear();

    // A box of one line has no arrow; one without lines only its empty box and no text.
    jxcComboBox one(kLayout, kOne, kStyle, true);
    one.draw(4);
    EXPECT_EQ(jxtest::overlayBoxes(), (std::vector<B>{{fence::kOutline, 98, 49, 45, 14, 4}}));
    EXPECT_EQ(writtenTexts(), (std::vector<Written>{{"alpha", 100, 50, 5, 0xC80A141Eu}}));
    theGateway.flushTextQueue();
    fence::clear();
    // With no lines the text size is zero and the margins alone remain, giving an outline of 5 by
    // 2.
    jxcComboBox none(kLayout, nullptr, kStyle, true);
    none.draw(4);
    EXPECT_EQ(jxtest::overlayBoxes(), (std::vector<B>{{fence::kOutline, 98, 49, 5, 2, 4}}));
    EXPECT_EQ(screenTextCount, 0);
    pointAt(100, 50);
    // objpos takes the screen's x first and its y third. With no lines nothing is hit, not even
    // the top left corner, and a release there doesn't open the box.
    EXPECT_FALSE(none.hitTest(objpos(100, 0, 50)));
    none.lostFocus(1, 0);
    EXPECT_FALSE(none.open);
}

// Each bar is 40 + 3 = 43 wide and 13 high at steps of 12, so it overlaps the next by one pixel.
// Bars and lines go to layer 15, eleven above the one drawn, while the outline, now 60 + 2 = 62
// high, and the arrow stay on layer 4. The bars come first in the shape list.
TEST_F(comboBoxes, OpenItShowsEveryLineOverABarTheHoveredOneBrighter) {
    jxcComboBox box(kLayout, kFive, kStyle, true);
    pointAt(120, 50);
    box.lostFocus(1, 0);
    ASSERT_TRUE(box.open);
    // The line is found by its height: (79 - 50) / 12 is 2, the third line, so bar 2 is the
    // brighter one.
    pointAt(110, 79);
    box.draw(4);
    std::vector<B> boxes;
    for (int i = 0; i < 5; ++i)
        boxes.push_back({fence::kFilled, 100, 50 + 12 * i, 43, 13, 15});
    boxes.push_back({fence::kOutline, 98, 49, 45, 62, 4});
    boxes.push_back({fence::kQuad, 143, 48, 13, 15, 4});
    EXPECT_EQ(jxtest::overlayBoxes(), boxes);
    const std::vector<const fenceShape*> shapes = jxtest::overlayShapes();
    ASSERT_EQ(shapes.size(), 7u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(jxtest::shapeColour(shapes[size_t(i)]), i == 2 ? 0xFF6466D2u : 0xFF323369u) << i;
    EXPECT_EQ(shapes[5]->flags[0], 0) << "the open box is filtered";
    const std::vector<Written> expected = {
        {"one", 100, 50, 15, 0xC80A141Eu},   {"two", 100, 62, 15, 0xC80A141Eu},
        {"three", 100, 74, 15, 0xC80A141Eu}, {"four", 100, 86, 15, 0xC80A141Eu},
        {"five", 100, 98, 15, 0xC80A141Eu},
    };
    EXPECT_EQ(writtenTexts(), expected);
    theGateway.flushTextQueue();
    fence::clear();

    // Without highlighting there are no bars; beside the lines none is the brighter.
    pointAt(141, 79);
    box.draw(4);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(jxtest::shapeColour(jxtest::overlayShapes()[size_t(i)]), 0xFF323369u) << i;
    fence::clear();
    box.setHighlight(false);
    box.draw(4);
    EXPECT_EQ(fence::getShapeCount(), 2);
}

// What a release does depends on whether the box is open. Closed, it opens and keeps its
// selection. Open, it takes the line under the pointer and closes: y 77 gives (77 - 50) / 12 = 2,
// and 109 gives 4, the last line. At 110 the result would be 5, past the end, so the box closes
// with the selection unchanged.
TEST_F(comboBoxes, ReleasesOpenChooseAndClose) {
    struct Case {
        const char* what;
        const char* const* lines;
        bool openBefore, locked;
        int32_t pointerY;
        bool openAfter;
        int32_t selected;
    } cases[] = {
        {"closed: opens", kFive, false, false, 77, true, 0},
        {"open, on the third line: chooses it and closes", kFive, true, false, 77, false, 2},
        {"open, on the last line's last row", kFive, true, false, 109, false, 4},
        {"open, below the lines: closes", kFive, true, false, 110, false, 0},
        {"one line: nothing", kOne, false, false, 50, false, 0},
        {"locked: nothing", kFive, false, true, 50, false, 0},
    };
    for (const Case& c : cases) {
        jxcComboBox box(kLayout, c.lines, kStyle, true);
        // Both members are set directly so that each case starts in its state without going
        // through an earlier click or setLocked, which would close the box.
        box.open = c.openBefore;
        box.locked = c.locked;
        pointAt(110, c.pointerY);
        box.lostFocus(1, 0);
        EXPECT_EQ(box.open, c.openAfter) << c.what;
        EXPECT_EQ(box.getValue(), c.selected) << c.what;
    }
    jxcComboBox box(kLayout, kFive, kStyle, true);
    box.open = true;
    box.clickedElsewhere();
    EXPECT_FALSE(box.open);
}

// A closed box that can open is hit over its 40 pixels of text and 18 more for the arrow, so x 157
// is in and 158 is out. A box of one line has no arrow and ends after 139. Opening extends the
// height from 12 to 60 pixels, so y 109 becomes the last row.
TEST_F(comboBoxes, TheHitTestCoversTheShownLinesAndTheArrow) {
    struct Case {
        const char* what;
        const char* const* lines;
        bool open;
        float x, y;
        bool hit;
    } cases[] = {
        {"top left", kFive, false, 100, 50, true},
        {"the arrow's last pixel", kFive, false, 157, 61, true},
        {"right of the arrow", kFive, false, 158, 50, false},
        {"below the line", kFive, false, 100, 62, false},
        {"left of it", kFive, false, 99, 50, false},
        {"open: the last line", kFive, true, 100, 109, true},
        {"open: below it", kFive, true, 100, 110, false},
        {"one line: its text", kOne, false, 139, 50, true},
        {"one line: where an arrow would be", kOne, false, 140, 50, false},
    };
    for (const Case& c : cases) {
        jxcComboBox box(kLayout, c.lines, kStyle, true);
        box.open = c.open;
        EXPECT_EQ(box.hitTest(objpos(c.x, 0, c.y)), c.hit) << c.what;
    }
    struct Off {
        const char* what;
        void (*apply)(jxcComboBox&);
    } offs[] = {
        {"locked", [](jxcComboBox& b) { b.setLocked(true); }},
        {"disabled", [](jxcComboBox& b) { b.state |= jxComponant::kDisabled; }},
        {"hidden", [](jxcComboBox& b) { b.shown = false; }},
        {"inactive", [](jxcComboBox& b) { b.state &= ~jxComponant::kActive; }},
    };
    // The point is the one the first case above hits, so each of the four settings alone is enough
    // to turn the hit off.
    for (const Off& off : offs) {
        jxcComboBox box(kLayout, kFive, kStyle, true);
        off.apply(box);
        EXPECT_FALSE(box.hitTest(objpos(100, 0, 50))) << off.what;
    }
}

// The lock lowers the alpha of the written line from 200 (C8) to 150 (96) and leaves the style
// itself as it was, so unlocking needs no colour restored.
TEST_F(comboBoxes, LockingAnOpenBoxClosesItDimsItAndIgnoresThePointer) {
    jxcComboBox box(kLayout, kFive, kStyle, true);
    box.open = true;
    box.setLocked(true);
    EXPECT_FALSE(box.open);
    EXPECT_TRUE(box.isLocked());
    box.draw(4);
    EXPECT_EQ(writtenTexts(), (std::vector<Written>{{"one", 100, 50, 5, 0x960A141Eu}}));
    EXPECT_EQ(box.style->colour.getARGB(), 0xC80A141Eu) << "dimmed for the draw only";
    pointAt(110, 50);
    EXPECT_FALSE(box.hitTest(objpos(110, 0, 50)));
    box.lostFocus(1, 0);
    EXPECT_FALSE(box.open);
    box.setLocked(false);
    // This release has to open the box, which shows that unlocking alone did not: had the box been
    // open again, a release on its first line would have closed it.
    box.lostFocus(1, 0);
    EXPECT_TRUE(box.open);
}

// The boxes here are all closed, yet y 63 gets a bar at 62, the second line, so drawHover works
// with the full list whether it is open or not. The bar is 40 + 2 = 42 wide and lies one layer
// above the one passed. The right edge at x 140 still counts and 141 doesn't.
TEST_F(comboBoxes, TheLineUnderThePointerHasABarWhileHovered) {
    struct Case {
        const char* what;
        bool highlight;
        int32_t x, y;
        std::vector<B> boxes;
    } cases[] = {
        {"on the second line", true, 120, 63, {{fence::kFilled, 100, 62, 42, 13, 7}}},
        {"on the box's right edge", true, 140, 50, {{fence::kFilled, 100, 50, 42, 13, 7}}},
        {"beside the lines", true, 141, 50, {}},
        {"left of them", true, 99, 50, {}},
        {"below them", true, 120, 110, {}},
        {"without highlighting", false, 120, 63, {}},
    };
    for (const Case& c : cases) {
        jxcComboBox box(kLayout, kFive, kStyle, c.highlight);
        pointAt(c.x, c.y);
        box.drawHover(6);
        EXPECT_EQ(jxtest::overlayBoxes(), c.boxes) << c.what;
        if (!c.boxes.empty()) {
            EXPECT_EQ(jxtest::shapeColour(jxtest::overlayShapes()[0]), 0x966466D2u) << c.what;
        }
        fence::clear();
    }
}

// In the game both shapes take the text colour (250, 10, 40) at full alpha, so the outline loses
// the half transparency it has in the front end. The box is declared after the profile and is
// therefore destroyed before it.
TEST_F(comboBoxes, InTheGameTheBoxAndArrowTakeTheProfilesTextColour) {
    camPlayer profile;
    profile.setTextColour(oxCColour(250, 10, 40, 255));
    theJx.profile = &profile;
    GAME_STATE = GAME_RUNNING;
    jxcComboBox box(kLayout, kFive, kStyle, true);
    box.draw(4);
    const std::vector<const fenceShape*> shapes = jxtest::overlayShapes();
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(jxtest::shapeColour(shapes[0]), 0xFFFA0A28u);
    EXPECT_EQ(jxtest::shapeColour(shapes[1]), 0xFFFA0A28u);
}

TEST(comboBoxClass, TheComboBoxIsMadeByItsName) {
    auto* capture = new jxtest::CaptureSink;
    poCArchive::poErr.addSink(capture, true);
    std::unique_ptr<poCPersistence> made(
        poNDynCreate::poCAbstractFactory::createObject("jxcComboBox"));
    ASSERT_NE(made, nullptr);
    auto* box = dynamic_cast<jxcComboBox*>(made.get());
    ASSERT_NE(box, nullptr);
    // A box made by the factory has no lines and no selection, which getValue reports as -1. It
    // cannot open, so the release below has to leave it closed.
    EXPECT_EQ(box->getValue(), -1);
    EXPECT_FALSE(box->canOpen);
    box->lostFocus(1, 0);
    EXPECT_FALSE(box->open);
    // Copied before the sink is removed, because capture isn't used after that. An empty list
    // means that neither the making of the box nor the release reported an error.
    const std::vector<std::string> lines = capture->lines;
    poCArchive::poErr.removeSink(capture);
    EXPECT_TRUE(lines.empty());
}

} // namespace
