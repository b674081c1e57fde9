// The test render driver module: built under a driver table's file name, it exports the entry a
// driver has and hands out the recording context, so that the engine's tests load a driver
// through the real path. Its interface version is the engine's; variants built with another
// version (OXTEST_DRIVER_VERSION) or without one (OXTEST_NO_DRIVER_VERSION) must be refused.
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
    return oxtest::driverEntry(create);
}

#ifndef OXTEST_NO_DRIVER_VERSION
#ifndef OXTEST_DRIVER_VERSION
#define OXTEST_DRIVER_VERSION oxDRIVER_INTERFACE_VERSION
#endif
extern "C" __attribute__((visibility("default"))) uint32_t oxDriverInterfaceVersion() {
    return OXTEST_DRIVER_VERSION;
}
#endif
