// The sliders: jxcSlider holds the knob's place along its track, its value and the dragging by
// the pointer; jxcPlasmaSlider draws it as an outlined track with a filled knob, jxcUVSlider from
// the pieces of GUI texture 8 (the options screens' volumes and speeds, the scrollable list's
// bar).
#pragma once

#include "gui/componant.h"

#include <cstdint>

class jxcSlider : public jxComponant {
  public:
    // Called every frame of a drag, after the knob moved.
    using changeCallbackType = void (*)(jxcSlider*);

    static constexpr int32_t kDefaultKnob = 24;
    // How far across the track a press still lands on the knob.
    static constexpr int32_t kKnobDepth = 12;

    ~jxcSlider() override = default;

    // The drag step only: the classes below draw the track and the knob.
    void draw(int32_t layer) override;
    // Starts a drag (a press on the track grabs the knob by its middle).
    void gainedFocus(int32_t kind, int32_t arg) override;
    void lostFocus(int32_t kind, int32_t arg) override;
    // The value's whole part.
    int32_t getValue() override;
    // setFraction (value / maximum).
    void setValue(int32_t value) override;

    // The knob's place along the travel, 0..1; 0 for a track no longer than the knob.
    float getFraction() const;
    // Below 0 (or not a number) the start, 1 or more the end; a knob already within a pixel of
    // the place steps one pixel past it. A track no longer than the knob keeps it at 0.
    void setFraction(float fraction);
    // fraction x maximum, truncated in integer mode.
    float getSliderValue() const;
    void setMaximum(float value) { maximum = value; }
    float getMaximum() const { return maximum; }
    void setSecondValue(float value) { minimum = value; }
    float getSecondValue() const { return minimum; }
    void setIntegerMode(bool on) { integerMode = on; }
    void setChangeCallback(changeCallbackType callback) { changeCallback = callback; }
    // The travel stays as it was.
    void setKnobSize(int32_t pixels) { knobSize = pixels; }

    bool integerMode = false;
    float maximum = 100.0f;
    float minimum = 0.0f;
    int32_t position = 0;
    int32_t travel = 0;
    bool dragging = false;
    bool vertical = false;
    objpos grabOffset;
    changeCallbackType changeCallback = nullptr;
    int32_t knobSize = kDefaultKnob;

  protected:
    // Orientation -1: vertical when taller than wide; 0 horizontal; otherwise vertical. A knob
    // size of 0 takes the default.
    jxcSlider(const dInfo& layout, int32_t orientation, int32_t knobSize);
    // Only for reading archives: reports otherwise.
    jxcSlider();

    // While a button is held the knob follows the pointer, which is held on the knob and the
    // track's axis; the callback then hears of it. Without a button the drag ends.
    void dragStep();
    // The front end's blue, or the profile's text colour in the game.
    static oxCColour knobColour();
};

class jxcPlasmaSlider : public jxcSlider {
  public:
    jxcPlasmaSlider(const dInfo& layout, int32_t orientation, int32_t knobSize);
    jxcPlasmaSlider() = default;

    // The track's outline and the filled knob.
    void draw(int32_t layer) override;
};

class jxcUVSlider : public jxcPlasmaSlider {
  public:
    // The pieces of GUI texture 8: the track's two caps and middle, the knob's.
    enum : int32_t {
        kTrackStart,
        kTrackMiddle,
        kTrackEnd,
        kKnobStart,
        kKnobMiddle,
        kKnobEnd,
        kPiecesPerAxis
    };
    static constexpr int32_t kTexture = 8;

    jxcUVSlider(const dInfo& layout, int32_t orientation, int32_t knobSize);
    jxcUVSlider();

    // The track and the knob from the texture's pieces.
    void draw(int32_t layer) override;

    oxCBox2d verticalPieces[kPiecesPerAxis];
    oxCBox2d horizontalPieces[kPiecesPerAxis];

  private:
    void takePieces();
};
