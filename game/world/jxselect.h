// jxselect: the selection record every command object embeds: whether the object is in the
// selection and whether it is marked (owned by a player, not handed to the neutral player), and
// the object's reaction to the pointer, decided once a frame.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class commandObj;

class jxselect : public poCPersistence {
  public:
    static constexpr uint8_t kMarked = 1;
    static constexpr uint8_t kSelected = 2;

    // The codes of updateState.
    enum : int {
        kNothing = 1,
        kSelectedCode = 2,
        kCandidate = 3,
        kEnemyUnderPointer = 4,
        kNeutralUnderPointer = 5,
    };

    // Both bits clear, tag 1; made by the archive, both are left for serialize.
    jxselect();
    // One byte with the two bits swapped (bit 0 selected, bit 1 marked), then the tag.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // A selected object leaves the selection.
    void deselectObject(commandObj* object);
    // The same, and the object's handle leaves the pending selection (boarding, handing over).
    void removeObject(commandObj* object);
    // The object's selection code of the frame: 1 nothing, 2 selected, 3 a candidate, 4 an
    // enemy under the pointer, 5 a neutral object under the pointer. A selecting click adds or
    // removes the object here.
    int updateState(commandObj* object);

    uint8_t flags = 0;
    int32_t tag = 0;
};
