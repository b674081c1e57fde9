// Object handles for tests that need an object under a chosen handle: the free entry of that
// index is claimed at the handle's generation and the object's record holds the handle, so that
// its destructor gives it back.
#pragma once

#include <cstdint>

class commandObj;

namespace jxtest {

// False when the handle's entry is taken (or is entry 0).
bool fileUnderHandle(commandObj& object, int32_t handle);

} // namespace jxtest
