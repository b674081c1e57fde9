// cOnScreenInfo: the bars every command object keeps for drawing over itself (three value and
// maximum pairs); it lives and is saved with the object. Declared here as far as the command
// objects use it; its code comes with the in-game interface.
#pragma once

#include "poPersistence.h"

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
};
