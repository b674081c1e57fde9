// The profiler display prints the sections worth showing, busiest first, through a render
// context's font 0, and closes the profiler's frame in any case.
#include "oxprofile.h"
#include "oxprofiledraw.h"
#include "recordingcontext.h"
#include "recordingfont.h"

#include <gtest/gtest.h>

namespace {

class ProfileDraw : public testing::Test {
  protected:
    void SetUp() override {
        for (oxProfileStats& s : oxProfileData)
            s = oxProfileStats();
    }
    void TearDown() override { SetUp(); }

    oxtest::RecordingContext ctx;
};

TEST_F(ProfileDraw, PrintsBusySectionsFirstAndSectionsWithManyCalls) {
    auto* font = static_cast<oxtest::RecordingFont*>(ctx.createFont("small"));
    font->setShadow(true, oxCColour(255, 0, 0, 255));
    // Shares far above 1 % whatever the frame's length: the ticks dwarf any real frame.
    oxProfileData[2].ticks = 1'000'000'000'000'000'000ull;
    oxProfileData[5].ticks = 2'000'000'000'000'000'000ull;
    oxProfileData[7].counter[0] = 150; // idle, but called often
    oxProfileData[7].counter[1] = 7;
    oxProfileData[3].counter[0] = 99; // idle and called rarely: not shown
    ctx.log().clear();

    oxProfileDraw(&ctx);

    EXPECT_FALSE(font->shadow()) << "the shadow is switched off";
    EXPECT_EQ(font->shadowColour(), oxCColour(0, 0, 0, 255));
    const auto prints = ctx.log().all("print");
    ASSERT_EQ(prints.size(), 12u) << ctx.log().dump();
    EXPECT_EQ(prints[0]->args, "0,130,physics ");
    EXPECT_EQ(prints[4]->args, "0,142,sceneUpdate ");
    EXPECT_EQ(prints[8]->args, "0,154,nodeiter ");
    EXPECT_EQ(prints[9]->args, "96,154,= 0.000");
    EXPECT_EQ(prints[10]->args, "144,154,=       7 --hits");
    EXPECT_EQ(prints[11]->args, "240,154,=     150 ");
    for (const auto* p : prints)
        EXPECT_EQ(p->font, font) << "printed with font 0";

    // The counters moved into the last frame's values; the ticks were used up.
    EXPECT_EQ(oxProfileData[7].lastCounter[0], 150);
    EXPECT_EQ(oxProfileData[7].counter[0], 0);
    EXPECT_EQ(oxProfileData[5].ticks, 0u);
    EXPECT_GT(oxProfileData[5].percent, oxProfileData[2].percent);
}

TEST_F(ProfileDraw, WithoutFontZeroOnlyTheFrameIsClosed) {
    oxProfileData[4].counter[0] = 500;
    oxProfileDraw(&ctx);
    EXPECT_EQ(ctx.log().count("print"), 0u);
    EXPECT_EQ(oxProfileData[4].lastCounter[0], 500);
    oxProfileDraw(nullptr);
    EXPECT_EQ(oxProfileData[4].lastCounter[0], 0);
}

} // namespace
