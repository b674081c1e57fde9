// Control of the shell's fakes: the game root's globals until the game root lands (the state,
// the generators, the modal-screen flag, the window, the networking system object, the
// settings object), the level attribute map and the camera list's player camera. fakes::reset()
// puts every fake back before each test.
#pragma once

#include <cstdint>
#include <vector>

class camera;
class gameOptions;

namespace fakes::shell {

struct State {
    // What isNetworkGame answers.
    bool networkGame = false;
    // What cJx::getSettings answers (the test owns the object).
    gameOptions* settings = nullptr;
    // The level's intro camera.
    bool trackingCamRunning = false;
    bool trackingCamDone = true;
    // The level attribute map: its side, and per cell (index x + 256 z) the word and the
    // secondary word; cells not given are 0.
    int attributeSide = 256;
    std::vector<uint32_t> attributeCells = std::vector<uint32_t>(256 * 256);
    std::vector<uint16_t> attributeSecondary = std::vector<uint16_t>(256 * 256);
    // What the camera list answers as the player camera (the test owns it).
    camera* playerCamera = nullptr;
};

State& state();
void reset();

} // namespace fakes::shell
