// The stealth bomber (object type 25): a strike plane that drops its whole load around the
// target in one tick: the first bomb on it, the rest scattered by its weapon's accuracy.
#pragma once

#include "units/strikeplane.h"

class stealth : public strikePlane {
  public:
    static constexpr int32_t kType = 25;
    static constexpr int kTargetMarker = 317;

    stealth(const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    stealth() = default;

    static loopSamples samples;

    // Found and kept; nothing animates them. Not saved.
    oxCNode* wingA = nullptr;
    oxCNode* wingB = nullptr;

  protected:
    int markerModel() const override { return kTargetMarker; }
    void approach() override;
    void restoreNodes() override;
};
