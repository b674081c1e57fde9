// The combo box: a text list that shows its selected line in an outlined box with a drop-down
// arrow; a click opens the whole list below it, a click on a line selects it and closes the list
// (the options screens' choices such as display modes).
#pragma once

#include "gui/jxctextlist.h"

#include <cstdint>

class jxcComboBox : public jxcTextList {
  public:
    // The arrow's piece of GUI texture 8.
    static constexpr int32_t kTexture = 8;
    // The text's alpha while locked.
    static constexpr int kLockedAlpha = 150;

    // Prepares the glyphs of every line; only a box of more than one line opens.
    jxcComboBox(const dInfo& layout, const char* const* lines, const textStyleParams& style,
                bool highlight);
    // Only for reading archives: reports otherwise.
    jxcComboBox();

    // The selected line when closed, every line over its bar when open, then the box.
    void draw(int32_t layer) override;
    // The bar behind line i (a pixel wider while open).
    void drawHighlight(int32_t index, int32_t layer, oxCColour colour, bool useColour) override;
    // The box around the shown lines and, when it opens, the arrow.
    void drawBackground(int32_t layer) override;
    // Never while locked, disabled, hidden or inactive; otherwise the shown lines' box with the
    // arrow.
    bool hitTest(const objpos& point) override;
    // While open the line under the pointer becomes selected; then, unless locked, the list
    // opens or closes.
    void lostFocus(int32_t kind, int32_t arg) override;
    // Closes the list.
    void clickedElsewhere() override;
    // The bar behind the line under the pointer.
    void drawHover(int32_t layer) override;
    // Locking closes the list.
    void setLocked(bool on) override;

    // Writes line i at the writer's position, one layer above; nothing for -1.
    virtual void drawItem(int32_t index, int32_t layer);

    // Stored, not drawn.
    void setTint(int32_t red, int32_t green, int32_t blue);
    // The line under the pointer as a fraction; -1 without highlighting, beside the box or
    // below the lines.
    float hoverLine() const;

    bool open = false;
    bool canOpen = false;
    int32_t tint[3] = {123, 148, 244};

  private:
    // The widest line's size in the style's font (0 and 0 without lines).
    void widestSize(float& width, float& height) const;
};
