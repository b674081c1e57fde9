// oxCDX8VertexBuffer: the driver's vertex buffer, a named array of pre-lit textured vertices
// (24 bytes: position, ARGB colour, u, v) that the engine writes one field at a time and the
// fan batch draws. The vertices live in system memory and are copied into the device buffer
// when a fan batch starts after they changed, so that they survive a device reset or a closed
// device: the device buffer is only a copy, released and made again around resets.
#pragma once

#include "gfxdevice.h"
#include "oxdevicevertexbuffer.h"

#include <cstdint>
#include <memory>

class oxCDX8RenderContext;

struct oxDX8FanVertex {
    float x = 0, y = 0, z = 0;
    uint32_t colour = 0; // 0xAARRGGBB: bytes blue, green, red, alpha
    float u = 0, v = 0;
};
static_assert(sizeof(oxDX8FanVertex) == oxVERTEX_BUFFER_STRIDE, "the fan layout is 24 bytes");

class oxCDX8VertexBuffer final : public oxCDeviceVertexBuffer {
  public:
    // 16-bit fan indices reach no further.
    static constexpr int kMaxCapacity = 65536;

    oxCDX8VertexBuffer(oxCDX8RenderContext* context, const oxCName& name);
    ~oxCDX8VertexBuffer();
    oxCDX8VertexBuffer(const oxCDX8VertexBuffer&) = delete;
    oxCDX8VertexBuffer& operator=(const oxCDX8VertexBuffer&) = delete;

    // --- the vertex-buffer interface ---------------------------------------------------------
    // A count outside 0..kMaxCapacity is refused (false, the buffer is left as it is); false
    // also when the device refuses the device buffer (the vertices are kept in memory all the
    // same, and the device buffer is tried again by the next fan batch).
    bool create(int count) override;
    // Vertex numbers outside the buffer write nothing and read 0 (pointers: null).
    void setPosition(int i, const oxCVector3d& p) override;
    void setX(int i, float x) override;
    void setY(int i, float y) override;
    void setZ(int i, float z) override;
    void setTexCoord(int i, const oxCVector2d& uv) override;
    void lock() override;
    void setColour(int i, const oxCColour& colour) override;
    void setRed(int i, float v) override;
    void setGreen(int i, float v) override;
    void setBlue(int i, float v) override;
    void setAlpha(int i, float v) override;
    void setVertex(int i, float x, float y, float z, float red, float green, float blue,
                   float alpha, float u, float v) override;
    float* getVertexPointer(int i) override;
    float getX(int i) override;
    float getY(int i) override;
    float getZ(int i) override;
    float* getTexCoordPointer(int i) override;
    float* getVertexData(int i) override;
    void getColour(oxCColour* out, int i) override;
    float getRed(int i) override;
    float getGreen(int i) override;
    float getBlue(int i) override;
    float getAlpha(int i) override;
    bool reservedQuery24() override { return true; }
    int getCapacity() override { return capacity; }

    // --- for the context ---------------------------------------------------------------------
    // Ends the engine's writes: the vertices used become those up to the highest one written
    // during the lock (kept from before when it wrote none above vertex 0).
    void unlock();
    // Lets go of the device buffer before a reset or when the device goes; vertices stay.
    void releaseBuffer();
    // Makes the device buffer again after a reset; the vertices reach it at the next batch.
    void restoreBuffer();
    // The device buffer with the used vertices copied in (made first when missing); null when
    // there is no device or it cannot be made.
    gfxVertexBuffer* deviceBuffer();

    bool isLocked() const { return locked; }
    int getHighestWritten() const { return highestWritten; }
    // The highest vertex used: a fan batch draws from vertices 0..this.
    int getVertexCount() const { return vertexCount; }
    // Counts every change of the vertices that reached the device buffer, so that a copy
    // made from them (software vertex processing) knows when it is stale.
    uint32_t getGeneration() const { return generation; }
    const oxDX8FanVertex* vertices() const { return data.get(); }

  private:
    oxCDX8RenderContext& dx8() const;
    // Locks when not locked; the vertex, or null outside the buffer.
    oxDX8FanVertex* at(int i);
    void raise(int i);
    void setChannel(int i, int shift, float value);
    float channel(int i, int shift);
    bool makeDeviceBuffer();
    void dropDeviceBuffer();

    int32_t capacity = 0;
    std::unique_ptr<oxDX8FanVertex[]> data;
    gfxVertexBuffer* buffer = nullptr;
    bool locked = false;
    int32_t highestWritten = -1;
    int32_t vertexCount = 0;
    // The device buffer does not hold the vertices as they are now.
    bool stale = true;
    uint32_t generation = 0;
};
