// The driver's vertex buffers: field access with the used-vertex bookkeeping, and the device
// copy of the vertices.
#include "oxdx8vertexbuffer.h"

#include "oxdx8context.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// A channel value 0..255 truncated into a byte; values outside (and NaN) are held to the range.
uint8_t truncatedByte(float v) {
    // Written as a negated test so that NaN, which fails every comparison, returns 0 here instead
    // of reaching the cast, where converting it would be undefined.
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : uint8_t(v);
}

} // namespace

oxCDX8VertexBuffer::oxCDX8VertexBuffer(oxCDX8RenderContext* context, const oxCName& name)
    : oxCDeviceVertexBuffer(context, name) {}

oxCDX8VertexBuffer::~oxCDX8VertexBuffer() {
    dropDeviceBuffer();
}

oxCDX8RenderContext& oxCDX8VertexBuffer::dx8() const {
    return *static_cast<oxCDX8RenderContext*>(context);
}

// --- size and device copy -------------------------------------------------------------------

bool oxCDX8VertexBuffer::create(int count) {
    // Asking again for the same non-zero size keeps the vertices and their used count. A count of
    // 0 goes on, and so frees the array.
    if (count != 0 && count == capacity)
        return true;
    if (count < 0 || count > kMaxCapacity)
        return false;
    // The new array is allocated before the old one is touched, so running out of memory leaves
    // the buffer as it was.
    std::unique_ptr<oxDX8FanVertex[]> fresh;
    if (count > 0) {
        fresh.reset(new (std::nothrow) oxDX8FanVertex[size_t(count)]);
        if (!fresh)
            return false;
    }
    // The lock must end before the count is reset below; left open, its highest written vertex
    // would later become the used count of the new array, perhaps beyond its end.
    unlock();
    dropDeviceBuffer();
    data = std::move(fresh);
    capacity = count;
    vertexCount = 0;
    stale = true;
    ++generation;
    // Without a device yet, the device buffer is made by the first fan batch.
    return capacity == 0 || !dx8().device() || makeDeviceBuffer();
}

bool oxCDX8VertexBuffer::makeDeviceBuffer() {
    gfxDevice* d = dx8().device();
    if (!d || capacity <= 0)
        return false;
    if (buffer)
        return true;
    // With hardware vertex processing the buffer goes into the default pool, whose resources must
    // be released before a device reset; with software processing it stays in system memory, where
    // the processor reads the vertices.
    const bool hardware = dx8().deviceState().hardwareVertexProcessing;
    const uint32_t usage = gfxUsageWriteOnly | gfxUsageDynamic |
                           (hardware ? 0u : uint32_t(gfxUsageSoftwareProcessing));
    const gfxPool pool = hardware ? gfxPoolDefault : gfxPoolSystemMem;
    if (gfxFailed(d->createVertexBuffer(uint32_t(capacity) * oxVERTEX_BUFFER_STRIDE, usage,
                                        dx8().deviceState().fvf3dUnlit, pool, &buffer))) {
        buffer = nullptr;
        return false;
    }
    // A new device buffer holds none of the vertices yet, so the next deviceBuffer call has to
    // copy them.
    stale = true;
    return true;
}

void oxCDX8VertexBuffer::dropDeviceBuffer() {
    if (buffer) {
        buffer->release();
        buffer = nullptr;
    }
    stale = true;
}

// The lock is ended first so that what was written under it still counts towards the used
// vertices, which are copied again once a device buffer exists.
void oxCDX8VertexBuffer::releaseBuffer() {
    unlock();
    dropDeviceBuffer();
}

void oxCDX8VertexBuffer::restoreBuffer() {
    makeDeviceBuffer();
}

// Call it after unlock. During a lock vertexCount is still the earlier one, and since lock returns
// early while locked, later writes would not mark the copy stale again.
gfxVertexBuffer* oxCDX8VertexBuffer::deviceBuffer() {
    if (!buffer && !makeDeviceBuffer())
        return nullptr;
    if (stale) {
        // vertexCount is the number of the highest used vertex, not a count, hence the + 1: a
        // highest vertex of 3 copies 4 vertices, or 96 bytes. The minimum keeps the copy inside
        // the array.
        const uint32_t used = uint32_t(std::min(vertexCount + 1, capacity));
        uint8_t* bytes = nullptr;
        // Discarding gives up the old contents, so vertices past the used ones are undefined in
        // the device buffer. On failure stale stays set and the next call tries again.
        if (gfxFailed(buffer->lock(0, used * oxVERTEX_BUFFER_STRIDE, &bytes, gfxLockDiscard)) ||
            !bytes)
            return nullptr;
        std::memcpy(bytes, data.get(), size_t(used) * oxVERTEX_BUFFER_STRIDE);
        buffer->unlock();
        stale = false;
    }
    return buffer;
}

// --- the used-vertex bookkeeping ------------------------------------------------------------

void oxCDX8VertexBuffer::lock() {
    // A second lock must not restart the bookkeeping, or the highest vertex written so far would
    // be lost.
    if (locked)
        return;
    highestWritten = 0;
    locked = true;
    // Everything handed out from now until the unlock may be written.
    stale = true;
    ++generation;
}

void oxCDX8VertexBuffer::unlock() {
    if (!locked)
        return;
    // After a fan that used vertices 0 to 5, a lock that writes only vertex 0 leaves vertexCount
    // at 5.
    if (highestWritten != 0)
        vertexCount = highestWritten;
    highestWritten = 0;
    locked = false;
}

// Reads come through here as well, so even getX on an unlocked buffer locks it, marks the device
// copy stale and raises the generation. A number outside the buffer does so too before null is
// returned.
oxDX8FanVertex* oxCDX8VertexBuffer::at(int i) {
    lock();
    if (i < 0 || i >= capacity)
        return nullptr;
    return &data[size_t(i)];
}

void oxCDX8VertexBuffer::raise(int i) {
    highestWritten = std::max(highestWritten, i);
}

// --- fields ---------------------------------------------------------------------------------

void oxCDX8VertexBuffer::setPosition(int i, const oxCVector3d& p) {
    if (oxDX8FanVertex* v = at(i)) {
        v->x = p.x;
        v->y = p.y;
        v->z = p.z;
        raise(i);
    }
}

// Unlike setPosition, setY and setTexCoord, this does not raise the highest written vertex; nor do
// setZ and the colour setters. A vertex given only these fields does not extend the used range.
void oxCDX8VertexBuffer::setX(int i, float x) {
    if (oxDX8FanVertex* v = at(i))
        v->x = x;
}

void oxCDX8VertexBuffer::setY(int i, float y) {
    if (oxDX8FanVertex* v = at(i)) {
        v->y = y;
        raise(i);
    }
}

void oxCDX8VertexBuffer::setZ(int i, float z) {
    if (oxDX8FanVertex* v = at(i))
        v->z = z;
}

void oxCDX8VertexBuffer::setTexCoord(int i, const oxCVector2d& uv) {
    if (oxDX8FanVertex* v = at(i)) {
        v->u = uv.x;
        v->v = uv.y;
        raise(i);
    }
}

void oxCDX8VertexBuffer::setColour(int i, const oxCColour& colour) {
    if (oxDX8FanVertex* v = at(i))
        v->colour = colour.getARGB();
}

// Replaces one byte of the colour and keeps the other three: 200.7 at shift 16 turns 0xFF102030
// into 0xFFC82030.
void oxCDX8VertexBuffer::setChannel(int i, int shift, float value) {
    if (oxDX8FanVertex* v = at(i))
        v->colour = (v->colour & ~(0xFFu << shift)) | uint32_t(truncatedByte(value)) << shift;
}

float oxCDX8VertexBuffer::channel(int i, int shift) {
    const oxDX8FanVertex* v = at(i);
    return v ? float((v->colour >> shift) & 0xFFu) : 0.0f;
}

void oxCDX8VertexBuffer::setRed(int i, float v) {
    setChannel(i, 16, v);
}

void oxCDX8VertexBuffer::setGreen(int i, float v) {
    setChannel(i, 8, v);
}

void oxCDX8VertexBuffer::setBlue(int i, float v) {
    setChannel(i, 0, v);
}

void oxCDX8VertexBuffer::setAlpha(int i, float v) {
    setChannel(i, 24, v);
}

void oxCDX8VertexBuffer::setVertex(int i, float x, float y, float z, float red, float green,
                                   float blue, float alpha, float u, float v) {
    if (oxDX8FanVertex* p = at(i)) {
        p->x = x;
        p->y = y;
        p->z = z;
        p->colour = uint32_t(truncatedByte(alpha)) << 24 | uint32_t(truncatedByte(red)) << 16 |
                    uint32_t(truncatedByte(green)) << 8 | truncatedByte(blue);
        p->u = u;
        p->v = v;
        raise(i);
    }
}

// The caller may write through the pointer unseen, so the vertex counts as used at once.
// getVertexData gives the same address without counting it. Either pointer is valid until create
// replaces the array.
float* oxCDX8VertexBuffer::getVertexPointer(int i) {
    oxDX8FanVertex* v = at(i);
    if (!v)
        return nullptr;
    raise(i);
    return &v->x;
}

float oxCDX8VertexBuffer::getX(int i) {
    const oxDX8FanVertex* v = at(i);
    return v ? v->x : 0.0f;
}

float oxCDX8VertexBuffer::getY(int i) {
    const oxDX8FanVertex* v = at(i);
    return v ? v->y : 0.0f;
}

float oxCDX8VertexBuffer::getZ(int i) {
    const oxDX8FanVertex* v = at(i);
    return v ? v->z : 0.0f;
}

// Points at u, with v in the next float. Writes through it do not raise the highest written
// vertex, unlike setTexCoord.
float* oxCDX8VertexBuffer::getTexCoordPointer(int i) {
    oxDX8FanVertex* v = at(i);
    return v ? &v->u : nullptr;
}

float* oxCDX8VertexBuffer::getVertexData(int i) {
    oxDX8FanVertex* v = at(i);
    return v ? &v->x : nullptr;
}

// For a vertex outside the buffer the caller's colour is left unchanged rather than zeroed.
void oxCDX8VertexBuffer::getColour(oxCColour* out, int i) {
    const oxDX8FanVertex* v = at(i);
    if (v && out)
        *out = oxCColour(v->colour);
}

float oxCDX8VertexBuffer::getRed(int i) {
    return channel(i, 16);
}

float oxCDX8VertexBuffer::getGreen(int i) {
    return channel(i, 8);
}

float oxCDX8VertexBuffer::getBlue(int i) {
    return channel(i, 0);
}

float oxCDX8VertexBuffer::getAlpha(int i) {
    return channel(i, 24);
}
