// The test-only leaf class of a mobile unit: what the unit classes supply (the move's start and
// the speed) is recorded and set by the test.
#pragma once

#include "world/sob.h"

namespace jxtest {

class testSob : public sob {
  public:
    using sob::sob;
    void startMove() override { ++movesStarted; }
    float getSpeed() override { return speed; }

    int movesStarted = 0;
    float speed = 1.0f;
};

} // namespace jxtest
