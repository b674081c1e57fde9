// Sinks of the error object: where a report goes. A sink receives each report whole
// (outputReport); the standard sinks write it as one line of text (outputString): to a log
// file, to the debugger output, or pass it on to another error object.
#pragma once

#include "eError.h"

#include <string>

class eCErrorSink {
  public:
    virtual ~eCErrorSink();
    // One finished line of text (no line end) at the report's level.
    virtual void outputString(int level, const char* text) = 0;
    // The whole report; by default composed into one line for outputString.
    virtual void outputReport(const eCErrorReport& report);

    // "<error name> <level> <source>(<line>): <message>", the place left out when none was set.
    static std::string composeLine(const eCErrorReport& report);
};

// Appends each report as a line to a file. Drive-rooted names such as "c:\lanternGuide.log"
// land in the user folder (platform/system's path mapping). Each line is written at once, so
// that the log survives a crash.
class eCErrorSinkLogfile : public eCErrorSink {
  public:
    // append false empties an existing file when the sink is made.
    eCErrorSinkLogfile(const char* fileName, bool append);
    ~eCErrorSinkLogfile() override;
    eCErrorSinkLogfile(const eCErrorSinkLogfile&) = delete;
    eCErrorSinkLogfile& operator=(const eCErrorSinkLogfile&) = delete;

    // False when the file could not be opened; the sink then writes nothing.
    bool isOpen() const { return file_ >= 0; }
    void outputString(int level, const char* text) override;

  private:
    int file_ = -1;
};

// Writes each report to the debugger output of platform/system (standard error when asked for).
class eCErrorSinkDebugger : public eCErrorSink {
  public:
    void outputString(int level, const char* text) override;
};

// Passes each report on to another error object, level and place unchanged.
class eCErrorSinkCallback : public eCErrorSink {
  public:
    explicit eCErrorSinkCallback(eCError* target) : target_(target) {}
    eCError* getTarget() const { return target_; }
    void outputString(int level, const char* text) override;
    void outputReport(const eCErrorReport& report) override;

  private:
    eCError* target_;
};
