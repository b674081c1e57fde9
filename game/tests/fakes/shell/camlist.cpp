// Fake of the camera list (shell/camlist.h) until it lands.
#include "shell/camlist.h"

#include "oxscript.h"
#include "tests/fakes/shell/control.h"
#include "tests/support/journal.h"

#include "oxlockstep.h"

// Journals the camera list's calls and never names a home camera.
cam_list::~cam_list() {
    jxtest::note("cam_list::~cam_list");
}

const char* cam_list::homeCamera(bool fly) {
    jxtest::note(fly ? "cam_list::homeCamera fly" : "cam_list::homeCamera");
    return nullptr;
}

bool cam_list::readScript(oxCScript* script) {
    jxtest::note("cam_list::readScript");
    // The block is stepped over first, so the script moves past it even when a test makes the read
    // fail.
    return script->stepOverParameterList() && fakes::shell::state().cameraListReads;
}
