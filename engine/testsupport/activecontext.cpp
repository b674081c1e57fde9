// The recording context opened through the render device, as the engine opens its driver.
#include "activecontext.h"

#include "oxrenderdevice.h"
#include "recordingdriver.h"

#include <cstdlib>

namespace oxtest {

ActiveContext::ActiveContext() {
#ifdef OXTEST_MODULE_DIR
    // The tests' own environment wins; this is for test programs that do not set it.
    setenv("JX_MODULE_DIR", OXTEST_MODULE_DIR, 0);
#endif
    device_ = new oxCRenderDevice;
    if (device_->createContext(0) == driverContext())
        context_ = driverContext();
}

ActiveContext::~ActiveContext() {
    device_->destroyContext(0);
    delete device_;
}

} // namespace oxtest
