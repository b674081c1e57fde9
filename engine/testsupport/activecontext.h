// The recording context made the engine's active render context the way the engine opens its
// driver: a render device loads the test driver module (the driver table's first entry) and the
// engine's resources then reach the recording context through oxCRenderDevice. For tests of
// code that makes textures, materials and meshes.
#pragma once

#include "recordingcontext.h"

class oxCRenderDevice;

namespace oxtest {

class ActiveContext {
  public:
    // Looks for the module in JX_MODULE_DIR, or in the build's test module folder when that is
    // not set. get() is null when the driver could not be opened.
    ActiveContext();
    // Closes the driver: the context and every device object in it are gone.
    ~ActiveContext();
    ActiveContext(const ActiveContext&) = delete;
    ActiveContext& operator=(const ActiveContext&) = delete;

    RecordingContext* get() const { return context; }
    RecordingContext* operator->() const { return context; }
    RecordingContext& operator*() const { return *context; }

  private:
    oxCRenderDevice* device = nullptr;
    RecordingContext* context = nullptr;
};

} // namespace oxtest
