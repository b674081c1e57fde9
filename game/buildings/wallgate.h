// wallgate: a wall piece turned into a gate. Its middle cell stays open for its owner's side
// (the owner's colour bits in place of the structure bit) and its wings slide open whenever a
// friendly unit stands within reach.
#pragma once

#include "world/building.h"

#include <cstdint>

class oxCNode;
class oxCSlider;

class wallgate : public building {
  public:
    static constexpr int32_t kType = 42;
    static constexpr float kReach = 1.5f;

    // For the archive only.
    wallgate() = default;
    wallgate(const objpos& at, player* newOwner);
    // Not when the archive deletes it: its cells and gate bits go, the buildings around mark
    // theirs again.
    ~wallgate() override;

    // The open flag after the building part.
    void serialize(poCArchive& archive, bool loading) override;
    // The node set-up and the sliders again.
    void restoreAfterLoad() override;
    int update() override;

    // GS_DIE: the gate is dead at once.
    int dieState();

    // The gate bits of its middle cell: on (structure bit off, the owner's colour bits on) or
    // off (those colour bits taken away again).
    void setGateBits(bool on);
    // Opens or closes the wings (nothing when already so).
    void open();
    void close();
    bool isOpen() const { return openFlag != 0; }

    // The gate whose node it is marks its cell (flag 1) or takes the marks off (flag 0).
    static void markGateCell(int flag, oxCNode* node);

    uint8_t openFlag = 0;

    static constexpr int kStateCount = 4;
    static const stateHandler kStates[kStateCount];

  private:
    // The owner's colour bits as the cell carries them (0 written as 1, 1 as 2).
    uint32_t gateColourBits() const;
    void bindSliders();
    void slide(bool opening);
    bool friendNear();

    oxCSlider* sliders[4] = {};
};
