// The static texts: jxcText places one text inside its layout box with one of four alignments
// (the box shrinks to the text, so a text laid out again keeps its centre); jxcTextTest draws it
// in its style's colour, jxcTextBloo in the front end's blue.
#pragma once

#include "gui/componant.h"

#include <cstdint>

class jxcText : public jxComponant {
  public:
    // Alignments.
    enum : int32_t { kNone = 0, kCentredX = 1, kCentredY = 2, kCentred = 3 };
    static constexpr int kMaxCopy = 255;

    // With copy set the text is copied (cut to 255 characters; a null text copies one space),
    // otherwise the caller's pointer is kept.
    jxcText(const dInfo& layout, const char* text, const textStyleParams& style, int32_t alignment,
            bool copy);
    // Only for reading archives: reports otherwise.
    jxcText();
    ~jxcText() override;

    // Measures the text and moves the box by the alignment's offsets; the screens call it again
    // after changing the text.
    void layout();
    // Takes a copy of the text (cut to 255 characters; null gives one space) in place of the
    // present one; the box stays where it is (for texts placed by their left edge).
    void setText(const char* newText);
    void setColour(oxCColour argb) override;
    void prepareText() override;
    // Never hit while locked.
    bool hitTest(const objpos& point) override;

    textStyle* style = nullptr;
    objpos alignOffset;
    int32_t alignment = kNone;
    const char* text = nullptr;
    char buffer[kMaxCopy + 1] = {};
    bool ownsCopy = false;

  protected:
    // The text at the layout position one layer above, at alpha 50 while disabled.
    void drawText(int32_t layer);
};

class jxcTextTest : public jxcText {
  public:
    // An interactive flag of 0 makes the text inactive (no hit test, no sounds).
    jxcTextTest(const dInfo& layout, const char* text, const textStyleParams& style,
                int32_t interactive, int32_t alignment, bool copy);
    jxcTextTest() = default;

    void draw(int32_t layer) override { drawText(layer); }
};

class jxcTextBloo : public jxcText {
  public:
    jxcTextBloo(const dInfo& layout, const char* text, const textStyleParams& style,
                int32_t interactive, int32_t alignment, bool copy);
    jxcTextBloo() = default;

    void draw(int32_t layer) override { drawText(layer); }
};
