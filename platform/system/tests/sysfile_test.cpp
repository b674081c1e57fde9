// Behaviour of the kernel stand-in's paths and files: separators and case, the two roots and
// the registered writable files, the length limit, open modes, times, folders, wildcard search.
#include "sysatomic.h"
#include "sysdebug.h"
#include "syserror.h"
#include "sysfile.h"
#include "sysfind.h"
#include "syspath.h"
#include "sysroots.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <pwd.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Checks how game paths become native ones and what the file calls then do on a real disk. The
// fixture gives each test a base_ folder with the game root and the user folder in it; relative
// game paths start in the game root's bin folder. Tests lay files out with spit, act through sys
// calls or the readAll and writeAll helpers, and inspect the result with slurp, which goes round
// the mapping. Registration decides the side a path is written to, so it precedes the writes.
// SysRefusals adds a record of the reported errors.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Creates the parent folders and writes straight to the native path, so it can fill the game root,
// which the sys calls refuse to write. The temporary stream closes at the end of its statement, so
// the text is on disk when this returns.
void spit(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Failures come back as marker texts, so one string comparison covers contents and outcome:
// "<missing>" for any open that fails, whatever the reason, and "<error>" for a failed read. At
// most 256 bytes are read, so test contents must stay shorter than that.
std::string readAll(const char* gamePath) {
    sys::FileHandle f =
        sys::openFile(gamePath, sys::FileAccess::Read, sys::FileCreate::OpenExisting);
    if (f == sys::kInvalidFile)
        return "<missing>";
    char buf[256];
    int64_t n = sys::readFile(f, buf, sizeof buf);
    sys::closeFile(f);
    return n < 0 ? "<error>" : std::string(buf, size_t(n));
}

// CreateAlways empties an existing file first. A short write counts as failure. When the open
// fails nothing else is called, so errno still holds the reason for the tests that look at it
// next.
bool writeAll(const char* gamePath, const std::string& text) {
    sys::FileHandle f =
        sys::openFile(gamePath, sys::FileAccess::Write, sys::FileCreate::CreateAlways);
    if (f == sys::kInvalidFile)
        return false;
    const bool ok = sys::writeFile(f, text.data(), int64_t(text.size())) == int64_t(text.size());
    sys::closeFile(f);
    return ok;
}

TEST_F(SysFiles, BackslashesAndCaseResolveOnACaseSensitiveFileSystem) {
    spit(root_ / "GfxData" / "Models" / "Tank.OXS", "tank");
    EXPECT_EQ(readAll("..\\gfxdata\\MODELS\\tank.oxs"), "tank");
    EXPECT_EQ(readAll("..\\GfxData\\Models\\Tank.OXS"), "tank");
    // Matching without regard to case must not turn into matching similar names.
    EXPECT_EQ(readAll("..\\GfxData\\Models\\Tanks.OXS"), "<missing>");
}

TEST_F(SysFiles, PathsLongerThan259CharactersAreRefused) {
    // 259 characters and the terminator fill the 260 of Windows' MAX_PATH. The name is only mapped
    // and not opened, as Linux itself limits a single name to 255 bytes.
    std::string ok(259, 'a');
    std::string tooLong(260, 'a');
    std::string out;
    EXPECT_TRUE(sys::mapPath(ok.c_str(), sys::PathUse::Read, out));
    // Cleared so that the value checked below can only come from the refused call.
    errno = 0;
    EXPECT_FALSE(sys::mapPath(tooLong.c_str(), sys::PathUse::Read, out));
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_EQ(sys::openFile(tooLong.c_str(), sys::FileAccess::Write, sys::FileCreate::CreateAlways),
              sys::kInvalidFile);
    EXPECT_FALSE(sys::mapPath(nullptr, sys::PathUse::Read, out));
    EXPECT_FALSE(sys::mapPath("", sys::PathUse::Read, out));
}

TEST_F(SysFiles, RegisteredFileIsWrittenToTheUserFolderAndReadBackFromThere) {
    spit(root_ / "bin" / "options.qed", "shipped");
    ASSERT_TRUE(sys::registerWritable("options.qed"));
    ASSERT_TRUE(writeAll("options.qed", "mine"));
    EXPECT_EQ(slurp(home_ / "bin" / "options.qed"), "mine");
    EXPECT_EQ(slurp(root_ / "bin" / "options.qed"), "shipped");
    // The upper-case spelling has to find both the registration and the user's file; falling back
    // to the game root would give "shipped".
    EXPECT_EQ(readAll("OPTIONS.QED"), "mine");
}

TEST_F(SysFiles, RegisteredFileIsReadFromTheGameRootUntilTheUserHasOne) {
    spit(root_ / "bin" / "hiscores.qed", "defaults");
    ASSERT_TRUE(sys::registerWritable("hiscores.qed"));
    EXPECT_EQ(readAll("hiscores.qed"), "defaults");
    // Reading alone must not create a user copy, otherwise the file would be cut off from the
    // shipped one without the user having changed anything.
    EXPECT_FALSE(fs::exists(home_ / "bin" / "hiscores.qed"));
}

TEST_F(SysFiles, RegisteredFileOpenedForUpdateIsCopiedUpFirst) {
    spit(root_ / "bin" / "jxgame.opt", "0123456789");
    ASSERT_TRUE(sys::registerWritable("jxgame.opt"));
    sys::FileHandle f =
        sys::openFile("jxgame.opt", sys::FileAccess::ReadWrite, sys::FileCreate::OpenAlways);
    ASSERT_NE(f, sys::kInvalidFile);
    // Length 10 shows that the shipped contents were copied before the handle was given out; a
    // newly created file would have length 0.
    EXPECT_EQ(sys::fileLength(f), 10);
    EXPECT_EQ(sys::seekFile(f, 2, sys::SeekFrom::Start), 2);
    // Two bytes at offset 2 replace "23", giving 01ab456789. The untouched digits on both sides
    // come from the copy, and the shipped file keeps its own.
    EXPECT_EQ(sys::writeFile(f, "ab", 2), 2);
    sys::closeFile(f);
    EXPECT_EQ(slurp(home_ / "bin" / "jxgame.opt"), "01ab456789");
    EXPECT_EQ(slurp(root_ / "bin" / "jxgame.opt"), "0123456789");
}

TEST_F(SysFiles, ShippedDataIsOnlyReadFromTheGameRoot) {
    spit(root_ / "GfxData" / "scene.oxs", "shipped");
    // An unregistered path has only one place to be read from, so a file of the same name in the
    // user folder is ignored.
    spit(home_ / "GfxData" / "scene.oxs", "stale copy");
    EXPECT_EQ(readAll("..\\GfxData\\scene.oxs"), "shipped");
    EXPECT_FALSE(sys::isWritable("..\\GfxData\\scene.oxs"));
}

TEST_F(SysFiles, RegisteredFolderTakesItsFilesAndNewFoldersToTheUserSide) {
    ASSERT_TRUE(sys::registerWritable("..\\savegames\\"));
    // Neither the file nor its folder need exist for this answer: it follows from the
    // registration, which is matched without regard to case.
    EXPECT_TRUE(sys::isWritable("..\\SaveGames\\slot1.sav"));
    EXPECT_TRUE(sys::createDirectory("..\\savegames"));
    EXPECT_TRUE(fs::is_directory(home_ / "savegames"));
    EXPECT_FALSE(fs::exists(root_ / "savegames"));
    EXPECT_FALSE(sys::createDirectory("..\\savegames")); // exists already
    ASSERT_TRUE(writeAll("..\\savegames\\slot1.sav", "game"));
    EXPECT_EQ(slurp(home_ / "savegames" / "slot1.sav"), "game");
}

TEST_F(SysFiles, DriveRootedPathsMapIntoTheUserFolder) {
    ASSERT_TRUE(writeAll("c:\\lanternGuide.log", "log"));
    EXPECT_EQ(slurp(home_ / "lanternGuide.log"), "log");
    // The logs folder is made on the way; the caller did not create it. Drive letters work in
    // either case.
    ASSERT_TRUE(writeAll("C:\\logs\\net.log", "net"));
    EXPECT_EQ(slurp(home_ / "logs" / "net.log"), "net");
    EXPECT_EQ(readAll("c:\\LANTERNGUIDE.LOG"), "log");
}

// A native absolute path that lies in neither root is used as it is, for reading and for writing.
// Registration is refused there, since it only redirects places of the game root to the user
// folder.
TEST_F(SysFiles, PathsOutsideBothRootsPassThrough) {
    const fs::path outside = base_ / "elsewhere" / "Data.bin";
    spit(outside, "outside");
    EXPECT_EQ(readAll(outside.c_str()), "outside");
    std::string out;
    ASSERT_TRUE(sys::mapPath((base_ / "elsewhere" / "new.txt").c_str(), sys::PathUse::Write, out));
    EXPECT_EQ(out, (base_ / "elsewhere" / "new.txt").string());
    EXPECT_FALSE(sys::registerWritable(outside.c_str()));
}

// The variables are tried in order: JX_HOME, then XDG_DATA_HOME with "jx" added, then HOME with
// ".local/share/jx". Each must be removed for the next to count. The answer changes between two
// calls, so the environment is read anew and not remembered from the first use.
TEST_F(SysFiles, UserFolderFollowsTheEnvironment) {
    unsetenv("JX_HOME");
    setenv("XDG_DATA_HOME", (base_ / "xdg").c_str(), 1);
    EXPECT_EQ(sys::userFolder(), (base_ / "xdg" / "jx").string());
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", (base_ / "h").c_str(), 1);
    EXPECT_EQ(sys::userFolder(), (base_ / "h" / ".local" / "share" / "jx").string());
    // The game root does not depend on any of these variables.
    EXPECT_EQ(sys::gameRoot(), root_.string());
}

TEST_F(SysFiles, OpenModesCreateEmptyAndRefuseAsAsked) {
    ASSERT_TRUE(sys::registerWritable("made.txt"));
    EXPECT_EQ(sys::openFile("missing.txt", sys::FileAccess::Read, sys::FileCreate::OpenExisting),
              sys::kInvalidFile);
    sys::FileHandle f =
        sys::openFile("made.txt", sys::FileAccess::ReadWrite, sys::FileCreate::OpenAlways);
    ASSERT_NE(f, sys::kInvalidFile);
    EXPECT_EQ(sys::writeFile(f, "hello", 5), 5);
    sys::closeFile(f);
    f = sys::openFile("made.txt", sys::FileAccess::ReadWrite, sys::FileCreate::OpenAlways);
    EXPECT_EQ(sys::fileLength(f), 5); // opened, not emptied
    sys::closeFile(f);
    f = sys::openFile("made.txt", sys::FileAccess::ReadWrite, sys::FileCreate::CreateAlways);
    EXPECT_EQ(sys::fileLength(f), 0); // emptied
    char c;
    // An emptied file is at its end at once: a read there gives 0, which is distinct from the -1
    // of an error.
    EXPECT_EQ(sys::readFile(f, &c, 1), 0);
    sys::closeFile(f);
    // A folder can be opened read-only on Linux, so the refusal has to be made explicitly.
    fs::create_directories(root_ / "bin" / "folder");
    EXPECT_EQ(sys::openFile("folder", sys::FileAccess::Read, sys::FileCreate::OpenExisting),
              sys::kInvalidFile);
}

// The file position is set to 2 before the positioned read and used again after it, so a
// readFileAt that moved the position would make the following readFile return other digits than
// "234".
TEST_F(SysFiles, APositionedReadLeavesTheFilePositionAndStopsAtTheEnd) {
    spit(root_ / "bin" / "digits.txt", "0123456789");
    sys::FileHandle f =
        sys::openFile("digits.txt", sys::FileAccess::Read, sys::FileCreate::OpenExisting);
    ASSERT_NE(f, sys::kInvalidFile);
    ASSERT_EQ(sys::seekFile(f, 2, sys::SeekFrom::Start), 2);
    char buf[8] = {};
    // Ten bytes less offset 6 leaves 4, although 8 were asked for.
    EXPECT_EQ(sys::readFileAt(f, 6, buf, 8), 4); // the end cuts it short
    EXPECT_EQ(std::string(buf, 4), "6789");
    EXPECT_EQ(sys::readFile(f, buf, 3), 3); // still reads from where the seek put it
    EXPECT_EQ(std::string(buf, 3), "234");
    // Starting beyond the end is not an error but an empty read; a negative offset or an invalid
    // handle is an error.
    EXPECT_EQ(sys::readFileAt(f, 20, buf, 1), 0);
    EXPECT_EQ(sys::readFileAt(f, -1, buf, 1), -1);
    EXPECT_EQ(sys::readFileAt(sys::kInvalidFile, 0, buf, 1), -1);
    sys::closeFile(f);
}

TEST_F(SysFiles, WriteToAReadOnlyHandleFails) {
    spit(root_ / "bin" / "ro.txt", "x");
    sys::FileHandle f =
        sys::openFile("ro.txt", sys::FileAccess::Read, sys::FileCreate::OpenExisting);
    ASSERT_NE(f, sys::kInvalidFile);
    EXPECT_EQ(sys::writeFile(f, "y", 1), -1);
    sys::closeFile(f);
}

TEST_F(SysFiles, CreateDirectoryMakesOneLevel) {
    ASSERT_TRUE(sys::registerWritable("..\\Made\\"));
    EXPECT_TRUE(sys::createDirectory("..\\Made"));
    EXPECT_TRUE(fs::is_directory(home_ / "Made"));
    EXPECT_FALSE(sys::createDirectory("..\\made")); // exists (matched without regard to case)
    const fs::path outside = base_ / "elsewhere";
    // Neither "elsewhere" nor "a" exists yet. That the next call can still create "elsewhere"
    // shows that the failed one left no parent folders behind.
    EXPECT_FALSE(sys::createDirectory((outside / "a" / "b").c_str())); // parent missing
    EXPECT_TRUE(sys::createDirectory(outside.c_str()));
}

// What the tests of this file see through the error callback.
std::vector<std::string> g_errors;
// The text is copied into a string, so it need not outlive the callback.
void collectError(const char* text) {
    g_errors.push_back(text);
}

// Runs the file tests with the error callback recording every message, so that a refusal can be
// checked for its wording and for how often it is reported.
class SysRefusals : public SysFiles {
  protected:
    // The base fixture goes first and the callback is installed last, on an empty list, so
    // messages from setting up are not counted.
    void SetUp() override {
        SysFiles::SetUp();
        g_errors.clear();
        sys::setErrorCallback(collectError);
    }
    // The callback is removed before the base cleans up, so nothing reported there reaches the
    // list and no later test inherits the callback.
    void TearDown() override {
        sys::setErrorCallback(nullptr);
        SysFiles::TearDown();
    }
};

TEST_F(SysRefusals, TheGameRootIsReadOnlyForWhatIsNotRegistered) {
    spit(root_ / "GfxData" / "scene.oxs", "shipped");
    EXPECT_FALSE(writeAll("..\\GfxData\\scene.oxs", "overwritten"));
    // Update access is refused as well. It has to fail at the open, before there is a handle
    // through which the shipped file could be changed.
    EXPECT_EQ(sys::openFile("..\\GfxData\\scene.oxs", sys::FileAccess::ReadWrite,
                            sys::FileCreate::OpenAlways),
              sys::kInvalidFile);
    EXPECT_EQ(errno, EROFS);
    EXPECT_FALSE(writeAll("new.txt", "new"));
    EXPECT_FALSE(sys::createDirectory("..\\NewFolder"));
    EXPECT_FALSE(sys::writeFileAtomically("..\\GfxData\\scene.oxs", "x", 1));
    EXPECT_EQ(slurp(root_ / "GfxData" / "scene.oxs"), "shipped");
    EXPECT_FALSE(fs::exists(root_ / "bin" / "new.txt"));
    EXPECT_FALSE(fs::exists(root_ / "NewFolder"));
    EXPECT_FALSE(fs::exists(home_ / "NewFolder"));
    // One message for each of the five refused calls above: two writes through writeAll, the open
    // for update, the new folder and the atomic write. Adding a call up there changes this count
    // and the indexes below; entry 3 is the folder.
    ASSERT_EQ(g_errors.size(), 5u);
    EXPECT_EQ(g_errors[0],
              "sys::mapPath : \"..\\GfxData\\scene.oxs\" is not written: the game root "
              "is read-only and the path is not a registered file or folder");
    EXPECT_NE(g_errors[3].find("\"..\\NewFolder\""), std::string::npos) << g_errors[3];
    // Reading is untouched.
    EXPECT_EQ(readAll("..\\GfxData\\scene.oxs"), "shipped");
    // Still five: reading an unregistered path is ordinary use and reports nothing.
    EXPECT_EQ(g_errors.size(), 5u);
}

// The registration covers what lies under savegames, so the check must look at each step of the
// path and not only at its start or its normalised end. For example
// "..\savegames\..\GfxData\scene.oxs" begins in the registered folder but ends at a shipped file.
TEST_F(SysRefusals, APathCannotClimbOutOfARegisteredFolder) {
    spit(root_ / "GfxData" / "scene.oxs", "shipped");
    ASSERT_TRUE(sys::registerWritable("..\\savegames\\"));
    // Normalised, each of these would name a place beyond the folder it climbs out of.
    for (const char* path :
         {"..\\savegames\\..\\GfxData\\scene.oxs", "..\\SaveGames\\slot\\..\\..\\escape.txt",
          "..\\savegames\\..\\..\\escape.txt", "..\\savegames\\.."}) {
        SCOPED_TRACE(path);
        g_errors.clear();
        EXPECT_FALSE(writeAll(path, "escaped"));
        // EACCES tells a climb out of a registered folder from the EROFS given for the read-only
        // game root.
        EXPECT_EQ(errno, EACCES);
        EXPECT_FALSE(sys::isWritable(path));
        EXPECT_TRUE(sys::readCandidates(path).empty());
        // Only the write reports: isWritable and readCandidates refuse the same path silently, so
        // asking first does not add a second message.
        ASSERT_EQ(g_errors.size(), 1u);
        EXPECT_EQ(g_errors[0], std::string("sys::mapPath : \"") + path +
                                   "\" climbs out of a registered folder through \"..\"");
    }
    // The possible landing places are checked one by one: the shipped file, the game root, the
    // folder above it and the user folder.
    EXPECT_EQ(slurp(root_ / "GfxData" / "scene.oxs"), "shipped");
    EXPECT_FALSE(fs::exists(root_ / "escape.txt"));
    EXPECT_FALSE(fs::exists(base_ / "escape.txt"));
    EXPECT_FALSE(fs::exists(home_ / "escape.txt"));
    // Registration refuses the same kind of path, otherwise climbing out of savegames would make
    // GfxData writable.
    EXPECT_FALSE(sys::registerWritable("..\\savegames\\..\\GfxData\\"));
    // Inside the folder ".." is an ordinary step.
    EXPECT_TRUE(writeAll("..\\savegames\\slot\\..\\kept.sav", "kept"));
    EXPECT_EQ(slurp(home_ / "savegames" / "kept.sav"), "kept");
    // A drive-rooted path stays in the user folder however far it climbs.
    std::string out;
    // Steps above the top of the drive are dropped, as at the root of a Windows drive: both ".."
    // vanish and etc\jx.log remains below the user folder.
    ASSERT_TRUE(sys::mapPath("c:\\..\\..\\etc\\jx.log", sys::PathUse::Write, out));
    EXPECT_EQ(out, (home_ / "etc" / "jx.log").string());
}

// The place of a file is decided by where its links lead, not only by how the path is spelt.
// Comparing text alone would let a link beside the roots, or in the user folder, write into the
// shipped files.
TEST_F(SysRefusals, APathThroughALinkToTheGameRootIsTheGameRootsPath) {
    spit(root_ / "GfxData" / "scene.oxs", "shipped");
    ASSERT_TRUE(sys::registerWritable("..\\savegames\\"));
    fs::create_directory_symlink(root_, base_ / "alias");
    fs::create_directories(home_);
    fs::create_directory_symlink(root_ / "GfxData", home_ / "data");
    // Its target does not exist, so resolving it fails in the ordinary way; yet opening it for
    // writing would create fresh.oxs in the game root.
    fs::create_symlink(root_ / "GfxData" / "fresh.oxs", base_ / "dangling");
    const std::string viaAlias = (base_ / "alias" / "GfxData" / "scene.oxs").string();
    const std::string viaAliasNew = (base_ / "ALIAS" / "gfxdata" / "new.oxs").string();
    // The process's own working folder as a link: it leads to the game root's bin, so ".." after
    // it is the game root.
    const std::string viaCwd = "/proc/self/cwd/../GfxData/scene.oxs";
    const std::string viaUser = (home_ / "data" / "scene.oxs").string();
    const std::string viaDangling = (base_ / "dangling").string();
    // A folder that differs from the link in case only.
    fs::create_directories(base_ / "ALIAS" / "gfxdata");
    // Four ways in, each with the same answer: a link to the root beside it, the working folder, a
    // link inside the user folder and a link to a file not yet there.
    for (const std::string& path : {viaAlias, viaCwd, viaUser, viaDangling}) {
        SCOPED_TRACE(path);
        g_errors.clear();
        EXPECT_FALSE(writeAll(path.c_str(), "overwritten"));
        EXPECT_EQ(errno, EROFS);
        EXPECT_FALSE(sys::isWritable(path.c_str()));
        ASSERT_EQ(g_errors.size(), 1u);
        EXPECT_NE(g_errors[0].find("the game root is read-only"), std::string::npos);
        // Reading through the link reads the shipped file.
        if (path != viaDangling) {
            EXPECT_EQ(readAll(path.c_str()), "shipped");
        }
    }
    EXPECT_EQ(slurp(root_ / "GfxData" / "scene.oxs"), "shipped");
    EXPECT_FALSE(fs::exists(root_ / "GfxData" / "fresh.oxs"));
    // A folder of its own that only differs in case from the link is no way into the root.
    EXPECT_TRUE(writeAll(viaAliasNew.c_str(), "elsewhere"));
    EXPECT_EQ(slurp(base_ / "ALIAS" / "gfxdata" / "new.oxs"), "elsewhere");
    // A registered file reached through the link goes to the user folder as it always does.
    EXPECT_TRUE(writeAll((base_ / "alias" / "savegames" / "slot.sav").c_str(), "saved"));
    EXPECT_EQ(slurp(home_ / "savegames" / "slot.sav"), "saved");
    EXPECT_FALSE(fs::exists(root_ / "savegames" / "slot.sav"));
}

// The reverse of the test above: here the link lies in the game root and leads out of it. Had only
// the resolved place counted, the shared folder would be outside both roots and writable.
TEST_F(SysFiles, ALinkInsideARootKeepsThePlaceOfItsSpelling) {
    // The game root's data folder is a link to a folder elsewhere: still the read-only root.
    const fs::path shared = base_ / "shared";
    spit(shared / "scene.oxs", "shipped");
    fs::create_directory_symlink(shared, root_ / "GfxData");
    EXPECT_EQ(readAll("..\\gfxdata\\scene.oxs"), "shipped");
    EXPECT_FALSE(writeAll("..\\GfxData\\scene.oxs", "overwritten"));
    EXPECT_EQ(slurp(shared / "scene.oxs"), "shipped");
}

TEST_F(SysFiles, AUserFolderInsideTheGameRootOwnsItsPathsWhateverTheirCase) {
    // Test programs have their user folder below their game root.
    const fs::path inner = root_ / "Test-Home" / "t.AbC";
    fs::create_directories(inner);
    setenv("JX_HOME", inner.c_str(), 1);
    // The whole path is lower-cased, the folders above the user folder included, so "Test-Home"
    // and "t.AbC" must be recognised in spite of their case.
    std::string lowered = (inner / "Events.oxs").string();
    for (char& c : lowered)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_TRUE(writeAll(lowered.c_str(), "user side")); // the engine lower-cases what it opens
    // No Events.oxs was on disk, so the new file keeps the lower-case name it was asked for with,
    // while the existing folders keep theirs.
    EXPECT_EQ(slurp(inner / "events.oxs"), "user side");
    EXPECT_EQ(readAll((inner / "EVENTS.OXS").c_str()), "user side");
    // The rest of the game root stays read-only.
    EXPECT_FALSE(writeAll((root_ / "Test-Home" / "beside.txt").c_str(), "no"));
    EXPECT_FALSE(fs::exists(root_ / "Test-Home" / "beside.txt"));
}

// Every folder below the base made an hour old: the names of such a folder are kept after a
// look-up, and must give way to any change made to it since.

TEST_F(SysFiles, PathsBelowAUserFolderThatExistsMapAsSpeltOnDisk) {
    // The user folder exists before its first use, and the working folder lies in it, as a
    // level's test has them: each path's components are matched there on disk.
    const fs::path user = base_ / "Home";
    spit(user / "GfxData" / "Models" / "Tank.OXS", "tank");
    fs::create_directories(user / "work");
    spit(base_ / "Beside" / "Note.TXT", "note");
    spit(base_ / "elsewhere" / "Data.txt", "data");
    fs::create_directory_symlink(base_ / "elsewhere", user / "Linked");
    spit(root_ / "GfxData" / "Fx" / "Spark.OXS", "spark");
    setenv("JX_HOME", user.c_str(), 1);
    fs::current_path(user / "work");
    struct row {
        std::string path;
        fs::path native;
    };
    // Components found on disk take the disk's spelling; from the first one not found, the rest
    // stays as written. So "..\GFXDATA\Models\truck.oxs" becomes GfxData/Models/truck.oxs. The
    // other rows climb above the user folder and come back, pass through a link without replacing
    // it by its target, start at a drive, or give native paths into the game root.
    const std::vector<row> rows = {
        {"..\\gfxdata\\models\\tank.oxs", user / "GfxData" / "Models" / "Tank.OXS"},
        {"..\\GFXDATA\\Models\\truck.oxs", user / "GfxData" / "Models" / "truck.oxs"},
        {"..\\gfxdata\\nothing\\x.oxs", user / "GfxData" / "nothing" / "x.oxs"},
        {"..\\nothing\\here\\x.oxs", user / "nothing" / "here" / "x.oxs"},
        {"..\\..\\beside\\note.txt", base_ / "Beside" / "Note.TXT"},
        {"..\\..\\home\\work\\..\\gfxdata\\models\\tank.oxs",
         user / "GfxData" / "Models" / "Tank.OXS"},
        {"..\\linked\\data.txt", user / "Linked" / "Data.txt"},
        {"c:\\gfxdata\\MODELS\\tank.oxs", user / "GfxData" / "Models" / "Tank.OXS"},
        {(root_ / "gfxdata" / "fx" / "spark.oxs").string(), root_ / "GfxData" / "Fx" / "Spark.OXS"},
        {(root_ / "gfxdata" / "fx" / "flame.oxs").string(), root_ / "GfxData" / "Fx" / "flame.oxs"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.path);
        std::string native;
        // Mapping for reading also succeeds for files that do not exist, which the rows with
        // missing names rely on.
        ASSERT_TRUE(sys::mapPath(r.path.c_str(), sys::PathUse::Read, native));
        EXPECT_EQ(native, r.native.string());
    }
}
void ageFolders(const fs::path& base) {
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    std::vector<fs::path> folders{base};
    // Links are left out because setting the time through one would change the folder it leads to,
    // which may lie outside the base.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(base))
        if (e.is_directory() && !e.is_symlink())
            folders.push_back(e.path());
    for (const fs::path& f : folders)
        fs::last_write_time(f, hourAgo);
}

// Guards the kept folder names against going stale. Each change is made in a different way,
// through the sys calls or behind their back, and the next look-up has to see it.
TEST_F(SysFiles, ALookUpSeesEveryChangeMadeToAFolderSinceTheLastOne) {
    // Each row: a path looked up in lower case (so through the folder's names), what it reads
    // before the change and after it. The folders are old when first looked at.
    fs::create_directories(home_ / "bin");
    spit(root_ / "GfxData" / "Models" / "Tank.OXS", "tank");
    spit(root_ / "GfxData" / "Fx" / "Spark.OXS", "old spark");
    fs::create_directories(home_ / "savegames");
    fs::create_directories(home_ / "Profiles");
    ASSERT_TRUE(sys::registerWritable("..\\savegames\\"));
    ASSERT_TRUE(sys::registerWritable("..\\profiles\\"));
    ASSERT_TRUE(sys::registerWritable("options.qed"));
    struct row {
        const char* change;
        const char* path;
        std::string before, after;
        std::function<void()> make;
    };
    const std::vector<row> rows = {
        {"a game saved", "..\\savegames\\slot1.sav", "<missing>", "game",
         [] { ASSERT_TRUE(writeAll("..\\SaveGames\\Slot1.SAV", "game")); }},
        {"a profile renamed into place", "..\\profiles\\player.qcm", "<missing>", "new",
         [] {
             ASSERT_TRUE(writeAll("..\\Profiles\\~new.qcm", "new"));
             ASSERT_TRUE(sys::replaceFile("..\\Profiles\\~new.qcm", "..\\Profiles\\Player.QCM"));
         }},
        {"the options saved for the first time", "options.qed", "<missing>", "mine",
         [] { ASSERT_TRUE(writeAll("Options.Qed", "mine")); }},
        {"a file added by another program", "..\\gfxdata\\models\\truck.oxs", "<missing>", "truck",
         [this] { spit(root_ / "GfxData" / "Models" / "Truck.OXS", "truck"); }},
        {"a folder replaced by another of the same time", "..\\gfxdata\\fx\\spark.oxs", "old spark",
         "new spark",
         [this] {
             // The time is taken before the old folder is moved away and given to the new one
             // after its file is written, as writing the file would set it again. The folder's own
             // time then shows no difference, and old names would still say "Spark.OXS", which is
             // now "SPARK.oxs".
             const fs::path fx = root_ / "GfxData" / "Fx";
             const auto time = fs::last_write_time(fx);
             fs::rename(fx, root_ / "GfxData" / "Fx.old");
             spit(fx / "SPARK.oxs", "new spark");
             fs::last_write_time(fx, time);
         }},
    };
    // Must come after all files and registrations are in place and before the first look-up, since
    // creating an entry renews its folder's time.
    ageFolders(base_);
    for (const row& r : rows) {
        SCOPED_TRACE(r.change);
        EXPECT_EQ(readAll(r.path), r.before);
        EXPECT_EQ(readAll(r.path), r.before); // the folder's names are kept now
        r.make();
        EXPECT_EQ(readAll(r.path), r.after);
    }
    // The kept names still find what did not change.
    EXPECT_EQ(readAll("..\\gfxdata\\models\\tank.oxs"), "tank");
}

// With no variable set, the user folder comes from the account's entry in the password database,
// and failing that from a folder private to this user below /tmp. A plain /tmp/jx would be shared
// by everyone on the machine.
TEST_F(SysFiles, WithoutHomeTheUserFolderIsThisUsersOwnNeverASharedOne) {
    const char* savedHome = std::getenv("HOME");
    // Copied, because the pointer from getenv need not stay valid once the variable is removed.
    const std::string home = savedHome ? savedHome : "";
    unsetenv("JX_HOME");
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    const std::string user = sys::userFolder();
    // The environment is put back before anything is checked, so a failed expectation cannot leave
    // it changed for later tests.
    if (!home.empty())
        setenv("HOME", home.c_str(), 1);
    setenv("JX_HOME", home_.c_str(), 1);
    EXPECT_NE(user, "/tmp/jx");
    const passwd* entry = getpwuid(getuid());
    if (entry && entry->pw_dir && fs::is_directory(entry->pw_dir))
        EXPECT_EQ(user, (fs::path(entry->pw_dir) / ".local" / "share" / "jx").string());
    else
        EXPECT_EQ(user, sys::privateUserFolder("/tmp"));
}

// The folder is named after the user's id, and is accepted only as a real directory that nobody
// else may enter. Otherwise the answer is an empty string, not some other place.
TEST_F(SysFiles, APrivateUserFolderIsMadeForThisUserAloneOrRefused) {
    const std::string folder = sys::privateUserFolder(base_.string());
    ASSERT_EQ(folder, (base_ / ("jx-" + std::to_string(getuid()))).string());
    struct stat st;
    // lstat does not follow links, so a link to a directory would not pass as one here.
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(sys::privateUserFolder(base_.string()), folder); // found again as it is

    // A folder others may enter, a link and a file in its place are all refused.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(sys::privateUserFolder(base_.string()), "");
    fs::remove(folder);
    fs::create_directories(base_ / "target");
    // The target is given the very mode that is asked for, so the refusal below can only be due to
    // the link.
    chmod((base_ / "target").c_str(), 0700);
    fs::create_directory_symlink(base_ / "target", folder);
    EXPECT_EQ(sys::privateUserFolder(base_.string()), "");
    // Removes the link itself; the folder it leads to stays.
    fs::remove(folder);
    spit(folder, "file");
    EXPECT_EQ(sys::privateUserFolder(base_.string()), "");
    // A base that is not an absolute path is refused too, as it would depend on the working
    // folder.
    EXPECT_EQ(sys::privateUserFolder("relative"), "");
}

// Converts seconds since 1970, read as UTC, to the fields of a DOS time, which counts in steps of
// two seconds and covers the years 1980 to 2107. The cases lie on both sides of each end:
// 4354819199 is 23:59:59 and gives second 58, one second later is refused.
TEST(SysTime, DosDateTimeOfKnownInstants) {
    struct Case {
        int64_t t;
        bool ok;
        sys::DosDateTime want;
    };
    const Case cases[] = {
        {983955904, true, {2001, 3, 7, 9, 5, 4}},       // 2001-03-07 09:05:04
        {983955905, true, {2001, 3, 7, 9, 5, 4}},       // odd seconds round down
        {315532800, true, {1980, 1, 1, 0, 0, 0}},       // first DOS instant
        {315532799, false, {}},                         // 1979
        {4354819199, true, {2107, 12, 31, 23, 59, 58}}, // last DOS instant
        {4354819200, false, {}},                        // 2108
    };
    for (const Case& c : cases) {
        sys::DosDateTime d;
        ASSERT_EQ(sys::toDosDateTime(c.t, d), c.ok) << c.t;
        // After a refusal there is nothing to compare; only the answer itself counts.
        if (!c.ok)
            continue;
        EXPECT_EQ(d.year, c.want.year) << c.t;
        EXPECT_EQ(d.month, c.want.month) << c.t;
        EXPECT_EQ(d.day, c.want.day) << c.t;
        EXPECT_EQ(d.hour, c.want.hour) << c.t;
        EXPECT_EQ(d.minute, c.want.minute) << c.t;
        EXPECT_EQ(d.second, c.want.second) << c.t;
    }
}

TEST_F(SysFiles, FileTimesAreTheOnesTheFileSystemKeeps) {
    spit(root_ / "bin" / "t.txt", "t");
    // Two clearly different times, so that mixing up access and write would show.
    struct timespec times[2] = {{983955904, 0}, {1000000000, 0}}; // access, write
    ASSERT_EQ(utimensat(AT_FDCWD, (root_ / "bin" / "t.txt").c_str(), times, 0), 0);
    sys::FileHandle f =
        sys::openFile("t.txt", sys::FileAccess::Read, sys::FileCreate::OpenExisting);
    ASSERT_NE(f, sys::kInvalidFile);
    int64_t t = 0;
    ASSERT_TRUE(sys::fileTime(f, sys::FileTimeKind::LastWrite, t));
    EXPECT_EQ(t, 1000000000);
    ASSERT_TRUE(sys::fileTime(f, sys::FileTimeKind::LastAccess, t));
    EXPECT_EQ(t, 983955904);
    ASSERT_TRUE(sys::fileTime(f, sys::FileTimeKind::Creation, t));
    // utimensat sets only the access and write times, so for the creation time the test can merely
    // ask for a plausible value.
    EXPECT_GT(t, 0);
    sys::closeFile(f);
    EXPECT_FALSE(sys::fileTime(sys::kInvalidFile, sys::FileTimeKind::LastWrite, t));
}

// Case is ignored, "?" stands for exactly one character and "*" for any number, none included. Two
// rules differ from plain globbing: "*.*" also matches a name without a dot, and "tank.*" matches
// "tank". The whole name has to be used up: "*a*b" fails on "xxaxxbxx" because of the two
// characters after the b.
TEST(SysWildcard, WindowsMatchingRules) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.oxs", "Tank.OXS", true},
        {"*.OXS", "tank.oxs", true},
        {"*.oxs", "tank.oxb", false},
        {"t?nk.*", "TANK.oxs", true},
        {"t?nk", "tnk", false},
        {"*.*", "README", true},
        {"*.*", "a.b.c", true},
        {"*", "anything", true},
        {"tank.*", "tank", true},
        {"tank.*", "tanks", false},
        {"*a*b*", "xxaxxbxx", true},
        {"*a*b", "xxaxxbxx", false},
        {"a*", "", false},
        {"", "a", false},
        {"?", "ab", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sys::wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

std::vector<std::string> listAll(const char* pattern) {
    std::vector<std::string> names;
    sys::FileSearch s;
    // first opens the search and already stands on the first match, so the name is taken before
    // next is called; a false from either ends the list.
    for (bool ok = s.first(pattern); ok; ok = s.next())
        names.push_back(s.name());
    return names;
}

TEST_F(SysFiles, WildcardSearchIsSortedCaseInsensitiveAndSkipsDotEntries) {
    for (const char* n : {"b.oxs", "A.OXS", "c.txt", "noext"})
        spit(root_ / "GfxData" / n, n);
    // A folder whose name fits the pattern, to show that a search returns folders among the files.
    fs::create_directories(root_ / "GfxData" / "Sub.oxs");
    // The order ignores case: by character codes "Sub.oxs" would come before "b.oxs".
    EXPECT_EQ(listAll("..\\gfxdata\\*.oxs"),
              (std::vector<std::string>{"A.OXS", "b.oxs", "Sub.oxs"}));
    EXPECT_EQ(listAll("..\\GfxData\\*.*"),
              (std::vector<std::string>{"A.OXS", "b.oxs", "c.txt", "noext", "Sub.oxs"}));
    // No match and no such folder look the same to the caller: first simply answers false.
    EXPECT_TRUE(listAll("..\\GfxData\\*.wav").empty());
    EXPECT_TRUE(listAll("..\\Nowhere\\*.*").empty());
    sys::FileSearch s;
    ASSERT_TRUE(s.first("..\\GfxData\\sub.*"));
    EXPECT_TRUE(s.isDirectory());
    // Running out of matches also closes the search, so the caller has nothing left to release.
    EXPECT_FALSE(s.next());
    EXPECT_FALSE(s.isOpen());
}

// "A.sav" and "a.sav" differ in case only and count as one file, listed once in the user's
// spelling. "b.sav" exists on the user side only and "c.sav" in the game root only, and both
// appear in one sorted list.
TEST_F(SysFiles, WildcardSearchOverARegisteredFolderMergesBothRootsUserFirst) {
    spit(root_ / "savegames" / "a.sav", "root a");
    spit(root_ / "savegames" / "c.sav", "root c");
    spit(home_ / "savegames" / "A.sav", "user a");
    spit(home_ / "savegames" / "b.sav", "user b");
    ASSERT_TRUE(sys::registerWritable("..\\savegames\\"));
    EXPECT_EQ(listAll("..\\savegames\\*.sav"),
              (std::vector<std::string>{"A.sav", "b.sav", "c.sav"}));
}

// The pattern applies to names directly in its folder: "Ann.QCM" fits, "other.txt" has the wrong
// ending and "sub\x.qcm" lies one folder deeper.
TEST_F(SysFiles, APatternRegistersTheMatchingFilesOfItsFolderOnly) {
    spit(root_ / "bin" / "shipped.qcm", "root");
    spit(root_ / "bin" / "other.txt", "root other");
    ASSERT_TRUE(sys::registerWritable("*.qcm"));
    EXPECT_TRUE(sys::isWritable("Ann.QCM"));
    EXPECT_FALSE(sys::isWritable("other.txt"));
    EXPECT_FALSE(sys::isWritable("sub\\x.qcm"));
    ASSERT_TRUE(writeAll("Ann.qcm", "user"));
    EXPECT_EQ(slurp(home_ / "bin" / "Ann.qcm"), "user");
    // A search by the pattern lists both roots; paths through the folder still climb out of it.
    EXPECT_EQ(listAll("*.qcm"), (std::vector<std::string>{"Ann.qcm", "shipped.qcm"}));
    EXPECT_EQ(listAll("*.txt"), std::vector<std::string>{"other.txt"});
    spit(root_ / "Symbols" / "s.h", "symbols");
    // A pattern in bin does not make bin a registered folder, so a ".." leading out of it is not
    // refused as it is for savegames.
    EXPECT_EQ(readAll("..\\Symbols\\s.h"), "symbols");
    EXPECT_FALSE(writeAll("other.txt", "refused"));
}

// Kept at file scope because the sink is a plain function with no object of its own to store into;
// a test has to clear it before use.
std::vector<std::string> g_debugLines;
void collect(const char* text) {
    g_debugLines.push_back(text);
}

TEST(SysDebug, DebugOutputGoesToTheInstalledSink) {
    g_debugLines.clear();
    sys::setDebugOutputSink(collect);
    sys::debugOutput("one");
    // A null text must be dropped before it reaches the sink, since collect would build a string
    // from it.
    sys::debugOutput(nullptr);
    // Without a sink, output goes on being accepted but no longer reaches the list, so "one" stays
    // its only entry.
    sys::setDebugOutputSink(nullptr);
    sys::debugOutput("dropped");
    EXPECT_EQ(g_debugLines, std::vector<std::string>{"one"});
}

} // namespace
