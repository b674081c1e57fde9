// The staged songs: each loads, holds the conditions the game asks for, and decodes through the
// game's decoder without a silent second; the level song grows louder with its conditions.
#include "sngsongs.h"

#include "audio/song/songfile.h"
#include "audio/song/xadecode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Opens each staged song in two ways: songFile parses its structure, while the raw bytes of the
// same file go through the XA decoder to measure loudness. An entry's firstSector and groupCount
// locate its audio in those raw bytes, so the load must succeed before anything is decoded. One
// test checks the shape of four songs and the level of their seconds; the other compares the
// conditions of one song.
std::string staged(const char* path) {
    return std::string(JX_STAGE_DIR) + "/" + path;
}

// The RMS of each whole second of the entry's audio (left and right together), decoded as the
// game decodes it.
std::vector<double> secondsOf(const std::string& bytes, const songEntry& e) {
    // Decoder state carries over from group to group, so it is reset once per entry and the groups
    // are decoded in order.
    cdxaChannel left, right;
    resetXaGains(left, right);
    std::vector<int32_t> words(size_t(e.groupCount) * kXaWordsPerGroup, 0);
    int32_t* out = words.data();
    for (int32_t g = 0; g < e.groupCount; ++g)
        out = decodeSoundGroup(reinterpret_cast<const uint8_t*>(bytes.data()) +
                                   size_t(e.firstSector) * kSongSectorBytes + size_t(g) * 128,
                               out, left, right);
    std::vector<double> rms;
    // One second is kSngRate words for each of two channels; a shorter rest at the end is dropped.
    const size_t second = size_t(kSngRate) * 2;
    for (size_t at = 0; at + second <= words.size(); at += second) {
        double sum = 0;
        for (size_t i = at; i < at + second; ++i)
            sum += double(words[i]) * words[i];
        rms.push_back(std::sqrt(sum / double(second)));
    }
    return rms;
}

TEST(stagedSongs, EachSongHoldsItsConditionsAndNoSilentSecond) {
    struct Case {
        const char* path;
        int conditions;
        std::vector<int> patternsPerCondition;
    };
    const Case cases[] = {{"sfx/menu/menu01.dsf", 2, {1, 4}},
                          {"sfx/desert/g02.dsf", 4, {1, 4, 4, 4}},
                          {"sfx/win/win.dsf", 2, {1, 3}},
                          {"sfx/lose/lose.dsf", 2, {1, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        songFile song;
        ASSERT_FALSE(song.load(staged(c.path).c_str()));
        EXPECT_EQ(song.conditionCount(), c.conditions);
        for (int cond = 0; cond < c.conditions; ++cond) {
            const int n = c.patternsPerCondition[size_t(cond)];
            // Pins the pattern count from both sides: index n - 1 resolves, n gives -1, and so
            // does a middle index of 1.
            EXPECT_GE(song.indexAt({cond, 0, n - 1}), 0);
            EXPECT_EQ(song.indexAt({cond, 0, n}), -1);
            EXPECT_EQ(song.indexAt({cond, 1, 0}), -1);
            // A loop condition starts on a Cycle pattern.
            EXPECT_EQ((song.entryAt({cond, 0, 0})->flags & kSongCycle) != 0, cond > 0);
        }
        EXPECT_EQ(song.entry(song.entryCount() - 1).flags & 7, 7);
        std::ifstream in(staged(c.path), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        for (int32_t i = 0; i < song.entryCount(); ++i) {
            const songEntry& e = song.entry(i);
            // Rounds up to whole groups of 112 frames: 112 frames need 1 group, 113 need 2.
            EXPECT_EQ(e.groupCount, (kSngPatternFrames + 111) / 112);
            for (double level : secondsOf(bytes, e))
                EXPECT_GT(level, 300.0) << e.name;
        }
    }
}

TEST(stagedSongs, TheLevelSongsConditionsGrowLouderFromQuietToHeaviest) {
    songFile song;
    const std::string path = staged("sfx/desert/g02.dsf");
    ASSERT_FALSE(song.load(path.c_str()));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    double previous = 0;
    for (int cond = 1; cond <= 3; ++cond) {
        double sum = 0;
        for (int k = 0; k < 4; ++k)
            for (double level : secondsOf(bytes, *song.entryAt({cond, 0, k})))
                sum += level;
        // Each condition must beat the one before by a tenth: after a sum of 1000 the next must
        // pass 1100. Condition 1 only has to be above zero.
        EXPECT_GT(sum, previous * 1.1) << cond;
        previous = sum;
    }
}

} // namespace
