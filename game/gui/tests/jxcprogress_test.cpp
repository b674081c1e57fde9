// The progress bars: the bound float set to 0 at construction, orientation and length, the
// shown value, the two-colour bar read back from the overlay for both orientations, reversed and
// not, past the maximum and below 0, an empty bar without a maximum above 0, the maximum read
// through its pointer, and the classes known to the archives by name.
#include "gui/jxcprogress.h"

#include "gui/tests/overlayshapes.h"
#include "shell/fence.h"
#include "tests/support/capturesink.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "oxlockstep.h"

namespace {

using B = jxtest::shapeBox;
// The shape kind expected in the boxes below; their other numbers are x, y, width, height and the
// layer handed to draw.
constexpr int32_t F = fence::kFilled;

// Fixture for the bar tests. The overlay outlives a single test, so shapes left on it would be
// counted by the next one that reads the boxes back.
class progressBars : public testing::Test {
  protected:
    void TearDown() override { fence::clear(); }
};

TEST_F(progressBars, BuildingABarSetsItsFloatToZeroAndTakesItsOrientation) {
    // The longer side gives both orientation and length, and the tie at 20x20 comes out vertical.
    // Flags 1 adds kReversed; flags 3 on the 60x8 bar still gives kReversed alone, so the second
    // bit leaves no trace in barFlags.
    struct Case {
        float w, h;
        uint32_t flags;
        uint32_t barFlags;
        float length;
    } cases[] = {
        {10, 50, 0, jxcProgress::kVertical, 50},
        {50, 10, 0, 0, 50},
        {20, 20, 1, jxcProgress::kVertical | jxcProgress::kReversed, 20},
        {60, 8, 3, jxcProgress::kReversed, 60},
    };
    for (const Case& c : cases) {
        // Starts away from 0 so that the constructor's write through the pointer can be seen.
        float bound = 33.0f;
        jxcProgressTest bar(dInfo(5, 5, c.w, c.h, 0, 1, 0), "Health", 100, &bound, c.flags);
        EXPECT_EQ(bound, 0.0f);
        EXPECT_EQ(bar.kind, jxComponant::kProgressBar);
        EXPECT_EQ(bar.barFlags, c.barFlags) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(bar.length, c.length) << c.w << "x" << c.h;
        EXPECT_STREQ(bar.caption, "Health");
    }
    // The maximum is 40 before the bar is built, yet getMaximum still answers 0 afterwards:
    // construction keeps the pointer without reading it. Unlike the bound value, the caller's
    // maximum is not overwritten.
    float bound = 5.0f, maximum = 40.0f;
    jxcProgressAuto bar(dInfo(5, 5, 50, 10, 0, 1, 0), nullptr, &bound, &maximum, 0);
    EXPECT_EQ(bound, 0.0f);
    EXPECT_EQ(bar.getMaximum(), 0.0f);
    EXPECT_EQ(maximum, 40.0f);
    // A new size alone leaves the old orientation in place. The bar is now 10 wide and 70 tall,
    // but barFlags stays 0 until updateOrientation works out both the flag and the length again.
    bar.setSize(objsize(10, 0, 70));
    EXPECT_EQ(bar.barFlags, 0u);
    bar.updateOrientation();
    EXPECT_EQ(bar.barFlags, jxcProgress::kVertical);
    EXPECT_FLOAT_EQ(bar.length, 70);
}

// A bar is drawn as one full box in the fill colour with a dark box laid over the part not
// reached. For 40 of 100 on a 50 tall bar the fill is 20 and the dark box 30, standing at y 100,
// or at 120 when reversed. When less than a pixel is missing, as with 79.5 of 80, the dark box is
// left out.
TEST_F(progressBars, TheBarIsFilledOverTheValueAndDarkBeyondIt) {
    struct Case {
        const char* what;
        float x, y, w, h;
        uint32_t flags;
        float maximum, value;
        std::vector<B> boxes;
        float barLength;
    } cases[] = {
        {"vertical, dark above",
         100,
         100,
         10,
         50,
         0,
         100,
         40,
         {B{F, 100, 100, 10, 50, 3}, B{F, 100, 100, 10, 30, 3}},
         20},
        {"vertical reversed, dark below",
         100,
         100,
         10,
         50,
         1,
         100,
         40,
         {B{F, 100, 100, 10, 50, 3}, B{F, 100, 120, 10, 30, 3}},
         20},
        // Halves that the overlay's whole pixels still tell apart.
        {"vertical, a half-pixel fill",
         100,
         100,
         10,
         50,
         0,
         100,
         41,
         {B{F, 100, 100, 10, 50, 3}, B{F, 100, 100, 10, 30, 3}},
         20.5f},
        {"vertical reversed, a half-pixel fill",
         100,
         100,
         10,
         50,
         1,
         100,
         41,
         {B{F, 100, 100, 10, 50, 3}, B{F, 100, 121, 10, 30, 3}},
         20.5f},
        {"horizontal, dark on the right",
         10,
         20,
         80,
         6,
         0,
         8,
         2,
         {B{F, 10, 20, 80, 6, 3}, B{F, 30, 20, 60, 6, 3}},
         20},
        {"horizontal reversed, dark on the left",
         10,
         20,
         80,
         6,
         1,
         8,
         2,
         {B{F, 10, 20, 80, 6, 3}, B{F, 10, 20, 60, 6, 3}},
         20},
        {"past the maximum: full", 10, 20, 80, 6, 0, 8, 12, {B{F, 10, 20, 80, 6, 3}}, 80},
        {"less than a pixel short: full",
         10,
         20,
         80,
         6,
         0,
         80,
         79.5f,
         {B{F, 10, 20, 80, 6, 3}},
         79.5f},
        {"nothing", 10, 20, 80, 6, 0, 8, 0, {B{F, 10, 20, 80, 6, 3}, B{F, 10, 20, 80, 6, 3}}, 0},
        {"below 0: empty inside the box",
         100,
         100,
         10,
         50,
         1,
         100,
         -20,
         {B{F, 100, 100, 10, 50, 3}, B{F, 100, 100, 10, 50, 3}},
         0},
        {"maximum 0: empty",
         10,
         20,
         80,
         6,
         0,
         0,
         5,
         {B{F, 10, 20, 80, 6, 3}, B{F, 10, 20, 80, 6, 3}},
         0},
        {"maximum below 0: empty",
         10,
         20,
         80,
         6,
         0,
         -4,
         -2,
         {B{F, 10, 20, 80, 6, 3}, B{F, 10, 20, 80, 6, 3}},
         0},
    };
    for (const Case& c : cases) {
        float bound = 0.0f;
        jxcProgressTest bar(dInfo(c.x, c.y, c.w, c.h, 0, 1, 0), nullptr, c.maximum, &bound,
                            c.flags);
        // Set after construction, because the constructor would have put it back to 0.
        bound = c.value;
        // Works out the length from the bound value, so that getBarLength can be checked before
        // the draw.
        bar.update();
        EXPECT_FLOAT_EQ(bar.getBarLength(), c.barLength) << c.what;
        bar.draw(3);
        EXPECT_EQ(jxtest::overlayBoxes(), c.boxes) << c.what;
        const std::vector<const fenceShape*> shapes = jxtest::overlayShapes();
        // The box comparison above does not stop the test when it fails, so the shapes are counted
        // before they are indexed.
        if (!shapes.empty()) {
            EXPECT_EQ(jxtest::shapeColour(shapes[0]), 0xFFE54513u) << c.what;
        }
        // A full bar has no second shape, so the dark colour is checked just when one was drawn.
        if (shapes.size() > 1) {
            EXPECT_EQ(jxtest::shapeColour(shapes[1]), 0xFFA42706u) << c.what;
        }
        // Shapes pile up from draw to draw; without this the next case would read back these boxes
        // too.
        fence::clear();
    }
    // The shown value is capped at the maximum but not at 0: 140 becomes 100, while -3 stays -3.
    // The empty bar for a negative value therefore comes from the length, not from here.
    float bound = 0.0f;
    jxcProgressTest bar(dInfo(0, 0, 10, 50, 0, 1, 0), nullptr, 100, &bound, 0);
    bound = 140;
    EXPECT_FLOAT_EQ(bar.getShownValue(), 100);
    bound = -3;
    EXPECT_FLOAT_EQ(bar.getShownValue(), -3);
}

// No call to update stands between the changes and the draws, so draw itself has to fetch the
// maximum and work out the length.
TEST_F(progressBars, TheAutomaticBarReadsItsMaximumAtEveryDraw) {
    float bound = 0.0f, maximum = 0.0f;
    jxcProgressAuto bar(dInfo(10, 20, 80, 6, 0, 1, 0), nullptr, &bound, &maximum, 0);
    bound = 2;
    bar.draw(3);
    EXPECT_EQ(jxtest::overlayBoxes(),
              (std::vector<B>{B{F, 10, 20, 80, 6, 3}, B{F, 10, 20, 80, 6, 3}}))
        << "no maximum yet: empty";
    fence::clear();
    // Changed through the caller's variable alone. The next draw gives 2 / 8 * 80 = 20 filled, so
    // the dark box starts at 10 + 20 = 30 and is 60 wide.
    maximum = 8;
    bar.draw(3);
    EXPECT_EQ(bar.getMaximum(), 8.0f);
    EXPECT_EQ(jxtest::overlayBoxes(),
              (std::vector<B>{B{F, 10, 20, 80, 6, 3}, B{F, 30, 20, 60, 6, 3}}));
}

TEST(progressClasses, EachBarIsMadeByItsName) {
    struct Case {
        const char* name;
        const std::type_info* type;
    } cases[] = {
        {"jxcProgressTest", &typeid(jxcProgressTest)},
        {"jxcProgressAuto", &typeid(jxcProgressAuto)},
    };
    // Collects what the archives report while the objects are made, drawn and destroyed, so that
    // the test can end by checking that nothing was reported.
    auto* capture = new jxtest::CaptureSink;
    poCArchive::poErr.addSink(capture, true);
    for (const Case& c : cases) {
        std::unique_ptr<poCPersistence> made(
            poNDynCreate::poCAbstractFactory::createObject(c.name));
        ASSERT_NE(made, nullptr) << c.name;
        // Dereferenced outside typeid, which then gives the dynamic type of the object and not
        // that of the pointer.
        const poCPersistence& object = *made;
        EXPECT_EQ(typeid(object), *c.type) << c.name;
        auto* bar = dynamic_cast<jxcProgress*>(made.get());
        ASSERT_NE(bar, nullptr) << c.name;
        // Loaded without a bound float or maximum: drawn empty.
        EXPECT_EQ(bar->getShownValue(), 0.0f) << c.name;
        // The bar has no bound float here, so draw must manage without reading through it.
        bar->draw(4);
        fence::clear();
    }
    // The base class is registered under its name but cannot be made: find succeeds, createObject
    // gives null, and the refusal adds no line to the capture.
    EXPECT_NE(poNDynCreate::poCAbstractFactory::find("jxcProgress"), nullptr);
    EXPECT_EQ(poNDynCreate::poCAbstractFactory::createObject("jxcProgress"), nullptr);
    // Copied out while the sink is still attached; the sink is not touched again after removeSink.
    const std::vector<std::string> lines = capture->lines;
    poCArchive::poErr.removeSink(capture);
    EXPECT_TRUE(lines.empty());
}

} // namespace
