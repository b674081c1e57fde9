// Fake of the sound-effect table (audio/sfxtable.h) until it lands: the listener values at 1.
#include "audio/sfxtable.h"

#include "tests/fakes/audio/control.h"
#include "tests/support/resets.h"

#include "oxlockstep.h"

float sfxDistanceFactor = 1.0f;
float sfxDopplerFactor = 1.0f;
float sfxRolloffFactor = 1.0f;
float sfxHorizontalScale = 1.0f;
float sfxVerticalScale = 1.0f;

namespace fakes::audio {

void reset() {
    sfxDistanceFactor = sfxDopplerFactor = sfxRolloffFactor = 1.0f;
    sfxHorizontalScale = sfxVerticalScale = 1.0f;
}

namespace {
jxtest::Reset registered("fakes::audio", reset);
} // namespace

} // namespace fakes::audio
