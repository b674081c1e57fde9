// objstun: a stun on a command object; the object stands still until it ends. Declared here as
// far as the command objects use it; its code comes with the shields, mines and stun.
#pragma once

#include "poPersistence.h"

class commandObj;

class objstun : public poCPersistence {
  public:
    objstun(commandObj* object, int duration);
    // For loading only.
    objstun();
    ~objstun() override;
    void serialize(poCArchive& archive, bool loading) override;
    // Adds the milliseconds to the running stun.
    void extend(int duration);
    // One frame; the end removes the stun from its object.
    void update();

    commandObj* object = nullptr;
    int duration = 0;
};
