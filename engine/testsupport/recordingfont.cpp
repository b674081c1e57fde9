// Fonts of the recording context.
#include "recordingfont.h"

#include <algorithm>

#include "recordingcontext.h"

namespace oxtest {

namespace {

// Logs the calls made on a font and keeps what its setters are given, without drawing anything.
// Apart from setGlyphs and setGlyph, which are for tests and leave no log entry, the font
// operations record their arguments first and then work on the members. Measuring narrow text
// rests on the two glyph tables and line_height, which setGlyphs fills; the wide variants answer 0
// whatever the tables hold. Wide text is logged through wideText, which puts '?' for units of 256
// and above.
std::string wideText(const uint16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += *text < 256 ? char(*text) : '?';
    return out;
}

// Either pointer may be null when the caller wants one measure only. The measuring methods call
// this before any early return, so the caller's variables are set in each case.
void zero(int* width, int* height) {
    if (width)
        *width = 0;
    if (height)
        *height = 0;
}

} // namespace

RecordingFont::RecordingFont(RecordingContext* context, const oxCName& name)
    : oxCFont(context, name), log_label(std::string("font:") + name.getString()) {}

RecordingFont::~RecordingFont() = default;

// The unchecked cast holds because the constructor accepts only a RecordingContext.
RecordingContext& RecordingFont::rc() const {
    return *static_cast<RecordingContext*>(context);
}

// Succeeds for any name, as no file is opened, and leaves the glyph tables alone. A null name is
// logged as "(null)" but kept as an empty string.
bool RecordingFont::load(const char* fileName, int cellWidth, int cellHeight, bool proportional) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "load", "%s,%d,%d,%d", fileName ? fileName : "(null)",
                      cellWidth, cellHeight, int(proportional));
    file_name = fileName ? fileName : "";
    cell_width = cellWidth;
    cell_height = cellHeight;
    proportional_on = proportional;
    return true;
}

void RecordingFont::setTextColour(uint8_t flag, const oxCColour& colour) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setTextColour", "%d,%08x", int(flag), colour.getARGB());
    text_flag = flag;
    text_colour = colour;
}

void RecordingFont::setShadow(bool on, const oxCColour& colour) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setShadow", "%d,%08x", int(on), colour.getARGB());
    shadow_on = on;
    shadow_colour = colour;
}

void RecordingFont::setThird(uint8_t flag, const oxCColour& colour) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setThird", "%d,%08x", int(flag), colour.getARGB());
    third_flag = flag;
    third_colour = colour;
}

void RecordingFont::printWide(int x, int y, const uint16_t* text) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "printWide", "%d,%d,%s", x, y, wideText(text).c_str());
}

void RecordingFont::print(int x, int y, const char* text) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "print", "%d,%d,%s", x, y, text ? text : "(null)");
}

void RecordingFont::getTextSizeWide(const uint16_t* text, int* width, int* height) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getTextSizeWide", "%s", wideText(text).c_str());
    zero(width, height);
}

void RecordingFont::getTextSize(const char* text, int* width, int* height) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getTextSize", "%s", text ? text : "(null)");
    zero(width, height);
    // A line height of 0 means no glyphs, so setGlyph without an earlier setGlyphs still measures
    // 0.
    if (!line_height)
        return;
    int w = 0, h = 0;
    for (const char* p = text; p && *p; ++p) {
        // Plain char may be signed; without the cast, a character above 127 could index before the
        // table.
        w += glyph_width[uint8_t(*p)];
        h = std::max(h, glyph_height[uint8_t(*p)]);
    }
    if (width)
        *width = w;
    // The line height is the minimum. After setGlyphs(8, 12) and setGlyph('W', 14, 16), "AW"
    // measures 22 x 16, "A" 8 x 12, and an empty or null text 0 x 12.
    if (height)
        *height = std::max(h, line_height);
}

void RecordingFont::getCharSizeWide(uint16_t character, int* width, int* height) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getCharSizeWide", "%d", int(character));
    zero(width, height);
}

void RecordingFont::getCharSize(char character, int* width, int* height) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getCharSize", "%d", int(uint8_t(character)));
    zero(width, height);
    if (!line_height)
        return;
    if (width)
        *width = glyph_width[uint8_t(character)];
    if (height)
        *height = std::max(glyph_height[uint8_t(character)], line_height);
}

// Overwrites all 256 entries, so call it before any setGlyph. A width of 0 or less also drops the
// height.
void RecordingFont::setGlyphs(int width, int height) {
    line_height = width > 0 ? height : 0;
    for (int c = 0; c < 256; ++c) {
        glyph_width[c] = width > 0 ? width : 0;
        glyph_height[c] = line_height;
    }
}

void RecordingFont::setGlyph(unsigned char character, int width, int height) {
    glyph_width[character] = width;
    glyph_height[character] = height;
}

void RecordingFont::prepare() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "prepare");
}

} // namespace oxtest
