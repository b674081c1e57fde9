// jxcAutoScrollTextList: the rolling list of the credits screen. It scrolls its lines (texts in
// five styles, and pictures) upwards through its box at one pixel every two frames until the
// last line has left the top, and then reports that it has finished.
#pragma once

#include "gui/componant.h"

#include "oxcolour.h"
#include "oxlist.h"

#include <cstdint>

class jxcTexImage;

// One line of the credits, built and kept by the credits screen. A line with an image is a
// picture line (its text, style and colour are not used).
struct creditLine {
    const char* text = nullptr;
    // Which of the list's styles; a number outside 0..4 takes style 0.
    int32_t style = 0;
    oxCColour colour;
    jxcTexImage* image = nullptr;
};

class jxcAutoScrollTextList : public jxComponant {
  public:
    static constexpr int kStyles = 5;
    // The style whose line height sets the list's.
    static constexpr int kMeasuredStyle = 2;
    // Texts are written on this layer, above every dialog.
    static constexpr int16_t kTextLayer = 1014;
    // Pictures are this tall in their texture (11), and the screen this big.
    static constexpr int32_t kPictureSize = 128;
    static constexpr float kScreenWidth = 640.0f;
    static constexpr float kScreenHeight = 480.0f;

    // The five styles come from the credits screen's records.
    jxcAutoScrollTextList(const dInfo& layout, const textStyleParams (&styleRecords)[kStyles]);
    // Only for reading archives: reports otherwise.
    jxcAutoScrollTextList();
    ~jxcAutoScrollTextList() override;

    // The lines from the top line down while they start inside the box, then one frame of the
    // scroll. Nothing once finished.
    void draw(int32_t layer) override;
    void setColour(oxCColour) override {}
    void lostFocus(int32_t, int32_t) override {}
    void gainedFocus(int32_t, int32_t) override {}
    // The line stays the caller's.
    void addLine(creditLine* line) { lines.add(line); }
    // Null for numbers outside 0..4.
    textStyle* getStyle(int32_t index) const;
    bool isFinished() const { return topLine == -1; }

    oxCList<creditLine*> lines;
    int32_t topLine = 0;
    textStyle* styles[kStyles] = {};
    float lineHeight = 8.0f;
    float boxHeight = 0.0f;
    int32_t visibleLines = 0;
    int32_t framesPerPixel = 2;
    float frameCount = 0.0f;
    int32_t scrollOffset = 0;

  private:
    // The line's style (style 0 for a number outside 0..4).
    textStyle& styleOf(const creditLine& line) const;
    // How tall the line stands in the list.
    float heightOf(const creditLine& line) const;
    void drawText(const creditLine& line, float row);
    // The part of the picture on the screen, cut at its top or bottom edge.
    void drawPicture(const creditLine& line, float row, int32_t layer);
};
