// Fake of the work timers (world/comtimer.h) until they land: durations and remaining times
// scripted in the control state.
#include "world/comtimer.h"

#include "tests/fakes/world/control.h"

#include "oxlockstep.h"

commandObjTimer::commandObjTimer(int kind, int productType)
    : kind(kind), productType(productType) {}

commandObjTimer::~commandObjTimer() = default;

void commandObjTimer::serialize(poCArchive&, bool) {}

uint32_t commandObjTimer::getDuration(bool) {
    const auto& durations = fakes::world::state().durations;
    const auto it = durations.find({kind, productType});
    return it != durations.end() ? it->second : 0;
}

uint32_t commandObjTimer::getRemaining() {
    const auto& remaining = fakes::world::state().remaining;
    const auto it = remaining.find(this);
    return it != remaining.end() ? it->second : 0;
}
