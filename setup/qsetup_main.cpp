// qsetup: the video set-up program. It chooses the display adapter, resolution, formats and
// detail switches, measures the frame rate on a test scene, and writes "options.qed", which the
// game reads at start.
#include "dlgscript.h"
#include "oxcoreerror.h"
#include "setupapp.h"
#include "setupresources.h"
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
    "file options.qed into the user folder when the dialog closes. The dialog's language\n"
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
    "Controls: 1 Close, 1002 devices, 1009 resolutions, 1004/1005 16/32-bit screen,\n"
    "1006/1007/1008 8/16/32-bit textures, 1013 Reflections, 1014 Shadows, 1015 Detail\n"
    "Textures, 1016 Mipmapping, 1017 Antialiasing, 1018 Particles, 1019 Force FX,\n"
    "1020 V-Sync, 1010 Profile (key escape stops a profile run).\n"
    "Without a display (SDL_VIDEODRIVER=offscreen) a dialog whose steps are done closes\n"
    "at once, so the program never waits for a person.\n";

void reportEngineError(const char* text) {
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
    // The data paths are relative to the program's folder, and the settings are its to write.
    if (!sys::enterProgramFolder()) {
        std::fprintf(stderr, "qsetup: cannot enter the program's folder\n");
        return 1;
    }
    sys::registerWritable("options.qed");
    oxSetCoreErrorCallback(reportEngineError);
    if (!winInitVideo()) {
        std::fprintf(stderr, "qsetup: no display to show the dialog on: %s\n", winLastError());
        return 1;
    }
    // Where no display answers, the system's video falls back to one that shows nothing.
    if (winIsHeadless() && !std::getenv("SDL_VIDEODRIVER"))
        std::fprintf(stderr, "qsetup: no display found: the dialog runs unseen and closes as soon "
                             "as its scripted steps (JX_DIALOG_INPUT) are done\n");
    registerSetupIcon();
    setupApp app;
    app.initInstance();
    return 0;
}
