// Fake of the camera list (shell/camlist.h) and of the camera's scripted flights
// (camera::updateBounce, camera::stepFlight) until they land: calls noted in the journal;
// the player camera is the test's.
#include "shell/camlist.h"

#include "oxnode.h"
#include "shell/camera.h"
#include "tests/fakes/shell/control.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

cam_list::cam_list() {
    jxtest::note("cam_list::cam_list");
}

cam_list::~cam_list() {
    jxtest::note("cam_list::~cam_list");
}

void cam_list::addSceneCameras(oxCNode* root, int attachment) {
    jxtest::note("cam_list::addSceneCameras " +
                 std::string(root ? root->getName().getString() : "null") + " " +
                 std::to_string(attachment));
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
