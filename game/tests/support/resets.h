// Resets of the game's global state, run before every test of every game test program: the
// globals of the game's parts, so that tests never see what an earlier test left.
#pragma once

namespace jxtest {

using ResetFunction = void (*)();

// Registers a reset (at static initialisation, in a library linked whole).
class Reset {
  public:
    Reset(const char* name, ResetFunction function);
};

// Runs every registered reset, in the order registered.
void resetAll();

} // namespace jxtest
