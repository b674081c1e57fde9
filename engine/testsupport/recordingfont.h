// The recording context's fonts. Without image decoding a font has no glyphs: it measures 0
// and its prints are only logged, as the driver's font does without its font file. Tests of text
// layout give it glyph metrics of their own (setGlyphs).
#pragma once

#include "oxfont.h"

#include <string>

namespace oxtest {

class RecordingContext;

class RecordingFont final : public oxCFont {
  public:
    RecordingFont(RecordingContext* context, const oxCName& name);
    ~RecordingFont();

    const std::string& label() const { return log_label; }
    const std::string& fileName() const { return file_name; }
    int cellWidth() const { return cell_width; }
    int cellHeight() const { return cell_height; }
    bool proportional() const { return proportional_on; }
    const oxCColour& textColour() const { return text_colour; }
    bool shadow() const { return shadow_on; }
    const oxCColour& shadowColour() const { return shadow_colour; }
    const oxCColour& thirdColour() const { return third_colour; }

    // Every glyph advances `width` and the font's line is `height` tall (a text measures the sum
    // of its glyphs' advances); one character may then be given an advance and a height of its
    // own. A width of 0 takes the glyphs away again.
    void setGlyphs(int width, int height);
    void setGlyph(unsigned char character, int width, int height);

    bool load(const char* fileName, int cellWidth, int cellHeight, bool proportional) override;
    void setTextColour(uint8_t flag, const oxCColour& colour) override;
    void setShadow(bool on, const oxCColour& colour) override;
    void setThird(uint8_t flag, const oxCColour& colour) override;
    void printWide(int x, int y, const uint16_t* text) override;
    void print(int x, int y, const char* text) override;
    void getTextSizeWide(const uint16_t* text, int* width, int* height) override;
    void getTextSize(const char* text, int* width, int* height) override;
    void getCharSizeWide(uint16_t character, int* width, int* height) override;
    void getCharSize(char character, int* width, int* height) override;
    void prepare() override;

  private:
    RecordingContext& rc() const;

    std::string log_label;
    std::string file_name;
    int cell_width = 0, cell_height = 0;
    bool proportional_on = false;
    uint8_t text_flag = 0, third_flag = 0;
    oxCColour text_colour{255, 255, 255, 255};
    bool shadow_on = false;
    oxCColour shadow_colour{0, 0, 0, 255};
    oxCColour third_colour{0, 0, 0, 255};
    int glyph_width[256] = {};
    int glyph_height[256] = {};
    int line_height = 0;
};

} // namespace oxtest
