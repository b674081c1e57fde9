// The AI debug page, a developer screen printed over the game view. Declared here as far as the
// shell uses it; its code comes with the in-game interface.
#pragma once

#include <cstdint>

// 0 off, 1 the unit page, 2 the short page.
extern int32_t aiDebugPageMode;
void drawAiDebugPage();
void drawAiDebugShortPage();
