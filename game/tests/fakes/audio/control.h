// Control of the audio's fakes: the sound system and its samples until the audio lands. A
// sample plays (isFinished false) while a test says so; released samples are listed.
#pragma once

#include <vector>

class soundSample;

namespace fakes::audio {

struct State {
    std::vector<const soundSample*> playing;
    std::vector<const soundSample*> released;
};

State& state();
void reset();

} // namespace fakes::audio
