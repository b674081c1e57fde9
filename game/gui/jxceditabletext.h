// jxcEditableText: the single-line text field of the interface (player, game and chat names,
// numbers). The dialog manager gives it the keyboard focus when it is clicked and feeds it the
// typed characters; the field filters them by its permission bits, its length limit and its
// width, and draws a blinking caret and a focus box while focused. jxcEditableTextDropDown is
// the field of a drop-down menu: a click on it opens or closes the menu's list.
#pragma once

#include "gui/componant.h"

#include <cstdint>

class jxcDropDownMenu;

class jxcEditableText : public jxComponant {
  public:
    // Permission bits: the classes let through, then the case rules for letters.
    enum : int32_t {
        kLetters = 0x01,
        kDigits = 0x02,
        kSpace = 0x04,
        kSymbols = 0x08,
        kRefuseLower = 0x10,
        kRefuseUpper = 0x20,
        kMakeUpper = 0x40,
        kMakeLower = 0x80
    };
    // The text buffer (255 characters and the terminator); typing stops at kMaxTyped.
    static constexpr int kBuffer = 256;
    static constexpr int32_t kMaxTyped = 254;
    static constexpr int32_t kBackspace = 8;
    static constexpr int32_t kEnter = 13;
    // The sound of typing and of Backspace.
    static constexpr int32_t kTypeSound = 198;
    // By convention the layout id of every text field; the dialog manager finds fields by it.
    static constexpr int16_t kFieldId = 28;

    // An empty (or null) text becomes one space; a longer one is cut to 255 characters. A layout
    // width of 0 becomes the width of maxLength letters 'W', a height of 0 the text's height; a
    // maxLength of 0 becomes the text's length.
    jxcEditableText(const dInfo& layout, const char* text, const textStyleParams& style,
                    int32_t permissions, int32_t maxLength);
    // Only for reading archives: reports otherwise.
    jxcEditableText();
    ~jxcEditableText() override;

    // The text, with the caret while focused, at the layout position one layer above; the focus
    // box follows while focused.
    void draw(int32_t layer) override;
    // The focus box one layer above, unless locked.
    void drawHover(int32_t layer) override;
    void setColour(oxCColour argb) override;
    void prepareText() override;
    // Unless locked, the field takes the keyboard focus (the dialog manager calls it on a click).
    void lostFocus(int32_t kind, int32_t arg) override;
    void clickedElsewhere() override {}

    // A character code (1..255, Windows-1252; Backspace 8, Enter 13); true when it was taken.
    bool typeChar(int32_t ch);
    // Removes the last character; false when there is none.
    bool deleteLast();
    const char* getText() const { return buffer; }
    // Copies the text as the constructor does; the next character goes after it.
    void setText(const char* text);
    // One space that the next typed character replaces.
    void clearText();
    // The number at the start of the text as C's "%i" reads it (a 0x prefix hexadecimal, a
    // leading 0 octal), clamped to the int32 range; 0 when the text does not start with one.
    int32_t getInt() const;
    void setInt(int32_t n);
    // The dialog manager takes the focus away.
    void unfocus() { focused = false; }
    bool isFocused() const { return focused; }
    int32_t getLength() const { return length; }

    bool caretHidden = false;
    int32_t permissions = 0;
    bool focused = false;
    int32_t maxLength = 0;
    char* cursor = nullptr;
    char buffer[kBuffer] = " ";
    int32_t length = 0;
    textStyle* style = nullptr;

  private:
    // Whether the permissions let the character through, and the character it becomes.
    bool filter(int32_t ch, char& out) const;
    // The focus box over the layout box.
    void drawFocusBox(int32_t layer);
};

class jxcEditableTextDropDown : public jxcEditableText {
  public:
    jxcEditableTextDropDown(const dInfo& layout, const char* text, jxcDropDownMenu* owner,
                            const textStyleParams& style, int32_t permissions, int32_t maxLength);
    jxcEditableTextDropDown() = default;

    // Opens or closes the owner's list.
    void lostFocus(int32_t kind, int32_t arg) override;

    jxcDropDownMenu* owner = nullptr;
};
