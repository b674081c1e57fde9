// What the front-end screens share: their text styles (the front end's white and gold records of
// a font as the widgets take them), the backdrop every screen stands on, the title record, and
// the common button and colour values.
#pragma once

#include "gui/dinfo.h"
#include "gui/textstyle.h"

#include <cstdint>

class jxComponant;
class jxcMenu;

namespace frontEnd {

// Open flags of the next screen (activate, raise, draw) and the mouse buttons of a command.
constexpr int32_t kOpenDrawn = 0x15;
constexpr int32_t kLeftButton = 1;
constexpr int32_t kRightButton = 2;
// The shared OK and Back (Cancel) buttons and their captions.
constexpr uint16_t kOkButton = 36875;
constexpr uint16_t kBackButton = 36899;
constexpr int32_t kOkText = 58;
constexpr int32_t kBackText = 59;
// The interface blue of outlines and list texts.
extern const oxCColour kBlue;

textStyleParams white(int32_t font);
textStyleParams gold(int32_t font);

// A layout record with flags 1 and no timer.
dInfo record(float x, float y, float w, float h, uint16_t id);
// The screens' shared title record (0, 20, 640, 16).
dInfo titleRecord(uint16_t id);

// The front-end backdrop: the small 3-D frame sliding open before the content shows, the framed
// panel in the front end's dark channels.
void setUpBackdrop(jxcMenu& menu);

// A control responds to the pointer and takes input, or is greyed and locked.
void respond(jxComponant* control, bool on);

// A blank inactive panel with the blue outline (the level facts' and objectives' boxes).
void addOutlinedPanel(jxcMenu& menu, float x, float y, float w, float h);

} // namespace frontEnd
