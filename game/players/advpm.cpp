// advPM: the timed samples of the players' rates per minute.
#include "players/advpm.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include <bit>

#include "oxlockstep.h"

namespace {
// Averages timed samples into one rate per minute and archives a sample.
poNDynCreate::factory<advPM> advPMFactory("advPM");
} // namespace

double advPM::getPerMinute(const advPM* samples, int32_t n) {
    double total = 0.0;
    int64_t totalMs = 0;
    for (int32_t i = 0; samples && i < n; ++i) {
        total += samples[i].value;
        totalMs += samples[i].duration;
    }
    // Summing before dividing gives longer samples more weight: 10 over 30000 ms and 20 over 90000
    // ms make 30 / 120000 * 60000 = 15 per minute, not the 16.7 of a plain mean.
    return totalMs > 0 ? total / double(totalMs) * 60000.0 : 0.0;
}

void advPM::serialize(poCArchive& archive, bool loading) {
    int64_t bits = std::bit_cast<int64_t>(value);
    archive.serialize(bits, loading);
    if (loading)
        value = std::bit_cast<double>(bits);
    archive.serialize(duration, loading);
}
