// Control of the computer player AI's fakes until the AI lands: calls go to the journal, each
// naming the owner's colour index; the threat ratio is the test's.
#pragma once

namespace fakes::ai {

struct State {
    // What getSelectionThreatRatio answers (it journals the position it was asked about).
    float threatRatio = 0.0f;
    // What aiResourceManager::isFlagCaptureRequested answers; whether players have a recon
    // manager.
    bool flagCaptureRequested = false;
    bool reconManager = false;
};

State& state();
void reset();

} // namespace fakes::ai
