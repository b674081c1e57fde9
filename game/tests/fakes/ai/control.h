// Control of the computer player AI's fakes until the parts they stand for land: the transport
// and skirmish managers answer what the test says (and journal what they are asked).
#pragma once

#include "world/objpos.h"

#include <cstdint>
#include <set>
#include <vector>

class player;

namespace fakes::ai {

struct State {
    // The players that have a transport manager (findTransportManager).
    std::set<const player*> transportOwners;
    // Whether players have a skirmish manager (its reports are journaled
    // "aiSkirmishManager::reportAttack <x> <z> <alert>").
    bool skirmishManager = false;
    // The phase the players' skirmish manager is in.
    int32_t skirmishPhase = 0;
    // What the transport managers answer to a ride (journaled "aiTransportManager::
    // requestTransport <handle> <from x> <from z> <to x> <to z>") and to a teleport (journaled
    // "aiTransportManager::tryTeleport <x> <z> <unit> <target>", handles 0 for null).
    bool transportAccepted = false;
    bool teleportAccepted = false;
};

State& state();
void reset();

} // namespace fakes::ai
