// Fake of the fighter (units/fighter.h) until the units land: its bullet's infection is
// journaled.
#include "units/fighter.h"

#include "tests/support/journal.h"

#include "oxlockstep.h"

void genericBullet::fighterBulletBlast() {
    jxtest::note("genericBullet::fighterBulletBlast");
}
