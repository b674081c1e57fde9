// textWriter: the object through which the interface measures and writes texts in one of the
// five bitmap fonts. One writer per font (FONT8 .. FONT32), each static. A writer holds a
// position and a centre flag, cuts a text to a maximum width, centres it, and queues it with the
// render front end, from which the 2-D overlay draws it. It also knows the widest and tallest
// glyph of its font, which the interface uses for line spacing.
#pragma once

#include "oxcolour.h"
#include "world/objpos.h"

#include <cstdint>

struct textColours;

class textWriter {
  public:
    // Texts are written from a buffer of this size (127 characters).
    static constexpr int kMaxText = 128;

    explicit textWriter(int32_t fontSlot);

    // The writer of a font id 0..4; null for other ids.
    static textWriter* forFont(int32_t font);

    int32_t getFont() const { return fontSlot; }
    void setPosition(const objpos& p) { position = p; }
    float getX() const { return position.x; }
    float getY() const { return position.y; }
    float getZ() const { return position.z; }
    void setX(float v) { position.x = v; }
    void setY(float v) { position.y = v; }
    void setZ(float v) { position.z = v; }
    void setCentred(uint8_t flag) { centred = flag; }
    // The flag becomes (flag != 1); the new value.
    bool toggleCentred();

    float getTextWidth(const char* text) const;
    float getTextHeight(const char* text) const;
    float getCharWidth(char c) const;
    float getCharHeight(char c) const;
    // Measures every character 33..127 for the widest and the tallest glyph.
    void refreshMetrics();
    // 8 until measured.
    float getMaxCharWidth() const { return maxCharWidth != 0.0f ? maxCharWidth : 8.0f; }
    float getLineHeight() const { return maxCharHeight != 0.0f ? maxCharHeight : 8.0f; }
    int32_t getWidestChar() const { return widestChar; }
    int32_t getTallestChar() const { return tallestChar; }

    // Queues the text (cut to 127 characters, then, unless maxWidth is -1, to maxWidth or the
    // screen width for 0); a centred writer first moves its own x by (maxWidth - width) / 2.
    void write(const textColours& colours, const char* text, int32_t mode, float maxWidth,
               int16_t layer);

  private:
    int32_t fontSlot;
    objpos position;
    int32_t widestChar = 0;
    int32_t tallestChar = 0;
    float maxCharWidth = 0.0f;
    float maxCharHeight = 0.0f;
    uint8_t centred = 0;
};

// The static colours that accompany the writers.
extern const oxCColour textBlack;
extern const oxCColour textWhite;
