// Fake of the text field (gui/jxceditabletext.h) until its code lands: it takes the focus when
// clicked unless locked, gives it up on Enter and takes every typed character; calls go to the
// journal.
#include "gui/jxceditabletext.h"

#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

jxcEditableText::jxcEditableText(const dInfo& layout, const char*, const textStyleParams&,
                                 int32_t permissions, int32_t maxLength)
    : jxComponant(layout, kText), permissions(permissions), maxLength(maxLength) {}

jxcEditableText::~jxcEditableText() = default;

void jxcEditableText::draw(int32_t) {}

void jxcEditableText::drawHover(int32_t) {}

void jxcEditableText::setColour(oxCColour argb) {
    jxComponant::setColour(argb);
}

void jxcEditableText::prepareText() {}

void jxcEditableText::lostFocus(int32_t kind, int32_t) {
    jxtest::note("jxcEditableText::lostFocus " + std::to_string(kind));
    if (!locked)
        focused = true;
}

bool jxcEditableText::typeChar(int32_t ch) {
    jxtest::note("jxcEditableText::typeChar " + std::to_string(ch));
    if (ch == kEnter)
        focused = false;
    return true;
}
