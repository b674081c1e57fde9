// Main of every unit-test program. CTest runs a program once per few test suites (see
// cmake/JxDiscoverTests.cmake), so one process runs several tests in a row; each test still
// starts as it would in a process of its own: in a fresh user folder of its own below the base
// CTest hands over in JX_HOME (tests run in parallel never write into one another's files, nor
// a test into the next one's), with the environment and working folder the process started
// with. The folders are removed at the end unless JX_KEEP_HOME is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// A fresh folder below base, or empty when there is no base or it cannot be made.
std::string makeFolderBelow(const std::string& base) {
    if (base.empty())
        return {};
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    std::string pattern = base + "/t.XXXXXX";
    if (!mkdtemp(pattern.data()))
        return {};
    return pattern;
}

void removeFolder(const std::string& folder) {
    if (folder.empty() || std::getenv("JX_KEEP_HOME"))
        return;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

class FreshStart : public testing::EmptyTestEventListener {
  public:
    explicit FreshStart(std::string processHome)
        : processHome_(std::move(processHome)), cwd_(std::filesystem::current_path(cwdError_)) {
        for (char** e = environ; *e; ++e)
            environment_.emplace_back(*e);
    }

  private:
    void OnTestStart(const testing::TestInfo&) override {
        testHome_ = makeFolderBelow(processHome_);
        if (!testHome_.empty())
            setenv("JX_HOME", testHome_.c_str(), 1);
    }

    void OnTestEnd(const testing::TestInfo&) override {
        // What a test changed of the process's environment and working folder is undone, so
        // that the next test starts as the first did.
        clearenv();
        for (const std::string& entry : environment_) {
            const size_t eq = entry.find('=');
            if (eq != std::string::npos)
                setenv(entry.substr(0, eq).c_str(), entry.c_str() + eq + 1, 1);
        }
        if (!processHome_.empty())
            setenv("JX_HOME", processHome_.c_str(), 1);
        if (!cwdError_) {
            std::error_code ec;
            std::filesystem::current_path(cwd_, ec);
        }
        removeFolder(testHome_);
        testHome_.clear();
    }

    std::string processHome_;
    std::string testHome_;
    std::error_code cwdError_;
    std::filesystem::path cwd_;
    std::vector<std::string> environment_;
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const char* base = std::getenv("JX_HOME");
    const std::string home = makeFolderBelow(base ? base : "");
    if (!home.empty())
        setenv("JX_HOME", home.c_str(), 1);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshStart(home));
    const int rc = RUN_ALL_TESTS();
    removeFolder(home);
    return rc;
}
