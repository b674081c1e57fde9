// oxCDeviceMaterial: the render driver's copy of an engine material, kept up to date from the
// material's change bits and applied before 3-D drawing. Declared by the engine, implemented by
// the driver; the order of the operations is a contract.
#pragma once

#include "oxdeviceobject.h"

class oxCMaterial;

class oxCDeviceMaterial : public oxCDeviceObject {
  public:
    // Takes the material's pending changes (getStateChanges) and copies what changed.
    virtual void update(oxCMaterial* material) = 0; // 0
    // Whether an update found changes since the last call; clears the flag.
    virtual bool takeChanged() = 0; // 1
    // Called by the context when the material becomes current.
    virtual void select() = 0; // 2
    // Whether both textures of a material can be applied in one pass.
    virtual bool supportsMultiTexture() = 0; // 3

  protected:
    oxCDeviceMaterial(oxCRenderContext* context, const oxCName& name)
        : oxCDeviceObject(context, name) {}
    ~oxCDeviceMaterial() = default;
};
