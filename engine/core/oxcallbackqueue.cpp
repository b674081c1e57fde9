// oxCCallbackQueue: the calls raised during update passes, made in raise order after them.
#include "oxcallbackqueue.h"

#include <utility>

int oxCCallbackQueue::depth = 0;
int oxCCallbackQueue::with_subjects = 0;
std::deque<oxCCallbackQueue::Call> oxCCallbackQueue::waiting;

oxCCallbackQueue::Pass::Pass() {
    ++depth;
}

oxCCallbackQueue::Pass::~Pass() {
    if (--depth == 0)
        dispatch();
}

void oxCCallbackQueue::raise(std::function<void()> call, const void* subject, const void* other) {
    if (!call)
        return;
    if (depth == 0 && waiting.empty()) {
        call();
        return;
    }
    if (subject || other)
        ++with_subjects;
    waiting.push_back(Call{std::move(call), subject, other});
    // Raised outside a pass while earlier calls still wait (a callback made by the dispatch
    // raised it): it keeps its place behind them.
    if (depth == 0)
        dispatch();
}

void oxCCallbackQueue::forget(const void* subject) {
    if (!subject || with_subjects == 0)
        return;
    for (Call& c : waiting)
        if (c.call && (c.subject == subject || c.other == subject))
            c.call = nullptr;
}

void oxCCallbackQueue::dispatch() {
    // A call may open a pass of its own (it updates another scene) whose close dispatches what
    // is left: both take calls from the front, so the order stays the order raised.
    while (!waiting.empty()) {
        Call c = std::move(waiting.front());
        waiting.pop_front();
        if (c.subject || c.other)
            --with_subjects;
        if (c.call)
            c.call();
    }
}
