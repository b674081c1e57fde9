// The fuzz targets' input as a file the engine can open by name, without touching the disk:
// memory files, emptied and refilled for every input.
#pragma once

#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace oxfuzz {

// One memory file, kept for the life of the process.
class MemoryFile {
  public:
    explicit MemoryFile(const char* name) : fd(memfd_create(name, 0)) {}
    ~MemoryFile() {
        if (fd >= 0)
            close(fd);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // The path that opens it ("" when it could not be made).
    std::string path() const {
        return fd < 0 ? std::string() : "/proc/self/fd/" + std::to_string(fd);
    }
    // Replaces its bytes with the prefix (if any) and the data; false on failure.
    bool write(const void* data, size_t size, const void* prefix = nullptr,
               size_t prefixSize = 0) const {
        if (fd < 0 || ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0)
            return false;
        if (prefixSize && ::write(fd, prefix, prefixSize) != ssize_t(prefixSize))
            return false;
        return !size || ::write(fd, data, size) == ssize_t(size);
    }

  private:
    int fd;
};

// The path of the target's memory file holding the prefix (if any) and the data; empty on
// failure.
inline std::string memoryFile(const uint8_t* data, size_t size, const char* name,
                              const char* prefix = nullptr, size_t prefixSize = 0) {
    static MemoryFile file(name);
    return file.write(data, size, prefix, prefixSize) ? file.path() : std::string();
}

} // namespace oxfuzz
