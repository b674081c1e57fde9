// The static texts: measuring, alignment and drawing.
#include "gui/jxctext.h"

#include "shell/gateway.h"
#include "shell/textstrings.h"
#include "shell/textwriter.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

// Places a text in its box once, when it is built or laid out again, and afterwards only writes it
// at the stored position. The text pointer refers either to the caller's string, which must then
// outlive the object, or to the object's own buffer. The two derived classes differ only in colour
// and share the drawing.
abstractComponantFactory textRegistration("jxcText", typeid(jxcText));
poNDynCreate::factory<jxcTextTest> textTestFactory("jxcTextTest");
poNDynCreate::factory<jxcTextBloo> textBlooFactory("jxcTextBloo");

const oxCColour kBloo(123, 148, 244, 255);

} // namespace

jxcText::jxcText(const dInfo& source, const char* newText, const textStyleParams& params,
                 int32_t alignment, bool copy)
    : jxComponant(source, kText), style(new textStyle(params)), alignment(alignment), text(newText),
      ownsCopy(copy) {
    if (copy) {
        copyText(buffer, newText ? newText : " ", sizeof buffer);
        text = buffer;
    }
    // Must come after the text pointer is settled, since it measures through it.
    layout();
}

jxcText::jxcText() : style(new textStyle(textStyleParams())), text(buffer) {}

jxcText::~jxcText() {
    delete style;
}

void jxcText::layout() {
    const textWriter& writer = *style->writer;
    const float tw = writer.getTextWidth(text), th = writer.getTextHeight(text);
    objsize& size = jxComponant::layout->size;
    // A zero side takes the text's size, so centring on that axis then gives an offset of 0 and
    // the position is the text's own edge.
    if (size.x == 0.0f)
        size.x = tw;
    if (size.z == 0.0f)
        size.z = th;
    const bool centreX = alignment == kCentredX || alignment == kCentred;
    const bool centreY = alignment == kCentredY || alignment == kCentred;
    alignOffset = objpos(centreX ? size.x / 2.0f - tw / 2.0f : 0.0f, 0.0f,
                         centreY ? size.z / 2.0f - th / 2.0f : 0.0f);
    // Centring on either axis shrinks both sides. A box at x 100 and 200 wide with a text of 80
    // moves to 160 and becomes 80 wide; laid out again with a text of 40 it moves to 180, still
    // centred on 200.
    if (centreX || centreY) {
        size.x = tw;
        size.z = th;
    }
    jxComponant::layout->position.x += alignOffset.x;
    jxComponant::layout->position.z += alignOffset.z;
}

void jxcText::setText(const char* newText) {
    copyText(buffer, newText ? newText : " ", sizeof buffer);
    text = buffer;
    ownsCopy = true;
}

void jxcText::setColour(oxCColour argb) {
    style->setColour(argb);
}

void jxcText::prepareText() {
    theGateway.drawText(style->fontId, objpos(0, 0, 0), text);
}

bool jxcText::hitTest(const objpos& point) {
    return !locked && jxComponant::hitTest(point);
}

void jxcText::drawText(int32_t layer) {
    style->writer->setPosition(jxComponant::layout->position);
    // Set at every draw, so a text that is enabled again returns to full alpha by itself.
    style->setAlpha(state & kDisabled ? 50 : 255);
    style->writer->write(style->colours(), text, 0, -1.0f, int16_t(layer + 1));
}

jxcTextTest::jxcTextTest(const dInfo& layout, const char* text, const textStyleParams& style,
                         int32_t interactive, int32_t alignment, bool copy)
    : jxcText(layout, text, style, alignment, copy) {
    if (interactive == 0)
        state &= ~uint32_t(kActive);
}

jxcTextBloo::jxcTextBloo(const dInfo& layout, const char* text, const textStyleParams& style,
                         int32_t interactive, int32_t alignment, bool copy)
    : jxcText(layout, text, style, alignment, copy) {
    if (interactive == 0)
        state &= ~uint32_t(kActive);
    // Replaces the colour from the given style; a later setColour can still change it.
    setColour(kBloo);
}
