// thebug: the Bug (object type 23), the unarmed hero carrier: unlimited room (1000), heroes 0..12
// and carriers of a mission object only, it lands where it is and flies higher than the other
// helicopters.
#pragma once

#include "units/heli.h"

#include <cstdint>

class thebug : public heli {
  public:
    static constexpr int32_t kType = 23;
    static constexpr int16_t kCapacity = 1000;
    static constexpr int32_t kLastHero = 12;
    static constexpr int kStateCount = 7;

    thebug(const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    thebug() = default;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    int update() override;
    void bindModelNodes(bool loading) override;
    int executeOrder() override;
    bool isCarrier() override { return true; }
    bool canCarry(game_object* candidate) override;
    objpos& getEntryPoint() override;
    objpos& getExitPointFor(commandObj* passenger) override;

    int standStill() { return 0; }
    int unloadHandler() { return unloadStep(); }

    static const stateHandler kStates[kStateCount];

    // Saved; cleared at construction and at every binding, read by nothing.
    uint8_t markByte = 0;
};
