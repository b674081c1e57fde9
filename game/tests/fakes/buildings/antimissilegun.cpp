// Fake of the anti-missile gun's projectile (buildings/antimissilegun.h): a plain shot whose making
// is journaled. It goes when "Buildings I: factories, research, economy, mission structures, gun
// emplacements, the bridge, walls and gates" lands.
#include "buildings/antimissilegun.h"

#include "poArchive.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

antimissilegunBullet::antimissilegunBullet(commandObj* shooter, int32_t type, int32_t weapon)
    : genericBullet(shooter, type, weapon) {
    jxtest::note("antimissilegunBullet " + std::to_string(weapon));
}

void antimissilegunBullet::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        genericBullet::serialize(archive, loading);
}
