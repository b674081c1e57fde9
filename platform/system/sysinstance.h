// The single-instance lock: a named lock that one process of the user holds at a time, kept
// as a locked file in the user folder ("<name>.lock"), so that it is given up by the system
// when the process ends, however it ends.
#pragma once

namespace sys {

enum class InstanceLock {
    Acquired,      // this process holds the lock now
    HeldElsewhere, // another process holds it
    Unavailable,   // no user folder or the lock file cannot be made (the lock is not taken)
};

// Takes the lock of the name (letters, digits, '-' and '_' only; anything else is refused as
// Unavailable). Taking a lock this process already holds answers Acquired again.
InstanceLock acquireInstanceLock(const char* name);
// Gives the lock of the name up (nothing when it is not held here).
void releaseInstanceLock(const char* name);

} // namespace sys
