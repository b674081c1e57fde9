// Control of the computer player AI's fakes until the parts they stand for land: the request
// manager and the action engine record what the tables queue and the battalions hand over (and
// journal it); the battalion processing, the effectiveness matrix and the recon, transport and
// skirmish managers answer what the test says.
#pragma once

#include "ai/recon.h"
#include "world/objpos.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class battalion;
class player;
class territory;

namespace fakes::ai {

// One request a player's request manager was given (journaled "aiRequestManager::queue... <owner
// number> <kind> <context> <type or target> ...").
struct queuedRequest {
    int32_t owner = 0;
    int32_t kind = 0;
    int32_t context = 0;
    int32_t type = 0;
    uint32_t unit = 0;
    territory* where = nullptr;
    objpos position;
    uint32_t target = 0;
    int32_t persistent = 0;
};

// One battalion job handed to an action engine (journaled "aiActionEngine::queueBattalionAction
// <owner number> <action> <context> <battalion id>").
struct queuedAction {
    int32_t owner = 0;
    int32_t action = 0;
    int32_t context = 0;
    battalion* group = nullptr;
};

struct State {
    std::vector<queuedRequest> requests;
    std::vector<queuedAction> actions;
    // The members battalion::orderMember was asked to order (their handles).
    std::vector<int32_t> orderedMembers;
    // What getSelectionThreatRatio answers (it journals the position it was asked about).
    float threatRatio = 0.0f;
    // The players that have a transport manager (findTransportManager).
    std::set<const player*> transportOwners;
    // Whether players have a recon manager.
    bool reconManager = false;
    // Whether players have a skirmish manager (its reports are journaled
    // "aiSkirmishManager::reportAttack <x> <z> <alert>").
    bool skirmishManager = false;
    // What aiReconManager::findSightings answers (every sighting, whatever is asked; the
    // question is journaled "aiReconManager::findSightings <x> <z> <radius> <buildings>
    // <neutral>").
    std::vector<reconDataStruct> sightings;
    // What the transport managers answer to a ride (journaled "aiTransportManager::
    // requestTransport <handle> <from x> <from z> <to x> <to z>") and to a teleport (journaled
    // "aiTransportManager::tryTeleport <x> <z> <unit> <target>", handles 0 for null).
    bool transportAccepted = false;
    bool teleportAccepted = false;
    // What battalion::passFlagGrab answers (journaled "battalion::passFlagGrab").
    bool flagGrabPassed = false;
    // ---- What the buildings and the robots ask ----
    // getTypeEffectivenessAverage: the answer by type (1.0 for a type not listed).
    std::map<int32_t, float> effectiveness;
};

State& state();
void reset();
// The number of the player (-1 for none), as the fakes journal it.
int32_t numberOf(const player* p);

} // namespace fakes::ai
