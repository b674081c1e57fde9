// textWriter: the five writers, measuring, the glyph metrics, cutting and centring.
#include "shell/textwriter.h"

#include "shell/gateway.h"
#include "shell/textstrings.h"

#include <cstring>

#include "oxlockstep.h"

namespace {

// forFont uses the font id as the index here, so the order must follow the ids. Users of one font
// share its writer, including the position and centre flag left by the last user.
textWriter writers[kFontCount] = {textWriter(FONT8), textWriter(FONT12), textWriter(FONT16),
                                  textWriter(FONT24), textWriter(FONT32)};

} // namespace

const oxCColour textBlack(0, 0, 0, 255);
const oxCColour textWhite(255, 255, 255, 255);

textWriter::textWriter(int32_t fontSlot) : fontSlot(fontSlot), position(0.0f, 0.0f, 0.0f) {}

textWriter* textWriter::forFont(int32_t font) {
    return font >= 0 && font < kFontCount ? &writers[font] : nullptr;
}

bool textWriter::toggleCentred() {
    centred = centred != 1 ? 1 : 0;
    return centred != 0;
}

float textWriter::getTextWidth(const char* text) const {
    objsize size;
    return theGateway.measureText(text, size, fontSlot).x;
}

float textWriter::getTextHeight(const char* text) const {
    objsize size;
    return theGateway.measureText(text, size, fontSlot).z;
}

float textWriter::getCharWidth(char c) const {
    const char text[2] = {c, 0};
    return getTextWidth(text);
}

float textWriter::getCharHeight(char c) const {
    const char text[2] = {c, 0};
    return getTextHeight(text);
}

void textWriter::refreshMetrics() {
    // Cleared before the font check, so a missing font leaves zeros and the getters fall back to
    // 8.
    widestChar = tallestChar = 0;
    maxCharWidth = maxCharHeight = 0.0f;
    if (!fonts[fontSlot])
        return;
    // The counter is an int because a signed char could not go past 127 to end the loop.
    for (int c = 33; c <= 127; ++c) {
        const float w = getCharWidth(char(c));
        const float h = getCharHeight(char(c));
        // The strict comparison keeps the first character when several are equally tall; the width
        // test does the same.
        if (h > maxCharHeight) {
            maxCharHeight = h;
            tallestChar = c;
        }
        if (w > maxCharWidth) {
            maxCharWidth = w;
            widestChar = c;
        }
    }
}

void textWriter::write(const textColours& c, const char* text, int32_t, float maxWidth,
                       int16_t layer) {
    if (!text)
        return;
    char buffer[kMaxText];
    // The cutting below writes zeros into the text, so it works on a copy and leaves the caller's
    // string alone.
    copyText(buffer, text, sizeof buffer);
    const float limit = maxWidth == 0.0f ? theGateway.screenSize.x : maxWidth;
    // A maxWidth of -1 skips both the cutting and the centring.
    if (maxWidth != -1.0f) {
        size_t length = std::strlen(buffer);
        float width = getTextWidth(buffer);
        // The text is measured again after each dropped character, so width matches what is
        // finally queued and can be used for centring.
        while (length > 0 && width > limit) {
            buffer[--length] = 0;
            width = getTextWidth(buffer);
        }
        // With maxWidth 200 and a width of 60, x moves right by 70. With maxWidth 0 it moves left
        // by 30, which centres the text on x. The move stays in the writer, so set x again before
        // the next centred write.
        if (centred)
            position.x += (maxWidth - width) / 2.0f;
    }
    theGateway.queueText(c, position, buffer, fontSlot, layer);
}
