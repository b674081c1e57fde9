// Fake of the selection record (world/jxselect.h) until the selection lands: the flags byte and
// the tag, saved as they are.
#include "world/jxselect.h"

#include "poArchive.h"
#include "tests/fakes/world/control.h"
#include "tests/support/journal.h"
#include "world/comandob.h"

#include <string>

#include "oxlockstep.h"

jxselect::jxselect() : tag(1) {}

void jxselect::serialize(poCArchive& archive, bool loading) {
    archive.serialize(flags, loading);
    archive.serialize(tag, loading);
}

int jxselect::updateState(commandObj* object) {
    jxtest::note("jxselect::updateState " + std::to_string(object->handleRecord.handle));
    return fakes::world::state().selectionCode;
}
