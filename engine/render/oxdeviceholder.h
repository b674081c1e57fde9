// Shared holding of a render driver's device object by the engine resources that copies of one
// texture, material or mesh have in common: the holder kept last destroys the object through
// the context that made it, and only while that context is still the active one (a closed
// driver has destroyed its objects itself). Textures and materials also share which content
// the object was last given, so that a copy whose own settings differ takes an object of its
// own instead of drawing another copy's.
#pragma once

#include "oxdevicematerial.h"
#include "oxdevicemesh.h"
#include "oxdevicetexture.h"
#include "oxrendercontext.h"

#include <cstdint>
#include <memory>
#include <new>

// Each answers an empty holder for a null object, or (destroying the object) when the holder
// cannot be allocated.
std::shared_ptr<oxCDeviceTexture> oxHoldDevice(oxCRenderContext* ctx, oxCDeviceTexture* texture);
std::shared_ptr<oxCDeviceMaterial> oxHoldDevice(oxCRenderContext* ctx, oxCDeviceMaterial* material);
std::shared_ptr<oxCDeviceMesh> oxHoldDevice(oxCRenderContext* ctx, oxCDeviceMesh* mesh);

// A device object and the content it was last given: the content id of the resource that gave
// it (0 while it has been given none).
template <class T> struct oxDeviceShare {
    std::shared_ptr<T> device;
    uint64_t given = 0;
};

// A share of a new device object; empty for a null object or when it cannot be allocated.
template <class T>
std::shared_ptr<oxDeviceShare<T>> oxShareDevice(oxCRenderContext* ctx, T* object) {
    std::shared_ptr<T> held = oxHoldDevice(ctx, object);
    if (!held)
        return {};
    try {
        auto share = std::make_shared<oxDeviceShare<T>>();
        share->device = std::move(held);
        return share;
    } catch (const std::bad_alloc&) {
        return {}; // the object goes with held
    }
}

// A content id never handed out before (never 0): resources take a new one whenever their
// settings change, and copies keep theirs.
uint64_t oxNewContentId();
