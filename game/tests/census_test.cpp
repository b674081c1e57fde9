// The whole game's own checks: the census of the fakes (game.census) and the lock-step guard
// last in every game source (game.lockstepGuard); and the census rules on made-up cases.
#include "census.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs the census and the include check on the real source tree, then tests the census rules on
// invented input. The real lists of libraries and fake objects come in as macros joined with '|',
// which split takes apart, skipping empty items. The first two tests read built files and sources
// under JX_GAME_DIR. The fixture's tests work in a temporary folder, where findFaults sees only
// the files a test has made.
std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> out;
    std::istringstream in(list);
    std::string item;
    while (std::getline(in, item, '|'))
        if (!item.empty())
            out.push_back(item);
    return out;
}

std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

TEST(game, census) {
    // One set for the libraries together: a fake is still needed if a single one of them refers to
    // it.
    std::set<std::string> referenced;
    for (const std::string& lib : split(JX_CENSUS_LIBS)) {
        bool ok = false;
        for (const std::string& s : census::readSymbols(JX_NM, lib, true, ok))
            referenced.insert(s);
        // Stops the test, because a library that was not read would leave its references out and
        // make needed fakes look stale.
        ASSERT_TRUE(ok) << "nm could not read " << lib;
    }
    std::vector<census::Fake> fakes;
    for (const std::string& object : split(JX_CENSUS_FAKES)) {
        census::Fake f;
        // An object in the list that is not laid out as a fake stops the test rather than being
        // skipped unnoticed.
        ASSERT_TRUE(census::fakeOfObject(object, f.folder, f.name)) << object;
        bool ok = false;
        f.defined = census::readSymbols(JX_NM, object, false, ok);
        ASSERT_TRUE(ok) << "nm could not read " << object;
        fakes.push_back(f);
    }
    const std::vector<std::string> faults = census::findFaults(fakes, referenced, JX_GAME_DIR);
    EXPECT_TRUE(faults.empty()) << join(faults);
}

TEST(game, lockstepGuard) {
    int sources = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(JX_GAME_DIR)) {
        const fs::path& p = e.path();
        if (p.extension() != ".cpp")
            continue;
        // Relative to the game folder and with forward slashes, so the comparisons below do not
        // depend on where the tree lies or on the platform's separator.
        const std::string relative = fs::relative(p, JX_GAME_DIR).generic_string();
        // Test and benchmark programs are no game code; the fakes stand for game code.
        const bool fake = relative.rfind("tests/fakes/", 0) == 0;
        // "tests/fakes/shell/jx.cpp" is checked although it contains "tests/", while
        // "tests/census.cpp" is passed over. The fake test has to come first for that.
        if (!fake && (relative.find("tests/") != std::string::npos ||
                      relative.find("bench/") != std::string::npos))
            continue;
        std::ifstream in(p);
        std::stringstream text;
        text << in.rdbuf();
        // An EXPECT, so one run names each source that breaks the rule instead of stopping at the
        // first.
        EXPECT_EQ(census::lastInclude(text.str()), "#include \"oxlockstep.h\"") << relative;
        ++sources;
    }
    // Without this, a wrong folder holding no sources would pass.
    EXPECT_GT(sources, 0);
}

// The rules on made-up cases, in a game folder of the test's own.
class gameCensusRules : public testing::Test {
  protected:
    // The process id and test name keep tests running side by side out of each other's folder, and
    // leftovers under the same name are removed. The two files made here are what a fake of
    // shell/jx needs to have no fault, so a test adds only what it is about.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("census." + std::to_string(::getpid()) + "." +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        touch("shell/jx.h");
        touch("tests/fakes/shell/control.h");
    }
    void TearDown() override { fs::remove_all(dir); }
    // The content does not matter, since findFaults asks only whether a file exists.
    void touch(const std::string& relative) {
        fs::create_directories((dir / relative).parent_path());
        std::ofstream(dir / relative) << "\n";
    }
    std::vector<std::string> faults(const std::vector<census::Fake>& fakes,
                                    const std::set<std::string>& referenced) {
        return census::findFaults(fakes, referenced, dir.string());
    }
    fs::path dir;
};

// The reset function is not referenced, yet gives no fault: it is in the fakes namespace, and
// GAME_STATE alone keeps the fake.
TEST_F(gameCensusRules, AFakeWhoseSymbolsTheGameReferencesIsSound) {
    EXPECT_TRUE(faults({{"shell", "jx", {"GAME_STATE", "_ZN5fakes5shell5resetEv"}}}, {"GAME_STATE"})
                    .empty());
}

TEST_F(gameCensusRules, EachKindOfStaleFakeIsNamed) {
    // Each case departs from a sound fake in one respect, so exactly one fault is due. In the
    // first, the only referenced symbol is an exempt one, which shows that such a reference does
    // not keep a fake. The last makes world/fog.h so that only the control header is missing.
    struct Case {
        const char* what;
        std::vector<census::Fake> fakes;
        std::set<std::string> referenced;
        std::vector<std::string> files; // made before the census
        const char* expected;
    } cases[] = {
        {"nothing referenced",
         {{"shell", "jx", {"_Z9unusedOnev", "_ZN5fakes5shell5resetEv"}}},
         {"_ZN5fakes5shell5resetEv"},
         {},
         "nothing in the game references it any more"},
        {"real code landed",
         {{"shell", "jx", {"GAME_STATE"}}},
         {"GAME_STATE"},
         {"shell/jx.cpp"},
         "its real code shell/jx.cpp has landed"},
        {"no real header",
         {{"shell", "camlist", {"x"}}},
         {"x"},
         {},
         "no real header shell/camlist.h"},
        {"no control header",
         {{"world", "fog", {"x"}}},
         {"x"},
         {"world/fog.h"},
         "tests/fakes/world: no control header"},
    };
    for (const Case& c : cases) {
        for (const std::string& f : c.files)
            touch(f);
        const std::vector<std::string> found = faults(c.fakes, c.referenced);
        // Must hold before found[0] is read; a failure ends the test with the remaining cases not
        // run.
        ASSERT_EQ(found.size(), 1u) << c.what << "\n" << join(found);
        EXPECT_NE(found[0].find(c.expected), std::string::npos) << c.what << ": " << found[0];
        // The cases share one folder, so a file left behind could change the result of a later
        // one. Empty folders may stay, as findFaults looks only for files.
        for (const std::string& f : c.files)
            fs::remove(dir / f);
    }
}

TEST_F(gameCensusRules, CompilerMadeSymbolsAndControlStateNeedNoReference) {
    for (const char* s : {"_ZTV5fence", "_ZTI5fence", "_ZTS5fence", "_ZGVZN5fakes5stateEvE1s",
                          "_GLOBAL__sub_I_jx.cpp", "_ZN5fakes5shell5resetEv"})
        EXPECT_FALSE(census::needsReference(s)) << s;
    // The second name starts with "_ZN" like the control functions, but not with "_ZN5fakes", so
    // it needs a reference.
    for (const char* s : {"GAME_STATE", "_ZN9C3dEngine17updateTerritoriesEv"})
        EXPECT_TRUE(census::needsReference(s)) << s;
}

TEST_F(gameCensusRules, FakeObjectsAreKnownByTheirFolderAndName) {
    std::string folder, name;
    ASSERT_TRUE(census::fakeOfObject("/b/game/tests/CMakeFiles/jxg_fakes.dir/fakes/world/fog.cpp.o",
                                     folder, name));
    EXPECT_EQ(folder, "world");
    EXPECT_EQ(name, "fog");
    // The suffix fits here, but the folder above "shell" is "jxg_shell.dir" and not "fakes", so
    // the path is refused.
    EXPECT_FALSE(
        census::fakeOfObject("/b/game/CMakeFiles/jxg_shell.dir/shell/fence.cpp.o", folder, name));
}

TEST_F(gameCensusRules, TheLastIncludeIsFound) {
    EXPECT_EQ(census::lastInclude("#include \"a.h\"\n\n#include \"oxlockstep.h\"\nint x;\n"),
              "#include \"oxlockstep.h\"");
    // The guard is present but not last, so the later include is returned; this is the case
    // lockstepGuard has to catch.
    EXPECT_EQ(census::lastInclude("#include \"oxlockstep.h\"\n#include <vector>\n"),
              "#include <vector>");
    EXPECT_EQ(census::lastInclude("int x;\n"), "");
}

} // namespace
