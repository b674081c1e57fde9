// The progress bars: a two-colour bar over the layout box showing a float the caller owns
// against a maximum (health, shields and build progress in the in-game panels); jxcProgressAuto
// also reads its maximum through a pointer every frame.
#pragma once

#include "gui/componant.h"

#include <cstdint>

class jxcProgress : public jxComponant {
  public:
    // barFlags.
    enum : uint32_t { kVertical = 1, kReversed = 2 };

    ~jxcProgress() override = default;

    // The shown value: the smaller of the maximum and the bound float (0 without one).
    float getShownValue() const;
    // The filled part's length along the bar; 0 while the maximum is not above 0, and never
    // below 0.
    float getBarLength() const;
    // Vertical when at least as tall as wide; the length is the longer side.
    void updateOrientation();
    void setMaximum(float value) { maximum = value; }
    float getMaximum() const { return maximum; }
    // The in-game panels call it every frame; it has nothing to do.
    void update() {}

    const char* caption = nullptr;
    float* value = nullptr;
    float maximum = 0.0f;
    float length = 0.0f;
    uint32_t barFlags = 0;
    // Red in the low byte: red 229, green 69, blue 19 and red 164, green 39, blue 6.
    int32_t fillColour = 0x1345E5;
    int32_t emptyColour = 0x0627A4;

  protected:
    // Sets the bound float to 0; flags bit 0 fills the bar from its far end.
    jxcProgress(const dInfo& layout, const char* caption, float maximum, float* value,
                uint32_t flags);
    // Only for reading archives: reports otherwise.
    jxcProgress();

    // The whole box in the fill colour, the part beyond the value in the empty colour.
    void drawBar(int32_t layer);
};

class jxcProgressTest : public jxcProgress {
  public:
    jxcProgressTest(const dInfo& layout, const char* caption, float maximum, float* value,
                    uint32_t flags);
    jxcProgressTest() = default;

    void draw(int32_t layer) override;
};

class jxcProgressAuto : public jxcProgress {
  public:
    // The maximum starts at 0 and is read from the source at every draw.
    jxcProgressAuto(const dInfo& layout, const char* caption, float* value, float* maximumSource,
                    uint32_t flags);
    jxcProgressAuto() = default;

    void draw(int32_t layer) override;

    float* maximumSource = nullptr;
};
