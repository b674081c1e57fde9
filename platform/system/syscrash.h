// The crash guard: fatal signals of the main program (an access violation, a division by zero,
// an illegal instruction, a bus error, the breakpoint trap) are caught on an alternate stack, so
// that even a stack overflow reaches the handler. The handler gets the fault as the game's crash
// log names it (the Windows exception code of the fault), the registers, and reads of the
// program's own memory that answer false instead of faulting. The process then ends with the
// exit status given at installation; the handler runs once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sys {

// Exception codes in the numbering the crash log uses.
enum CrashCode : uint32_t {
    kCrashDatatypeMisalignment = 0x80000002,
    kCrashBreakpoint = 0x80000003,
    kCrashSingleStep = 0x80000004,
    kCrashAccessViolation = 0xC0000005,
    kCrashInPageError = 0xC0000006,
    kCrashIllegalInstruction = 0xC000001D,
    kCrashFloatDenormalOperand = 0xC000008D,
    kCrashFloatDivideByZero = 0xC000008E,
    kCrashFloatInexactResult = 0xC000008F,
    kCrashFloatInvalidOperation = 0xC0000090,
    kCrashFloatOverflow = 0xC0000091,
    kCrashFloatUnderflow = 0xC0000093,
    kCrashIntegerDivideByZero = 0xC0000094,
    kCrashIntegerOverflow = 0xC0000095,
    kCrashPrivilegedInstruction = 0xC0000096,
    kCrashStackOverflow = 0xC00000FD,
};

// The machine state at the fault (x86-64 registers; zero elsewhere).
struct CrashRecord {
    uint32_t code = 0;        // CrashCode
    int signal = 0;           // the signal that stood for it
    uint64_t address = 0;     // the faulting instruction
    uint64_t dataAddress = 0; // the memory the fault was about, when it says
    uint64_t rax = 0, rbx = 0, rcx = 0, rdx = 0;
    uint64_t rsi = 0, rdi = 0, rbp = 0, rsp = 0;
};

using CrashHandler = void (*)(const CrashRecord& record);

// Installs the handler for the fatal signals, with the process's alternate stack; after the
// handler the process ends with exitStatus. False when the signals cannot be taken.
bool installCrashHandler(CrashHandler handler, int exitStatus);
// Gives the signals back to their default handling.
void removeCrashHandler();

// Copies count bytes at address of this process into out; false, without faulting, when any of
// them cannot be read. Usable inside the handler.
bool readOwnMemory(uint64_t address, void* out, size_t count);

// Raises the breakpoint trap: the crash handler reports it as a breakpoint.
[[noreturn]] void breakpoint();

} // namespace sys
