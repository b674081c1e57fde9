// The fixture of the animation tests.
#include "animtestutil.h"

#include "oxanimator.h"
#include "oxfile.h"
#include "oxkeywords.h"

#include <string>

namespace oxanimtest {

// Prepares and undoes the state the animation tests share. The clock and callback are class-wide,
// so they are reset on both sides of a test. The view fixture builds on the basic one and releases
// its context first.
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

void ViewTest::SetUp() {
    AnimTest::SetUp();
    active = std::make_unique<oxtest::ActiveContext>();
    rc = active->get();
    ASSERT_NE(rc, nullptr) << "the test driver module did not load";
    rc->open(nullptr, 640, 480, 3, true, 640, 480);
    viewport = static_cast<oxtest::RecordingViewport*>(rc->createViewport("camera"));
    rc->selectWindow(nullptr);
    rc->selectViewport(viewport);
    rc->setClipping(1, 255);
    ASSERT_TRUE(oxLoadKeywords());
    // Cleared last, so the log starts without the calls made by this setup.
    rc->log().clear();
}

void ViewTest::TearDown() {
    active.reset();
    AnimTest::TearDown();
}

} // namespace oxanimtest
