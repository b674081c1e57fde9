// The shared firing loop of the unit classes.
#include "units/firingloop.h"

#include "audio/sfxtable.h"
#include "audio/soundsystem.h"
#include "world/objpos.h"

#include "oxlockstep.h"

namespace {

// The row of the sound-effect table that tunes a slot; null when the table has none.
const sfxEntry* rowOf(const loopSamples& set, int32_t index) {
    // Row 0 counts as not found, so neither 0 nor a negative result is used as an index.
    const int row = findSfxRow(set.rows[index]);
    return row > 0 ? &sfxTable[row] : nullptr;
}

// The loop's volume: the settings' effects volume times the row's factor.
float loopVolume(const sfxEntry* row) {
    sfxEntry plain;
    return sfxRowVolume(row ? *row : plain);
}

} // namespace

void loopSamples::clearSlots() {
    for (soundSample*& s : slots)
        s = nullptr;
}

soundSample* firingLoop::require(loopSamples& set, int32_t index) {
    const float v = loopVolume(rowOf(set, index));
    if (!theSoundSystem.requireSample(&set.slots[index], set.files[index], 100, true, v))
        return nullptr;
    soundSample* sample = set.slots[index];
    if (!sample || !sample->isLoaded())
        return nullptr;
    // Stored only once the sample is loaded; start() and keep() read it right after this call.
    volume = v;
    return sample;
}

void firingLoop::start(loopSamples& set, const objpos& at) {
    if (instances[slot] != 0)
        return;
    if (set.next < 0 || set.next >= loopSamples::kSlots)
        set.next = 0;
    // When the sample is not ready, set.next stays put and the next call tries the same slot
    // again.
    slot = set.next;
    soundSample* sample = require(set, slot);
    if (!sample)
        return;
    sample->setMinSpacing(kMinSpacing);
    const sfxEntry* row = rowOf(set, slot);
    sample->setDistances(row ? row->minDistance : 3.0f, row ? row->maxDistance : 32.0f);
    const uint32_t instance = sample->acquireInstance(at.x, at.y, at.z);
    if (instance == 0)
        return;
    instances[slot] = instance;
    set.next = (set.next + 1) % loopSamples::kSlots;
    sample->setVolume(volume);
    sample->playInstance(instance);
    // A negative countdown lets the very next keep() refresh the position at once.
    countdown = -1;
}

void firingLoop::keep(loopSamples& set, const objpos& at) {
    if (instances[slot] == 0)
        return;
    // After a refresh sets 8, nine calls see 8 down to 0 and return, and the tenth sees -1 and
    // moves the sound.
    if (countdown-- >= 0)
        return;
    soundSample* sample = require(set, slot);
    if (!sample)
        return;
    sample->moveInstance(instances[slot], at.x, at.y, at.z, volume);
    countdown = kRefreshUpdates;
}

void firingLoop::stop(loopSamples& set) {
    if (instances[slot] == 0)
        return;
    soundSample* sample = require(set, slot);
    if (!sample)
        return;
    sample->stopInstance(instances[slot]);
    // Cleared only after the sample was had, so a stop that came too early can be repeated with
    // the same instance.
    instances[slot] = 0;
    countdown = kRefreshUpdates;
}

void firingLoop::stopAll(loopSamples& set) {
    // stop() works on the member slot, so the loop walks that member and the slot in use is put
    // back afterwards.
    const int32_t inUse = slot;
    for (int32_t i = 0; i < loopSamples::kSlots; ++i) {
        slot = i;
        stop(set);
    }
    slot = inUse;
    countdown = kRefreshUpdates;
}
