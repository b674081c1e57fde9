// The render device loads its drivers through the real module path: the test driver module
// (liboxdx8.so, the table's first entry) and a module without the entry (liboxd3d.so, the
// second) sit in the folder JX_MODULE_DIR names; the third entry's module does not exist.
// Drivers of another interface version sit in folders of their own below it.
#include "oxcoreerror.h"
#include "oxrenderdevice.h"
#include "recordingdriver.h"
#include "sysmodule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The list lives outside the fixture because the error callback is a plain function that gets only
// the text and cannot reach a test object. It outlasts each test, so SetUp has to empty it.
std::vector<std::string>& reports() {
    static std::vector<std::string> list;
    return list;
}

// Stores a copy of the text as a std::string, so a report can be compared later whatever becomes
// of the caller's buffer.
void collect(const char* text) {
    reports().push_back(text);
}

// The folder of the test driver modules in the build tree.
std::string moduleDir() {
    return std::string(JX_STAGE_DIR) + "/" + OXTEST_MODULE_DIR;
}

// Matches a whole event string and says nothing of how often or in what order events came. A test
// that cares about order has to search the list itself.
bool hasEvent(const std::string& event) {
    const auto& events = oxtest::moduleEvents();
    return std::find(events.begin(), events.end(), event) != events.end();
}

class RenderDeviceTest : public testing::Test {
  protected:
    void SetUp() override {
        reports().clear();
        oxtest::clearModuleEvents();
        oxSetCoreErrorCallback(collect);
    }
    // The device member is destroyed after TearDown, so anything its destructor reports no longer
    // reaches collect.
    void TearDown() override { oxSetCoreErrorCallback(nullptr); }

    oxCRenderDevice device;
};

TEST_F(RenderDeviceTest, TheTableListsTheThreeDrivers) {
    ASSERT_EQ(device.getNumDrivers(), 3);
    EXPECT_STREQ(device.getDriverDescription(0), "OxRender : DirectX 8");
    EXPECT_STREQ(device.getDriverDescription(1), "OxRender : Direct3D");
    EXPECT_STREQ(device.getDriverDescription(2), "OxRender : 3dfx Glide 3.x");
    // With three entries, 3 is the first index past the end. Both bad indexes must give an empty
    // string, not null, since EXPECT_STREQ tells the two apart.
    EXPECT_STREQ(device.getDriverDescription(3), "");
    EXPECT_STREQ(device.getDriverDescription(-1), "");
}

TEST_F(RenderDeviceTest, OpensTheTestDriverThroughItsModuleAndClosingUnloadsIt) {
    // Calls are checked as a difference from this starting count, so the test does not depend on
    // how many opens ran before it in the process.
    const int created = oxtest::driverEntryCalls(true);
    oxCRenderContext* ctx = device.createContext(0);
    ASSERT_NE(ctx, nullptr) << "module folder: " << sys::moduleFolder();
    EXPECT_EQ(ctx, oxtest::driverContext());
    EXPECT_EQ(oxCRenderDevice::getActiveContext(), ctx);
    EXPECT_EQ(oxtest::driverEntryCalls(true), created + 1);
    EXPECT_TRUE(hasEvent("load oxdx8"));
    EXPECT_TRUE(reports().empty());
    // The context answers through the interface, as the engine will use it.
    EXPECT_EQ(ctx->getScreenWidth(), 640);

    // Closing goes through the same driver entry as opening, but with false, and has its own
    // count. The baseline is taken after the open and just before the close.
    const int destroyed = oxtest::driverEntryCalls(false);
    device.destroyContext(0);
    EXPECT_EQ(oxtest::driverEntryCalls(false), destroyed + 1);
    EXPECT_EQ(oxtest::driverContext(), nullptr);
    EXPECT_TRUE(hasEvent("unload oxdx8"));
    EXPECT_EQ(oxCRenderDevice::getActiveContext(), nullptr);
    EXPECT_TRUE(reports().empty());
}

TEST_F(RenderDeviceTest, ASecondOpenReportsAlreadyOpenAndKeepsTheFirstContext) {
    oxCRenderContext* first = device.createContext(0);
    ASSERT_NE(first, nullptr);
    // The refused open returns null instead of the context already open, so a caller must keep the
    // pointer from its first call.
    EXPECT_EQ(device.createContext(0), nullptr);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0], "oxCRenderDevice::openContext : driver already open");
    EXPECT_EQ(oxCRenderDevice::getActiveContext(), first);
    device.destroyContext(0);
}

TEST_F(RenderDeviceTest, AModuleWithoutTheEntryIsRefusedAndUnloadedAgain) {
    EXPECT_EQ(device.createContext(1), nullptr);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0], "oxCRenderDevice::openContext : driver not valid");
    const auto& events = oxtest::moduleEvents();
    // Both iterators come from the same list, so comparing them compares positions: the load must
    // come before the unload. They are used up before the next createContext, which may add events
    // and make them invalid.
    const auto load = std::find(events.begin(), events.end(), "load oxd3d");
    const auto unload = std::find(events.begin(), events.end(), "unload oxd3d");
    ASSERT_NE(load, events.end()) << "the module was never loaded";
    ASSERT_NE(unload, events.end()) << "the module was left loaded";
    EXPECT_LT(load, unload);
    // Refused, not open: a second attempt fails the same way instead of "already open".
    EXPECT_EQ(device.createContext(1), nullptr);
    // The second failure appends its own report, so the newest entry is the one to look at.
    EXPECT_EQ(reports().back(), "oxCRenderDevice::openContext : driver not valid");
}

// A module with the entry but built against another interface, or without saying which, is
// refused before its entry runs, with the same report as a module without the entry.
TEST_F(RenderDeviceTest, ADriverOfAnotherInterfaceVersionIsRefusedBeforeItsEntryRuns) {
    for (const char* folder : {"otherversion", "noversion"}) {
        SCOPED_TRACE(folder);
        // SetUp runs once for the whole test, not once per folder. Without clearing here, the
        // second pass would find two reports, and the load and unload events of the first pass
        // would satisfy its checks.
        reports().clear();
        oxtest::clearModuleEvents();
        const std::string dir = moduleDir() + "/" + folder;
        // The folder is redirected only around the one open. It is put back before the result
        // checks, because an ASSERT that returns early would otherwise leave the wrong folder set
        // for later tests.
        ASSERT_EQ(setenv("JX_MODULE_DIR", dir.c_str(), 1), 0);
        const int created = oxtest::driverEntryCalls(true);
        EXPECT_EQ(device.createContext(0), nullptr);
        ASSERT_EQ(setenv("JX_MODULE_DIR", moduleDir().c_str(), 1), 0);
        ASSERT_EQ(reports().size(), 1u);
        EXPECT_EQ(reports()[0], "oxCRenderDevice::openContext : driver not valid");
        // An unchanged count shows that the version is checked between loading the module and
        // calling its entry.
        EXPECT_EQ(oxtest::driverEntryCalls(true), created) << "the entry was called";
        EXPECT_TRUE(hasEvent("load oxdx8")) << "the module was never loaded";
        EXPECT_TRUE(hasEvent("unload oxdx8")) << "the module was left loaded";
        EXPECT_EQ(oxCRenderDevice::getActiveContext(), nullptr);
    }
    // The driver of this interface still opens afterwards.
    ASSERT_NE(device.createContext(0), nullptr);
    device.destroyContext(0);
}

TEST_F(RenderDeviceTest, ADriverWhoseEntryAnswersNullIsNotValidAndItsModuleUnloaded) {
    const std::string dir = moduleDir() + "/nullentry";
    ASSERT_EQ(setenv("JX_MODULE_DIR", dir.c_str(), 1), 0);
    EXPECT_EQ(device.createContext(0), nullptr);
    ASSERT_EQ(setenv("JX_MODULE_DIR", moduleDir().c_str(), 1), 0);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0], "oxCRenderDevice::openContext : driver not valid");
    // Unlike a version mismatch, this refusal can only come after the entry has run, since its
    // null answer is what makes the driver invalid. The module must still be unloaded.
    EXPECT_TRUE(hasEvent("entry true")) << "the entry was never called";
    EXPECT_TRUE(hasEvent("unload oxdx8")) << "the module was left loaded";
    EXPECT_EQ(oxCRenderDevice::getActiveContext(), nullptr);
    // Nothing is left open: a later open loads the working driver.
    oxCRenderContext* ctx = device.createContext(0);
    // The message is evaluated only on failure, and the test for an empty list is needed because
    // back() on an empty vector is undefined.
    ASSERT_NE(ctx, nullptr) << (reports().empty() ? "" : reports().back());
    EXPECT_EQ(ctx, oxtest::driverContext());
    // The one report is still that of the refused open, so the successful open added none.
    EXPECT_EQ(reports().size(), 1u);
    device.destroyContext(0);
}

TEST_F(RenderDeviceTest, AMissingModuleReportsNotFound) {
    // Index 2 names a module that does not exist, which is reported differently from a module that
    // loads but is refused.
    EXPECT_EQ(device.createContext(2), nullptr);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0], "oxCRenderDevice::openContext : driver not found");
}

TEST_F(RenderDeviceTest, AnIndexOutsideTheTableGivesNullSilently) {
    EXPECT_EQ(device.createContext(3), nullptr);
    EXPECT_EQ(device.createContext(-1), nullptr);
    device.destroyContext(3);
    device.destroyContext(-1);
    EXPECT_TRUE(reports().empty());
    // No events at all means the index is rejected before any module is loaded, on opening and
    // closing alike.
    EXPECT_TRUE(oxtest::moduleEvents().empty());
}

TEST_F(RenderDeviceTest, ClosingADriverThatIsNotOpenDoesNothing) {
    const int destroyed = oxtest::driverEntryCalls(false);
    device.destroyContext(0);
    // Closing must not call the entry with false unless an open came first.
    EXPECT_EQ(oxtest::driverEntryCalls(false), destroyed);
    EXPECT_TRUE(oxtest::moduleEvents().empty());
}

TEST_F(RenderDeviceTest, ADriverCanBeOpenedAgainAfterClosing) {
    ASSERT_NE(device.createContext(0), nullptr);
    device.destroyContext(0);
    oxCRenderContext* again = device.createContext(0);
    ASSERT_NE(again, nullptr);
    // Compared with the driver's current context and not with the first pointer, because a new
    // context may or may not get the old address.
    EXPECT_EQ(again, oxtest::driverContext());
    EXPECT_TRUE(reports().empty());
    device.destroyContext(0);
}

TEST_F(RenderDeviceTest, DestroyingTheDeviceClosesDriversLeftOpen) {
    // A separate device is used because the fixture's own is destroyed only after the test body,
    // too late to check the effects.
    oxCRenderDevice* other = oxCRenderDevice::createDevice();
    ASSERT_NE(other->createContext(0), nullptr);
    oxCRenderDevice::destroyDevice(other);
    EXPECT_EQ(oxtest::driverContext(), nullptr);
    EXPECT_TRUE(hasEvent("unload oxdx8"));
    EXPECT_EQ(oxCRenderDevice::getActiveContext(), nullptr);
    // Destroying a null device must be harmless.
    oxCRenderDevice::destroyDevice(nullptr);
}

TEST_F(RenderDeviceTest, WithoutACallbackFailuresAreSilent) {
    oxSetCoreErrorCallback(nullptr);
    // Index 2 takes the not found path and index 1 the not valid path, so both failures are tried
    // with no callback to call.
    EXPECT_EQ(device.createContext(2), nullptr);
    EXPECT_EQ(device.createContext(1), nullptr);
    EXPECT_TRUE(reports().empty());
}

TEST(ModulePath, DriverNamesMapIntoTheModuleFolder) {
    const char* dir = std::getenv("JX_MODULE_DIR");
    ASSERT_NE(dir, nullptr) << "the test runs with JX_MODULE_DIR set";
    // The mapping drops the .dll ending, puts lib in front and .so behind, and prefixes the
    // folder: oxdx8.dll becomes liboxdx8.so.
    EXPECT_EQ(sys::modulePath("oxdx8.dll"), std::string(dir) + "/liboxdx8.so");
    EXPECT_EQ(sys::modulePath("OXDX8.DLL"), std::string(dir) + "/liboxdx8.so")
        << "module names are matched without regard to case, as Windows does";
}

} // namespace
