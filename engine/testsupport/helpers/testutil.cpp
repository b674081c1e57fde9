// Helpers shared by the engine's tests.
#include "testutil.h"

#include "oxfile.h"
#include "oxscript.h"

#include <unistd.h>

namespace oxtest {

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
    std::filesystem::current_path(old_cwd);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace oxtest
