// qsetup: the video set-up program. It chooses the display adapter, resolution, formats and
// detail switches, measures the frame rate on a test scene, and writes "options.qed", which the
// game reads at start.
#include "dlgscript.h"
#include "gui/settings/qopnsymbols.h"
#include "oxcoreerror.h"
#include "setupapp.h"
#include "setupresources.h"
#include "syserror.h"
#include "syspath.h"
#include "winwindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kUsage[] =
    "Usage: qsetup [--help]\n"
    "\n"
    "Chooses the display adapter, resolution, screen and texture formats and the detail\n"
    "switches, measures the frame rate on a test scene (Profile), and writes the settings\n"
    "file when the dialog closes: bin/options.qed in the user folder, that is\n"
    "$JX_HOME/bin/options.qed, else $XDG_DATA_HOME/jx/bin/options.qed, else\n"
    "~/.local/share/jx/bin/options.qed, where the game reads it. The dialog's language\n"
    "follows the readme file beside the program (readme_eng.txt ... readme_ita.txt).\n"
    "\n"
    "Without anybody at the screen the dialog is driven by scripted input: a text file named\n"
    "by the environment variable JX_DIALOG_INPUT, one step a line ('#' starts a comment):\n"
    "  press <id>         click a button, check box or radio button\n"
    "  pick <id> <row>    choose a row of a list (rows count from 0)\n"
    "  check <id> <0|1>   set a check box\n"
    "  key <key>          escape, enter or a key number, to the window in front\n"
    "  wait <passes>      let passes go by\n"
    "  shot <file>        save the dialog as a TGA picture\n"
    "The file, and the pictures of relative shot paths, are taken from the current folder.\n"
    "Controls: 1 Close, 1002 devices, 1009 resolutions, 1004/1005 16/32-bit screen,\n"
    "1006/1007/1008 8/16/32-bit textures, 1013 Reflections, 1014 Shadows, 1015 Detail\n"
    "Textures, 1016 Mipmapping, 1017 Antialiasing, 1018 Particles, 1019 Force FX,\n"
    "1020 V-Sync, 1010 Profile (key escape stops a profile run).\n"
    "A message box takes the steps meant for it (press 1 OK, 2 Cancel, 6 Yes, 7 No, or\n"
    "key enter and key escape); with none, a scripted run answers its first button and\n"
    "says so.\n"
    "Without a display (SDL_VIDEODRIVER=offscreen) a dialog whose steps are done closes\n"
    "at once, so the program never waits for a person; without steps it is not shown at\n"
    "all and nothing is written.\n"
    "\n"
    "Exit status: 0 the settings were written; 1 nothing was written (no display and no\n"
    "steps, no render driver or usable adapter, the file could not be written) or a step\n"
    "could not be taken; 2 a wrong argument or a steps file that cannot be read or has a\n"
    "line that is no step; 128 + N ended by signal N (SIGINT, SIGTERM), the settings of a\n"
    "dialog somebody used still written.\n";

void report(const char* text) {
    std::fprintf(stderr, "qsetup: %s\n", text ? text : "");
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        std::fprintf(stderr, "qsetup: unknown argument %s\n\n%s", argv[i], kUsage);
        return 2;
    }
    // What the file system refuses (a user folder that cannot be made) is said, not lost.
    sys::setErrorCallback(report);
    // The steps file and its pictures are the current folder's, so they are read before the
    // program enters its own folder.
    std::string error;
    if (!dlgReadInputFile(error)) {
        std::fprintf(stderr, "qsetup: %s: %s\n", dlgInputVariable, error.c_str());
        return 2;
    }
    // The data paths are relative to the program's folder, and the settings are its to write.
    if (!sys::enterProgramFolder()) {
        std::fprintf(stderr, "qsetup: cannot enter the program's folder\n");
        return 1;
    }
    sys::registerWritable(QOPN_OPTIONS_FILE);
    oxSetCoreErrorCallback(report);
    if (!winInitVideo()) {
        std::fprintf(stderr, "qsetup: no display to show the dialog on: %s\n", winLastError());
        return 1;
    }
    // Where no display answers, the system's video falls back to one that shows nothing: a
    // dialog nobody can see or drive is not run, and the settings stay as they are.
    if (winIsHeadless() && !dlgIsScripted()) {
        std::fprintf(stderr,
                     "qsetup: no display to show the dialog on, and no steps in %s to "
                     "drive it: nothing is shown and the settings are left as they are\n",
                     dlgInputVariable);
        return 1;
    }
    registerSetupIcon();
    setupApp app;
    app.initInstance();
    const setupOutcome& outcome = app.getOutcome();
    if (outcome.saveFailed)
        std::fprintf(stderr,
                     "qsetup: the settings could not be written (%s in the user folder "
                     "%s)\n",
                     QOPN_OPTIONS_FILE, sys::userFolder().c_str());
    else if (outcome.started && !outcome.used)
        std::fprintf(stderr, "qsetup: nobody saw the dialog and no step drove it: the settings "
                             "are left as they are\n");
    if (const int signal = winQuitSignal())
        return 128 + signal;
    if (!outcome.saved || dlgInputFailures() > 0)
        return 1;
    return 0;
}
