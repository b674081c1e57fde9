// oxCFile: the one file class of the engine and of everything that links against it. Finds
// data files through a static list of search paths, opens them in one of five modes, can hold
// a whole file as a memory image, computes the file's CRC-32, formats the file's times,
// searches all paths for a wildcard pattern, and keeps the switch that says whether data files
// are stored scrambled.
#pragma once

#include "oxlist.h"

#include <cstddef>
#include <cstdint>

enum oxFileMode {
    oxFILE_READ = 0,          // read (search paths)
    oxFILE_WRITE = 1,         // write; created, an existing file emptied
    oxFILE_READWRITE = 2,     // read and write; opened, created when missing
    oxFILE_READWRITE_NEW = 3, // read and write; created, an existing file emptied
    oxFILE_MEMORY = 4         // whole file read into memory at open (search paths)
};

enum oxFileTimeMode { oxFILETIME_CREATION = 0, oxFILETIME_ACCESS = 1, oxFILETIME_WRITE = 2 };

class oxCFile {
  public:
    static constexpr int kMaxName = 259;

    oxCFile();
    virtual ~oxCFile();
    // A file object owns its handle and memory image: it is not copied.
    oxCFile(const oxCFile&) = delete;
    oxCFile& operator=(const oxCFile&) = delete;

    // Search paths, tried in the order added after the name alone.
    static void resetPaths();
    static void addPath(const char* dir);
    static int getPathCount();
    static const char* getPath(int index);
    // Tries name alone, then each path + "\" + name, by opening it for reading. out (at
    // least 260 characters) receives the name that opened, or the last one tried.
    static bool getFullPathName(const char* name, char* out);
    static bool createDirectory(const char* dir);

    // One wildcard search at a time over the search paths; the returned text belongs to the
    // search and is overwritten by the next call. findNext answers null once the search is
    // over or closed, until the next findFirst.
    static const char* findFirst(const char* pattern);
    static const char* findNext();
    static void findClose();

    static bool useEncryption() { return use_encryption; }
    static void setEncryption(bool on) { use_encryption = on; }
    // Whether data files are stored scrambled; read and set directly by the hosts.
    static bool use_encryption;

    // Opens the file; an open file is closed first. False for a null name, a name longer than
    // 259 characters, or when no file could be opened (mode 4: or not read whole).
    bool open(const char* name, oxFileMode mode);
    void close();
    bool isOpen() const;
    oxFileMode getMode() const { return mode; }
    const char* getFilename() const { return filename; }

    int read(void* dst, int n);
    int write(const void* src, int n);
    bool writeString(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int getByte();
    bool putByte(unsigned char b);
    int getPos();
    bool setPos(int pos);
    int getLength();
    uint32_t getCRC();
    // Writes e.g. "9:5.4  7 Mar 2001" into out (at least 32 characters).
    bool getTimeString(oxFileTimeMode which, char* out);
    void decryptBuffer();

    // The memory image of mode 4 (null when the file was empty or is not held in memory).
    const unsigned char* getData() const { return data; }
    int getSize() const { return size; }

  private:
    bool openOne(const char* path, oxFileMode mode);

    int handle;
    oxFileMode mode = oxFILE_READ;
    unsigned char* data = nullptr;
    int size = 0;
    int position = 0;
    char filename[kMaxName + 1];
};

// The standard CRC-32 (reflected, polynomial 0xEDB88320) of a buffer, continued from `crc`
// (0 to start). getCRC is this over the whole file.
uint32_t oxCRC32(uint32_t crc, const void* data, size_t length);
