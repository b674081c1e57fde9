// Starting a program of the installation and waiting for it: the names as the game spells them,
// a run that writes a file before it ends, its exit status, and the programs that cannot start.
#include "sysprocess.h"
#include "sysroots.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(ProgramName, WindowsProgramNamesMapToFiles) {
    const struct {
        const char* name;
        const char* file;
    } cases[] = {{"qsetup.exe", "qsetup"},
                 {"QSETUP.EXE", "QSETUP"},
                 {"..\\tools\\x.Exe", "../tools/x"},
                 {"plain", "plain"},
                 {"", ""},
                 {nullptr, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(sys::programFileName(c.name), c.file) << (c.name ? c.name : "(null)");
}

class ProgramRun : public SysFiles {
  protected:
    // A shell script in the working folder.
    void script(const char* name, const std::string& body, bool executable = true) {
        const fs::path file = root_ / "bin" / name;
        std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
        chmod(file.c_str(), executable ? 0755 : 0644);
    }
};

TEST_F(ProgramRun, TheProgramRunsToItsEndBeforeTheCallReturns) {
    // It writes the file only after a pause: the call waits for that.
    script("qsetup", "sleep 0.2\necho done > options.qed\nexit 3");
    int status = -1;
    ASSERT_TRUE(sys::runProgramAndWait("qsetup.exe", status));
    EXPECT_EQ(status, 3);
    EXPECT_TRUE(fs::exists(root_ / "bin" / "options.qed"));
}

TEST_F(ProgramRun, ANameInAnotherCaseFindsTheFile) {
    script("qsetup", "exit 0");
    int status = -1;
    EXPECT_TRUE(sys::runProgramAndWait("QSetup.EXE", status));
    EXPECT_EQ(status, 0);
}

TEST_F(ProgramRun, ASignalEndingTheProgramIsItsExitStatus) {
    script("crash", "kill -9 $$");
    int status = -1;
    ASSERT_TRUE(sys::runProgramAndWait("crash.exe", status));
    EXPECT_EQ(status, 128 + 9);
}

TEST_F(ProgramRun, TheProgramInheritsNoOpenFileButTheStandardThree) {
    const int fd = open((root_ / "bin" / "held").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 3);
    script("probe", "ls -l /proc/$$/fd > fds.txt");
    int status = -1;
    ASSERT_TRUE(sys::runProgramAndWait("probe", status));
    close(fd);
    std::ifstream in(root_ / "bin" / "fds.txt");
    const std::string listing((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    EXPECT_NE(listing.find("fds.txt"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("held"), std::string::npos) << listing;
}

TEST_F(ProgramRun, AProgramThatIsMissingOrCannotRunIsNotStarted) {
    script("notexec", "exit 0", false);
    // A file that passes the check but the system cannot run.
    const fs::path broken = root_ / "bin" / "broken";
    std::ofstream(broken) << "\x7f"
                          << "ELF garbage";
    chmod(broken.c_str(), 0755);
    for (const char* name :
         {"missing.exe", "notexec.exe", "broken", "", static_cast<const char*>(nullptr)}) {
        int status = -1;
        EXPECT_FALSE(sys::runProgramAndWait(name, status)) << (name ? name : "(null)");
    }
}

} // namespace
