// Critical sections: recursive locks, so that a thread holding one may take it again (the
// game's locks are entered from nested calls).
#pragma once

#include <cstdint>
#include <mutex>

namespace sys {

class CriticalSection {
  public:
    CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    ~CriticalSection();

    void enter();
    // Enters when no other thread holds it; false otherwise.
    bool tryEnter();
    // Enters once it is free, waiting at most timeoutMs; false when the time passed first.
    bool tryEnterFor(uint32_t timeoutMs);
    // As often as entered.
    void leave();

  private:
    std::recursive_timed_mutex mutex_;
};

} // namespace sys
