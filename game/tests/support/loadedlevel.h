// The shipped skirmish level as a started game stands before a saved game is read over it: the
// level list the game reads, the level's script loaded by the game's level loader (its objects,
// players, territories, zones, heroes and events) over a flat terrain of the level's size, with
// the live-object list. Its saves are written by the game's own saveGame. For the saved game's
// tests and fuzz target, which read saves over it again and again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace jxtest {

class loadedSkirmish {
  public:
    loadedSkirmish();
    ~loadedSkirmish();
    loadedSkirmish(const loadedSkirmish&) = delete;
    loadedSkirmish& operator=(const loadedSkirmish&) = delete;

    // Reads the level list and loads the skirmish level (with its search paths in place and the
    // game's working folder as the current one); false, with the reason in why, when it cannot.
    bool load(std::string& why);
    // The running game saved by saveGame as the name in the saved games' folder (registered
    // writable here), and its bytes read back from that file; empty when it was not saved.
    std::vector<unsigned char> save(const char* name, std::string& why);
    int32_t levelIndex() const { return index; }

  private:
    struct terrain;
    terrain* ground;
    int32_t index = -1;
};

} // namespace jxtest
