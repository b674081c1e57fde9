// The front-end screens' shared styles, records and backdrop.
#include "gui/frontendstyle.h"

#include "gui/jxcmenu.h"
#include "gui/jxctext.h"
#include "gui/objectdialog.h"
#include "shell/gateway.h"

#include "oxlockstep.h"

namespace frontEnd {

const oxCColour kBlue(123, 148, 244, 255);

namespace {

textStyleParams styleOf(const textColours& c) {
    return textStyleParams{c.font, c.colourA, c.flagA, c.colourB, c.flagB};
}

} // namespace

textStyleParams white(int32_t font) {
    // A font outside 0 .. kFontCount - 1 takes the style of font 0 instead of reading past the
    // table; gold does the same.
    return styleOf(whiteTextStyles[font >= 0 && font < kFontCount ? font : 0]);
}

textStyleParams gold(int32_t font) {
    return styleOf(yellowTextStyles[font >= 0 && font < kFontCount ? font : 0]);
}

dInfo record(float x, float y, float w, float h, uint16_t id) {
    // Ids above 32767 turn negative in the int16_t, so code comparing them with the constants must
    // cast back to uint16_t.
    return dInfo(x, y, w, h, int16_t(id), 1, 0);
}

dInfo titleRecord(uint16_t id) {
    return record(0, 20, 640, 16, id);
}

void setUpBackdrop(jxcMenu& menu) {
    menu.openSmallFrame();
    menu.enableFrameAnimation();
    menu.backgroundRed = menu.backgroundGreen = menu.backgroundBlue = 8;
    menu.backgroundBitmap = 0;
}

void respond(jxComponant* c, bool on) {
    if (!c)
        return;
    // The disabled bit and the lock change together; setting only one would leave the control half
    // enabled.
    if (on)
        c->state &= ~jxComponant::kDisabled;
    else
        c->state |= jxComponant::kDisabled;
    c->setLocked(!on);
}

void addOutlinedPanel(jxcMenu& menu, float x, float y, float w, float h) {
    auto* panel = new jxcTextBloo(record(x, y, w, h, 0), " ", buttonStyle, 0, jxcText::kNone, true);
    panel->setBackground(true);
    panel->setBackgroundColour(kBlue);
    // Clearing the active bit keeps the panel a mere decoration.
    panel->state &= ~jxComponant::kActive;
    // A panel the menu refuses has no other owner, so it is deleted here.
    if (menu.add(panel) < 0)
        delete panel;
}

} // namespace frontEnd
