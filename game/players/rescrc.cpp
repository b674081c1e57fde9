// Resource accounts: the common rule every change of an amount follows, spending and moving
// between accounts, and the saved form.
#include "players/rescrc.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include <algorithm>
#include <cmath>

#include "oxlockstep.h"

namespace {
poNDynCreate::factory<rescrc> rescrcFactory("rescrc");
poNDynCreate::factory<rscEnergy> energyFactory("rscEnergy");
poNDynCreate::factory<rescrcDump> dumpFactory("rescrcDump");
} // namespace

void rescrc::settle(float old) {
    if (amount > max)
        amount = max;
    if (amount > peak)
        peak = amount;
    if (amount < 0.0f)
        amount = 0.0f;
    if (cap != 0.0f && amount > cap)
        amount = cap;
    const float d = amount - old;
    if (d > 0.0f)
        gained += d;
    else
        spent -= d;
}

void rescrc::add(float change) {
    const float old = amount;
    amount = old + change;
    settle(old);
}

bool rescrc::spend(float cost) {
    // A cost that is no number would leave the amount one for good.
    if (!std::isfinite(cost))
        return false;
    if (infinite)
        return true;
    if (cost > amount)
        return false;
    add(-cost);
    return true;
}

float rescrc::transfer(float quantity, rescrc& source) {
    if (!std::isfinite(quantity))
        return 0.0f;
    float r = std::min(quantity, source.amount);
    if (amount + r > max)
        r = max - amount;
    add(r);
    source.add(-r);
    return r;
}

void rescrc::serialize(poCArchive& archive, bool loading) {
    archive.serialize(amount, loading);
    archive.serialize(max, loading);
    archive.serialize(cap, loading);
    unsigned char raw = infinite ? 1 : 0;
    archive.serialize(raw, loading);
    archive.serialize(peak, loading);
    archive.serialize(gained, loading);
    archive.serialize(spent, loading);
    if (!loading || archive.isFailed())
        return;
    infinite = raw != 0;
    // A saved amount that is no number would pay every cost from then on.
    for (float v : {amount, max, cap, peak, gained, spent}) {
        if (!std::isfinite(v)) {
            archive.fail("rescrc: a saved value is not a finite number");
            return;
        }
    }
}

void rscEnergy::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        rescrc::serialize(archive, loading);
}

void rescrcDump::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        rescrc::serialize(archive, loading);
}
