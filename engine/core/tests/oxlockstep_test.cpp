// The lock-step guard: code after it that draws from the C library's random generator or reads
// the wall clock does not compile, while code that does neither compiles as before.
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class oxLockstepGuard : public oxtest::TempDirTest {
  protected:
    // Compiles the body after the guard; true when the compiler accepted it.
    static bool compiles(const std::string& body) {
        oxtest::writeBytes("sim.cpp", "#include \"oxlockstep.h\"\n" + body + "\n");
        const std::string command = std::string("\"") + JX_CXX_COMPILER +
                                    "\" -std=c++20 -fsyntax-only -I\"" + JX_ENGINE_CORE_DIR +
                                    "\" sim.cpp > compile.log 2>&1";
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

} // namespace
