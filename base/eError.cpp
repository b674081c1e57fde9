// eCError: report formatting, the setData target of the static reports, and sink dispatch.
// All error objects share one recursive lock: reports are rare, may come from worker threads,
// and a sink may report on into another error object from inside a report.
#include "eError.h"

#include "eErrorSink.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {

// Never destroyed: error objects that live in statics of other libraries report and unlink
// during static destruction, in an order nothing fixes.
std::recursive_mutex& errorLock() {
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

// The error object whose setData ran last: the target of handle and handleIf.
eCError* g_target = nullptr;

} // namespace

eCError::eCError(const char* name, eCErrorSink* sink0, eCErrorSink* sink1, eCErrorSink* sink2)
    : name_(name ? name : "") {
    for (eCErrorSink* s : {sink0, sink1, sink2})
        if (s)
            addSink(s, true);
}

eCError::~eCError() {
    std::lock_guard<std::recursive_mutex> lock(errorLock());
    if (g_target == this)
        g_target = nullptr;
    for (SinkSlot& slot : sinks_)
        if (slot.owned)
            delete slot.sink;
    sinks_.clear();
}

void eCError::setData(int level, const char* sourceFile, int line) {
    std::lock_guard<std::recursive_mutex> lock(errorLock());
    placed_ = true;
    level_ = level;
    source_ = sourceFile ? sourceFile : "";
    line_ = line;
    g_target = this;
}

eEErrorCode eCError::handle(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const eEErrorCode rc = reportToTarget(format, args);
    va_end(args);
    return rc;
}

eEErrorCode eCError::handleIf(bool condition, const char* format, ...) {
    if (!condition)
        return eE_OK;
    va_list args;
    va_start(args, format);
    const eEErrorCode rc = reportToTarget(format, args);
    va_end(args);
    return rc;
}

eEErrorCode eCError::ignore(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const eEErrorCode rc = report(kIgnoreLevel, format, args);
    va_end(args);
    return rc;
}

eEErrorCode eCError::ignoreIf(bool condition, const char* format, ...) {
    if (!condition)
        return eE_OK;
    va_list args;
    va_start(args, format);
    const eEErrorCode rc = report(kIgnoreLevel, format, args);
    va_end(args);
    return rc;
}

eEErrorCode eCError::reportToTarget(const char* format, va_list args) {
    std::lock_guard<std::recursive_mutex> lock(errorLock());
    return g_target ? g_target->report(g_target->level_, format, args) : eE_NO_TARGET;
}

eEErrorCode eCError::report(int level, const char* format, va_list args) {
    std::lock_guard<std::recursive_mutex> lock(errorLock());
    char message[kMaxMessage + 1];
    if (!format)
        format = "";
    if (std::vsnprintf(message, sizeof message, format, args) < 0)
        message[0] = 0;
    // The place serves one report only.
    const std::string source = placed_ ? source_ : std::string();
    const int line = placed_ ? line_ : 0;
    placed_ = false;
    level_ = kDefaultLevel;
    dispatch(level, source.c_str(), line, message);
    return eE_REPORTED;
}

void eCError::output(int level, const char* source, int line, const char* message) {
    std::lock_guard<std::recursive_mutex> lock(errorLock());
    dispatch(level, source ? source : "", line, message ? message : "");
}

void eCError::dispatch(int level, const char* source, int line, const char* message) {
    if (dispatching_)
        return;
    dispatching_ = true;
    const eCErrorReport r{name_.c_str(), level, source, line, message};
    // A sink may remove sinks while it runs; walk a copy.
    const std::vector<SinkSlot> sinks = sinks_;
    for (const SinkSlot& slot : sinks)
        if (std::any_of(sinks_.begin(), sinks_.end(),
                        [&](const SinkSlot& s) { return s.sink == slot.sink; }))
            slot.sink->outputReport(r);
    dispatching_ = false;
}

bool eCError::addSink(eCErrorSink* sink, bool owned) {
    std::lock_guard<std::recursive_mutex> lock(errorLock());
    if (!sink)
        return false;
    for (const SinkSlot& slot : sinks_)
        if (slot.sink == sink)
            return false;
    sinks_.push_back({sink, owned});
    return true;
}

bool eCError::removeSink(eCErrorSink* sink) {
    std::lock_guard<std::recursive_mutex> lock(errorLock());
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
        if (it->sink == sink) {
            const SinkSlot slot = *it;
            sinks_.erase(it);
            if (slot.owned)
                delete slot.sink;
            return true;
        }
    }
    return false;
}

int eCError::getNumSinks() const {
    std::lock_guard<std::recursive_mutex> lock(errorLock());
    return int(sinks_.size());
}
