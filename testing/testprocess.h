// Test helpers that run other processes: a program as a child with a time limit (so that a test
// of a hang fails instead of hanging), and a virtual X display of the test's own (Xvfb, a
// test-only package) for tests that need what only a real display does: windows that X sizes,
// boxes that wait for a person.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace jxtest {

// A program run as a child process in its own process group, its standard output and error
// together in a file.
class ChildProcess {
  public:
    ChildProcess() = default;
    // Kills what is still running.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] (a path) with the test's environment plus `environment` ("NAME=value"; an
    // empty value unsets the name) in the folder `folder`. False with the reason on failure.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::string& folder, const std::string& outputFile, std::string& error);
    // Waits up to `seconds` for the end. True with the exit status (128 + the signal's number
    // when a signal ended it); false when it still runs then.
    bool wait(double seconds, int* status);
    // Sends a signal to the child.
    void signal(int number);
    bool running() const { return pid > 0; }

  private:
    pid_t pid = -1;
};

// Runs a program to its end within `seconds`: the exit status as ChildProcess::wait gives it,
// or -1 when it did not end in time (it is killed then) or could not start.
int runWithin(double seconds, const std::vector<std::string>& argv,
              const std::vector<std::string>& environment, const std::string& folder,
              const std::string& outputFile);

// A virtual X display (Xvfb) of the test's own, on a display number it finds free, without
// a window manager. Stopped when the object goes.
class VirtualDisplay {
  public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // False with the reason when Xvfb cannot be started.
    bool start(int width, int height, std::string& error);
    // ":N", the value for DISPLAY.
    const std::string& name() const { return display; }

  private:
    pid_t pid = -1;
    std::string display;
};

} // namespace jxtest
