// Debugger output: diagnostic lines that nobody sees unless asked for. By default they are
// dropped, or written to standard error when $JX_DEBUG_OUTPUT is set; a host or a test may
// install its own sink.
#pragma once

namespace sys {

using DebugSink = void (*)(const char* text);

// Sends one text (written as given, no line end added) to the debugger output.
void debugOutput(const char* text);
// Installs a sink for debugger output; null restores the default.
void setDebugOutputSink(DebugSink sink);

} // namespace sys
