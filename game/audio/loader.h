// loader: opens the files that the file-read service reads, from a pack of files when one is
// open and holds the name, otherwise directly. The game opens no pack.
#pragma once

#include "sysfile.h"

#include <cstdint>
#include <vector>

// One file of a pack: where it starts in the pack, and its name.
struct loaderEntry {
    uint32_t offset = 0;
    char name[41] = {};
};

class loader {
  public:
    // A pack's directory entry: a uint32 offset at byte 0, the name from byte 17.
    static constexpr int kEntryBytes = 57;
    static constexpr int kNameAt = 17;

    loader() = default;
    loader(const loader&) = delete;
    loader& operator=(const loader&) = delete;
    ~loader();

    // A file to read: the pack's handle (moved to the entry's offset when seek is set) and the
    // entry, whose offset the caller adds to its own, when the open pack holds the name; else the
    // file opened by name for reading, entry null. kInvalidFile on failure.
    sys::FileHandle openFile(const char* name, const loaderEntry*& entry, bool seek);
    // kInvalidFile: nothing (true). The pack's handle stays open (false). Otherwise closed (false).
    bool closeFile(sys::FileHandle file);
    // Opens a pack in place of the one open; true on failure (a missing or unreadable file, a
    // directory that does not fit in it), when no pack is open afterwards.
    bool openPack(const char* name);
    void closePack();
    // The open pack's entry of that name (case ignored), or null.
    const loaderEntry* find(const char* name) const;
    // Creates or empties a file for reading and writing.
    sys::FileHandle createFile(const char* name);

    sys::FileHandle packHandle() const { return pack; }

  private:
    sys::FileHandle pack = sys::kInvalidFile;
    std::vector<loaderEntry> directory;
};

extern loader theLoader;
