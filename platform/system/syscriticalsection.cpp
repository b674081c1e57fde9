// Critical sections on the standard recursive mutex (the timed one, for waits that give up).
#include "syscriticalsection.h"

#include <chrono>

namespace sys {

CriticalSection::CriticalSection() = default;
CriticalSection::~CriticalSection() = default;

void CriticalSection::enter() {
    mutex_.lock();
}
bool CriticalSection::tryEnter() {
    return mutex_.try_lock();
}
bool CriticalSection::tryEnterFor(uint32_t timeoutMs) {
    // On the system clock, which waits in pthread_mutex_timedlock: the steady clock's
    // pthread_mutex_clocklock is unknown to ThreadSanitizer, which then reports every later
    // leave as an unlock of an unlocked mutex.
    return mutex_.try_lock_until(std::chrono::system_clock::now() +
                                 std::chrono::milliseconds(timeoutMs));
}
void CriticalSection::leave() {
    mutex_.unlock();
}

} // namespace sys
