// eCError: a named error object that formats reports and hands them to its sinks. A caller
// places the next report with setData (level, source, line) and then reports through the static
// handle/handleIf, which go to the error object whose setData ran last; ignore/ignoreIf report
// through one object at the ignore level. A report never stops the caller.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

class eCErrorSink;

// The result of a report; callers are free to ignore it.
enum eEErrorCode {
    eE_OK = 0,       // nothing to report (an If form whose condition did not hold)
    eE_REPORTED = 1, // formatted and handed to the sinks
    eE_NO_TARGET = 2 // a static report with no error object placed by setData
};

// One report as the sinks see it. The texts are valid during the sink call only.
struct eCErrorReport {
    const char* errorName; // the reporting error object's name
    int level;
    const char* source; // "" when no place was set
    int line;
    const char* message;
};

class eCError {
  public:
    static constexpr int kIgnoreLevel = 0;
    static constexpr int kDefaultLevel = 5;
    // Longest formatted message; longer ones are cut.
    static constexpr int kMaxMessage = 1023;

    // The name is copied. The sinks given here belong to the error object (null = none).
    explicit eCError(const char* name, eCErrorSink* sink0 = nullptr, eCErrorSink* sink1 = nullptr,
                     eCErrorSink* sink2 = nullptr);
    ~eCError();
    eCError(const eCError&) = delete;
    eCError& operator=(const eCError&) = delete;

    const char* getName() const { return name_.c_str(); }

    // Places the next report of this object and makes it the target of handle/handleIf.
    void setData(int level, const char* sourceFile, int line);

    // Report through the error object whose setData ran last, at the level it set.
    static eEErrorCode handle(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Reports when the condition holds.
    static eEErrorCode handleIf(bool condition, const char* format, ...)
        __attribute__((format(printf, 2, 3)));

    // Report through this object at the ignore level (a place set by setData is used).
    eEErrorCode ignore(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Reports when the condition holds.
    eEErrorCode ignoreIf(bool condition, const char* format, ...)
        __attribute__((format(printf, 3, 4)));

    // Passes a finished report to this object's sinks unchanged (the callback sink uses it).
    void output(int level, const char* source, int line, const char* message);

    // With owned true the error object deletes the sink when it is removed or when the error
    // object is destroyed. False for a null sink or one already added.
    bool addSink(eCErrorSink* sink, bool owned);
    // False when the sink was not added.
    bool removeSink(eCErrorSink* sink);
    int getNumSinks() const;

  private:
    struct SinkSlot {
        eCErrorSink* sink;
        bool owned;
    };

    static eEErrorCode reportToTarget(const char* format, va_list args);
    eEErrorCode report(int level, const char* format, va_list args);
    void dispatch(int level, const char* source, int line, const char* message);

    std::string name_;
    std::vector<SinkSlot> sinks_;
    // The place of the next report.
    bool placed_ = false;
    int level_ = kDefaultLevel;
    std::string source_;
    int line_ = 0;
    // A sink that reports back into its own error object would loop; such reports are dropped.
    bool dispatching_ = false;
};
