// Fake of the combat component (world/combat.h) until it lands: its weapon type in the control
// state.
#include "world/combat.h"

#include "tests/fakes/world/control.h"

#include "oxlockstep.h"

combat::~combat() = default;

void combat::serialize(poCArchive&, bool) {}

int32_t combat::getWeaponType() {
    const auto& types = fakes::world::state().weaponTypes;
    const auto it = types.find(this);
    return it != types.end() ? it->second : 0;
}
