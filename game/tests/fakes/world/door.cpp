// Fake of the doors (world/door.h) until their code lands: opening, closing and binding go to
// the journal with the object that asked; the archive form is the open flag.
#include "world/door.h"

#include "poArchive.h"
#include "poDynCreate.h"
#include "tests/support/journal.h"
#include "world/comandob.h"

#include <string>

#include "oxlockstep.h"

namespace {
poNDynCreate::factory<door> factory("door");

std::string handleOf(commandObj* by) {
    return std::to_string(by ? by->handleRecord.handle : 0);
}
} // namespace

door::door(float seconds) : duration(seconds) {}

door::door() = default;

door::~door() {
    if (!dyn)
        jxtest::note("~door");
}

void door::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    archive.serialize(duration, loading);
    archive.serialize(open_, loading);
}

void door::bindNodes(oxCNode* m) {
    model = m;
    jxtest::note(std::string("door::bindNodes ") + (m ? "model" : "none"));
}

void door::open(commandObj* by) {
    jxtest::note("door::open " + handleOf(by));
    open_ = 1;
}

void door::close(commandObj* by) {
    jxtest::note("door::close " + handleOf(by));
    open_ = 0;
}

void door::serializeAnimation(poCArchive& archive, bool loading) {
    jxtest::note(std::string("door::serializeAnimation ") + (loading ? "load" : "save"));
    int32_t marker = 77;
    archive.serialize(marker, loading);
    if (loading && marker != 77)
        archive.fail("door: animation marker %d", int(marker));
}
