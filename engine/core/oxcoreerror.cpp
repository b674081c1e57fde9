// The core error callback and its message buffer.
#include "oxcoreerror.h"

#include <cstdarg>
#include <cstdio>

namespace {
// Formats engine messages and passes them to one installed callback, which also serves as the
// on/off switch.
oxErrorCallback g_coreError = nullptr;
char g_message[256];
} // namespace

void oxSetCoreErrorCallback(oxErrorCallback fn) {
    g_coreError = fn;
}

oxErrorCallback oxGetCoreErrorCallback() {
    return g_coreError;
}

void oxCoreError(const char* format, ...) {
    if (!g_coreError || !format)
        return;
    va_list args;
    va_start(args, format);
    // The buffer is shared, so the next message overwrites the text the callback received.
    std::vsnprintf(g_message, sizeof g_message, format, args);
    va_end(args);
    g_coreError(g_message);
}
