// Fake of the camera list (shell/camlist.h) and of the camera's scripted flights
// (camera::updateBounce, camera::stepFlight) until they land.
#include "shell/camlist.h"

#include "shell/camera.h"
#include "tests/fakes/shell/control.h"
#include "tests/support/journal.h"

#include "oxlockstep.h"

cam_list::~cam_list() {
    jxtest::note("cam_list::~cam_list");
}

camera* cam_list::getCamera() {
    return fakes::shell::state().playerCamera;
}

const char* cam_list::homeCamera(bool fly) {
    jxtest::note(fly ? "cam_list::homeCamera fly" : "cam_list::homeCamera");
    return nullptr;
}

// No scripted flight is set up or flown.
bool camera::updateBounce() {
    return bounceState != 0;
}

void camera::stepFlight() {
    jxtest::note("camera::stepFlight");
}
