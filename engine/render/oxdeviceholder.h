// Shared holding of a render driver's device object by the engine resources that copies of one
// texture, material or mesh have in common: the holder kept last destroys the object through
// the context that made it, and only while that context is still the active one (a closed
// driver has destroyed its objects itself).
#pragma once

#include "oxdevicematerial.h"
#include "oxdevicemesh.h"
#include "oxdevicetexture.h"
#include "oxrendercontext.h"

#include <memory>

// Each answers an empty holder for a null object, or (destroying the object) when the holder
// cannot be allocated.
std::shared_ptr<oxCDeviceTexture> oxHoldDevice(oxCRenderContext* ctx, oxCDeviceTexture* texture);
std::shared_ptr<oxCDeviceMaterial> oxHoldDevice(oxCRenderContext* ctx, oxCDeviceMaterial* material);
std::shared_ptr<oxCDeviceMesh> oxHoldDevice(oxCRenderContext* ctx, oxCDeviceMesh* mesh);
