// drawnObj: the root of everything that stands in the 3-D world: one scene node (a model
// instance of the render front end) bound to the game side, with its cached position. Declared
// here as far as the shell uses it; its code comes with the world objects.
#pragma once

#include "poPersistence.h"
#include "world/objpos.h"

#include <cstdint>

class oxCNode;

class drawnObj : public poCPersistence {
  public:
    ~drawnObj() override;
    void serialize(poCArchive& archive, bool loading) override;

    // The model instance; null for objects without a model.
    oxCNode* getNode() const { return node; }
    // The world centre of the model (of its first child when the node is a slider wrapper),
    // kept in centre.
    virtual objpos& getGlobalCentre();

    int32_t type = 0; // OBJ_TYPE
    int32_t partType = 0;
    uint8_t spareFlag = 0;
    oxCNode* node = nullptr;
    oxCNode* weaponNode = nullptr;
    oxCNode* fireNode = nullptr;
    objpos position;
    objpos centre;
};

// The heading, in degrees, that object creators set before they create an object: the model
// cache turns every new instance by it.
extern float creationHeading;
