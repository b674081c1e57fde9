// Interface sounds heard by the GUI tests: the sound system in manual mode on the opened front
// end, with row 194 given a sound file. The row plays on channel 11, which it holds while it
// plays, so a test that frees the channel sees whether the row was played again.
#pragma once

#include "audio/sfxtable.h"
#include "audio/soundsystem.h"
#include "gui/gameoptions.h"
#include "shell/jx.h"
#include "tests/support/frontend.h"

#include "sndsound.h"
#include "testutil.h"

#include <algorithm>
#include <filesystem>
#include <string>

class interfaceSounds : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        std::filesystem::create_directories(dir / "bin");
        std::filesystem::current_path(dir / "bin");
        sndOptions options;
        options.manual = true;
        sndSetOptions(options);
        ASSERT_TRUE(theSoundSystem.init(nullptr));
        theJx.settings = &settings;
        giveSound(kRow);
    }
    void TearDown() override {
        theJx.settings = nullptr;
        resetSfxChannels();
        theSoundSystem.shutdown();
        sndSetOptions(sndOptions());
        FrontEndTest::TearDown();
    }
    // Whether the row was played since the last look (and frees its channel).
    static bool played() {
        const bool was = sfxChannelOwners[kChannel] == &sfxTable[kRow];
        sfxChannelOwners[kChannel] = nullptr;
        return was;
    }

    // Gives the row a sound file of its own.
    void giveSound(int row) {
        char path[260];
        ASSERT_TRUE(sfxEntryPath(sfxTable[row], path, sizeof path));
        std::string relative(path);
        std::replace(relative.begin(), relative.end(), '\\', '/');
        oxtest::writeBytes(dir / relative.substr(3),
                           oxtest::readBytes(std::string(JX_TEST_DATA_DIR) + "/tone22s16.wav"));
    }
    // Whether another row was played since the last look (and frees its channel).
    static bool playedRow(int row) {
        sfxEntry*& owner = sfxChannelOwners[sfxTable[row].channel];
        const bool was = owner == &sfxTable[row];
        owner = nullptr;
        return was;
    }

    static constexpr int kRow = 194;
    static constexpr int kChannel = 11;
    gameOptions settings;
};
