/*
 * Reads, checks and rewrites the header and entry table of a song file, and translates between an
 * entry's index and its condition, part and pattern. load opens the file and hands it to read,
 * which keeps the entries only when every check has passed; save lays the header that read kept
 * and the current entries over the existing file's bytes. All three answer true on failure. The
 * structure lives in the entries' end flags, so indexAt and positionOf walk the entries from the
 * start, while the condition count is stored.
 */
#include "audio/song/songfile.h"

#include <cstring>

#include "oxlockstep.h"

namespace {

uint32_t getLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void putLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

const char kBanner[] = "Interactive song: XA ADPCM 4-bit stereo, 16 groups in 2048-byte sectors";
static_assert(sizeof kBanner <= 72, "the banner has 72 bytes");

// A stored file's whole contents; false when it cannot be read.
bool readWhole(const char* path, std::vector<uint8_t>& out) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    out.clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        out.insert(out.end(), chunk, chunk + n);
    // fread returns 0 both at the end of the file and on an error, so only ferror tells a whole
    // file from a cut one.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

} // namespace

songFile::songFile(const char* fileName) {
    setName(fileName ? fileName : "Untitled.dsf");
}

void songFile::setName(const char* fileName) {
    name = fileName ? fileName : "";
}

void songFile::clear() {
    entries.clear();
    conditions = 0;
}

bool songFile::load(const char* fileName) {
    if (fileName)
        setName(fileName);
    clear();
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f)
        return true;
    int64_t length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        length = std::ftell(f);
    // read starts at the file's current position, so the seek back must succeed first; the short
    // circuit also keeps it from running without a known length.
    const bool failed = length < 0 || std::fseek(f, 0, SEEK_SET) != 0 || read(f, length);
    std::fclose(f);
    return failed;
}

bool songFile::read(std::FILE* file, int64_t length) {
    clear();
    if (!file || length < kSongHeaderBytes ||
        std::fread(header, 1, kSongHeaderBytes, file) != size_t(kSongHeaderBytes))
        return true;
    if (std::memcmp(header, "KOTA", 4) != 0 || std::memcmp(header + 4, "DSF ", 4) != 0 ||
        getLe32(header + 84) != uint32_t(kSongSectorBytes) ||
        getLe32(header + 88) != uint32_t(kSongGroupsPerSector))
        return true;
    // The table must lie within the file before anything is allocated for it.
    const uint64_t count = getLe32(header + 80);
    if (count == 0 || kSongHeaderBytes + count * kSongEntryBytes > uint64_t(length))
        return true;
    std::vector<uint8_t> table(size_t(count) * kSongEntryBytes);
    if (std::fread(table.data(), 1, table.size(), file) != table.size())
        return true;
    std::vector<songEntry> parsed(static_cast<size_t>(count));
    int32_t ends = 0;
    for (size_t i = 0; i < parsed.size(); ++i) {
        songEntry& e = parsed[i];
        e = unpackEntry(table.data() + i * kSongEntryBytes);
        // Every pattern's audio inside the file, its groups inside its sectors.
        const int64_t end = (int64_t(e.firstSector) + int64_t(e.sectorCount)) * kSongSectorBytes;
        // Sectors count from the start of the file: firstSector 1 with sectorCount 2 ends at byte
        // 6144 and allows at most 32 groups. The 64-bit sums keep large stored values from
        // wrapping past the check.
        if (e.firstSector < 0 || end > length || e.groupCount < 0 ||
            int64_t(e.groupCount) > int64_t(e.sectorCount) * kSongGroupsPerSector)
            return true;
        // A condition's end is also its part's end.
        if ((e.flags & kSongConditionEnd) && !(e.flags & kSongPartEnd))
            return true;
        if (e.flags & kSongConditionEnd)
            ++ends;
    }
    // One to as many conditions as the engine can resume, and nothing after the last one.
    if (ends < 1 || ends > kSongMaxConditions || !(parsed.back().flags & kSongConditionEnd))
        return true;
    // Only a fully checked table reaches the members; each earlier return leaves the song empty
    // because clear ran first.
    entries = std::move(parsed);
    conditions = ends;
    return false;
}

bool songFile::save(const char* fileName) {
    if (fileName)
        setName(fileName);
    std::vector<uint8_t> image;
    if (!readWhole(name.c_str(), image))
        return true;
    const size_t tableEnd = kSongHeaderBytes + entries.size() * kSongEntryBytes;
    if (image.size() < tableEnd)
        image.resize(tableEnd);
    putLe32(header + 80, uint32_t(entries.size()));
    std::memcpy(image.data(), header, kSongHeaderBytes);
    for (size_t i = 0; i < entries.size(); ++i)
        packEntry(entries[i], image.data() + kSongHeaderBytes + i * kSongEntryBytes);
    const std::string temporary = name + ".new";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f)
        return true;
    bool failed = std::fwrite(image.data(), 1, image.size(), f) != image.size();
    // fclose can still report a failed write of buffered data; standing left of the ||, it runs
    // even after a short fwrite.
    failed = std::fclose(f) != 0 || failed;
    if (failed || std::rename(temporary.c_str(), name.c_str()) != 0) {
        std::remove(temporary.c_str());
        return true;
    }
    return false;
}

// Skips whole conditions, then whole parts, then patterns. With entry flags 0, 1, 3, 3, position
// {1, 0, 0} gives 3 and {0, 1, 0} gives 2, while {0, 0, 2} gives -1 because entry 1 ends its part.
int32_t songFile::indexAt(const songPosition& position) const {
    if (position.condition < 0 || position.part < 0 || position.pattern < 0)
        return -1;
    const int32_t n = entryCount();
    int32_t i = 0;
    for (int32_t c = 0; c < position.condition; ++i) {
        if (i >= n)
            return -1;
        if (entries[size_t(i)].flags & kSongConditionEnd)
            ++c;
    }
    for (int32_t p = 0; p < position.part; ++i) {
        // The entry that ends a condition also ends its last part, so stepping over it would enter
        // the next condition.
        if (i >= n || (entries[size_t(i)].flags & kSongConditionEnd))
            return -1;
        if (entries[size_t(i)].flags & kSongPartEnd)
            ++p;
    }
    // The pattern must lie within its part.
    for (int32_t k = 0; k < position.pattern; ++k, ++i)
        if (i >= n || (entries[size_t(i)].flags & kSongPartEnd))
            return -1;
    return i < n ? i : -1;
}

songEntry* songFile::entryAt(const songPosition& position) {
    const int32_t i = indexAt(position);
    return i < 0 ? nullptr : &entries[size_t(i)];
}

songPosition songFile::positionOf(int32_t index) const {
    songPosition at;
    if (index < 0 || index >= entryCount())
        return {-1, 0, 0};
    // Replays the flags of the entries before index: with flags 0, 1, 3, 3, index 3 passes through
    // {0, 0, 1} and {0, 1, 0} to {1, 0, 0}. The condition end is tested first because its entry
    // carries the part-end flag too.
    for (int32_t i = 0; i < index; ++i) {
        const uint8_t flags = entries[size_t(i)].flags;
        if (flags & kSongConditionEnd) {
            ++at.condition;
            at.part = 0;
            at.pattern = 0;
        } else if (flags & kSongPartEnd) {
            ++at.part;
            at.pattern = 0;
        } else {
            ++at.pattern;
        }
    }
    return at;
}

// Needed after flags change through entry or getEntries, since conditionCount returns the stored
// number.
void songFile::countConditions() {
    conditions = 0;
    for (const songEntry& e : entries)
        if (e.flags & kSongConditionEnd)
            ++conditions;
}

void songFile::makeHeader(uint8_t* out, uint32_t entryCount) {
    std::memset(out, 0, kSongHeaderBytes);
    std::memcpy(out, "KOTADSF ", 8);
    std::memcpy(out + 8, kBanner, sizeof kBanner - 1);
    putLe32(out + 80, entryCount);
    putLe32(out + 84, kSongSectorBytes);
    putLe32(out + 88, kSongGroupsPerSector);
}

void songFile::packEntry(const songEntry& e, uint8_t* bytes) {
    // Clearing first gives the bytes that hold no field, such as 44 to 47, a defined zero.
    std::memset(bytes, 0, kSongEntryBytes);
    std::memcpy(bytes, e.name, 32);
    putLe32(bytes + 32, e.sampleRate);
    putLe32(bytes + 36, e.channels);
    putLe32(bytes + 40, e.bitsPerSample);
    putLe32(bytes + 48, uint32_t(e.firstSector));
    putLe32(bytes + 52, e.sectorCount);
    putLe32(bytes + 56, uint32_t(e.groupCount));
    bytes[64] = e.flags;
}

songEntry songFile::unpackEntry(const uint8_t* bytes) {
    songEntry e;
    // The 33rd character keeps its initial zero, so a name that fills all 32 bytes is still
    // terminated.
    std::memcpy(e.name, bytes, 32);
    e.sampleRate = getLe32(bytes + 32);
    e.channels = getLe32(bytes + 36);
    e.bitsPerSample = getLe32(bytes + 40);
    e.firstSector = int32_t(getLe32(bytes + 48));
    e.sectorCount = getLe32(bytes + 52);
    e.groupCount = int32_t(getLe32(bytes + 56));
    e.flags = bytes[64];
    return e;
}
