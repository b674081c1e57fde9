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
    return mutex_.try_lock_for(std::chrono::milliseconds(timeoutMs));
}
void CriticalSection::leave() {
    mutex_.unlock();
}

} // namespace sys
