// The common part of the render driver's objects.
#include "oxdeviceobject.h"

oxCDeviceObject::oxCDeviceObject(oxCRenderContext* context_, const oxCName& name_)
    : context(context_), name(name_) {}

oxCDeviceObject::~oxCDeviceObject() = default;
