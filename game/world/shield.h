// shield: the energy shield of a command object. Declared here as far as the command objects
// use it; its code comes with the shields, mines and stun.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class commandObj;
class oxCNode;

class shield : public poCPersistence {
  public:
    shield(float size, float maximum, commandObj* object);
    // For loading only.
    shield();
    ~shield() override;
    void serialize(poCArchive& archive, bool loading) override;
    // The shield's model on the node.
    void makeModel(oxCNode* node);
    // One frame: follows the object.
    void update();

    commandObj* object = nullptr;
    float size = 0.0f;
    float maximum = 0.0f;
    // 1 while the shield is up.
    uint8_t active = 0;
};
