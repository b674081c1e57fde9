// Control of the shell's fakes: the level loader's readers (what a level file's header gives)
// and the level scene until they land. fakes::reset() puts every fake back before each test.
#pragma once

#include <cstdint>
#include <map>
#include <string>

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
};

State& state();
void reset();

} // namespace fakes::shell
