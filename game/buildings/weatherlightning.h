// The weather centres' lightning as the frame's render pass draws it. A centre's update makes
// its storm's triangles (the game's random draws come in the update, drawn or not, so that every
// machine draws the same numbers) and keeps them here, in place of what it kept before; the
// render pass draws what the last updates kept, each run of triangles in one batch under the
// lightning's material. Nothing of it is saved: it is what the last update drew.
#pragma once

#include "oxcolour.h"
#include "oxvertex.h"

#include <vector>

// Triangles (three vertices each) drawn under the lightning's material in one colour.
struct lightningRun {
    oxCColour colour;
    std::vector<oxCVertex> vertices;
};

namespace weatherLightning {
// The runs of the owner (a weather centre) in place of those it kept before.
void keep(const void* owner, std::vector<lightningRun> runs);
// The owner's runs forgotten: its strike ended, or it goes.
void forget(const void* owner);
// Everything forgotten: the level's clean-up.
void clear();
// What the owner keeps; null when nothing.
const std::vector<lightningRun>* keptBy(const void* owner);
// The number of owners that keep something.
int ownerCount();
} // namespace weatherLightning

// Once per frame from the render pass, after the scene: every kept run drawn, the lightning's
// material selected in the run's colour and the run's triangles in a batch of their own.
void drawWeatherLightning();
