// Song files: the structure of conditions, parts and patterns, positions, the checks that refuse
// hostile files, saving through a whole copy; the sound group decoder by hand and against
// ffmpeg's adpcm_xa decoder.
#include "audio/song/songfile.h"
#include "audio/song/xadecode.h"

#include "helpers/testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

struct Pattern {
    uint8_t flags;
    uint32_t sectors = 1;
    int32_t groups = 16;
};

void putLe32(std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = char(v >> (8 * i));
}

// A song of the given patterns, their audio in order from the first sector after the table.
std::string songImage(const std::vector<Pattern>& patterns) {
    std::string bytes(kSongHeaderBytes + patterns.size() * kSongEntryBytes, '\0');
    songFile::makeHeader(reinterpret_cast<uint8_t*>(bytes.data()), uint32_t(patterns.size()));
    int32_t sector = int32_t((bytes.size() + kSongSectorBytes - 1) / kSongSectorBytes);
    for (size_t i = 0; i < patterns.size(); ++i) {
        songEntry e;
        std::snprintf(e.name, sizeof e.name, "pattern %zu", i);
        e.firstSector = sector;
        e.sectorCount = patterns[i].sectors;
        e.groupCount = patterns[i].groups;
        e.flags = patterns[i].flags;
        sector += int32_t(e.sectorCount);
        songFile::packEntry(e, reinterpret_cast<uint8_t*>(bytes.data()) + kSongHeaderBytes +
                                   i * kSongEntryBytes);
    }
    bytes.resize(size_t(sector) * kSongSectorBytes, '\0');
    return bytes;
}

class songFileTest : public oxtest::TempDirTest {
  protected:
    std::string write(const std::string& bytes, const char* name = "song.dsf") {
        const std::string path = (dir / name).string();
        oxtest::writeBytes(path, bytes);
        return path;
    }
};

TEST_F(songFileTest, ThreeEntriesWithFlagsZeroThreeSevenAreTwoConditions) {
    const std::string image = songImage({{0}, {3}, {7}});
    // A header and three entries take 308 bytes: the first pattern starts at sector 1.
    EXPECT_EQ(kSongHeaderBytes + 3 * kSongEntryBytes, 308);
    songFile song;
    EXPECT_EQ(song.getName(), "Untitled.dsf");
    ASSERT_FALSE(song.load(write(image).c_str()));
    EXPECT_EQ(song.entryCount(), 3);
    EXPECT_EQ(song.conditionCount(), 2);
    EXPECT_EQ(song.entry(0).firstSector, 1);
    EXPECT_STREQ(song.entry(2).name, "pattern 2");

    struct Case {
        songPosition at;
        int32_t index;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0},  {{0, 0, 1}, 1},  {{1, 0, 0}, 2},  {{0, 0, 2}, -1},
        {{0, 1, 0}, -1}, {{2, 0, 0}, -1}, {{1, 1, 0}, -1}, {{-1, 0, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.at.condition << "," << c.at.part << "," << c.at.pattern);
        EXPECT_EQ(song.indexAt(c.at), c.index);
        if (c.index >= 0) {
            EXPECT_EQ(song.entryAt(c.at), &song.entry(c.index));
            EXPECT_EQ(song.positionOf(c.index), c.at);
        } else {
            EXPECT_EQ(song.entryAt(c.at), nullptr);
        }
    }
    EXPECT_EQ(song.positionOf(3).condition, -1);
}

TEST_F(songFileTest, PositionsCountPartsWithinConditions) {
    // Condition 0: parts [0 1] [2]; condition 1: parts [3] [4 5 6].
    songFile song;
    ASSERT_FALSE(song.load(write(songImage({{0}, {1}, {3}, {1}, {0}, {0}, {7}})).c_str()));
    EXPECT_EQ(song.conditionCount(), 2);
    for (int32_t i = 0; i < song.entryCount(); ++i)
        EXPECT_EQ(song.indexAt(song.positionOf(i)), i);
    EXPECT_EQ(song.positionOf(2), (songPosition{0, 1, 0}));
    EXPECT_EQ(song.positionOf(6), (songPosition{1, 1, 2}));
    EXPECT_EQ(song.indexAt({1, 1, 3}), -1);
}

TEST_F(songFileTest, FilesThatWouldLeadTheEngineAstrayAreRefusedWhole) {
    const std::string good = songImage({{0}, {3}, {7}});
    auto withCount = [&](uint32_t n) {
        std::string b = good;
        putLe32(b, 80, n);
        return b;
    };
    auto withEntryField = [&](int entry, int at, uint32_t v) {
        std::string b = good;
        putLe32(b, size_t(kSongHeaderBytes + entry * kSongEntryBytes + at), v);
        return b;
    };
    std::vector<Pattern> nine;
    for (int i = 0; i < 9; ++i)
        nine.push_back({3});
    std::vector<Pattern> eight(nine.begin(), nine.begin() + 8);
    struct Case {
        const char* what;
        std::string bytes;
        bool refused;
    };
    const Case cases[] = {
        {"the good one", good, false},
        {"eight conditions", songImage(eight), false},
        {"nine conditions", songImage(nine), true},
        {"no condition at all", songImage({{0}, {1}, {5}}), true},
        {"an entry after the last condition", songImage({{3}, {0}}), true},
        {"a condition end that does not end its part", songImage({{2}}), true},
        {"no entries", withCount(0), true},
        {"a huge entry count", withCount(0x7FFFFFFFu), true},
        {"one entry more than the file holds", withCount(3 + 2048 * 2 / 72), true},
        {"sectors past the end", withEntryField(2, 52, 2), true},
        {"a first sector past the end", withEntryField(1, 48, 100000), true},
        {"a negative first sector", withEntryField(0, 48, 0xFFFFFFFFu), true},
        {"more groups than the sectors hold", withEntryField(0, 56, 17), true},
        {"a negative group count", withEntryField(0, 56, 0xFFFFFFF0u), true},
        {"all sixteen groups", withEntryField(0, 56, 16), false},
        {"a wrong tag", "KOTADSF_" + good.substr(8), true},
        {"another sector size",
         [&] {
             std::string b = good;
             putLe32(b, 84, 2336);
             return b;
         }(),
         true},
        {"a short header", good.substr(0, 91), true},
        {"a short table", good.substr(0, 92 + 72 + 10), true},
        {"nothing", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        songFile song;
        EXPECT_EQ(song.load(write(c.bytes).c_str()), c.refused);
        if (c.refused) {
            EXPECT_EQ(song.entryCount(), 0);
            EXPECT_EQ(song.conditionCount(), 0);
        }
    }
    songFile song;
    EXPECT_TRUE(song.load((dir / "missing.dsf").string().c_str()));
    EXPECT_EQ(song.getName(), (dir / "missing.dsf").string());
}

TEST_F(songFileTest, SaveReplacesTheTableAndKeepsTheAudioOrTheOldFileWhenItFails) {
    std::string image = songImage({{0, 1, 3}, {3, 2, 20}, {7}});
    // Audio that the save must carry over.
    for (size_t i = 2048; i < image.size(); ++i)
        image[i] = char(i * 7);
    const std::string path = write(image);
    songFile song;
    ASSERT_FALSE(song.load(path.c_str()));
    song.entry(0).flags = kSongCycle;
    std::strcpy(song.entry(1).name, "renamed");
    ASSERT_FALSE(song.save());
    const std::string saved = oxtest::readBytes(path);
    ASSERT_EQ(saved.size(), image.size());
    EXPECT_EQ(saved.substr(2048), image.substr(2048));
    EXPECT_EQ(saved.substr(0, 80), image.substr(0, 80));
    songFile again;
    ASSERT_FALSE(again.load(path.c_str()));
    EXPECT_EQ(again.entry(0).flags, kSongCycle);
    EXPECT_STREQ(again.entry(1).name, "renamed");
    EXPECT_EQ(again.entry(1).groupCount, 20);
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));

    // The copy cannot be written: the song on disk stays as it was.
    std::filesystem::create_directory(path + ".new");
    song.entry(2).flags = 0;
    EXPECT_TRUE(song.save());
    EXPECT_EQ(oxtest::readBytes(path), saved);
    // Nor is a missing song made up from a table.
    EXPECT_TRUE(song.save((dir / "none.dsf").string().c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir / "none.dsf"));
}

// A group of one unit parameter for every unit, all nibbles n; bytes 12..15 as given.
std::vector<uint8_t> uniformGroup(uint8_t parameter, uint8_t nibble, bool startSamples,
                                  int16_t left = 0, int16_t right = 0) {
    std::vector<uint8_t> g(128, 0);
    for (int u = 0; u < 8; ++u)
        g[size_t(4 + u)] = parameter;
    std::memcpy(g.data(), g.data() + 4, 4);
    if (startSamples) {
        g[12] = uint8_t(left);
        g[13] = uint8_t(uint16_t(left) >> 8);
        g[14] = uint8_t(right);
        g[15] = uint8_t(uint16_t(right) >> 8);
    } else {
        std::memcpy(g.data() + 12, g.data() + 8, 4);
    }
    for (int i = 16; i < 128; ++i)
        g[size_t(i)] = uint8_t(nibble | nibble << 4);
    return g;
}

TEST(xaDecode, OneGroupByHand) {
    struct Case {
        const char* what;
        uint8_t parameter, nibble;
        int32_t s1, s2;
        int32_t second; // the first decoded sample, which comes out second
    };
    const Case cases[] = {
        // 1000 × 115/64 − 500 × 52/64 = 1390.625.
        {"filter 2 rounds the prediction", 0x20, 0, 1000, 500, 1391},
        {"filter 1", 0x10, 0, 1000, 0, 938}, // 937.5 rounds to even
        {"filter 3", 0x30, 0, 64, 64, 43},   // 98 − 55 = 43
        {"a parameter of 64 uses filter 0", 0x40, 0, 1000, 500, 0},
        {"nibble 8 with shift 0 is -32768", 0x00, 8, 0, 0, -32768},
        {"nibble 7 with shift 0 clamps", 0x10, 7, 30000, 0, 32767},
        {"nibble 1 with shift 12", 0x0C, 1, 0, 0, 1},
        {"nibble 15 with shift 4", 0x04, 15, 0, 0, -256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cdxaChannel left, right;
        left.valcur = right.valcur = c.s1;
        left.valprev = right.valprev = c.s2;
        left.volleft = right.volleft = 1.0f;
        std::vector<int32_t> out(kXaWordsPerGroup, 0);
        EXPECT_EQ(decodeSoundGroup(uniformGroup(uint8_t(c.parameter), c.nibble, false).data(),
                                   out.data(), left, right),
                  out.data() + kXaWordsPerGroup);
        // Both channels add into the left word: the previous sample first, one frame late.
        EXPECT_EQ(out[0], 2 * c.s1);
        EXPECT_EQ(out[2], 2 * c.second);
        EXPECT_EQ(out[1], 0);
    }
}

TEST(xaDecode, StartingSamplesResetTheHistoriesAndStandardGroupsCarryThemOn) {
    cdxaChannel left, right;
    resetXaGains(left, right);
    std::vector<int32_t> out(2 * kXaWordsPerGroup, 5);
    // Filter 1, nothing added: each channel decays from its starting sample by 60/64.
    const auto first = uniformGroup(0x1C, 0, true, 3000, -2000);
    int32_t* end = decodeSoundGroup(first.data(), out.data(), left, right);
    // Added to what was there; the first frame is the starting sample itself at 0.999.
    EXPECT_EQ(out[0], 5 + 2997);
    EXPECT_EQ(out[1], 5 - 1998);
    // 3000 × 60/64 = 2812.5, a tie: to even.
    EXPECT_EQ(out[2], 5 + int32_t(std::lrint(2812 * 0.999f)));
    const int32_t leftBefore = left.valcur;
    EXPECT_NE(leftBefore, 0);
    // Bytes 12..15 equal to 8..11: the history goes on.
    const auto second = uniformGroup(0x1C, 0, false);
    decodeSoundGroup(second.data(), end, left, right);
    EXPECT_EQ(out[size_t(kXaWordsPerGroup)], 5 + int32_t(std::lrint(leftBefore * 0.999f)));
}

// The fixtures: 36 standard sound groups each (bytes 12..15 repeat 8..11), their units going
// through every filter of the file's pair with every shift 0..12, random nibbles; in two CD-XA
// form-2 sectors (18900 Hz stereo, 18 groups each) of a RIFF CDXA file. ffmpeg's decodes of them:
//   ffmpeg -f psxstr -i <name>.cdxa -f s16le -acodec pcm_s16le <name>_ffmpeg.raw
struct XaFixture {
    std::string cdxa;
    std::vector<int16_t> theirs; // left, right interleaved

    explicit XaFixture(const char* name) {
        const std::string base = std::string(JX_TEST_DATA_DIR) + "/" + name;
        cdxa = oxtest::readBytes(base + ".cdxa");
        const std::string pcm = oxtest::readBytes(base + "_ffmpeg.raw");
        theirs.resize(pcm.size() / 2);
        std::memcpy(theirs.data(), pcm.data(), theirs.size() * 2);
    }
    static constexpr int kGroups = 36;
    const uint8_t* group(int g) const {
        // Each sector: sync, header and subheader (24 bytes), then 18 groups.
        return reinterpret_cast<const uint8_t*>(cdxa.data()) + 44 + size_t(g / 18) * 2352 + 24 +
               size_t(g % 18) * 128;
    }
    int16_t sample(int frame, int channel) const {
        return frame < 0 ? 0 : theirs[size_t(2 * frame + channel)];
    }
};

// Filters 0 and 1 keep no rounding difference alive: the whole decode matches ffmpeg's, one
// frame late and at 0.999.
TEST(xaDecode, AWholeDecodeOfFiltersZeroAndOneMatchesFfmpeg) {
    const XaFixture fixture("xa_filters01");
    ASSERT_EQ(fixture.cdxa.size(), 44u + 2 * 2352u);
    ASSERT_EQ(fixture.theirs.size(), size_t(XaFixture::kGroups) * kXaWordsPerGroup);
    cdxaChannel left, right;
    resetXaGains(left, right);
    std::vector<int32_t> ours(fixture.theirs.size(), 0);
    int32_t* out = ours.data();
    for (int g = 0; g < XaFixture::kGroups; ++g)
        out = decodeSoundGroup(fixture.group(g), out, left, right);
    int worst = 0;
    for (int frame = 0; frame < XaFixture::kGroups * kXaFramesPerGroup; ++frame)
        for (int ch = 0; ch < 2; ++ch) {
            const int expected = int(std::lrint(fixture.sample(frame - 1, ch) * 0.999f));
            worst = std::max(worst, std::abs(ours[size_t(2 * frame + ch)] - expected));
        }
    EXPECT_LE(worst, 2);
}

// Filters 2 and 3 amplify a rounding difference (ffmpeg rounds the prediction's ties up, this
// decoder to even), so a whole decode drifts apart; from ffmpeg's own history every sample of
// every unit is ffmpeg's within one.
TEST(xaDecode, EverySampleOfFiltersTwoAndThreeFollowsFfmpegFromItsHistory) {
    const XaFixture fixture("xa_filters23");
    ASSERT_EQ(fixture.theirs.size(), size_t(XaFixture::kGroups) * kXaWordsPerGroup);
    int worst = 0, differing = 0;
    for (int g = 0; g < XaFixture::kGroups; ++g)
        for (int q = 0; q < 4; ++q)
            for (int k = 0; k < 28; ++k) {
                // The one step as the first of a group: that pair's parameters, that row's
                // nibbles, no starting samples.
                std::vector<uint8_t> one(128, 0);
                one[4] = one[0] = fixture.group(g)[4 + 2 * q];
                one[5] = one[1] = fixture.group(g)[5 + 2 * q];
                one[16] = fixture.group(g)[16 + 4 * k + q];
                std::memcpy(one.data() + 12, one.data() + 8, 4);
                const int frame = g * kXaFramesPerGroup + q * 28 + k;
                cdxaChannel left, right;
                left.volleft = right.volright = 1.0f;
                left.valcur = fixture.sample(frame - 1, 0);
                left.valprev = fixture.sample(frame - 2, 0);
                right.valcur = fixture.sample(frame - 1, 1);
                right.valprev = fixture.sample(frame - 2, 1);
                int32_t out[kXaWordsPerGroup] = {};
                decodeSoundGroup(one.data(), out, left, right);
                for (int ch = 0; ch < 2; ++ch) {
                    const int d = std::abs(out[2 + ch] - fixture.sample(frame, ch));
                    worst = std::max(worst, d);
                    differing += d != 0;
                }
            }
    EXPECT_LE(worst, 1);
    // Ties are rare: most samples are the same.
    EXPECT_LT(differing, XaFixture::kGroups * kXaWordsPerGroup / 20);
}

} // namespace
