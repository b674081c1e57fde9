// The shadow generator's shared sun light.
#include <gtest/gtest.h>

#include "oxshadow.h"

namespace {

TEST(ShadowSunLight, SetGetAndForget) {
    EXPECT_EQ(oxCShadow::getSunLight(), nullptr);
    int stand_in = 0;
    auto* light = reinterpret_cast<oxCLight*>(&stand_in); // never dereferenced
    oxCShadow::setSunLight(light);
    EXPECT_EQ(oxCShadow::getSunLight(), light);
    oxCShadow::setSunLight(nullptr);
    EXPECT_EQ(oxCShadow::getSunLight(), nullptr);
}

} // namespace
