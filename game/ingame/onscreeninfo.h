// cOnScreenInfo: the record of on-screen values every command object keeps (three value and
// maximum pairs); it lives and is saved with the object. Beside it, the text box of the tool
// tips and the tenths reader of the scripts.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class commandObj;

class cOnScreenInfo : public poCPersistence {
  public:
    cOnScreenInfo();
    ~cOnScreenInfo() override;
    cOnScreenInfo(const cOnScreenInfo&) = delete;
    cOnScreenInfo& operator=(const cOnScreenInfo&) = delete;
    // The three display switches once per archive, the six values, the reference.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // Three value / maximum pairs.
    float values[6] = {};
    // A reference that stays null (saved as such).
    poCPersistence* reference = nullptr;

    // Class-wide display switches (the developer keys toggle them), saved once per archive.
    static uint8_t switches[3];

    // ---- Used by the command objects' frame service ----
    // While charges are planted: the marker bitmap 32829 at the top-left corner of the object's
    // screen rectangle (the overlay's bitmap table holds no such bitmap: it draws nothing).
    void showCharges(commandObj& object);
    // ---- End of the frame service's block ----
};

// ---- Used by the title strip and the command panel ----
// A tool-tip box for this frame, centred on x when asked; alpha -1 keeps the panel colour's own.
// A null text draws no box.
void drawToolTip(const char* text, bool centred, int32_t x, int32_t y, int32_t alpha);
// ---- End of the title strip ----

// The number the text starts with, rounded to tenths; 0 when it holds none.
float parseFloatTenths(const char* text);
