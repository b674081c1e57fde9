// The fuzz targets' input as a file the engine can open by name, without touching the disk: one
// memory file per target, emptied and refilled for every input.
#pragma once

#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace oxfuzz {

// The path of the memory file holding the prefix (if any) and the data; empty on failure.
inline std::string memoryFile(const uint8_t* data, size_t size, const char* name,
                              const char* prefix = nullptr, size_t prefixSize = 0) {
    static int fd = -1;
    if (fd < 0)
        fd = memfd_create(name, 0);
    if (fd < 0 || ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0)
        return {};
    if (prefixSize && write(fd, prefix, prefixSize) != ssize_t(prefixSize))
        return {};
    if (size && write(fd, data, size) != ssize_t(size))
        return {};
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace oxfuzz
