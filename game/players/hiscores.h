// hiscoreTable: the best result of each level, kept in "hiscores.qed" (a token script of the
// keywords of "qhsc_sym.h") and shown by the front end. One instance belongs to the game root.
#pragma once

#include "oxscript.h"

#include <cstdint>
#include <memory>
#include <vector>

// The keyword ids of "qhsc_sym.h" (prefix "qhscID_", version 1).
enum qhscSymbol : int {
    QHSC_TABLE = 0,
    QHSC_ENTRY = 1,
    QHSC_LEVEL = 2,
    QHSC_TEXT = 3,
    QHSC_SCORE = 4,
    QHSC_STAT = 5,
    QHSC_NAME = 6,
};
inline constexpr const char* QHSC_SYMBOL_FILE = "qhsc_sym.h";
inline constexpr const char* QHSC_SYMBOL_PREFIX = "qhscID_";
inline constexpr int QHSC_SYMBOL_VERSION = 1;
inline constexpr const char* QHSC_FILE = "hiscores.qed";

class hiscoreEntry {
  public:
    static constexpr int kNameSize = 32; // 31 characters and the ending zero
    static constexpr int kTextSize = 64; // 63 characters and the ending zero
    static constexpr int32_t kMaxStat = 100;

    int32_t getId() const { return id; }
    int32_t getScore() const { return score; }
    const char* getName() const { return name; }
    const char* getText() const { return text; }
    // k = 1, 2, 3; 0 for another k.
    int32_t getStat(int k) const { return k >= 1 && k <= 3 ? stats[k - 1] : 0; }

    void setId(int32_t value) { id = value; }
    void setScore(int32_t value) { score = value; }
    void setName(const char* value);
    void setText(const char* value);
    // A value above 100 is stored as 0; another k changes nothing.
    void setStat(int k, int32_t value);

  private:
    int32_t id = 0;
    int32_t score = 0;
    char name[kNameSize] = {};
    char text[kTextSize] = {};
    int32_t stats[3] = {};
};

class hiscoreTable final : public oxCScriptedObject {
  public:
    static constexpr int kMaxEntries = 100;

    hiscoreTable();
    ~hiscoreTable();
    hiscoreTable(const hiscoreTable&) = delete;
    hiscoreTable& operator=(const hiscoreTable&) = delete;

    // The defaults, then the file over them: false (defaults kept) when it cannot be read; a
    // reader failure keeps what was read so far.
    bool load();
    // Writes the file whole beside the old one and renames it into place; false when it could
    // not be written (the old file is kept).
    bool save();
    // One entry per campaign mission of the level list, scores 1000, 2000, ... named "KEM".
    void setDefaults();
    // Replaces the entry at index when the score beats it; false when refused.
    bool submit(int32_t index, int32_t score, const char* name, const char* text, int32_t stat1,
                int32_t stat2, int32_t stat3, int32_t levelId, bool saveNow);
    hiscoreEntry* entryAt(int32_t index) const;
    hiscoreEntry* findByLevel(int32_t levelId) const;
    int32_t getCount() const { return int32_t(entries.size()); }
    // Appends an empty entry (the defaults submit to it).
    void appendEmpty();

    bool readScript(oxCScript* script) override;
    bool writeScript(oxCScript* script) override;

  private:
    void clear();
    std::vector<std::unique_ptr<hiscoreEntry>> entries;
};
