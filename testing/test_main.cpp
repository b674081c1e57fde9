// Main of every unit-test program. CTest hands each test process the base of its user
// folder in JX_HOME; the process makes a fresh folder of its own below it, so that tests
// run in parallel never write into one another's files, and removes it at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

std::string makePrivateHome() {
    const char* base = std::getenv("JX_HOME");
    if (!base || !*base)
        return {};
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    std::string pattern = std::string(base) + "/t.XXXXXX";
    if (!mkdtemp(pattern.data()))
        return {};
    setenv("JX_HOME", pattern.c_str(), 1);
    return pattern;
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const std::string home = makePrivateHome();
    const int rc = RUN_ALL_TESTS();
    if (!home.empty() && !std::getenv("JX_KEEP_HOME")) {
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    return rc;
}
