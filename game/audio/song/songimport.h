// The song import: a Sound Designer II sound file in MacBinary form (big-endian 16-bit stereo
// frames in the data fork; the regions in the resource fork's "ddRL" resource) becomes a song
// whose patterns are the regions, encoded as 4-bit stereo XA sound groups.
//
// A "ddRL" resource holds a big-endian 16-bit region count, then per region 40 bytes: the name
// (32 bytes, zero-padded) and the big-endian 32-bit first and last frame (the last one not
// included).
#pragma once

#include "audio/song/songfile.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct songRegion {
    std::string name;
    uint32_t first = 0;
    uint32_t last = 0;
};

// What the import tells as it goes; every member may be null.
struct songImportProgress {
    // A region starts: its groups, its number.
    void (*regionStarted)(void* user, int groups, int region) = nullptr;
    // A chunk was encoded: the region's groups done so far.
    void (*chunkDone)(void* user, int groupsDone) = nullptr;
    // The verbose log's lines.
    void (*log)(void* user, const char* text) = nullptr;
    void* user = nullptr;
};

// The source as far as the import reads it. parseSoundDesigner checks the MacBinary header, the
// fork lengths, the resource map and every region against the data fork; false with `error` set.
struct soundDesignerSource {
    uint32_t dataLength = 0;
    uint32_t resourceLength = 0;
    std::vector<songRegion> regions;
};
bool parseSoundDesigner(const std::vector<uint8_t>& file, soundDesignerSource& out,
                        std::string& error, bool verbose = false,
                        const songImportProgress* progress = nullptr);

// A Sound Designer II source in MacBinary form of interleaved stereo frames, with a "STR "
// resource naming it and, when there are regions, their "ddRL" list: what the song tool writes
// for the import.
std::vector<uint8_t> soundDesignerImage(const std::vector<int16_t>& stereo,
                                        const std::vector<songRegion>& regions, const char* title);

// The whole import; false with `error` set, when nothing is written. Without regions the song
// has one pattern "All" of the whole sound.
bool importSong(const char* sourceName, const char* songName, bool verbose,
                const songImportProgress* progress, std::string& error);

// The 92-byte header and the entries at the file's start, then zero bytes to the next sector.
// False when a write fails.
bool writeSongHeader(std::FILE* file, const songEntry* entries, int count);

// Encodes one region of the source (MacBinary, data fork from byte 128) at the song file's
// position, which must be on a sector boundary, and fills its entry. False when a read or a
// write fails.
bool encodeRegion(std::FILE* source, std::FILE* song, const songRegion& region, int code,
                  songEntry& entry, const songImportProgress* progress = nullptr);
