// oxCRenderDevice: the table of render driver modules, the loading of one of them by its file
// name, and the render context it hands out, which the engine's resources reach through the
// static getActiveContext.
#pragma once

#include "oxlist.h"
#include "oxrendercontext.h"

// One entry of the driver table.
struct oxRenderDriver {
    void* module = nullptr;                 // the loaded module, null when not loaded
    char filename[20] = {};                 // Windows-style module name
    char description[40] = {};              // shown to the user
    oxDriverEntryFunction* entry = nullptr; // null until the driver was first opened
    oxCRenderContext* context = nullptr;    // what the entry handed out while open
};

class oxCRenderDevice {
  public:
    oxCRenderDevice();
    // Closes the drivers that are still open, then frees the table.
    virtual ~oxCRenderDevice();

    static oxCRenderDevice* createDevice();
    static void destroyDevice(oxCRenderDevice* device);

    int getNumDrivers() const;
    // "" for an index outside the table.
    const char* getDriverDescription(int index) const;
    // Loads driver index, calls its entry with true and makes the answer the active context;
    // null (with a report through the core error callback) when the driver is already open,
    // cannot be loaded or has no entry; null silently for an index outside the table.
    oxCRenderContext* createContext(int index);
    // Calls the driver's entry with false and unloads it; nothing for a driver not open or an
    // index outside the table.
    void destroyContext(int index);

    // The context of the last successful createContext, null once its driver is closed.
    static oxCRenderContext* getActiveContext();

  private:
    oxCRenderDevice(const oxCRenderDevice&) = delete;
    oxCRenderDevice& operator=(const oxCRenderDevice&) = delete;

    void addDriver(const char* filename, const char* description);

    oxCList<oxRenderDriver*> drivers;

    static oxCRenderContext* active_context;
};
