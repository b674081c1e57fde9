// The render device: driver table and driver loading.
#include "oxrenderdevice.h"

#include "oxcoreerror.h"
#include "oxnormal.h"
#include "sysmodule.h"

#include <cstdio>

oxCRenderContext* oxCRenderDevice::active_context = nullptr;

oxCRenderDevice::oxCRenderDevice() {
    oxCNormal3d::init();
    addDriver("oxdx8.dll", "OxRender : DirectX 8");
    addDriver("oxd3d.dll", "OxRender : Direct3D");
    addDriver("oxglide3.dll", "OxRender : 3dfx Glide 3.x");
}

oxCRenderDevice::~oxCRenderDevice() {
    // A driver left open would keep its module and context alive with nobody to close them.
    for (int i = 0; i < drivers.count; ++i)
        destroyContext(i);
    for (int i = 0; i < drivers.count; ++i)
        delete drivers[i];
}

oxCRenderDevice* oxCRenderDevice::createDevice() {
    return new oxCRenderDevice;
}

void oxCRenderDevice::destroyDevice(oxCRenderDevice* device) {
    delete device;
}

void oxCRenderDevice::addDriver(const char* filename, const char* description) {
    oxRenderDriver* driver = new oxRenderDriver;
    std::snprintf(driver->filename, sizeof driver->filename, "%s", filename);
    std::snprintf(driver->description, sizeof driver->description, "%s", description);
    drivers.add(driver);
}

int oxCRenderDevice::getNumDrivers() const {
    return drivers.count;
}

const char* oxCRenderDevice::getDriverDescription(int index) const {
    if (index < 0 || index >= drivers.count)
        return "";
    return drivers[index]->description;
}

oxCRenderContext* oxCRenderDevice::createContext(int index) {
    if (index < 0 || index >= drivers.count)
        return nullptr;
    oxRenderDriver* driver = drivers[index];
    if (driver->module) {
        oxCoreError("oxCRenderDevice::openContext : driver already open");
        return nullptr;
    }
    driver->module = sys::loadModule(driver->filename);
    if (!driver->module) {
        oxCoreError("oxCRenderDevice::openContext : driver not found");
        return nullptr;
    }
    void* entry = sys::findModuleSymbol(driver->module, oxDRIVER_ENTRY_NAME);
    // A module built against another interface would be called through the wrong slots: its
    // version is checked before anything of it runs.
    void* version = sys::findModuleSymbol(driver->module, oxDRIVER_VERSION_NAME);
    if (!entry || !version ||
        reinterpret_cast<oxDriverVersionFunction*>(version)() != oxDRIVER_INTERFACE_VERSION) {
        sys::unloadModule(driver->module);
        driver->module = nullptr;
        oxCoreError("oxCRenderDevice::openContext : driver not valid");
        return nullptr;
    }
    oxDriverEntryFunction* open = reinterpret_cast<oxDriverEntryFunction*>(entry);
    oxCRenderContext* context = open(true);
    if (!context) {
        // A driver that made no context is not open: its module goes, so that a later open
        // (of this driver or another build of it) can succeed.
        sys::unloadModule(driver->module);
        driver->module = nullptr;
        oxCoreError("oxCRenderDevice::openContext : driver not valid");
        return nullptr;
    }
    driver->entry = open;
    driver->context = context;
    active_context = context;
    return active_context;
}

void oxCRenderDevice::destroyContext(int index) {
    if (index < 0 || index >= drivers.count)
        return;
    oxRenderDriver* driver = drivers[index];
    if (!driver->module)
        return;
    if (driver->entry)
        driver->entry(false);
    // The context is gone with its driver: nobody may reach it through the device any more.
    if (active_context && active_context == driver->context)
        active_context = nullptr;
    driver->context = nullptr;
    sys::unloadModule(driver->module);
    driver->module = nullptr;
}

oxCRenderContext* oxCRenderDevice::getActiveContext() {
    return active_context;
}
