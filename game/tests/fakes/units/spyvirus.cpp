// Fake of the spy's virus (units/spyvirus.h): made and deleted through the journal; its archive
// form is the infected object's handle. It goes when "Units II: walls and the placement preview,
// the combat robots, the engineer, the explosives expert, the spy" lands.
#include "units/spyvirus.h"

#include "poArchive.h"
#include "poDynCreate.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

namespace {
poNDynCreate::factory<SpyVirus> factory("SpyVirus");
} // namespace

SpyVirus::SpyVirus() = default;

SpyVirus::SpyVirus(int seconds, int32_t h) : handle(h) {
    jxtest::note("SpyVirus " + std::to_string(seconds) + " " + std::to_string(h));
}

SpyVirus::~SpyVirus() {
    if (!dyn)
        jxtest::note("~SpyVirus " + std::to_string(handle));
}

void SpyVirus::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        archive.serialize(handle, loading);
}
