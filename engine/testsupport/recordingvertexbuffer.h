// The recording context's vertex buffers: capacity, the 24-byte vertices, and the driver's
// lock and used-vertex bookkeeping (the mark that decides how many vertices a fan batch uses).
#pragma once

#include "oxdevicevertexbuffer.h"

#include <string>
#include <vector>

namespace oxtest {

class RecordingContext;

class RecordingVertexBuffer final : public oxCDeviceVertexBuffer {
  public:
    struct Vertex {
        float x, y, z;
        uint32_t colour; // ARGB word: blue, green, red, alpha bytes in memory
        float u, v;
    };
    static_assert(sizeof(Vertex) == oxVERTEX_BUFFER_STRIDE);

    RecordingVertexBuffer(RecordingContext* context, const oxCName& name);
    ~RecordingVertexBuffer();

    const std::string& label() const { return log_label; }
    // Without logging.
    int capacity() const { return int(vertex_list.size()); }
    const Vertex& vertex(int i) const { return vertex_list[size_t(i)]; }
    bool isLocked() const { return locked; }
    int highestWritten() const { return highest; }
    // After an unlock: the highest index written during the last lock that wrote above 0.
    int vertexCountMark() const { return vertex_count; }
    // Unlocks as a fan batch does and answers the number of vertices it draws from.
    int unlockForDrawing();

    bool create(int count) override;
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
    bool reservedQuery24() override;
    int getCapacity() override;

  private:
    RecordingContext& rc() const;
    // Locks when needed and checks the index; null when it is outside the buffer.
    Vertex* access(int i, const char* op);
    void raise(int i);
    void unlock();
    void setChannel(int i, int shift, float v, const char* op);
    float channel(int i, int shift, const char* op);

    std::string log_label;
    std::vector<Vertex> vertex_list;
    bool locked = false;
    int highest = -1;
    int vertex_count = 0;
};

} // namespace oxtest
