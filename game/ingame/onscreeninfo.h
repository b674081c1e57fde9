// cOnScreenInfo: the bars every command object keeps for drawing over itself (three value and
// maximum pairs); it lives and is saved with the object. Declared here as far as the command
// objects use it; its code comes with the in-game interface.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class cOnScreenInfo : public poCPersistence {
  public:
    cOnScreenInfo();
    ~cOnScreenInfo() override;
    cOnScreenInfo(const cOnScreenInfo&) = delete;
    cOnScreenInfo& operator=(const cOnScreenInfo&) = delete;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // Three value / maximum pairs.
    float values[6] = {};

    // ---- Used by the command objects' frame service ----
    // Shows the number of explosive charges on the object and the milliseconds left before
    // they go off, over the object, for this frame.
    void showCharges(int32_t count, int64_t remaining);
    // ---- End of the frame service's block ----
};

// ---- Used by the title strip ----
// A tool-tip box for this frame, centred on x when asked; alpha -1 keeps the panel colour's own.
void drawToolTip(const char* text, bool centred, int32_t x, int32_t y, int32_t alpha);
// ---- End of the title strip ----
