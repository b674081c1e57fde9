// The sliders on the opened front end with the shared textures loaded: orientation and travel,
// the value from the knob's place (whole in integer mode), setFraction's step past a near target,
// a track no longer than the knob, the drag that holds the pointer on the knob, the outlined and
// the textured looks read back from the overlay, and the classes known to the archives by name.
#include "gui/jxcslider.h"
#include "ingame/mousep.h"

#include "buildings/sharedtextures.h"
#include "gui/camplayer.h"
#include "gui/tests/overlayshapes.h"
#include "shell/c3dengine.h"
#include "shell/fence.h"
#include "shell/jx.h"
#include "tests/support/capturesink.h"
#include "tests/support/frontend.h"
#include "tests/support/journal.h"

#include "oxtexture.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "oxlockstep.h"

namespace {

// Fixture for the sliders. SetUp puts the game state back to the front end for each test, since
// one of them switches it to running.
class sliders : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        jxtest::FrontEndTest::SetUp();
        loadSharedTextures(the3dEngine->scene);
        GAME_STATE = GAME_FRONTEND;
    }
    void TearDown() override {
        // A test points this at a profile on its own stack, so the pointer is dropped before the
        // base tears the rest down.
        theJx.profile = nullptr;
        jxtest::FrontEndTest::TearDown();
    }
};

// Sets position and buttons together: a drag lasts while a button is held, so a test has to say
// both.
void pointAt(int32_t x, int32_t y, int32_t buttons) {
    cMousep::pointerX = float(x);
    cMousep::pointerY = float(y);
    cMousep::heldButtons = uint32_t(buttons);
}

// Orientation -1 decides by the sides, and a square comes out horizontal; 0 forces horizontal and
// 5 vertical, whatever the sides are. Knob size 0 means 24. The travel is the length along the
// axis less the knob, 200 - 24 = 176, and is left negative when the knob is the longer: 20 - 40 =
// -20.
TEST_F(sliders, TheOrientationAndTheKnobGiveTheTravel) {
    struct Case {
        float w, h;
        int32_t orientation, knob;
        bool vertical;
        int32_t travel, knobSize;
    } cases[] = {
        {200, 20, -1, 0, false, 176, 24}, {20, 200, -1, 0, true, 176, 24},
        {30, 30, -1, 0, false, 6, 24},    {200, 20, 0, 10, false, 190, 10},
        {200, 20, 5, 0, true, -4, 24},    {20, 200, 0, 40, false, -20, 40},
    };
    for (const Case& c : cases) {
        jxcPlasmaSlider s(dInfo(10, 10, c.w, c.h, 8, 1, 0), c.orientation, c.knob);
        EXPECT_EQ(s.kind, jxComponant::kSlider);
        EXPECT_EQ(s.vertical, c.vertical) << c.w << "x" << c.h << " " << c.orientation;
        EXPECT_EQ(s.travel, c.travel) << c.w << "x" << c.h << " " << c.orientation;
        EXPECT_EQ(s.knobSize, c.knobSize);
        EXPECT_FLOAT_EQ(s.getMaximum(), 100.0f);
        EXPECT_EQ(s.position, 0);
    }
    jxcPlasmaSlider s(dInfo(10, 10, 200, 20, 8, 1, 0), 0, 0);
    // A later knob size changes just the size: the travel is still 200 - 24 and not 200 - 40.
    s.setKnobSize(40);
    EXPECT_EQ(s.travel, 176) << "the travel stays";
}

// The value is position / travel * maximum, with a travel of 176: 132 gives 0.75 * 7 = 5.25.
// Integer mode cuts that to 5 in getSliderValue, while getValue is whole in both modes. The cut
// goes towards 0, so -2.5 becomes -2.
TEST_F(sliders, TheValueIsTheKnobsFractionOfTheMaximum) {
    struct Case {
        int32_t position;
        float maximum;
        bool integerMode;
        float value;
        int32_t whole;
    } cases[] = {
        {88, 100, false, 50.0f, 50}, {132, 7, false, 5.25f, 5}, {132, 7, true, 5.0f, 5},
        {176, 7, true, 7.0f, 7},     {0, 100, true, 0.0f, 0},   {44, 10, false, 2.5f, 2},
        {44, -10, true, -2.0f, -2},
    };
    for (const Case& c : cases) {
        jxcUVSlider s(dInfo(0, 0, 200, 20, 8, 1, 0), 0, 0);
        s.setMaximum(c.maximum);
        s.setIntegerMode(c.integerMode);
        s.position = c.position;
        EXPECT_FLOAT_EQ(s.getSliderValue(), c.value) << c.position << " of " << c.maximum;
        EXPECT_EQ(s.getValue(), c.whole) << c.position << " of " << c.maximum;
    }
    jxcUVSlider s(dInfo(0, 0, 200, 20, 8, 1, 0), 0, 0);
    s.position = 44;
    EXPECT_FLOAT_EQ(s.getFraction(), 0.25f);
    // The second value takes no part in the fraction, which stays 44 / 176.
    s.setSecondValue(3.5f);
    EXPECT_FLOAT_EQ(s.getSecondValue(), 3.5f);
    EXPECT_FLOAT_EQ(s.getFraction(), 0.25f) << "the minimum is only kept";
}

// The target is fraction * 176 cut to a whole pixel. If the knob is less than one pixel from the
// uncut target it goes one past the cut one: up when it stood below, down when at or above. For
// 0.3 the target is 52.8: from 52 it goes to 53, from 53 to 51, and from 100 plainly to 52.
// Fractions outside 0 to 1 stop at the ends, and NAN gives 0.
TEST_F(sliders, SetFractionStepsOnePixelPastATargetTheKnobIsAlreadyNear) {
    struct Case {
        int32_t before;
        float fraction;
        int32_t after;
    } cases[] = {
        {88, 0.5f, 87},  {10, 0.5f, 88},     {87, 0.5f, 88},     {89, 0.5f, 88},  {52, 0.3f, 53},
        {53, 0.3f, 51},  {0, 0.0f, 0},       {5, 0.0f, 0},       {50, -0.1f, 0},  {50, 1.0f, 176},
        {50, 1.5f, 176}, {176, 0.999f, 174}, {175, 0.996f, 176}, {100, 0.3f, 52}, {50, NAN, 0},
    };
    for (const Case& c : cases) {
        jxcPlasmaSlider s(dInfo(0, 0, 200, 20, 8, 1, 0), 0, 0);
        s.position = c.before;
        s.setFraction(c.fraction);
        EXPECT_EQ(s.position, c.after) << c.before << " to " << c.fraction;
    }
    jxcPlasmaSlider s(dInfo(0, 0, 200, 20, 8, 1, 0), 0, 0);
    // setValue goes by the maximum: 5 of 20 is a quarter of the travel, 44, and 40 of 20 stops at
    // the end, 176.
    s.setMaximum(20);
    s.setValue(5);
    EXPECT_EQ(s.position, 44);
    s.setValue(40);
    EXPECT_EQ(s.position, 176);
}

// Lengths 24 and 20 with the knob's 24 give travels of 0 and -4. The fraction must then be 0
// without a division by the travel, and no call may push the knob off the start.
TEST_F(sliders, ATrackNoLongerThanTheKnobStaysAtZero) {
    for (float length : {24.0f, 20.0f}) {
        jxcUVSlider s(dInfo(0, 0, length, 12, 8, 1, 0), 0, 0);
        ASSERT_LE(s.travel, 0);
        EXPECT_EQ(s.getFraction(), 0.0f) << length;
        EXPECT_EQ(s.getValue(), 0) << length;
        EXPECT_EQ(s.getSliderValue(), 0.0f) << length;
        for (float f : {0.5f, 1.0f, 2.0f}) {
            s.setFraction(f);
            EXPECT_EQ(s.position, 0) << length << " " << f;
        }
        // Pressed far beyond the track and then drawn, so the drag is tried as well as
        // setFraction.
        pointAt(300, 5, 1);
        s.gainedFocus(1, 0);
        s.draw(4);
        EXPECT_EQ(s.position, 0) << length;
        EXPECT_EQ(s.getValue(), 0) << length;
    }
}

// The grab offset is the pointer's distance from the knob's corner: 150 - (100 + 40) = 10 along
// and 55 - 50 = 5 across. Off the knob, the offset along the track becomes half the knob, 24 / 2 =
// 12, so the knob will be centred on the pointer. At y 62 the pointer is level with the knob but
// below its depth, so it counts as a miss.
TEST_F(sliders, APressGrabsTheKnobWhereItIsHitOrByItsMiddle) {
    struct Case {
        const char* what;
        bool vertical;
        int32_t px, py;
        float grabX, grabY;
    } cases[] = {
        // A horizontal slider at (100, 50), 200 x 20, its knob at 40..63.
        {"on the knob", false, 150, 55, 10, 5},
        {"on the knob's first pixel", false, 140, 50, 0, 0},
        {"before the knob", false, 139, 55, 12, 5},
        {"after the knob", false, 164, 55, 12, 5},
        {"below the knob's depth", false, 150, 62, 12, 12},
        // A vertical one at (100, 50), 20 x 200, its knob at 40..63 down.
        {"on the vertical knob", true, 105, 100, 5, 10},
        {"beside the vertical knob", true, 112, 100, 12, 12},
        {"above the vertical knob", true, 105, 89, 5, 12},
    };
    for (const Case& c : cases) {
        jxcPlasmaSlider s(dInfo(100, 50, c.vertical ? 20 : 200, c.vertical ? 200 : 20, 8, 1, 0), -1,
                          0);
        s.position = 40;
        pointAt(c.px, c.py, 1);
        s.gainedFocus(1, 0);
        EXPECT_TRUE(s.dragging) << c.what;
        EXPECT_FLOAT_EQ(s.grabOffset.x, c.grabX) << c.what;
        EXPECT_FLOAT_EQ(s.grabOffset.z, c.grabY) << c.what;
        // The release alone ends the drag, with no draw in between.
        s.lostFocus(1, 0);
        EXPECT_FALSE(s.dragging) << c.what;
    }
}

// What the change callback was last given and how often it was called; kept outside the tests
// because the callback is a plain function with no place for a test's own data.
jxcSlider* heard = nullptr;
int heardTimes = 0;
void hear(jxcSlider* s) {
    heard = s;
    ++heardTimes;
}

// The knob goes to the pointer less the track's start and the grab: 230 - 100 - 10 = 120. It is
// held within 0 to 176, and the pointer is then put back at start + knob + grab, so 600 becomes
// 100 + 176 + 10 = 286. Across the track the pointer returns to 50 + 5 = 55.
TEST_F(sliders, WhileDraggingTheKnobFollowsThePointerWhichStaysOnIt) {
    struct Case {
        const char* what;
        bool vertical;
        int32_t px, py;
        int32_t position;
        int32_t movedX, movedY;
    } cases[] = {
        // Grabbed 10 into the knob and 5 across the track.
        {"along the track", false, 230, 90, 120, 230, 55},
        {"before the start", false, 20, 55, 0, 110, 55},
        {"beyond the end", false, 600, 55, 176, 286, 55},
        {"down the vertical track", true, 300, 180, 120, 105, 180},
        {"above the vertical track", true, 105, 0, 0, 105, 60},
    };
    for (const Case& c : cases) {
        jxcUVSlider s(dInfo(100, 50, c.vertical ? 20 : 200, c.vertical ? 200 : 20, 8, 1, 0), -1, 0);
        s.setChangeCallback(hear);
        s.position = 40;
        // Hits the knob 10 along and 5 across in both orientations, so one set of sums serves the
        // cases.
        pointAt(c.vertical ? 105 : 150, c.vertical ? 100 : 55, 1);
        s.gainedFocus(1, 0);
        // Reset after the press, so that just the calls made by the draw are counted.
        heard = nullptr;
        heardTimes = 0;
        jxtest::clearJournal();
        // Another button than the one that pressed: the drag goes on while some button is held.
        pointAt(c.px, c.py, 2);
        // The pointer is followed in draw; moving it changes nothing until the slider is next
        // drawn.
        s.draw(4);
        EXPECT_EQ(s.position, c.position) << c.what;
        // The pointer is held on the knob and the track's axis.
        EXPECT_EQ(cMousep::getX(), c.movedX) << c.what;
        EXPECT_EQ(cMousep::getY(), c.movedY) << c.what;
        EXPECT_EQ(heard, &s) << c.what;
        EXPECT_EQ(heardTimes, 1) << c.what;
    }

    // Without a button held the drag ends: the knob stays and nobody hears of it.
    jxcPlasmaSlider s(dInfo(100, 50, 200, 20, 8, 1, 0), 0, 0);
    s.setChangeCallback(hear);
    pointAt(110, 55, 1);
    s.gainedFocus(1, 0);
    heardTimes = 0;
    jxtest::clearJournal();
    // The pointer has moved and the button is up before lostFocus is called. The draw has to
    // notice this by itself, or the knob would jump to the new place.
    pointAt(200, 55, 0);
    s.draw(4);
    EXPECT_FALSE(s.dragging);
    EXPECT_EQ(s.position, 0);
    EXPECT_EQ(heardTimes, 0);
    EXPECT_EQ(cMousep::getX(), 200) << "the pointer is left where it is";
    // Nor does a slider that was never pressed follow a held button.
    jxcPlasmaSlider idle(dInfo(100, 50, 200, 20, 8, 1, 0), 0, 0);
    // A button is held over the track, but without gainedFocus there is no drag to follow and the
    // pointer is not moved either.
    pointAt(200, 55, 1);
    idle.draw(4);
    EXPECT_EQ(idle.position, 0);
    EXPECT_EQ(cMousep::getX(), 200);
    EXPECT_EQ(cMousep::getY(), 55);
}

// The knob stands at 100 + 40 = 140, two pixels in from the track's edge. In the front end both
// shapes have a fixed colour; in the running game they take the profile's text colour, where 250,
// 10, 40 reads back as 0xFFFA0A28.
TEST_F(sliders, ThePlasmaSliderIsAnOutlinedTrackWithAFilledKnob) {
    camPlayer profile;
    profile.setTextColour(oxCColour(250, 10, 40, 255));
    // A pointer to a local object; TearDown sets it back to null.
    theJx.profile = &profile;
    struct Case {
        int32_t gameState;
        bool vertical;
        std::vector<jxtest::shapeBox> boxes;
        uint32_t colour;
    } cases[] = {
        {GAME_FRONTEND,
         false,
         {{fence::kOutline, 100, 50, 200, 20, 6}, {fence::kFilled, 140, 52, 25, 10, 6}},
         0xFF7B94F4u},
        {GAME_RUNNING,
         true,
         {{fence::kOutline, 100, 50, 20, 200, 6}, {fence::kFilled, 102, 90, 10, 25, 6}},
         0xFFFA0A28u},
    };
    for (const Case& c : cases) {
        GAME_STATE = c.gameState;
        jxcPlasmaSlider s(dInfo(100, 50, c.vertical ? 20 : 200, c.vertical ? 200 : 20, 8, 1, 0), -1,
                          0);
        s.position = 40;
        s.draw(6);
        EXPECT_EQ(jxtest::overlayBoxes(), c.boxes) << c.gameState;
        for (const fenceShape* shape : jxtest::overlayShapes())
            EXPECT_EQ(jxtest::shapeColour(shape), c.colour) << c.gameState;
        // The next case compares the whole overlay, so this one's shapes have to go first.
        fence::clear();
    }
}

// Three pieces make the track: cap, middle, cap. The knob's middle is drawn before its two caps. A
// knob of 12 has no room for a middle beside the caps, so it is drawn as two halves and the case
// has five shapes instead of six.
TEST_F(sliders, TheTexturedSliderIsDrawnFromTheTexturesPieces) {
    using B = jxtest::shapeBox;
    constexpr int32_t Q = fence::kQuad;
    struct Case {
        const char* what;
        float w, h;
        int32_t knob, position;
        std::vector<B> boxes;
    } cases[] = {
        {"vertical, a knob with a middle",
         12,
         77,
         24,
         26,
         {B{Q, 100, 50, 12, 3, 5}, B{Q, 100, 52, 12, 74, 5}, B{Q, 100, 126, 12, 2, 5},
          B{Q, 101, 85, 10, 7, 5}, B{Q, 101, 77, 10, 8, 5}, B{Q, 101, 92, 10, 8, 5}}},
        {"vertical, a short knob of two caps",
         12,
         77,
         12,
         26,
         {B{Q, 100, 50, 12, 3, 5}, B{Q, 100, 52, 12, 74, 5}, B{Q, 100, 126, 12, 2, 5},
          B{Q, 101, 77, 10, 6, 5}, B{Q, 101, 82, 10, 6, 5}}},
        {"horizontal, a knob with a middle",
         150,
         12,
         24,
         40,
         {B{Q, 100, 50, 3, 12, 5}, B{Q, 102, 50, 147, 12, 5}, B{Q, 249, 50, 2, 12, 5},
          B{Q, 150, 51, 7, 10, 5}, B{Q, 142, 51, 8, 10, 5}, B{Q, 157, 51, 8, 10, 5}}},
        {"horizontal, a short knob",
         150,
         12,
         12,
         40,
         {B{Q, 100, 50, 3, 12, 5}, B{Q, 102, 50, 147, 12, 5}, B{Q, 249, 50, 2, 12, 5},
          B{Q, 142, 51, 6, 10, 5}, B{Q, 147, 51, 6, 10, 5}}},
    };
    for (const Case& c : cases) {
        jxcUVSlider s(dInfo(100, 50, c.w, c.h, 8, 1, 0), -1, c.knob);
        // Set directly, which passes by setFraction and its extra step.
        s.position = c.position;
        s.draw(5);
        EXPECT_EQ(jxtest::overlayBoxes(), c.boxes) << c.what;
        for (const fenceShape* shape : jxtest::overlayShapes()) {
            EXPECT_EQ(shape->texture, 8) << c.what;
            EXPECT_EQ(shape->flags[0], 1) << c.what;
            EXPECT_EQ(jxtest::shapeColour(shape), 0xFF7B94F4u) << c.what;
        }
        fence::clear();
    }

    // The pieces' texels over the texture's edge: the track's caps and middle, then the knob's.
    const float size = float(getSharedTexture(8)->getPixelSize());
    // Stops the test if the texture has no real size, as the texels below are found by multiplying
    // with it.
    ASSERT_GT(size, 1.0f);
    // Each row is left, top, right, bottom in texels. The row's index is the index in the slider's
    // own array, where the knob's middle is the fifth, between its caps.
    const float vertical[6][4] = {{112, 0, 128, 2},   {112, 2, 128, 61},  {112, 61, 128, 63},
                                  {128, 32, 144, 48}, {128, 40, 144, 48}, {128, 48, 144, 64}};
    const float horizontal[6][4] = {{128, 0, 130, 16},  {130, 0, 190, 16},  {190, 0, 192, 16},
                                    {128, 16, 144, 32}, {136, 16, 152, 32}, {144, 16, 166, 32}};
    jxcUVSlider s(dInfo(0, 0, 12, 77, 8, 1, 0), -1, 0);
    // Takes a box of texture fractions back to texels and names the row in the message when one of
    // its four edges is off.
    auto expectTexels = [size](const oxCBox2d& box, const float* t, const char* which, int i) {
        EXPECT_FLOAT_EQ(box.getMin().x * size, t[0]) << which << i;
        EXPECT_FLOAT_EQ(box.getMin().y * size, t[1]) << which << i;
        EXPECT_FLOAT_EQ(box.getMax().x * size, t[2]) << which << i;
        EXPECT_FLOAT_EQ(box.getMax().y * size, t[3]) << which << i;
    };
    // The tables above have six rows each, so they must grow along with kPiecesPerAxis.
    for (int i = 0; i < jxcUVSlider::kPiecesPerAxis; ++i) {
        expectTexels(s.verticalPieces[i], vertical[i], "vertical ", i);
        expectTexels(s.horizontalPieces[i], horizontal[i], "horizontal ", i);
    }
    // The knob's middle piece is drawn with the middle's box.
    s.position = 0;
    s.draw(5);
    // Checked before the fourth shape is read; the default knob of 24 has a middle, so six shapes
    // are due.
    ASSERT_EQ(fence::getShapeCount(), 6);
    // Fourth in drawing order is the knob's middle, though it is fifth in the array of pieces. Its
    // top at texel 40, and not a cap's 32 or 48, shows that the right box was used.
    const oxCBox2d& drawn = jxtest::overlayShapes()[3]->textureBox;
    EXPECT_FLOAT_EQ(drawn.getMin().y * size, 40.0f);
}

TEST(sliderClasses, EachSliderIsMadeByItsName) {
    struct Case {
        const char* name;
        const std::type_info* type;
    } cases[] = {
        {"jxcPlasmaSlider", &typeid(jxcPlasmaSlider)},
        {"jxcUVSlider", &typeid(jxcUVSlider)},
    };
    // Attached before the first object is made, so a report from the making, drawing or destroying
    // of a slider is caught.
    auto* capture = new jxtest::CaptureSink;
    poCArchive::poErr.addSink(capture, true);
    for (const Case& c : cases) {
        std::unique_ptr<poCPersistence> made(
            poNDynCreate::poCAbstractFactory::createObject(c.name));
        ASSERT_NE(made, nullptr) << c.name;
        const poCPersistence& object = *made;
        EXPECT_EQ(typeid(object), *c.type) << c.name;
        auto* slider = dynamic_cast<jxcSlider*>(made.get());
        ASSERT_NE(slider, nullptr) << c.name;
        EXPECT_EQ(slider->kind, 0) << c.name << ": the archive gives the kind";
        EXPECT_EQ(slider->getValue(), 0) << c.name;
        // With no layout or texture set up by a constructor, the draw must still come through.
        slider->draw(4);
        fence::clear();
    }
    EXPECT_NE(poNDynCreate::poCAbstractFactory::find("jxcSlider"), nullptr);
    // The base class is known by name but cannot be made, so the factory answers null.
    EXPECT_EQ(poNDynCreate::poCAbstractFactory::createObject("jxcSlider"), nullptr);
    // Copied before the next block, so that what the factory's objects reported stays apart from
    // what a slider built directly reports.
    const std::vector<std::string> lines = capture->lines;
    { jxcUVSlider outside; }
    // Just the lines added since the copy. Building a slider by its default constructor outside
    // the factory is reported once, while the same classes made by name report nothing.
    const std::vector<std::string> outsideLines(capture->lines.begin() + lines.size(),
                                                capture->lines.end());
    poCArchive::poErr.removeSink(capture);
    EXPECT_TRUE(lines.empty());
    ASSERT_EQ(outsideLines.size(), 1u);
}

} // namespace
