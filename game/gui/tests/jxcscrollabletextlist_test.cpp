// The scrollable text list on the opened front end (glyphs 8 wide, font 1 twelve tall) with the
// shared textures loaded: its parts and their places, the first line shown from the slider (halves
// up), the lines drawn and the bar shown only when not all fit, every line shown while the line
// height is 0, presses and releases routed to the part under the pointer, arrows that step a line
// and nothing when all fit, the selection through the moved list, adding lines, and the class
// known to the archives by name.
#include "gui/jxcscrollabletextlist.h"
#include "ingame/mousep.h"

#include "buildings/sharedtextures.h"
#include "gui/jxcbutton.h"
#include "gui/jxcslider.h"
#include "gui/jxctextlist.h"
#include "gui/tests/overlayshapes.h"
#include "shell/c3dengine.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/capturesink.h"
#include "tests/support/frontend.h"

#include "oxtexture.h"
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

// The first colour is read back from the written texts as 0xC80A141E, alpha first: 200, 10, 20,
// 30.
const textStyleParams kStyle{1, oxCColour(10, 20, 30, 200), 2, oxCColour(0, 0, 0, 120), 1};
// At (50, 40), 200 x 100: 8 lines of 12 fit.
const dInfo kLayout(50, 40, 200, 100, 31, 1, 0);

// Fixture that holds the texts the lists are built from, so the strings outlive the lists made in
// a test.
class scrollableLists : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        // The base comes first: the next line needs the engine's scene.
        jxtest::FrontEndTest::SetUp();
        loadSharedTextures(the3dEngine->scene);
        GAME_STATE = GAME_FRONTEND;
        for (int i = 0; i < 20; ++i)
            texts.push_back("line " + std::to_string(i));
    }
    // A null-terminated array of the first n texts.
    const char* const* firstLines(int n) {
        // The array is rebuilt on each call, so a pointer returned earlier must not be used after
        // the next call. The characters belong to texts, which is filled once in SetUp and then
        // left alone.
        pointers.clear();
        for (int i = 0; i < n; ++i)
            pointers.push_back(texts[size_t(i)].c_str());
        // The list constructor is given no count, so this null marks where the lines end.
        pointers.push_back(nullptr);
        return pointers.data();
    }
    std::vector<std::string> texts;
    std::vector<const char*> pointers;
};

// Moves the pointer without touching the held buttons; a test that needs a button down sets it
// itself.
void pointAt(int32_t x, int32_t y) {
    cMousep::pointerX = float(x);
    cMousep::pointerY = float(y);
}

// The layout's z is the screen's vertical axis. The kind is left at 0, as a layout has none.
B boxOf(const jxComponant& c) {
    return {0,
            int32_t(c.layout->position.x),
            int32_t(c.layout->position.z),
            int32_t(c.layout->size.x),
            int32_t(c.layout->size.z),
            c.layout->componantId};
}

// The box ends at x 50 + 200 = 250, so the 12 wide arrows and slider stand at 238. The list is
// inset by 4 to (54, 44) and sized by its text: three lines of six glyphs give 6 * 8 = 48 by 3 *
// 12 = 36.
TEST_F(scrollableLists, ItsPartsStandOnItsRightEdgeAndItsInset) {
    jxcScrollableTextList list(kLayout, firstLines(3), kStyle, true);
    EXPECT_EQ(list.kind, jxComponant::kTextList);
    // Boxes of the parts' layouts, the layout id in place of the layer.
    EXPECT_EQ(boxOf(*list.upButton), (B{0, 238, 40, 12, 13, 0}));
    EXPECT_EQ(boxOf(*list.downButton), (B{0, 238, 127, 12, 12, 0}));
    EXPECT_EQ(boxOf(*list.slider), (B{0, 238, 52, 12, 77, 8}));
    EXPECT_EQ(boxOf(*list.list), (B{0, 54, 44, 48, 36, 26}));
    EXPECT_TRUE(list.slider->vertical);
    EXPECT_EQ(list.slider->knobSize, 24);
    // The track's 77 less the knob's 24.
    EXPECT_EQ(list.slider->travel, 53);
    EXPECT_TRUE(list.list->highlight);
    EXPECT_EQ(list.list->lines.count, 3);
    EXPECT_EQ(list.upButton->texture, 8);
    // Texture boxes are held as fractions of the texture's edge; multiplying by its pixel size
    // turns them back into texels.
    const float size = float(getSharedTexture(8)->getPixelSize());
    EXPECT_FLOAT_EQ(list.upButton->onBox.getMin().x * size, 145);
    EXPECT_FLOAT_EQ(list.upButton->offBox.getMax().y * size, 42);
    EXPECT_FLOAT_EQ(list.downButton->onBox.getMin().y * size, 53);
    EXPECT_FLOAT_EQ(list.downButton->offBox.getMax().x * size, 158);
    EXPECT_EQ(list.selectionColour.getARGB(), 0xFFFFFFFFu);

    // The other constructor starts without lines and takes the knob size: 16 leaves a travel of 77
    // - 16 = 61.
    jxcScrollableTextList empty(kLayout, kStyle, 16);
    EXPECT_EQ(empty.list->lines.count, 0);
    EXPECT_FALSE(empty.list->highlight);
    EXPECT_EQ(empty.slider->knobSize, 16);
    EXPECT_EQ(empty.slider->travel, 61);
    empty.setKnobSize(30);
    EXPECT_EQ(empty.slider->knobSize, 30);
}

TEST_F(scrollableLists, TheSliderChoosesTheFirstLineShown) {
    struct Case {
        const char* what;
        int lines, knob;
        float fraction;
        int32_t visible, first;
    } cases[] = {
        {"20 lines, knob in the middle", 20, 0, 0.5f, 8, 6},
        {"20 lines, knob at the top", 20, 0, 0.0f, 8, 0},
        {"20 lines, knob at the bottom", 20, 0, 1.0f, 8, 12},
        {"a half line rounds up", 10, 17, 0.25f, 8, 1},
        {"just under a half rounds down", 10, 17, 0.2333f, 8, 0},
        {"all fit: the first whatever the slider says", 8, 0, 1.0f, 8, 0},
        {"fewer than fit", 3, 0, 1.0f, 8, 0},
    };
    for (const Case& c : cases) {
        jxcScrollableTextList list(kLayout, kStyle, c.knob);
        for (int i = 0; i < c.lines; ++i)
            list.addLine(texts[size_t(i)].c_str());
        list.slider->setFraction(c.fraction);
        EXPECT_EQ(list.visibleLines(), c.visible) << c.what;
        EXPECT_EQ(list.firstShown(), c.first) << c.what;
    }
}

TEST_F(scrollableLists, ItDrawsTheLinesThatFitAndTheBarWhenNotAllDo) {
    jxcScrollableTextList list(kLayout, firstLines(20), kStyle, true);
    list.setSelectionColour(oxCColour(1, 2, 3, 255));
    list.setValue(7);
    list.slider->setFraction(0.5f);
    list.draw(8);
    std::vector<Written> expected;
    for (int i = 6; i < 14; ++i) {
        expected.push_back({texts[size_t(i)], 54, 44 + 12 * (i - 6), 9, 0xC80A141Eu});
        if (i == 7)
            expected.push_back({texts[7], 54, 56, 10, 0xFF010203u});
    }
    EXPECT_EQ(writtenTexts(), expected);
    constexpr int32_t Q = fence::kQuad;
    // In drawing order: the up arrow, the down arrow, the track's cap, middle and cap, then the
    // knob's middle followed by its two caps.
    const std::vector<B> shapes = {
        {Q, 238, 40, 12, 13, 8}, {Q, 238, 128, 12, 12, 8}, {Q, 238, 52, 12, 3, 8},
        {Q, 238, 54, 12, 74, 8}, {Q, 238, 128, 12, 2, 8},  {Q, 239, 87, 10, 7, 8},
        {Q, 239, 79, 10, 8, 8},  {Q, 239, 94, 10, 8, 8},
    };
    EXPECT_EQ(jxtest::overlayBoxes(), shapes);
    // The list stands moved up by the six lines above the first shown.
    EXPECT_FLOAT_EQ(list.list->layout->position.z, 44 - 72);
    // Texts and shapes are both kept until emptied; otherwise the second draw would be read back
    // behind the first.
    theGateway.flushTextQueue();
    fence::clear();

    // The next draw starts from the box again, not from the moved place.
    list.draw(8);
    EXPECT_EQ(writtenTexts().front(), (Written{texts[6], 54, 44, 9, 0xC80A141Eu}));
    theGateway.flushTextQueue();
    fence::clear();

    // When all fit: the first line on, no arrows and no slider.
    jxcScrollableTextList few(kLayout, firstLines(8), kStyle, true);
    // The knob is at the far end, which would show the last lines if there were more than fit.
    few.slider->setFraction(1.0f);
    few.draw(8);
    const std::vector<Written> w = writtenTexts();
    // Stops the test here on a wrong count, since w[0] is read next.
    ASSERT_EQ(w.size(), 9u) << "the eight lines and the selected one again";
    EXPECT_EQ(w[0], (Written{texts[0], 54, 44, 9, 0xC80A141Eu}));
    EXPECT_EQ(fence::getShapeCount(), 0);
}

TEST_F(scrollableLists, WithALineHeightOf0EveryLineIsShownAndTheArrowsStepNothing) {
    jxcScrollableTextList list(kLayout, firstLines(20), kStyle, false);
    // A height of 0 cannot be divided into the box, so the count of lines is taken as the visible
    // count. With 20 of 20 visible nothing is left to scroll, and the first line is 0 although the
    // slider stands at its half.
    list.list->lineHeight = 0.0f;
    EXPECT_EQ(list.visibleLines(), 20);
    list.slider->setFraction(0.5f);
    EXPECT_EQ(list.firstShown(), 0);
    list.draw(8);
    // Exactly 20, as this list is built without the highlight and so writes no line a second time.
    EXPECT_EQ(screenTextCount, 20);
    EXPECT_EQ(fence::getShapeCount(), 0);
    const int32_t before = list.slider->position;
    // On the down arrow, which covers 238 to 250 across and 127 to 139 down.
    pointAt(240, 130);
    list.gainedFocus(1, 0);
    EXPECT_EQ(list.slider->position, before);
}

TEST_F(scrollableLists, APressGoesToThePartUnderThePointer) {
    struct Case {
        const char* what;
        int lines;
        int32_t x, y;
        bool dragging, listFocused;
        int32_t position;
    } cases[] = {
        // 20 lines, the knob at 26 of 53 (52 + 26 = 78 down).
        {"on the knob", 20, 243, 85, true, false, 26},
        {"on the list", 20, 60, 60, false, true, 26},
        {"on the up arrow: a line back", 20, 240, 45, false, false, 21},
        {"on the down arrow: a line on", 20, 240, 133, false, false, 30},
        {"beside the parts", 20, 200, 130, false, false, 26},
        // All 8 fit: the arrows have nothing to step.
        {"on the up arrow when all fit", 8, 240, 45, false, false, 26},
        {"on the down arrow when all fit", 8, 240, 133, false, false, 26},
    };
    for (const Case& c : cases) {
        jxcScrollableTextList list(kLayout, firstLines(c.lines), kStyle, true);
        list.slider->position = 26;
        // Drawn before the press, because the draw moves the list to where the first shown line
        // puts it.
        list.draw(4);
        pointAt(c.x, c.y);
        cMousep::heldButtons = uint32_t(1);
        list.gainedFocus(1, 0);
        EXPECT_EQ(list.slider->dragging, c.dragging) << c.what;
        EXPECT_EQ(list.list->pointerFocus, c.listFocused) << c.what;
        EXPECT_EQ(list.slider->position, c.position) << c.what;
        // The control itself takes the focus even when the pointer is beside its parts.
        EXPECT_TRUE(list.pointerFocus) << c.what;
        // The release must reach the slider too, or the knob would go on following the pointer.
        list.lostFocus(1, 0);
        EXPECT_FALSE(list.slider->dragging) << c.what;
        EXPECT_FALSE(list.pointerFocus) << c.what << ": the next press has its sound again";
        theGateway.flushTextQueue();
        fence::clear();
    }
}

TEST_F(scrollableLists, AReleaseOnTheListSelectsTheLineShownThere) {
    jxcScrollableTextList list(kLayout, firstLines(20), kStyle, true);
    list.slider->setFraction(0.5f);
    list.draw(4);
    // The third row shown is line 8.
    pointAt(60, 44 + 24 + 3);
    list.lostFocus(1, 0);
    EXPECT_EQ(list.getValue(), 8);
    // Beside the list nothing is chosen.
    pointAt(200, 44 + 3);
    list.lostFocus(1, 0);
    EXPECT_EQ(list.getValue(), 8);
}

// An index past the last line, 9 of 5, leaves the selection alone just as 0 does. The selection
// colour is kept by the control and passed on to its inner list, while the text colour is read
// back from the inner list.
TEST_F(scrollableLists, ValuesColoursAndAddedLines) {
    jxcScrollableTextList list(kLayout, firstLines(5), kStyle, true);
    list.setValue(3);
    EXPECT_EQ(list.getValue(), 3);
    list.setValue(0);
    EXPECT_EQ(list.getValue(), 3) << "0 leaves the selection";
    list.setValue(9);
    EXPECT_EQ(list.getValue(), 3);
    list.setSelectionColour(oxCColour(9, 8, 7, 255));
    EXPECT_EQ(list.selectionColour.getARGB(), 0xFF090807u);
    EXPECT_EQ(list.list->selectionColour.getARGB(), 0xFF090807u);
    list.setColour(oxCColour(1, 1, 1, 77));
    EXPECT_EQ(list.list->getTextColour().getARGB(), 0x4D010101u);

    EXPECT_TRUE(list.addLineQuiet("quiet"));
    EXPECT_EQ(list.list->lines.count, 6);
    // Still 100, the slider's starting maximum: neither the constructor's five lines nor the quiet
    // add changed it.
    EXPECT_FLOAT_EQ(list.slider->getMaximum(), 100.0f) << "the quiet add leaves the slider";
    // Given a value other than 0, so that the reset made by addLine shows.
    list.slider->setSecondValue(5.0f);
    EXPECT_TRUE(list.addLine("loud"));
    // Five lines, the quiet one and the loud one: the maximum is the full count, not just what
    // this call added.
    EXPECT_FLOAT_EQ(list.slider->getMaximum(), 7.0f);
    EXPECT_FLOAT_EQ(list.slider->getSecondValue(), 0.0f);
    // Goes well past the room in the list. The count stops at 81, so 74 of these are taken and the
    // rest dropped, and the slider's maximum and the list's height of 81 * 12 = 972 stop with it.
    for (int i = 0; i < 100; ++i)
        list.addLine("more");
    EXPECT_EQ(list.list->lines.count, 81);
    EXPECT_FLOAT_EQ(list.slider->getMaximum(), 81.0f);
    EXPECT_FLOAT_EQ(list.list->layout->size.z, 81 * 12);
}

// An object made by name has no arrows, slider or inner list yet, so each call below has to cope
// with missing parts. The value is then -1 and both ways of adding a line answer false.
TEST(scrollableListClass, TheScrollableListIsMadeByItsName) {
    auto* capture = new jxtest::CaptureSink;
    poCArchive::poErr.addSink(capture, true);
    std::unique_ptr<poCPersistence> made(
        poNDynCreate::poCAbstractFactory::createObject("jxcScrollableTextList"));
    ASSERT_NE(made, nullptr);
    auto* list = dynamic_cast<jxcScrollableTextList*>(made.get());
    ASSERT_NE(list, nullptr);
    // Loaded without its parts: nothing to draw, add to or route to.
    EXPECT_EQ(list->getValue(), -1);
    EXPECT_FALSE(list->addLine("x"));
    EXPECT_FALSE(list->addLineQuiet("x"));
    list->draw(4);
    list->gainedFocus(1, 0);
    list->lostFocus(1, 0);
    list->setValue(2);
    list->setColour(oxCColour(1, 2, 3, 4));
    list->setSelectionColour(oxCColour(1, 2, 3, 4));
    list->setKnobSize(3);
    // Counts what is on the overlay as a whole, so it also relies on earlier tests having cleared
    // theirs.
    EXPECT_EQ(fence::getShapeCount(), 0);
    const std::vector<std::string> lines = capture->lines;
    poCArchive::poErr.removeSink(capture);
    EXPECT_TRUE(lines.empty());
}

} // namespace
