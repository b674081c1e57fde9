// Error texts of the kernel stand-in.
#include "syserror.h"

#include "sysdebug.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace sys {

namespace {
// Formats an error into a fixed buffer and passes it to the installed callback, or to debugger
// output with a line end added.
std::atomic<ErrorCallback> g_callback{nullptr};
}

void setErrorCallback(ErrorCallback callback) {
    g_callback.store(callback);
}

void reportError(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (ErrorCallback callback = g_callback.load()) {
        // The text lives in this stack frame, so a callback that keeps it must copy it.
        callback(text);
        return;
    }
    debugOutput(text);
    debugOutput("\n");
}

} // namespace sys
