// The high-score table: the defaults from the level list, the file's reader (outside data: it
// stops at the first token that does not fit and keeps what it read) and its writer.
#include "players/hiscores.h"

#include "shell/jx.h"
#include "shell/levellist.h"
#include "shell/textstrings.h"
#include "shell/trace.h"
#include "sysatomic.h"
#include "sysfile.h"
#include "syspath.h"

#include <string>

#include "oxlockstep.h"

namespace {

// The level list's campaign missions: the levels made for one player.
bool isMission(const levelData& level) {
    return level.maxPlayers == 1;
}

// The values of one entry while it is read. Only the name starts again with every entry: an
// entry that leaves out another field takes the previous entry's.
struct Working {
    int32_t id = -1;
    int32_t score = 0;
    char name[hiscoreEntry::kNameSize] = "ANON";
    char text[hiscoreEntry::kTextSize] = "";
    int32_t stats[3] = {};
};

bool readNumber(oxCScript* s, int32_t& value) {
    if (s->readTokenType() != oxTOKEN_OPEN || s->readTokenType() != oxTOKEN_NUMBER)
        return false;
    value = s->readInt();
    return s->readTokenType() == oxTOKEN_CLOSE;
}

bool readText(oxCScript* s, char* out, size_t size) {
    if (s->readTokenType() != oxTOKEN_OPEN || s->readTokenType() != oxTOKEN_STRING)
        return false;
    copyText(out, s->readString(), size);
    return s->readTokenType() == oxTOKEN_CLOSE;
}

bool readStat(oxCScript* s, int32_t* stats) {
    if (s->readTokenType() != oxTOKEN_OPEN || s->readTokenType() != oxTOKEN_NUMBER)
        return false;
    const int32_t k = s->readInt();
    if (s->readTokenType() != oxTOKEN_NUMBER)
        return false;
    if (k >= 1 && k <= 3)
        stats[k - 1] = s->readInt();
    return s->readTokenType() == oxTOKEN_CLOSE;
}

// One field of an entry; false on a malformed bracket or value.
bool readField(oxCScript* s, int id, Working& w) {
    switch (id) {
    case QHSC_LEVEL:
        return readNumber(s, w.id);
    case QHSC_SCORE:
        return readNumber(s, w.score);
    case QHSC_TEXT:
        return readText(s, w.text, sizeof w.text);
    case QHSC_NAME:
        return readText(s, w.name, sizeof w.name);
    case QHSC_STAT:
        return readStat(s, w.stats);
    default:
        return s->stepOverParameterList();
    }
}

bool loadTableSymbols() {
    return oxCScript::loadSymbols(QHSC_SYMBOL_FILE, QHSC_SYMBOL_PREFIX, QHSC_SYMBOL_VERSION);
}

// The text form has no escapes for a double quote, a line feed or the byte 255, and refuses to
// write them: a name or title holding one would make every later save fail. They become an
// apostrophe, a space and a question mark.
void copyWritable(char* to, const char* from, size_t size) {
    copyText(to, from ? from : "", size);
    for (char* c = to; *c; ++c) {
        if (*c == '"')
            *c = '\'';
        else if (*c == '\n')
            *c = ' ';
        else if (static_cast<unsigned char>(*c) == 0xFF)
            *c = '?';
    }
}

} // namespace

void hiscoreEntry::setName(const char* value) {
    copyWritable(name, value, sizeof name);
}

void hiscoreEntry::setText(const char* value) {
    copyWritable(text, value, sizeof text);
}

void hiscoreEntry::setStat(int k, int32_t value) {
    if (k >= 1 && k <= 3)
        stats[k - 1] = value > kMaxStat ? 0 : value;
}

hiscoreTable::hiscoreTable() = default;
hiscoreTable::~hiscoreTable() = default;

void hiscoreTable::clear() {
    entries.clear();
}

void hiscoreTable::appendEmpty() {
    entries.push_back(std::make_unique<hiscoreEntry>());
}

hiscoreEntry* hiscoreTable::entryAt(int32_t index) const {
    return index >= 0 && index < getCount() && index < kMaxEntries ? entries[size_t(index)].get()
                                                                   : nullptr;
}

hiscoreEntry* hiscoreTable::findByLevel(int32_t levelId) const {
    for (int32_t i = 0; i < getCount() && i < kMaxEntries; ++i) {
        if (entries[size_t(i)]->getId() == levelId)
            return entries[size_t(i)].get();
    }
    return nullptr;
}

void hiscoreTable::setDefaults() {
    clear();
    int32_t score = 1000;
    const oxCList<levelData*>& levels = theJx.levels;
    for (int i = 0; i < levels.count && i < kMaxEntries; ++i) {
        const levelData* level = levels[i];
        if (!level || !level->valid || !isMission(*level))
            continue;
        appendEmpty();
        submit(getCount() - 1, score, "KEM", level->title ? level->title : "", 10, 10, 10,
               level->levelNumber, false);
        score += 1000;
    }
}

bool hiscoreTable::submit(int32_t index, int32_t score, const char* name, const char* text,
                          int32_t stat1, int32_t stat2, int32_t stat3, int32_t levelId,
                          bool saveNow) {
    const hiscoreEntry* old = entryAt(index);
    if (!old || old->getScore() >= score)
        return false;
    auto entry = std::make_unique<hiscoreEntry>();
    entry->setScore(score);
    entry->setName(name);
    entry->setText(text);
    entry->setStat(1, stat1);
    entry->setStat(2, stat2);
    entry->setStat(3, stat3);
    entry->setId(levelId);
    entries[size_t(index)] = std::move(entry);
    if (saveNow)
        save();
    return true;
}

bool hiscoreTable::readScript(oxCScript* s) {
    if (s->readTokenType() != oxTOKEN_SYMBOL || s->readSymbol() != QHSC_TABLE ||
        s->readTokenType() != oxTOKEN_OPEN)
        return false;
    Working w;
    bool inEntry = false;
    for (;;) {
        const oxTokenType token = s->readTokenType();
        if (token == oxTOKEN_CLOSE) {
            if (!inEntry)
                return true;
            inEntry = false;
            if (getCount() < kMaxEntries) {
                appendEmpty();
                hiscoreEntry& e = *entries.back();
                e.setName(w.name);
                e.setId(w.id);
                e.setText(w.text);
                for (int k = 1; k <= 3; ++k)
                    e.setStat(k, w.stats[k - 1]);
                e.setScore(w.score);
            }
            continue;
        }
        // The end of the data or any other token ends the table; what was read stays.
        if (token != oxTOKEN_SYMBOL)
            return true;
        const int id = s->readSymbol();
        if (id == QHSC_ENTRY) {
            if (inEntry) {
                trace("Error in HISCORE script");
                return false;
            }
            if (s->readTokenType() != oxTOKEN_OPEN)
                return false;
            inEntry = true;
            copyText(w.name, "ANON", sizeof w.name);
            continue;
        }
        if (!inEntry ? !s->stepOverParameterList() : !readField(s, id, w))
            return false;
    }
}

bool hiscoreTable::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(QHSC_TABLE) && s->writeBegin();
    for (const auto& e : entries) {
        ok = ok && s->writeSymbol(QHSC_ENTRY) && s->writeBegin();
        ok = ok && s->writeSymbolWithInt(QHSC_LEVEL, e->getId());
        ok = ok && s->writeSymbolWithString(QHSC_TEXT, e->getText());
        ok = ok && s->writeSymbolWithInt(QHSC_SCORE, e->getScore());
        ok = ok && s->writeSymbolWithString(QHSC_NAME, e->getName());
        for (int k = 1; k <= 3; ++k) {
            ok = ok && s->writeSymbol(QHSC_STAT) && s->writeBeginList() && s->writeInt(k) &&
                 s->writeInt(e->getStat(k));
            ok = s->writeEnd() && ok;
        }
        ok = s->writeEnd() && ok;
    }
    return s->writeEnd() && ok;
}

bool hiscoreTable::load() {
    setDefaults();
    bool read = false;
    {
        oxCScript script; // unloads the table's symbols when it goes
        if (!script.openRead(QHSC_FILE, true))
            return false;
        clear();
        read = loadTableSymbols() && readScript(&script);
    }
    // The rest of the game reads with the engine's symbols.
    loadEngineSymbols();
    return read;
}

bool hiscoreTable::save() {
    std::string target;
    if (!sys::mapPath(QHSC_FILE, sys::PathUse::Write, target))
        return false;
    // Written whole beside the file, then renamed over it in one step.
    const std::string temporary = target + ".new";
    bool ok = false;
    {
        oxCScript script;
        ok = loadTableSymbols() && script.openWrite(temporary.c_str(), false) &&
             writeScript(&script);
        script.close();
    }
    ok = ok && sys::replaceFile(temporary.c_str(), QHSC_FILE);
    if (!ok)
        sys::deleteFile(temporary.c_str());
    loadEngineSymbols();
    return ok;
}
