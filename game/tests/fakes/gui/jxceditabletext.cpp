// Fake of the text field (gui/jxceditabletext.h) until its code lands: it keeps its text, takes
// the focus when clicked unless locked, gives it up on Enter and appends every other character
// above 31 while there is room; nothing is measured, drawn or played.
#include "gui/jxceditabletext.h"

#include <cstring>

#include "oxlockstep.h"

jxcEditableText::jxcEditableText(const dInfo& layout, const char* text, const textStyleParams&,
                                 int32_t permissions, int32_t maxLength)
    : jxComponant(layout, kText), permissions(permissions), maxLength(maxLength) {
    setText(text);
}

jxcEditableText::~jxcEditableText() = default;

void jxcEditableText::draw(int32_t) {}

void jxcEditableText::drawHover(int32_t) {}

void jxcEditableText::setColour(oxCColour argb) {
    jxComponant::setColour(argb);
}

void jxcEditableText::prepareText() {}

void jxcEditableText::lostFocus(int32_t, int32_t) {
    if (!locked)
        focused = true;
}

void jxcEditableText::setText(const char* text) {
    std::strncpy(buffer, text && *text ? text : " ", kBuffer - 1);
    buffer[kBuffer - 1] = '\0';
    length = int32_t(std::strlen(buffer));
    cursor = buffer + length;
}

bool jxcEditableText::typeChar(int32_t ch) {
    if (ch == kEnter) {
        focused = false;
        return true;
    }
    if (ch <= 31 || length >= maxLength || length >= kMaxTyped)
        return false;
    buffer[length++] = char(ch);
    buffer[length] = '\0';
    cursor = buffer + length;
    return true;
}
