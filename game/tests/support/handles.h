// Object handles for tests that need an object under a chosen handle: the entry of that index is
// claimed at its current generation (0 after the table's reset) and the object's record holds
// the handle, so that its destructor gives it back.
#pragma once

#include <cstdint>

class commandObj;

namespace jxtest {

// False when the handle's entry is taken or of another generation.
bool fileUnderHandle(commandObj& object, int32_t handle);

} // namespace jxtest
