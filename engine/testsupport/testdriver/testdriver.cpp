// The test render driver module: built under a driver table's file name, it exports the one
// entry a driver has and hands out the recording context, so that the engine's tests load a
// driver through the real path.
#include "recordingdriver.h"

namespace {

__attribute__((constructor)) void onLoad() { oxtest::noteModuleEvent("load " OXTEST_MODULE_NAME); }

__attribute__((destructor)) void onUnload() {
    oxtest::noteModuleEvent("unload " OXTEST_MODULE_NAME);
}

} // namespace

extern "C" __attribute__((visibility("default"))) oxCRenderContext* oxDriverEntry(bool create) {
    return oxtest::driverEntry(create);
}
