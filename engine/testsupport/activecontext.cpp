// The recording context opened through the render device, as the engine opens its driver.
#include "activecontext.h"

#include "oxrenderdevice.h"
#include "recordingdriver.h"

#include <cstdlib>
#include <string>

namespace oxtest {

ActiveContext::ActiveContext() {
#ifdef OXTEST_MODULE_DIR
    // The tests' own environment wins; this is for test programs that do not set it.
    const std::string moduleDir = std::string(JX_STAGE_DIR) + "/" + OXTEST_MODULE_DIR;
    setenv("JX_MODULE_DIR", moduleDir.c_str(), 0);
#endif
    device = new oxCRenderDevice;
    if (device->createContext(0) == driverContext())
        context = driverContext();
}

ActiveContext::~ActiveContext() {
    device->destroyContext(0);
    delete device;
}

} // namespace oxtest
