// oxCColour: one 32-bit ARGB word (blue in the low byte, alpha in the top byte), passed by
// value through every library; every int-taking operation clamps channels to 0..255. Plus the
// free functions that combine two colours.
#pragma once

#include <cstdint>

class oxCColour {
  public:
    oxCColour() : word(0xFFFFFFFFu) {}
    oxCColour(int red, int green, int blue, int alpha) { setRGBA(red, green, blue, alpha); }
    oxCColour(uint32_t argb) : word(argb) {}
    oxCColour(const oxCColour& other) = default;

    int getRed() const { return int((word >> 16) & 0xFF); }
    int getGreen() const { return int((word >> 8) & 0xFF); }
    int getBlue() const { return int(word & 0xFF); }
    int getAlpha() const { return int(word >> 24); }

    void setRed(int v) { setChannel(16, v); }
    void setGreen(int v) { setChannel(8, v); }
    void setBlue(int v) { setChannel(0, v); }
    void setAlpha(int v) { setChannel(24, v); }

    void setRGBA(int red, int green, int blue, int alpha) {
        word = (uint32_t(clamp(alpha)) << 24) | (uint32_t(clamp(red)) << 16) |
               (uint32_t(clamp(green)) << 8) | uint32_t(clamp(blue));
    }
    void setRGBA(uint32_t argb) { word = argb; }
    uint32_t getARGB() const { return word; }

    // (red + green + blue) / 3; alpha not counted.
    int getIntensity() const { return (getRed() + getGreen() + getBlue()) / 3; }

    oxCColour& operator=(const oxCColour& other) = default;
    oxCColour& operator=(uint32_t argb) {
        word = argb;
        return *this;
    }
    bool operator==(const oxCColour& other) const { return word == other.word; }
    bool operator!=(const oxCColour& other) const { return word != other.word; }

    // An opaque colour from three draws of the 15-bit generator (red from the second draw,
    // green from the first, blue from the third).
    static oxCColour random();

    static int clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

  private:
    void setChannel(int shift, int v) {
        word = (word & ~(0xFFu << shift)) | (uint32_t(clamp(v)) << shift);
    }

    uint32_t word;
};

// b laid over a by b's alpha; alpha of the result 255.
oxCColour blend(const oxCColour& a, const oxCColour& b);
// Channel means, rounded down.
oxCColour average(const oxCColour& a, const oxCColour& b);
// k = trunc(t * 255); (k*b + a*(255-k)) / 255 per channel, clamped (t outside 0..1 extrapolates).
oxCColour interpolate(const oxCColour& a, const oxCColour& b, float t);
// Channel product / 255.
oxCColour tint(const oxCColour& a, const oxCColour& b);
// Channel sum capped at 255.
oxCColour add(const oxCColour& a, const oxCColour& b);
