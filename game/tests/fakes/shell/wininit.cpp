// Fake of the start-up error reporter (shell/wininit.h) until the start-up lands.
#include "shell/wininit.h"

#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

void wininit::report_error(const char* caption, int show, const char* text) {
    jxtest::note(std::string("wininit::report_error ") + caption + " " + std::to_string(show) +
                 " " + text);
}
