// The pointer of the selection tests: while it lives it is the active pointer, and its ground pick
// answers the pointer fake's ground point (tests/fakes/ingame/control.h).
#pragma once

#include "ingame/mousep.h"

namespace jxtest {

class testPointer : public cMousep {
  public:
    testPointer() { activePointer = this; }
    ~testPointer() override {
        if (activePointer == this)
            activePointer = nullptr;
    }
    testPointer(const testPointer&) = delete;
    testPointer& operator=(const testPointer&) = delete;
    void pick(objpos& out) override { getGroundPoint(out); }
};

} // namespace jxtest
