// A player's click on a line of a text list: the pointer over the middle of the line, a press and
// a release through the dialogs' input, as the game's frame passes them on.
#pragma once

#include "gui/jxctextlist.h"
#include "gui/objectdialog.h"
#include "ingame/mousep.h"

#include <cstdint>

namespace guitest {

// The list must have been drawn once, which measures its lines.
inline void clickListLine(const jxcTextList& list, int32_t line) {
    const float x = list.layout->position.x + 8.0f;
    const float y = list.layout->position.z + list.lineHeight * (float(line) + 0.5f);
    cMousep::pointerX = x;
    cMousep::pointerY = y;
    theObjectDialog.processInput(objpos(x, 0, y), 0, 1);
    theObjectDialog.processInput(objpos(x, 0, y), 1, 0);
}

} // namespace guitest
