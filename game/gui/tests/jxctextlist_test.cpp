// The text lists on the opened front end (glyphs 8 wide, font 1 twelve tall): measuring, the
// 81-line limit, the selection by value and by the pointer, the lines' places and layers, both
// highlights, dimmed marked lines, a line longer than its buffer, each line's own colour (and a
// line without one), the drop-down list handing its line to its menu and closing it, and the
// classes known to the archives by name.
#include "gui/jxctextlist.h"
#include "ingame/mousep.h"

#include "gui/jxcdropdownmenu.h"
#include "gui/jxceditabletext.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/textwriter.h"
#include "tests/support/capturesink.h"
#include "tests/support/frontend.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "oxlockstep.h"

namespace {

// Unlike the single texts, a list writes with the style's own alpha: 200 is 0xC8, hence the
// 0xC80A141E expected throughout.
const textStyleParams kStyle{1, oxCColour(10, 20, 30, 200), 2, oxCColour(0, 0, 0, 120), 1};
// At (100, 50); the lines give its size.
const dInfo kLayout(100, 50, 0, 0, 30, 1, 0);
// The null at the end marks where the lines stop. The widest, "three", is 5 x 8 = 40 wide, and
// three lines of 12 are 36 tall.
const char* const kThree[] = {"one", "two", "three", nullptr};

using textLists = jxtest::FrontEndTest;

// The line under the pointer is found from the height alone, so the pointer's x is left as it is.
void pointAt(int32_t y) {
    cMousep::pointerY = float(y);
}

TEST_F(textLists, TheListIsAsWideAsItsWidestLineAndAsTallAsItsLines) {
    jxcTextList list(kLayout, kThree, kStyle, true);
    EXPECT_EQ(list.kind, jxComponant::kTextList);
    EXPECT_EQ(list.getValue(), 0);
    EXPECT_FLOAT_EQ(list.layout->size.x, 40);
    EXPECT_FLOAT_EQ(list.layout->size.z, 36);
    EXPECT_EQ(list.widestLine(), 2);
    // Without "three" the widest line is 24, but the box keeps 40; its height follows the lines at
    // once. "one" and "two" are equally wide, and the first of them is reported.
    list.removeLine(2);
    // The widest width measured stays.
    EXPECT_FLOAT_EQ(list.layout->size.x, 40);
    EXPECT_FLOAT_EQ(list.layout->size.z, 24);
    EXPECT_EQ(list.widestLine(), 0);
    // An index past the end removes nothing, and the call still returns true.
    EXPECT_TRUE(list.removeLine(7));
    EXPECT_EQ(list.lines.count, 2);
    list.clear();
    EXPECT_FLOAT_EQ(list.layout->size.x, 40);
    EXPECT_FLOAT_EQ(list.layout->size.z, 0);
    EXPECT_EQ(list.widestLine(), -1);
    const char* const two[] = {"a", "bb", nullptr};
    list.setLines(two);
    EXPECT_EQ(list.lines.count, 2);
    EXPECT_STREQ(list.lines[1], "bb");
    EXPECT_FLOAT_EQ(list.layout->size.z, 24);

    jxcTextList empty(kLayout, nullptr, kStyle, true);
    EXPECT_EQ(empty.getValue(), -1);
    EXPECT_FLOAT_EQ(empty.layout->size.z, 0);
    EXPECT_FLOAT_EQ(empty.layout->size.x, 0);
    EXPECT_EQ(empty.lineAtPointer(), -1.0f);
    empty.draw(4);
    EXPECT_EQ(screenTextCount, 0);
}

TEST_F(textLists, AListKeeps81LinesDroppingTheFirst) {
    std::vector<std::string> texts;
    for (int i = 0; i < 100; ++i)
        texts.push_back("line " + std::to_string(i));
    jxcTextList list(kLayout, nullptr, kStyle, false);
    for (const std::string& t : texts)
        EXPECT_TRUE(list.addLine(t.c_str()));
    ASSERT_EQ(list.lines.count, 81);
    EXPECT_STREQ(list.lines[0], "line 19");
    EXPECT_STREQ(list.lines[80], "line 99");
    EXPECT_FLOAT_EQ(list.layout->size.z, 81 * 12);
}

// A value outside 0 to 2 is ignored and the starting selection of 0 stays. That includes -1, so
// setValue cannot clear a selection.
TEST_F(textLists, SetValueKeepsTheSelectionOutsideTheLines) {
    struct Case {
        int32_t value;
        int32_t selected;
    } cases[] = {{1, 1}, {2, 2}, {3, 0}, {-2, 0}, {-1, 0}, {0, 0}};
    for (const Case& c : cases) {
        jxcTextList list(kLayout, kThree, kStyle, true);
        list.setValue(c.value);
        EXPECT_EQ(list.getValue(), c.selected) << c.value;
    }
}

TEST_F(textLists, AReleaseSelectsTheLineUnderThePointer) {
    struct Case {
        const char* what;
        bool highlight;
        int32_t kind;
        int32_t selectedBefore;
        int32_t pointerY;
        int32_t selected;
    } cases[] = {
        {"half a line above: line 0", true, 1, 2, 44, 0},
        {"on the second line", true, 1, 0, 62, 1},
        {"on the last line's bottom row", true, 1, 0, 85, 2},
        {"below the last line", true, 1, 1, 86, 1},
        {"a line and a half above", true, 1, 1, 32, 1},
        {"without highlighting", false, 1, 0, 62, 0},
        {"keyboard over the selected line", true, 2, 1, 62, -1},
        {"keyboard over another line", true, 2, 1, 50, 1},
        {"keyboard without highlighting", false, 2, 1, 62, 1},
    };
    for (const Case& c : cases) {
        jxcTextList list(kLayout, kThree, kStyle, c.highlight);
        // The selection is set before the release, so a case that expects no change can be told
        // from one that selects.
        list.setValue(c.selectedBefore);
        pointAt(c.pointerY);
        list.lostFocus(c.kind, 0);
        EXPECT_EQ(list.getValue(), c.selected) << c.what;
    }
    jxcTextList list(kLayout, kThree, kStyle, true);
    pointAt(68);
    // The position is returned with its fraction, (68 - 50) / 12 = 1.5; rounding is left to the
    // selection.
    EXPECT_FLOAT_EQ(list.lineAtPointer(), 1.5f);
    list.gainedFocus(1, 0);
    list.lostFocus(1, 0);
    EXPECT_FALSE(list.pointerFocus);
}

struct Written {
    std::string text;
    int32_t x, y, layer;
    uint32_t colour;
    uint8_t secondFlag;
};

// Copies the queued texts into strings of their own, so that a test can flush the queue and go on
// comparing.
std::vector<Written> written() {
    std::vector<Written> out;
    for (int32_t i = 0; i < screenTextCount; ++i)
        out.push_back({screenTexts[i].text, screenTexts[i].x, screenTexts[i].y,
                       screenTexts[i].layer, screenTexts[i].colourA.getARGB(),
                       screenTexts[i].flagB});
    return out;
}

// The first line starts one pixel above the box, at 49, and each next one is 12 lower. The
// selected line is written twice at the same place: in the style's colour on layer 9, then in
// opaque white on layer 10, which covers it.
TEST_F(textLists, LinesAreWrittenDownFromAboveTheBoxAndTheSelectedOneAgainInWhite) {
    jxcTextList list(kLayout, kThree, kStyle, true);
    list.setValue(1);
    list.draw(8);
    const std::vector<Written> w = written();
    ASSERT_EQ(w.size(), 4u);
    const Written expected[] = {
        {"one", 100, 49, 9, 0xC80A141Eu, 1},
        {"two", 100, 61, 9, 0xC80A141Eu, 1},
        {"two", 100, 61, 10, 0xFFFFFFFFu, 1},
        {"three", 100, 73, 9, 0xC80A141Eu, 1},
    };
    for (size_t i = 0; i < w.size(); ++i) {
        EXPECT_EQ(w[i].text, expected[i].text) << i;
        EXPECT_EQ(w[i].x, expected[i].x) << i;
        EXPECT_EQ(w[i].y, expected[i].y) << i;
        EXPECT_EQ(w[i].layer, expected[i].layer) << i;
        EXPECT_EQ(w[i].colour, expected[i].colour) << i;
    }
    EXPECT_EQ(fence::getShapeCount(), 0);
    // The white was for the one write; the style has its own colour back after drawing.
    EXPECT_EQ(list.getTextColour().getARGB(), 0xC80A141Eu);
}

TEST_F(textLists, WithoutRecolouringTheSelectedLineHasABarBehindIt) {
    jxcTextList list(kLayout, kThree, kStyle, true);
    list.setRecolourHighlight(false);
    list.setValue(2);
    // The next free shape is fetched before drawing, because the draw fills that very shape and it
    // can then be read through this pointer.
    fenceShape* bar = fence::getNextShape();
    list.draw(8);
    // The selected line is not written a second time here; the bar takes the place of the white
    // text.
    EXPECT_EQ(screenTextCount, 3);
    ASSERT_EQ(fence::getShapeCount(), 1);
    EXPECT_EQ(bar->kind, fence::kFilled);
    EXPECT_EQ(bar->layer, 9);
    EXPECT_EQ(bar->x, 99);
    EXPECT_EQ(bar->y, 73);
    EXPECT_EQ(bar->width, 42);
    EXPECT_EQ(bar->height, 14);
    EXPECT_EQ(bar->colour, 0x000080u);
    EXPECT_EQ(bar->drawColour[2], 128);
    EXPECT_EQ(bar->drawColour[3], 255);
}

TEST_F(textLists, AHighlightInAColourClearsTheShadowForThatWriteOnly) {
    jxcTextList list(kLayout, kThree, kStyle, true);
    // drawHighlight writes wherever the writer stands and does not work out a place of its own, so
    // the position is set by hand.
    list.style->writer->setPosition(objpos(5, 0, 6));
    // With true the given colour is used and the second flag is 0 for this write; with false the
    // given colour is ignored for white and the flag stays 1.
    list.drawHighlight(0, 3, oxCColour(1, 2, 3, 255), true);
    list.drawHighlight(0, 3, oxCColour(1, 2, 3, 255), false);
    list.setHighlight(false);
    // With highlighting off the call writes nothing, so three calls leave two texts.
    list.drawHighlight(0, 3, oxCColour(1, 2, 3, 255), true);
    const std::vector<Written> w = written();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].colour, 0xFF010203u);
    EXPECT_EQ(w[0].secondFlag, 0);
    EXPECT_EQ(w[0].layer, 4);
    EXPECT_EQ(w[0].x, 5);
    EXPECT_EQ(w[1].colour, 0xFFFFFFFFu);
    EXPECT_EQ(w[1].secondFlag, 1);
    EXPECT_EQ(list.style->colour.getARGB(), 0xC80A141Eu);
    EXPECT_EQ(list.style->secondFlag, 1);
}

TEST_F(textLists, MarkedLinesAreDimmedToAQuarterOnlyWhenAsked) {
    // The opening bracket is enough to mark a line: "[x" is dimmed without a closing one.
    const char* const marked[] = {"[away]", "here", "[x", nullptr};
    for (bool dim : {false, true}) {
        jxcTextList list(kLayout, marked, kStyle, false);
        list.setDimMarked(dim);
        list.draw(8);
        const std::vector<Written> w = written();
        ASSERT_EQ(w.size(), 3u);
        // A quarter of the alpha of 200 is 50; red, green and blue are unchanged.
        const uint32_t quarter = (200u / 4) << 24 | 0x0A141Eu;
        EXPECT_EQ(w[0].colour, dim ? quarter : 0xC80A141Eu) << dim;
        EXPECT_EQ(w[1].colour, 0xC80A141Eu) << dim;
        EXPECT_EQ(w[2].colour, dim ? quarter : 0xC80A141Eu) << dim;
        EXPECT_EQ(list.style->colour.getARGB(), 0xC80A141Eu) << dim;
        theGateway.flushTextQueue();
    }
}

TEST_F(textLists, ALineLongerThanItsBufferIsCut) {
    const std::string longLine(3000, 'w');
    const char* const lines[] = {longLine.c_str(), "short", nullptr};
    jxcTextList list(kLayout, lines, kStyle, true);
    list.draw(8);
    const std::vector<Written> w = written();
    ASSERT_EQ(w.size(), 3u);
    // The writer itself writes at most 127 characters.
    EXPECT_EQ(w[0].text, std::string(127, 'w'));
    EXPECT_EQ(w[1].text, std::string(127, 'w'));
    EXPECT_EQ(w[2].text, "short");
}

TEST_F(textLists, EachLineTakesItsOwnColourAndOneWithoutTheStyles) {
    const char* const four[] = {"a", "b", "c", "d", nullptr};
    jxcTextListColour list(kLayout, four, kStyle, false);
    EXPECT_EQ(list.lastColour.getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(list.lineColours.count, 0);
    list.lineColours.add(oxCColour(255, 0, 0, 255));
    list.lineColours.add(oxCColour(0, 255, 0, 255));
    list.draw(8);
    std::vector<Written> w = written();
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[0].colour, 0xFFFF0000u);
    EXPECT_EQ(w[1].colour, 0xFF00FF00u);
    EXPECT_EQ(w[2].colour, 0xC80A141Eu);
    EXPECT_EQ(w[3].colour, 0xC80A141Eu);
    theGateway.flushTextQueue();

    list.setLineColour(oxCColour(0, 0, 255, 255), 3);
    ASSERT_EQ(list.lineColours.count, 4);
    EXPECT_EQ(list.lineColours[2].getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(list.lineColours[3].getARGB(), 0xFF0000FFu);
    // With four lines the indices run from 0 to 3; 4 and -1 are ignored and add no entries.
    list.setLineColour(oxCColour(0, 0, 0, 255), 4);
    list.setLineColour(oxCColour(0, 0, 0, 255), -1);
    EXPECT_EQ(list.lineColours.count, 4);
    list.draw(8);
    w = written();
    EXPECT_EQ(w[3].colour, 0xFF0000FFu);
    // The last line's colour stays in the style.
    EXPECT_EQ(list.getTextColour().getARGB(), 0xFF0000FFu);
    theGateway.flushTextQueue();

    list.addLine("e");
    // Setting the colour of the whole list overwrites each line's own, the new fifth line
    // included, and becomes lastColour. The alpha of 99 is 0x63 and goes to the style's second
    // colour too.
    list.setColour(oxCColour(9, 9, 9, 99));
    EXPECT_EQ(list.lastColour.getARGB(), 0x63090909u);
    ASSERT_EQ(list.lineColours.count, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.lineColours[i].getARGB(), 0x63090909u) << i;
    EXPECT_EQ(list.style->secondColour.getAlpha(), 99);
}

TEST_F(textLists, TheDropDownListHandsItsLineToItsMenu) {
    // The menu is declared before the list, so it is destroyed after the list that points at it.
    jxcDropDownMenu menu(kLayout, "", kThree, nullptr, kStyle, true);
    jxcTextListDropDown list(kLayout, kThree, &menu, kStyle, true);
    EXPECT_EQ(list.owner, &menu);
    menu.toggle();
    // (63 - 50) / 12 is a little over 1, so the release picks "two", puts it in the menu's field
    // and closes the menu.
    pointAt(63);
    list.lostFocus(1, 0);
    EXPECT_STREQ(menu.getField()->getText(), "two");
    EXPECT_FALSE(menu.isOpen());
    // The field is emptied so that a line handed over by the next release would show. An emptied
    // field reads as a single space.
    menu.getField()->clearText();
    menu.toggle();
    // A keyboard release over the selected line clears it: nothing is chosen.
    list.lostFocus(2, 0);
    EXPECT_EQ(list.getValue(), -1);
    EXPECT_STREQ(menu.getField()->getText(), " ");
    EXPECT_TRUE(menu.isOpen());
    list.clickedElsewhere();
    EXPECT_FALSE(menu.isOpen());
}

TEST_F(textLists, PrepareTextDrawsEveryLineAtTheOrigin) {
    jxcTextList list(kLayout, kThree, kStyle, true);
    context()->log().clear();
    list.prepareText();
    std::vector<std::string> printed;
    for (const auto* call : context()->log().all("print"))
        printed.push_back(call->args);
    EXPECT_EQ(printed, (std::vector<std::string>{"0,0,one", "0,0,two", "0,0,three"}));
    EXPECT_EQ(screenTextCount, 0);
}

TEST(textListClasses, EachListIsMadeByItsName) {
    struct Case {
        const char* name;
        const std::type_info* type;
    } cases[] = {
        {"jxcTextList", &typeid(jxcTextList)},
        {"jxcTextListColour", &typeid(jxcTextListColour)},
        {"jxcTextListDropDown", &typeid(jxcTextListDropDown)},
    };
    auto* capture = new jxtest::CaptureSink;
    poCArchive::poErr.addSink(capture, true);
    for (const Case& c : cases) {
        std::unique_ptr<poCPersistence> made(
            poNDynCreate::poCAbstractFactory::createObject(c.name));
        ASSERT_NE(made, nullptr) << c.name;
        const poCPersistence& object = *made;
        EXPECT_EQ(typeid(object), *c.type) << c.name;
        auto* list = dynamic_cast<jxcTextList*>(made.get());
        ASSERT_NE(list, nullptr) << c.name;
        EXPECT_EQ(list->getValue(), -1) << c.name;
        list->draw(4);
        // The drop-down list made by name was handed no menu, and a click elsewhere must still
        // work on it.
        list->clickedElsewhere();
    }
    const std::vector<std::string> lines = capture->lines;
    poCArchive::poErr.removeSink(capture);
    EXPECT_TRUE(lines.empty());
}

} // namespace
