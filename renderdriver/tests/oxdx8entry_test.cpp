// The driver's entry hands out one context and destroys it; the engine's render device finds
// the built module by its table name and reaches this driver through it.
#include "dx8fixture.h"
#include "oxrenderdevice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class DX8Entry : public testing::Test {
  protected:
    void SetUp() override { gfxTestSetAdapters({dx8test::defaultAdapter()}); }
    void TearDown() override { gfxTestSetAdapters({}); }
};

TEST_F(DX8Entry, TrueTwiceAnswersTheSameContextAndFalseDestroysIt) {
    // Without a context, false does nothing and answers null.
    EXPECT_EQ(oxDriverEntry(false), nullptr);
    oxCRenderContext* first = oxDriverEntry(true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(oxDriverEntry(true), first);
    EXPECT_EQ(oxDriverEntry(false), nullptr);
    EXPECT_EQ(oxDriverEntry(false), nullptr);
    // A new context after the old one went, which again starts as constructed.
    oxCRenderContext* second = oxDriverEntry(true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getNumWindows(), 1);
    EXPECT_EQ(oxDriverEntry(false), nullptr);
}

TEST_F(DX8Entry, TheRenderDeviceLoadsThisModuleByItsTableEntry) {
    oxCRenderDevice device;
    ASSERT_STREQ(device.getDriverDescription(0), "OxRender : DirectX 8");
    oxCRenderContext* ctx = device.createContext(0);
    ASSERT_NE(ctx, nullptr) << "liboxdx8.so not found in JX_MODULE_DIR";
    EXPECT_EQ(oxCRenderDevice::getActiveContext(), ctx);
    // This driver's own answers, not the interface's defaults nor a test driver's.
    EXPECT_STREQ(ctx->getDriverInfo(0), "super duper\nfunky dunky\ndirectx8\nmega card\n\n");
    EXPECT_EQ(ctx->getNumAdapters(), 1);
    EXPECT_STREQ(ctx->getAdapterDescription(0), "Driver test adapter");
    ASSERT_NE(ctx->findWindow("_DEFAULTWINDOW"), nullptr);

    // Opened through the interface on a window of ours, it draws a frame.
    winWindow* window = winCreate("module test", 640, 480);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ctx->open(window, 640, 480, 3, true, 640, 480));
    EXPECT_EQ(ctx->getScreenWidth(), 640);
    EXPECT_EQ(ctx->getScreenHeight(), 480);
    ctx->beginFrame();
    ctx->endFrame();
    ctx->close();
    device.destroyContext(0);
    EXPECT_EQ(oxCRenderDevice::getActiveContext(), nullptr);
    winDestroy(window);
}

} // namespace
