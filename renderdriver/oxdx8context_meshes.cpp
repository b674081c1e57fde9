// The render context's device-mesh family.
#include "oxdx8context.h"

#include "oxdevicemesh.h"
#include "oxdx8family.h"
#include "oxdx8mesh.h"

#include <new>

// Makes, destroys and looks up the context's meshes. The meshes list holds each mesh from
// createMesh until destroyMesh, and releaseMeshBuffers walks it to free device buffers while the
// mesh objects stay listed.
oxCDeviceMesh* oxCDX8RenderContext::createMesh(const oxCName& name) {
    auto* mesh = new (std::nothrow) oxCDX8Mesh(this, name);
    if (!mesh)
        return nullptr;
    // A negative result means the list did not take the mesh, so it is deleted here rather than
    // leaked.
    if (meshes.add(mesh) < 0) {
        delete mesh;
        return nullptr;
    }
    return mesh;
}

bool oxCDX8RenderContext::destroyMesh(oxCDeviceMesh* mesh) {
    if (!mesh)
        return false;
    // Unlisted before the delete, so the list never holds a dangling pointer.
    oxDX8RemoveFromFamily(meshes, mesh);
    delete static_cast<oxCDX8Mesh*>(mesh);
    return true;
}

oxCDeviceMesh* oxCDX8RenderContext::findMesh(const oxCName& name) {
    return oxDX8FindByName(meshes, name);
}

oxCDeviceMesh* oxCDX8RenderContext::getMesh(int index) {
    return oxDX8GetInRange(meshes, index);
}

void oxCDX8RenderContext::releaseMeshBuffers() {
    for (int i = 0; i < meshes.count; ++i)
        static_cast<oxCDX8Mesh*>(meshes[i])->releaseDeviceBuffers();
}
