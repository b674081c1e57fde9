// The render context's vertex-buffer family and its triangle fans. Vertex buffers are not made
// yet: the family stays empty, create answers null and fans draw nothing; the family has no
// device buffers to release before a reset or to make again after it.
#include "oxdx8context.h"

#include "oxdevicevertexbuffer.h"
#include "oxdx8family.h"

oxCDeviceVertexBuffer* oxCDX8RenderContext::createVertexBuffer(const oxCName&) {
    return nullptr;
}

bool oxCDX8RenderContext::destroyVertexBuffer(oxCDeviceVertexBuffer*) {
    return false;
}

oxCDeviceVertexBuffer* oxCDX8RenderContext::findVertexBuffer(const oxCName& name) {
    return oxDX8FindByName(vertexBuffers, name);
}

oxCDeviceVertexBuffer* oxCDX8RenderContext::getVertexBuffer(int index) {
    return oxDX8GetInRange(vertexBuffers, index);
}

void oxCDX8RenderContext::releaseVertexBufferFamily() {}

void oxCDX8RenderContext::restoreVertexBufferFamily() {}

void oxCDX8RenderContext::beginFans(oxCDeviceVertexBuffer*) {}

void oxCDX8RenderContext::addFan(int, const uint16_t*, int) {}

void oxCDX8RenderContext::endFans() {}
