// The text field: the character filter, the length and width limits, the caret's blink and the
// focus box.
#include "gui/jxceditabletext.h"

#include "audio/sfxtable.h"
#include "gui/jxcdropdownmenu.h"
#include "ingame/overlayshape.h"
#include "shell/fence.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "shell/textwriter.h"

#include "poDynCreate.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "oxlockstep.h"

namespace {

// Registers both field classes by name and edits one line of text in a fixed buffer. The
// constructor fills the buffer through setText and settles the limits; typeChar then passes a
// character through filter, tries it in the buffer and keeps it if the text still fits the width.
// The cursor marks the place of the next character, buffer + length, so setText, clearText,
// deleteLast and typeChar change cursor and length together. Drawing reads the buffer and the
// focused flag, which a click sets and Enter clears; the drop-down's field passes the click to its
// owner instead.
poNDynCreate::factory<jxcEditableText> editableTextFactory("jxcEditableText");
poNDynCreate::factory<jxcEditableTextDropDown>
    editableTextDropDownFactory("jxcEditableTextDropDown");

// The symbols a field lets through under its symbol bit: the pound sign is byte 0xA3 of code
// page 1252.
constexpr char kSymbols[] = "!\xA3$%^&*();:-=_+#~[]{}@/?.>,<\\'\"";
// The focus box: the colour word 128 (blue 128; the word has no alpha of its own), drawn opaque.
const oxCColour kFocusBoxColour(0, 0, 128, 255);
// The caret is hidden while this bit of the clock's milliseconds is set (128 ms each half).
constexpr int64_t kBlinkBit = 0x80;

// Plain ASCII ranges, in which the two cases lie a fixed distance apart; the case change in filter
// relies on that.
bool isLower(int32_t ch) {
    return ch >= 'a' && ch <= 'z';
}

bool isUpper(int32_t ch) {
    return ch >= 'A' && ch <= 'Z';
}

bool isSymbol(int32_t ch) {
    // strchr also finds the terminator of the list, so code 0 has to be ruled out first.
    return ch != 0 && std::strchr(kSymbols, char(ch)) != nullptr;
}

} // namespace

// ---- jxcEditableText ----

jxcEditableText::jxcEditableText(const dInfo& source, const char* text,
                                 const textStyleParams& params, int32_t permissions,
                                 int32_t newMaxLength)
    : jxComponant(source, kText), permissions(permissions), style(new textStyle(params)) {
    // The text goes in first because a layout height of 0 is measured from the buffer below.
    setText(text);
    maxLength = newMaxLength != 0 ? newMaxLength : int32_t(strnlen(text ? text : "", kBuffer - 1));
    const textWriter& writer = *style->writer;
    if (layout->size.x == 0.0f) {
        // A negative limit must not reach size_t, where it would become a huge length; it counts
        // as 0 here. A limit of 50 measures fifty letters.
        const std::string widest(size_t(newMaxLength > 0 ? newMaxLength : 0), 'W');
        layout->size.x = writer.getTextWidth(widest.c_str());
    }
    if (layout->size.z == 0.0f)
        layout->size.z = writer.getTextHeight(buffer);
}

// Cursor and length match the single space the buffer starts with. The length limit stays 0, so
// typeChar takes no characters until it is set.
jxcEditableText::jxcEditableText() : cursor(buffer + 1), length(1) {
    style = new textStyle(textStyleParams());
}

jxcEditableText::~jxcEditableText() {
    delete style;
}

void jxcEditableText::setText(const char* text) {
    copyText(buffer, text && *text ? text : " ", sizeof buffer);
    // Measured from the buffer, not from the argument, so that a cut text or the substituted space
    // gives the right length.
    length = int32_t(std::strlen(buffer));
    cursor = buffer + length;
}

// Length 0 with a space still in the buffer is deliberate: the next typed character overwrites the
// space at the cursor, and deleteLast finds nothing to remove.
void jxcEditableText::clearText() {
    copyText(buffer, " ", sizeof buffer);
    length = 0;
    cursor = buffer;
}

int32_t jxcEditableText::getInt() const {
    // strtol with base 0 reads what "%i" reads, and is defined for numbers beyond the range.
    const long n = std::strtol(buffer, nullptr, 0);
    // Matters where long has 64 bits: "3000000000" gives 2147483647. Ordinary readings are "0x1F"
    // as 31, "010" as 8 and "12abc" as 12.
    if (n > INT32_MAX)
        return INT32_MAX;
    if (n < INT32_MIN)
        return INT32_MIN;
    return int32_t(n);
}

void jxcEditableText::setInt(int32_t n) {
    // The longest number, -2147483648, needs 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%i", int(n));
    setText(text);
}

bool jxcEditableText::deleteLast() {
    // Keeps the cursor from stepping in front of the buffer.
    if (length <= 0)
        return false;
    --cursor;
    *cursor = '\0';
    --length;
    return true;
}

// Checks the character's class first, then its case. A refusing bit wins over a converting one
// when both are set. With kMakeUpper 'g' becomes 103 - 97 + 65 = 71, 'G'. The output may already
// be written when the answer is false, so callers must test the result.
bool jxcEditableText::filter(int32_t ch, char& out) const {
    const bool letter = isLower(ch) || isUpper(ch);
    const bool digit = ch >= '0' && ch <= '9';
    if ((letter && !(permissions & kLetters)) || (digit && !(permissions & kDigits)) ||
        (ch == ' ' && !(permissions & kSpace)) || (isSymbol(ch) && !(permissions & kSymbols)))
        return false;
    out = char(ch);
    if (isLower(ch)) {
        if (permissions & kRefuseLower)
            return false;
        if (permissions & kMakeUpper)
            out = char(ch - 'a' + 'A');
    } else if (isUpper(ch)) {
        if (permissions & kRefuseUpper)
            return false;
        if (permissions & kMakeLower)
            out = char(ch - 'A' + 'a');
    }
    return true;
}

bool jxcEditableText::typeChar(int32_t ch) {
    if (locked)
        return false;
    // Backspace and Enter are handled before the range test below, which would reject them as
    // codes under 32.
    if (ch == kBackspace) {
        playInterfaceSound(kTypeSound);
        return deleteLast();
    }
    if (ch == kEnter) {
        focused = false;
        return true;
    }
    // Only byte values are characters; a key release comes negative.
    if (length >= maxLength || ch <= 31 || ch > 255)
        return false;
    char typed = 0;
    // The second limit guards the buffer whatever maxLength says: at length 253 the character
    // lands at index 253 and the terminator at 254, inside the 256 bytes.
    if (!filter(ch, typed) || length >= kMaxTyped)
        return false;
    cursor[0] = typed;
    cursor[1] = '\0';
    // The width is measured with the new character already in place. If it is too wide, the
    // terminator goes back at the cursor; cursor and length have not moved yet, so nothing else
    // needs undoing.
    if (style->writer->getTextWidth(buffer) > layout->size.x) {
        cursor[0] = '\0';
        return false;
    }
    ++cursor;
    ++length;
    playInterfaceSound(kTypeSound);
    return true;
}

void jxcEditableText::lostFocus(int32_t, int32_t) {
    if (!locked)
        focused = true;
}

void jxcEditableText::setColour(oxCColour argb) {
    style->setColour(argb);
}

void jxcEditableText::prepareText() {
    theGateway.drawText(style->fontId, objpos(0, 0, 0), buffer);
}

void jxcEditableText::draw(int32_t layer) {
    const tiCGameTime& blinkClock = GAME_STATE == GAME_RUNNING ? gameClock : interfaceClock;
    // At 100 ms the caret shows, at 200 (0xC8) it is hidden, at 300 (0x12C) it shows again.
    caretHidden = (blinkClock.getTime() & kBlinkBit) != 0;
    style->writer->setPosition(layout->position);
    if (!focused) {
        style->writer->write(style->colours(), buffer, 0, -1.0f, int16_t(layer + 1));
        return;
    }
    // One byte more than the buffer, for the caret behind a full text of 255 characters.
    char shown[kBuffer + 1];
    std::snprintf(shown, sizeof shown, "%s%s", buffer, caretHidden ? " " : "_");
    style->writer->write(style->colours(), shown, 0, -1.0f, int16_t(layer + 1));
    drawFocusBox(layer);
}

void jxcEditableText::drawHover(int32_t layer) {
    if (!locked)
        drawFocusBox(layer + 1);
}

void jxcEditableText::drawFocusBox(int32_t layer) {
    overlayShape box;
    box.size = layout->size;
    setShapeColour(box, kFocusBoxColour);
    fence::addShape(layout->position, 2, box, int16_t(layer), false);
}

// ---- jxcEditableTextDropDown ----

jxcEditableTextDropDown::jxcEditableTextDropDown(const dInfo& layout, const char* text,
                                                 jxcDropDownMenu* owner,
                                                 const textStyleParams& style, int32_t permissions,
                                                 int32_t maxLength)
    : jxcEditableText(layout, text, style, permissions, maxLength), owner(owner) {}

// The base method is not called, so the click leaves the focused flag as it was.
void jxcEditableTextDropDown::lostFocus(int32_t, int32_t) {
    if (owner)
        owner->toggle();
}
