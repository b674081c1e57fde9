// The render context's device-mesh family. Device meshes are not made yet: the family stays
// empty and create answers null.
#include "oxdx8context.h"

#include "oxdevicemesh.h"
#include "oxdx8family.h"

oxCDeviceMesh* oxCDX8RenderContext::createMesh(const oxCName&) {
    return nullptr;
}

bool oxCDX8RenderContext::destroyMesh(oxCDeviceMesh*) {
    return false;
}

oxCDeviceMesh* oxCDX8RenderContext::findMesh(const oxCName& name) {
    return oxDX8FindByName(meshes, name);
}

oxCDeviceMesh* oxCDX8RenderContext::getMesh(int index) {
    return oxDX8GetInRange(meshes, index);
}
