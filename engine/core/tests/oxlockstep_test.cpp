// The lock-step guard: code after it that draws from the C library's random generator or reads
// the wall clock does not compile, while code that does neither compiles as before; and the
// build check that every simulation file keeps it.
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class oxLockstepGuard : public oxtest::TempDirTest {
  protected:
    // Compiles the body after the guard; true when the compiler accepted it.
    static bool compiles(const std::string& body) {
        oxtest::writeBytes("sim.cpp", "#include \"oxlockstep.h\"\n" + body + "\n");
        const std::string command = std::string("\"") + JX_CXX_COMPILER +
                                    "\" -std=c++20 -fsyntax-only -I\"" + JX_SOURCE_DIR + "/" +
                                    JX_ENGINE_CORE_DIR + "\" sim.cpp > compile.log 2>&1";
        return std::system(command.c_str()) == 0;
    }
};

TEST_F(oxLockstepGuard, TheRandomGeneratorAndTheClocksOfTheCLibraryDoNotCompile) {
    ASSERT_TRUE(compiles("int step(int a) { return a + 1; }"))
        << "code that keeps the rules must compile: " << oxtest::readBytes("compile.log");
    const char* const breaking[] = {
        "int f() { return rand(); }",
        "int f() { return std::rand() % 6; }",
        "void f() { srand(7); }",
        "long f() { return long(time(nullptr)); }",
        "long f() { return long(clock()); }",
        "long f() { return long(std::time(nullptr)); }",
    };
    for (const char* body : breaking)
        EXPECT_FALSE(compiles(body)) << body;
}

// The build check of the simulation folders: a file whose includes do not end with the guard
// fails the build, naming the file; a guard that another include follows counts as missing.
class oxLockstepCheck : public oxtest::TempDirTest {
  protected:
    // Runs the check on the files; true when it passed. Its report goes to check.log.
    static bool check(const std::vector<std::string>& files) {
        std::string list;
        for (const std::string& f : files)
            list += f + "\n";
        oxtest::writeBytes("files.txt", list);
        const std::string command = std::string("\"") + JX_CMAKE_COMMAND +
                                    "\" -DLIST_FILE=files.txt -DSTAMP=ok.stamp -P \"" +
                                    JX_SOURCE_DIR + "/" + JX_LOCKSTEP_SCRIPT +
                                    "\" > check.log 2>&1";
        return std::system(command.c_str()) == 0;
    }
};

TEST_F(oxLockstepCheck, EverySimulationFileMustEndItsIncludesWithTheGuard) {
    oxtest::writeBytes("guarded.cpp", "#include \"oxnode.h\"\n\n#include <cmath>\n\n"
                                      "#include \"oxlockstep.h\"\n\nint step() { return 1; }\n");
    oxtest::writeBytes("game.cpp",
                       "#include \"units/unit.h\"\n\n#include \"engine/core/oxlockstep.h\"\n");
    oxtest::writeBytes("unguarded.cpp", "#include \"oxnode.h\"\n\nint step() { return 1; }\n");
    oxtest::writeBytes("guardfirst.cpp", "#include \"oxlockstep.h\"\n#include \"oxnode.h\"\n");

    EXPECT_TRUE(check({"guarded.cpp", "game.cpp"})) << oxtest::readBytes("check.log");
    EXPECT_TRUE(std::filesystem::exists("ok.stamp"));

    for (const char* bad : {"unguarded.cpp", "guardfirst.cpp", "missing.cpp"}) {
        EXPECT_FALSE(check({"guarded.cpp", bad})) << bad;
        EXPECT_NE(oxtest::readBytes("check.log").find(bad), std::string::npos)
            << "the report names " << bad;
    }
}

} // namespace
