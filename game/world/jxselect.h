// jxselect: the selection record every command object embeds: whether the object is in the
// selection and whether it is marked (owned by a player, not handed to the neutral player).
// Declared here as far as the command objects use it; its code comes with the selection.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class commandObj;

class jxselect : public poCPersistence {
  public:
    static constexpr uint8_t kMarked = 1;
    static constexpr uint8_t kSelected = 2;

    // Both bits clear, tag 1; made by the archive, both are left for serialize.
    jxselect();
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // ---- What the mobile units use (declared ahead of the selection's code) ----
    // The object's selection code of the frame: 1 nothing, 2 selected, 3 a candidate, 4 an
    // enemy under the pointer, 5 a neutral object under the pointer.
    int updateState(commandObj* object);
    // ---- End of what the mobile units use ----

    uint8_t flags = 0;
    int32_t tag = 0;
};
