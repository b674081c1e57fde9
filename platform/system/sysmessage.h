// Per-thread message queues: a thread made by createThread has one from the start; another
// thread (the main one) gets one on its first peek or wait. Messages keep their order.
#pragma once

#include "systhread.h"

#include <cstdint>

namespace sys {

struct ThreadMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Asks a message loop to end; its wParam is the loop's exit code.
inline constexpr uint32_t kQuitMessage = 0x0012;

// False when the thread has no queue (it ended, or never asked for one).
bool postThreadMessage(ThreadId thread, uint32_t message, uintptr_t wParam, intptr_t lParam);
// The calling thread's oldest message, taken out when remove is set; false when none waits.
bool peekMessage(ThreadMessage& out, bool remove);
// Waits until a message is in the calling thread's queue; false when timeoutMs passed first.
bool waitMessage(uint32_t timeoutMs = kInfinite);

// Used by createThread: the queue of a thread that is being made, and its removal when the
// thread's function has returned.
void openMessageQueue(ThreadId thread);
void closeMessageQueue(ThreadId thread);

} // namespace sys
