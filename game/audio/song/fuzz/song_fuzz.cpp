// Fuzz target of the song file reader: any bytes either give a song whose entries the engine can
// follow without leaving the file (audio inside it, groups inside their sectors, one to eight
// conditions, the last entry ending the last one) or are refused with no entries.
#include "audio/song/songfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "oxlockstep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    std::vector<uint8_t> image(input, input + size);
    std::FILE* f = fmemopen(image.empty() ? nullptr : image.data(), image.size(), "rb");
    if (!f)
        return 0;
    songFile song;
    const bool failed = song.read(f, int64_t(size));
    std::fclose(f);
    if (failed) {
        if (song.entryCount() != 0 || song.conditionCount() != 0)
            abort();
        return 0;
    }
    if (song.conditionCount() < 1 || song.conditionCount() > kSongMaxConditions ||
        !(song.entry(song.entryCount() - 1).flags & kSongConditionEnd))
        abort();
    for (int32_t i = 0; i < song.entryCount(); ++i) {
        const songEntry& e = song.entry(i);
        const int64_t end = (int64_t(e.firstSector) + e.sectorCount) * kSongSectorBytes;
        if (e.firstSector < 0 || end > int64_t(size) || e.groupCount < 0 ||
            e.groupCount > int64_t(e.sectorCount) * kSongGroupsPerSector)
            abort();
        // Every entry has a position, and the position leads back to it.
        if (song.indexAt(song.positionOf(i)) != i)
            abort();
    }
    return 0;
}
