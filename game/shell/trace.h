// The game's trace: progress and failure texts of the shell and the loaders. In this build the
// trace shows nothing; calls stay where the texts belong.
#pragma once

void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same as an engine error callback.
void traceCallback(const char* text);
