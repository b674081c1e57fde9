// Child processes with a time limit and a virtual X display for the tests.
#include "testprocess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs programs through fork and exec and ties their lifetime to the objects that started them. A
// pid above zero stands for a child not yet reaped: start sets it, a successful wait resets it to
// -1, and the destructors end and reap whatever is left. runWithin joins these steps into one
// call, and VirtualDisplay also waits for its server to report a display number before it counts
// as started.
extern char** environ;

namespace jxtest {

namespace {

int statusOf(int raw) {
    // A normal exit gives its own code; death by a signal gives 128 plus the number, so SIGKILL
    // (9) becomes 137.
    if (WIFEXITED(raw))
        return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw))
        return 128 + WTERMSIG(raw);
    return -1;
}

// The environment with the overrides: "NAME=value" replaces NAME, "NAME=" removes it.
std::vector<std::string> environmentWith(const std::vector<std::string>& overrides) {
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Only the first '=' splits, so "A=b=c" gives the name A and the value "b=c".
        const size_t eq = entry.find('=');
        if (eq != std::string::npos)
            all[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    // Applied in order, so a later override of the same name wins; an entry without '=' is
    // ignored.
    for (const std::string& entry : overrides) {
        const size_t eq = entry.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string name = entry.substr(0, eq), value = entry.substr(eq + 1);
        if (value.empty())
            all.erase(name);
        else
            all[name] = value;
    }
    std::vector<std::string> out;
    for (const auto& [name, value] : all)
        out.push_back(name + "=" + value);
    return out;
}

// The pointers lead into the strings' own buffers, so the strings must outlive the result and stay
// unchanged. execve needs the closing null.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

} // namespace

ChildProcess::~ChildProcess() {
    // The negative pid signals the whole process group, so programs the child started in that
    // group end too.
    if (pid > 0) {
        ::kill(-pid, SIGKILL);
        int raw = 0;
        ::waitpid(pid, &raw, 0);
    }
}

bool ChildProcess::start(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment, const std::string& folder,
                         const std::string& outputFile, std::string& error) {
    // True from here on means only that the fork worked. A bad folder or program shows up later,
    // as exit code 126 or 127 from wait.
    if (argv.empty() || pid > 0) {
        error = "nothing to start";
        return false;
    }
    std::vector<std::string> args = argv;
    std::vector<std::string> env = environmentWith(environment);
    // Built before the fork, since allocating memory in the child could hang if another thread
    // held the allocator's lock.
    std::vector<char*> argp = pointers(args), envp = pointers(env);
    // Opened before the child changes folder, so a relative output path counts from the caller's
    // folder.
    const int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        error = outputFile + ": " + std::strerror(errno);
        return false;
    }
    pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        // Input comes from /dev/null, so a child that reads it gets end of file instead of
        // waiting.
        const int in = ::open("/dev/null", O_RDONLY);
        if (in >= 0)
            ::dup2(in, 0);
        if (!folder.empty() && ::chdir(folder.c_str()) != 0)
            ::_exit(126);
        ::execve(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    ::close(out);
    if (pid < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    ::setpgid(pid, pid); // also here, so that a signal to the group cannot miss the child
    return true;
}

// Looks for the child every 20 ms and tests the deadline after looking, so even 0 seconds gives
// one look. On a timeout the child keeps running and can be waited for again.
bool ChildProcess::wait(double seconds, int* status) {
    if (pid <= 0)
        return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int raw = 0;
        const pid_t done = ::waitpid(pid, &raw, WNOHANG);
        if (done == pid) {
            pid = -1;
            if (status)
                *status = statusOf(raw);
            return true;
        }
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Reaches the child alone, not its group as the destructor does.
void ChildProcess::signal(int number) {
    if (pid > 0)
        ::kill(pid, number);
}

int runWithin(double seconds, const std::vector<std::string>& argv,
              const std::vector<std::string>& environment, const std::string& folder,
              const std::string& outputFile) {
    ChildProcess child;
    std::string error;
    if (!child.start(argv, environment, folder, outputFile, error))
        return -1;
    int status = -1;
    // After a timeout the destructor of child kills the group on return, so -1 leaves no running
    // child behind.
    return child.wait(seconds, &status) ? status : -1;
}

VirtualDisplay::~VirtualDisplay() {
    // SIGTERM lets the server shut down in its own way; the wait that follows has no time limit.
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        int raw = 0;
        ::waitpid(pid, &raw, 0);
    }
}

bool VirtualDisplay::start(int width, int height, std::string& error) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Xvfb writes the display number it chose to this descriptor. Only calls that are safe in
    // the child of a process with threads come between fork and exec.
    const std::string fdText = std::to_string(fds[1]);
    pid = ::fork();
    // Clearing close-on-exec in the child lets Xvfb inherit the write end, while the read end
    // still closes at exec.
    if (pid == 0) {
        ::fcntl(fds[1], F_SETFD, 0);
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
        }
        ::execlp("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", screen.c_str(),
                 "-nolisten", "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        error = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
        // The short poll lets the loop test its 20-second limit even when nothing arrives.
        if (::poll(&p, 1, 200) <= 0)
            continue;
        char buffer[32];
        // The parent has closed its write end, so a server that exits early yields end of file
        // here and ends the loop.
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, size_t(n));
    }
    ::close(fds[0]);
    const size_t line = number.find('\n');
    if (line == std::string::npos || line == 0) {
        error = "Xvfb did not start (the test-only package xvfb)";
        return false;
    }
    display = ':';
    display.append(number, 0, line);
    return true;
}

} // namespace jxtest
