// oxCDeviceObject: the part every object handed out by a render driver shares (windows,
// viewports, device textures, meshes, materials, vertex buffers, images, fonts): the context
// that owns it and its name. It has no virtual operations, so the interfaces built on it keep
// their slot order from their own first operation.
#pragma once

#include "oxname.h"

class oxCRenderContext;

class oxCDeviceObject {
  public:
    oxCDeviceObject(oxCRenderContext* context, const oxCName& name);
    oxCDeviceObject(const oxCDeviceObject& other) = default;
    oxCDeviceObject& operator=(const oxCDeviceObject& other) = default;
    ~oxCDeviceObject();

    oxCRenderContext* getContext() const { return context; }
    const oxCName& getName() const { return name; }

  protected:
    oxCRenderContext* context;
    oxCName name;
};
