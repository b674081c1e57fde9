// Fake of the pointer (ingame/mousep.h) until it lands: tests set activePointer to a pointer
// of their own.
#include "ingame/mousep.h"

#include "tests/support/resets.h"

#include "oxlockstep.h"

cMousep* activePointer = nullptr;

cMousep::~cMousep() = default;

namespace {
jxtest::Reset registered("fakes::ingame::mousep", [] { activePointer = nullptr; });
} // namespace
