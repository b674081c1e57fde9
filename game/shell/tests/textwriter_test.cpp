// The text writers: cutting to 127 characters and to the width, centring (which moves the
// writer), the glyph metrics and their defaults, and the centre flag's toggle.
#include "shell/gateway.h"
#include "shell/textwriter.h"
#include "tests/support/frontend.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using frontEnd = jxtest::FrontEndTest;

// Plain TEST rather than the frontEnd fixture: refreshMetrics runs here and still leaves the 8 by
// 8 defaults in place.
TEST(textWriter, BeforeAnyFontIsLoadedTheMetricsAreEight) {
    textWriter w(FONT16);
    EXPECT_EQ(w.getLineHeight(), 8.0f);
    EXPECT_EQ(w.getMaxCharWidth(), 8.0f);
    w.refreshMetrics();
    EXPECT_EQ(w.getLineHeight(), 8.0f);
    EXPECT_EQ(w.getFont(), FONT16);
    // Font numbers outside the range on either side, 5 and -1, give null instead of a writer.
    EXPECT_EQ(textWriter::forFont(5), nullptr);
    EXPECT_EQ(textWriter::forFont(-1), nullptr);
    EXPECT_EQ(textWriter::forFont(FONT24)->getFont(), FONT24);
}

TEST(textWriter, ToggleCentredGivesOneOnlyFromAnythingButOne) {
    textWriter w(FONT8);
    struct Case {
        uint8_t before;
        bool after;
    } cases[] = {{1, false}, {0, true}, {2, true}};
    // The stored value is a byte, and only 1 counts as centred: toggling 2 turns centring on, just
    // as toggling 0 does.
    for (const Case& c : cases) {
        w.setCentred(c.before);
        EXPECT_EQ(w.toggleCentred(), c.after) << int(c.before);
    }
}

TEST_F(frontEnd, WritingCutsCentresAndQueues) {
    textWriter* w = textWriter::forFont(FONT8); // 8 pixels a glyph
    struct Case {
        const char* what;
        std::string text;
        // The value picks the rule: -1 means no limit, 0 means the screen, a positive value is a
        // box in pixels, and -5 leaves no room for a single glyph.
        float maxWidth;
        bool centred;
        float x;
        size_t length;
        // Checked twice below, as the x of the queued entry and as the writer's own x, since
        // centring changes both.
        float xAfter;
    } cases[] = {
        {"no limit: neither cut nor centred", std::string(100, 'a'), -1.0f, true, 10, 100, 10},
        {"300 characters: 127, then the screen", std::string(300, 'a'), 0.0f, false, 0, 80, 0},
        {"cut to the width", "abcdefghij", 40.0f, false, 5, 5, 5},
        {"centred on x for 0", std::string(12, 'b') + "c", 0.0f, true, 320, 13, 320 - 52},
        {"centred in a box", "abcd", 100.0f, true, 20, 4, 20 + 34},
        {"a width below 0 cuts to nothing", "abc", -5.0f, false, 0, 0, 0},
    };
    // At 8 pixels a glyph, 13 characters are 104 wide, so centring on 320 gives 320 - 52 = 268. In
    // the box of 100, "abcd" is 32 wide and half the remaining 68 is added: 20 + 34 = 54. The 300
    // characters are first cut to 127, or 1016 pixels, and then to the 80 glyphs that fit the
    // screen.
    for (const Case& c : cases) {
        // Empties the queue so that entry 0 below belongs to this case.
        theGateway.flushTextQueue();
        w->setPosition(objpos(c.x, 7, 50));
        w->setCentred(c.centred ? 1 : 0);
        w->write(whiteTextStyles[FONT8], c.text.c_str(), 0, c.maxWidth, 11);
        ASSERT_EQ(screenTextCount, 1) << c.what;
        EXPECT_EQ(std::string(screenTexts[0].text).size(), c.length) << c.what;
        EXPECT_EQ(screenTexts[0].x, int32_t(c.xAfter)) << c.what;
        EXPECT_EQ(w->getX(), c.xAfter) << c.what;
        EXPECT_EQ(screenTexts[0].y, 50) << c.what;
        EXPECT_EQ(screenTexts[0].layer, 11);
    }
    // A centred writer moves again on a second write without a new position.
    theGateway.flushTextQueue();
    // Each write moves x left by half of 96: 320 to 272, then 272 to 224.
    w->setPosition(objpos(320, 0, 0));
    w->setCentred(1);
    const std::string hundred(12, 'x'); // 96 pixels
    w->write(whiteTextStyles[FONT8], hundred.c_str(), 0, 0.0f, 1);
    w->write(whiteTextStyles[FONT8], hundred.c_str(), 0, 0.0f, 1);
    EXPECT_EQ(w->getX(), 320 - 96);
    // Null writes nothing.
    w->write(whiteTextStyles[FONT8], nullptr, 0, 0.0f, 1);
    EXPECT_EQ(screenTextCount, 2);
}

TEST_F(frontEnd, TheWidestAndTallestGlyphsAreFoundTiesKeepingTheLowerCode) {
    // M and W tie for the widest at 14, g and j for the tallest at 15; the lower code of each pair
    // must win.
    font(FONT12)->setGlyph('M', 14, 12);
    font(FONT12)->setGlyph('W', 14, 12);
    font(FONT12)->setGlyph('g', 8, 15);
    font(FONT12)->setGlyph('j', 8, 15);
    textWriter* w = textWriter::forFont(FONT12);
    // Has to follow the setGlyph calls, so that the getters below report the new sizes.
    w->refreshMetrics();
    EXPECT_EQ(w->getWidestChar(), 'M');
    EXPECT_EQ(w->getMaxCharWidth(), 14.0f);
    EXPECT_EQ(w->getTallestChar(), 'g');
    EXPECT_EQ(w->getLineHeight(), 15.0f);
    EXPECT_EQ(w->getCharWidth('W'), 14.0f);
    EXPECT_EQ(w->getTextWidth("MW"), 28.0f);
    // The height of a text comes from its own characters: "ab" gives 12 although the line height
    // is now 15.
    EXPECT_EQ(w->getTextHeight("ab"), 12.0f);
}

} // namespace
