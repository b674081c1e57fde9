// Fake of the territory flag (world/tflag.h) until it lands: a flag of the owner, nothing else.
#include "world/tflag.h"

#include "oxlockstep.h"

terrFlag::terrFlag(const objpos&, const objpos&, player* flagOwner) {
    type = 138;
    owner = flagOwner;
}

terrFlag::~terrFlag() = default;
