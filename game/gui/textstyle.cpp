// Text styles and the centring helpers.
#include "gui/textstyle.h"

#include "shell/textwriter.h"

#include "oxlockstep.h"

// Builds the style a widget draws its text with from a static record, hands its colours to the
// text queue, and works out the offsets that centre a text in a box.
const oxCColour guiColourBlue(123, 148, 244, 255);
const oxCColour guiColourDimBlue(100, 102, 210, 150);

textStyle::textStyle(const textStyleParams& params)
    : fontId(params.font >= 0 && params.font < kFontCount ? params.font : 0), colour(params.colour),
      flag(params.flag), secondColour(params.secondColour), secondFlag(params.secondFlag) {
    // Uses the range-checked fontId, not params.font, so a bad font number never reaches the
    // lookup.
    writer = textWriter::forFont(fontId);
}

void textStyle::setColour(oxCColour argb) {
    colour = argb;
    secondColour.setAlpha(argb.getAlpha());
}

void textStyle::setAlpha(int alpha) {
    colour.setAlpha(alpha);
    secondColour.setAlpha(alpha);
}

textColours textStyle::colours() const {
    textColours c;
    c.font = fontId;
    c.colourA = colour;
    c.flagA = flag;
    c.colourB = secondColour;
    c.flagB = secondFlag;
    return c;
}

// A text wider than the space gives a negative offset: width 100 and text 120 give 50 - 60 = -10,
// an equal overhang on both sides.
float centreTextX(const char* text, float width, const textWriter& writer) {
    return width / 2.0f - writer.getTextWidth(text) / 2.0f;
}

float centreTextY(const char* text, float height, const textWriter& writer) {
    return height / 2.0f - writer.getTextHeight(text) / 2.0f;
}

void centreTextInBox(const char* text, const objsize& box, objpos& out, const textWriter& writer) {
    out.x = centreTextX(text, box.x, writer);
    out.z = centreTextY(text, box.z, writer);
}
