// The built-in rows of the sound-effect table (see sfxrows.h).
#include "audio/sfxrows.h"

#include <cstdio>
#include <cstdlib>

#include "oxlockstep.h"

namespace {

// The hero voice banks: folder and file prefix of each (rows 1110..1596 in this order).
struct HeroBank {
    const char* folder;
    const char* prefix;
    // The files are numbered from 001 without gaps, so a bank takes this many rows: the first,
    // with 79, fills rows 1110 to 1188 and the second begins at 1189.
    int files;
};
constexpr HeroBank kHeroBanks[6] = {
    {"marshal", "mar", 79}, {"rook", "rok", 83},   {"vesper", "ves", 74},
    {"quill", "qui", 67},   {"harrow", "har", 75}, {"sable", "sab", 109},
};

// Folders 0..13; "eng" is the language word. The hero banks and the speech follow.
const char* const kFolders[14] = {
    "..\\sfx\\Generic\\wav\\",
    "..\\sfx\\Generic\\wav\\eng\\computer\\ingame\\",
    "..\\sfx\\Generic\\wav\\eng\\generic\\heavy\\game\\",
    "..\\sfx\\Generic\\wav\\eng\\generic\\light\\game\\",
    "..\\sfx\\Generic\\wav\\eng\\generic\\medium\\game\\",
    "..\\sfx\\Generic\\wav\\eng\\specific\\heavy\\const\\",
    "..\\sfx\\Generic\\wav\\eng\\specific\\heavy\\explo\\",
    "..\\sfx\\Generic\\wav\\eng\\specific\\heavy\\tough\\",
    "..\\sfx\\Generic\\wav\\eng\\specific\\light\\psycho\\",
    "..\\sfx\\Generic\\wav\\eng\\specific\\light\\sniper\\",
    "..\\sfx\\Generic\\wav\\eng\\specific\\light\\spy\\",
    "..\\sfx\\Generic\\wav\\eng\\specific\\medium\\laser\\",
    "..\\sfx\\Generic\\wav\\eng\\specific\\medium\\pyro\\",
    "..\\sfx\\Generic\\wav\\eng\\specific\\medium\\technician\\",
};

// A run of file names: the pattern with one number, from `first` on, `count` of them.
struct NameRun {
    // Holds one integer conversion, or a complete file name when first is 0.
    const char* pattern;
    // 0 means that the pattern is taken as it stands, without formatting.
    int first;
    int count;
};

// Rows 1..345, in row order.
constexpr NameRun kEffectNames[] = {
    {"air%03d.WAV", 1, 12},   {"apc_%02d.WAV", 1, 3},    {"bass01.WAV", 0, 1},
    {"bld%03d.WAV", 1, 5},    {"bolt01.WAV", 0, 1},      {"bouncer1.WAV", 0, 1},
    {"bug_%02d.WAV", 1, 2},   {"burn%02d.WAV", 1, 4},    {"buzz01.WAV", 0, 1},
    {"camp01.WAV", 0, 1},     {"cc001.WAV", 0, 1},       {"charge%02d.WAV", 1, 5},
    {"click%02d.WAV", 1, 2},  {"cloak01.WAV", 0, 1},     {"cluster1.WAV", 0, 1},
    {"cruise%02d.WAV", 1, 2}, {"defect01.WAV", 0, 1},    {"desamb%02d.WAV", 1, 11},
    {"det%03d.WAV", 1, 6},    {"de_ac%02d.WAV", 1, 2},   {"Dive01.WAV", 0, 1},
    {"door%02d.WAV", 1, 4},   {"electric.WAV", 0, 1},    {"engine%02d.WAV", 1, 5},
    {"fence%02d.WAV", 1, 2},  {"gate%02d.WAV", 1, 3},    {"geyser01.WAV", 0, 1},
    {"gnd%03d.WAV", 1, 5},    {"grind%02d.WAV", 1, 2},   {"gun%03d.WAV", 1, 17},
    {"gun018a.WAV", 0, 1},    {"gun018b.WAV", 0, 1},     {"gun018c.WAV", 0, 1},
    {"gun%03d.WAV", 19, 9},   {"gyro_%02d.WAV", 2, 3},   {"hail01.WAV", 0, 1},
    {"hit%03d.WAV", 1, 5},    {"hit%03d.WAV", 9, 8},     {"hit%03d.WAV", 18, 4},
    {"hs_gun%02d.WAV", 1, 3}, {"impact01.wav", 0, 1},    {"intel%02d.WAV", 1, 5},
    {"launch%02d.WAV", 1, 2}, {"map%03d.WAV", 1, 2},     {"metal%02d.WAV", 1, 17},
    {"meteor%02d.WAV", 1, 4}, {"mg_a%d.WAV", 1, 2},      {"mg_b%03d.WAV", 1, 3},
    {"mg_c%03d.WAV", 1, 3},   {"mg_d%d.WAV", 1, 2},      {"mg_e%03d.WAV", 1, 3},
    {"mg_f%03d.WAV", 1, 3},   {"mg_g%d.WAV", 1, 2},      {"mg_h%d.WAV", 1, 2},
    {"mine%02d.WAV", 1, 2},   {"mnu%03d.WAV", 1, 14},    {"mobrad01.WAV", 0, 1},
    {"morse01.WAV", 0, 1},    {"panic01.wav", 0, 1},     {"pnl%03d.WAV", 1, 20},
    {"pod001.WAV", 0, 1},     {"pow001.WAV", 0, 1},      {"power%03d.WAV", 2, 11},
    {"power%03d.WAV", 14, 5}, {"powerv%02d.WAV", 1, 18}, {"pyro_%02d.WAV", 1, 3},
    {"quake01.WAV", 0, 1},    {"rico%02d.WAV", 1, 14},   {"room%02d.WAV", 1, 12},
    {"scout%02d.WAV", 1, 2},  {"scoutlp.WAV", 0, 1},     {"sea%03d.WAV", 1, 11},
    {"select%02d.WAV", 1, 6}, {"shield01.WAV", 0, 1},    {"shock%02d.WAV", 1, 4},
    {"splash%02d.WAV", 1, 5}, {"spy%03d.WAV", 1, 2},     {"start01.WAV", 0, 1},
    {"tech01.WAV", 0, 1},     {"tele%02d.WAV", 1, 2},    {"throw%02d.WAV", 1, 3},
    {"thunder1.WAV", 0, 1},   {"timer01.WAV", 0, 1},     {"tornado1.WAV", 0, 1},
    {"tough01.WAV", 0, 1},    {"turret%02d.WAV", 1, 2},  {"vents001.WAV", 0, 1},
    {"weld%02d.wav", 1, 3},
};

// The unit-specific voice folders 5..13: prefix and number of files.
constexpr NameRun kUnitVoices[] = {
    {"bot%03d.wav", 1, 17}, {"exp%03d.wav", 1, 15}, {"tuf%03d.wav", 1, 11},
    {"psy%03d.wav", 1, 9},  {"sni%03d.wav", 1, 7},  {"spy%03d.wav", 1, 6},
    {"laz%03d.wav", 1, 9},  {"pyr%03d.wav", 1, 13}, {"tec%03d.wav", 1, 3},
};

// These become the last seven rows, 1610 to 1616. They get no folder, channel or speech flag of
// their own and keep the defaults of sfxEntry.
constexpr const char* kAmbientLoops[] = {"L_RAIN.WAV",   "H_RAIN.WAV",   "BROOK.WAV",   "RIVER.WAV",
                                         "STREAM01.WAV", "STREAM02.WAV", "WATERLAP.WAV"};

// Effect rows with a channel: 3..8 for effects that must not overlap themselves, 11..16 for
// the interface clicks. "a-b" is a run.
struct ChannelRows {
    int channel;
    const char* rows;
};
constexpr ChannelRows kEffectChannels[] = {
    {3, "56-61"},
    {4, "121-137"},
    {5, "151-167"},
    {7, "174-176"},
    {8, "177-179"},
    {11, "194,198,204,206,207,212-225,228-232,313-316"},
    {12, "196,197,199,201-203,205,311,312"},
    {13, "195"},
    {14, "200"},
    {15, "226"},
    {16, "227"},
};

// 174-179 joins the rows of channels 7 and 8; 182-184, 271-284 and 322-326 have this category
// without being given a channel.
constexpr const char* kCategoryTwoRows = "56-61,121-137,151-167,174-179,182-184,271-284,322-326";

// The pattern must hold exactly one integer conversion. A result longer than 63 characters would
// be cut.
std::string format(const char* pattern, int number) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, number);
    return text;
}

// Appends rows of a folder: the names, load kind 1, the channel, speech.
void addVoiceRows(std::vector<sfxEntry>& rows, std::vector<std::string>& names, int folder,
                  const std::vector<std::string>& files, int channel) {
    // A row and its name are appended together, which keeps both vectors in step: index i of one
    // belongs to index i of the other. The row's fileName stays unset until build has gathered the
    // names.
    for (const std::string& file : files) {
        sfxEntry e;
        e.folder = folder;
        e.loadKind = 1;
        e.channel = channel;
        e.speech = 1;
        rows.push_back(e);
        names.push_back(file);
    }
}

// A skipped number takes no row, so the files after it move up by one. The default of -1 matches
// nothing here, as the runs start at 1.
std::vector<std::string> numbered(const char* pattern, int first, int count, int skip = -1) {
    std::vector<std::string> files;
    for (int n = first; n < first + count; ++n)
        if (n != skip)
            files.push_back(format(pattern, n));
    return files;
}

// Lays the rows down in table order first, then sets channels, categories and distances by row
// number, and links the names last. The order of the runs fixes the row numbers, on which the
// group lists, the advisor range and the row lists above all depend; a file inserted in the middle
// shifts the rows behind it.
sfxBuiltInRows build() {
    sfxBuiltInRows t;
    std::vector<sfxEntry>& rows = t.rows;
    std::vector<std::string>& names = t.names;
    // Row 0 is a placeholder without a name, so that real rows start at 1 and a resolved 0 can
    // mean that nothing plays.
    rows.resize(1);
    names.resize(1);
    rows[0].minDistance = 1.0f;
    rows[0].maxDistance = 25.6f;

    for (const NameRun& run : kEffectNames) {
        for (int i = 0; i < run.count; ++i) {
            rows.emplace_back();
            // {"gun%03d.WAV", 19, 9} gives gun019.WAV to gun027.WAV, while {"bass01.WAV", 0, 1}
            // gives its own text once.
            names.push_back(run.first ? format(run.pattern, run.first + i) : run.pattern);
        }
    }
    // Takes rows 346 to 584, directly behind the 345 effects.
    addVoiceRows(rows, names, 1, numbered("com%03d.wav", 1, 239), 1);
    // Number 65 is left out of these three runs. The first starts at row 585, so guh064.wav is row
    // 648 and guh066.wav is row 649.
    addVoiceRows(rows, names, 2, numbered("guh%03d.wav", 1, 145, 65), 2);
    addVoiceRows(rows, names, 3, numbered("gul%03d.wav", 1, 148, 65), 2);
    addVoiceRows(rows, names, 4, numbered("gum%03d.wav", 1, 145, 65), 2);
    // Entry i belongs to folder 5 + i, so kUnitVoices must keep the order of kFolders. The nine
    // runs fill rows 1020 to 1109.
    for (int i = 0; i < 9; ++i) {
        const NameRun& run = kUnitVoices[i];
        addVoiceRows(rows, names, 5 + i, numbered(run.pattern, run.first, run.count), 2);
    }
    for (int i = 0; i < 14; ++i)
        t.folders[i] = kFolders[i];
    for (int i = 0; i < 6; ++i) {
        const HeroBank& bank = kHeroBanks[i];
        const std::string pattern = std::string(bank.prefix) + "%03d.wav";
        // Bank i uses folder 14 + i, and the path set below must carry the same number. Channel 9
        // is what isSpeechChannelBusy checks for these voices.
        addVoiceRows(rows, names, 14 + i, numbered(pattern.c_str(), 1, bank.files), 9);
        t.folders[14 + i] =
            std::string("..\\sfx\\generic\\wav\\eng\\heroes\\") + bank.folder + "\\";
    }
    t.folders[kSfxSpeechFolder] = "..\\WorldData\\demo\\Wav-eng\\";
    // The twelve one-shots become rows 1597 to 1608, which group 0x8003 lists, and the loop
    // becomes row 1609.
    std::vector<std::string> speech;
    for (int i = 1; i <= kScapeOneShots; ++i)
        speech.push_back(scapeOneShotFile(i));
    speech.emplace_back(kScapeLoopFile);
    addVoiceRows(rows, names, kSfxSpeechFolder, speech, 10);
    for (const char* loop : kAmbientLoops) {
        rows.emplace_back();
        names.emplace_back(loop);
    }
    // The sum is 1 + 345 + 239 + 435 + 90 + 487 + 13 + 7 = 1617. The check also keeps the fixed
    // row numbers below inside the vector, but two changes that cancel out would pass it.
    if (rows.size() != size_t(kSfxRows))
        std::abort(); // the built-in runs must fill the table exactly

    for (const ChannelRows& c : kEffectChannels)
        for (int32_t r : sfxExpandRows(c.rows))
            rows[size_t(r)].channel = c.channel;
    for (int32_t r : sfxExpandRows(kCategoryTwoRows))
        rows[size_t(r)].category = 2;
    rows[210].category = rows[211].category = 1;
    for (int32_t r = 271; r <= 284; ++r)
        rows[size_t(r)].loadKind = 6;
    // The det and hit files: full distances of 9 to 64 instead of the defaults.
    for (int32_t r : sfxExpandRows("56-61,121-137")) {
        rows[size_t(r)].minDistance = 9.0f;
        rows[size_t(r)].maxDistance = 64.0f;
    }
    for (int32_t r = 271; r <= 284; ++r) {
        rows[size_t(r)].minDistance = 1.0f;
        rows[size_t(r)].maxDistance = 64.0f;
    }
    // Rows 141 and 210 are impact01 and panic01; their two distances are equal.
    for (int32_t r : {141, 210})
        rows[size_t(r)].minDistance = rows[size_t(r)].maxDistance = 64.0f;

    // Linked after the last name is in, because a growing vector can move short strings and leave
    // earlier pointers behind. Row 0 keeps no name.
    for (int i = 1; i < kSfxRows; ++i)
        rows[size_t(i)].fileName = names[size_t(i)].c_str();
    // The pointers survive the return, since moving a vector hands over its elements in place. A
    // copy of the struct would still point into the names of its source.
    return t;
}

} // namespace

// "322,324-326" gives 322, 324, 325, 326. Repeated numbers are kept, so "1071,1071,1071,788" gives
// row 1071 three places in a draw. A null or empty text gives an empty list, and a run whose end
// lies below its start adds nothing.
std::vector<int32_t> sfxExpandRows(const char* text) {
    std::vector<int32_t> rows;
    // The loop moves on by what strtol reads and by commas, so the text must consist of numbers,
    // '-', ',' and a closing '?'. buildTable handles the "S" entries itself for this reason.
    while (text && *text && *text != '?') {
        char* end = nullptr;
        const long first = std::strtol(text, &end, 10);
        long last = first;
        // strtol moves end past the second number, so the comma test below looks behind the whole
        // run.
        if (*end == '-')
            last = std::strtol(end + 1, &end, 10);
        for (long r = first; r <= last; ++r)
            rows.push_back(int32_t(r));
        text = *end == ',' ? end + 1 : end;
    }
    return rows;
}

// Built inside a function because buildTable calls it during static initialisation, when the order
// between source files is not fixed. The object lives on until the program ends, which the
// fileName pointers copied into sfxTable rely on.
const sfxBuiltInRows& sfxBuiltIns() {
    static const sfxBuiltInRows rows = build();
    return rows;
}

std::string scapeOneShotFile(int i) {
    return format("s%02d.wav", i);
}
