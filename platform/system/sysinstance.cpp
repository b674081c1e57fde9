// The single-instance lock on a locked file of the user folder: flock's lock belongs to the
// open file, so the system drops it with the process.
#include "sysinstance.h"

#include "syspath.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace sys {

namespace {

std::mutex locksMutex;
std::map<std::string, int> heldLocks;

bool validName(const char* name) {
    if (!name || !*name)
        return false;
    int length = 0;
    for (const char* c = name; *c; ++c, ++length) {
        const bool ok = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                        (*c >= '0' && *c <= '9') || *c == '-' || *c == '_';
        if (!ok || length >= 64)
            return false;
    }
    return true;
}

} // namespace

InstanceLock acquireInstanceLock(const char* name) {
    if (!validName(name))
        return InstanceLock::Unavailable;
    std::lock_guard<std::mutex> hold(locksMutex);
    if (heldLocks.count(name))
        return InstanceLock::Acquired;
    // Drive-rooted: the user folder's own place, made on demand.
    const std::string gamePath = std::string("c:\\") + name + ".lock";
    std::string path;
    if (!mapPath(gamePath.c_str(), PathUse::Write, path))
        return InstanceLock::Unavailable;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return InstanceLock::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? InstanceLock::HeldElsewhere : InstanceLock::Unavailable;
    }
    heldLocks[name] = fd;
    return InstanceLock::Acquired;
}

void releaseInstanceLock(const char* name) {
    if (!name)
        return;
    std::lock_guard<std::mutex> hold(locksMutex);
    const auto found = heldLocks.find(name);
    if (found == heldLocks.end())
        return;
    ::flock(found->second, LOCK_UN);
    ::close(found->second);
    heldLocks.erase(found);
}

} // namespace sys
