// Control of the shell's fakes: the game root's globals until the game root lands (the state,
// the generators, the modal-screen flag, the window, the networking system object, the
// settings object) and the level attribute map. fakes::reset() puts every fake back before each
// test.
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
    // The level attribute map: its side, and per cell (index x + 256 z) the word and the
    // secondary word; cells not given are 0.
    int attributeSide = 256;
    std::vector<uint32_t> attributeCells = std::vector<uint32_t>(256 * 256);
    std::vector<uint16_t> attributeSecondary = std::vector<uint16_t>(256 * 256);
    // Whether building the map from the terrain succeeds (journaled).
    bool attributeBuildSucceeds = true;
};

State& state();
void reset();

} // namespace fakes::shell
