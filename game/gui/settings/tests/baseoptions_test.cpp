// Tests of the shared half of the settings: the default record, the whole file as written, the
// display blocks read back (names, markers, availability, what is skipped), the choice of the
// current record, the fit to an adapter, copies and mode comparison, and the whole-file save.
#include "gui/settings/baseoptions.h"
#include "gui/settings/qopnsymbols.h"
#include "recordingcontext.h"
#include "syspath.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The shared half with the two protected operations in reach, and a reader of display blocks
// alone.
class sharedOptions : public baseOptions {
  public:
    // The tests here drive display blocks directly through readDisplay, so a read of the whole
    // file is simply refused.
    bool readScript(oxCScript*) override { return false; }
    bool save() { return saveFile(QOPN_OPTIONS_FILE); }
    // Relies on addDefaultDisplay appending, so the last index is the new record. The record does
    // not become current, and the pointer is good only while the options object lives, because its
    // destructor deletes the records.
    videoOptions* add(const char* name) {
        addDefaultDisplay();
        videoOptions* d = getDisplay(getNumDisplays() - 1);
        d->setName(name);
        return d;
    }
    // Reads every display block of a file of display blocks.
    bool readDisplays(const char* file) {
        oxCScript s;
        // The symbols are loaded before the file is opened, since the loop below compares keywords
        // by the ids that this table gives them.
        if (!oxCScript::loadSymbols(QOPN_SYMBOL_FILE, QOPN_SYMBOL_PREFIX, QOPN_SYMBOL_VERSION) ||
            !s.openRead(file, true))
            return false;
        // Each pass takes one display symbol and hands the rest of its block to readDisplay, which
        // leaves the script ready for the next one. The first token that is not a symbol, such as
        // the end of the file, ends the loop as a success; a symbol other than display fails it.
        while (s.readTokenType() == oxTOKEN_SYMBOL)
            if (s.readSymbol() != QOPN_DISPLAY || !readDisplay(&s))
                return false;
        return true;
    }
    void setLanguage(int32_t l) { language = l; }
    void setSwap(bool on) { swapMouseAxes = on; }
};

// Keeps two places apart: test input is put under the bin folder of the game root, while a saved
// settings file is expected under the bin folder of home. Each test starts with the symbol folder
// on the search path and the settings file registered as writable.
class BaseOptions : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        GameRootTest::SetUp();
        // Both saving and reading load the symbol file by its bare name, so its folder has to be
        // on the search path; the last test takes it away to make a save fail.
        oxCFile::addPath("..\\Symbols");
        ASSERT_TRUE(sys::registerWritable(QOPN_OPTIONS_FILE));
    }
    static std::string read(const fs::path& p) { return oxtest::readBytes(p); }
    fs::path written() const { return home / "bin" / QOPN_OPTIONS_FILE; }
    void writeInBin(const char* name, const std::string& text) const {
        oxtest::writeBytes(root / "bin" / name, text);
    }
};

TEST_F(BaseOptions, TheDefaultRecordIsCurrentAndAsTheGameStartsIt) {
    sharedOptions o;
    ASSERT_EQ(o.getNumDisplays(), 1);
    const videoOptions* d = o.getCurrentDisplay();
    ASSERT_EQ(d, o.getDisplay(0));
    EXPECT_STREQ(d->name, "ZIRUD DISPLAY");
    // All eight switches have to start as on; unset would mean something else, as it is left out
    // of the file or written as unavailable.
    for (int32_t sw : {d->detailTextures, d->reflections, d->shadows, d->mipmapping, d->vsync,
                       d->antialiasing, d->forceFx, d->particles})
        EXPECT_EQ(sw, VIDEO_SWITCH_ON);
    // A fresh record holds 16 in both format fields. Fitting it to an adapter replaces these with
    // small indices, for example 1 for the texture format.
    EXPECT_EQ(d->screenFormat, 16);
    EXPECT_EQ(d->textureFormat, 16);
    ASSERT_EQ(d->resolutions.count, 2);
    EXPECT_EQ(d->resolutions[1]->width, 800);
    EXPECT_EQ(d->resolutions[1]->height, 600);
    EXPECT_FLOAT_EQ(d->maxDetailLevel, 4.0f);
    EXPECT_FLOAT_EQ(o.getMusicVolume(), 57.15f);
    EXPECT_FLOAT_EQ(o.getAmbientVolume(), 101.6f);
    EXPECT_EQ(o.getSetting30(), 1);
    EXPECT_TRUE(o.getSetting28());
}

// Compares the saved file byte for byte, so any change to the order, the indentation or the number
// formatting of the writer shows up here.
TEST_F(BaseOptions, TheFileIsWrittenInItsFixedLayout) {
    sharedOptions o;
    o.setLanguage(2);
    // Stored inverted: swapped axes come out as mouseaxes(0).
    o.setSwap(true);
    // The double quotes inside the name would end the quoted string early, so the writer turns
    // them into single ones and the file holds "Second 'card'".
    videoOptions* second = o.add("Second \"card\"");
    second->reflections = VIDEO_SWITCH_OFF;
    second->shadows = VIDEO_SWITCH_UNSET; // unset switches are left out
    // Unlike shadows above, an unset anti-aliasing switch is not dropped but written as
    // unavailable, which the reader turns back into unset.
    second->antialiasing = VIDEO_SWITCH_UNSET;
    second->mipmapping = VIDEO_SWITCH_OFF;
    // Clears the first of three flags, giving textureformats(0,1,1); the next line clears the
    // second of two, giving screenformats(1,0).
    second->textureFormatAvailable[0] = 0;
    second->screenFormatAvailable[1] = 0;
    second->detailLevel = 2.5f;
    second->adapterIndex = 1;
    ASSERT_TRUE(o.save());
    // Floats carry ten decimals, so the nearest float to 7.8 appears as 7.8000001907. Settings 12
    // and 13 are true but written inverted as 0, while setting 28 is written directly as on. Only
    // the first display has the on marker after its name, because adding the second did not make
    // it current.
    const std::string expected = "options (\n"
                                 "\tlanguage(2)\n"
                                 "\trotatespeed(3.0000000000)\n"
                                 "\tpitchspeed(7.8000001907)\n"
                                 "\tzoomspeed(3.0000000000)\n"
                                 "\tscrollspeed(4.2500000000)\n"
                                 "\tsettingthirtythree(0)\n"
                                 "\tmouseaxes(0)\n"
                                 "\tmastervolume(127.0000000000)\n"
                                 "\tmusicvolume(57.1500015259)\n"
                                 "\tsfxvolume(127.0000000000)\n"
                                 "\tspeechvolume(114.3000030518)\n"
                                 "\tambientvolume(101.5999984741)\n"
                                 "\tsettingtwentyeight(on)\n"
                                 "\tsettingthirty(1)\n"
                                 "\tsettingtwelve(0)\n"
                                 "\tsettingthirteen(0)\n"
                                 "\tdisplay (\n"
                                 "\t\tname(\"ZIRUD DISPLAY\",on)\n"
                                 "\t\tdetailtextures(on)\n"
                                 "\t\treflections(on)\n"
                                 "\t\tshadows(on)\n"
                                 "\t\tantialiasing(on)\n"
                                 "\t\tmipmapping(on)\n"
                                 "\t\tvsync(on)\n"
                                 "\t\tforcefx(on)\n"
                                 "\t\tparticles(on)\n"
                                 "\t\ttextureformats(1,1,1)\n"
                                 "\t\tscreenformats(1,1)\n"
                                 "\t\tdetaillevel(0.0000000000)\n"
                                 "\t\tresolution(0)\n"
                                 "\t\tscreenformat(16)\n"
                                 "\t\ttextureformat(16)\n"
                                 "\t\tgamma(1.0000000000)\n"
                                 "\t\tadapter(0)\n"
                                 "\t\t)\n"
                                 "\tdisplay (\n"
                                 "\t\tname(\"Second 'card'\")\n"
                                 "\t\tdetailtextures(on)\n"
                                 "\t\treflections(off)\n"
                                 "\t\tantialiasing(unavailable)\n"
                                 "\t\tmipmapping(off)\n"
                                 "\t\tvsync(on)\n"
                                 "\t\tforcefx(on)\n"
                                 "\t\tparticles(on)\n"
                                 "\t\ttextureformats(0,1,1)\n"
                                 "\t\tscreenformats(1,0)\n"
                                 "\t\tdetaillevel(2.5000000000)\n"
                                 "\t\tresolution(0)\n"
                                 "\t\tscreenformat(16)\n"
                                 "\t\ttextureformat(16)\n"
                                 "\t\tgamma(1.0000000000)\n"
                                 "\t\tadapter(1)\n"
                                 "\t\t)\n"
                                 "\t)\n";
    EXPECT_EQ(read(written()), expected);
    EXPECT_FALSE(fs::exists(root / "bin" / QOPN_OPTIONS_FILE)) << "the game root is not written";
}

TEST_F(BaseOptions, DisplayBlocksReadIntoTheRecordOfTheirName) {
    sharedOptions o;
    videoOptions* other = o.add("Other");
    // The first block names a known record without marking it, so its values go there while the
    // current record stays current. Its bare unknown symbols are skipped, and the surplus fourth
    // texture flag does not stop the read, as gamma after it still arrives. The second block puts
    // an entry before its name, carries a nested list to step over and gives only one of two
    // screen flags.
    writeInBin("d.qed", "display ( name(\"Other\") reflections(off) antialiasing(unavailable)\n"
                        "          spareone spareone textureformats(0,1,0,1) gamma(1.5) )\n"
                        "display ( shadows(off) name(\"Unknown\") vsync(on) particles(off)\n"
                        "          sparedisplaya(1 2 (3)) mipmapping(off) screenformats(0) )\n");
    ASSERT_TRUE(o.readDisplays("d.qed"));
    EXPECT_EQ(other->reflections, VIDEO_SWITCH_OFF);
    EXPECT_EQ(other->antialiasing, VIDEO_SWITCH_UNSET);
    EXPECT_EQ(other->textureFormatAvailable[0], 0);
    // The third value of 0,1,0,1 lands in the third slot.
    EXPECT_EQ(other->textureFormatAvailable[2], 0);
    EXPECT_FLOAT_EQ(other->gamma, 1.5f);
    // An unknown name without a marker: its values go to the current record, which keeps its
    // name.
    const videoOptions* current = o.getCurrentDisplay();
    EXPECT_STREQ(current->name, "ZIRUD DISPLAY");
    EXPECT_EQ(current->shadows, VIDEO_SWITCH_OFF);
    EXPECT_EQ(current->particles, VIDEO_SWITCH_OFF);
    EXPECT_EQ(current->mipmapping, VIDEO_SWITCH_OFF);
    EXPECT_EQ(current->screenFormatAvailable[0], 0);
    // The list screenformats(0) was one value short, so the second flag keeps its start value.
    EXPECT_EQ(current->screenFormatAvailable[1], 1);
    // Nothing from the second block may leak into the record that the first one filled.
    EXPECT_EQ(other->shadows, VIDEO_SWITCH_ON);
}

TEST_F(BaseOptions, AMarkedNameMakesItsRecordCurrentOrNamesTheCurrentOne) {
    sharedOptions o;
    videoOptions* other = o.add("Other");
    // The adapter entry follows the marked name, so it reaches the record that has just become
    // current, and getAdapterIndex, which asks the current record, answers 3.
    writeInBin("a.qed", "display ( name(\"Other\", on) adapter(3) )\n");
    ASSERT_TRUE(o.readDisplays("a.qed"));
    EXPECT_EQ(o.getCurrentDisplay(), other);
    EXPECT_EQ(o.getAdapterIndex(), 3);

    sharedOptions single;
    // Longer than a name can be stored: of 200 characters the record keeps 127.
    const std::string longName(200, 'n');
    writeInBin("b.qed", "display ( name(\"" + longName + "\", on) resolution(4) )\n");
    ASSERT_TRUE(single.readDisplays("b.qed"));
    // An unknown marked name renames the current record and does not add a second one.
    ASSERT_EQ(single.getNumDisplays(), 1);
    EXPECT_EQ(std::string(single.getCurrentDisplay()->name), std::string(127, 'n'));
    EXPECT_EQ(single.getCurrentDisplay()->resolutionIndex, 4);
}

TEST_F(BaseOptions, AParameterListAfterAnUnknownSymbolEndsTheBlock) {
    sharedOptions o;
    writeInBin("c.qed", "display ( vsync(off) spareone (1) shadows(off) )\n");
    // Opened by hand rather than through readDisplays, because the test has to see where the
    // script stands once the block has ended.
    oxCScript s;
    ASSERT_TRUE(oxCScript::loadSymbols(QOPN_SYMBOL_FILE, QOPN_SYMBOL_PREFIX, QOPN_SYMBOL_VERSION));
    ASSERT_TRUE(s.openRead("c.qed", true));
    // More than a check: it moves the script past the display symbol, and readDisplay expects to
    // start at the bracket after it.
    ASSERT_EQ(s.readTokenType(), oxTOKEN_SYMBOL);
    // The symbol spareone is skipped alone, so the bracket after it is the first token that is not
    // a symbol. That ends the block early, yet counts as success.
    ASSERT_TRUE(o.readDisplay(&s));
    EXPECT_EQ(o.getCurrentDisplay()->vsync, VIDEO_SWITCH_OFF);
    EXPECT_EQ(o.getCurrentDisplay()->shadows, VIDEO_SWITCH_ON) << "read after the block ended";
    // The bracket that ended the block is used up, so the next token is the 1 inside it.
    EXPECT_EQ(s.readTokenType(), oxTOKEN_NUMBER);
}

TEST_F(BaseOptions, MalformedDisplayEntriesFailTheRead) {
    // Each text breaks one rule: a missing opening bracket, an unquoted name, a stray number after
    // the name, a number for a switch, a word for a number or a flag, a list whose outer bracket
    // stays open, an adapter without brackets, a string for a number, and an end of file inside
    // the name.
    const char* cases[] = {
        "display name(\"x\")",
        "display ( name(x) )",
        "display ( name(\"x\" 7) )",
        "display ( vsync(1) )",
        "display ( gamma(on) )",
        "display ( textureformats(1,on) )",
        "display ( sparedisplayb(1 (2)",
        "display ( adapter 3 )",
        "display ( detaillevel(\"deep\") )",
        "display ( name(\"x\"",
    };
    for (const char* text : cases) {
        // A failed read keeps what it had already stored, so every case starts from fresh options.
        sharedOptions o;
        writeInBin("bad.qed", text);
        EXPECT_FALSE(o.readDisplays("bad.qed")) << text;
    }
}

TEST_F(BaseOptions, SelectingByNameAndTheAdapterIndex) {
    sharedOptions o;
    videoOptions* other = o.add("Card B");
    EXPECT_TRUE(o.selectDisplay("Card B"));
    EXPECT_EQ(o.getCurrentDisplay(), other);
    EXPECT_FALSE(o.selectDisplay("card b")) << "names compare exactly";
    // The failed selection leaves the same record current but renames it, so "Card B" no longer
    // exists afterwards.
    EXPECT_EQ(o.getCurrentDisplay(), other);
    EXPECT_STREQ(other->name, "card b");
    o.setAdapterIndex(5);
    EXPECT_EQ(other->adapterIndex, 5);
    // The index went to the current record alone.
    EXPECT_EQ(o.getDisplay(0)->adapterIndex, 0);
    // With two records the valid indices are 0 and 1; one past the end answers null.
    EXPECT_EQ(o.getDisplay(2), nullptr);
}

TEST_F(BaseOptions, TheCurrentRecordFitsWhatItsAdapterCanDo) {
    oxtest::RecordingContext context;
    // This is the record that adaptToAdapter consults for adapter 0, so the writes in the loop
    // below change what the adapter appears to offer.
    oxAdapterRecord* a = context.selectAdapter(0);
    ASSERT_NE(a, nullptr);
    // The before and adapterChoice values apply to anti-aliasing and mip-mapping alike. Row one
    // lacks support, so on becomes unset. Row two has support and keeps the player's off although
    // the adapter prefers on. Rows three and four start unset and take the adapter's choice, 1
    // giving on and 0 giving off. The expected screen format is 1 where 32-bit is supported, else
    // 0.
    struct Case {
        uint8_t multisample, mipMaps, screen32, texture8;
        int32_t before;
        uint8_t adapterChoice;
        int32_t antialiasing, mipmapping, screenFormat;
    } cases[] = {
        {0, 0, 0, 1, VIDEO_SWITCH_ON, 1, VIDEO_SWITCH_UNSET, VIDEO_SWITCH_UNSET, 0},
        {1, 1, 1, 0, VIDEO_SWITCH_OFF, 1, VIDEO_SWITCH_OFF, VIDEO_SWITCH_OFF, 1},
        {1, 1, 1, 1, VIDEO_SWITCH_UNSET, 1, VIDEO_SWITCH_ON, VIDEO_SWITCH_ON, 1},
        {1, 1, 0, 1, VIDEO_SWITCH_UNSET, 0, VIDEO_SWITCH_OFF, VIDEO_SWITCH_OFF, 0},
    };
    for (const Case& c : cases) {
        sharedOptions o;
        videoOptions* d = o.getCurrentDisplay();
        d->antialiasing = d->mipmapping = c.before;
        a->multisampleSupported = c.multisample;
        a->mipMapsSupported = c.mipMaps;
        a->screen32Supported = c.screen32;
        a->texture8Offered = c.texture8;
        a->antialiasing = a->mipMapping = c.adapterChoice;
        ASSERT_TRUE(o.adaptToAdapter(&context));
        EXPECT_EQ(d->antialiasing, c.antialiasing);
        EXPECT_EQ(d->mipmapping, c.mipmapping);
        EXPECT_EQ(d->screenFormat, c.screenFormat);
        EXPECT_EQ(d->screenFormatAvailable[1], c.screen32);
        EXPECT_EQ(d->textureFormatAvailable[0], c.texture8);
        EXPECT_EQ(d->textureFormatAvailable[1], 1);
        // Index 1 is the 16-bit slot, chosen even in the rows where the 8-bit format is offered
        // too.
        EXPECT_EQ(d->textureFormat, 1);
    }
    sharedOptions far;
    // The context has no adapter 99, so the fit must refuse and leave the record alone; a null
    // context is refused as well.
    far.setAdapterIndex(99);
    const int32_t before = far.getCurrentDisplay()->screenFormat;
    EXPECT_FALSE(far.adaptToAdapter(&context));
    EXPECT_EQ(far.getCurrentDisplay()->screenFormat, before);
    EXPECT_FALSE(far.adaptToAdapter(nullptr));
}

TEST_F(BaseOptions, CopiesAreWholeAndModesCompareTheModeFields) {
    videoOptions a, b;
    a.setName("Copied");
    a.vsync = VIDEO_SWITCH_OFF;
    a.detailLevel = 3.0f;
    // Emptied first, so that the count checked after the copy is exactly the one resolution added
    // here.
    a.clearResolutions();
    a.addResolution(1024, 768);
    // Gives the target a resolution of its own; the count of 1 after the copy shows that the old
    // list is replaced, not extended.
    b.addResolution(1, 1);
    videoOptions::copy(&a, &b);
    EXPECT_STREQ(b.name, "Copied");
    EXPECT_EQ(b.vsync, VIDEO_SWITCH_OFF);
    EXPECT_FLOAT_EQ(b.detailLevel, 3.0f);
    ASSERT_EQ(b.resolutions.count, 1);
    EXPECT_NE(b.resolutions[0], a.resolutions[0]) << "the copy has records of its own";
    EXPECT_EQ(b.resolutions[0]->width, 1024);
    EXPECT_TRUE(videoOptions::sameMode(&a, &b));

    // Each row changes one field of a fresh copy. The six that make up the mode must break the
    // match, while shadows and gamma must not. A row only proves something if its value differs
    // from the source, as vsync on does against the off set above.
    struct Change {
        void (*apply)(videoOptions&);
        bool same;
    } changes[] = {
        {[](videoOptions& v) { v.screenFormat = 0; }, false},
        {[](videoOptions& v) { v.textureFormat = 2; }, false},
        {[](videoOptions& v) { v.resolutionIndex = 1; }, false},
        {[](videoOptions& v) { v.antialiasing = VIDEO_SWITCH_OFF; }, false},
        {[](videoOptions& v) { v.mipmapping = VIDEO_SWITCH_UNSET; }, false},
        {[](videoOptions& v) { v.vsync = VIDEO_SWITCH_ON; }, false},
        {[](videoOptions& v) { v.shadows = VIDEO_SWITCH_OFF; }, true},
        {[](videoOptions& v) { v.gamma = 2.0f; }, true},
    };
    for (const Change& c : changes) {
        // A new copy for each row keeps earlier changes from adding up.
        videoOptions changed;
        videoOptions::copy(&a, &changed);
        c.apply(changed);
        EXPECT_EQ(videoOptions::sameMode(&a, &changed), c.same);
    }
}

TEST_F(BaseOptions, ASaveThatCannotBeDoneKeepsTheOldFile) {
    sharedOptions o;
    ASSERT_TRUE(o.save());
    const std::string old = read(written());
    // Makes the new text differ from the old, so equal contents afterwards prove that nothing was
    // written.
    o.getCurrentDisplay()->gamma = 2.0f;
    oxCFile::resetPaths(); // the symbols cannot be found
    EXPECT_FALSE(o.save());
    EXPECT_EQ(read(written()), old);

    // The symbols load again from here on, so the next failure comes from replacing the target and
    // not from the earlier step.
    oxCFile::addPath("..\\Symbols");
    fs::remove(written());
    fs::create_directories(written()); // a folder in the way
    EXPECT_FALSE(o.save());
    EXPECT_TRUE(fs::is_directory(written()));
    // The listing does not descend, so the folder in the way is the one entry expected; a second
    // would be the unfinished file written beside the target.
    size_t files = 0;
    for (auto it = fs::directory_iterator(home / "bin"); it != fs::directory_iterator(); ++it)
        ++files;
    EXPECT_EQ(files, 1u) << "no temporary is left behind";
}

} // namespace
