// Diagnostics of the graphics stand-in: the installed callback and the last text.
#include "gfxdebug.h"
#include "gfxsystem.h"
#include "gfxtesthooks.h"

#include <cstdarg>
#include <cstdio>

namespace {
gfxDebugCallback callback = nullptr;
std::string lastMessage;
} // namespace

void gfxSetDebugCallback(gfxDebugCallback cb) {
    callback = cb;
}

void gfxReport(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    lastMessage = text;
    if (callback)
        callback(text);
}

std::string gfxTestLastMessage() {
    return lastMessage;
}
void gfxTestClearMessages() {
    lastMessage.clear();
}
