// Starting a program and waiting for it: fork and exec, with a close-on-exec pipe through which a
// failed exec reports its error, so that "could not be started" never looks like a run.
#include "sysprocess.h"

#include "sysdebug.h"
#include "syspath.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sys {

namespace {

bool endsWithIgnoringCase(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return text.size() >= n && sameNameIgnoringCase(text.c_str() + text.size() - n, suffix);
}

// Every descriptor above the standard three is closed in the child (no inherited handles).
void closeInheritedFiles(int keep) {
    const long limit = sysconf(_SC_OPEN_MAX);
    const int last = limit > 0 && limit < 65536 ? int(limit) : 65536;
    for (int fd = 3; fd < last; ++fd)
        if (fd != keep)
            close(fd);
}

void writeAll(int fd, const void* bytes, size_t size) {
    const char* p = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        size -= size_t(n);
    }
}

} // namespace

std::string programFileName(const char* name) {
    if (!name || !*name)
        return {};
    std::string file(name);
    for (char& c : file)
        if (c == '\\')
            c = '/';
    if (endsWithIgnoringCase(file, ".exe"))
        file.resize(file.size() - 4);
    return file;
}

bool runProgramAndWait(const char* name, int& exitStatus) {
    exitStatus = 0;
    const std::string file = programFileName(name);
    if (file.empty() || file.size() > size_t(kMaxPath))
        return false;
    // Relative to the working folder, as the name is spelt or in another case.
    std::string path = resolveCase(file.find('/') == std::string::npos ? "./" + file : file);
    if (access(path.c_str(), X_OK) != 0) {
        debugOutput(("runProgramAndWait: cannot run " + path + "\n").c_str());
        return false;
    }
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        closeInheritedFiles(report[1]);
        char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
        execve(path.c_str(), argv, environ);
        const int error = errno;
        writeAll(report[1], &error, sizeof error);
        _exit(127);
    }
    close(report[1]);
    int execError = 0;
    ssize_t got;
    do {
        got = read(report[0], &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (got == ssize_t(sizeof execError) || waited != child)
        return false;
    if (WIFEXITED(status))
        exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        exitStatus = 128 + WTERMSIG(status);
    return true;
}

} // namespace sys
