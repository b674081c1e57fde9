// The fixture of the animation tests: the engine tests' private working folder, with a known
// state of the class-wide animation clock before and after each test.
#pragma once

#include "activecontext.h"
#include "recordingviewport.h"
#include "testutil.h"

#include <memory>

namespace oxanimtest {

// Runs each test in a fresh folder of its own with the clock reset to 0, no animator callback
// and the staged keyword header on the search path.
class AnimTest : public oxtest::TempDirTest {
  protected:
    void SetUp() override;
    void TearDown() override;
};

// The same with the recording context as the engine's active context, open in virtual
// 640 x 480 units, the viewport "camera" selected (the eye at the origin looking along +z,
// clipping on against all planes) and the symbol table loaded.
class ViewTest : public AnimTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<oxtest::ActiveContext> active;
    oxtest::RecordingContext* rc = nullptr;
    oxtest::RecordingViewport* viewport = nullptr;
};

} // namespace oxanimtest
