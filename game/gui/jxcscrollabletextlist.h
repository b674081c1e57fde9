// The scrollable text list: as many lines of a long list as fit in its box, with a vertical
// textured slider and two arrow buttons on its right edge (the save-game, profile,
// game-selection and help screens). It owns the list, the slider and the arrows, which belong
// to no menu.
#pragma once

#include "gui/componant.h"

#include <cstdint>

class jxcTextList;
class jxcToggleButtonUV;
class jxcUVSlider;

class jxcScrollableTextList : public jxComponant {
  public:
    // The arrows' and the slider's width along the right edge.
    static constexpr int32_t kBarWidth = 12;
    // The lines' inset from the box's top left corner.
    static constexpr int32_t kInset = 4;
    // Layout ids of the list and the slider.
    static constexpr int16_t kListId = 26;
    static constexpr int16_t kSliderId = 8;

    // The lines (null-terminated, not owned) in the style; the slider's knob of the default size.
    jxcScrollableTextList(const dInfo& layout, const char* const* lines,
                          const textStyleParams& style, bool highlight);
    // Empty, without highlighting, with the slider's knob of that size.
    jxcScrollableTextList(const dInfo& layout, const textStyleParams& style, int32_t knobSize);
    // Only for reading archives (it has no parts and draws nothing): reports otherwise.
    jxcScrollableTextList();
    ~jxcScrollableTextList() override;

    // Moves the parts onto the box, shows the lines that fit from the slider's place and, when
    // not all fit, the arrows and the slider.
    void draw(int32_t layer) override;
    // A press on the slider starts its drag, on the list focuses it, on an arrow scrolls by a
    // line (nothing when every line fits).
    void gainedFocus(int32_t kind, int32_t arg) override;
    // A release on the slider ends its drag, on the list selects the line under the pointer.
    void lostFocus(int32_t kind, int32_t arg) override;
    void setColour(oxCColour argb) override;
    void drawHover(int32_t layer) override;
    // The list's selected line.
    int32_t getValue() override;
    // Selects the line; 0 leaves the selection as it is.
    void setValue(int32_t index) override;

    // Appends (the list drops its first line beyond 81); the slider's range becomes 0..the line
    // count. False without a list.
    bool addLine(const char* text);
    // The same, leaving the slider alone.
    bool addLineQuiet(const char* text);
    void setKnobSize(int32_t pixels);
    void setSelectionColour(oxCColour colour);

    // How many lines fit in the box (every line while the line height is 0).
    int32_t visibleLines() const;
    // The first line shown: the slider's place over the lines that do not fit.
    int32_t firstShown() const;

    oxCBox2d upBox;
    oxCBox2d downBox;
    jxcTextList* list = nullptr;
    jxcUVSlider* slider = nullptr;
    jxcToggleButtonUV* upButton = nullptr;
    jxcToggleButtonUV* downButton = nullptr;
    oxCColour selectionColour{0xFFFFFFFFu};

  private:
    void build(const char* const* lines, const textStyleParams& style, bool highlight,
               int32_t knobSize);
    // The slider's fraction moved by one line of those that do not fit.
    void scroll(int32_t lines);
};
