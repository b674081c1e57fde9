// Critical sections on the standard recursive mutex.
#include "syscriticalsection.h"

namespace sys {

CriticalSection::CriticalSection() = default;
CriticalSection::~CriticalSection() = default;

void CriticalSection::enter() {
    mutex_.lock();
}
bool CriticalSection::tryEnter() {
    return mutex_.try_lock();
}
void CriticalSection::leave() {
    mutex_.unlock();
}

} // namespace sys
