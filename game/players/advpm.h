// advPM: one timed sample of a rate per minute (a value over a duration in milliseconds).
// Players keep rings of them for their income and spending.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class advPM : public poCPersistence {
  public:
    advPM() = default;
    advPM(double value, int64_t durationMs) : value(value), duration(durationMs) {}

    // The sum of the n samples' values over the sum of their durations, per minute; 0 when the
    // durations add up to nothing (a new player's ring), as for n <= 0.
    static double getPerMinute(const advPM* samples, int32_t n);

    // The value's eight bytes travel as an int64 (the archive has no double), then the
    // duration.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    double value = 0.0;
    int64_t duration = 0;
};
