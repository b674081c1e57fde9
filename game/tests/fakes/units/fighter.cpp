// Fake of the fighter (units/fighter.h): its bullet's infection is journaled. It goes when
// "Units III: the helicopter base, the armed and transport helicopters, planes, the
// surface-to-air missile, electric arcs" lands.
#include "units/fighter.h"

#include "tests/support/journal.h"

#include "oxlockstep.h"

void genericBullet::fighterBulletBlast() {
    jxtest::note("genericBullet::fighterBulletBlast");
}
