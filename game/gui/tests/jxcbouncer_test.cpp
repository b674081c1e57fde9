// The bouncer and the rolling credits on the opened front end (glyphs 8 wide, fonts 8, 12, 16,
// 24 and 32 tall) with the shared textures loaded: the bouncer's steps, its snap to the target
// and the bitmap it draws before each step; the credits' lines centred in their box in their
// styles and colours, the scroll of one pixel every two frames to the end, pictures cut at the
// screen's top and bottom edges, and the classes known to the archives by name.
#include "gui/jxcautoscrolltextlist.h"
#include "gui/jxcbouncer.h"

#include "buildings/sharedtextures.h"
#include "gui/jxcimage.h"
#include "gui/tests/overlayshapes.h"
#include "shell/c3dengine.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "tests/support/capturesink.h"
#include "tests/support/frontend.h"

#include "oxtexture.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "oxlockstep.h"

namespace {

using jxtest::overlayShapes;

// Fixture for the bouncer tests: it supplies a loaded bitmap for the bouncers to draw, so that
// each draw leaves a shape in the fence that can be compared with the bouncer's position.
class bouncers : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        jxtest::FrontEndTest::SetUp();
        // Set 1 fills the bitmaps 99 and 100 (the recording context decodes no file).
        oxtest::writeBytes("fimages.jx", std::string("\4\0\0\0abcd\4\0\0\0efgh", 16));
        // The file holds two records, each a four-byte length of 4 followed by four bytes of data.
        // Its size of 16 is passed to std::string explicitly, because the literal would otherwise
        // end at its first zero byte.
        fence::loadBitmaps(1);
    }
    void TearDown() override {
        fence::releaseBitmaps();
        jxtest::FrontEndTest::TearDown();
    }
    static constexpr int32_t kBitmap = 99;
};

TEST_F(bouncers, TheBouncerGlidesInEqualStepsAndSnapsToItsTarget) {
    // The longer axis moves by the speed and the shorter one in proportion. From (100, 100) to
    // (160, 70) at speed 3 the distances are 60 and -30, which gives 60 / 3 = 20 steps of 3 and
    // -30 / 20 = -1.5. The last step starts after 19 of them, at 100 + 57 = 157 and 100 - 28.5 =
    // 71.5.
    const struct Case {
        const char* what;
        float fromX, fromY, toX, toY;
        int32_t speed;
        float stepX, stepY;
        // Whole steps only: the longer distance divided by the speed, rounded down. The snap at
        // the end covers what the division leaves over.
        int32_t steps;
        float lastX, lastY; // where the last step starts
    } cases[] = {
        {"speed 1", 100, 100, 160, 70, 1, 1, -0.5f, 60, 159, 70.5f},
        {"speed 3", 100, 100, 160, 70, 3, 3, -1.5f, 20, 157, 71.5f},
        {"speed 0 counts as 1", 100, 100, 160, 70, 0, 1, -0.5f, 60, 159, 70.5f},
        {"a negative speed counts as 1", 100, 100, 160, 70, -2, 1, -0.5f, 60, 159, 70.5f},
        // 30 / 4 steps of 4: the seventh moves from 124 to 128, then snaps to 130.
        {"speed 4 down", 100, 100, 100, 130, 4, 0, 4, 7, 100, 124},
        {"the longer axis leftwards", 200, 50, 80, 80, 1, -1, 0.25f, 120, 81, 79.75f},
        {"the target at the start", 100, 100, 100, 100, 5, 0, 0, 0, 100, 100},
    };
    for (const Case& c : cases) {
        jxcBouncer b(dInfo(c.fromX, c.fromY, 32, 32, 12, 1, 0), kBitmap, objpos(c.toX, 0, c.toY),
                     c.speed);
        EXPECT_EQ(b.kind, jxComponant::kBouncer) << c.what;
        EXPECT_FLOAT_EQ(b.stepX, c.stepX) << c.what;
        EXPECT_FLOAT_EQ(b.stepY, c.stepY) << c.what;
        EXPECT_EQ(b.stepCount, c.steps) << c.what;
        int32_t draws = 0;
        objpos before = b.current;
        // The limit of 1000 draws ends the loop for a bouncer that never arrives, so the test
        // fails on the counts below instead of hanging.
        while (!b.hasArrived() && draws < 1000) {
            before = b.current;
            b.draw(12);
            // The bitmap is drawn where the bouncer stood before its step.
            const std::vector<const fenceShape*> drawn = overlayShapes();
            ASSERT_EQ(drawn.size(), 1u) << c.what;
            EXPECT_EQ(drawn[0]->kind, fence::kBitmap) << c.what;
            EXPECT_EQ(drawn[0]->bitmap, kBitmap) << c.what;
            // The fence takes whole pixels, so the fraction is cut off: a bouncer standing at 99.5
            // is drawn at 99.
            EXPECT_EQ(drawn[0]->x, int32_t(before.x)) << c.what;
            EXPECT_EQ(drawn[0]->y, int32_t(before.z)) << c.what;
            EXPECT_EQ(drawn[0]->layer, 12) << c.what;
            // Emptied after each draw, so that the next look finds one shape and not those of
            // earlier steps as well.
            fence::clear();
            ++draws;
        }
        // A bouncer already at its target has no steps, but it reports its arrival only after
        // being drawn once.
        EXPECT_EQ(draws, c.steps > 0 ? c.steps : 1) << c.what;
        // before still holds the position from which the last pass of the loop set out, which is
        // where the final step began.
        EXPECT_FLOAT_EQ(before.x, c.lastX) << c.what;
        EXPECT_FLOAT_EQ(before.z, c.lastY) << c.what;
        EXPECT_FLOAT_EQ(b.current.x, c.toX) << c.what;
        EXPECT_FLOAT_EQ(b.current.z, c.toY) << c.what;
        EXPECT_EQ(b.stepsDone, b.stepCount) << c.what;
        // Arrived, it stays put and keeps drawing there.
        b.draw(12);
        ASSERT_EQ(overlayShapes().size(), 1u) << c.what;
        EXPECT_EQ(overlayShapes()[0]->x, int32_t(c.toX)) << c.what;
        EXPECT_FLOAT_EQ(b.current.z, c.toY) << c.what;
        fence::clear();
    }
}

// Drives the bouncer by advance and finish alone. The distance of 60 at speed 3 makes 20 steps, so
// the checks sit around the 18th, 19th and 20th.
TEST_F(bouncers, AdvanceStepsWithoutDrawingAndFinishSnaps) {
    jxcBouncer b(dInfo(100, 100, 32, 32, 12, 1, 0), kBitmap, objpos(160, 0, 70), 3);
    for (int i = 0; i < 18; ++i)
        b.advance();
    EXPECT_EQ(fence::getShapeCount(), 0);
    // 18 steps of 3 from 100 give 154, with two steps still to go, so this is not yet the last
    // one.
    EXPECT_FLOAT_EQ(b.current.x, 154);
    EXPECT_FALSE(b.isOnLastStep());
    b.advance();
    // After 19 steps one remains: on the last step means that the next advance arrives, not that
    // the bouncer has arrived.
    EXPECT_TRUE(b.isOnLastStep());
    EXPECT_FALSE(b.hasArrived());
    b.advance();
    EXPECT_TRUE(b.hasArrived());
    EXPECT_FLOAT_EQ(b.current.z, 70);

    jxcBouncer other(dInfo(0, 0, 32, 32, 12, 1, 0), kBitmap, objpos(100, 0, 0), 1);
    // Placing the bouncer by hand leaves the step of 1 worked out by the constructor, so the next
    // advance goes from 40 to 41.
    other.setCurrent(objpos(40, 0, 0));
    other.advance();
    EXPECT_FLOAT_EQ(other.current.x, 41);
    other.finish();
    EXPECT_TRUE(other.hasArrived());
    // finish sets the count to the full 100 steps as well as moving to the target, although far
    // fewer were made.
    EXPECT_EQ(other.stepsDone, 100);
    EXPECT_FLOAT_EQ(other.current.x, 100);
    // A bouncer that does not move is always on its last step.
    jxcBouncer still(dInfo(5, 5, 32, 32, 12, 1, 0), kBitmap, objpos(5, 0, 5), 1);
    EXPECT_TRUE(still.isOnLastStep());
}

TEST_F(bouncers, ReachingTheTargetExactlyBeforeTheLastCountedStepSnaps) {
    jxcBouncer b(dInfo(0, 0, 32, 32, 12, 1, 0), kBitmap, objpos(10, 0, 0), 1);
    // Moved along by hand: the next step lands on the target.
    b.setCurrent(objpos(9, 0, 0));
    // 9 + 1 lands on 10, the target, long before ten steps have been counted. Arrival is thus also
    // told from the position, and the count is then raised to its full 10.
    b.advance();
    EXPECT_TRUE(b.hasArrived());
    EXPECT_EQ(b.stepsDone, 10);
}

// ---- The rolling credits ----

// Fonts 0..4 for the styles 0..4: 8, 12, 16, 24 and 32 tall.
const textStyleParams kCreditStyles[jxcAutoScrollTextList::kStyles] = {
    {0, oxCColour(255, 255, 255, 255), 0, oxCColour(0, 0, 0, 255), 1},
    {1, oxCColour(255, 255, 255, 255), 0, oxCColour(0, 0, 0, 255), 1},
    {2, oxCColour(238, 208, 0, 255), 0, oxCColour(0, 0, 0, 255), 1},
    {3, oxCColour(255, 255, 255, 255), 0, oxCColour(0, 0, 0, 255), 1},
    {4, oxCColour(255, 255, 255, 255), 0, oxCColour(0, 0, 0, 255), 1},
};

// Fixture for the credits: the shared textures are loaded because pictures among the lines are
// drawn from one of them.
class credits : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        jxtest::FrontEndTest::SetUp();
        loadSharedTextures(the3dEngine->scene);
    }
};

TEST_F(credits, TheListMeasuresItsLinesByStyleTwo) {
    jxcAutoScrollTextList list(dInfo(0, 0, 640, 100, 40, 1, 0), kCreditStyles);
    EXPECT_EQ(list.kind, jxComponant::kTextList);
    // Style 2 uses the font 16 tall, and that height stands for every line when the list counts
    // its visible lines: 100 / 16 rounded down is 6.
    EXPECT_FLOAT_EQ(list.lineHeight, 16);
    EXPECT_FLOAT_EQ(list.boxHeight, 100);
    EXPECT_EQ(list.visibleLines, 6);
    EXPECT_EQ(list.framesPerPixel, 2);
    EXPECT_EQ(list.topLine, 0);
    for (int i = 0; i < jxcAutoScrollTextList::kStyles; ++i)
        EXPECT_EQ(list.getStyle(i), list.styles[i]) << i;
    // Asking for a style outside 0 to 4 gives null, whereas a line carrying such a number is still
    // drawn, in style 0.
    EXPECT_EQ(list.getStyle(5), nullptr);
    EXPECT_EQ(list.getStyle(-1), nullptr);
}

TEST_F(credits, TenLinesOfSixteenFinishAfter320Draws) {
    jxcAutoScrollTextList list(dInfo(0, 0, 640, 480, 40, 1, 0), kCreditStyles);
    std::vector<creditLine> lines(10);
    for (creditLine& line : lines) {
        line.text = "Credit";
        line.style = 2;
        list.addLine(&line);
    }
    int32_t draws = 0;
    while (!list.isFinished() && draws < 1000) {
        list.draw(40);
        // Drawing only queues the texts. Flushing after each draw empties the queue, so that
        // screenTextCount tells of the latest draw alone.
        theGateway.flushTextQueue();
        ++draws;
    }
    // Ten lines of 16 pixels are 160 pixels to scroll, and at two draws a pixel that takes 320.
    // The height of the box, 480, adds nothing.
    EXPECT_EQ(draws, 320);
    // Finished, it draws nothing.
    list.draw(40);
    EXPECT_EQ(screenTextCount, 0);
}

TEST_F(credits, LinesAreCentredInTheirStylesAndColoursDownToTheBoxBottom) {
    // 40 tall from 100: rows start at 100, 116, 132 and 140 (below 140 the lines stop).
    jxcAutoScrollTextList list(dInfo(20, 100, 600, 40, 40, 1, 0), kCreditStyles);
    creditLine lines[] = {
        {"abcd", 2, oxCColour(1, 2, 3, 255), nullptr},
        {"ab", 2, oxCColour(4, 5, 6, 255), nullptr},
        // A style beyond 0..4: style 0, 8 tall.
        {"abcdef", 9, oxCColour(7, 8, 9, 255), nullptr},
        {"abc", 1, oxCColour(10, 11, 12, 255), nullptr},
        {"never", 1, oxCColour(13, 14, 15, 255), nullptr},
    };
    for (creditLine& line : lines)
        list.addLine(&line);
    // The box runs from 20 to 620, so its centre is 320: "abcd" is 4 * 8 = 32 wide and starts at
    // 320 - 16 = 304. Each row starts below the one before by that line's own height: 16, 16, then
    // 8 for style 0. The row at 140, exactly on the box's bottom, is still drawn; the next would
    // start at 152 and is not.
    const struct Row {
        const char* text;
        int32_t x, y;
        uint32_t colour;
    } rows[] = {
        {"abcd", 304, 100, 0xFF010203u},
        {"ab", 312, 116, 0xFF040506u},
        {"abcdef", 296, 132, 0xFF070809u},
        {"abc", 308, 140, 0xFF0A0B0Cu},
    };
    list.draw(40);
    ASSERT_EQ(screenTextCount, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(screenTexts[i].text, rows[i].text) << i;
        EXPECT_EQ(screenTexts[i].x, rows[i].x) << i;
        EXPECT_EQ(screenTexts[i].y, rows[i].y) << i;
        EXPECT_EQ(screenTexts[i].layer, jxcAutoScrollTextList::kTextLayer) << i;
        // The colour comes from the line and not from its style: (1, 2, 3, 255) packs to FF010203.
        EXPECT_EQ(screenTexts[i].colourA.getARGB(), rows[i].colour) << i;
    }
    // The style keeps its own colour.
    EXPECT_EQ(list.styles[2]->colour.getARGB(), oxCColour(238, 208, 0, 255).getARGB());
    theGateway.flushTextQueue();

    // One pixel every second frame: after 32 draws the second line is at the top.
    for (int i = 1; i < 32; ++i) {
        list.draw(40);
        theGateway.flushTextQueue();
    }
    EXPECT_EQ(list.topLine, 1);
    EXPECT_EQ(list.scrollOffset, 0);
    list.draw(40);
    ASSERT_GE(screenTextCount, 1);
    EXPECT_STREQ(screenTexts[0].text, "ab");
    EXPECT_EQ(screenTexts[0].y, 100);
}

// Having no lines does not make a list finished by itself; the end is noticed only while drawing.
TEST_F(credits, AnEmptyListFinishesAtItsFirstDraw) {
    jxcAutoScrollTextList list(dInfo(0, 0, 640, 480, 40, 1, 0), kCreditStyles);
    EXPECT_FALSE(list.isFinished());
    list.draw(40);
    EXPECT_TRUE(list.isFinished());
}

TEST_F(credits, APictureIsCutAtTheScreensEdgesUndistorted) {
    ASSERT_NE(getSharedTexture(jxcTexImageFilename::kTexture), nullptr);
    const float edge = float(getSharedTexture(jxcTexImageFilename::kTexture)->getPixelSize());
    // The picture is 128 tall and its top lies at listY - offset. With listY -32 the first 32 rows
    // are above the screen and 96 remain, drawn from 0; with 416 only 480 - 416 = 64 rows fit
    // above the bottom edge.
    const struct Case {
        const char* what;
        float listY;
        int32_t offset; // pixels scrolled
        bool drawn;
        int32_t y, height;
        int32_t firstRow; // of the texture
    } cases[] = {
        {"whole", 100, 0, true, 100, 128, 0},
        {"half above the top", 0, 64, true, 0, 64, 64},
        {"a quarter above the top", -32, 0, true, 0, 96, 32},
        {"half below the bottom", 416, 0, true, 416, 64, 0},
        {"just below the bottom", 480, 0, false, 0, 0, 0},
        {"all but the last row above", 0, 127, true, 0, 1, 127},
    };
    for (const Case& c : cases) {
        jxcTexImage picture(dInfo(0, 0, 256, 128, 0, 1, 0), jxcTexImageFilename::kTexture);
        creditLine line;
        line.image = &picture;
        jxcAutoScrollTextList list(dInfo(0, c.listY, 640, 480, 40, 1, 0), kCreditStyles);
        list.addLine(&line);
        // Set directly to spare two draws for each pixel. The draw that follows shows the picture
        // at this very offset, before any further scrolling.
        list.scrollOffset = c.offset;
        list.draw(40);
        const std::vector<const fenceShape*> drawn = overlayShapes();
        // Wholly off the screen, the picture must add no shape at all, so there is nothing to
        // clear before the next case.
        if (!c.drawn) {
            EXPECT_TRUE(drawn.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(drawn.size(), 1u) << c.what;
        const fenceShape& quad = *drawn[0];
        EXPECT_EQ(quad.kind, fence::kQuad) << c.what;
        EXPECT_EQ(quad.layer, 40) << c.what;
        // Centred in the box 640 wide: (640 - 256) / 2 = 192.
        EXPECT_EQ(quad.x, 192) << c.what;
        EXPECT_EQ(quad.y, c.y) << c.what;
        EXPECT_EQ(quad.width, 256) << c.what;
        EXPECT_EQ(quad.height, c.height) << c.what;
        // The rows shown, one texel per pixel: the picture is not squeezed.
        EXPECT_FLOAT_EQ(quad.textureBox.getMin().x, 0) << c.what;
        EXPECT_FLOAT_EQ(quad.textureBox.getMax().x, 128 / edge) << c.what;
        EXPECT_FLOAT_EQ(quad.textureBox.getMin().y, float(c.firstRow) / edge) << c.what;
        // The texture's rows are cut together with the quad: scrolled by 64, the box runs from 64
        // / edge to 128 / edge, which matches the 64 pixels of height left.
        EXPECT_FLOAT_EQ(quad.textureBox.getMax().y, float(c.firstRow + c.height) / edge) << c.what;
        EXPECT_EQ(quad.flags[0], 1) << c.what;
        // The picture keeps its own size.
        EXPECT_FLOAT_EQ(picture.layout->size.z, 128) << c.what;
        fence::clear();
    }
}

TEST(creditClasses, TheBouncerAndTheCreditListAreMadeByTheirNames) {
    struct Case {
        const char* name;
        const std::type_info* type;
    } cases[] = {
        {"jxcBouncer", &typeid(jxcBouncer)},
        {"jxcAutoScrollTextList", &typeid(jxcAutoScrollTextList)},
    };
    auto* capture = new jxtest::CaptureSink;
    // Collects what the archives report while the objects are made and drawn; the test passes only
    // if nothing was reported.
    poCArchive::poErr.addSink(capture, true);
    for (const Case& c : cases) {
        std::unique_ptr<poCPersistence> made(
            poNDynCreate::poCAbstractFactory::createObject(c.name));
        ASSERT_NE(made, nullptr) << c.name;
        // Through a reference to a polymorphic base, typeid gives the type of the object itself,
        // so a factory that made some other class under this name would be caught.
        const poCPersistence& object = *made;
        EXPECT_EQ(typeid(object), *c.type) << c.name;
        auto* componant = dynamic_cast<jxComponant*>(made.get());
        ASSERT_NE(componant, nullptr) << c.name;
        // The object was made from its name alone, with no box, bitmap or styles handed to it, so
        // this draw checks that its default state can be drawn.
        componant->draw(4);
        fence::clear();
    }
    // Copied while the sink is still attached, since the sink is not touched again once it has
    // been removed.
    const std::vector<std::string> lines = capture->lines;
    poCArchive::poErr.removeSink(capture);
    EXPECT_TRUE(lines.empty());
}

} // namespace
