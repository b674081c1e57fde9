// A module that loads like a render driver but exports no entry: the render device must refuse
// it and let it go again.
#include "recordingdriver.h"

namespace {

__attribute__((constructor)) void onLoad() {
    oxtest::noteModuleEvent("load " OXTEST_MODULE_NAME);
}

__attribute__((destructor)) void onUnload() {
    oxtest::noteModuleEvent("unload " OXTEST_MODULE_NAME);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int oxNotTheDriverEntry() {
    return 0;
}
