// Fake of the object handles (world/objindex.h) until they land: the handles a test filed.
#include "world/objindex.h"

#include "tests/fakes/world/control.h"
#include "tests/support/resets.h"

#include "oxlockstep.h"

commandObj* obj_index_list::getObject(int32_t handle) {
    const auto& handles = fakes::world::state().handles;
    const auto it = handles.find(handle);
    return handle != 0 && it != handles.end() ? it->second : nullptr;
}

namespace fakes::world {

State& state() {
    static State s;
    return s;
}

void reset() {
    state() = State();
}

namespace {
jxtest::Reset registered("fakes::world", reset);
} // namespace

} // namespace fakes::world
