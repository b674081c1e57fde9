// Files and directories by game path over POSIX descriptors.
#include "sysfile.h"

#include "syspath.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

// Turns game paths into native ones and works on plain POSIX descriptors, so a handle from
// openFile serves the read, write, seek and time calls until closeFile. The intended use picks the
// mapping: truncating opens map as Write, reads of existing files as Read, and the rest as
// ReadWrite, since old contents may matter. Sequential reads and writes share the descriptor's
// offset with seekFile, while readFileAt leaves it alone.
PathUse useFor(FileAccess access, FileCreate create) {
    if (create == FileCreate::CreateAlways)
        return PathUse::Write;
    if (access == FileAccess::Read && create == FileCreate::OpenExisting)
        return PathUse::Read;
    return PathUse::ReadWrite;
}

} // namespace

FileHandle openFile(const char* path, FileAccess access, FileCreate create) {
    std::string native;
    if (!mapPath(path, useFor(access, create), native))
        return kInvalidFile;
    int flags = O_CLOEXEC;
    switch (access) {
    case FileAccess::Read:
        flags |= O_RDONLY;
        break;
    case FileAccess::Write:
        flags |= O_WRONLY;
        break;
    case FileAccess::ReadWrite:
        flags |= O_RDWR;
        break;
    }
    switch (create) {
    case FileCreate::OpenExisting:
        break;
    case FileCreate::CreateAlways:
        flags |= O_CREAT | O_TRUNC;
        break;
    case FileCreate::OpenAlways:
        // Without O_TRUNC an existing file keeps its contents, and the offset starts at 0.
        flags |= O_CREAT;
        break;
    }
    int fd;
    do {
        fd = ::open(native.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return kInvalidFile;
    struct stat st;
    // A read-only open succeeds on a directory too, so the type is checked here, on the descriptor
    // itself rather than on a path that could have changed since.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return kInvalidFile;
    }
    return fd;
}

void closeFile(FileHandle file) {
    if (file != kInvalidFile)
        ::close(file);
}

int64_t readFile(FileHandle file, void* dst, int64_t count) {
    if (file == kInvalidFile || !dst || count < 0)
        return -1;
    char* p = static_cast<char*>(dst);
    int64_t done = 0;
    // Loops because read may deliver less than asked. With 60 bytes left and count 100, one pass
    // gets 60, the next gets 0, and the result is 60.
    while (done < count) {
        ssize_t n = ::read(file, p + done, size_t(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Bytes already delivered count as a short read; -1 means that nothing was read.
            return done > 0 ? done : -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

int64_t readFileAt(FileHandle file, int64_t offset, void* dst, int64_t count) {
    if (file == kInvalidFile || !dst || count < 0 || offset < 0)
        return -1;
    char* p = static_cast<char*>(dst);
    int64_t done = 0;
    while (done < count) {
        // pread takes its own offset, which must advance with done because the descriptor's
        // position does not move.
        ssize_t n = ::pread(file, p + done, size_t(count - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return done > 0 ? done : -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

int64_t writeFile(FileHandle file, const void* src, int64_t count) {
    if (file == kInvalidFile || !src || count < 0)
        return -1;
    const char* p = static_cast<const char*>(src);
    int64_t done = 0;
    while (done < count) {
        ssize_t n = ::write(file, p + done, size_t(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Unlike readFile, this hides partial progress: if 4096 of 10000 bytes went out before
            // the error, the result is -1, yet those bytes are written and the offset has moved.
            return -1;
        }
        if (n == 0)
            return -1;
        done += n;
    }
    return done;
}

int64_t seekFile(FileHandle file, int64_t offset, SeekFrom from) {
    if (file == kInvalidFile)
        return -1;
    int whence = from == SeekFrom::Start     ? SEEK_SET
                 : from == SeekFrom::Current ? SEEK_CUR
                                             : SEEK_END;
    off_t r = ::lseek(file, off_t(offset), whence);
    return r < 0 ? -1 : int64_t(r);
}

int64_t fileLength(FileHandle file) {
    struct stat st;
    if (file == kInvalidFile || ::fstat(file, &st) != 0)
        return -1;
    return int64_t(st.st_size);
}

bool fileTime(FileHandle file, FileTimeKind kind, int64_t& secondsUtc) {
    if (file == kInvalidFile)
        return false;
    if (kind == FileTimeKind::Creation) {
        struct statx sx;
        // The empty path with AT_EMPTY_PATH makes statx query the descriptor itself.
        if (::statx(file, "", AT_EMPTY_PATH, STATX_BTIME | STATX_CTIME | STATX_MTIME, &sx) == 0) {
            if (sx.stx_mask & STATX_BTIME) {
                secondsUtc = sx.stx_btime.tv_sec;
                return true;
            }
            // Without a recorded birth time, the earlier of the two stamps stands in: a status
            // change at 500 and a last write at 300 give 300.
            secondsUtc = std::min<int64_t>(sx.stx_ctime.tv_sec, sx.stx_mtime.tv_sec);
            return true;
        }
    }
    struct stat st;
    if (::fstat(file, &st) != 0)
        return false;
    switch (kind) {
    case FileTimeKind::Creation:
        // Reached only when statx itself failed; the same estimate is then made from fstat.
        secondsUtc = std::min<int64_t>(st.st_ctime, st.st_mtime);
        break;
    case FileTimeKind::LastAccess:
        secondsUtc = st.st_atime;
        break;
    case FileTimeKind::LastWrite:
        secondsUtc = st.st_mtime;
        break;
    }
    return true;
}

bool toDosDateTime(int64_t secondsUtc, DosDateTime& out) {
    const time_t t = time_t(secondsUtc);
    struct tm tm;
    if (!::gmtime_r(&t, &tm))
        return false;
    const int year = tm.tm_year + 1900;
    // The DOS year field has seven bits counted from 1980, so it ends at 1980 + 127 = 2107. A date
    // outside leaves out untouched.
    if (year < 1980 || year > 2107)
        return false;
    out.year = year;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = (tm.tm_sec / 2) * 2; // leap second 60 becomes 60: keep within the DOS field
    // Second 59 has already become 58; only a leap second, still 60 here, is lowered.
    if (out.second > 58)
        out.second = 58;
    return true;
}

bool createDirectory(const char* path) {
    std::string native;
    if (!mapPath(path, PathUse::Write, native))
        return false;
    // Drops trailing slashes, so "saves//" becomes "saves"; the size test keeps a lone "/" from
    // becoming empty.
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    // An existing directory makes mkdir fail, so the result is false then too.
    return ::mkdir(native.c_str(), 0777) == 0;
}

bool pathExists(const char* path) {
    for (const std::string& p : readCandidates(path)) {
        struct stat st;
        // stat follows links, so a dangling link does not count, while a directory does.
        if (::stat(p.c_str(), &st) == 0)
            return true;
    }
    return false;
}

bool deleteFile(const char* path) {
    std::string native;
    if (!mapPath(path, PathUse::Write, native))
        return false;
    struct stat st;
    // lstat looks at the link itself, so a link to a directory is not refused, and unlink removes
    // the link and not its target.
    if (::lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return ::unlink(native.c_str()) == 0;
}

} // namespace sys
