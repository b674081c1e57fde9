// jxcBouncer: a GUI bitmap that glides in equal steps, one per drawn frame, from its layout
// position to a target and stops there.
#pragma once

#include "gui/componant.h"

#include <cstdint>

class jxcBouncer : public jxComponant {
  public:
    // Positions keep the screen's y in z. A speed of 0 or less counts as 1.
    jxcBouncer(const dInfo& layout, int32_t bitmap, const objpos& target, int32_t speed);
    // Only for reading archives: reports otherwise.
    jxcBouncer();

    // The bitmap at the current position, then one step.
    void draw(int32_t layer) override;
    void lostFocus(int32_t, int32_t) override {}
    void gainedFocus(int32_t, int32_t) override {}
    // One step without drawing; the last step (or one that reaches the target) snaps to it.
    void advance();
    void setCurrent(const objpos& position) { current = position; }
    void finish();
    bool hasArrived() const { return arrived; }
    bool isOnLastStep() const;

    objpos current;
    objpos target;
    float stepX = 0.0f;
    float stepY = 0.0f;
    int32_t stepsDone = 0;
    int32_t stepCount = 0;
    int32_t bitmap = 0;
    bool arrived = false;
};
