// Fake of the pointer (ingame/mousep.h): tests set activePointer to a pointer of their own; what
// the selection reads of it is the control state's, and the pointer is over its hovered object. The
// sliders' moves of the pointer go to the journal and to the control state's pointer. It goes when
// "In-game I: the input stand-in and input devices, input recording and playback, pointer logic,
// the 3-D pointer, the cursor animator" lands.
#include "ingame/mousep.h"

#include "tests/fakes/ingame/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <string>

#include "oxlockstep.h"

cMousep* activePointer = nullptr;

cMousep::~cMousep() = default;

uint32_t cMousep::getButtonWord(int word) const {
    return word == 0 || word == 1 ? fakes::ingame::state().buttonWords[word] : 0;
}

void cMousep::getGroundPoint(objpos& out) const {
    out = fakes::ingame::state().groundPoint;
}

void cMousep::getBandGroundCorners(objpos out[4]) const {
    for (int i = 0; i < 4; ++i)
        out[i] = fakes::ingame::state().bandCorners[i];
}

bool cMousep::isInBand(game_object* object, float) {
    return object && (object == fakes::ingame::state().hovered ||
                      fakes::ingame::state().inBand.count(object) != 0);
}

int32_t cMousep::getX() {
    return fakes::ingame::state().pointerX;
}

int32_t cMousep::getY() {
    return fakes::ingame::state().pointerY;
}

uint32_t cMousep::getButtons() {
    return uint32_t(fakes::ingame::state().buttons);
}

void cMousep::move(int32_t x, int32_t y) {
    jxtest::note("cMousep::move " + std::to_string(x) + "," + std::to_string(y));
    fakes::ingame::state().pointerX = x;
    fakes::ingame::state().pointerY = y;
}

namespace {
jxtest::Reset registered("fakes::ingame::mousep", [] { activePointer = nullptr; });
} // namespace
