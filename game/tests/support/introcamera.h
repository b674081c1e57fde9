// The level's intro camera as tests set it: a movie node of the engine front object in the
// state asked for (an engine front object of the test's own when none is open).
#pragma once

namespace jxtest {

enum class IntroCamera {
    None,     // the level has no intro camera
    Waiting,  // loaded, not started yet
    Running,  // playing
    Finished, // played to its end or stopped
};

void setIntroCamera(IntroCamera state);

} // namespace jxtest
