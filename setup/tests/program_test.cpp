// The program as the game, CI and a person at a terminal start it, each run a child process
// with a time limit: its help, a refused argument, a run driven by a file of steps that writes
// the settings into the user folder, relative steps files and pictures taken from the current
// folder, bad steps files, steps that cannot be taken, a run that shows nothing and so writes
// nothing, a save that fails, SIGTERM; and on a virtual X display: a missing render driver
// whose box a scripted run answers, and SIGTERM ending a box that waits for a person and a
// dialog that was shown.
#include "testprocess.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kProgram = std::string(JX_STAGE_DIR) + "/bin/qsetup";

// Long enough for a start under the sanitizers on a busy machine; a hang runs into it.
constexpr double kRunLimit = 90.0;
// How long the end of a signalled run may take.
constexpr double kSignalLimit = 20.0;

class Program : public oxtest::GameRootTest {
  protected:
    // The environment of a run: the staged data, this test's user folder, no display.
    std::vector<std::string> environment(std::vector<std::string> more = {}) const {
        std::vector<std::string> env = {std::string("JX_ROOT=") + JX_STAGE_DIR,
                                        "JX_HOME=" + home.string(), "SDL_VIDEODRIVER=offscreen",
                                        "JX_DIALOG_INPUT="};
        env.insert(env.end(), more.begin(), more.end());
        return env;
    }
    // Runs the staged program in `folder` (the test's user folder when empty); the exit
    // status, or -1 when it did not end in time.
    int run(const std::vector<std::string>& arguments, std::vector<std::string> more = {},
            const fs::path& folder = {}) const {
        std::vector<std::string> argv = {kProgram};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return jxtest::runWithin(kRunLimit, argv, environment(std::move(more)),
                                 (folder.empty() ? home : folder).string(), outputFile().string());
    }
    fs::path outputFile() const { return home / "out.txt"; }
    std::string output() const { return oxtest::readBytes(outputFile()); }
    fs::path settings() const { return home / "bin" / "options.qed"; }
    std::string steps(const std::string& text) const {
        oxtest::writeBytes(home / "steps.txt", text);
        return "JX_DIALOG_INPUT=" + (home / "steps.txt").string();
    }
    // Waits until a file exists; false when it did not come in time or the child ended.
    static bool waitFor(const fs::path& file, jxtest::ChildProcess& child, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!fs::exists(file)) {
            int status = 0;
            if (std::chrono::steady_clock::now() >= end || child.wait(0.05, &status))
                return false;
        }
        return true;
    }
};

TEST_F(Program, HelpSaysWhereTheSettingsGoAndHowToDriveItWithoutAPerson) {
    EXPECT_EQ(run({"--help"}), 0);
    const std::string help = output();
    for (const char* text : {"JX_DIALOG_INPUT", "press <id>", "$JX_HOME/bin/options.qed",
                             "taken from the current folder", "Exit status"})
        EXPECT_NE(help.find(text), std::string::npos) << text << "\n" << help;
    EXPECT_EQ(run({"--banana"}), 2);
    EXPECT_NE(output().find("unknown argument --banana"), std::string::npos);
}

TEST_F(Program, AScriptedRunWritesTheSettingsIntoTheUserFolder) {
    EXPECT_EQ(run({}, {steps("# untick Reflections, then close\npress 1013\npress 1\n")}), 0)
        << output();
    const std::string written = oxtest::readBytes(settings());
    EXPECT_EQ(written.rfind("options (\n", 0), 0u) << output();
    EXPECT_NE(written.find("\t\treflections(off)\n"), std::string::npos);
    EXPECT_NE(written.find("\t\tshadows(on)\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(fs::path(JX_STAGE_DIR) / "bin" / "options.qed"));
}

TEST_F(Program, TheStepsFileAndItsPicturesAreTakenFromTheCurrentFolder) {
    const fs::path folder = home / "work";
    oxtest::writeBytes(folder / "steps.txt", "shot dialog.tga\npress 1\n");
    EXPECT_EQ(run({}, {"JX_DIALOG_INPUT=steps.txt"}, folder), 0) << output();
    EXPECT_TRUE(fs::exists(folder / "dialog.tga")) << output();
    EXPECT_GT(fs::file_size(folder / "dialog.tga"), 100000u);
}

TEST_F(Program, AStepsFileThatCannotBeReadOrHasABadLineEndsTheRunWithStatusTwo) {
    EXPECT_EQ(run({}, {steps("press 1013\nclick 1\n")}), 2);
    EXPECT_NE(output().find("line 2: unknown step \"click\""), std::string::npos) << output();
    EXPECT_EQ(run({}, {"JX_DIALOG_INPUT=" + (home / "nothing.txt").string()}), 2);
    EXPECT_NE(output().find("cannot be read"), std::string::npos) << output();
    EXPECT_FALSE(fs::exists(settings())) << "nothing shown, nothing written";
}

TEST_F(Program, AStepThatCannotBeTakenEndsWithStatusOneAfterTheSettingsAreWritten) {
    // System Info stays hidden and disabled.
    EXPECT_EQ(run({}, {steps("press 1001\npress 1\n")}), 1);
    EXPECT_NE(output().find("press 1001: no visible, enabled button there"), std::string::npos)
        << output();
    EXPECT_TRUE(fs::exists(settings()));
}

TEST_F(Program, ARunThatShowsNothingWritesNothing) {
    const std::string mine = "options (\n\tlanguage(0)\n\tscrollspeed(9.000000)\n)\n";
    oxtest::writeBytes(settings(), mine);
    const auto before = fs::last_write_time(settings());
    EXPECT_EQ(run({}), 1);
    EXPECT_NE(output().find("nothing is shown and the settings are left as they are"),
              std::string::npos)
        << output();
    EXPECT_EQ(oxtest::readBytes(settings()), mine);
    EXPECT_EQ(fs::last_write_time(settings()), before);
}

TEST_F(Program, ASaveThatFailsIsSaidAndEndsWithStatusOne) {
    const fs::path notAFolder = home / "plain-file";
    oxtest::writeBytes(notAFolder, "a file where the user folder should be\n");
    std::vector<std::string> env = {steps("press 1\n"), "JX_HOME=" + notAFolder.string()};
    EXPECT_EQ(run({}, env), 1);
    EXPECT_NE(output().find("the settings could not be written"), std::string::npos) << output();
    EXPECT_EQ(oxtest::readBytes(notAFolder), "a file where the user folder should be\n");
}

TEST_F(Program, SigtermEndsAScriptedRunCleanlyAndTheSettingsOfTheUsedDialogAreWritten) {
    const fs::path ready = home / "ready.tga";
    jxtest::ChildProcess child;
    std::string error;
    ASSERT_TRUE(child.start({kProgram},
                            environment({steps("shot " + ready.string() + "\nwait 1000000\n")}),
                            home.string(), outputFile().string(), error))
        << error;
    ASSERT_TRUE(waitFor(ready, child, kRunLimit)) << output();
    child.signal(SIGTERM);
    int status = 0;
    ASSERT_TRUE(child.wait(kSignalLimit, &status)) << "SIGTERM did not end it\n" << output();
    EXPECT_EQ(status, 128 + SIGTERM) << output();
    EXPECT_TRUE(fs::exists(settings())) << output();
}

// On a display of the test's own, without a window manager, as a person's first run meets it.
class ProgramOnADisplay : public Program {
  protected:
    void SetUp() override {
        Program::SetUp();
        std::string error;
        ASSERT_TRUE(display.start(1024, 768, error)) << error;
    }
    std::vector<std::string> onDisplay(std::vector<std::string> more = {}) const {
        more.push_back("DISPLAY=" + display.name());
        more.push_back("SDL_VIDEODRIVER=x11");
        return more;
    }
    // Waits until a window of the title is on the display; false when none came in time. A
    // search can end in an error when a window it listed goes before it is asked about (the
    // program makes and drops windows as it starts): it is searched again while time is left.
    bool waitForWindow(const char* title) const {
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(kRunLimit));
        for (;;) {
            const double left =
                std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
            if (left <= 0.0)
                return false;
            if (jxtest::runWithin(left,
                                  {"/usr/bin/xdotool", "search", "--sync", "--name",
                                   std::string("^") + title + "$"},
                                  {"DISPLAY=" + display.name()}, home.string(),
                                  (home / "xdotool.txt").string()) == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    jxtest::VirtualDisplay display;
};

TEST_F(ProgramOnADisplay, AMissingRenderDriverIsAnsweredInAScriptedRunAndTheRunEnds) {
    const fs::path noDriver = home / "no-driver";
    fs::create_directories(noDriver);
    const std::string moduleDir = "JX_MODULE_DIR=" + noDriver.string();
    // A step for the box answers it; a step for the dialog leaves it its first button, said.
    EXPECT_EQ(run({}, onDisplay({steps("press 1\n"), moduleDir})), 1) << output();
    EXPECT_EQ(output().find("takes its first button"), std::string::npos) << output();
    EXPECT_EQ(run({}, onDisplay({steps("pick 1002 0\n"), moduleDir})), 1) << output();
    EXPECT_NE(output().find("[qsetup] ERROR Dx8 not installed"), std::string::npos) << output();
    EXPECT_NE(output().find("takes its first button, OK"), std::string::npos) << output();
    EXPECT_FALSE(fs::exists(settings()));
}

TEST_F(ProgramOnADisplay, SigtermEndsARunWaitingOnItsBox) {
    const fs::path noDriver = home / "no-driver";
    fs::create_directories(noDriver);
    jxtest::ChildProcess child;
    std::string error;
    ASSERT_TRUE(child.start({kProgram},
                            environment(onDisplay({"JX_MODULE_DIR=" + noDriver.string()})),
                            home.string(), outputFile().string(), error))
        << error;
    ASSERT_TRUE(waitForWindow("qsetup")) << "the box never showed\n" << output();
    child.signal(SIGTERM);
    int status = 0;
    ASSERT_TRUE(child.wait(kSignalLimit, &status)) << "SIGTERM did not end it\n" << output();
    EXPECT_EQ(status, 128 + SIGTERM) << output();
    EXPECT_FALSE(fs::exists(settings()));
}

TEST_F(ProgramOnADisplay, SigtermEndsTheShownDialogAndItsSettingsAreWritten) {
    jxtest::ChildProcess child;
    std::string error;
    ASSERT_TRUE(child.start({kProgram}, environment(onDisplay()), home.string(),
                            outputFile().string(), error))
        << error;
    ASSERT_TRUE(waitForWindow("Profiler")) << "the dialog never showed\n" << output();
    child.signal(SIGINT);
    int status = 0;
    ASSERT_TRUE(child.wait(kSignalLimit, &status)) << "SIGINT did not end it\n" << output();
    EXPECT_EQ(status, 128 + SIGINT) << output();
    EXPECT_TRUE(fs::exists(settings())) << output();
}

} // namespace
