// Fake of the sound system (audio/soundsystem.h) until it lands.
#include "audio/soundsystem.h"

#include "tests/fakes/audio/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <algorithm>

#include "oxlockstep.h"

// Plays no audio: a sample counts as sounding while its pointer is in State's playing list. play()
// adds it there, and a test ends the sound by taking it out.
soundSystem theSoundSystem;

soundSample::soundSample(oxCFile&, uint32_t, bool, float) {}

soundSample::~soundSample() = default;

// A sample that was never played also counts as finished.
bool soundSample::isFinished() {
    const auto& playing = fakes::audio::state().playing;
    return std::find(playing.begin(), playing.end(), this) == playing.end();
}

// Playing twice adds two entries, and both must go before isFinished() turns true.
bool soundSample::play(float, bool) {
    fakes::audio::state().playing.push_back(this);
    return true;
}

soundSample* soundSystem::loadSample(const char*, uint32_t) {
    return nullptr;
}

void soundSystem::releaseSample(soundSample* sample) {
    // The pointer is noted before the delete and serves only to identify the sample; it must not
    // be dereferenced afterwards.
    fakes::audio::state().released.push_back(sample);
    delete sample;
}

void soundSystem::updateListener(oxCNode*, float, float, float, float, float) {
    jxtest::note("soundSystem::updateListener");
}

void soundSystem::update() {
    jxtest::note("soundSystem::update");
}

namespace fakes::audio {

State& state() {
    static State s;
    return s;
}

void reset() {
    state() = State();
}

namespace {
jxtest::Reset registered("fakes::audio", reset);
} // namespace

} // namespace fakes::audio
