/*
 * Finds a readable handle for a name, looking first in the open pack and then on disk. openPack
 * reads the whole directory into memory, so find is a linear search that touches no file. Entries
 * share the pack's one handle, so openFile also gives the entry, and closeFile leaves that handle
 * to closePack.
 */
#include "audio/loader.h"

#include "syspath.h"

#include <cstring>

#include "oxlockstep.h"

loader theLoader;

namespace {

uint32_t readLe32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

loader::~loader() {
    closePack();
}

sys::FileHandle loader::openFile(const char* name, const loaderEntry*& entry, bool seek) {
    entry = nullptr;
    if (!name)
        return sys::kInvalidFile;
    if (const loaderEntry* found = find(name)) {
        // The position belongs to the shared pack handle, so a later seek for another entry moves
        // it for both.
        if (seek && sys::seekFile(pack, found->offset, sys::SeekFrom::Start) < 0)
            return sys::kInvalidFile;
        entry = found;
        return pack;
    }
    return sys::openFile(name, sys::FileAccess::Read, sys::FileCreate::OpenExisting);
}

bool loader::closeFile(sys::FileHandle file) {
    if (file == sys::kInvalidFile)
        return true;
    if (file == pack)
        return false;
    sys::closeFile(file);
    return false;
}

bool loader::openPack(const char* name) {
    closePack();
    const sys::FileHandle file =
        name ? sys::openFile(name, sys::FileAccess::Read, sys::FileCreate::OpenExisting)
             : sys::kInvalidFile;
    if (file == sys::kInvalidFile)
        return true;
    unsigned char countBytes[4];
    const int64_t length = sys::fileLength(file);
    if (sys::readFile(file, countBytes, 4) != 4) {
        sys::closeFile(file);
        return true;
    }
    // A count the file cannot hold is refused before anything is allocated for it.
    const uint64_t count = readLe32(countBytes);
    // Two entries need 4 + 2 * 57 = 118 bytes. The product is taken in 64 bits, so no 32-bit count
    // can wrap it.
    if (length < 4 || count * kEntryBytes > uint64_t(length - 4)) {
        sys::closeFile(file);
        return true;
    }
    std::vector<unsigned char> raw(size_t(count) * kEntryBytes);
    if (sys::readFile(file, raw.data(), int64_t(raw.size())) != int64_t(raw.size())) {
        sys::closeFile(file);
        return true;
    }
    directory.resize(size_t(count));
    for (size_t i = 0; i < directory.size(); ++i) {
        const unsigned char* at = raw.data() + i * kEntryBytes;
        directory[i].offset = readLe32(at);
        // The field is 57 - 17 = 40 bytes and need not hold a terminator; index 40 of the array
        // supplies one.
        std::memcpy(directory[i].name, at + kNameAt, kEntryBytes - kNameAt);
        directory[i].name[kEntryBytes - kNameAt] = '\0';
    }
    // Set last: find tests this handle, so a failure above leaves no pack open.
    pack = file;
    return false;
}

void loader::closePack() {
    if (pack != sys::kInvalidFile)
        sys::closeFile(pack);
    pack = sys::kInvalidFile;
    directory.clear();
}

const loaderEntry* loader::find(const char* name) const {
    if (!name || pack == sys::kInvalidFile)
        return nullptr;
    // The whole name must match: a name that only begins another one is not that file.
    for (const loaderEntry& entry : directory)
        if (sys::sameNameIgnoringCase(entry.name, name))
            return &entry;
    return nullptr;
}

sys::FileHandle loader::createFile(const char* name) {
    if (!name)
        return sys::kInvalidFile;
    return sys::openFile(name, sys::FileAccess::ReadWrite, sys::FileCreate::CreateAlways);
}
