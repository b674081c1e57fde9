// Control of the shell's fakes: the level loader's readers (what a level file's header gives),
// the level scene and the level attribute map until they land. fakes::reset() puts every fake
// back before each test.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fakes::shell {

// What the header reader gives for a level file.
struct LevelHeader {
    bool valid = true;
    int32_t levelNumber = 0;
    int32_t maxPlayers = 2;
    int32_t startCredits = 0;
    std::string date = "Unknown";
};

struct State {
    // By the level file's name (with its folder); a file not listed reads as the default.
    std::map<std::string, LevelHeader> headers;
    // The level attribute map: its side, and per cell (index x + 256 z) the word and the
    // secondary word; cells not given are 0.
    int attributeSide = 256;
    std::vector<uint32_t> attributeCells = std::vector<uint32_t>(256 * 256);
    std::vector<uint16_t> attributeSecondary = std::vector<uint16_t>(256 * 256);
};

State& state();
void reset();

} // namespace fakes::shell
