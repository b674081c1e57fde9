// The recording context behind the test driver module's entry.
#include "recordingdriver.h"

namespace oxtest {

namespace {

RecordingContext* g_context = nullptr;
int g_calls[2] = {0, 0};

std::vector<std::string>& events() {
    // Never destroyed: a module still loaded at exit notes its unloading after this library's
    // statics are gone.
    static auto* list = new std::vector<std::string>;
    return *list;
}

} // namespace

oxCRenderContext* driverEntry(bool create) {
    ++g_calls[create ? 1 : 0];
    if (create) {
        if (!g_context)
            g_context = new RecordingContext;
        return g_context;
    }
    delete g_context;
    g_context = nullptr;
    return nullptr;
}

RecordingContext* driverContext() {
    return g_context;
}

int driverEntryCalls(bool create) {
    return g_calls[create ? 1 : 0];
}

void noteModuleEvent(const std::string& event) {
    events().push_back(event);
}

const std::vector<std::string>& moduleEvents() {
    return events();
}

void clearModuleEvents() {
    events().clear();
}

} // namespace oxtest
