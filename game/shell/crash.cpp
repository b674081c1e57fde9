// The crash log's printer and the handler that writes it.
#include "shell/crash.h"

#include "shell/version.h"

#include "neterror.h"
#include "netsystem.h"
#include "sysdebug.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "oxlockstep.h"

namespace {

// The printer's line buffer: static, since the handler may run on a stack that has run out.
char lineBuffer[1024];

// "rip = %016llx >>" is 25 characters wide: the code bytes line up under and after it.
constexpr int kIndent = 25;

// One row of the table that crashCodeName searches: an exception code and the text printed after
// it.
struct CodeName {
    uint32_t code;
    const char* name;
};

// The rows are compile-time data made of plain literals, so looking up a name inside the handler
// needs no allocation.
constexpr CodeName kCodeNames[] = {
    {0x80000001, "GUARD_PAGE_VIOLATION"},
    {0x80000002, "DATATYPE_MISALIGNMENT"},
    {0x80000003, "BREAKPOINT"},
    {0x80000004, "SINGLE_STEP"},
    {0xC0000005, "ACCESS_VIOLATION"},
    {0xC0000006, "IN_PAGE_ERROR"},
    {0xC0000008, "INVALID_HANDLE"},
    {0xC000001D, "ILLEGAL_INSTRUCTION"},
    {0xC0000025, "NONCONTINUABLE_EXCEPTION"},
    {0xC0000026, "INVALID_DISPOSITION"},
    {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008D, "FLOAT_DENORMAL_OPERAND"},
    {0xC000008E, "FLOAT_DIVIDE_BY_ZERO"},
    {0xC000008F, "FLOAT_INEXACT_RESULT"},
    {0xC0000090, "FLOAT_INVALID_OPERATION"},
    {0xC0000091, "FLOAT_OVERFLOW"},
    {0xC0000092, "FLOAT_STACK_CHECK"},
    {0xC0000093, "FLOAT_UNDERFLOW"},
    {0xC0000094, "INTEGER_DIVIDE_BY_ZERO"},
    {0xC0000095, "INTEGER_OVERFLOW"},
    {0xC0000096, "PRIVILEGED_INSTRUCTION"},
    {0xC00000FD, "STACK_OVERFLOW"},
};

// Appends to a line without passing its end.
void append(char* line, size_t size, size_t& used, const char* text) {
    const size_t n = std::strlen(text);
    // One byte stays reserved for the terminator: with size 10 and used 7, room is 2, so a
    // five-character text is cut to two and the zero lands in line[9].
    const size_t room = used < size - 1 ? size - 1 - used : 0;
    const size_t take = n < room ? n : room;
    std::memcpy(line + used, text, take);
    used += take;
    line[used] = 0;
}

} // namespace

const char* crashCodeName(uint32_t code) {
    for (const CodeName& c : kCodeNames)
        if (c.code == code)
            return c.name;
    return "unknown";
}

void crashPrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Text beyond 1023 characters is cut. Each call overwrites the shared buffer, so the dump
    // functions build their line in a local array and hand it over through "%s".
    std::vsnprintf(lineBuffer, sizeof lineBuffer, format, args);
    va_end(args);
    if (netCSystem::isLogEnabled())
        netCError::report("%s", lineBuffer);
    sys::debugOutput(lineBuffer);
}

void dumpBytes(uint64_t address, int count) {
    // Room for the indent, 64 bytes at three characters each and the terminator: 25 + 192 + 1 =
    // 218. The loop below stops at 64 for the same reason.
    char line[kIndent + 3 * 64 + 1];
    size_t used = 0;
    line[0] = 0;
    for (int i = 0; i < kIndent; ++i)
        append(line, sizeof line, used, " ");
    for (int i = 0; i < count && i < 64; ++i) {
        unsigned char b = 0;
        char text[8];
        if (sys::readOwnMemory(address + uint64_t(i), &b, 1))
            std::snprintf(text, sizeof text, "%02x ", b);
        else
            std::snprintf(text, sizeof text, "?? ");
        append(line, sizeof line, used, text);
    }
    crashPrint("%s", line);
}

void dumpWords(uint64_t address, int count) {
    char line[9 * 64 + 1];
    size_t used = 0;
    line[0] = 0;
    for (int i = 0; i < count && i < 64; ++i) {
        uint32_t w = 0;
        char text[16];
        // A word is read whole, so one that is partly unreadable prints as question marks
        // throughout.
        if (sys::readOwnMemory(address + uint64_t(i) * 4, &w, 4))
            std::snprintf(text, sizeof text, "%08x ", w);
        else
            std::snprintf(text, sizeof text, "???????? ");
        append(line, sizeof line, used, text);
    }
    crashPrint("%s", line);
}

void writeCrashLog(const sys::CrashRecord& r) {
    // A log that is already open is reused; otherwise one is opened and enabled before the title
    // is printed, since crashPrint skips the log file while logging is off.
    if (!netCSystem::isLogEnabled()) {
        char digits[64];
        size_t n = 0;
        for (const char* p = netCError::getTimeAndDateString(); *p && n + 1 < sizeof digits; ++p)
            if (*p >= '0' && *p <= '9')
                digits[n++] = *p;
        digits[n] = 0;
        netCError::openLogFile("c:\\jxcrash");
        netCSystem::enableLog();
        crashPrint("Jx Amber Legion Crash Log %s %s\n\n", digits, kVersionText);
    }
    crashPrint("FATAL EXCEPTION\n");
    crashPrint("exception code = %08x ", r.code);
    crashPrint("%s", crashCodeName(r.code));
    crashPrint("\n");
    // Two rows of eight bytes lead up to the faulting instruction and two start at it: for address
    // 0x1000 the rows begin at 0xff0, 0xff8, 0x1000 and 0x1008.
    dumpBytes(r.address - 16, 8);
    dumpBytes(r.address - 8, 8);
    crashPrint("rip = %016llx >>", static_cast<unsigned long long>(r.address));
    dumpBytes(r.address, 8);
    dumpBytes(r.address + 8, 8);
    crashPrint("\n");
    // The cast gives the exact type that "%llx" expects, whatever type uint64_t is on the
    // platform.
    const auto reg = [](uint64_t v) { return static_cast<unsigned long long>(v); };
    crashPrint("rax = %016llx rsi = %016llx", reg(r.rax), reg(r.rsi));
    crashPrint("rbx = %016llx rdi = %016llx", reg(r.rbx), reg(r.rdi));
    crashPrint("rcx = %016llx rbp = %016llx", reg(r.rcx), reg(r.rbp));
    crashPrint("rdx = %016llx rsp = %016llx", reg(r.rdx), reg(r.rsp));
    // Each row covers four words, 16 bytes, so the row at index 3 starts at rsp + 48.
    crashPrint("\nStack Dump:\n");
    // 512 bytes from the stack pointer, read where they lie: the handler runs on a stack of its
    // own, so the faulting stack is still there.
    for (int line = 0; line < 32; ++line)
        dumpWords(r.rsp + uint64_t(line) * 16, 4);
    crashPrint("\n");
    // This closes the log whether it was opened above or was already in use.
    if (netCSystem::isLogEnabled())
        netCError::closeLogFile();
}

bool installCrashGuard() {
    return sys::installCrashHandler(writeCrashLog, kCrashExitStatus);
}
