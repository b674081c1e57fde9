// Shared holders of device objects: the deleter of each releases the object through its
// context's destroy operation.
#include "oxdeviceholder.h"

#include "oxrenderdevice.h"

#include <new>

namespace {

template <class T, class Destroy>
std::shared_ptr<T> hold(oxCRenderContext* ctx, T* object, Destroy destroy) {
    if (!object)
        return {};
    auto release = [ctx, destroy](T* p) {
        if (ctx && oxCRenderDevice::getActiveContext() == ctx)
            (ctx->*destroy)(p);
    };
    try {
        return std::shared_ptr<T>(object, release);
    } catch (const std::bad_alloc&) {
        // shared_ptr has already handed the object to the deleter.
        return {};
    }
}

} // namespace

std::shared_ptr<oxCDeviceTexture> oxHoldDevice(oxCRenderContext* ctx, oxCDeviceTexture* texture) {
    return hold(ctx, texture, &oxCRenderContext::destroyTexture);
}

std::shared_ptr<oxCDeviceMaterial> oxHoldDevice(oxCRenderContext* ctx,
                                                oxCDeviceMaterial* material) {
    return hold(ctx, material, &oxCRenderContext::destroyMaterial);
}

std::shared_ptr<oxCDeviceMesh> oxHoldDevice(oxCRenderContext* ctx, oxCDeviceMesh* mesh) {
    return hold(ctx, mesh, &oxCRenderContext::destroyMesh);
}

uint64_t oxNewContentId() {
    static uint64_t last = 0;
    return ++last;
}
