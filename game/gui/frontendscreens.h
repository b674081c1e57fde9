// The front end's picture screens: the splash pictures, the loading screen, and the screens'
// preparation once the fonts and bitmaps are loaded. Declared here as far as the shell and the
// players use them; their code comes with the front end.
#pragma once

#include <cstdint>

// A splash picture (2..6) shown for a time with a fade.
void showSplashScreen(int32_t picture, int32_t durationMs, int32_t fadeMs);
void showLoadingScreen(int32_t picture);
void prepareFrontEndScreens();
