// The sound-effect table's built-in rows (file names at the edges of every run, folders,
// channels, kinds, distances), the folder paths by language, the groups and their shuffle bags,
// the file-name iterator and the tuning dialog's backup.
#include "audio/sfxtable.h"

#include "oxrandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// The rows sit at the first and last entry of each folder's run and around breaks in the
// numbering. For example hit005 is row 125 and hit009 is row 126, so row numbers can't be worked
// out from file names. Rows 585 to 728 are 144 rows but end at guh145, because one number below
// 066 is skipped.
TEST(sfxTable, RowsHaveTheirFilesAtTheEdgesOfEveryRun) {
    // A name out of place in any run shifts every later row, so the edges catch it.
    const struct {
        int row;
        const char* file;
        int folder;
    } cases[] = {
        {1, "air001.WAV", 0},     {12, "air012.WAV", 0},     {16, "bass01.WAV", 0},
        {56, "det001.WAV", 0},    {64, "Dive01.WAV", 0},     {104, "gun017.WAV", 0},
        {105, "gun018a.WAV", 0},  {107, "gun018c.WAV", 0},   {108, "gun019.WAV", 0},
        {117, "gyro_02.WAV", 0},  {125, "hit005.WAV", 0},    {126, "hit009.WAV", 0},
        {134, "hit018.WAV", 0},   {141, "impact01.wav", 0},  {172, "mg_a1.WAV", 0},
        {194, "mnu001.WAV", 0},   {210, "panic01.wav", 0},   {233, "power002.WAV", 0},
        {244, "power014.WAV", 0}, {271, "rico01.WAV", 0},    {299, "scoutlp.WAV", 0},
        {322, "splash01.WAV", 0}, {345, "weld03.wav", 0},    {346, "com001.wav", 1},
        {584, "com239.wav", 1},   {585, "guh001.wav", 2},    {649, "guh066.wav", 2},
        {728, "guh145.wav", 2},   {729, "gul001.wav", 3},    {875, "gul148.wav", 3},
        {876, "gum001.wav", 4},   {1019, "gum145.wav", 4},   {1020, "bot001.wav", 5},
        {1036, "bot017.wav", 5},  {1037, "exp001.wav", 6},   {1052, "tuf001.wav", 7},
        {1063, "psy001.wav", 8},  {1072, "sni001.wav", 9},   {1079, "spy001.wav", 10},
        {1085, "laz001.wav", 11}, {1094, "pyr001.wav", 12},  {1109, "tec003.wav", 13},
        {1597, "s01.wav", 20},    {1608, "s12.wav", 20},     {1609, "l01a.wav", 20},
        {1610, "L_RAIN.WAV", 0},  {1616, "WATERLAP.WAV", 0},
    };
    for (const auto& c : cases) {
        // Stops the test at a row without a name, and prints the row number so that a shifted run
        // can be traced to where it starts.
        ASSERT_NE(sfxTable[c.row].fileName, nullptr) << c.row;
        EXPECT_STREQ(sfxTable[c.row].fileName, c.file) << c.row;
        EXPECT_EQ(sfxTable[c.row].folder, c.folder) << c.row;
    }
    // Row 0 stands for no sound. Groups list it for silence, so it must keep a null name.
    EXPECT_EQ(sfxTable[0].fileName, nullptr);
}

TEST(sfxTable, HeroBanksHoldTheirFilesNumberedFromOne) {
    // Six first rows followed by the first row after the last bank. The inner loop can therefore
    // use the next entry as its end: bank 0 covers rows 1110 to 1188.
    const int firsts[] = {1110, 1189, 1272, 1346, 1413, 1488, 1597};
    std::set<std::string> prefixes;
    for (int bank = 0; bank < 6; ++bank) {
        for (int row = firsts[bank]; row < firsts[bank + 1]; ++row) {
            const sfxEntry& e = sfxTable[row];
            // The banks take folders 14 to 19 in the order of their rows.
            EXPECT_EQ(e.folder, 14 + bank) << row;
            EXPECT_EQ(e.channel, 9) << row;
            const std::string name = e.fileName;
            char number[16];
            // Numbering restarts in each bank. Row 1189 is the first of bank 1, so 1189 - 1189 + 1
            // gives "001.wav".
            std::snprintf(number, sizeof number, "%03d.wav", row - firsts[bank] + 1);
            // The number and extension are always seven characters, and what precedes them is the
            // bank's prefix. A name must be at least that long for the subtraction to hold.
            EXPECT_EQ(name.substr(name.size() - 7), number) << row;
            prefixes.insert(name.substr(0, name.size() - 7));
        }
    }
    // One stray name from another series would add a seventh prefix, and two banks sharing one
    // would leave five.
    EXPECT_EQ(prefixes.size(), 6u);
}

// The rows are picked where a column changes its value. Rows 210 and 211, for instance, differ
// only in their distances, and rows 284 and 285 mark the end of the rows with kind 6.
TEST(sfxTable, KindsChannelsSpeechAndDistancesFollowTheBlocks) {
    const struct {
        int row, kind, channel, speech;
        float minimum, maximum;
        int category;
    } cases[] = {
        {0, 2, 0, 0, 1.0f, 25.6f, 0},    {1, 2, 0, 0, 3.0f, 32.0f, 0},
        {56, 2, 3, 0, 9.0f, 64.0f, 2},   {137, 2, 4, 0, 9.0f, 64.0f, 2},
        {141, 2, 0, 0, 64.0f, 64.0f, 0}, {151, 2, 5, 0, 3.0f, 32.0f, 2},
        {174, 2, 7, 0, 3.0f, 32.0f, 2},  {179, 2, 8, 0, 3.0f, 32.0f, 2},
        {183, 2, 0, 0, 3.0f, 32.0f, 2},  {194, 2, 11, 0, 3.0f, 32.0f, 0},
        {195, 2, 13, 0, 3.0f, 32.0f, 0}, {200, 2, 14, 0, 3.0f, 32.0f, 0},
        {203, 2, 12, 0, 3.0f, 32.0f, 0}, {210, 2, 0, 0, 64.0f, 64.0f, 1},
        {211, 2, 0, 0, 3.0f, 32.0f, 1},  {212, 2, 11, 0, 3.0f, 32.0f, 0},
        {226, 2, 15, 0, 3.0f, 32.0f, 0}, {227, 2, 16, 0, 3.0f, 32.0f, 0},
        {271, 6, 0, 0, 1.0f, 64.0f, 2},  {284, 6, 0, 0, 1.0f, 64.0f, 2},
        {285, 2, 0, 0, 3.0f, 32.0f, 0},  {316, 2, 11, 0, 3.0f, 32.0f, 0},
        {326, 2, 0, 0, 3.0f, 32.0f, 2},  {346, 1, 1, 1, 3.0f, 32.0f, 0},
        {600, 1, 2, 1, 3.0f, 32.0f, 0},  {1109, 1, 2, 1, 3.0f, 32.0f, 0},
        {1110, 1, 9, 1, 3.0f, 32.0f, 0}, {1609, 1, 10, 1, 3.0f, 32.0f, 0},
        {1610, 2, 0, 0, 3.0f, 32.0f, 0},
    };
    for (const auto& c : cases) {
        const sfxEntry& e = sfxTable[c.row];
        EXPECT_EQ(e.loadKind, c.kind) << c.row;
        EXPECT_EQ(e.channel, c.channel) << c.row;
        EXPECT_EQ(e.speech, c.speech) << c.row;
        EXPECT_FLOAT_EQ(e.minDistance, c.minimum) << c.row;
        EXPECT_FLOAT_EQ(e.maxDistance, c.maximum) << c.row;
        EXPECT_EQ(e.category, c.category) << c.row;
        EXPECT_FLOAT_EQ(e.volume, 1.0f) << c.row;
    }
    // No row uses channel 6.
    for (const sfxEntry& e : sfxTable)
        EXPECT_NE(e.channel, 6);
}

// Folder 0 has no language part. In the others the language picks a three-letter directory, and a
// number outside the known languages, such as 9 or -1, falls back on English. Folder 20 lies under
// another root and carries the language as a suffix instead.
TEST(sfxTable, FoldersFollowTheLanguage) {
    const struct {
        int folder, language;
        const char* path;
    } cases[] = {
        {0, 3, "..\\sfx\\Generic\\wav\\"},
        {1, 0, "..\\sfx\\Generic\\wav\\eng\\computer\\ingame\\"},
        {1, 2, "..\\sfx\\Generic\\wav\\ger\\computer\\ingame\\"},
        {13, 5, "..\\sfx\\Generic\\wav\\pol\\specific\\medium\\technician\\"},
        {13, 9, "..\\sfx\\Generic\\wav\\eng\\specific\\medium\\technician\\"},
        {20, 0, "..\\WorldData\\demo\\Wav-eng\\"},
        {20, 1, "..\\WorldData\\demo\\Wav-fre\\"},
        {20, 5, "..\\WorldData\\demo\\Wav-pol\\"},
        {20, -1, "..\\WorldData\\demo\\Wav-eng\\"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(sfxFolderPath(c.folder, c.language), c.path) << c.folder << " " << c.language;
    const std::string hero = sfxFolderPath(14, 4);
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the path without fixing the hero's own directory.
    EXPECT_EQ(hero.rfind("..\\sfx\\generic\\wav\\ita\\heroes\\", 0), 0u) << hero;
    // Folders run from 0 to 20, and a number on either side of that gives null instead of a path.
    EXPECT_EQ(sfxFolderPath(21, 0), nullptr);
    EXPECT_EQ(sfxFolderPath(-1, 0), nullptr);

    char path[260];
    ASSERT_TRUE(sfxEntryPath(sfxTable[346], path, sizeof path));
    EXPECT_STREQ(path, "..\\sfx\\Generic\\wav\\eng\\computer\\ingame\\com001.wav");
    // The path has 23 characters by the end of "eng\", so 20 bytes can't hold it. The call must
    // fail and not hand back a shortened path.
    EXPECT_FALSE(sfxEntryPath(sfxTable[346], path, 20));
    // Row 0 has a folder but no file name, so there is no path to build.
    EXPECT_FALSE(sfxEntryPath(sfxTable[0], path, sizeof path));
}

// Copies a group's rows so that they can be compared as a whole. An id without a group gives null,
// which becomes an empty vector here.
std::vector<int32_t> members(int32_t id) {
    int n = 0;
    const int32_t* m = sfxGroupMembers(id, &n);
    return m ? std::vector<int32_t>(m, m + n) : std::vector<int32_t>();
}

TEST(sfxGroups, MembersAsListed) {
    EXPECT_EQ(members(0x8002), (std::vector<int32_t>{322, 324, 325, 326}));
    // A row may be listed more than once: 1071 takes three of the seven places.
    EXPECT_EQ(members(0x8032), (std::vector<int32_t>{1071, 1071, 1071, 788, 790, 792, 793}));
    EXPECT_EQ(members(0x8047), (std::vector<int32_t>{358, 359, 407, 408, 409}));
    EXPECT_EQ(members(0x8087), (std::vector<int32_t>{129, 130, 131}));
    // A group holding only row 0 exists but is silent, unlike the ids 0x8000 and 0x8088 below,
    // which have no list.
    EXPECT_EQ(members(0x800c), (std::vector<int32_t>{0}));
    EXPECT_EQ(members(0x800f), (std::vector<int32_t>{0}));
    EXPECT_EQ(members(0x8000), std::vector<int32_t>());
    EXPECT_EQ(members(0x8088), std::vector<int32_t>());
    const struct {
        int32_t id;
        size_t count;
        int32_t first, last;
    } cases[] = {
        {0x8003, 12, 1597, 1608}, {0x803e, 13, 271, 283},   {0x803f, 17, 151, 167},
        {0x8033, 14, 1092, 941},  {0x8049, 17, 1580, 1596}, {0x8054, 16, 1125, 1139},
        {0x807f, 3, 1343, 1345},  {0x8014, 10, 754, 772},
    };
    for (const auto& c : cases) {
        const std::vector<int32_t> m = members(c.id);
        // Must stop here on a mismatch, since front and back need a list that isn't empty.
        ASSERT_EQ(m.size(), c.count) << std::hex << c.id;
        EXPECT_EQ(m.front(), c.first) << std::hex << c.id;
        EXPECT_EQ(m.back(), c.last) << std::hex << c.id;
    }
    // 1132 is listed twice in its group.
    const std::vector<int32_t> twice = members(0x8054);
    // This is why the group has 16 members although rows 1125 to 1139 are only 15.
    EXPECT_EQ(std::count(twice.begin(), twice.end(), 1132), 2);
    // The coin flips fall back on the row-0 groups.
    for (int32_t id : {0x8001, 0x8004, 0x8005, 0x8007, 0x8008, 0x8009, 0x800b}) {
        const int32_t fallback = sfxGroupFallback(id);
        EXPECT_TRUE(fallback >= 0x800c && fallback <= 0x800e) << std::hex << id;
    }
    // Zero means that the group has no fallback.
    EXPECT_EQ(sfxGroupFallback(0x8003), 0);
    // Every member is a row of the table, and no group is larger than a bag.
    for (int32_t id = kFirstSfxGroup; id <= kLastSfxGroup; ++id) {
        const std::vector<int32_t> m = members(id);
        ASSERT_FALSE(m.empty()) << std::hex << id;
        // The same limit makes pickFromGroup refuse a count of 33.
        EXPECT_LE(m.size(), 32u);
        for (int32_t row : m)
            EXPECT_TRUE(row >= 0 && row < kSfxRows) << std::hex << id;
    }
}

TEST(sfxGroups, EveryMemberPlaysOnceBeforeAnyRepeats) {
    resetSfxBags();
    for (unsigned seed : {1u, 99u, 12345u}) {
        sfxRandom.setSeed(int(seed));
        // The previous seed leaves its second bag partly used. Without a reset the next twelve
        // picks would span two bags and could repeat a row.
        resetSfxBags();
        std::set<std::string> heard;
        // Kept after the loop, because the second half of the test needs the twelfth pick.
        int32_t last = 0;
        for (int i = 0; i < 12; ++i) {
            last = resolveSfxId(0x8003);
            ASSERT_TRUE(last >= 1597 && last <= 1608) << last;
            heard.insert(sfxTable[last].fileName);
        }
        EXPECT_EQ(heard.size(), 12u) << seed;
        // The next bag holds every member but the twelfth pick: eleven different ones follow.
        std::set<int32_t> round;
        for (int i = 0; i < 11; ++i)
            round.insert(resolveSfxId(0x8003));
        EXPECT_EQ(round.size(), 11u);
        // Holding back the last pick is what stops a sound from playing twice in a row where one
        // bag ends and the next begins.
        EXPECT_EQ(round.count(last), 0u);
    }
}

TEST(sfxGroups, IdsThatAreNoGroupAreRowsAndEmptyGroupsPlayNothing) {
    EXPECT_EQ(resolveSfxId(322), 322);
    // One past the last group, so it comes back unchanged like a row number. A caller can't take
    // the result as a valid row without checking it.
    EXPECT_EQ(resolveSfxId(0x8088), 0x8088);
    for (int32_t id : {0x800c, 0x800f, 0x8010, 0x802e, 0x8039})
        EXPECT_EQ(resolveSfxId(id), 0) << std::hex << id;
    // A coin-flip id gives one of its rows or nothing, and both happen.
    sfxRandom.setSeed(5);
    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(resolveSfxId(0x8001));
    EXPECT_TRUE(seen.count(0));
    // Silence is one value, so a second one proves that a real row was drawn too.
    EXPECT_GE(seen.size(), 2u);
    for (int32_t row : seen)
        EXPECT_TRUE(row == 0 || (row >= 1037 && row <= 1042)) << row;
    // Bad groups give nothing.
    const int32_t one[] = {5};
    EXPECT_EQ(pickFromGroup(nullptr, 3, 0x8002), 0);
    EXPECT_EQ(pickFromGroup(one, 0, 0x8002), 0);
    // One more than a bag can hold. The count is refused before the list is read, which matters as
    // the array has a single element.
    EXPECT_EQ(pickFromGroup(one, 33, 0x8002), 0);
    EXPECT_EQ(pickFromGroup(one, 1, 0x7000), 0);
    EXPECT_EQ(pickFromGroup(one, 1, 0x8002), 5);
    // A group of one must repeat its only member. Holding back the last pick here would leave
    // nothing to play.
    EXPECT_EQ(pickFromGroup(one, 1, 0x8002), 5);
}

TEST(sfxTable, TheFileNameIteratorWalksTheRows) {
    EXPECT_STREQ(getSfxFileName(1), "air001.WAV");
    // The iterator keeps its position between calls. A row number sets it and -1 moves it on by
    // one, so the order of these calls matters.
    EXPECT_STREQ(getSfxFileName(-1), "air002.WAV");
    EXPECT_EQ(getSfxFileName(0), nullptr);
    // Asking for row 0 gave null but still moved the position there, so the next step lands on row
    // 1.
    EXPECT_STREQ(getSfxFileName(-1), "air001.WAV");
    EXPECT_STREQ(getSfxFileName(1616), "WATERLAP.WAV");
    // Row 1616 is the last. Stepping past it gives null, and so does each further step tried here,
    // with no wrap to the start.
    EXPECT_EQ(getSfxFileName(-1), nullptr);
    EXPECT_EQ(getSfxFileName(-1), nullptr);
    EXPECT_EQ(getSfxFileName(5000), nullptr);
    EXPECT_EQ(getSfxFileName(-7), nullptr);
    // Every row 1..1616 has a name, and every name comes once per folder.
    std::set<std::pair<int, std::string>> names;
    getSfxFileName(1);
    for (int row = 1; row < kSfxRows; ++row)
        names.insert({sfxTable[row].folder, sfxTable[row].fileName});
    // The set drops equal pairs, so a file listed twice in one folder would make it smaller than
    // the number of rows.
    EXPECT_EQ(names.size(), size_t(kSfxRows - 1));
}

TEST(sfxTable, RestoreBringsBackTheValuesButKeepsTheSamples) {
    // The backup must be taken before the edits below, as it is what the restore copies from.
    sfxTableBackup();
    const sfxEntry saved = sfxTable[322];
    sfxTable[322].volume = 0.25f;
    sfxTable[322].maxDistance = 99.0f;
    // Only an address to recognise later. It points at no sample and must not be dereferenced.
    auto* marker = reinterpret_cast<soundSample*>(&sfxTable[1]);
    sfxTable[322].sample = marker;
    sfxTableRestore();
    EXPECT_FLOAT_EQ(sfxTable[322].volume, saved.volume);
    EXPECT_FLOAT_EQ(sfxTable[322].maxDistance, saved.maxDistance);
    EXPECT_EQ(sfxTable[322].sample, marker);
    // The table is shared by all tests in the program, so the false pointer must not stay in it.
    sfxTable[322].sample = nullptr;
}

} // namespace
