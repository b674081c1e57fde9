// The fixture of the animation tests: the engine tests' private working folder, with a known
// state of the class-wide animation clock before and after each test.
#pragma once

#include "testutil.h"

namespace oxanimtest {

// Runs each test in a fresh folder of its own with the clock reset to 0, no animator callback
// and the staged keyword header on the search path.
class AnimTest : public oxtest::TempDirTest {
  protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace oxanimtest
