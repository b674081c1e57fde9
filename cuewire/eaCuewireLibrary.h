// Library-wide state of the event system: its one error object, named "Cuewire", which every
// report of the system goes to (a host hooks it through eaCCuewire::registerErrorSink).
#pragma once

#include "eError.h"

// The system's error object; made when the library is loaded, without sinks.
extern eCError cwErr;

// The error level the system reports at.
inline constexpr int kCwErrorLevel = 5;

// Reports through cwErr, placed at the reporting operation (printf-style).
void cwReport(const char* where, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
