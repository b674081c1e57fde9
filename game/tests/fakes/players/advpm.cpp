// Fake of the timed rate samples (players/advpm.h) until the game players table lands: the
// rate over the samples' total duration, 0 over none; the value's bytes saved as an int64.
#include "players/advpm.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include <bit>

#include "oxlockstep.h"

namespace {
poNDynCreate::factory<advPM> factory("advPM");
} // namespace

void advPM::serialize(poCArchive& archive, bool loading) {
    int64_t bits = std::bit_cast<int64_t>(value);
    archive.serialize(bits, loading);
    archive.serialize(duration, loading);
    if (loading)
        value = std::bit_cast<double>(bits);
}

double advPM::getPerMinute(const advPM* samples, int32_t n) {
    double sum = 0.0;
    int64_t total = 0;
    for (int32_t i = 0; i < n; ++i) {
        sum += samples[i].value;
        total += samples[i].duration;
    }
    return total > 0 ? sum / double(total) * 60000.0 : 0.0;
}
