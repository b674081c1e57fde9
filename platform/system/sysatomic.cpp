// Whole-file replacement through a temporary file and rename(2), which replaces the target in
// one step on the same file system.
#include "sysatomic.h"

#include "syspath.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

bool writeAll(int fd, const void* data, int64_t size) {
    const char* p = static_cast<const char*>(data);
    int64_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, p + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

bool writeFileAtomically(const char* path, const void* data, int64_t size) {
    if (size < 0 || (size > 0 && !data))
        return false;
    std::string native;
    if (!mapPath(path, PathUse::Write, native))
        return false;
    struct stat st;
    if (::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return false;
    // A unique name beside the target: the rename stays on one file system, and two writers
    // never share a temporary.
    std::string temp = native + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, data, size) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = std::rename(temp.c_str(), native.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

bool replaceFile(const char* from, const char* to) {
    std::string source, target;
    if (!mapPath(from, PathUse::Write, source) || !mapPath(to, PathUse::Write, target))
        return false;
    struct stat st;
    if (::stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return false;
    return std::rename(source.c_str(), target.c_str()) == 0;
}

} // namespace sys
