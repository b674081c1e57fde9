// eventDebug: its positions, printing and measuring in FONT8, and its archive form.
#include "mission/eventdebug.h"

#include "mission/errorsinks.h"
#include "oxfont.h"
#include "oxrendercontext.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/gateway.h"

#include <cstring>

#include "oxlockstep.h"

namespace {
// Keeps a drawing position and a home position for lines of debug text. Drawing and moving are
// separate: print leaves x and y alone, so a caller follows it with moveDown for the next line and
// goes back with homeX or homeY. Text is drawn and measured through the shared renderContext and
// the FONT8 entry of fonts.
poNDynCreate::factory<eventDebug> eventDebugFactory("eventDebug");
} // namespace

eventDebug::eventDebug() {
    if (!dyn) {
        poCArchive::poErr.setData(eCError::kDefaultLevel, __FILE__, __LINE__);
        eCError::handle("Default constructor only for use by serialization");
    }
}

eventDebug::eventDebug(int32_t x, int32_t y) : homeXPos(x), homeYPos(y), x(x), y(y) {}

void eventDebug::homeY() {
    y = homeYPos;
}

void eventDebug::moveDown(int32_t n) {
    y += n;
}

void eventDebug::homeX() {
    x = homeXPos;
}

void eventDebug::print(const char* text) {
    if (!renderContext || !fonts[FONT8] || !text)
        return;
    renderContext->selectFont(fonts[FONT8]);
    // Passed as an argument of "%s", so that a percent sign in the text is not taken as a format.
    renderContext->print(x, y, "%s", text);
}

void eventDebug::getTextExtent(int32_t& width, int32_t& height, char* text, int32_t count) {
    oxCFont* font = fonts[FONT8];
    if (!font || !renderContext) {
        gameError.ignore("No valid font. Cannot calculate string extents.");
        width = 8 * count;
        height = 8;
        return;
    }
    renderContext->selectFont(font);
    const int32_t length = text ? int32_t(std::strlen(text)) : 0;
    // With "hello" and a count of 3, text[3] becomes zero, "hel" is measured and the "l" is put
    // back. A count that is negative or not below the length leaves the text untouched.
    const bool cut = count >= 0 && count < length;
    const char kept = cut ? text[count] : 0;
    if (cut)
        text[count] = 0;
    int w = 0, h = 0;
    font->getTextSize(text ? text : "", &w, &h);
    if (cut)
        text[count] = kept;
    width = w;
    height = h;
}

void eventDebug::serialize(poCArchive& archive, bool loading) {
    archive.serialize(homeXPos, loading);
    archive.serialize(homeYPos, loading);
    archive.serialize(x, loading);
    archive.serialize(y, loading);
}
