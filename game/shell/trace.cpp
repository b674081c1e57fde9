// The trace: texts are formatted nowhere and shown nowhere.
#include "shell/trace.h"

#include "oxlockstep.h"

void trace(const char*, ...) {}

void traceCallback(const char*) {}
