// door: the doors of a model. The hinged leaves ("s_door*" spinner nodes) swing open and shut
// and the model's first slider slides between its two end positions. A building holds one and so
// do the vehicles that carry passengers; the robot that walks in opens its target's.
#pragma once

#include "oxlist.h"
#include "oxvector.h"
#include "poPersistence.h"

#include <cstdint>

class commandObj;
class oxCNode;
class oxCSlider;
class oxCSpinner;

class door : public poCPersistence {
  public:
    // A closed door with no nodes; duration is the seconds one opening or closing takes.
    explicit door(float duration);
    // For loading only.
    door();
    ~door() override;
    void serialize(poCArchive& archive, bool loading) override;
    // Version 2: the saved animation holds each leaf's axis, the slide's place in its run and
    // the pose the last update gave each moving part.
    short version() const override { return 2; }

    // Finds the leaves and the slider under the model (a slider wrapper's first child stands
    // for it).
    void bindNodes(oxCNode* model);
    // The same for a door just read: the slide ends it was saved with stay its own.
    void bindLoadedNodes(oxCNode* model);
    bool isOpen() const { return open_ != 0; }
    // by is the object whose type picks the leaves and the sound: the holder itself, or the
    // robot walking in. Opening an open door or closing a closed one does nothing.
    void open(commandObj* by);
    void close(commandObj* by);
    // The leaves' and the slider's animation, saved by the owner after bindNodes; loading
    // applies it to the nodes bound again.
    void serializeAnimation(poCArchive& archive, bool loading);

    float openAngle = -120.0f;
    float closedAngle = 0.0f;
    float duration = 0.0f;
    oxCVector3d slideFrom;
    oxCVector3d slideTo;
    oxCList<oxCSpinner*> leaves;
    oxCSlider* slider = nullptr;
    oxCNode* model = nullptr;

  private:
    void swing(commandObj* by, bool opening);

    uint8_t open_ = 0;
};
