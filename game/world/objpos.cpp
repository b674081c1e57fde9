// objpos in an archive.
#include "world/objpos.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {
// Registers objpos with the dynamic-creation factory and uses one serialize routine for both
// saving and loading its coordinates.
poNDynCreate::factory<objpos> objposFactory("objpos");
} // namespace

void objpos::serialize(poCArchive& archive, bool loading) {
    archive.serialize(x, loading);
    archive.serialize(y, loading);
    archive.serialize(z, loading);
}
