// Fake of the guided missile (units/sambullet.h): a plain shot of type 132 whose making and flight
// path are journaled. It goes when "Units III: the helicopter base, the armed and transport
// helicopters, planes, the surface-to-air missile, electric arcs" lands.
#include "units/sambullet.h"

#include "poArchive.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

samBullet::samBullet(commandObj* shooter, int32_t weapon) : genericBullet(shooter, 132, weapon) {
    jxtest::note("samBullet " + std::to_string(weapon));
}

void samBullet::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        genericBullet::serialize(archive, loading);
}

void samBullet::createFlightPath() {
    jxtest::note("samBullet::createFlightPath");
}
