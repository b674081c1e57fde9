// Control of the computer player AI's fakes: calls go to the journal, each naming the owner's
// colour index; the threat ratio is the test's. It goes when "Computer player AI III: the recon,
// transport and skirmish managers and the skirmish decision chains" lands.
#pragma once

#include "ai/recon.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class player;

namespace fakes::ai {

struct State {
    // What getSelectionThreatRatio answers (it journals the position it was asked about).
    float threatRatio = 0.0f;
    // The players that have a transport manager (findTransportManager).
    std::set<const player*> transportOwners;
    // What aiResourceManager::isFlagCaptureRequested answers; whether players have a recon
    // manager.
    bool flagCaptureRequested = false;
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
    // What aiResourceManager::factoryAvailable answers (no factory of the waiting kind left).
    bool noFactoryLeft = false;
};

State& state();
void reset();

} // namespace fakes::ai
