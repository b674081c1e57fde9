// Helpers shared by the engine's tests: a private working folder per test, and small
// file helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace oxtest {

inline std::string readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Runs each test in a fresh folder of its own (below the user folder the test process got),
// and restores the working folder afterwards. Search paths and the scramble switch are reset.
class TempDirTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path dir;
    std::filesystem::path old_cwd;
};

// Runs each test as a program runs on the staged data: a game root of the test's own (below
// the user folder the test process got) with the staged data folders linked in, a user folder
// beside it, the working folder <root>/bin, nothing registered as written, and the engine's
// search paths and symbol table empty. JX_ROOT and JX_HOME are restored afterwards.
class GameRootTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path root; // the game root; bin/ is the working folder
    std::filesystem::path home; // the user folder
    std::filesystem::path old_cwd;

  private:
    std::filesystem::path base;
    std::string old_root, old_home;
    bool had_root = false, had_home = false;
};

// Processor time this thread has used, in seconds. Timing checks use it rather than the wall
// clock, so that a machine busy with other work does not fail them.
inline double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

} // namespace oxtest
