// netCError: the networking library's reporting channel. A printf-style report that writes a
// line to the network log file and hands it to an optional callback, the test that turns a
// failed network result into a logged line with the result's name, and the log file itself.
// Nothing is reported unless the network log is switched on (netCSystem::enableLog).
//
// Lines are formatted into at most 999 characters (longer ones are cut: they can carry names
// and chat texts from other machines). With a filter set, only lines that contain it once
// lower-cased are written, and they are written lower-cased. With N lines before a flush set
// (N > 0), the file is flushed to disk every N + 2 lines.
#pragma once

#include <cstdio>
#include <string>

// 0 errors only; 1 adds the life-cycle and per-message lines; 2 adds the detailed ones.
using netErrorLevel = int;
using netErrorCallback = void (*)(const char* text);

class netCError {
  public:
    netCError() = default;
    netCError(const netCError&) = default;
    netCError& operator=(const netCError&) = default;

    long getError() const { return error_; }
    void setError(long error) { error_ = error; }
    // Keeps the result; true for success (0); otherwise reports "jxnet Error <name> at line
    // <line>" and answers false. `line` tags the call site.
    bool isValid(long result, int line);

    // Makes the log's lock ready before a second thread reports (the system's constructor).
    static void create();
    // Reports "Log file closed at <date>" and closes an open log.
    static void destroy();

    static void report(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // As report, with no filter.
    static void error(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Writes what is buffered and commits the file to disk.
    static void flush();

    // Closes an open log, then opens "<prefix><digits of the date and time>.log" for writing
    // (a drive-rooted prefix such as "C:\jxnet" lands in the user folder) and reports
    // "Log file opened at <date>". False when the file cannot be opened.
    static bool openLogFile(const char* prefix);
    // Reports "Log file closed at <date>" and closes the log: fclose's result, 0 when none was
    // open.
    static int closeLogFile();
    // The local date and time as the C library's asctime writes it, without the line end. The
    // text stays valid on the calling thread until its next call.
    static const char* getTimeAndDateString();
    // The log file name for a prefix and a date text: the prefix, every decimal digit of the
    // text, ".log" ("Thu Dec 11 04:05:12 2026" gives the digits "110405122026").
    static std::string logFileName(const char* prefix, const char* dateText);

    static void setErrorCallback(netErrorCallback callback);
    // The text is copied; null removes the filter.
    static void setErrorFilter(const char* filter);
    static netErrorLevel getErrorLevel();
    static void setErrorLevel(netErrorLevel level);
    static int getNetERRORS_BEFORE_FLUSH();
    static void setNetERRORS_BEFORE_FLUSH(int lines);

  private:
    // "<name of the result> at line <line>"; the text stays valid on the calling thread until
    // its next call.
    static const char* getErrorString(long result, int line);

    long error_ = 0;
};
