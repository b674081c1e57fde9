// The text lists: jxcTextList shows lines it does not own, keeps a selected line and highlights
// it (written again in another colour, or a filled bar behind it); jxcTextListColour gives each
// line its own colour; jxcTextListDropDown is the list a drop-down menu opens, handing the chosen
// line to its menu.
#pragma once

#include "gui/componant.h"

#include "oxlist.h"

#include <cstdint>

class jxcDropDownMenu;

class jxcTextList : public jxComponant {
  public:
    // A list keeps at most this many lines: adding to a full one drops the first.
    static constexpr int kMaxLines = 81;
    // A line is drawn from a copy of this many bytes (1023 characters).
    static constexpr int kLineBuffer = 1024;

    // The lines: a null-terminated array of pointers that must stay valid, or null.
    jxcTextList(const dInfo& layout, const char* const* lines, const textStyleParams& style,
                bool highlight);
    // Only for reading archives: reports otherwise.
    jxcTextList();
    ~jxcTextList() override;

    void draw(int32_t layer) override;
    void setColour(oxCColour argb) override;
    void prepareText() override;
    // A pointer release selects the line under the pointer; a keyboard release over the
    // selected line clears the selection.
    void lostFocus(int32_t kind, int32_t arg) override;
    int32_t getValue() override { return selected; }
    // Ignored outside the lines.
    void setValue(int32_t index) override;
    // Writes line i at the writer's position, one layer above.
    virtual void drawLine(int32_t index, int32_t layer);
    // Shows line i as selected: the line written again (in the colour when useColour is set,
    // else in white) or a bar in the colour behind it.
    virtual void drawHighlight(int32_t index, int32_t layer, oxCColour colour, bool useColour);

    void setLines(const char* const* newLines);
    bool addLine(const char* text);
    bool removeLine(int32_t index);
    void clear();
    void setSelectionColour(oxCColour colour) { selectionColour = colour; }
    void setRecolourHighlight(bool on) { recolourHighlight = on; }
    void setDimMarked(bool on) { dimMarked = on; }
    void setHighlight(bool on) { highlight = on; }
    oxCColour getTextColour() const { return style->colour; }
    // The widest line; -1 when there is none.
    int32_t widestLine() const;
    // The line under the pointer as a fraction; -1 without highlighting or below the lines.
    float lineAtPointer() const;
    // Lines first..last (those that exist), each on its row below the layout position, the
    // selected one highlighted in the selection colour.
    void drawRange(int32_t first, int32_t last, int32_t layer);

    bool recolourHighlight = true;
    bool dimMarked = false;
    oxCColour selectionColour;
    textStyle* style = nullptr;
    bool highlight = false;
    oxCList<const char*> lines;
    int32_t selected = -1;
    float maxLineWidth = 0.0f;
    float lineHeight = 0.0f;

  protected:
    // The widest and tallest line so far; the layout box becomes the lines' box.
    void measure();
    // Writes the line's text (cut to its buffer) at the writer's position.
    void writeLine(int32_t index, int32_t layer);
};

class jxcTextListColour : public jxcTextList {
  public:
    jxcTextListColour(const dInfo& layout, const char* const* lines, const textStyleParams& style,
                      bool highlight);
    jxcTextListColour() = default;

    void draw(int32_t layer) override;
    // Every line (and the style) takes the colour.
    void setColour(oxCColour argb) override;
    // Line i in its own colour, which stays in the style after it.
    void drawLine(int32_t index, int32_t layer) override;
    // One line's colour (the colours first grow to the line count); ignored outside the lines.
    void setLineColour(oxCColour colour, int32_t line);

    oxCList<oxCColour> lineColours;
    oxCColour lastColour{0xFFFFFFFFu};

  private:
    void growColours();
    // The style's colour when the draw began: lines beyond the colours are drawn in it.
    oxCColour ownColour;
};

class jxcTextListDropDown : public jxcTextList {
  public:
    jxcTextListDropDown(const dInfo& layout, const char* const* lines, jxcDropDownMenu* owner,
                        const textStyleParams& style, bool highlight);
    jxcTextListDropDown() = default;

    // Then hands the selected line to the menu.
    void lostFocus(int32_t kind, int32_t arg) override;
    // Closes the menu's list.
    void clickedElsewhere() override;

    jxcDropDownMenu* owner = nullptr;
};
