// The fixture of the animation tests.
#include "animtestutil.h"

#include "oxanimator.h"
#include "oxfile.h"

#include <string>

namespace oxanimtest {

void AnimTest::SetUp() {
    TempDirTest::SetUp();
    oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
    oxCAnimator::setTime(0.0f, true);
    oxCAnimator::setCallback(nullptr);
}

void AnimTest::TearDown() {
    oxCAnimator::setTime(0.0f, true);
    oxCAnimator::setCallback(nullptr);
    TempDirTest::TearDown();
}

} // namespace oxanimtest
