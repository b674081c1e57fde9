// Fake of the front end's splash and loading screens (gui/objectdialog.h) until the front end
// lands: calls go to the journal.
#include "gui/frontendscreens.h"

#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

void showSplashScreen(int32_t picture, int32_t durationMs, int32_t fadeMs) {
    jxtest::note("showSplashScreen " + std::to_string(picture) + "," + std::to_string(durationMs) +
                 "," + std::to_string(fadeMs));
}

void showLoadingScreen(int32_t picture) {
    jxtest::note("showLoadingScreen " + std::to_string(picture));
}

void prepareFrontEndScreens() {
    jxtest::note("prepareFrontEndScreens");
}
