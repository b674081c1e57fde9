// The AI debug page, a developer screen of text lines about one unit, its battalion, its owner
// and the map cell under the pointer, printed over the game view by the shell's end-of-frame pass
// while it is switched on (the development keys switch it on).
#pragma once

#include <cstdint>

// 0 off, 1 the unit page, 2 the short page.
extern int32_t aiDebugPageMode;
// The unit the page showed last: it stays on the page while the pointer is over nothing.
extern int32_t aiDebugShownHandle;

// The unit page on the render context (the shell has chosen the font): the object under the
// pointer, else the one shown last while its handle is valid; the header alone without either.
void drawAiDebugPage();
// One line saying the short page has nothing yet.
void drawAiDebugShortPage();
