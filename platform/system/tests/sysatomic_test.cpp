// Whole-file replacement: the target holds either the old or the complete new contents, never
// a part, and no temporary file is left behind.
#include "sysatomic.h"
#include "syspath.h"
#include "sysroots.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class SysAtomic : public SysFiles {
  protected:
    size_t filesIn(const fs::path& dir) const {
        size_t n = 0;
        for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it)
            ++n;
        return n;
    }
};

TEST_F(SysAtomic, ReplacesTheWholeFileInTheUserFolder) {
    ASSERT_TRUE(sys::registerWritable("..\\savegames\\"));
    const std::string first = "first contents, rather long";
    ASSERT_TRUE(
        sys::writeFileAtomically("..\\savegames\\game.sav", first.data(), int64_t(first.size())));
    EXPECT_EQ(slurp(home_ / "savegames" / "game.sav"), first);
    ASSERT_TRUE(sys::writeFileAtomically("..\\savegames\\game.sav", "short", 5));
    EXPECT_EQ(slurp(home_ / "savegames" / "game.sav"), "short");
    EXPECT_EQ(filesIn(home_ / "savegames"), 1u);
    EXPECT_FALSE(fs::exists(root_ / "savegames" / "game.sav"));
}

TEST_F(SysAtomic, DriveRootedPathsLandInTheUserFolder) {
    ASSERT_TRUE(sys::writeFileAtomically("c:\\replay.jx", "abc", 3));
    EXPECT_EQ(slurp(home_ / "replay.jx"), "abc");
    ASSERT_TRUE(sys::writeFileAtomically("c:\\empty.jx", nullptr, 0));
    EXPECT_TRUE(fs::exists(home_ / "empty.jx"));
    EXPECT_EQ(fs::file_size(home_ / "empty.jx"), 0u);
}

TEST_F(SysAtomic, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    ASSERT_TRUE(sys::writeFileAtomically("c:\\keep.dat", "old", 3));
    // A directory in the way of the target: the rename cannot replace it.
    fs::create_directories(home_ / "dir.dat");
    EXPECT_FALSE(sys::writeFileAtomically("c:\\dir.dat", "new", 3));
    EXPECT_TRUE(fs::is_directory(home_ / "dir.dat"));
    EXPECT_FALSE(sys::writeFileAtomically("c:\\keep.dat", nullptr, 3));
    EXPECT_FALSE(sys::writeFileAtomically("c:\\keep.dat", "x", -1));
    EXPECT_FALSE(sys::writeFileAtomically(nullptr, "x", 1));
    EXPECT_EQ(slurp(home_ / "keep.dat"), "old");
    EXPECT_EQ(filesIn(home_), 2u); // keep.dat and dir.dat only
}

} // namespace
