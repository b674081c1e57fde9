// The sound-effect table's rows, folders and groups (see sfxtable.h).
#include "audio/sfxtable.h"

#include "audio/sfxrows.h"

#include "oxrandom.h"
#include "oxscript.h"
#include "shell/c3dengine.h"
#include "sysatomic.h"
#include "sysfile.h"
#include "syspath.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "oxlockstep.h"

// Holds the playing copy of the sound-effect rows and turns group ids into row numbers. Before
// main runs, buildTable copies the built-in rows and expands the group texts; after that
// resolveSfxId draws members through a bag kept for each group, so a group's sounds take turns.
// The tuning file is read straight into these rows, the quick keys and the global factors, and is
// written back from them in the same grammar. Rows are matched to the file by name, not by number,
// so the file entry of a row must precede its values.
sfxEntry sfxTable[kSfxRows];

float sfxDistanceFactor = 0.5f;
float sfxDopplerFactor = 10.0f;
float sfxRolloffFactor = 10.0f;
float sfxHorizontalScale = 1.0f;
float sfxVerticalScale = 1.0f;
// -1 is an unassigned key: playableRow rejects it, and writeSfxTable, which counts rows from 1,
// finds no match for it.
int32_t sfxQuickKeys[4] = {-1, -1, -1, -1};
oxCRandom sfxRandom;

namespace {

// The members of groups 0x8001..0x8087 in id order; "0" is row 0 only (nothing plays), "S" a
// special id that resolves to nothing here, a trailing "?" a coin flip.
constexpr const char* kGroups[kLastSfxGroup - kFirstSfxGroup + 1] = {
    "1037-1042?",
    "322,324-326",
    "1597-1608",
    "1079-1081?",
    "1107-1109?",
    "1020-1028",
    "1072-1074?",
    "1052-1054?",
    "1094-1096?",
    "1063-1065",
    "1085-1087?",
    "0",
    "0",
    "0",
    "S",
    "S",
    "S",
    "S",
    "0",
    "754,756,758,760,762,764,766,768,770,772",
    "0",
    "1029-1036",
    "1066-1070",
    "1075-1078",
    "1097-1100",
    "1088-1091",
    "1055-1058",
    "1043-1046",
    "790,797",
    "0",
    "0",
    "774,776,778,780,782,784,786",
    "0",
    "0",
    "799,801,803,805,807,809,811,813",
    "0",
    "0",
    "788,790,792,793",
    "0",
    "0",
    "831,833,835,837",
    "0",
    "0",
    "1047-1051",
    "1082-1084",
    "S",
    "S",
    "1059-1062",
    "1101-1106",
    "1071,1071,1071,788,790,792,793",
    "1092,1092,1093,1092,1093,1093,934-941",
    "0",
    "0",
    "0",
    "0",
    "992-997",
    "0",
    "0",
    "998-1009",
    "0",
    "56-61",
    "271-283",
    "151-167",
    "113-115",
    "333-335",
    "121,122",
    "349,350",
    "351,352",
    "353,354",
    "356,357",
    "358,359,407-409",
    "86,87",
    "1580-1596",
    "1488-1503",
    "1504-1518",
    "1519-1534",
    "1535-1546",
    "1547-1552",
    "1553-1557",
    "1558-1564",
    "1565-1569",
    "1570-1579",
    "1110-1124",
    "1125-1132,1132-1139",
    "1140-1151",
    "1152-1159",
    "1160-1167",
    "1168-1175",
    "1176-1180",
    "1181-1184",
    "1185-1188",
    "1189-1206",
    "1207-1222",
    "1223-1238",
    "1239-1250",
    "1251-1254",
    "1255-1260",
    "1261-1264",
    "1265-1267",
    "1268-1271",
    "1413-1428",
    "1429-1445",
    "1446-1455",
    "1456-1466",
    "1467-1470",
    "1471-1476",
    "1477-1479",
    "1480-1482",
    "1483-1487",
    "1346-1357",
    "1358-1371",
    "1372-1385",
    "1386-1390",
    "1391-1395",
    "1396-1398",
    "1399-1404",
    "1405-1410",
    "1411,1412",
    "1272-1288",
    "1289-1302",
    "1303-1316",
    "1317-1326",
    "1327-1331",
    "1332-1336",
    "1337-1340",
    "1341,1342",
    "1343-1345",
    "174-176",
    "177-179",
    "132,133",
    "134,135",
    "136,137",
    "123-125",
    "126-128",
    "129-131",
};
// Ids 0x8001 to 0x8087 make 135 groups. The texts must fill the array, as a missing one would
// leave a null pointer for buildTable to read.
constexpr int kGroupCount = kLastSfxGroup - kFirstSfxGroup + 1;
// The fallback of each coin-flip id: the row-0 groups 0x800c, 0x800d and 0x800e in turn.
constexpr int32_t kFallbackIds[3] = {0x800c, 0x800d, 0x800e};

struct Group {
    std::vector<int32_t> members;
    // 0 means that the group draws without a coin flip.
    int32_t fallback = 0;
};

struct Tables {
    Group groups[kGroupCount];
    // Bit i stands for members[i] and is set while that member is still to be drawn. An empty bag
    // is filled by the next pick. One word for each group limits a group to 32 members.
    uint32_t bags[kGroupCount] = {};
    // Empty unless sfxTableBackup has run; sfxTableRestore tells by the size.
    std::vector<sfxEntry> backup;
    int nameCursor = 0;
};

// The tables are created on first use, so they exist whenever a caller needs them during static
// initialisation.
Tables& tables() {
    static Tables t;
    return t;
}

void buildTable() {
    Tables& t = tables();
    const sfxBuiltInRows& built = sfxBuiltIns();
    for (int i = 0; i < kSfxRows; ++i)
        sfxTable[i] = built.rows[size_t(i)];

    int coinFlips = 0;
    for (int i = 0; i < kGroupCount; ++i) {
        const char* text = kGroups[i];
        Group& g = t.groups[i];
        // Both kinds get row 0 as their one member, which playableRow rejects, so such an id
        // resolves normally and stays silent. This also keeps the letter away from sfxExpandRows.
        if (text[0] == 'S' || text[0] == '0')
            g.members = {0};
        else
            g.members = sfxExpandRows(text);
        // The flips are numbered in table order: 0x8001 gets 0x800c, 0x8004 gets 0x800d, 0x8005
        // gets 0x800e, and 0x8007 starts over with 0x800c.
        if (std::strchr(text, '?'))
            g.fallback = kFallbackIds[coinFlips++ % 3];
    }
}

// Fills the table during static initialisation. It must stay below sfxTable, because objects of
// one file are initialised in the order of their declaration and a later sfxTable could overwrite
// the rows.
[[maybe_unused]] const bool built = (buildTable(), true);

// Null tells the callers that the id is a plain row number or out of range.
Group* groupOf(int32_t id) {
    if (id < kFirstSfxGroup || id > kLastSfxGroup)
        return nullptr;
    return &tables().groups[id - kFirstSfxGroup];
}

} // namespace

// The result points into a buffer of the calling thread and holds until that thread calls again.
// The first "eng" is replaced, be it a folder of its own or the end of "Wav-eng"; a path without
// it, such as folder 0, stays as it is.
const char* sfxFolderPath(int32_t folder, int language) {
    static thread_local std::string path;
    if (folder < 0 || folder >= kSfxFolders)
        return nullptr;
    path = sfxBuiltIns().folders[folder];
    const size_t at = path.find("eng");
    if (at != std::string::npos)
        path.replace(at, 3, folderLanguageWord(language));
    return path.c_str();
}

bool sfxEntryPath(const sfxEntry& entry, char* out, int size) {
    const char* folder = sfxFolderPath(entry.folder, folderLanguage());
    if (!entry.fileName || !folder || !out || size <= 0)
        return false;
    const int n = std::snprintf(out, size_t(size), "%s%s", folder, entry.fileName);
    // snprintf returns the length the whole path needs, so n equal to size already means a cut
    // path. A buffer of 260 takes up to 259 characters.
    return n >= 0 && n < size;
}

// The pointer stays valid, since the member lists do not change after buildTable. A plain row
// gives null and a count of 0.
const int32_t* sfxGroupMembers(int32_t id, int* count) {
    const Group* g = groupOf(id);
    if (count)
        *count = g ? int(g->members.size()) : 0;
    return g ? g->members.data() : nullptr;
}

int32_t sfxGroupFallback(int32_t id) {
    const Group* g = groupOf(id);
    return g ? g->fallback : 0;
}

// Draws without putting back, so the members take turns. The bag belongs to the id, not to the
// array passed in, so an id must come with the same list each time. A result of 0 means that
// nothing plays.
int32_t pickFromGroup(const int32_t* group, int n, int32_t id) {
    if (!group || n <= 0 || n > 32 || id < kFirstSfxGroup || id > kLastSfxGroup)
        return 0;
    uint32_t& bag = tables().bags[id - kFirstSfxGroup];
    // A shift by 32 would be undefined for a 32-bit word, hence the separate case. Four members
    // give binary 1111.
    const uint32_t all = n == 32 ? 0xFFFFFFFFu : (1u << n) - 1u;
    if (bag == 0)
        bag = all;
    for (int tries = 0; tries < 1000; ++tries) {
        // Taking 0.1 off keeps the index in range even for a draw of exactly 1.0: with four
        // members that gives int(3.9) = 3, and 0.5 gives int(1.95) = 1. The last member is thereby
        // slightly less likely.
        const auto i = int(double(sfxRandom.get(1.0f)) * (double(n) - 0.1));
        const uint32_t bit = 1u << i;
        if (!(bag & bit))
            continue;
        bag &= ~bit;
        // The refill leaves out the member just drawn, so it cannot come twice running. If index 2
        // empties a bag of four, the new bag is binary 1011. With a single member this stays 0,
        // and the next call fills it again.
        if (bag == 0)
            bag = all & ~bit;
        return group[i];
    }
    // Reached when a thousand draws missed the remaining bits; the limit keeps an unlucky series
    // from holding up the game.
    return 0;
}

// The coin flip and the draw inside the group take separate random numbers, and the bag of the
// group not chosen is left alone.
int32_t pickFromTwoGroups(const int32_t* groupA, int nA, int32_t idA, const int32_t* groupB, int nB,
                          int32_t idB) {
    if (sfxRandom.get(1.0f) > 0.5f)
        return pickFromGroup(groupA, nA, idA);
    return pickFromGroup(groupB, nB, idB);
}

// Plain rows pass through unchanged. For 0x8001 a flip above 0.5 draws from rows 1037 to 1042;
// otherwise 0x800c is drawn from, which yields row 0 and so silence.
int32_t resolveSfxId(int32_t id) {
    const Group* g = groupOf(id);
    if (!g)
        return id;
    const int n = int(g->members.size());
    if (!g->fallback)
        return pickFromGroup(g->members.data(), n, id);
    int fallbackCount = 0;
    const int32_t* fallback = sfxGroupMembers(g->fallback, &fallbackCount);
    return pickFromTwoGroups(g->members.data(), n, id, fallback, fallbackCount, g->fallback);
}

void resetSfxBags() {
    for (uint32_t& bag : tables().bags)
        bag = 0;
}

// Walks the names: a number sets the place, and -1 goes on from the last one. Row 0 has no name
// and gives null just as the end does, so a walk that stops at null should begin at 1. Past the
// end the place stays put.
const char* getSfxFileName(int n) {
    int& cursor = tables().nameCursor;
    if (n != -1)
        cursor = n;
    if (cursor < 0 || cursor >= kSfxRows) {
        if (cursor < kSfxRows)
            ++cursor;
        return nullptr;
    }
    return sfxTable[cursor++].fileName;
}

// Covers the rows alone; quick keys and the global factors are not part of the backup.
void sfxTableBackup() {
    tables().backup.assign(sfxTable, sfxTable + kSfxRows);
}

void sfxTableDiscardBackup() {
    // Swapping with an empty vector gives the memory back, which clear would not.
    std::vector<sfxEntry>().swap(tables().backup);
}

void sfxTableRestore() {
    const std::vector<sfxEntry>& backup = tables().backup;
    if (backup.size() != size_t(kSfxRows))
        return;
    // The samples are the sound system's: only the values go back.
    for (int i = 0; i < kSfxRows; ++i) {
        soundSample* sample = sfxTable[i].sample;
        sfxTable[i] = backup[size_t(i)];
        sfxTable[i].sample = sample;
    }
}

// ---- the tuning file -------------------------------------------------------------------------

namespace {

// The ids of the symbol header.
enum : int {
    // The reader compares with these numbers and the writer emits them, so they must agree with
    // the symbol file that is loaded.
    kSymRows = 0,
    kSymRow = 1,
    kSymFile = 2,
    kSymVolume = 3,
    kSymMaxDistance = 4,
    kSymMinDistance = 5,
    kSymQuickKey = 6,
    kSymGlobals = 7,
    kSymHorizontalScale = 8,
    kSymVerticalScale = 9,
    kSymDoppler = 10,
    kSymRolloff = 11,
    kSymDistanceFactor = 12,
};

// "(" value ")" with a value of the given kind; the value is taken before the ")" is read.
bool readNumber(oxCScript* script, float& value, int* whole = nullptr) {
    if (script->readTokenType() != oxTOKEN_OPEN || script->readTokenType() != oxTOKEN_NUMBER)
        return false;
    value = script->readFloat();
    if (whole)
        *whole = script->readInt();
    return script->readTokenType() == oxTOKEN_CLOSE;
}

// Expects "(" text ")" and copies the text before the next token is read.
bool readText(oxCScript* script, std::string& value) {
    if (script->readTokenType() != oxTOKEN_OPEN || script->readTokenType() != oxTOKEN_STRING)
        return false;
    value = script->readString();
    return script->readTokenType() == oxTOKEN_CLOSE;
}

// A number from the file replaces a value only when it is finite (and, for a distance, not
// negative).
void take(float& target, float value, bool distance) {
    // Infinities and NaN leave the old value standing, and so does a distance of -1; a negative
    // volume is let through.
    if (std::isfinite(value) && (!distance || value >= 0.0f))
        target = value;
}

} // namespace

// Values go to the row named by the latest file entry. Before one is found, or when its name is
// unknown, they are still parsed but dropped, so an entry for a sound the table lacks does not end
// the reading. What was set before a syntax error stays set.
bool readSfxRow(oxCScript* script) {
    if (script->readTokenType() != oxTOKEN_OPEN)
        return false;
    sfxEntry* row = nullptr;
    int rowNumber = -1;
    for (;;) {
        const oxTokenType token = script->readTokenType();
        if (token == oxTOKEN_CLOSE)
            return true;
        if (token != oxTOKEN_SYMBOL)
            return false;
        float value = 0.0f;
        int whole = 0;
        const int symbol = script->readSymbol();
        switch (symbol) {
        case kSymFile: {
            std::string name;
            if (!readText(script, name))
                return false;
            rowNumber = findSfxRow(name.c_str());
            // findSfxRow gives -1 for an unknown name, which also cancels the row of an earlier
            // file entry.
            row = rowNumber > 0 ? &sfxTable[rowNumber] : nullptr;
            break;
        }
        case kSymVolume:
        case kSymMaxDistance:
        case kSymMinDistance: {
            if (!readNumber(script, value))
                return false;
            // A member pointer picks the field, so the three symbols share one parse and one
            // check; the flag given to take below turns on the test for negative values for both
            // distances.
            float sfxEntry::*field = symbol == kSymVolume        ? &sfxEntry::volume
                                     : symbol == kSymMaxDistance ? &sfxEntry::maxDistance
                                                                 : &sfxEntry::minDistance;
            if (row)
                take(row->*field, value, symbol != kSymVolume);
            break;
        }
        case kSymQuickKey:
            if (!readNumber(script, value, &whole))
                return false;
            // A later row that names the same slot replaces the earlier one, and slots the file
            // does not mention keep their row.
            if (row && whole >= 0 && whole < 4)
                sfxQuickKeys[whole] = rowNumber;
            break;
        default:
            // Nothing is read for another symbol.
            break;
        }
    }
}

bool readSfxRows(oxCScript* script) {
    if (script->readTokenType() != oxTOKEN_OPEN)
        return false;
    for (;;) {
        const oxTokenType token = script->readTokenType();
        if (token == oxTOKEN_CLOSE)
            return true;
        if (token != oxTOKEN_SYMBOL)
            return false;
        // Another symbol is passed over by itself; if a bracket follows it, the next turn of the
        // loop returns false.
        if (script->readSymbol() == kSymRow && !readSfxRow(script))
            return false;
    }
}

bool readSfxGlobals(oxCScript* script) {
    if (script->readTokenType() != oxTOKEN_OPEN)
        return false;
    for (;;) {
        const oxTokenType token = script->readTokenType();
        if (token == oxTOKEN_CLOSE)
            return true;
        if (token != oxTOKEN_SYMBOL)
            return false;
        float* target = nullptr;
        switch (script->readSymbol()) {
        case kSymHorizontalScale:
            target = &sfxHorizontalScale;
            break;
        case kSymVerticalScale:
            target = &sfxVerticalScale;
            break;
        case kSymDoppler:
            target = &sfxDopplerFactor;
            break;
        case kSymRolloff:
            target = &sfxRolloffFactor;
            break;
        case kSymDistanceFactor:
            target = &sfxDistanceFactor;
            break;
        default:
            // Goes on with the next token of the outer loop, as there is no target to read a value
            // for.
            continue;
        }
        float value = 0.0f;
        if (!readNumber(script, value))
            return false;
        take(*target, value, false);
    }
}

// Does more than check: the values take effect while the file is read, so a false result can leave
// the table partly changed. Top-level symbols other than the two handled here are passed over.
bool checkSfxTable(oxCScript* script) {
    for (;;) {
        const oxTokenType token = script->readTokenType();
        if (token == oxTOKEN_END)
            return true;
        if (token != oxTOKEN_SYMBOL)
            return false;
        const int symbol = script->readSymbol();
        if (symbol == kSymRows && !readSfxRows(script))
            return false;
        if (symbol == kSymGlobals && !readSfxGlobals(script))
            return false;
    }
}

bool loadSfxTable() {
    sys::registerWritable(kSfxTableFile);
    // The symbols must be loaded before the script is read, since readSymbol yields their ids.
    if (!oxCScript::loadSymbols(kSfxSymbolFile, kSfxSymbolPrefix, kSfxSymbolVersion))
        return false;
    oxCScript script; // unloads the symbols when it goes
    return script.openRead(kSfxTableFile, true) && checkSfxTable(&script);
}

// Writes what checkSfxTable reads. The file entry comes first in a row because the reader needs it
// to know where the values belong. The first failed write stops the rest through ok.
bool writeSfxTable(oxCScript* script) {
    bool ok = script->writeSymbol(kSymRows) && script->writeBegin();
    for (int row = 1; ok && row < kSfxRows; ++row) {
        const sfxEntry& e = sfxTable[row];
        if (!e.fileName)
            continue;
        ok = script->writeSymbol(kSymRow) && script->writeBegin() &&
             script->writeSymbolWithString(kSymFile, e.fileName) &&
             script->writeSymbolWithFloat(kSymVolume, e.volume, 10) &&
             script->writeSymbolWithFloat(kSymMaxDistance, e.maxDistance, 10) &&
             script->writeSymbolWithFloat(kSymMinDistance, e.minDistance, 10);
        // The keys are stored with the row they play, and a row on two keys gets two entries.
        for (int slot = 0; ok && slot < 4; ++slot)
            if (sfxQuickKeys[slot] == row)
                ok = script->writeSymbolWithInt(kSymQuickKey, slot);
        ok = ok && script->writeEnd();
    }
    // The first writeEnd closes the list of rows before the globals begin.
    return ok && script->writeEnd() && script->writeSymbol(kSymGlobals) && script->writeBegin() &&
           script->writeSymbolWithFloat(kSymHorizontalScale, sfxHorizontalScale, 10) &&
           script->writeSymbolWithFloat(kSymVerticalScale, sfxVerticalScale, 10) &&
           script->writeSymbolWithFloat(kSymDoppler, sfxDopplerFactor, 10) &&
           script->writeSymbolWithFloat(kSymRolloff, sfxRolloffFactor, 10) &&
           script->writeSymbolWithFloat(kSymDistanceFactor, sfxDistanceFactor, 10) &&
           script->writeEnd();
}

bool saveSfxTable() {
    sys::registerWritable(kSfxTableFile);
    if (!oxCScript::loadSymbols(kSfxSymbolFile, kSfxSymbolPrefix, kSfxSymbolVersion))
        return false;
    std::string target;
    if (!sys::mapPath(kSfxTableFile, sys::PathUse::Write, target))
        return false;
    // Written whole beside the file, then renamed over it in one step.
    const std::string temporary = target + ".new";
    bool ok = false;
    {
        oxCScript script; // unloads the symbols when it goes
        ok = script.openWrite(temporary.c_str(), false) && writeSfxTable(&script);
        // Closed before the rename, so that the file is complete and no longer open when it takes
        // the place of the old one.
        script.close();
    }
    // Reached with ok false after a failed write, in which case the old file is left untouched and
    // the unfinished one is removed.
    ok = ok && sys::replaceFile(temporary.c_str(), kSfxTableFile);
    if (!ok)
        sys::deleteFile(temporary.c_str());
    return ok;
}

// Compares names without their folders, so among rows with the same name the lowest number is
// found. A null name ends the loop at once and gives -1.
int findSfxRow(const char* fileName) {
    for (int row = 1; row < kSfxRows && fileName; ++row)
        if (sfxTable[row].fileName && sys::sameNameIgnoringCase(sfxTable[row].fileName, fileName))
            return row;
    return -1;
}
