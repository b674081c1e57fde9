// The crash log: when the program faults, the crash guard's handler writes what happened through
// the networking library's log (a file "c:\jxcrash<digits of the date and time>.log" in the user
// folder, unless the network log is already open) and to the debugger output: the exception's
// code and name, the code bytes around the faulting instruction, the registers and 32 lines of
// the stack. The program then ends with kCrashExitStatus.
#pragma once

#include "syscrash.h"

#include <cstdint>

// The exit status of a program that crashed (a crash is no success).
constexpr int kCrashExitStatus = 3;

// Installs the crash guard (start-up does this first); false when it cannot.
bool installCrashGuard();

// The handler: writes the log of the fault.
void writeCrashLog(const sys::CrashRecord& record);

// The name of an exception code, "unknown" for any other.
const char* crashCodeName(uint32_t code);

// One line of the log: to the network log when it is on, always to the debugger output.
void crashPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One line of count bytes at the address, after the indent of the instruction line, each
// "%02x " or "?? " when it cannot be read.
void dumpBytes(uint64_t address, int count);
// One line of count 32-bit words at the address, each "%08x " or "???????? ".
void dumpWords(uint64_t address, int count);
