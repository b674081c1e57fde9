// The game's half of the settings: the file read back as written (the inverted flags, an
// unavailable switch), the language entry (300, 9, unchanged), the detail level's limits, an
// empty main block; the volumes reaching the sound system and the stream; the defaults fitted to
// the adapter; applying a display record (stopping after the gamma, or changing the mode in its
// order); and the set-up program run when the file is missing.
#include "gui/gameoptions.h"

#include "audio/ambientscape.h"
#include "audio/soundsystem.h"
#include "audio/streamoutput.h"
#include "buildings/trails.h"
#include "gui/settings/qopnsymbols.h"
#include "ingame/mouse3d.h"
#include "oxadapterrecord.h"
#include "oxemitter.h"
#include "oxmap.h"
#include "shell/fence.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "sndsound.h"
#include "syspath.h"
#include "tests/support/frontend.h"
#include "tests/support/journal.h"
#include "testutil.h"
#include "winmessagebox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "oxlockstep.h"

namespace {

namespace fs = std::filesystem;

// A game root with the staged symbols and text strings of the test's own, the settings file
// registered as the game registers it.
class settingsFile : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        GameRootTest::SetUp();
        oxCFile::addPath("..\\Symbols");
        ASSERT_TRUE(sys::registerWritable(QOPN_OPTIONS_FILE));
    }
    void TearDown() override {
        theJx.settings = nullptr;
        GameRootTest::TearDown();
    }
    void writeSettings(const std::string& text) const {
        fs::create_directories(home / "bin");
        oxtest::writeBytes(home / "bin" / QOPN_OPTIONS_FILE, text);
    }
    std::string written() const { return oxtest::readBytes(home / "bin" / QOPN_OPTIONS_FILE); }
};

TEST_F(settingsFile, WhatIsWrittenReadsBackWithTheInvertedFlagsAndUnavailableSwitches) {
    gameOptions out;
    out.setRotateSpeed(1.5f);
    out.setScrollSpeed(9.25f);
    out.setSwapMouseAxes(true);
    out.setMusicVolume(12.0f);
    out.setSfxVolume(34.0f);
    out.setMasterVolume(56.0f);
    out.setSpeechVolume(78.0f);
    out.setAmbientVolume(90.0f);
    out.setLanguage(3);
    videoOptions* d = out.getCurrentDisplay();
    d->antialiasing = VIDEO_SWITCH_UNSET;
    d->mipmapping = VIDEO_SWITCH_OFF;
    d->shadows = VIDEO_SWITCH_OFF;
    d->detailLevel = 2.5f;
    d->resolutionIndex = 1;
    d->gamma = 1.25f;
    ASSERT_TRUE(out.save());
    const std::string file = written();
    // Stored inverted: 0 means swapped.
    EXPECT_NE(file.find("(0)"), std::string::npos) << file;

    gameOptions in;
    theJx.settings = &in;
    EXPECT_TRUE(in.load());
    EXPECT_FLOAT_EQ(in.getRotateSpeed(), 1.5f);
    EXPECT_FLOAT_EQ(in.getScrollSpeed(), 9.25f);
    EXPECT_TRUE(in.getSwapMouseAxes());
    EXPECT_FLOAT_EQ(in.getMusicVolume(), 12.0f);
    EXPECT_FLOAT_EQ(in.getSfxVolume(), 34.0f);
    EXPECT_FLOAT_EQ(in.getMasterVolume(), 56.0f);
    EXPECT_FLOAT_EQ(in.getSpeechVolume(), 78.0f);
    EXPECT_FLOAT_EQ(in.getAmbientVolume(), 90.0f);
    EXPECT_EQ(in.getLanguage(), 3);
    EXPECT_TRUE(in.getSetting12());
    EXPECT_TRUE(in.getSetting13());
    const videoOptions* r = in.getCurrentDisplay();
    EXPECT_EQ(r->antialiasing, VIDEO_SWITCH_UNSET);
    EXPECT_EQ(r->mipmapping, VIDEO_SWITCH_OFF);
    EXPECT_EQ(r->shadows, VIDEO_SWITCH_OFF);
    EXPECT_FLOAT_EQ(r->detailLevel, 2.5f);
    EXPECT_EQ(r->resolutionIndex, 1);
    EXPECT_FLOAT_EQ(r->gamma, 1.25f);
    // The screen size the render front end opens with follows the resolution read.
    EXPECT_EQ(screenWidth, 800);
    EXPECT_EQ(screenHeight, 600);
}

TEST_F(settingsFile, TheLanguageEntryAndTheTextsItReloads) {
    fs::remove(root / "Symbols");
    fs::create_directories(root / "Symbols");
    for (const char* file : {"qopn_sym.h", "qedt_sym.h"})
        fs::copy_file(fs::path(JX_STAGE_DIR) / "Symbols" / file, root / "Symbols" / file);
    oxtest::writeBytes(root / "Symbols" / "jxstrings.h", "//+ \"English\"");
    oxtest::writeBytes(root / "Symbols" / "jxstrings.h.spa", "//+ \"Espanol\"");
    const struct {
        const char* entry; // the language entry of the file, or none
        int32_t held;      // the game's language before
        int32_t expected;
        const char* text; // the text 0 after reading ("old" when nothing was reloaded)
    } cases[] = {
        {"language(300)", 0, 0, "old"},
        {"language(9)", 2, 0, "English"},
        {"language(3)", 0, 3, "Espanol"},
        {"language(3)", 3, 3, "old"},
        {"", 2, 2, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        writeSettings(std::string("options ( ") + c.entry + " )\n");
        oxtest::writeBytes(root / "Symbols" / "old.h", "//+ \"old\"");
        ASSERT_TRUE(reloadTextStrings("..\\Symbols\\old.h"));
        gameOptions options;
        options.setLanguage(c.held);
        theJx.settings = &options;
        EXPECT_TRUE(options.load());
        EXPECT_EQ(options.getLanguage(), c.expected);
        EXPECT_STREQ(getString(0), c.text);
        theJx.settings = nullptr;
    }
}

TEST_F(settingsFile, AnEmptyMainBlockIsAValidFileThatChangesNothing) {
    writeSettings("options ( )\n");
    gameOptions options;
    options.setRotateSpeed(8.0f);
    EXPECT_TRUE(options.load());
    EXPECT_FLOAT_EQ(options.getRotateSpeed(), 8.0f);
    // A block that does not begin with its symbol is refused; a malformed entry stops the read
    // and keeps what was read before it.
    writeSettings("display ( )\n");
    EXPECT_FALSE(options.load());
    writeSettings("options ( rotatespeed ( 2.0 ) pitchspeed ( \"x\" ) zoomspeed ( 7.0 ) )\n");
    EXPECT_FALSE(options.load());
    EXPECT_FLOAT_EQ(options.getRotateSpeed(), 2.0f);
    EXPECT_FLOAT_EQ(options.getZoomSpeed(), 3.0f);
}

TEST_F(settingsFile, WithoutTheFileTheSetUpProgramRunsOnceAndTheFileIsReadAgain) {
    // A program in the set-up program's place writes the file into the user folder and ends.
    const fs::path program = root / "bin" / "qsetup";
    oxtest::writeBytes(program, "#!/bin/sh\nmkdir -p \"$JX_HOME/bin\"\n"
                                "echo 'options ( rotatespeed ( 6.5 ) )' > "
                                "\"$JX_HOME/bin/options.qed\"\n");
    chmod(program.c_str(), 0755);
    winTestResetBoxes();
    gameOptions options;
    EXPECT_TRUE(options.load());
    EXPECT_FLOAT_EQ(options.getRotateSpeed(), 6.5f);
    EXPECT_EQ(winTestBoxCount(), 0);
    // A program that writes nothing: false, without a box.
    fs::remove(home / "bin" / QOPN_OPTIONS_FILE);
    oxtest::writeBytes(program, "#!/bin/sh\nexit 0\n");
    EXPECT_FALSE(options.load());
    EXPECT_EQ(winTestBoxCount(), 0);
    // No program: the box, and false.
    fs::remove(program);
    EXPECT_FALSE(options.load());
    EXPECT_EQ(winTestBoxCount(), 1);
    EXPECT_STREQ(winTestLastBoxText(), "qsetup.exe not found.. BAD install");
    EXPECT_STREQ(winTestLastBoxCaption(), "Error");
    winTestResetBoxes();
}

// The volumes as the sound system and the music stream take them, in manual mode.
class settingsVolumes : public oxtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        sndOptions manual;
        manual.manual = true;
        sndSetOptions(manual);
        ASSERT_TRUE(theSoundSystem.init(nullptr));
    }
    void TearDown() override {
        theSoundSystem.shutdown();
        sndSetOptions(sndOptions());
        TempDirTest::TearDown();
    }
    // The stream's attenuation as the buffer holds it.
    static int32_t streamVolume() {
        int32_t v = 1;
        sndBuffer* b = streamOutput::getBuffer();
        return b && b->getVolume(v) ? v : 1;
    }
};

TEST_F(settingsVolumes, EachVolumeReachesItsPlayerAsAFractionOf127) {
    gameOptions options;
    // The constructor gives the defaults: effects 1, speech 0.9, ambient 0.8, music 0.45.
    EXPECT_FLOAT_EQ(soundMasterVolume, 1.0f);
    EXPECT_FLOAT_EQ(theSoundSystem.getSpeechVolume(), 0.9f);
    EXPECT_FLOAT_EQ(theAmbientScape.getVolume(), 0.8f);
    EXPECT_EQ(streamVolume(), soundVolumeToAttenuation(0.45f));
    options.setMusicVolume(25.4f);
    EXPECT_EQ(streamVolume(), soundVolumeToAttenuation(0.2f));
    options.setMasterVolume(63.5f);
    EXPECT_FLOAT_EQ(soundMasterVolume, 0.5f);
    EXPECT_EQ(streamVolume(), soundVolumeToAttenuation(0.2f));
    options.setSpeechVolume(12.7f);
    EXPECT_FLOAT_EQ(theSoundSystem.getSpeechVolume(), 0.1f);
    options.setAmbientVolume(200.0f);
    EXPECT_FLOAT_EQ(theAmbientScape.getVolume(), 1.0f) << "at most 1";
    EXPECT_FLOAT_EQ(options.getAmbientVolume(), 200.0f);
    // The defaults again, whatever the setters left.
    options.setDefaults(true);
    EXPECT_FLOAT_EQ(soundMasterVolume, 1.0f);
    EXPECT_FLOAT_EQ(options.getMasterVolume(), 127.0f);
    EXPECT_EQ(streamVolume(), soundVolumeToAttenuation(0.45f));
    EXPECT_FLOAT_EQ(theSoundSystem.getSpeechVolume(), 0.9f);
    EXPECT_FLOAT_EQ(options.getSpeechVolume(), 114.3f);
}

// The display record applied on the recording context.
class settingsDisplay : public jxtest::FrontEndTest {};

TEST_F(settingsDisplay, TheDetailLevelIsKeptWithinItsMaximum) {
    const struct {
        float level, expected;
    } cases[] = {{5.5f, 4.5f}, {-1.0f, 4.0f}, {2.0f, 2.0f}, {4.0f, 4.0f}};
    gameOptions options;
    for (const auto& c : cases) {
        videoOptions* d = options.getCurrentDisplay();
        d->detailLevel = c.level;
        options.applyVideoOptions(d, true);
        EXPECT_FLOAT_EQ(d->detailLevel, c.expected) << c.level;
    }
}

TEST_F(settingsDisplay, TheSwitchesTakeEffectAndTheModeChangesOnlyWhenNotInitial) {
    gameOptions options;
    videoOptions* d = options.getCurrentDisplay();
    d->detailTextures = VIDEO_SWITCH_OFF;
    d->particles = VIDEO_SWITCH_OFF;
    d->forceFx = VIDEO_SWITCH_OFF;
    d->gamma = 1.5f;
    addAirUnitForces(); // on before: the switch must go off
    context()->log().clear();
    options.applyVideoOptions(d, true);
    EXPECT_FALSE(oxCMap::detailsOn);
    EXPECT_TRUE(oxCEmitter::particlesDisabled);
    EXPECT_FALSE(airUnitForcesOn());
    EXPECT_EQ(context()->log().first("setGamma")->args, "1.5");
    EXPECT_EQ(context()->log().count("changeMode"), 0u) << "stops after the gamma";

    d->detailTextures = d->particles = d->forceFx = VIDEO_SWITCH_ON;
    d->screenFormat = 0;
    d->textureFormat = 0;
    d->resolutionIndex = 7; // no such mode: the first
    GAME_STATE = GAME_FRONTEND;
    gamePointer = new cMouse3d();
    context()->log().clear();
    options.applyVideoOptions(d, false);
    EXPECT_TRUE(oxCMap::detailsOn);
    EXPECT_FALSE(oxCEmitter::particlesDisabled);
    EXPECT_TRUE(airUnitForcesOn());
    // The mode change: the gamma, the adapter record, the change, the gamma again, the fonts.
    EXPECT_TRUE(context()->log().inOrder(
        {"setGamma", "selectAdapter", "changeMode", "setGamma", "createFont"}))
        << context()->log().dump();
    const oxAdapterRecord* a = context()->selectAdapter(0);
    EXPECT_EQ(a->screenDepth, 16);
    EXPECT_EQ(a->textureDepth, 8);
    EXPECT_EQ(a->modeIndex, 0);
    // In the front end the pointer's cursors are set again.
    const std::vector<const oxtest::Call*> cursors = context()->log().all("setCursor");
    ASSERT_FALSE(cursors.empty());
    ASSERT_FALSE(cursors.back()->pointers.empty());
    EXPECT_EQ(cursors.back()->pointers[0], fence::getBitmap(99));
    EXPECT_NE(fence::getBitmap(99), nullptr);
    delete gamePointer;
    gamePointer = nullptr;
    // A running game keeps its mode.
    GAME_STATE = GAME_RUNNING;
    context()->log().clear();
    options.applyVideoOptions(d, false);
    EXPECT_EQ(context()->log().count("changeMode"), 0u);
}

TEST_F(settingsDisplay, TheDefaultsFitTheAdapterAndKeepTheModeOnlyWhenAsked) {
    oxAdapterRecord* a = context()->selectAdapter(0);
    ASSERT_NE(a, nullptr);
    a->multisampleSupported = 0;
    a->mipMapsSupported = 1;
    a->mipMapping = 0;
    a->screen16Offered = 1;
    a->texture8Offered = 0;
    gameOptions options;
    videoOptions* d = options.getCurrentDisplay();
    d->resolutionIndex = 1;
    d->shadows = VIDEO_SWITCH_OFF;
    d->gamma = 2.0f;
    deselectAfterOrderSwitch = 1;
    options.setDefaults(true);
    EXPECT_EQ(d->antialiasing, VIDEO_SWITCH_UNSET);
    EXPECT_EQ(d->mipmapping, VIDEO_SWITCH_OFF);
    EXPECT_EQ(d->shadows, VIDEO_SWITCH_ON);
    EXPECT_EQ(d->textureFormatAvailable[0], 0);
    EXPECT_EQ(d->textureFormatAvailable[1], 1);
    EXPECT_EQ(d->screenFormat, 1);
    EXPECT_EQ(d->resolutionIndex, 1);
    EXPECT_FLOAT_EQ(d->gamma, 1.0f);
    EXPECT_EQ(deselectAfterOrderSwitch, 1) << "without the pointer object the switch stays";
    options.setDefaults(false);
    EXPECT_EQ(d->screenFormat, 0);
    EXPECT_EQ(d->resolutionIndex, 0);
}

} // namespace
