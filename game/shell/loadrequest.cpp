// The pending load of a saved game (see loadrequest.h).
#include "shell/loadrequest.h"

#include "shell/jx.h"

#include <string>

#include "oxlockstep.h"

namespace {

std::string& pendingName() {
    static std::string name;
    return name;
}

} // namespace

void requestLoadGame(const char* saveName) {
    pendingName() = saveName ? saveName : "";
    resumeRequest = true;
}

const char* pendingLoadName() {
    return pendingName().c_str();
}
