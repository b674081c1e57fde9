// The game's own sound files, as the build staged them: every row of the table and both
// ambient scapes load from the game's folders and play through the sound system.
#include "audio/sfxrows.h"
#include "audio/sfxtable.h"
#include "audio/soundsystem.h"

#include "helpers/testutil.h"
#include "sndsound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// Opens the real sound system in manual mode for each test, then checks the staged files through
// the same loading calls the game code offers. Two tests turn table rows into file names, load
// each one and release it before the next. The third plays row 1 and pulls the mixed output itself
// with render, so it needs no listening device.
class stagedSounds : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        GameRootTest::SetUp();
        sndOptions options;
        options.manual = true;
        sndSetOptions(options);
        ASSERT_TRUE(theSoundSystem.init(nullptr));
    }
    void TearDown() override {
        theSoundSystem.shutdown();
        // The options are global and outlive the fixture, so the defaults go back once the system
        // is shut down.
        sndSetOptions(sndOptions());
        GameRootTest::TearDown();
    }
};

TEST_F(stagedSounds, EveryRowAndBothScapesLoadFromTheGameFolders) {
    std::vector<std::string> names;
    // Row 0 is left out. Names are gathered first, so a row without a path ends the test before
    // anything loads.
    for (int row = 1; row < kSfxRows; ++row) {
        char path[260];
        ASSERT_TRUE(sfxEntryPath(sfxTable[row], path, sizeof path)) << row;
        names.emplace_back(path);
    }
    names.push_back(std::string(kGenericScapeFolder) + kScapeLoopFile);
    names.push_back(std::string(kGameScapeFolder) + kScapeLoopFile);
    // One-shots are numbered from 1, hence the inclusive bound.
    for (int i = 1; i <= kScapeOneShots; ++i)
        names.push_back(kGameScapeFolder + scapeOneShotFile(i));
    for (const std::string& name : names) {
        soundSample* sample = theSoundSystem.loadSample(name.c_str(), 0);
        ASSERT_NE(sample, nullptr) << name;
        EXPECT_TRUE(sample->isLoaded()) << name;
        EXPECT_GT(sample->getDuration(), 0.05f) << name;
        EXPECT_LT(sample->getDuration(), 5.0f) << name;
        theSoundSystem.releaseSample(sample);
    }
}

TEST_F(stagedSounds, EveryLanguageFindsAFileInEachFolder) {
    for (int language = 0; language < 6; ++language) {
        // Fresh for each language, so every language tries the first named row of a folder again.
        std::vector<bool> tried(kSfxFolders, false);
        for (int row = 1; row < kSfxRows; ++row) {
            const sfxEntry& entry = sfxTable[row];
            // A row without a file name does not use up its folder's turn.
            if (!entry.fileName || tried[size_t(entry.folder)])
                continue;
            tried[size_t(entry.folder)] = true;
            const std::string name =
                std::string(sfxFolderPath(entry.folder, language)) + entry.fileName;
            soundSample* sample = theSoundSystem.loadSample(name.c_str(), 0);
            ASSERT_NE(sample, nullptr) << name;
            EXPECT_TRUE(sample->isLoaded()) << name;
            theSoundSystem.releaseSample(sample);
        }
    }
}

TEST_F(stagedSounds, AStagedSoundIsHeardThroughTheMix) {
    char path[260];
    ASSERT_TRUE(sfxEntryPath(sfxTable[1], path, sizeof path));
    soundSample* sample = theSoundSystem.loadSample(path, 0);
    ASSERT_NE(sample, nullptr);
    ASSERT_TRUE(sample->play(1.0f, false));
    // Two values per frame: 4096 for the 2048 frames that render counts.
    std::vector<int16_t> out(2 * 2048);
    ASSERT_EQ(theSoundSystem.getDevice()->render(out.data(), 2048), 2048);
    int peak = 0;
    // Widening to int before negating keeps -32768 correct: it gives 32768, which int16_t cannot
    // hold.
    for (int16_t s : out)
        peak = std::max(peak, s < 0 ? -int(s) : int(s));
    EXPECT_GT(peak, 3000);
}

} // namespace
