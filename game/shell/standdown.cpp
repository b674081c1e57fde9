/*
 * Holds one global flag and passes it through an archive, changing it only after a successful
 * read.
 */
#include "shell/standdown.h"

#include "poArchive.h"

#include "oxlockstep.h"

bool standDownSwitch = false;

bool serializeStandDownSwitch(poCArchive& archive, bool loading) {
    bool value = standDownSwitch;
    if (!archive.serialize(value, loading))
        return false;
    if (loading)
        standDownSwitch = value;
    return true;
}
