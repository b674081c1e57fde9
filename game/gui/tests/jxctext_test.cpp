// The static texts on the opened front end (glyphs 8 wide, font 1 twelve tall): the four
// alignments, a centred text laid out again keeping its centre, the own copy cut to its buffer,
// drawing at alpha 50 while disabled and in the blue for jxcTextBloo, the hit test of inactive
// and locked texts, and the classes known to the archives by name.
#include "gui/jxctext.h"

#include "shell/gateway.h"
#include "tests/support/capturesink.h"
#include "tests/support/frontend.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>

#include "oxlockstep.h"

namespace {

// The alphas of 200 and 120 are unlike the 255 and 50 that the drawing test expects, so that test
// shows the text's own alpha replacing the style's.
const textStyleParams kStyle{1, oxCColour(10, 20, 30, 200), 2, oxCColour(0, 0, 0, 120), 1};

using texts = jxtest::FrontEndTest;

// Alignment 1 centres across, 2 down and 3 both ways. For "abcd" in a 200 x 40 box the slack is
// 200 - 32 = 168 across and 40 - 12 = 28 down, so the corner moves by 84 and 14, from (100, 50) to
// (184, 64). A size of 0 has no slack: that side takes the text's size and the corner stays. The
// value 7 has the bits of 1 and 2 set and still centres nothing, so the values are told apart
// whole, not bit by bit.
TEST_F(texts, TheAlignmentMovesTheBoxAndShrinksItToTheText) {
    struct Case {
        const char* what;
        float w, h;
        int32_t alignment;
        float x, y, width, height; // the layout afterwards
        float offsetX, offsetY;
    } cases[] = {
        // "abcd" is 32 x 12.
        {"none", 200, 40, 0, 100, 50, 200, 40, 0, 0},
        {"centred across", 200, 40, 1, 184, 50, 32, 12, 84, 0},
        {"centred down", 200, 40, 2, 100, 64, 32, 12, 0, 14},
        {"centred both ways", 200, 40, 3, 184, 64, 32, 12, 84, 14},
        {"no size: the text's", 0, 0, 0, 100, 50, 32, 12, 0, 0},
        {"no width, centred", 0, 40, 3, 100, 64, 32, 12, 0, 14},
        {"an unknown alignment is none", 200, 40, 7, 100, 50, 200, 40, 0, 0},
    };
    for (const Case& c : cases) {
        jxcTextTest t(dInfo(100, 50, c.w, c.h, 5, 1, 0), "abcd", kStyle, 1, c.alignment, false);
        // The cast reaches the layout pointer of the base, which the text's own layout() method
        // hides.
        const dInfo& l = *static_cast<jxComponant&>(t).layout;
        EXPECT_FLOAT_EQ(l.position.x, c.x) << c.what;
        EXPECT_FLOAT_EQ(l.position.z, c.y) << c.what;
        EXPECT_FLOAT_EQ(l.position.y, 0) << c.what;
        EXPECT_FLOAT_EQ(l.size.x, c.width) << c.what;
        EXPECT_FLOAT_EQ(l.size.z, c.height) << c.what;
        // The offset is the distance from the corner given to the constructor to the corner of the
        // text.
        EXPECT_FLOAT_EQ(t.alignOffset.x, c.offsetX) << c.what;
        EXPECT_FLOAT_EQ(t.alignOffset.z, c.offsetY) << c.what;
        EXPECT_FLOAT_EQ(t.alignOffset.y, 0) << c.what;
    }
}

TEST_F(texts, ACentredTextLaidOutAgainKeepsItsCentre) {
    // The width is set before the text is made, because the constructor already measures. Ten
    // glyphs are 100 wide, so the left edge is 100 + (200 - 100) / 2 = 150.
    setGlyphWidth(10);
    jxcTextTest t(dInfo(100, 50, 200, 40, 5, 1, 0), "0123456789", kStyle, 1, 3, true);
    const dInfo& l = *static_cast<jxComponant&>(t).layout;
    EXPECT_FLOAT_EQ(l.position.x, 150);
    // With the copy flag the text points at its buffer, so writing there changes what layout()
    // measures. Six glyphs are 60 wide, and around the kept centre of 200 the left edge becomes
    // 170.
    std::strcpy(t.buffer, "012345");
    t.layout();
    EXPECT_FLOAT_EQ(l.position.x, 170);
    EXPECT_FLOAT_EQ(l.position.x + l.size.x / 2, 200);
    EXPECT_FLOAT_EQ(l.position.z + l.size.z / 2, 70);
    // The same text again moves nothing.
    t.layout();
    // A second call must not add the offset again: the result depends on the centre, not on how
    // often the text was laid out.
    EXPECT_FLOAT_EQ(l.position.x, 170);
    EXPECT_FLOAT_EQ(l.position.z, 64);
}

TEST_F(texts, WithTheCopyFlagTheTextIsItsOwnCutTo255) {
    const std::string longText(300, 'x');
    // Of the 300 characters 255 are kept, followed by the closing zero that the string comparison
    // below relies on.
    jxcTextTest copied(dInfo(0, 0, 10, 10, 5, 1, 0), longText.c_str(), kStyle, 1, 0, true);
    EXPECT_TRUE(copied.ownsCopy);
    EXPECT_EQ(copied.text, copied.buffer);
    EXPECT_EQ(std::string(copied.text), std::string(255, 'x'));
    // A null text with the copy flag becomes a single space, so the pointer can still be read as a
    // string.
    jxcTextTest blank(dInfo(0, 0, 10, 10, 5, 1, 0), nullptr, kStyle, 1, 0, true);
    EXPECT_STREQ(blank.text, " ");
    char mine[] = "mine";
    // Without the flag the caller's pointer itself is kept, so the caller's string must live as
    // long as the text does.
    jxcTextTest kept(dInfo(0, 0, 10, 10, 5, 1, 0), mine, kStyle, 1, 0, false);
    EXPECT_FALSE(kept.ownsCopy);
    EXPECT_EQ(kept.text, mine);
    // Without a text nothing is written.
    jxcTextTest none(dInfo(0, 0, 10, 10, 5, 1, 0), nullptr, kStyle, 1, 0, false);
    none.draw(4);
    EXPECT_EQ(screenTextCount, 0);
}

TEST_F(texts, ATextIsWrittenAtItsPlaceInItsColourDimmedWhileDisabled) {
    struct Case {
        const char* what;
        bool bloo;
        bool disabled;
        uint32_t colourA, colourB;
    } cases[] = {
        {"test text", false, false, 0xFF0A141Eu, 0xFF000000u},
        {"test text disabled", false, true, 0x320A141Eu, 0x32000000u},
        {"blue text", true, false, 0xFF7B94F4u, 0xFF000000u},
        {"blue text disabled", true, true, 0x327B94F4u, 0x32000000u},
    };
    for (const Case& c : cases) {
        const dInfo layout(100, 50, 200, 40, 5, 1, 0);
        std::unique_ptr<jxcText> t;
        if (c.bloo)
            t = std::make_unique<jxcTextBloo>(layout, "abcd", kStyle, 1, 3, false);
        else
            t = std::make_unique<jxcTextTest>(layout, "abcd", kStyle, 1, 3, false);
        if (c.disabled)
            t->state |= jxComponant::kDisabled;
        // Both calls are made, yet one text is expected in the queue: drawHover adds nothing to
        // what draw wrote.
        t->draw(8);
        t->drawHover(8);
        ASSERT_EQ(screenTextCount, 1) << c.what;
        EXPECT_STREQ(screenTexts[0].text, "abcd") << c.what;
        EXPECT_EQ(screenTexts[0].x, 184) << c.what;
        EXPECT_EQ(screenTexts[0].y, 64) << c.what;
        // The text goes one layer above the one passed in, 8 + 1.
        EXPECT_EQ(screenTexts[0].layer, 9) << c.what;
        // The test text keeps the style's 10, 20, 30 as 0A141E, the blue one replaces it with
        // 7B94F4. The alpha is 0xFF, or 0x32, which is 50, while disabled.
        EXPECT_EQ(screenTexts[0].colourA.getARGB(), c.colourA) << c.what;
        EXPECT_EQ(screenTexts[0].colourB.getARGB(), c.colourB) << c.what;
        EXPECT_EQ(screenTexts[0].flagA, 2) << c.what;
        // The queue is emptied so that the next case counts its texts from zero again.
        theGateway.flushTextQueue();
    }
}

TEST_F(texts, AnInactiveOrLockedTextIsNotHit) {
    struct Case {
        const char* what;
        int32_t interactive;
        bool locked;
        bool hit;
    } cases[] = {
        {"interactive", 1, false, true},
        {"not interactive", 0, false, false},
        {"locked", 1, true, false},
    };
    for (const Case& c : cases) {
        // Alignment 0 keeps the box at 40 x 20 from (100, 50), so the point (110, 60) lies inside
        // it in each case and the flags alone decide the hit.
        jxcTextTest t(dInfo(100, 50, 40, 20, 5, 1, 0), "abcd", kStyle, c.interactive, 0, false);
        jxcTextBloo b(dInfo(100, 50, 40, 20, 5, 1, 0), "abcd", kStyle, c.interactive, 0, false);
        t.setLocked(c.locked);
        b.setLocked(c.locked);
        EXPECT_EQ(t.hitTest(objpos(110, 0, 60)), c.hit) << c.what;
        EXPECT_EQ(b.hitTest(objpos(110, 0, 60)), c.hit) << c.what;
        EXPECT_EQ(t.kind, jxComponant::kText) << c.what;
    }
}

TEST_F(texts, SetColourAndPrepareText) {
    jxcTextTest t(dInfo(100, 50, 40, 20, 5, 1, 0), "abcd", kStyle, 1, 0, false);
    t.setColour(oxCColour(1, 2, 3, 4));
    EXPECT_EQ(t.style->colour.getARGB(), oxCColour(1, 2, 3, 4).getARGB());
    // The second colour keeps its black and takes over the alpha of the new colour, 4 in place of
    // 120.
    EXPECT_EQ(t.style->secondColour.getARGB(), oxCColour(0, 0, 0, 4).getARGB());
    // The log is cleared first, so that the print found below must come from prepareText. That
    // call prints at the origin at once and leaves the queue empty.
    context()->log().clear();
    t.prepareText();
    const auto* print = context()->log().last("print");
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->args, "0,0,abcd");
    EXPECT_EQ(screenTextCount, 0);
}

TEST(textClasses, EachTextIsMadeByItsNameAndTheBaseByNone) {
    struct Case {
        const char* name;
        const std::type_info* type;
    } cases[] = {
        {"jxcTextTest", &typeid(jxcTextTest)},
        {"jxcTextBloo", &typeid(jxcTextBloo)},
    };
    auto* capture = new jxtest::CaptureSink;
    poCArchive::poErr.addSink(capture, true);
    for (const Case& c : cases) {
        std::unique_ptr<poCPersistence> made(
            poNDynCreate::poCAbstractFactory::createObject(c.name));
        ASSERT_NE(made, nullptr) << c.name;
        // typeid applied to a reference to a polymorphic object gives the type it was made as, not
        // the base.
        const poCPersistence& object = *made;
        EXPECT_EQ(typeid(object), *c.type) << c.name;
        auto* text = dynamic_cast<jxcText*>(made.get());
        ASSERT_NE(text, nullptr) << c.name;
        // A text made by name was given no string, style or place, and drawing it must still work.
        text->draw(4);
        theGateway.flushTextQueue();
    }
    // The base has an entry under its name, but asking for an object of it gives null.
    EXPECT_NE(poNDynCreate::poCAbstractFactory::find("jxcText"), nullptr);
    EXPECT_EQ(poNDynCreate::poCAbstractFactory::createObject("jxcText"), nullptr);
    // The lines are copied before the sink is removed, so the last check does not depend on the
    // sink still existing.
    const std::vector<std::string> lines = capture->lines;
    poCArchive::poErr.removeSink(capture);
    EXPECT_TRUE(lines.empty());
}

} // namespace
