// Tests of the set-up program's settings: no file, the language from the readme files, files
// of the game, what the reader skips and where it stops, a file read back whole, malformed
// files, and a save that cannot be done.
#include "gui/settings/qopnsymbols.h"
#include "oxfile.h"
#include "setupoptions.h"
#include "syspath.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

// Checks how the settings reader and writer treat a file by going through a real one on disk: a
// test puts text in place with give, loads it into a fresh setupOptions, then looks at the getters
// or at the text that save wrote. The settings file lies below home, while the readme files that
// decide the language lie below root. SetUp runs the base fixture first, then adds the symbol
// folder and registers the options file, all before a test loads or saves.
class SetupOptions : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        GameRootTest::SetUp();
        // Saving depends on this search path: the last test drops the paths and expects its save
        // to fail.
        oxCFile::addPath("..\\Symbols");
        ASSERT_TRUE(sys::registerWritable(QOPN_OPTIONS_FILE));
    }
    fs::path saved() const { return home / "bin" / QOPN_OPTIONS_FILE; }
    std::string savedText() const { return oxtest::readBytes(saved()); }
    // A settings file of the user's, as the game or an earlier run left it.
    void give(const std::string& text) const { oxtest::writeBytes(saved(), text); }
    void readme(const char* name) const { oxtest::writeBytes(root / "bin" / name, "readme\n"); }
};

TEST_F(SetupOptions, WithoutAFileTheStartValuesAreSavedWithOneDefaultRecord) {
    setupOptions o;
    EXPECT_FALSE(o.load());
    EXPECT_EQ(o.getLanguage(), 0);
    EXPECT_FLOAT_EQ(o.getRotateSpeed(), 3.0f);
    EXPECT_FLOAT_EQ(o.getSpeechVolume(), 114.3f);
    ASSERT_TRUE(o.save());
    const std::string text = savedText();
    // With a start position of 0, rfind can match only at the very beginning, so this tests a
    // prefix.
    EXPECT_EQ(text.rfind("options (\n\tlanguage(0)\n", 0), 0u) << text;
    EXPECT_NE(text.find("\tname(\"ZIRUD DISPLAY\",on)\n"), std::string::npos);
    EXPECT_EQ(text.find("display", text.find("display") + 1), std::string::npos)
        << "one display record";
}

TEST_F(SetupOptions, TheLanguageComesFromTheReadmeFileNotFromTheSettings) {
    give("options ( language(0) )");
    readme("readme_ger.txt");
    setupOptions o;
    EXPECT_TRUE(o.load());
    EXPECT_EQ(o.getLanguage(), 2);
    ASSERT_TRUE(o.save());
    EXPECT_NE(savedText().find("\tlanguage(2)\n"), std::string::npos);

    fs::remove(root / "bin" / "readme_ger.txt");
    readme("readme_spa.txt");
    readme("readme_ita.txt"); // the first in table order wins
    // The first save left language(2) in the file, so a 3 here can come only from the readme
    // files.
    setupOptions second;
    EXPECT_TRUE(second.load());
    EXPECT_EQ(second.getLanguage(), 3);
}

TEST_F(SetupOptions, AGameFileWithItsOwnLanguageReads) {
    give("options ( language(5) musicvolume(12.5) mouseaxes(0) settingtwelve(1) "
         "settingtwentyeight(off) settingthirty(7) settingthirtythree(-3) )");
    setupOptions o;
    EXPECT_TRUE(o.load());
    // No readme file is present, so the 5 in the file is passed over.
    EXPECT_EQ(o.getLanguage(), 0);
    EXPECT_FLOAT_EQ(o.getMusicVolume(), 12.5f);
    // mouseaxes and settingtwelve are stored inverted: 0 reads as a true swap flag, and 1 reads as
    // false for setting 12. settingtwentyeight is not inverted.
    EXPECT_TRUE(o.getSwapMouseAxes());
    EXPECT_FALSE(o.getSetting12());
    EXPECT_FALSE(o.getSetting28());
    EXPECT_EQ(o.getSetting30(), 7);
    EXPECT_EQ(o.getSetting33(), -3);
}

TEST_F(SetupOptions, UnknownSymbolsAreSkippedAloneAndAListAfterOneEndsTheRead) {
    // The reader gets past spareone, which has no list, and past spareoption with its nested list.
    // sparetwo, followed by a blank, is skipped alone, so the loose (5) ends the read; load still
    // succeeds and ambientvolume keeps its start value of 101.6.
    give("options ( spareone sfxvolume(10) spareoption(1 (2) 3) speechvolume(20) "
         "sparetwo (5) ambientvolume(30) )");
    setupOptions o;
    EXPECT_TRUE(o.load());
    EXPECT_FLOAT_EQ(o.getSfxVolume(), 10.0f);
    EXPECT_FLOAT_EQ(o.getSpeechVolume(), 20.0f);
    EXPECT_FLOAT_EQ(o.getAmbientVolume(), 101.6f) << "read after the list that ended the read";
}

TEST_F(SetupOptions, AWrittenFileReadsBackWhole) {
    readme("readme_fre.txt");
    give("options ( rotatespeed(1.25) pitchspeed(2.5) zoomspeed(3.75) scrollspeed(5.5)\n"
         "  settingthirtythree(9) mouseaxes(0) mastervolume(1) musicvolume(2) sfxvolume(3)\n"
         "  speechvolume(4) ambientvolume(5) settingtwentyeight(off) settingthirty(0)\n"
         "  settingtwelve(1) settingthirteen(0)\n"
         "  display ( name(\"Card\", on) antialiasing(unavailable) mipmapping(off)\n"
         "            shadows(off) textureformats(0,1,0) screenformats(1,0) detaillevel(1.5)\n"
         "            resolution(2) screenformat(0) textureformat(2) gamma(0.8) adapter(1) ) )");
    setupOptions first;
    ASSERT_TRUE(first.load());
    ASSERT_TRUE(first.save());
    // Kept before the second save overwrites the file; equal texts at the end show that another
    // load and save changes nothing.
    const std::string once = savedText();
    setupOptions second;
    ASSERT_TRUE(second.load());
    EXPECT_EQ(second.getLanguage(), 1);
    EXPECT_FLOAT_EQ(second.getScrollSpeed(), 5.5f);
    EXPECT_EQ(second.getSetting33(), 9);
    EXPECT_TRUE(second.getSwapMouseAxes());
    EXPECT_FALSE(second.getSetting12());
    EXPECT_TRUE(second.getSetting13());
    EXPECT_FALSE(second.getSetting28());
    EXPECT_EQ(second.getSetting30(), 0);
    const videoOptions* d = second.getCurrentDisplay();
    EXPECT_STREQ(d->name, "Card");
    // "unavailable" reads as the unset state, and saving writes that state as "unavailable" again.
    EXPECT_EQ(d->antialiasing, VIDEO_SWITCH_UNSET);
    EXPECT_EQ(d->mipmapping, VIDEO_SWITCH_OFF);
    EXPECT_EQ(d->shadows, VIDEO_SWITCH_OFF);
    EXPECT_EQ(d->textureFormatAvailable[2], 0);
    EXPECT_EQ(d->screenFormatAvailable[1], 0);
    EXPECT_FLOAT_EQ(d->detailLevel, 1.5f);
    EXPECT_EQ(d->resolutionIndex, 2);
    EXPECT_EQ(d->textureFormat, 2);
    EXPECT_FLOAT_EQ(d->gamma, 0.8f);
    EXPECT_EQ(d->adapterIndex, 1);
    EXPECT_NE(once.find("antialiasing(unavailable)"), std::string::npos);
    ASSERT_TRUE(second.save());
    EXPECT_EQ(savedText(), once);
}

TEST_F(SetupOptions, MalformedFilesFailWithoutHarm) {
    const char* files[] = {
        "",
        "display ( )",
        "options",
        "options ( musicvolume )",
        "options ( musicvolume(\"loud\") )",
        "options ( musicvolume(1 2) )",
        "options ( settingtwentyeight(1) )",
        "options ( display ( name(7) ) )",
        "options ( display ( vsync(on) textureformats(1,\"x\") ) )",
        "options ( spareoption(1 (2 )",
        "\xFF\xFE\x01(((",
        "OXB",
    };
    for (const char* text : files) {
        give(text);
        setupOptions o;
        EXPECT_FALSE(o.load()) << text;
        // One record remains even when the fault lies inside a display block.
        EXPECT_EQ(o.getNumDisplays(), 1);
    }
    // Values read before the fault stay.
    give("options ( sfxvolume(5) musicvolume(oops) )");
    setupOptions partial;
    EXPECT_FALSE(partial.load());
    EXPECT_FLOAT_EQ(partial.getSfxVolume(), 5.0f);

    static const char kAlphabet[] = "options(display)name\"onf0123456789.,-\n \xFF";
    // The fixed seed gives the same 200 inputs of 0 to 299 bytes on each run, so a crash can be
    // repeated.
    std::mt19937 random(24);
    for (int i = 0; i < 200; ++i) {
        std::string bytes(size_t(random() % 300), '\0');
        // sizeof counts the closing null, which the minus one keeps out of the draw.
        for (char& c : bytes)
            c = kAlphabet[random() % (sizeof kAlphabet - 1)];
        give(bytes);
        setupOptions o;
        o.load(); // never crashes, whatever it answers
    }
}

TEST_F(SetupOptions, ASaveWhoseSymbolsFailKeepsTheOldFile) {
    setupOptions o;
    ASSERT_TRUE(o.save());
    const std::string old = savedText();
    // Without the paths the symbols cannot be found. The old text survives only if that failure
    // comes before the file is replaced.
    oxCFile::resetPaths();
    EXPECT_FALSE(o.save());
    EXPECT_EQ(savedText(), old);
}

} // namespace
