// Fake of the start-up module's error reporter (shell/wininit.h) until the start-up lands: the
// report goes to the journal and is kept as the last one.
#include "shell/wininit.h"

#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <algorithm>
#include <string>

#include "oxlockstep.h"

wininit theWininit;

namespace {

std::string lastReport;

jxtest::Reset registered("fakes::shell::wininit", [] { lastReport.clear(); });

} // namespace

void wininit::report_error(const char* caption, bool show, const char* text1, const char* text2,
                           const char* text3) {
    lastReport.clear();
    for (const char* text : {text1, text2, text3})
        if (text)
            lastReport += text;
    lastReport.resize(std::min<size_t>(lastReport.size(), 80));
    jxtest::note(std::string("wininit::report_error ") + (caption ? caption : "") +
                 (show ? " shown " : " ") + lastReport);
}

const char* wininit::getLastReport() const {
    return lastReport.c_str();
}
