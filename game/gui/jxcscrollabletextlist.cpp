// The scrollable text list: its parts, the lines shown from the slider's place and the presses
// routed to the part under the pointer.
#include "gui/jxcscrollabletextlist.h"

#include "gui/jxcbutton.h"
#include "gui/jxcslider.h"
#include "gui/jxctextlist.h"
#include "ingame/mousep.h"

#include "poDynCreate.h"

#include <algorithm>
#include <cmath>

#include "oxlockstep.h"

namespace {

// Builds a list box out of a text list, a slider and two arrow buttons, which it owns and drives
// itself. The slider's fraction is the only record of the scroll place: the arrows change it
// through scroll, and draw turns it into the first line to show through firstShown. Presses are
// passed on by testing the pointer against each part, using the positions that the last draw gave
// them.
poNDynCreate::factory<jxcScrollableTextList> scrollableFactory("jxcScrollableTextList");

constexpr int32_t kTexture = 8;

objpos pointer() {
    return objpos(float(cMousep::getX()), 0.0f, float(cMousep::getY()));
}

} // namespace

jxcScrollableTextList::jxcScrollableTextList(const dInfo& layout, const char* const* lines,
                                             const textStyleParams& style, bool highlight)
    : jxComponant(layout, kTextList) {
    build(lines, style, highlight, 0);
}

jxcScrollableTextList::jxcScrollableTextList(const dInfo& layout, const textStyleParams& style,
                                             int32_t knobSize)
    : jxComponant(layout, kTextList) {
    // The list starts without lines here; they arrive later through addLine or addLineQuiet.
    build(nullptr, style, false, knobSize);
}

jxcScrollableTextList::jxcScrollableTextList() = default;

jxcScrollableTextList::~jxcScrollableTextList() {
    // build creates these four with new and hands them to no other owner, so they are deleted
    // here.
    delete list;
    delete slider;
    delete upButton;
    delete downButton;
}

void jxcScrollableTextList::build(const char* const* lines, const textStyleParams& style,
                                  bool highlight, int32_t knobSize) {
    const float x = layout->position.x, y = layout->position.z;
    const float w = layout->size.x, h = layout->size.z;
    const float bar = float(kBarWidth), right = x + w - bar;
    upBox = guiTexels(kTexture, 145, 36, 158, 42);
    downBox = guiTexels(kTexture, 145, 53, 158, 59);
    upButton = new jxcToggleButtonUV(dInfo(right, y, bar, 13, 0, 1, 0), kTexture, upBox, upBox);
    downButton = new jxcToggleButtonUV(dInfo(right, y + h - 13, bar, 12, 0, 1, 0), kTexture,
                                       downBox, downBox);
    slider = new jxcUVSlider(dInfo(right, y + bar, bar, h - 23, kSliderId, 1, 0), 1, knobSize);
    list = new jxcTextList(dInfo(x + float(kInset), y + float(kInset), 0, 0, kListId, 1, 0), lines,
                           style, highlight);
}

int32_t jxcScrollableTextList::visibleLines() const {
    if (!list)
        return 0;
    // Without a measured line every line is shown.
    if (list->lineHeight <= 0.0f)
        return list->lines.count;
    return std::max(int32_t((layout->size.z - float(kInset)) / list->lineHeight), 0);
}

int32_t jxcScrollableTextList::firstShown() const {
    const int32_t visible = visibleLines();
    if (!list || !slider || list->lines.count <= visible)
        return 0;
    const float first = slider->getFraction() * float(list->lines.count - visible);
    return std::max(int32_t(std::floor(first + 0.5f)), 0);
}

void jxcScrollableTextList::draw(int32_t layer) {
    if (!list || !slider || !upButton || !downButton)
        return;
    const float x = layout->position.x, y = layout->position.z;
    const float w = layout->size.x, h = layout->size.z;
    const float bar = float(kBarWidth), right = x + w - bar;
    // The parts are placed again at every draw, so they follow the box when it moves. For the list
    // this also has to come before the shift below, which would otherwise add up from frame to
    // frame.
    slider->setPosition(objpos(right, 0.0f, y + bar));
    list->setPosition(objpos(x + float(kInset), 0.0f, y + float(kInset)));
    upButton->setPosition(objpos(right, 0.0f, y));
    downButton->setPosition(objpos(right, 0.0f, y + h - bar));

    const int32_t visible = visibleLines();
    const int32_t first = firstShown();
    // The list is moved up by the lines above the first shown, so that its own pointer
    // selection finds the right line.
    list->layout->position.z -= list->lineHeight * float(first);
    list->drawRange(first, first + visible - 1, layer);
    if (visible < list->lines.count) {
        upButton->draw(layer);
        downButton->draw(layer);
        slider->draw(layer);
    }
}

void jxcScrollableTextList::scroll(int32_t lines) {
    const int32_t hidden = list->lines.count - visibleLines();
    // Every line fits: there is nothing to scroll.
    if (hidden <= 0)
        return;
    // One line is 1 / hidden of the slider's way, the inverse of the sum in firstShown: with 20
    // hidden lines a step of 1 adds 0.05, which moves the first line by one. The caller must have
    // checked that the list and slider exist.
    slider->setFraction(slider->getFraction() + float(lines) / float(hidden));
}

void jxcScrollableTextList::gainedFocus(int32_t kind, int32_t arg) {
    if (list && slider && upButton && downButton) {
        const objpos at = pointer();
        if (slider->hitTest(at))
            slider->gainedFocus(kind, arg);
        if (list->hitTest(at))
            list->gainedFocus(kind, arg);
        // The arrows are not given the focus themselves; a press on one just scrolls by a line,
        // which is why lostFocus has nothing to pass on to them.
        if (upButton->hitTest(at))
            scroll(-1);
        if (downButton->hitTest(at))
            scroll(1);
    }
    jxComponant::gainedFocus(kind, arg);
}

void jxcScrollableTextList::lostFocus(int32_t kind, int32_t arg) {
    if (list && slider) {
        const objpos at = pointer();
        if (slider->hitTest(at))
            slider->lostFocus(kind, arg);
        if (list->hitTest(at))
            list->lostFocus(kind, arg);
    }
    // The focus a press gave is given up again, so that the next press sounds too.
    jxComponant::lostFocus(kind, arg);
}

void jxcScrollableTextList::setColour(oxCColour argb) {
    if (list)
        list->setColour(argb);
}

void jxcScrollableTextList::drawHover(int32_t layer) {
    if (list)
        list->drawHover(layer);
}

int32_t jxcScrollableTextList::getValue() {
    return list ? list->getValue() : -1;
}

void jxcScrollableTextList::setValue(int32_t index) {
    // An index of 0 does not reach the list, so its selection stays as it was.
    if (list && index != 0)
        list->setValue(index);
}

bool jxcScrollableTextList::addLineQuiet(const char* text) {
    return list && list->addLine(text);
}

bool jxcScrollableTextList::addLine(const char* text) {
    if (!addLineQuiet(text))
        return false;
    // addLineQuiet leaves the slider alone; only this path resets its second value and brings its
    // maximum up to the new line count. A line the list refused changes neither.
    slider->setSecondValue(0.0f);
    slider->setMaximum(float(list->lines.count));
    return true;
}

void jxcScrollableTextList::setKnobSize(int32_t pixels) {
    if (slider)
        slider->setKnobSize(pixels);
}

void jxcScrollableTextList::setSelectionColour(oxCColour colour) {
    selectionColour = colour;
    if (list)
        list->setSelectionColour(colour);
}
