// Debugger output.
#include "sysdebug.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace sys {

namespace {
// Hands each text to the installed sink, else to standard error if the environment variable is
// non-empty, else drops it.
std::atomic<DebugSink> g_sink{nullptr};
}

void debugOutput(const char* text) {
    if (!text)
        return;
    // A single load, so a concurrent reset to null cannot fall between test and call.
    if (DebugSink sink = g_sink.load()) {
        sink(text);
        return;
    }
    const char* on = std::getenv("JX_DEBUG_OUTPUT");
    if (on && *on) {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
}

void setDebugOutputSink(DebugSink sink) {
    g_sink.store(sink);
}

} // namespace sys
