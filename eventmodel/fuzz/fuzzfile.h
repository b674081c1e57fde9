// A file of the fuzz targets' own, named after the process so that parallel runs never share
// one, removed when the process ends: the readers under test take file names.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

class FuzzFile {
  public:
    explicit FuzzFile(const char* stem)
        : name_(std::string(stem) + "_" + std::to_string(getpid())) {}
    ~FuzzFile() { std::remove(name_.c_str()); }
    FuzzFile(const FuzzFile&) = delete;
    FuzzFile& operator=(const FuzzFile&) = delete;

    const char* name() const { return name_.c_str(); }
    // Replaces the file's bytes; false when it cannot be written.
    bool write(const void* data, size_t size) const {
        FILE* f = std::fopen(name_.c_str(), "wb");
        if (!f)
            return false;
        const bool whole = std::fwrite(data, 1, size, f) == size;
        return std::fclose(f) == 0 && whole;
    }

  private:
    std::string name_;
};
