// Helpers shared by the engine's tests.
#include "testutil.h"

#include "oxfile.h"
#include "oxscript.h"
#include "syspath.h"

#include <unistd.h>

namespace oxtest {

// Gives each test its own directory and resets the process-wide state around it: working folder,
// engine search paths, encryption switch and script symbols. Both fixtures make a unique folder
// with mkdtemp, move into it and undo this in TearDown; the second also swaps two environment
// variables.
void TempDirTest::SetUp() {
    const char* home = std::getenv("JX_HOME");
    std::string base = (home && *home) ? home : "/tmp";
    std::filesystem::create_directories(base);
    std::string pattern = base + "/work.XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    oxCFile::resetPaths();
    oxCFile::setEncryption(false);
    oxCScript::unloadSymbols();
}

void TempDirTest::TearDown() {
    oxCFile::findClose();
    oxCFile::resetPaths();
    oxCFile::setEncryption(false);
    oxCScript::unloadSymbols();
    // The process leaves the folder before it is removed. The error_code overload keeps a failed
    // removal from throwing.
    std::filesystem::current_path(old_cwd);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void GameRootTest::SetUp() {
    const char* h = std::getenv("JX_HOME");
    const char* r = std::getenv("JX_ROOT");
    // Unset and empty are kept apart, since both give an empty old_home; TearDown needs the flag
    // to choose between setenv and unsetenv.
    had_home = h != nullptr;
    had_root = r != nullptr;
    old_home = h ? h : "";
    old_root = r ? r : "";
    // With JX_HOME=/tmp/u, base becomes something like /tmp/u/root.a1B2c3, holding root/bin and
    // home.
    std::string pattern = (old_home.empty() ? std::string("/tmp") : old_home) + "/root.XXXXXX";
    std::filesystem::create_directories(std::filesystem::path(pattern).parent_path());
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base = pattern;
    root = base / "root";
    home = base / "home";
    std::filesystem::create_directories(root / "bin");
    std::filesystem::create_directories(home);
    for (const char* folder : {"Symbols", "GfxData", "WorldData", "sfx", "Movies", "grammar"}) {
        const std::filesystem::path staged = std::filesystem::path(JX_STAGE_DIR) / folder;
        // A folder that was not staged gets no link.
        if (std::filesystem::exists(staged))
            std::filesystem::create_directory_symlink(staged, root / folder);
    }
    setenv("JX_ROOT", root.c_str(), 1);
    setenv("JX_HOME", home.c_str(), 1);
    old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(root / "bin");
    sys::clearWritable();
    oxCFile::resetPaths();
    oxCFile::setEncryption(false);
    oxCScript::unloadSymbols();
}

void GameRootTest::TearDown() {
    oxCFile::findClose();
    oxCFile::resetPaths();
    oxCFile::setEncryption(false);
    oxCScript::unloadSymbols();
    sys::clearWritable();
    std::filesystem::current_path(old_cwd);
    if (had_root)
        setenv("JX_ROOT", old_root.c_str(), 1);
    else
        unsetenv("JX_ROOT");
    if (had_home)
        setenv("JX_HOME", old_home.c_str(), 1);
    else
        unsetenv("JX_HOME");
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
}

} // namespace oxtest
