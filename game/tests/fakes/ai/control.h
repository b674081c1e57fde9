// Control of the computer player AI's fakes until the AI lands: calls go to the journal, each
// naming the owner's colour index; the threat ratio is the test's.
#pragma once

#include <set>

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
};

State& state();
void reset();

} // namespace fakes::ai
