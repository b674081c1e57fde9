// Shared by the driver's tests: a headless window with an opened render context on a made-up
// adapter, the device's call log, the texts the context reported and the sleeps it took.
#pragma once

#include "gfxtesthooks.h"
#include "oxanimator.h"
#include "oxdx8context.h"
#include "winwindow.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace dx8test {

inline std::vector<std::string>& reported() {
    static std::vector<std::string> texts;
    return texts;
}
inline void collectReport(const char* text) {
    reported().push_back(text);
}

inline std::vector<int>& sleeps() {
    static std::vector<int> list;
    return list;
}
// A device that never comes back would hold the frame start for ever: after this many waits
// the test gives up (the exception leaves the driver's loop and fails the test).
constexpr size_t kMaxSleeps = 20;
inline void recordSleep(int milliseconds) {
    sleeps().push_back(milliseconds);
    if (sleeps().size() >= kMaxSleeps)
        throw std::runtime_error("the lost device never came back");
}

// The made-up adapter of most tests: the stand-in's default one.
inline gfxTestAdapter defaultAdapter() {
    gfxTestAdapter a = gfxTestDefaultAdapter();
    a.description = "Driver test adapter";
    return a;
}

// The render-state calls of a call log, as (state, value) pairs.
inline std::vector<std::pair<uint32_t, uint32_t>>
renderStateCalls(const std::vector<gfxCallRecord>& log) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const gfxCallRecord& r : log)
        if (r.kind == gfxCallRenderState)
            out.emplace_back(r.a, r.b);
    return out;
}

inline size_t countCalls(const std::vector<gfxCallRecord>& log, gfxCallKind kind) {
    size_t n = 0;
    for (const gfxCallRecord& r : log)
        n += r.kind == kind;
    return n;
}

inline uint32_t deviceRenderState(gfxDevice* device, gfxRenderState state) {
    uint32_t value = 0xDEADBEEF;
    device->getRenderState(state, &value);
    return value;
}

inline uint32_t deviceStageState(gfxDevice* device, uint32_t stage, gfxTextureStageState type) {
    uint32_t value = 0xDEADBEEF;
    device->getTextureStageState(stage, type, &value);
    return value;
}

// A context opened on a headless window over the adapters given by adapters() (the default
// adapter unless a test fixture says otherwise), in layout units of 640 x 480 as the game
// opens it.
class DX8Context : public testing::Test {
  protected:
    virtual std::vector<gfxTestAdapter> adapters() { return {defaultAdapter()}; }

    void SetUp() override {
        reported().clear();
        sleeps().clear();
        oxCAnimator::setTime(0.0f, true);
        gfxTestSetAdapters(adapters());
        window = winCreate("oxdx8 test", 640, 480);
        ASSERT_NE(window, nullptr) << winLastError();
        ctx = new oxCDX8RenderContext;
        ctx->setSleepFunction(recordSleep);
        ctx->setErrorCallback(collectReport);
        ASSERT_TRUE(ctx->open(window, 640, 480, 3, true, 640, 480));
        device = ctx->device();
        ASSERT_NE(device, nullptr);
    }

    void TearDown() override {
        delete ctx; // closes: the device goes before its window
        ctx = nullptr;
        winDestroy(window);
        gfxTestSetAdapters({});
        oxCAnimator::setTime(0.0f, true);
    }

    // Starts the device's call log afresh.
    void logCalls() {
        gfxTestEnableCallLog(device, true);
        gfxTestClearCallLog(device);
    }
    std::vector<gfxCallRecord> calls() { return gfxTestGetCallLog(device); }

    winWindow* window = nullptr;
    oxCDX8RenderContext* ctx = nullptr;
    gfxDevice* device = nullptr;
};

} // namespace dx8test
