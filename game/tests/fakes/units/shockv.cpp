// Fake of the shock vehicle's projectile (units/shockv.h): a plain shot whose making is journaled.
// It goes when "Units IV: the armoured personnel carrier, the disrupter and shock vehicle with
// their waves, the mobile radar, the warships" lands.
#include "units/shockv.h"

#include "poArchive.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

shockvBullet::shockvBullet(commandObj* shooter, int32_t type, int32_t weapon)
    : genericBullet(shooter, type, weapon) {
    jxtest::note("shockvBullet " + std::to_string(weapon));
}

void shockvBullet::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        genericBullet::serialize(archive, loading);
}
