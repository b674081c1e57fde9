// The standard sinks: log file, debugger output and the pass-on to another error object.
#include "eErrorSink.h"

#include "sysdebug.h"
#include "sysfile.h"

#include <cstdio>
#include <cstring>

// Turns error reports into lines of text for a log file or the debugger, or hands them on to
// another error object. A report enters at outputReport, whose default composes one line and calls
// the sink's outputString; the callback sink overrides both, because a composed line no longer has
// its place as separate values.
eCErrorSink::~eCErrorSink() = default;

std::string eCErrorSink::composeLine(const eCErrorReport& r) {
    char head[160];
    if (r.source && *r.source)
        std::snprintf(head, sizeof head, "%s %d %s(%d): ", r.errorName, r.level, r.source, r.line);
    else
        std::snprintf(head, sizeof head, "%s %d: ", r.errorName, r.level);
    return std::string(head) + (r.message ? r.message : "");
}

void eCErrorSink::outputReport(const eCErrorReport& report) {
    outputString(report.level, composeLine(report).c_str());
}

eCErrorSinkLogfile::eCErrorSinkLogfile(const char* fileName, bool append) {
    file_ = sys::openFile(fileName, sys::FileAccess::Write,
                          append ? sys::FileCreate::OpenAlways : sys::FileCreate::CreateAlways);
    // OpenAlways keeps the old contents, so writing has to start at the end. If the position
    // cannot be moved there, the sink stays closed rather than overwrite earlier lines.
    if (file_ >= 0 && append && sys::seekFile(file_, 0, sys::SeekFrom::End) < 0) {
        sys::closeFile(file_);
        file_ = -1;
    }
}

eCErrorSinkLogfile::~eCErrorSinkLogfile() {
    sys::closeFile(file_);
}

void eCErrorSinkLogfile::outputString(int, const char* text) {
    if (file_ < 0 || !text)
        return;
    std::string line(text);
    line += '\n';
    sys::writeFile(file_, line.data(), int64_t(line.size()));
}

void eCErrorSinkDebugger::outputString(int, const char* text) {
    if (!text)
        return;
    std::string line(text);
    line += '\n';
    sys::debugOutput(line.c_str());
}

void eCErrorSinkCallback::outputString(int level, const char* text) {
    if (target_)
        target_->output(level, "", 0, text);
}

void eCErrorSinkCallback::outputReport(const eCErrorReport& report) {
    if (target_)
        target_->output(report.level, report.source, report.line, report.message);
}
