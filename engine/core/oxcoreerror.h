// The engine's error reporting: the library never shows or logs anything itself; it formats a
// message and hands it to the one callback its host installs (none: messages are dropped).
#pragma once

#include "oxgeom.h" // oxErrorCallback

// Installs the callback; null switches the messages off.
void oxSetCoreErrorCallback(oxErrorCallback fn);
oxErrorCallback oxGetCoreErrorCallback();
// printf-style; without a callback nothing is formatted. Messages hold at most 255 characters
// (longer ones are cut).
void oxCoreError(const char* format, ...) __attribute__((format(printf, 1, 2)));
