// animator: steps a frame index through a short sequence of images by a counter: the animated
// pointer of the 3-D pointer owns one. Persistent ("animator"), saved with its owner; unrelated to
// the engine's time-based animator.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class animator : public poCPersistence {
  public:
    enum : int32_t {
        kLoop = 0,
        kOnce = 1,
        kPingPong = 2,
        kLoopBackwards = 3,
        kOnceBackwards = 4,
    };

    // The fields' starting values (the first reserved word is not touched).
    animator();
    // The same reset on a live object, before the owner starts a new sequence.
    void init();
    // One tick: every delay-th call (each call when delay is 0) moves the frame by the mode.
    void update();

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // ---- fields, in order; the owner reads frame and lastFrame and writes the rest ----
    bool forward = true;
    int32_t frame = 0;
    // Saved, never set or read.
    int32_t reserved1 = 0;
    // Saved, never read.
    int32_t reserved2 = 0;
    int32_t lastFrame = 0;
    int32_t delay = 1;
    int32_t delayCount = 0;
    int32_t mode = kLoop;
    // A countdown kept here for the owner, and a second value it sets.
    int32_t ownerCountdown = 0;
    int32_t ownerValue = 0;
    bool finished = false;
};
