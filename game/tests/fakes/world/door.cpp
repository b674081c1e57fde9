// Fake of the doors (world/door.h) until they land: a door opens (its state kept, no nodes
// moved); the calls go to the journal with the type of the object the door moves for.
#include "world/door.h"

#include "tests/support/journal.h"
#include "world/comandob.h"

#include <string>

#include "oxlockstep.h"

namespace {
std::string typeOf(const commandObj* by) {
    return std::to_string(by ? by->objType : -1);
}
} // namespace

door::door(float seconds) : duration(seconds) {}

door::~door() = default;

void door::serialize(poCArchive&, bool) {
    jxtest::note("door::serialize");
}

void door::open(commandObj* by) {
    jxtest::note("door::open " + typeOf(by));
    open_ = 1;
}
