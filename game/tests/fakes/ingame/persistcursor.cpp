// Fake of the persistent build cursors (ingame/persistcursor.h): a cursor joins the chain at its
// position with a 1 x 1 footprint; a test sets its size. It goes when "In-game II: keyboard
// commands, the command panel, object overlays, order markers" lands.
#include "ingame/persistcursor.h"

#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <cstdio>
#include <string>

#include "oxlockstep.h"

persistantBuildCursor3D* buildCursorChain = nullptr;

persistantBuildCursor3D::persistantBuildCursor3D(const objpos& position, int32_t type, sob* owner)
    : unit(owner), objectType(type), width(1), depth(1), next(buildCursorChain) {
    cursorPosition = position;
    buildCursorChain = this;
}

persistantBuildCursor3D::~persistantBuildCursor3D() {
    for (persistantBuildCursor3D** p = &buildCursorChain; *p; p = &(*p)->next)
        if (*p == this) {
            *p = next;
            break;
        }
}

void persistantCursor::markPosition(const objpos& position, int32_t uon) {
    char text[96];
    std::snprintf(text, sizeof text, "persistantCursor::markPosition %g %g %g %d",
                  double(position.x), double(position.y), double(position.z), int(uon));
    jxtest::note(text);
}

void persistantCursor::markTarget(int32_t handle, int32_t target) {
    jxtest::note("persistantCursor::markTarget " + std::to_string(handle) + " " +
                 std::to_string(target));
}

namespace {
jxtest::Reset registered("fakes::ingame::persistcursor", [] { buildCursorChain = nullptr; });
} // namespace
