// commTower: a comms tower, a one-passenger building whose tower part stands under a node of its
// own (a dummy the building makes and owns), which follows the model's look.
#pragma once

#include "world/cargobuilding.h"

#include "oxvector.h"

#include <cstdint>

class commTower : public cargoBuilding {
  public:
    static constexpr int32_t kType = 64;

    // For the archive only.
    commTower() = default;
    commTower(const objpos& at, player* newOwner);
    // The tower goes back under its first parent; the dummy goes.
    ~commTower() override;

    void serialize(poCArchive& archive, bool loading) override;
    int update() override;
    bool isCarrier() override { return true; }
    // Binds the tower part (made once: a second call reuses it).
    void restoreAfterLoad() override;

    oxCNode* getTowerNode() const { return tower; }
    oxCNode* getTowerParent() const { return towerParent; }

    static constexpr int kStateCount = 4;
    static const stateHandler kStates[kStateCount];

  private:
    // Mirrors the model's highlight, opacity and visibility onto the tower.
    void followModel();

    oxCNode* tower = nullptr;
    oxCNode* firstParent = nullptr;
    oxCNode* towerParent = nullptr;
    oxCVector3d firstTranslation;
    oxCVector3d firstRotation;
};
