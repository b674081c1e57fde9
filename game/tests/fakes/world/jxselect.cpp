// Fake of the selection record (world/jxselect.h) until the selection lands: the flags byte and
// the tag, saved as they are.
#include "world/jxselect.h"

#include "poArchive.h"

#include "oxlockstep.h"

jxselect::jxselect() : tag(1) {}

void jxselect::serialize(poCArchive& archive, bool loading) {
    archive.serialize(flags, loading);
    archive.serialize(tag, loading);
}
