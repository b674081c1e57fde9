// The program as the game and CI start it: its help, a refused argument, and a run without a
// person, driven by a file of steps, that writes the settings into the user folder.
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

class Program : public oxtest::GameRootTest {
  protected:
    // Runs the staged program on the staged data, its user folder this test's; the exit code.
    int run(const std::string& arguments, const std::string& environment = "") const {
        const std::string command = "JX_ROOT='" JX_STAGE_DIR "' JX_HOME='" + home.string() + "' " +
                                    environment + " '" JX_STAGE_DIR "/bin/qsetup' " + arguments +
                                    " > '" + (home / "out.txt").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string output() const { return oxtest::readBytes(home / "out.txt"); }
};

TEST_F(Program, HelpSaysHowToDriveItWithoutAPerson) {
    EXPECT_EQ(run("--help"), 0);
    EXPECT_NE(output().find("JX_DIALOG_INPUT"), std::string::npos) << output();
    EXPECT_NE(output().find("press <id>"), std::string::npos);
    EXPECT_EQ(run("--banana"), 2);
    EXPECT_NE(output().find("unknown argument --banana"), std::string::npos);
}

TEST_F(Program, AScriptedRunWritesTheSettingsIntoTheUserFolder) {
    oxtest::writeBytes(home / "steps.txt", "# untick Reflections, then close\n"
                                           "press 1013\n"
                                           "press 1\n");
    EXPECT_EQ(run("", "SDL_VIDEODRIVER=offscreen JX_DIALOG_INPUT='" +
                          (home / "steps.txt").string() + "'"),
              0)
        << output();
    const std::string settings = oxtest::readBytes(home / "bin" / "options.qed");
    EXPECT_EQ(settings.rfind("options (\n", 0), 0u) << output();
    EXPECT_NE(settings.find("\t\treflections(off)\n"), std::string::npos);
    EXPECT_NE(settings.find("\t\tshadows(on)\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(fs::path(JX_STAGE_DIR) / "bin" / "options.qed"));
}

} // namespace
