// shipyard: the factory of ships. It floats on the water with its pontoon; destroyed, it is
// never deleted but sinks into a neutral wreck (one blast around it) that any player's
// construction robot can take over and rebuild.
#pragma once

#include "world/building.h"

#include <cstdint>

class oxCNode;

class shipyard : public building {
  public:
    static constexpr int32_t kType = 51;

    // For the archive only.
    shipyard() = default;
    shipyard(const objpos& at, player* newOwner);

    void serialize(poCArchive& archive, bool loading) override;
    // On the water with its tree drawn above it; a shipyard without health becomes the wreck
    // (pontoon hidden, GS_DESTROYED), one under repair keeps its pontoon hidden until its next
    // update.
    void restoreAfterLoad() override;
    int update() override;
    void applyPendingState() override;
    // The fog's fade goes over the whole model (its root only for the neutral player's wreck).
    void setOpacity(float alpha) override;
    // Dies only while not already at its end, and is never marked killed: it stays.
    void kill(int32_t cause) override;

    // GS_DYING: a shipyard's death is its sinking (GS_DIE), not a ruin of its owner's.
    int dyingState();
    // GS_DIE: a player's shipyard sinks, then it is a wreck (GS_DESTROYED).
    int dieState();
    // GS_UNDER_SHIPYARD_REPAIR: the pontoon shows under the construction visual until the
    // health is full.
    int rebuildState();
    // The player's shipyard goes down: the blast (unless it was sold), the wreck's look, the
    // neutral player its owner.
    void sink();

    // The "pontoon*" node of the model; null when it has none.
    oxCNode* findPontoon() const;

    static constexpr int kStateCount = 5;
    static const stateHandler kStates[kStateCount];

  private:
    void showAsWreck();
    void placeOnWater();
};
