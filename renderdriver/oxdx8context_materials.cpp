// The render context's device-material family. Device materials are not made yet: the family
// stays empty (no default material either), create answers null and select refuses.
#include "oxdx8context.h"

#include "oxdevicematerial.h"
#include "oxdx8family.h"

void oxCDX8RenderContext::createDefaultMaterial() {
    defaultMaterial = nullptr;
}

oxCDeviceMaterial* oxCDX8RenderContext::createMaterial(const oxCName&) {
    return nullptr;
}

bool oxCDX8RenderContext::destroyMaterial(oxCDeviceMaterial*) {
    return false;
}

bool oxCDX8RenderContext::selectMaterial(oxCDeviceMaterial*) {
    return false;
}

oxCDeviceMaterial* oxCDX8RenderContext::findMaterial(const oxCName& name) {
    return oxDX8FindByName(materials, name);
}

oxCDeviceMaterial* oxCDX8RenderContext::getMaterial(int index) {
    return oxDX8GetByIndex(materials, index, currentMaterial);
}
