// Fake of the tuning object and the weather modifiers (catalogue/options.h) until they land:
// calls go to the journal.
#include "catalogue/options.h"

#include "tests/fakes/catalogue/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include "oxlockstep.h"

options* theTuning = nullptr;

options::options() = default;
options::~options() = default;

void options::loadAndApply() {
    jxtest::note("options::loadAndApply");
}

void loadWeather() {
    jxtest::note("objectInfo::loadWeather");
}

namespace fakes::catalogue {

void reset() {
    delete theTuning;
    theTuning = nullptr;
    state() = State();
}

namespace {
jxtest::Reset registered("fakes::catalogue", reset);
} // namespace

} // namespace fakes::catalogue
