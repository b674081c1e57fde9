// The team textures: the neutral player's is blank, every other number shows as many rays as the
// number, light on a transparent ground; the build stages all nine under their file names.
#include "fxteam.h"
#include "tgareader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Opaque runs met walking once round the circle of radius r about the centre.
int raysAt(const TgPicture& p, double r) {
    const double centre = (p.width - 1) / 2.0;
    int runs = 0;
    bool previous = false, first = false;
    for (int step = 0; step < 720; ++step) {
        const double a = 2.0 * 3.14159265358979323846 * step / 720.0;
        const int x = int(std::lround(centre + r * std::sin(a)));
        const int y = int(std::lround(centre - r * std::cos(a)));
        const bool on = p.at(x, y)[3] == 255;
        if (step == 0)
            first = on;
        else if (on && !previous)
            ++runs;
        previous = on;
    }
    // A run across the starting point is counted once.
    return runs + (first && !previous ? 1 : 0);
}

TEST(TeamTextures, TheNeutralOneIsBlankAndTheOthersShowTheirNumberOfRays) {
    const TgPicture blank = fxTeamEmblem(64, 0);
    for (size_t i = 3; i < blank.rgba.size(); i += 4)
        ASSERT_EQ(blank.rgba[i], 0);
    for (int n = 1; n <= 8; ++n) {
        const TgPicture p = fxTeamEmblem(64, n);
        EXPECT_EQ(raysAt(p, 64 * 0.2), n) << n;
        EXPECT_EQ(p.at(0, 0)[3], 0) << n;                // transparent corner
        EXPECT_EQ(p.at(32, int(64 * 0.1))[3], 255) << n; // the ring (and the first ray) on top
        EXPECT_EQ(p.at(32, int(64 * 0.1))[0], 230) << n;
    }
}

TEST(TeamTextures, TheBuildStagesTheNineFiles) {
    const char* const names[] = {"blank_.tga", "mc_.tga",    "tg_.tga",
                                 "teamc_.tga", "teamd_.tga", "teame_.tga",
                                 "teamf_.tga", "teamg_.tga", "teamh_.tga"};
    const auto textures = fxTeamTextures();
    ASSERT_EQ(textures.size(), 9u);
    for (size_t n = 0; n < 9; ++n) {
        EXPECT_EQ(textures[n].name, names[n]);
        TestImage img;
        std::string error;
        const std::string path =
            std::string(JX_STAGE_DIR) + "/GfxData/Fx/oxTexture/" + textures[n].name;
        ASSERT_TRUE(readTestTga(path, img, error)) << error;
        EXPECT_EQ(img.rgba, textures[n].picture.rgba) << names[n];
    }
}

} // namespace
