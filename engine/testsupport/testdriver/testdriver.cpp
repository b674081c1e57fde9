// The test render driver module: built under a driver table's file name, it exports the entry a
// driver has and hands out the recording context, so that the engine's tests load a driver
// through the real path. Its interface version is the engine's; variants built with another
// version (OXTEST_DRIVER_VERSION) or without one (OXTEST_NO_DRIVER_VERSION) must be refused,
// and so must one whose entry answers null (OXTEST_NULL_ENTRY).
#include "recordingdriver.h"

namespace {

__attribute__((constructor)) void onLoad() {
    oxtest::noteModuleEvent("load " OXTEST_MODULE_NAME);
}

__attribute__((destructor)) void onUnload() {
    oxtest::noteModuleEvent("unload " OXTEST_MODULE_NAME);
}

} // namespace

extern "C" __attribute__((visibility("default"))) oxCRenderContext* oxDriverEntry(bool create) {
#ifdef OXTEST_NULL_ENTRY
    // A driver that cannot make its device answers null.
    oxtest::noteModuleEvent(create ? "entry true" : "entry false");
    return nullptr;
#else
    return oxtest::driverEntry(create);
#endif
}

#ifndef OXTEST_NO_DRIVER_VERSION
#ifndef OXTEST_DRIVER_VERSION
#define OXTEST_DRIVER_VERSION oxDRIVER_INTERFACE_VERSION
#endif
extern "C" __attribute__((visibility("default"))) uint32_t oxDriverInterfaceVersion() {
    return OXTEST_DRIVER_VERSION;
}
#endif
