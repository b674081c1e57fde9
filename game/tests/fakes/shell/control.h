// Control of the shell's fakes: the game root's globals until the game root lands (the state,
// the generators, the modal-screen flag, the window, the networking system object, the
// settings object). fakes::reset() puts every fake back before each test.
#pragma once

#include <cstdint>
#include <memory>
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
    // The camera list's reader: false fails the block; journaled as "cam_list::readScript".
    bool cameraListReads = true;
};

State& state();
void reset();

// The attribute map's cells and secondary grid (index z * 256 + x), and whether building from
// the terrain succeeds.
struct AttributeState {
    std::vector<uint32_t> cells = std::vector<uint32_t>(256 * 256, 0);
    std::vector<uint16_t> secondary = std::vector<uint16_t>(256 * 256, 0);
    bool buildSucceeds = true;
};
AttributeState& attributes();

} // namespace fakes::shell
