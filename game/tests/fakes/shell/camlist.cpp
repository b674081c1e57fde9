// Fake of the camera list (shell/camlist.h) until it lands.
#include "shell/camlist.h"

#include "tests/support/journal.h"

#include "oxlockstep.h"

cam_list::~cam_list() {
    jxtest::note("cam_list::~cam_list");
}

const char* cam_list::homeCamera(bool fly) {
    jxtest::note(fly ? "cam_list::homeCamera fly" : "cam_list::homeCamera");
    return nullptr;
}
