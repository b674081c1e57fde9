// Fake of the combat component (world/combat.h) until it lands: the target is the test's.
#include "world/combat.h"

#include "tests/fakes/world/control.h"

#include "oxlockstep.h"

sob* combat::getTarget() {
    return fakes::world::state().combatTarget;
}
