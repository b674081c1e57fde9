// The recording context's fonts. Without image decoding a font has no glyphs: it measures 0
// and its prints are only logged, as the driver's font does without its font file.
#pragma once

#include "oxfont.h"

#include <string>

namespace oxtest {

class RecordingContext;

class RecordingFont final : public oxCFont {
public:
    RecordingFont(RecordingContext* context, const oxCName& name);
    ~RecordingFont();

    const std::string& label() const { return label_; }
    const std::string& fileName() const { return fileName_; }
    int cellWidth() const { return cellWidth_; }
    int cellHeight() const { return cellHeight_; }
    bool proportional() const { return proportional_; }
    const oxCColour& textColour() const { return textColour_; }
    bool shadow() const { return shadow_; }
    const oxCColour& shadowColour() const { return shadowColour_; }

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

    std::string label_;
    std::string fileName_;
    int cellWidth_ = 0, cellHeight_ = 0;
    bool proportional_ = false;
    uint8_t textFlag_ = 0, thirdFlag_ = 0;
    oxCColour textColour_{255, 255, 255, 255};
    bool shadow_ = false;
    oxCColour shadowColour_{0, 0, 0, 255};
    oxCColour thirdColour_{0, 0, 0, 255};
};

} // namespace oxtest
