// The sky, weather and trail textures: the names the scenes and the game use, square powers of
// two, the sky on the upper half of the walls (going on below the horizon, which the filter
// reads) with walls that meet without a seam, and particles and trails that fade to clear.
#include "fxsky.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

std::map<std::string, TgPicture> skyTextures() {
    std::map<std::string, TgPicture> out;
    for (FxTexture& t : fxSkyTextures())
        out[t.name] = t.picture;
    return out;
}

int alphaAt(const TgPicture& p, int x, int y) {
    return p.at(x, y)[3];
}

TEST(FxSky, EveryTextureIsThereAsASquarePowerOfTwo) {
    const auto all = skyTextures();
    for (const char* name : {"skyfront.tga", "skyback.tga", "skyleft.tga", "skyright.tga",
                             "skytop.tga", "weatherdrop.tga", "tanktracks.tga", "ripples.tga",
                             "vapourtrail.tga", "routelight.tga"}) {
        ASSERT_EQ(all.count(name), 1u) << name;
        const TgPicture& p = all.at(name);
        EXPECT_EQ(p.width, p.height) << name;
        EXPECT_EQ(p.width & (p.width - 1), 0) << name;
        EXPECT_GE(p.width, 16) << name;
    }
}

TEST(FxSky, WallsHoldTheSkyAboveTheHorizonAndMeetWithoutASeam) {
    const auto all = skyTextures();
    const TgPicture& wall = all.at("skyfront.tga");
    const int side = wall.width;
    const uint8_t* zenith = wall.at(side / 2, 0);
    const uint8_t* horizon = wall.at(side / 2, side / 2 - 1);
    EXPECT_GT(zenith[2], zenith[0] + 60) << "deep blue at the top";
    EXPECT_GT(horizon[0], zenith[0] + 60) << "pale at the horizon";
    // The faces end at the horizon, where the filter also reads the row below it: the sky
    // goes on there, so that no line shows along the horizon.
    EXPECT_EQ(std::memcmp(wall.at(side / 2, side / 2), horizon, 4), 0);
    for (int y = 0; y < side; ++y) {
        EXPECT_EQ(alphaAt(wall, 0, y), 255);
        EXPECT_EQ(std::memcmp(wall.at(0, y), wall.at(side - 1, y), 4), 0) << "row " << y;
    }
    for (const char* other : {"skyback.tga", "skyleft.tga", "skyright.tga"})
        EXPECT_EQ(all.at(other).rgba, wall.rgba) << other;
    // The top meets the walls' top rows at its edges.
    const TgPicture& top = all.at("skytop.tga");
    ASSERT_EQ(top.width, side);
    for (int x = 0; x < side; x += 7)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(top.at(x, 0)[k], wall.at(x, 0)[k], 2) << x;
}

TEST(FxSky, ParticlesAndTrailsFadeToClear) {
    const auto all = skyTextures();
    const TgPicture& drop = all.at("weatherdrop.tga");
    EXPECT_EQ(alphaAt(drop, 0, 0), 0);
    EXPECT_GT(alphaAt(drop, drop.width / 2, drop.height / 2), 200);
    const TgPicture& vapour = all.at("vapourtrail.tga");
    EXPECT_LT(alphaAt(vapour, 0, 10), 10) << "clear at the edges across u";
    EXPECT_GT(alphaAt(vapour, vapour.width / 2, 10), 150);
    const TgPicture& tracks = all.at("tanktracks.tga");
    EXPECT_EQ(alphaAt(tracks, tracks.width / 2, 3), 0) << "clear between the treads";
    EXPECT_GT(alphaAt(tracks, tracks.width / 5, 3), 100);
    const TgPicture& ripples = all.at("ripples.tga");
    EXPECT_EQ(alphaAt(ripples, 0, 0), 0);
    // A route light glows cyan round a pale heart and is clear at its corners.
    const TgPicture& light = all.at("routelight.tga");
    const uint8_t* heart = light.at(light.width / 2, light.height / 2);
    EXPECT_GT(heart[3], 200);
    EXPECT_GT(heart[0], 200) << "pale at the heart";
    const uint8_t* rim = light.at(light.width / 4, light.height / 2);
    EXPECT_GT(rim[2], rim[0] + 60) << "cyan towards the rim";
    EXPECT_GT(rim[1], rim[0] + 60);
    EXPECT_EQ(alphaAt(light, 0, 0), 0);
}

} // namespace
