// Profiler section table and the debugger-output markers.
#include "oxprofile.h"

#include "sysdebug.h"

// The number in each row is the index of the following row, and the last row leads back to 0. A
// row put in or taken out means numbering the later ones again.
oxProfileSection oxProfileSections[oxPROFILE_SECTIONS] = {
    {"null", "", 1},           {"sceneRender", "", 2}, {"sceneUpdate", "", 3},
    {"childrenUpdate", "", 4}, {"collitions", "", 5},  {"physics", "", 6},
    {"relink", "", 7},         {"nodeiter", "", 8},    {"ctRTtest8", "", 0},
};

oxProfileStats oxProfileData[oxPROFILE_SECTIONS];
uint64_t oxProfileFrameStart = 0;

void oxProfileStart() {
    for (int i = 0; i < 30; ++i)
        sys::debugOutput("Profile starting...");
}

void oxProfileEnd() {
    for (int i = 0; i < 30; ++i)
        sys::debugOutput("Profile stopping...");
}
