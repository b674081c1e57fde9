// Fake of the pointer (ingame/mousep.h) until it lands: tests set activePointer to a pointer
// of their own; the pointer is over the control state's hovered object.
#include "ingame/mousep.h"

#include "tests/fakes/ingame/control.h"
#include "tests/support/resets.h"

#include "oxlockstep.h"

cMousep* activePointer = nullptr;

cMousep::~cMousep() = default;

bool cMousep::isInBand(game_object* object, float) {
    return object && object == fakes::ingame::state().hovered;
}

namespace {
jxtest::Reset registered("fakes::ingame::mousep", [] { activePointer = nullptr; });
} // namespace
