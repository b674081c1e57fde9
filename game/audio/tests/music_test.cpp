// The music stream in platform/sound's manual mode with its poll driven by hand, and the music
// engine on small songs whose patterns each hold one level: the sequence of patterns heard, and
// the output word for word against an offline decode of the expected sequence.
#include "audio/musicplayer.h"
#include "audio/soundsystem.h"
#include "audio/streamoutput.h"

#include "helpers/testutil.h"
#include "sndsound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// A pattern: its level (the 4-bit code every sample has, at shift 0: code × 4096), its sectors
// and flags.
struct Pattern {
    int8_t code;
    uint8_t flags;
    uint32_t sectors = 1;
};

// One group of the pattern's level.
std::vector<uint8_t> levelGroup(int8_t code) {
    std::vector<uint8_t> g(128, 0);
    const uint8_t nibble = uint8_t(code) & 15;
    for (int i = 16; i < 128; ++i)
        g[size_t(i)] = uint8_t(nibble | nibble << 4);
    return g;
}

std::string songBytes(const std::vector<Pattern>& patterns) {
    const size_t table = kSongHeaderBytes + patterns.size() * kSongEntryBytes;
    uint32_t sector = uint32_t((table + kSongSectorBytes - 1) / kSongSectorBytes);
    std::string bytes(size_t(sector) * kSongSectorBytes, '\0');
    songFile::makeHeader(reinterpret_cast<uint8_t*>(bytes.data()), uint32_t(patterns.size()));
    for (size_t i = 0; i < patterns.size(); ++i) {
        songEntry e;
        std::snprintf(e.name, sizeof e.name, "p%zu", i);
        e.firstSector = int32_t(sector);
        e.sectorCount = patterns[i].sectors;
        e.groupCount = int32_t(patterns[i].sectors) * kSongGroupsPerSector;
        e.flags = patterns[i].flags;
        songFile::packEntry(e, reinterpret_cast<uint8_t*>(bytes.data()) + kSongHeaderBytes +
                                   i * kSongEntryBytes);
        const std::vector<uint8_t> g = levelGroup(patterns[i].code);
        for (int32_t k = 0; k < e.groupCount; ++k)
            bytes.append(reinterpret_cast<const char*>(g.data()), g.size());
        sector += e.sectorCount;
    }
    return bytes;
}

int posts = 0;

class musicTest : public oxtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        sndOptions options;
        options.manual = true;
        sndSetOptions(options);
        streamOutput::setThreadless(true);
        soundMasterVolume = 1.0f;
        ASSERT_TRUE(theSoundSystem.init(nullptr));
        posts = 0;
        musicPlayer::setReadRequestPoster([] { ++posts; });
    }
    void TearDown() override {
        musicPlayer::closeSong();
        theSoundSystem.shutdown();
        musicPlayer::setReadRequestPoster(nullptr);
        TempDirTest::TearDown();
    }

    std::string writeSong(const std::vector<Pattern>& patterns) {
        const std::string path = (dir / "song.dsf").string();
        oxtest::writeBytes(path, songBytes(patterns));
        return path;
    }

    // Mixes `groups` groups in quarters' halves, answering every read request between them as
    // the main thread does; the level code of each group heard (99 for silence).
    std::vector<int> play(int groups, std::vector<int32_t>* words = nullptr,
                          int readsPerStep = 99) {
        std::vector<int> heard;
        while (groups > 0) {
            const int n = std::min(groups, 16);
            std::vector<int32_t> out(size_t(n) * kXaWordsPerGroup, 0);
            EXPECT_EQ(musicPlayer::mix(out.data(), n), out.data() + out.size());
            for (int g = 0; g < n; ++g) {
                // The group's last frame holds its own level (the first the one before).
                const int32_t last = out[size_t(g) * kXaWordsPerGroup + kXaWordsPerGroup - 2];
                heard.push_back(last == 0 && out[size_t(g) * kXaWordsPerGroup + 2] == 0
                                    ? 99
                                    : int(std::lrint(last / (4096 * 0.999))));
            }
            if (words)
                words->insert(words->end(), out.begin(), out.end());
            for (int r = 0; r < readsPerStep && musicPlayer::readNext(); ++r) {
            }
            groups -= n;
        }
        return heard;
    }

    // The patterns heard, one entry per run of one level.
    static std::vector<int> runs(const std::vector<int>& heard, int groupsPerPattern = 16) {
        std::vector<int> out;
        for (size_t i = 0; i < heard.size(); i += size_t(groupsPerPattern)) {
            for (size_t k = i; k < std::min(heard.size(), i + size_t(groupsPerPattern)); ++k)
                EXPECT_EQ(heard[k], heard[i]) << "a pattern cut at group " << k;
            out.push_back(heard[i]);
        }
        return out;
    }
};

using Levels = std::vector<int>;

TEST_F(musicTest, TheOpeningPlaysOnePatternThenTheFirstConditionLoops) {
    // Condition 0: 1, 2; condition 1: 3, 4, 5 (two parts).
    ASSERT_FALSE(
        musicPlayer::playSong(writeSong({{1, 0}, {2, 3}, {3, 0}, {4, 1}, {5, 7}}).c_str()));
    EXPECT_EQ(musicPlayer::cacheCount(), 0);
    EXPECT_EQ(runs(play(16 * 9)), (Levels{1, 3, 4, 5, 3, 4, 5, 3, 4}));
}

TEST_F(musicTest, TheOutputIsTheOfflineDecodeOfThePatternsInTheirOrder) {
    const std::vector<Pattern> patterns = {{1, 3}, {-3, 0, 2}, {6, 1}, {-8, 7}};
    ASSERT_FALSE(musicPlayer::playSong(writeSong(patterns).c_str()));
    std::vector<int32_t> words;
    // 1, then condition 1 (-3 of two sectors, 6, -8) twice.
    play(16 * 9, &words);
    const std::vector<int> order = {0, 1, 2, 3, 1, 2, 3};
    std::vector<int32_t> expected;
    cdxaChannel left, right;
    resetXaGains(left, right);
    for (int i : order) {
        const std::vector<uint8_t> g = levelGroup(patterns[size_t(i)].code);
        for (uint32_t k = 0; k < patterns[size_t(i)].sectors * 16; ++k) {
            expected.resize(expected.size() + kXaWordsPerGroup, 0);
            decodeSoundGroup(g.data(), expected.data() + expected.size() - kXaWordsPerGroup, left,
                             right);
        }
    }
    expected.resize(words.size());
    EXPECT_EQ(words, expected);
}

TEST_F(musicTest, ARequestedConditionStartsAfterWhatIsBufferedAndAMissingOneIsIgnored) {
    // Condition 1: 2, 3, 4; condition 2: 5, 6.
    ASSERT_FALSE(
        musicPlayer::playSong(writeSong({{1, 3}, {2, 0}, {3, 0}, {4, 3}, {5, 0}, {6, 7}}).c_str()));
    std::vector<int> heard = play(16 * 2);
    musicPlayer::requestCondition(7); // the song has three
    musicPlayer::requestCondition(-1);
    heard = play(16 * 3);
    EXPECT_EQ(runs(heard), (Levels{3, 4, 2}));
    musicPlayer::requestCondition(2);
    heard = play(16 * 12);
    const Levels order = runs(heard);
    // Whole patterns only; condition 2 once it starts, looping.
    const auto first = std::find(order.begin(), order.end(), 5);
    ASSERT_NE(first, order.end());
    // At most the rest of the pattern playing and what the ring holds.
    EXPECT_LE(first - order.begin(), musicPlayer::kNodesPerRing + 1);
    for (auto it = first; it != order.end(); ++it)
        EXPECT_EQ(*it, (it - first) % 2 == 0 ? 5 : 6);
}

TEST_F(musicTest, ACycleCacheIsReadOnceAndAConditionResumesAtItsNextCyclePattern) {
    // Condition 1: 2 (Cycle), 3, 4 (Cycle), 5; condition 2: 6 (Cycle), 7.
    ASSERT_FALSE(musicPlayer::playSong(
        writeSong(
            {{1, 3}, {2, kSongCycle}, {3, 0}, {4, kSongCycle}, {5, 3}, {6, kSongCycle}, {7, 7}})
            .c_str()));
    EXPECT_EQ(musicPlayer::cacheCount(), 2);
    // The reader runs on while 1, 2, 3 play: condition 1 was last read at a later pattern.
    play(16 * 3);
    const songPosition left = musicPlayer::getResumePoint(1);
    musicPlayer::requestCondition(2);
    play(16 * 10);
    musicPlayer::requestCondition(1);
    // The first Cycle pattern after where condition 1 was left, wrapping round.
    const songPosition expected = left.pattern < 2 ? songPosition{1, 0, 2} : songPosition{1, 0, 0};
    EXPECT_EQ(musicPlayer::getRequested(), expected);
    const Levels order = runs(play(16 * 14));
    const auto back = std::find(order.begin(), order.end(), expected.pattern == 2 ? 4 : 2);
    ASSERT_NE(back, order.end());
    // Condition 2 plays whole patterns up to there, condition 1 from there on.
    for (auto it = order.begin(); it != back; ++it)
        EXPECT_TRUE(*it == 6 || *it == 7) << *it;
    for (auto it = back; it != order.end(); ++it)
        EXPECT_TRUE(*it >= 2 && *it <= 5) << *it;
}

TEST_F(musicTest, ACompleteCacheIsEnteredAtThePatternsEndWhenTheReaderIsBehind) {
    // Condition 1: eight one-node patterns 2..7, 1, 2; condition 2: -4 (Cycle).
    ASSERT_FALSE(musicPlayer::playSong(writeSong({{-1, 3, 4},
                                                  {2, 0, 4},
                                                  {3, 0, 4},
                                                  {4, 0, 4},
                                                  {5, 0, 4},
                                                  {6, 0, 4},
                                                  {7, 0, 4},
                                                  {1, 0, 4},
                                                  {2, 3, 4},
                                                  {-4, kSongCycle | 7, 4}})
                                           .c_str()));
    // No reads answered: the ring holds what the start read.
    std::vector<int> heard = play(64 + 32, nullptr, 0);
    musicPlayer::requestCondition(2);
    heard = play(32 + 64, nullptr, 0);
    // The rest of pattern 2, then at once the cache, not the buffered 3.
    EXPECT_EQ(heard[31], 2);
    EXPECT_EQ(heard[32], -4);
    EXPECT_EQ(heard[95], -4);
    // The reader takes the ring back from there: condition 2 loops.
    heard = play(64 * 3);
    for (size_t i = 0; i < heard.size(); ++i)
        EXPECT_TRUE(heard[i] == -4 || heard[i] == 99) << i;
    EXPECT_EQ(heard.back(), -4);
}

TEST_F(musicTest, AMissingSongIsSilentAndAShortFileKeepsOnlyWhatWasRead) {
    EXPECT_TRUE(musicPlayer::playSong((dir / "none.dsf").string().c_str()));
    EXPECT_FALSE(musicPlayer::isSongOpen());
    std::vector<int32_t> out(224, 5);
    EXPECT_EQ(musicPlayer::mix(out.data(), 1), out.data());
    EXPECT_EQ(out, std::vector<int32_t>(224, 5));

    // The song's file loses its last sector and a little more after it was opened.
    const std::string path = writeSong({{1, 3}, {2, 0}, {3, 7, 2}});
    ASSERT_FALSE(musicPlayer::playSong(path.c_str()));
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 2048 - 64);
    const std::vector<int> heard = play(16 * 24);
    std::vector<std::pair<int, int>> lengths; // level, groups in a row
    for (int level : heard)
        if (!lengths.empty() && lengths.back().first == level)
            ++lengths.back().second;
        else
            lengths.push_back({level, 1});
    ASSERT_GE(lengths.size(), 6u);
    // Once the reads come from the shorter file, pattern 3 is the fifteen whole groups that are
    // left of it, and pattern 2 follows at once: nothing stale, nothing made up.
    const auto& lastThree = lengths[lengths.size() - 2].first == 3 ? lengths[lengths.size() - 2]
                                                                   : lengths[lengths.size() - 3];
    EXPECT_EQ(lastThree.first, 3);
    EXPECT_EQ(lastThree.second, 15);
    for (const auto& run : lengths)
        EXPECT_TRUE(run.first == 1 || run.first == 2 || run.first == 3) << run.first;
}

TEST_F(musicTest, WithoutSoundNothingPlays) {
    theSoundSystem.shutdown();
    EXPECT_TRUE(musicPlayer::playSong(writeSong({{1, 7}}).c_str()));
    EXPECT_FALSE(streamOutput::init());
    EXPECT_FALSE(streamOutput::restart());
}

// The stream: the quarters a poll fills, read back as the level written into them.
class streamTest : public musicTest {
  protected:
    void SetUp() override {
        musicTest::SetUp();
        ASSERT_NE(streamOutput::getBuffer(), nullptr);
        ASSERT_FALSE(musicPlayer::playSong(writeSong({{2, 0, 8}, {3, 7, 8}}).c_str()));
        streamOutput::clearStop();
    }
    // Every quarter marked, so that a fill shows.
    void markQuarters() {
        void *a, *b;
        uint32_t na, nb;
        ASSERT_TRUE(streamOutput::getBuffer()->lock(0, 0, &a, &na, &b, &nb, sndLockEntireBuffer));
        std::memset(a, 0x11, na);
        streamOutput::getBuffer()->unlock(a, na, b, nb);
    }
    // Which quarters hold music (not the mark).
    std::vector<int> filled() {
        std::vector<int> out;
        void *a, *b;
        uint32_t na, nb;
        EXPECT_TRUE(streamOutput::getBuffer()->lock(0, 0, &a, &na, &b, &nb, sndLockEntireBuffer));
        for (int q = 0; q < 4; ++q) {
            const int16_t* s = static_cast<const int16_t*>(a) + q * streamOutput::kQuarterWords;
            if (s[100] != 0x1111)
                out.push_back(q);
        }
        streamOutput::getBuffer()->unlock(a, na, b, nb);
        return out;
    }
    // The write cursor (the buffer is stopped: the cursors are one) in quarter k of the
    // rotation's expected one.
    void cursorAt(uint32_t bytes) {
        ASSERT_TRUE(streamOutput::getBuffer()->setCurrentPosition(bytes));
        streamOutput::poll();
    }
};

TEST_F(streamTest, QuartersAreFilledTwoAheadOfTheCursorInStrictRotation) {
    const uint32_t e = streamOutput::kQuarterBytes;
    // Wherever the rotation stands, its quarter k: the cases relative to it.
    const uint32_t k = uint32_t(streamOutput::expectedQuarter());
    markQuarters();
    cursorAt(k * e + 0x1000);
    EXPECT_EQ(filled(), std::vector<int>{int((k + 2) % 4)});
    markQuarters();
    cursorAt(k * e + 0x2000);            // still in quarter k: nothing
    cursorAt(((k + 2) % 4) * e + 0x100); // two ahead of the expected one: nothing
    cursorAt(((k + 1) % 4) * e);         // exactly on a boundary: nothing
    EXPECT_TRUE(filled().empty());
    cursorAt(((k + 1) % 4) * e + 4);
    EXPECT_EQ(filled(), std::vector<int>{int((k + 3) % 4)});
    EXPECT_EQ(streamOutput::expectedQuarter(), int((k + 2) % 4));
    // Held up: the cursor already in the quarter after the expected one fills nothing until
    // the cursor comes round.
    markQuarters();
    cursorAt(((k + 3) % 4) * e + 0x800);
    cursorAt(((k + 0) % 4) * e + 0x800);
    EXPECT_TRUE(filled().empty());
    cursorAt(((k + 2) % 4) * e + 0x800);
    EXPECT_EQ(filled(), std::vector<int>{int(k % 4)});
    // While stop is requested the poll fills nothing.
    markQuarters();
    streamOutput::requestStop();
    cursorAt(((k + 3) % 4) * e + 0x800);
    EXPECT_TRUE(filled().empty());
}

TEST_F(streamTest, StopSilencesAndRewindsAndRestartRefillsAllFourQuarters) {
    ASSERT_TRUE(streamOutput::restart());
    ASSERT_TRUE(streamOutput::getBuffer()->setCurrentPosition(0x5000));
    streamOutput::stop();
    EXPECT_TRUE(streamOutput::isStopRequested());
    EXPECT_TRUE(streamOutput::isRefillPending());
    uint32_t play = 1, write = 1;
    ASSERT_TRUE(streamOutput::getBuffer()->getCurrentPosition(&play, &write));
    EXPECT_EQ(play, 0u);
    void *a, *b;
    uint32_t na, nb;
    ASSERT_TRUE(streamOutput::getBuffer()->lock(0, 0, &a, &na, &b, &nb, sndLockEntireBuffer));
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(a), static_cast<uint8_t*>(a) + na),
              std::vector<uint8_t>(na, 0));
    streamOutput::getBuffer()->unlock(a, na, b, nb);
    markQuarters();
    ASSERT_TRUE(streamOutput::restart());
    EXPECT_EQ(filled(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(streamOutput::isRefillPending());
    EXPECT_FALSE(streamOutput::isStopRequested());
    // Played out through the device: the song goes on where the first start left it (its first
    // pattern filled the four quarters then, the second pattern now).
    std::vector<int16_t> out(2 * 512);
    ASSERT_EQ(theSoundSystem.getDevice()->render(out.data(), 512), 512);
    EXPECT_EQ(out[1000], int16_t(std::lrint(3 * 4096 * 0.999)));
}

TEST_F(streamTest, TheVolumeIsTheMusicVolumeTimesTheMaster) {
    soundMasterVolume = 0.5f;
    streamOutput::setVolume(1.0f);
    int32_t volume = 0;
    ASSERT_TRUE(streamOutput::getBuffer()->getVolume(volume));
    EXPECT_EQ(volume, -999);
    soundMasterVolume = 1.0f;
    streamOutput::setVolume(1.0f);
    ASSERT_TRUE(streamOutput::getBuffer()->getVolume(volume));
    EXPECT_EQ(volume, 0);
}

// The staged songs through the stream and the device, the poll and the reads driven as the two
// threads would (every 100 ms of output): no second without sound; the level song's conditions
// as the battle asks for them.
TEST_F(musicTest, TheStagedSongsPlayWithoutASilentSecond) {
    struct Case {
        const char* song;
        std::vector<int32_t> conditions; // requested at the start of each 6 s
    };
    const Case cases[] = {{"sfx/menu/menu01.dsf", {}},
                          {"sfx/desert/g02.dsf", {1, 3, 2, 1}},
                          {"sfx/win/win.dsf", {}},
                          {"sfx/lose/lose.dsf", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.song);
        ASSERT_FALSE(musicPlayer::playSong((std::string(JX_STAGE_DIR) + "/" + c.song).c_str()));
        ASSERT_TRUE(streamOutput::restart());
        const int seconds = 24;
        std::vector<int16_t> out(2 * 2205);
        double energy = 0;
        int silentSeconds = 0;
        for (int step = 0; step < seconds * 10; ++step) {
            if (step % 60 == 0 && size_t(step / 60) < c.conditions.size())
                musicPlayer::requestCondition(c.conditions[size_t(step / 60)]);
            ASSERT_EQ(theSoundSystem.getDevice()->render(out.data(), 2205), 2205);
            streamOutput::poll();
            while (musicPlayer::readNext()) {
            }
            for (int16_t v : out)
                energy += double(v) * v;
            if (step % 10 == 9) {
                silentSeconds += std::sqrt(energy / 44100) < 200 ? 1 : 0;
                energy = 0;
            }
        }
        EXPECT_EQ(silentSeconds, 0);
        if (!c.conditions.empty())
            EXPECT_NE(musicPlayer::getResumePoint(3).part, -1);
        streamOutput::stop();
    }
}

} // namespace
