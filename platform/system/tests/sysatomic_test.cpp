// Whole-file replacement: the target holds either the old or the complete new contents, never
// a part, and no temporary file is left behind.
#include "sysatomic.h"
#include "sysfile.h"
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

// Exercises whole-file writes, renames and deletes through the game's path names, then looks at
// the disk itself. The fixture supplies two roots: root_ holds what was shipped, home_ what
// belongs to the user. Calls go in with backslashed game paths, while results are read with
// std::filesystem and slurp, so a wrong mapping cannot confirm itself. A path relative to the game
// has to be registered before it is written; a drive-rooted one needs no registration.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class SysAtomic : public SysFiles {
  protected:
    // Counts every entry directly in dir, folders and hidden names included, so a temporary file
    // left behind raises the number whatever it is called.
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
    // The 5 new bytes follow 27 old ones: had the file been overwritten in place without being
    // cut, the old tail would still show.
    ASSERT_TRUE(sys::writeFileAtomically("..\\savegames\\game.sav", "short", 5));
    EXPECT_EQ(slurp(home_ / "savegames" / "game.sav"), "short");
    EXPECT_EQ(filesIn(home_ / "savegames"), 1u);
    EXPECT_FALSE(fs::exists(root_ / "savegames" / "game.sav"));
}

TEST_F(SysAtomic, DriveRootedPathsLandInTheUserFolder) {
    ASSERT_TRUE(sys::writeFileAtomically("c:\\replay.jx", "abc", 3));
    EXPECT_EQ(slurp(home_ / "replay.jx"), "abc");
    // A null pointer is accepted with length 0 and makes an empty file; with length 3 it is
    // refused, as the next test shows.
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
    // Bad arguments have to be refused before the target is touched: keep.dat must still read
    // "old" afterwards.
    EXPECT_FALSE(sys::writeFileAtomically("c:\\keep.dat", nullptr, 3));
    EXPECT_FALSE(sys::writeFileAtomically("c:\\keep.dat", "x", -1));
    EXPECT_FALSE(sys::writeFileAtomically(nullptr, "x", 1));
    EXPECT_EQ(slurp(home_ / "keep.dat"), "old");
    EXPECT_EQ(filesIn(home_), 2u); // keep.dat and dir.dat only
}

TEST_F(SysAtomic, AFinishedFileIsRenamedOverARegisteredTarget) {
    ASSERT_TRUE(sys::registerWritable("options.qed"));
    std::ofstream(root_ / "bin" / "options.qed") << "shipped";
    // The finished file lies at the top of the user folder and the target maps to bin below it, so
    // the rename also crosses folders.
    ASSERT_TRUE(sys::writeFileAtomically("c:\\options.new", "fresh", 5));
    ASSERT_TRUE(sys::replaceFile("c:\\options.new", "options.qed"));
    EXPECT_EQ(slurp(home_ / "bin" / "options.qed"), "fresh");
    EXPECT_FALSE(fs::exists(home_ / "options.new"));
    EXPECT_EQ(slurp(root_ / "bin" / "options.qed"), "shipped") << "the game root is not written";

    // Nothing to rename, or a folder in the way: both stay as they were.
    EXPECT_FALSE(sys::replaceFile("c:\\missing.new", "options.qed"));
    ASSERT_TRUE(sys::writeFileAtomically("c:\\other.new", "other", 5));
    fs::create_directories(home_ / "folder");
    EXPECT_FALSE(sys::replaceFile("c:\\other.new", "c:\\folder"));
    EXPECT_EQ(slurp(home_ / "other.new"), "other");
    EXPECT_FALSE(sys::replaceFile(nullptr, "options.qed"));
    EXPECT_EQ(slurp(home_ / "bin" / "options.qed"), "fresh");
}

TEST_F(SysAtomic, DeletingTakesFilesOnlyAndNeverAGameRootOriginal) {
    ASSERT_TRUE(sys::registerWritable("options.qed"));
    std::ofstream(root_ / "bin" / "options.qed") << "shipped";
    // Reading would fall back to the shipped file here, but deleting must not.
    EXPECT_FALSE(sys::deleteFile("options.qed")) << "no user copy to delete";
    EXPECT_TRUE(fs::exists(root_ / "bin" / "options.qed"));
    ASSERT_TRUE(sys::writeFileAtomically("options.qed", "mine", 4));
    EXPECT_TRUE(sys::deleteFile("options.qed"));
    EXPECT_FALSE(fs::exists(home_ / "bin" / "options.qed"));
    fs::create_directories(home_ / "folder");
    EXPECT_FALSE(sys::deleteFile("c:\\folder"));
    EXPECT_TRUE(fs::is_directory(home_ / "folder"));
}

} // namespace
