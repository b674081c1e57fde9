// Control of the shell's fakes: the game root's globals until the game root lands (the state,
// the generators, the modal-screen flag, the window, the networking system object, the
// settings object). fakes::reset() puts every fake back before each test.
#pragma once

#include <cstdint>
#include <vector>

class gameOptions;
class levelData;

namespace fakes::shell {

struct State {
    // What isNetworkGame answers.
    bool networkGame = false;
    // What cJx::getSettings answers (the test owns the object).
    gameOptions* settings = nullptr;
    // The level's intro camera.
    bool trackingCamRunning = false;
    bool trackingCamDone = true;
    // The game root's level list (the test owns the records) and current level.
    std::vector<levelData*> levels;
    int32_t currentLevel = -1;
};

State& state();
void reset();

} // namespace fakes::shell
