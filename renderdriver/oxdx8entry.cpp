// The driver module's exports: oxDriverEntry hands out the single render context (made on first
// use) and destroys it again; oxDriverInterfaceVersion tells the engine which interface the
// module was built against.
#include "oxdx8context.h"

#include <new>

namespace {

oxCDX8RenderContext* theContext = nullptr;

} // namespace

extern "C" __attribute__((visibility("default"))) oxCRenderContext* oxDriverEntry(bool create) {
    if (create) {
        if (!theContext)
            theContext = new (std::nothrow) oxCDX8RenderContext;
        return theContext;
    }
    delete theContext;
    theContext = nullptr;
    return nullptr;
}

extern "C" __attribute__((visibility("default"))) uint32_t oxDriverInterfaceVersion() {
    return oxDRIVER_INTERFACE_VERSION;
}
