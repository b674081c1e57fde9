// The crash guard on POSIX signals: sigaction with SA_ONSTACK on a stack of its own, the fault
// mapped to its exception code, the registers from the signal's context, and safe reads of own
// memory through a pipe (the kernel refuses to write from an unreadable address instead of
// faulting).
#include "syscrash.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace sys {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
constexpr size_t kAltStackSize = 64 * 1024;

alignas(16) unsigned char altStack[kAltStackSize];
CrashHandler crashHandler = nullptr;
int crashExitStatus = 1;
int probe[2] = {-1, -1};

uint32_t codeOf(int signal, const siginfo_t* info, uint64_t sp) {
    switch (signal) {
    case SIGSEGV: {
        // A fault just below the stack pointer is the stack running out.
        const uint64_t a = uint64_t(reinterpret_cast<uintptr_t>(info->si_addr));
        if (a <= sp + 64 && sp - a < 65536)
            return kCrashStackOverflow;
        return kCrashAccessViolation;
    }
    case SIGBUS:
        return info->si_code == BUS_ADRALN ? kCrashDatatypeMisalignment : kCrashInPageError;
    case SIGFPE:
        switch (info->si_code) {
        case FPE_INTDIV:
            return kCrashIntegerDivideByZero;
        case FPE_INTOVF:
            return kCrashIntegerOverflow;
        case FPE_FLTDIV:
            return kCrashFloatDivideByZero;
        case FPE_FLTOVF:
            return kCrashFloatOverflow;
        case FPE_FLTUND:
            return kCrashFloatUnderflow;
        case FPE_FLTRES:
            return kCrashFloatInexactResult;
        case FPE_FLTSUB:
            return kCrashFloatDenormalOperand;
        default:
            return kCrashFloatInvalidOperation;
        }
    case SIGILL:
        return info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG
                   ? kCrashPrivilegedInstruction
                   : kCrashIllegalInstruction;
    case SIGTRAP:
        return info->si_code == TRAP_TRACE ? kCrashSingleStep : kCrashBreakpoint;
    default:
        return kCrashAccessViolation;
    }
}

void onFatalSignal(int signal, siginfo_t* info, void* context) {
    CrashRecord r;
    r.signal = signal;
    r.dataAddress = uint64_t(reinterpret_cast<uintptr_t>(info->si_addr));
#if defined(__x86_64__)
    const mcontext_t& m = static_cast<ucontext_t*>(context)->uc_mcontext;
    r.address = uint64_t(m.gregs[REG_RIP]);
    r.rax = uint64_t(m.gregs[REG_RAX]);
    r.rbx = uint64_t(m.gregs[REG_RBX]);
    r.rcx = uint64_t(m.gregs[REG_RCX]);
    r.rdx = uint64_t(m.gregs[REG_RDX]);
    r.rsi = uint64_t(m.gregs[REG_RSI]);
    r.rdi = uint64_t(m.gregs[REG_RDI]);
    r.rbp = uint64_t(m.gregs[REG_RBP]);
    r.rsp = uint64_t(m.gregs[REG_RSP]);
#else
    (void)context;
#endif
    r.code = codeOf(signal, info, r.rsp);
    // Once only: a fault inside the handler ends the process with the default action.
    CrashHandler handler = crashHandler;
    crashHandler = nullptr;
    if (handler)
        handler(r);
    _exit(crashExitStatus);
}

} // namespace

bool installCrashHandler(CrashHandler handler, int exitStatus) {
    if (!handler)
        return false;
    if (probe[0] < 0 && pipe2(probe, O_CLOEXEC | O_NONBLOCK) != 0)
        probe[0] = probe[1] = -1;
    stack_t stack{};
    stack.ss_sp = altStack;
    stack.ss_size = sizeof altStack;
    if (sigaltstack(&stack, nullptr) != 0)
        return false;
    crashHandler = handler;
    crashExitStatus = exitStatus;
    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    bool ok = true;
    for (int s : kSignals)
        ok = sigaction(s, &action, nullptr) == 0 && ok;
    return ok;
}

void removeCrashHandler() {
    crashHandler = nullptr;
    for (int s : kSignals)
        std::signal(s, SIG_DFL);
}

bool readOwnMemory(uint64_t address, void* out, size_t count) {
    if (probe[0] < 0 && pipe2(probe, O_CLOEXEC | O_NONBLOCK) != 0) {
        probe[0] = probe[1] = -1;
        return false;
    }
    unsigned char* dst = static_cast<unsigned char*>(out);
    const unsigned char* src = reinterpret_cast<const unsigned char*>(uintptr_t(address));
    while (count > 0) {
        const size_t n = count < 4096 ? count : 4096;
        // The raw system call: a sanitizer's wrapper would check the bytes itself.
        const ssize_t written = ::syscall(SYS_write, probe[1], src, n);
        if (written <= 0)
            return false;
        size_t got = 0;
        while (got < size_t(written)) {
            const ssize_t r = ::syscall(SYS_read, probe[0], dst + got, size_t(written) - got);
            if (r <= 0)
                return false;
            got += size_t(r);
        }
        if (size_t(written) != n)
            return false;
        src += n;
        dst += n;
        count -= n;
    }
    return true;
}

void breakpoint() {
    ::raise(SIGTRAP);
    // Without a handler for the trap the default action has already ended the process.
    _exit(crashExitStatus);
}

} // namespace sys
