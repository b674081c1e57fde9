// Files and directories by game path: open, read, write, seek, length, times, directory
// creation. Every path goes through the mapping of syspath.h. There are no share modes on
// this system; files are never handed to child processes.
#pragma once

#include <cstdint>

namespace sys {

using FileHandle = int;
inline constexpr FileHandle kInvalidFile = -1;

enum class FileAccess { Read, Write, ReadWrite };

enum class FileCreate {
    OpenExisting, // fails when the file does not exist
    CreateAlways, // creates the file, emptying an existing one
    OpenAlways    // opens the file, creating it when missing
};

enum class SeekFrom { Start, Current, End };

enum class FileTimeKind { Creation, LastAccess, LastWrite };

// Date and time in the DOS form: 2-second resolution, years 1980 to 2107.
struct DosDateTime {
    int year = 1980; // 1980..2107
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..58, even
};

// Opens a regular file (never a directory). kInvalidFile on failure.
FileHandle openFile(const char* path, FileAccess access, FileCreate create);
void closeFile(FileHandle file);
// Bytes read (0 at the end), or -1 when the read fails.
int64_t readFile(FileHandle file, void* dst, int64_t count);
// Reads at a file offset without touching the file position, so that two threads may read one
// handle: bytes read (fewer at the end), or -1 when the read fails or the offset is negative.
int64_t readFileAt(FileHandle file, int64_t offset, void* dst, int64_t count);
// Writes all `count` bytes; returns count, or -1 when not all could be written.
int64_t writeFile(FileHandle file, const void* src, int64_t count);
// The new position, or -1 on failure (the position is then unchanged).
int64_t seekFile(FileHandle file, int64_t offset, SeekFrom from);
// The length in bytes, or -1; the file position is not touched.
int64_t fileLength(FileHandle file);
// One of the file's times, in seconds since 1970 (UTC). Files without a recorded creation
// time report the earlier of their last change and last write.
bool fileTime(FileHandle file, FileTimeKind kind, int64_t& secondsUtc);
// The DOS form of a UTC time; false outside 1980..2107.
bool toDosDateTime(int64_t secondsUtc, DosDateTime& out);

// Creates one directory (its parent must exist, except on the user side, whose mirror
// folders are made on demand). False when it exists already or cannot be made.
bool createDirectory(const char* path);
// True when the path names an existing file or directory (user copy or game root).
bool pathExists(const char* path);
// Deletes a file where a write of the path would go (never a directory, never a game-root
// original of a registered file). False when there is none or it cannot be deleted.
bool deleteFile(const char* path);

} // namespace sys
