// Helpers shared by the animation tests.
#include "animtestutil.h"

#include "oxanimator.h"
#include "oxfile.h"
#include "oxscript.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace oxanimtest {

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

void AnimTest::SetUp() {
    const char* home = std::getenv("JX_HOME");
    std::string base = (home && *home) ? home : "/tmp";
    std::filesystem::create_directories(base);
    std::string pattern = base + "/anim.XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    oldCwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    oxCFile::resetPaths();
    oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
    oxCScript::unloadSymbols();
    oxCAnimator::setTime(0.0f, true);
    oxCAnimator::setCallback(nullptr);
}

void AnimTest::TearDown() {
    oxCAnimator::setTime(0.0f, true);
    oxCAnimator::setCallback(nullptr);
    oxCScript::unloadSymbols();
    oxCFile::resetPaths();
    std::filesystem::current_path(oldCwd_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

} // namespace oxanimtest
