// The test program's new (std::nothrow): the standard behaviour, or null once when asked.
#include "failingnew.h"

#include <cstddef>
#include <new>

namespace {

thread_local bool failNext = false;

} // namespace

void dx8test::failNextNothrowAllocation() {
    failNext = true;
}

bool dx8test::nothrowFailurePending() {
    return failNext;
}

// Replaces the library's for the whole test program. The memory comes from the ordinary
// operator new, so that ordinary delete frees it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (failNext) {
        failNext = false;
        return nullptr;
    }
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
