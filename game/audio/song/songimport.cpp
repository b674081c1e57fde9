/*
 * Turns a Mac sound file into a song file, and builds such a source from samples. importSong reads
 * the source whole so that parseSoundDesigner can check its offsets and collect the regions, then
 * reopens it and has encodeRegion stream the frames of one region after another. The song's file
 * position links the steps: writeSongHeader leaves it on a sector boundary, and encodeRegion needs
 * that and ends on one again. The table is written blank to reserve its room, then rewritten with
 * the filled entries. soundDesignerImage and the parser must agree on the layout.
 */
#include "audio/song/songimport.h"

#include "audio/song/xaencode.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "oxlockstep.h"

namespace {

constexpr uint32_t kMacBinaryHeader = 128;
// Groups encoded per pass: 288 × 112 = 32256 frames, so 129024 bytes read and 36864 written at a
// time.
constexpr int kChunkGroups = 288;
constexpr int kFramesPerGroup = 112;
// 32 bytes of name and two 4-byte frame numbers; the parser and soundDesignerImage both step by
// it.
constexpr int kRegionBytes = 40;

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint32_t be24(const uint8_t* p) {
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

uint16_t be16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

// The attribute lets the compiler check the arguments against the format string, as it does for
// printf.
void say(const songImportProgress* progress, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Without a progress object or a log callback nothing is formatted. A longer line is cut to 255
// characters, and the text lives on the stack, so it is valid just during the callback.
void say(const songImportProgress* progress, const char* format, ...) {
    if (!progress || !progress->log)
        return;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    progress->log(progress->user, text);
}

// Appends to `out` without clearing it, so the caller passes an empty vector. A null path counts
// as a file that cannot be opened.
bool readWhole(const char* path, std::vector<uint8_t>& out) {
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return false;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        out.insert(out.end(), chunk, chunk + n);
    // fread returns 0 at the end of the file and on an error alike; ferror tells them apart.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool writeZerosToSector(std::FILE* file) {
    const long at = std::ftell(file);
    if (at < 0)
        return false;
    static const uint8_t zeros[kSongSectorBytes] = {};
    // The outer remainder turns a full sector of padding into none when the position is already on
    // a boundary. With sectors of 2048 bytes, position 308 gets 1740 zeros and position 2048 gets
    // 0.
    const size_t pad = size_t((kSongSectorBytes - at % kSongSectorBytes) % kSongSectorBytes);
    return std::fwrite(zeros, 1, pad, file) == pad;
}

} // namespace

// Walks from the MacBinary header to the resource map, its type list, the reference lists and the
// data, checking each range before reading it. On failure `out` may already hold lengths and some
// regions, so use it after true alone.
bool parseSoundDesigner(const std::vector<uint8_t>& file, soundDesignerSource& out,
                        std::string& error, bool verbose, const songImportProgress* progress) {
    out = {};
    const songImportProgress* log = verbose ? progress : nullptr;
    // The size test comes first because the signature and both length fields lie within the first
    // 128 bytes.
    if (file.size() < kMacBinaryHeader || std::memcmp(file.data() + 65, "Sd2fSd2a", 8) != 0) {
        error = "not a Sound Designer II file in MacBinary form";
        return false;
    }
    out.dataLength = be32(file.data() + 83);
    out.resourceLength = be32(file.data() + 87);
    say(log, "datafork len = %d\n", int(out.dataLength));
    say(log, "rsrcfork len = %d\n", int(out.resourceLength));
    // The data fork is padded to a multiple of 128 bytes: with 300 bytes of data the resource fork
    // starts at 128 + 384 = 512. The 64-bit sums keep lengths near the 32-bit limit from wrapping
    // past the check below.
    const uint64_t resourceAt = kMacBinaryHeader + (uint64_t(out.dataLength) + 127) / 128 * 128;
    if (kMacBinaryHeader + uint64_t(out.dataLength) > file.size() ||
        resourceAt + out.resourceLength > file.size()) {
        error = "the forks' lengths run past the end of the file";
        return false;
    }
    // A frame is two 16-bit samples, so 4 bytes; an incomplete frame at the end is not counted.
    const uint32_t frames = out.dataLength / 4;
    if (out.resourceLength > 0) {
        const uint8_t* fork = file.data() + resourceAt;
        const uint32_t forkLength = out.resourceLength;
        if (forkLength < 16) {
            error = "the resource fork is too short for its header";
            return false;
        }
        const uint32_t dataAt = be32(fork), mapAt = be32(fork + 4), mapLength = be32(fork + 12);
        // 30 bytes are the 28-byte map header and the 2-byte type count, the least that the reads
        // below need.
        if (uint64_t(mapAt) + mapLength > forkLength || mapLength < 30 || dataAt > forkLength) {
            error = "the resource map lies outside the resource fork";
            return false;
        }
        const uint8_t* map = fork + mapAt;
        const uint32_t typesAt = be16(map + 24);
        if (uint64_t(typesAt) + 2 > mapLength) {
            error = "the resource type list lies outside the resource map";
            return false;
        }
        const uint8_t* types = map + typesAt;
        // The file stores the count less one, so 0xFFFF wraps to 0 and means an empty type list.
        const int typeCount = (be16(types) + 1) & 0xFFFF;
        if (uint64_t(typesAt) + 2 + uint64_t(typeCount) * 8 > mapLength) {
            error = "the resource type list runs past the resource map";
            return false;
        }
        for (int t = 0; t < typeCount; ++t) {
            const uint8_t* type = types + 2 + t * 8;
            const bool strings = std::memcmp(type, "STR ", 4) == 0;
            const bool regions = std::memcmp(type, "ddRL", 4) == 0;
            say(log, "%c%c%c%c = %s\n", type[0], type[1], type[2], type[3],
                strings || regions ? "Supported" : "Skipped");
            if (!strings && !regions)
                continue;
            const int count = be16(type + 4) + 1;
            // A reference list's offset counts from the start of the type list, not of the map,
            // hence the added typesAt.
            const uint32_t refsAt = typesAt + be16(type + 6);
            if (uint64_t(refsAt) + uint64_t(count) * 12 > mapLength) {
                error = "a resource reference list runs past the resource map";
                return false;
            }
            for (int r = 0; r < count; ++r) {
                const uint8_t* ref = map + refsAt + r * 12;
                const uint64_t at = uint64_t(dataAt) + be24(ref + 5);
                // The order matters: the first half proves that the 4-byte length can be read
                // before the second half reads it.
                if (at + 4 > forkLength || at + 4 + be32(fork + at) > forkLength) {
                    error = "a resource's data lies outside the resource fork";
                    return false;
                }
                const uint8_t* data = fork + at + 4;
                const uint32_t length = be32(fork + at);
                if (strings) {
                    // The text is a Pascal string, its length in the first byte. That length is
                    // limited to the bytes the resource has after it, and an empty resource gives
                    // an empty string.
                    std::string value(reinterpret_cast<const char*>(data) + (length ? 1 : 0),
                                      length ? std::min<uint32_t>(data[0], length - 1) : 0);
                    say(log, "%4d %s=%s\n", int(int16_t(be16(ref))), value.c_str(),
                        "not implemented");
                    continue;
                }
                // The length must cover the 2-byte count before the count is read, and then the 40
                // bytes of every region it announces.
                if (length < 2 || 2 + uint64_t(be16(data)) * kRegionBytes > length) {
                    error = "a region list is shorter than its count";
                    return false;
                }
                for (int k = 0; k < be16(data); ++k) {
                    const uint8_t* rec = data + 2 + k * kRegionBytes;
                    songRegion region;
                    // A name of 32 characters fills its field with no zero after it, so the search
                    // for the end stops there.
                    region.name.assign(reinterpret_cast<const char*>(rec),
                                       strnlen(reinterpret_cast<const char*>(rec), 32));
                    region.first = be32(rec + 32);
                    region.last = be32(rec + 36);
                    say(log, "%s (%d-%d)\n", region.name.c_str(), int(region.first),
                        int(region.last));
                    // As `last` is not included, it may equal the frame count, and first == last
                    // is accepted as an empty region.
                    if (region.first > region.last || region.last > frames) {
                        error = "region \"" + region.name + "\" lies outside the sound";
                        return false;
                    }
                    // Regions keep the file's order, and a further "ddRL" resource adds to the
                    // same list.
                    out.regions.push_back(region);
                }
            }
        }
    }
    return true;
}

namespace {

// Writes the lowest `bytes` bytes of `v`, highest first. The vector must already reach to at +
// bytes, as nothing is grown here.
void putBe(std::vector<uint8_t>& b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * (bytes - 1 - i)));
}

} // namespace

// Builds from the inside out: the offsets in the map need the resources' places, and the fork
// header needs the sizes of both. A null title becomes an empty string.
std::vector<uint8_t> soundDesignerImage(const std::vector<int16_t>& stereo,
                                        const std::vector<songRegion>& regions, const char* title) {
    std::vector<uint8_t> data(stereo.size() * 2);
    for (size_t i = 0; i < stereo.size(); ++i)
        putBe(data, 2 * i, uint16_t(stereo[i]), 2);
    // The resources' data, each with its length first: the title, then the region list.
    std::vector<uint8_t> rdata;
    // Returns the offset from the start of the resource data, which is the form a reference
    // stores. The room for the length is made first, then filled in.
    auto addResource = [&rdata](const std::vector<uint8_t>& bytes) {
        const uint32_t at = uint32_t(rdata.size());
        rdata.resize(rdata.size() + 4);
        putBe(rdata, at, uint32_t(bytes.size()), 4);
        rdata.insert(rdata.end(), bytes.begin(), bytes.end());
        return at;
    };
    // A Pascal string has one byte for its length, so the title is cut at 255.
    const std::string name = std::string(title ? title : "").substr(0, 255);
    std::vector<uint8_t> pascal(1 + name.size());
    pascal[0] = uint8_t(name.size());
    std::copy(name.begin(), name.end(), pascal.begin() + 1);
    const uint32_t offsets[2] = {addResource(pascal), 0};
    std::vector<uint8_t> list(2 + regions.size() * kRegionBytes, 0);
    putBe(list, 0, uint32_t(regions.size()), 2);
    for (size_t r = 0; r < regions.size(); ++r) {
        // string::copy writes no closing zero; the list was zero-filled, so shorter names end up
        // padded.
        regions[r].name.copy(reinterpret_cast<char*>(list.data()) + 2 + r * kRegionBytes, 32);
        putBe(list, 2 + r * kRegionBytes + 32, regions[r].first, 4);
        putBe(list, 2 + r * kRegionBytes + 36, regions[r].last, 4);
    }
    const uint32_t listAt = regions.empty() ? 0 : addResource(list);
    // The map: 28 bytes of header, the type list (count - 1, then 8 bytes a type), one
    // reference of 12 bytes for each type.
    const int types = regions.empty() ? 1 : 2;
    // A type takes 8 bytes in the type list and 12 for its one reference: the map has 50 bytes
    // with one type and 70 with two.
    std::vector<uint8_t> map(30 + size_t(types) * 20, 0);
    putBe(map, 24, 28, 2);
    putBe(map, 28, uint32_t(types - 1), 2);
    const char* typeNames[2] = {"STR ", "ddRL"};
    for (int t = 0; t < types; ++t) {
        const size_t at = 30 + size_t(t) * 8;
        std::memcpy(map.data() + at, typeNames[t], 4);
        // Counted from the type list at byte 28 of the map. With two types the references lie at
        // 18 and 30, so at bytes 46 and 58 of the map, and the second ends at 70. The type's own
        // count stays zero, which means one reference.
        const uint32_t refs = 2 + uint32_t(types) * 8 + uint32_t(t) * 12;
        putBe(map, at + 6, refs, 2);
        putBe(map, 28 + refs, uint32_t(128 + t), 2);
        putBe(map, 28 + refs + 5, t == 0 ? offsets[0] : listAt, 3);
    }
    std::vector<uint8_t> fork(16);
    // The fork's header: where the data starts, where the map starts, then the length of each. The
    // data follows these 16 bytes directly.
    putBe(fork, 0, 16, 4);
    putBe(fork, 4, 16 + uint32_t(rdata.size()), 4);
    putBe(fork, 8, uint32_t(rdata.size()), 4);
    putBe(fork, 12, uint32_t(map.size()), 4);
    fork.insert(fork.end(), rdata.begin(), rdata.end());
    fork.insert(fork.end(), map.begin(), map.end());

    // The samples fill whole blocks of 128 bytes; the fork follows at once.
    const size_t forkAt = kMacBinaryHeader + (data.size() + 127) / 128 * 128;
    std::vector<uint8_t> file(forkAt + fork.size(), 0);
    std::memcpy(file.data() + 65, "Sd2fSd2a", 8);
    putBe(file, 83, uint32_t(data.size()), 4);
    putBe(file, 87, uint32_t(fork.size()), 4);
    std::copy(data.begin(), data.end(), file.data() + kMacBinaryHeader);
    std::copy(fork.begin(), fork.end(), file.data() + forkAt);
    return file;
}

// Seeks to the start and leaves the position on the sector boundary after the table, where the
// first region goes. Writing again with the same count covers the same bytes and leaves the audio
// alone.
bool writeSongHeader(std::FILE* file, const songEntry* entries, int count) {
    uint8_t header[kSongHeaderBytes];
    songFile::makeHeader(header, uint32_t(count));
    if (std::fseek(file, 0, SEEK_SET) != 0 ||
        std::fwrite(header, 1, sizeof header, file) != sizeof header)
        return false;
    for (int i = 0; i < count; ++i) {
        uint8_t bytes[kSongEntryBytes];
        songFile::packEntry(entries[i], bytes);
        if (std::fwrite(bytes, 1, sizeof bytes, file) != sizeof bytes)
            return false;
    }
    return writeZerosToSector(file);
}

// Needs first <= last and a range inside the data fork, which parseSoundDesigner has checked. The
// entry's flags stay clear for the caller to set; after a failure the entry is incomplete.
bool encodeRegion(std::FILE* source, std::FILE* song, const songRegion& region, int code,
                  songEntry& entry, const songImportProgress* progress) {
    const long at = std::ftell(song);
    // The entry stores its start as a sector number, which cannot express a place inside a sector.
    if (at < 0 || at % kSongSectorBytes != 0)
        return false;
    entry = {};
    std::snprintf(entry.name, sizeof entry.name, "%s", region.name.c_str());
    entry.firstSector = int32_t(at / kSongSectorBytes);
    if (std::fseek(source, long(kMacBinaryHeader + uint64_t(region.first) * 4), SEEK_SET) != 0)
        return false;
    const uint32_t frames = region.last - region.first;
    const int fullGroups = int(frames / kFramesPerGroup);
    const int remainder = int(frames % kFramesPerGroup);
    // A started group counts as a whole one: 250 frames make 2 full groups and a remainder of 26,
    // so 3 groups. An empty region makes none.
    const int groups = fullGroups + (remainder ? 1 : 0);
    // One pair of channel states serves all encodeGroups calls of a region, so it is declared
    // outside the loop; the next region starts with a new pair.
    cdxaChannel left, right;
    std::vector<int16_t> samples(size_t(kChunkGroups) * kFramesPerGroup * 2);
    std::vector<uint8_t> raw(samples.size() * 2);
    std::vector<uint8_t> out(size_t(kChunkGroups) * 128);
    auto readFrames = [&](int count) {
        const size_t bytes = size_t(count) * 4;
        if (std::fread(raw.data(), 1, bytes, source) != bytes)
            return false;
        // Two samples a frame, put together byte by byte so that the result does not depend on the
        // machine's byte order.
        for (size_t i = 0; i < size_t(count) * 2; ++i)
            samples[i] = int16_t(uint16_t(raw[2 * i] << 8 | raw[2 * i + 1]));
        return true;
    };
    int done = 0;
    while (done < fullGroups) {
        // 700 full groups go through as 288, 288 and 124; the buffers are sized for the largest
        // pass.
        const int chunk = std::min(kChunkGroups, fullGroups - done);
        if (!readFrames(chunk * kFramesPerGroup))
            return false;
        encodeGroups(out.data(), samples.data(), chunk, code, left, right);
        if (std::fwrite(out.data(), 128, size_t(chunk), song) != size_t(chunk))
            return false;
        done += chunk;
        if (progress && progress->chunkDone)
            progress->chunkDone(progress->user, done);
    }
    if (remainder) {
        if (!readFrames(remainder))
            return false;
        // The group is filled up with its last frame.
        for (int f = remainder; f < kFramesPerGroup; ++f) {
            // With 26 frames left, frames 26 to 111 repeat frame 25, left and right separately.
            samples[size_t(2 * f)] = samples[size_t(2 * (remainder - 1))];
            samples[size_t(2 * f + 1)] = samples[size_t(2 * (remainder - 1) + 1)];
        }
        encodeGroups(out.data(), samples.data(), 1, code, left, right);
        if (std::fwrite(out.data(), 128, 1, song) != 1)
            return false;
        if (progress && progress->chunkDone)
            progress->chunkDone(progress->user, groups);
    }
    // Must come before the end is taken, so that the sector count is whole and the next region
    // starts on a boundary.
    if (!writeZerosToSector(song))
        return false;
    const long end = std::ftell(song);
    entry.sampleRate = 18900;
    entry.channels = 2;
    entry.bitsPerSample = 16;
    entry.sectorCount = uint32_t(end / kSongSectorBytes) - uint32_t(entry.firstSector);
    entry.groupCount = groups;
    return true;
}

bool importSong(const char* sourceName, const char* songName, bool verbose,
                const songImportProgress* progress, std::string& error) {
    std::vector<uint8_t> file;
    if (!readWhole(sourceName, file)) {
        error = std::string("cannot read ") + (sourceName ? sourceName : "(no name)");
        return false;
    }
    soundDesignerSource source;
    if (!parseSoundDesigner(file, source, error, verbose, progress))
        return false;
    // From here on there is at least one region, which entries.back() below relies on.
    if (source.regions.empty())
        source.regions.push_back({"All", 0, source.dataLength / 4});
    std::vector<songEntry> entries(source.regions.size());
    // Written aside and renamed into place: a failure leaves no half song behind.
    const std::string temporary = std::string(songName ? songName : "") + ".new";
    std::FILE* song = songName ? std::fopen(temporary.c_str(), "wb") : nullptr;
    if (!song) {
        error = std::string("cannot create ") + (songName ? songName : "(no name)");
        return false;
    }
    std::FILE* in = std::fopen(sourceName, "rb");
    // The entries are still blank; this pass reserves the table's sectors so that the audio starts
    // behind them.
    bool ok = in && writeSongHeader(song, entries.data(), int(entries.size()));
    for (size_t r = 0; ok && r < source.regions.size(); ++r) {
        if (progress && progress->regionStarted) {
            const uint32_t frames = source.regions[r].last - source.regions[r].first;
            // Rounds up as encodeRegion does: 250 frames give 361 / 112 = 3 groups.
            progress->regionStarted(progress->user, int((frames + 111) / 112), int(r));
        }
        ok = encodeRegion(in, song, source.regions[r], 5, entries[r], progress);
    }
    if (ok) {
        // All regions form one part of one condition.
        entries.back().flags = kSongPartEnd | kSongConditionEnd | kSongLastEntry;
        ok = writeSongHeader(song, entries.data(), int(entries.size()));
    }
    if (in)
        std::fclose(in);
    // fclose stands first so that it runs even after a failure; it also reports buffered data that
    // could not be written.
    ok = std::fclose(song) == 0 && ok;
    // The rename is tried just when everything was written, so a song already under that name
    // stays untouched until then.
    if (!ok || std::rename(temporary.c_str(), songName) != 0) {
        std::remove(temporary.c_str());
        error = std::string("cannot write ") + songName;
        return false;
    }
    return true;
}
