// scoutheli: the scout helicopter (object type 20). Two guns fired in turn every second tick
// while it faces its target, whatever its reload, with a looping gun sound; out of ammunition it
// rearms only at a service building it already knows.
#pragma once

#include "units/armedheli.h"

#include <cstdint>

class scoutheli : public armedHeli {
  public:
    static constexpr int32_t kType = 20;
    static constexpr int kGuns = 2;
    static constexpr int kStateCount = 9;

    scoutheli(const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    scoutheli() = default;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    int update() override { return updateWith(kStates, kStateCount); }
    void bindModelNodes(bool loading) override;

    int stand();
    int attack();
    int fire();

    static const stateHandler kStates[kStateCount];
    static loopSamples samples;

    // Shots fired; an odd count fires gun B next, an even one gun A.
    int32_t shotCounter = 0;

  protected:
    // The owner's recon manager looks around the helicopter.
    void afterStates() override;
};
