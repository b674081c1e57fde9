// The network log: formatting, filter, flushing, the log file and the names of results.
#include "neterror.h"

#include "netsystem.h"
#include "npresult.h"
#include "syspath.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unistd.h>

namespace {

// Formatted lines are cut to this size, terminating zero included.
constexpr size_t kLineSize = 1000;

// Null while no log is open. Read and changed under section(), so a line is never written to a
// stream that another thread is closing.
FILE* m_log_file = nullptr;
// Kept exactly as given. emit compares it with a lower-cased line, so a filter holding capitals A
// to Z matches nothing.
std::string m_error_filter;
bool m_has_filter = false;
netErrorCallback m_error_callback = nullptr;
// Atomic because its getter and setter do not take section().
std::atomic<netErrorLevel> m_error_level{2};
// 0 switches the counting off; a negative value makes emit flush at every line.
int netERRORS_BEFORE_FLUSH = 0;
// Counts lines passing through emit while the limit is not 0, including those the filter rejects
// and those reported with no log open.
int m_flush_count = 0;

// Taken around the callback, the filter test and the file write. Recursive, as the system's
// critical sections are: a callback may report again.
std::recursive_mutex& section() {
    // Built on the first call, which the language makes thread-safe, so the lock also works for a
    // report made during static initialisation.
    static std::recursive_mutex m_message_critical_section;
    return m_message_critical_section;
}

// Works in place and changes only ASCII letters; bytes of multi-byte characters stay as they are.
void lowerCase(char* text) {
    for (; *text; ++text)
        if (*text >= 'A' && *text <= 'Z')
            *text = char(*text - 'A' + 'a');
}

// Hands one formatted line to the callback and the log file, and flushes when it is time.
void emit(char* text, bool filtered) {
    std::lock_guard<std::recursive_mutex> lock(section());
    // Runs before the filter step, so the callback sees every line, in its original case. It runs
    // with the lock held: a slow callback holds up other reporting threads.
    if (m_error_callback)
        m_error_callback(text);
    if (m_log_file) {
        bool write = true;
        // Lines from error() arrive with filtered false and skip this block, so they keep their
        // case and are always written to an open log.
        if (filtered && m_has_filter) {
            lowerCase(text);
            write = std::strstr(text, m_error_filter.c_str()) != nullptr;
        }
        if (write) {
            std::fputs(text, m_log_file);
            std::fputc('\n', m_log_file);
        }
    }
    // The count is raised before the test. With a limit of 3, counts 1 to 4 pass and the fifth
    // line gives 5 > 4, so a flush comes every 5 lines.
    if (netERRORS_BEFORE_FLUSH != 0 && ++m_flush_count > netERRORS_BEFORE_FLUSH + 1) {
        m_flush_count = 0;
        netCError::flush();
    }
}

void formatAndEmit(bool filtered, const char* format, va_list args) {
    // Tested first, so a switched-off log costs no formatting and does not reach the callback
    // either.
    if (!netCSystem::isLogEnabled() || !format)
        return;
    // A buffer on the stack lets threads format at the same time; the lock is taken only in emit,
    // which may also rewrite this buffer.
    char text[kLineSize];
    std::vsnprintf(text, sizeof text, format, args);
    emit(text, filtered);
}

struct ResultName {
    npResult result;
    const char* name;
};

// Searched from end to end by getErrorString; a result without an entry is still reported, as a
// hexadecimal number.
const ResultName kResultNames[] = {
    {npOk, "DP_OK"},
    {npPending, "DPERR_PENDING"},
    {npErrUnsupported, "DPERR_UNSUPPORTED"},
    {npErrNoInterface, "DPERR_NOINTERFACE"},
    {npErrGeneric, "DPERR_GENERIC"},
    {npErrOutOfMemory, "DPERR_OUTOFMEMORY"},
    {npErrInvalidParams, "DPERR_INVALIDPARAMS"},
    {npErrAlreadyInitialized, "DPERR_ALREADYINITIALIZED"},
    {npErrAccessDenied, "DPERR_ACCESSDENIED"},
    {npErrActivePlayers, "DPERR_ACTIVEPLAYERS"},
    {npErrBufferTooSmall, "DPERR_BUFFERTOOSMALL"},
    {npErrCantAddPlayer, "DPERR_CANTADDPLAYER"},
    {npErrCantCreateGroup, "DPERR_CANTCREATEGROUP"},
    {npErrCantCreatePlayer, "DPERR_CANTCREATEPLAYER"},
    {npErrCantCreateSession, "DPERR_CANTCREATESESSION"},
    {npErrCapsNotAvailableYet, "DPERR_CAPSNOTAVAILABLEYET"},
    {npErrException, "DPERR_EXCEPTION"},
    {npErrInvalidFlags, "DPERR_INVALIDFLAGS"},
    {npErrInvalidObject, "DPERR_INVALIDOBJECT"},
    {npErrInvalidPlayer, "DPERR_INVALIDPLAYER"},
    {npErrInvalidGroup, "DPERR_INVALIDGROUP"},
    {npErrNoCaps, "DPERR_NOCAPS"},
    {npErrNoConnection, "DPERR_NOCONNECTION"},
    {npErrNoMessages, "DPERR_NOMESSAGES"},
    {npErrNoNameServerFound, "DPERR_NONAMESERVERFOUND"},
    {npErrNoPlayers, "DPERR_NOPLAYERS"},
    {npErrNoSessions, "DPERR_NOSESSIONS"},
    {npErrSendTooBig, "DPERR_SENDTOOBIG"},
    {npErrTimeout, "DPERR_TIMEOUT"},
    {npErrUnavailable, "DPERR_UNAVAILABLE"},
    {npErrBusy, "DPERR_BUSY"},
    {npErrUserCancel, "DPERR_USERCANCEL"},
    {npErrCannotCreateServer, "DPERR_CANNOTCREATESERVER"},
    {npErrPlayerLost, "DPERR_PLAYERLOST"},
    {npErrSessionLost, "DPERR_SESSIONLOST"},
    {npErrUninitialized, "DPERR_UNINITIALIZED"},
    {npErrNoNewPlayers, "DPERR_NONEWPLAYERS"},
    {npErrInvalidPassword, "DPERR_INVALIDPASSWORD"},
    {npErrConnecting, "DPERR_CONNECTING"},
    {npErrConnectionLost, "DPERR_CONNECTIONLOST"},
    {npErrUnknownMessage, "DPERR_UNKNOWNMESSAGE"},
    {npErrCancelFailed, "DPERR_CANCELFAILED"},
    {npErrInvalidPriority, "DPERR_INVALIDPRIORITY"},
    {npErrNotHandled, "DPERR_NOTHANDLED"},
    {npErrCancelled, "DPERR_CANCELLED"},
    {npErrAborted, "DPERR_ABORTED"},
    {npErrBufferTooLarge, "DPERR_BUFFERTOOLARGE"},
    {npErrCantCreateProcess, "DPERR_CANTCREATEPROCESS"},
    {npErrAppNotStarted, "DPERR_APPNOTSTARTED"},
    {npErrInvalidInterface, "DPERR_INVALIDINTERFACE"},
    {npErrNoServiceProvider, "DPERR_NOSERVICEPROVIDER"},
    {npErrUnknownApplication, "DPERR_UNKNOWNAPPLICATION"},
    {npErrNotLobbied, "DPERR_NOTLOBBIED"},
    {npErrServiceProviderLoaded, "DPERR_SERVICEPROVIDERLOADED"},
    {npErrAlreadyRegistered, "DPERR_ALREADYREGISTERED"},
    {npErrNotRegistered, "DPERR_NOTREGISTERED"},
    {npErrAuthenticationFailed, "DPERR_AUTHENTICATIONFAILED"},
    {npErrCantLoadSspi, "DPERR_CANTLOADSSPI"},
    {npErrEncryptionFailed, "DPERR_ENCRYPTIONFAILED"},
    {npErrSignFailed, "DPERR_SIGNFAILED"},
    {npErrCantLoadSecurityPackage, "DPERR_CANTLOADSECURITYPACKAGE"},
    {npErrEncryptionNotSupported, "DPERR_ENCRYPTIONNOTSUPPORTED"},
    {npErrCantLoadCapi, "DPERR_CANTLOADCAPI"},
    {npErrNotLoggedIn, "DPERR_NOTLOGGEDIN"},
    {npErrLogonDenied, "DPERR_LOGONDENIED"},
};

} // namespace

bool netCError::isValid(long result, int line) {
    // Stored before the test, so a success also replaces the error of an earlier call.
    error_ = result;
    if (result == 0)
        return true;
    // The name lives in a per-thread buffer that the next lookup overwrites; report copies it into
    // its own line before any callback can trigger one.
    report("jxnet Error %s", getErrorString(result, line));
    return false;
}

const char* netCError::getErrorString(long result, int line) {
    thread_local char name[16];
    thread_local char text[64];
    const char* known = nullptr;
    for (const ResultName& r : kResultNames)
        if (long(r.result) == result)
            known = r.name;
    if (!known) {
        // The cast keeps the low 32 bits where long is wider, so -1 reads 0xFFFFFFFF. That takes
        // 11 bytes with the terminating zero, within the 16 of name.
        std::snprintf(name, sizeof name, "0x%08X", unsigned(result));
        known = name;
    }
    std::snprintf(text, sizeof text, "%s at line %d", known, line);
    return text;
}

void netCError::create() {
    // Called only for its effect: the first call constructs the mutex.
    section();
}

void netCError::destroy() {
    closeLogFile();
}

void netCError::report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    formatAndEmit(true, format, args);
    va_end(args);
}

void netCError::error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    formatAndEmit(false, format, args);
    va_end(args);
}

void netCError::flush() {
    std::lock_guard<std::recursive_mutex> lock(section());
    if (!m_log_file)
        return;
    // The order matters: fflush moves the stream's buffer to the system, then fsync commits it to
    // disk. The other way round, lines still in the buffer would miss the commit.
    std::fflush(m_log_file);
    ::fsync(fileno(m_log_file));
}

std::string netCError::logFileName(const char* prefix, const char* dateText) {
    std::string name = prefix ? prefix : "";
    for (const char* p = dateText; p && *p; ++p)
        if (*p >= '0' && *p <= '9')
            name += *p;
    return name + ".log";
}

bool netCError::openLogFile(const char* prefix) {
    std::lock_guard<std::recursive_mutex> lock(section());
    // The old log gets its closing line before the handle is replaced. The nested locking works
    // because the mutex is recursive.
    if (m_log_file)
        closeLogFile();
    const std::string name = logFileName(prefix, getTimeAndDateString());
    std::string native;
    if (!sys::mapPath(name.c_str(), sys::PathUse::Write, native))
        return false;
    m_log_file = std::fopen(native.c_str(), "w");
    if (!m_log_file)
        return false;
    // Restarts the count, so lines reported before the opening do not bring the first flush
    // forward.
    m_flush_count = 0;
    // Comes after the handle is set, so the line goes to the new file. It is an ordinary report,
    // subject to the switch and the filter.
    report("Log file opened at %s", getTimeAndDateString());
    return true;
}

int netCError::closeLogFile() {
    std::lock_guard<std::recursive_mutex> lock(section());
    if (!m_log_file)
        return 0;
    // Must precede fclose, while emit still has an open stream to write to.
    report("Log file closed at %s", getTimeAndDateString());
    const int result = std::fclose(m_log_file);
    // Cleared even when fclose reports a failure, because the stream may not be used again after
    // that call.
    m_log_file = nullptr;
    return result;
}

const char* netCError::getTimeAndDateString() {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    thread_local char text[64];
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    // Weekday and month index the tables below, so they are checked first. On failure the text is
    // empty, and a log name built from it has no digits.
    if (!localtime_r(&now, &t) || t.tm_wday < 0 || t.tm_wday > 6 || t.tm_mon < 0 || t.tm_mon > 11) {
        text[0] = 0;
        return text;
    }
    // The width of 3 supplies the space before the day: 11 gives "Dec 11", while 5 gives "Dec  5"
    // with two spaces.
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[t.tm_wday],
                  kMonths[t.tm_mon], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 1900 + t.tm_year);
    return text;
}

void netCError::setErrorCallback(netErrorCallback callback) {
    // emit holds this lock during the callback, so once this returns no other thread is still
    // inside the old one. Null removes the callback.
    std::lock_guard<std::recursive_mutex> lock(section());
    m_error_callback = callback;
}

void netCError::setErrorFilter(const char* filter) {
    std::lock_guard<std::recursive_mutex> lock(section());
    // Flag and text change under one lock, so emit never pairs a new flag with an old filter.
    m_has_filter = filter != nullptr;
    m_error_filter = filter ? filter : "";
}

netErrorLevel netCError::getErrorLevel() {
    return m_error_level;
}

void netCError::setErrorLevel(netErrorLevel level) {
    m_error_level = level;
}

int netCError::getNetERRORS_BEFORE_FLUSH() {
    return netERRORS_BEFORE_FLUSH;
}

void netCError::setNetERRORS_BEFORE_FLUSH(int lines) {
    std::lock_guard<std::recursive_mutex> lock(section());
    // The running count is kept: if it already exceeds the new limit, the next line flushes.
    netERRORS_BEFORE_FLUSH = lines;
}
