// Errors of the kernel stand-in as text: what it refuses (a write into the read-only game root,
// a path that climbs out of a registered folder, a missing user folder) is said once, to the
// callback the host installs, since the caller only sees a failed call. Without a callback the
// text goes to the debugger output.
#pragma once

namespace sys {

using ErrorCallback = void (*)(const char* text);

// Installs the callback for the stand-in's error texts; null restores the default.
void setErrorCallback(ErrorCallback callback);
// Formats a text of at most 255 characters and passes it on.
void reportError(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace sys
