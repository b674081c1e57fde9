// The progress bars: orientation, the shown value and the two-colour bar.
#include "gui/jxcprogress.h"

#include "ingame/overlayshape.h"
#include "shell/fence.h"

#include "poDynCreate.h"

#include <algorithm>

#include "oxlockstep.h"

namespace {

// Draws a bar showing a float owned by the caller against a maximum. Construction settles
// direction and length from the layout; each draw then works out the filled part afresh through
// getBarLength, so a changed float shows at the next draw. Both drawable kinds share drawBar.
abstractComponantFactory progressRegistration("jxcProgress", typeid(jxcProgress));
poNDynCreate::factory<jxcProgressTest> progressTestFactory("jxcProgressTest");
poNDynCreate::factory<jxcProgressAuto> progressAutoFactory("jxcProgressAuto");

// A colour word with red in its low byte, opaque.
oxCColour fromWord(int32_t word) {
    return oxCColour(word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF, 255);
}

void addFilled(float x, float y, float w, float h, int32_t word, int32_t layer) {
    overlayShape rect;
    rect.size = objsize(w, 0.0f, h);
    setShapeColour(rect, fromWord(word));
    fence::addShape(objpos(x, 0.0f, y), 2, rect, int16_t(layer), false);
}

} // namespace

// ---- jxcProgress ----

jxcProgress::jxcProgress(const dInfo& layout, const char* caption, float maximum, float* value,
                         uint32_t flags)
    : jxComponant(layout, kProgressBar), caption(caption), value(value), maximum(maximum) {
    // The caller's float is overwritten here, so a starting value must be stored after
    // construction.
    if (value)
        *value = 0.0f;
    // Bit 0 of the argument means reversed but bit 0 of barFlags means vertical, hence the
    // translation.
    if (flags & 1)
        barFlags |= kReversed;
    updateOrientation();
}

jxcProgress::jxcProgress() = default;

void jxcProgress::updateOrientation() {
    const float w = layout->size.x, h = layout->size.z;
    if (h >= w)
        barFlags |= kVertical;
    else
        barFlags &= ~uint32_t(kVertical);
    // drawBar reads the box afresh but relies on this stored length, so a resized layout needs
    // another call.
    length = std::max(w, h);
}

float jxcProgress::getShownValue() const {
    return std::min(maximum, value ? *value : 0.0f);
}

float jxcProgress::getBarLength() const {
    // Without a maximum above 0 there is nothing to measure against: the bar is empty; a
    // negative value empties it without reaching beyond the box.
    if (!(maximum > 0.0f))
        return 0.0f;
    // For example, 20 of 50 on a length of 100 gives 40.
    return std::max(getShownValue() * length / maximum, 0.0f);
}

void jxcProgress::drawBar(int32_t layer) {
    const float x = layout->position.x, y = layout->position.z;
    const float w = layout->size.x, h = layout->size.z;
    addFilled(x, y, w, h, fillColour, layer);
    const float filled = getBarLength();
    const float rest = length - filled;
    if (rest < 1.0f)
        return;
    const bool reversed = (barFlags & kReversed) != 0;
    // The empty part of a vertical bar sits at the low y end unless reversed; a horizontal one, 40
    // of 100 filled, has it from x + 40.5.
    if (barFlags & kVertical)
        addFilled(x, reversed ? y + filled + 0.5f : y, w, rest + 0.5f, emptyColour, layer);
    else
        addFilled(reversed ? x : x + filled + 0.5f, y, rest + 0.5f, h, emptyColour, layer);
}

// ---- jxcProgressTest ----

jxcProgressTest::jxcProgressTest(const dInfo& layout, const char* caption, float maximum,
                                 float* value, uint32_t flags)
    : jxcProgress(layout, caption, maximum, value, flags) {}

void jxcProgressTest::draw(int32_t layer) {
    drawBar(layer);
}

// ---- jxcProgressAuto ----

jxcProgressAuto::jxcProgressAuto(const dInfo& layout, const char* caption, float* value,
                                 float* maximumSource, uint32_t flags)
    : jxcProgress(layout, caption, 0.0f, value, flags), maximumSource(maximumSource) {}

void jxcProgressAuto::draw(int32_t layer) {
    // Must precede drawBar, which measures against maximum; without a source the last maximum
    // stays in use.
    if (maximumSource)
        maximum = *maximumSource;
    drawBar(layer);
}
