// Fake of the tuning object and the catalogue's game preparation (catalogue/options.h) until
// the catalogue lands: calls go to the journal.
#include "catalogue/options.h"

#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include "oxlockstep.h"

options* theTuning = nullptr;

options::options() = default;
options::~options() = default;

void options::loadAndApply() {
    jxtest::note("options::loadAndApply");
}

void prepareCatalogue() {
    jxtest::note("prepareCatalogue");
}

void loadWeather() {
    jxtest::note("objectInfo::loadWeather");
}

namespace {
jxtest::Reset registered("fakes::catalogue::options", [] {
    delete theTuning;
    theTuning = nullptr;
});
} // namespace
