// The recording context as a driver hands it out: the entry that the test driver module
// exports forwards here, so that the context and what tests observe of the module live once,
// in this library, whichever module or test program reaches them.
#pragma once

#include "recordingcontext.h"

#include <string>
#include <vector>

namespace oxtest {

// As a driver's entry: true answers the one context (made on first use), false destroys it
// and answers null.
oxCRenderContext* driverEntry(bool create);
// The context made by driverEntry, null when there is none.
RecordingContext* driverContext();
// How often driverEntry ran, with true and with false.
int driverEntryCalls(bool create);

// What the test modules note of their own life ("load oxdx8", "unload oxdx8", ...), in order.
void noteModuleEvent(const std::string& event);
const std::vector<std::string>& moduleEvents();
void clearModuleEvents();

} // namespace oxtest
