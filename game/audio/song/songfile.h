// songFile: the header and the pattern entries of an interactive song (".dsf"). The entries in
// file order form the song: conditions are the runs ended by an entry with the condition-end
// flag, parts within them the runs ended by the part-end flag, and a pattern is one entry. The
// audio of every pattern is CD-ROM XA sound groups, 16 to a 2048-byte sector, read by the music
// engine itself.
//
// Needs only the C++ library: the game and the song tool compile it alike.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Entry flags.
constexpr uint8_t kSongPartEnd = 1;
constexpr uint8_t kSongConditionEnd = 2; // always with kSongPartEnd
constexpr uint8_t kSongLastEntry = 4;
constexpr uint8_t kSongCycle = 8; // kept in memory, may repeat

constexpr int kSongHeaderBytes = 92;
constexpr int kSongEntryBytes = 72;
constexpr int kSongSectorBytes = 2048;
constexpr int kSongGroupBytes = 128;
constexpr int kSongGroupsPerSector = 16;
// The music engine keeps a resume point for each condition.
constexpr int kSongMaxConditions = 8;

struct songEntry {
    // 32 characters on file, and the end of the string.
    char name[33] = {};
    uint32_t sampleRate = 18900;
    uint32_t channels = 2;
    uint32_t bitsPerSample = 16;
    int32_t firstSector = 0;
    uint32_t sectorCount = 0;
    int32_t groupCount = 0;
    uint8_t flags = 0;
    // The music engine's cycle cache of the pattern; never stored.
    void* cache = nullptr;
};

class treeView;

// A pattern by {condition, part, pattern within the part}.
struct songPosition {
    int32_t condition = 0;
    int32_t part = 0;
    int32_t pattern = 0;

    bool operator==(const songPosition& other) const {
        return condition == other.condition && part == other.part && pattern == other.pattern;
    }
};

class songFile {
  public:
    // "Untitled.dsf" without a name.
    explicit songFile(const char* name = nullptr);

    void setName(const char* name);
    const std::string& getName() const { return name; }

    // Reads the header and the entries (with a name, stored first); true on failure, when the
    // song holds no entries. The name is a path as given: no search paths, no descrambling.
    // What is read is checked whole: a file that would lead the engine outside itself or its
    // structure fails as a bad header does.
    bool load(const char* fileName = nullptr);
    // The same from an open file of the given length, from its start.
    bool read(std::FILE* file, int64_t length);
    // Writes the header and the entries over those of the existing file, through a whole copy
    // renamed into place: a failed write leaves the old file. True on failure.
    bool save(const char* fileName = nullptr);

    // The entry at a position, or -1 when the song has none there.
    int32_t indexAt(const songPosition& position) const;
    songEntry* entryAt(const songPosition& position);
    // The position of an entry; condition -1 for an index outside the song.
    songPosition positionOf(int32_t index) const;

    int32_t entryCount() const { return int32_t(entries.size()); }
    int32_t conditionCount() const { return conditions; }
    songEntry& entry(int32_t index) { return entries[size_t(index)]; }
    const songEntry& entry(int32_t index) const { return entries[size_t(index)]; }
    std::vector<songEntry>& getEntries() { return entries; }
    // Counts the conditions of the entries as they are now.
    void countConditions();

    // The author's tree: shown in the view given, rebuilt after every edit. The edits act on the
    // selected item: marks on a pattern, clears on a condition or a part (they clear the end of
    // the one before). setCycle: 0 clears, 1 sets, 2 toggles.
    void setTreeView(treeView* view) { tree = view; }
    void buildTree();
    // Selects a pattern's item; a part's when pattern < 0, a condition's when part < 0.
    bool selectItem(int32_t condition, int32_t part, int32_t pattern);
    void markConditionEnd();
    void markPartEnd();
    void clearConditionEnd();
    void clearPartEnd();
    void setCycle(int mode);
    // New structure for the whole song: parts of b patterns and conditions of a parts first,
    // then parts of d and conditions of c, at most 7 conditions; from the second condition on,
    // every part starts with a Cycle pattern.
    void arrange(int a, int b, int c, int d);

    // The 92-byte header for n entries; the banner text is ours.
    static void makeHeader(uint8_t* header, uint32_t entryCount);
    // One entry in its 72 bytes on file, and back.
    static void packEntry(const songEntry& entry, uint8_t* bytes);
    static songEntry unpackEntry(const uint8_t* bytes);

  private:
    void clear();

    std::string name;
    uint8_t header[kSongHeaderBytes] = {};
    std::vector<songEntry> entries;
    int32_t conditions = 0;
    treeView* tree = nullptr;
};
