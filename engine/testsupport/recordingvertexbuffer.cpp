// Vertex buffers of the recording context.
#include "recordingvertexbuffer.h"

#include "recordingcontext.h"

#include <algorithm>
#include <cmath>

namespace oxtest {

namespace {

uint8_t truncatedByte(float v) {
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : uint8_t(v);
}

} // namespace

RecordingVertexBuffer::RecordingVertexBuffer(RecordingContext* context, const oxCName& name)
    : oxCDeviceVertexBuffer(context, name), label_(std::string("vertexbuffer:") + name.getString()) {}

RecordingVertexBuffer::~RecordingVertexBuffer() = default;

RecordingContext& RecordingVertexBuffer::rc() const {
    return *static_cast<RecordingContext*>(context);
}

void RecordingVertexBuffer::unlock() {
    if (!locked_)
        return;
    if (highest_ > 0)
        vertexCount_ = highest_;
    highest_ = 0;
    locked_ = false;
}

int RecordingVertexBuffer::unlockForDrawing() {
    unlock();
    return vertexCount_ + 1;
}

RecordingVertexBuffer::Vertex* RecordingVertexBuffer::access(int i, const char* op) {
    if (!locked_) {
        highest_ = 0;
        locked_ = true;
    }
    if (i < 0 || i >= int(vertices_.size())) {
        rc().log().noteProblem("%s %s: vertex %d of %d", label_.c_str(), op, i,
                               int(vertices_.size()));
        return nullptr;
    }
    return &vertices_[size_t(i)];
}

void RecordingVertexBuffer::raise(int i) { highest_ = std::max(highest_, i); }

bool RecordingVertexBuffer::create(int count) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "create", "%d", count);
    if (count != 0 && count == int(vertices_.size()))
        return true;
    unlock();
    if (count < 0) {
        rc().log().noteProblem("%s create: %d vertices", label_.c_str(), count);
        count = 0;
    }
    vertexCount_ = 0;
    vertices_.assign(size_t(count), Vertex{0, 0, 0, 0, 0, 0});
    return true;
}

void RecordingVertexBuffer::setPosition(int i, const oxCVector3d& p) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setPosition", "%d,%s", i, vectorText(p).c_str());
    if (Vertex* v = access(i, "setPosition")) {
        v->x = p.x;
        v->y = p.y;
        v->z = p.z;
        raise(i);
    }
}

void RecordingVertexBuffer::setX(int i, float x) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setX", "%d,%g", i, double(x));
    if (Vertex* v = access(i, "setX"))
        v->x = x;
}

void RecordingVertexBuffer::setY(int i, float y) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setY", "%d,%g", i, double(y));
    if (Vertex* v = access(i, "setY")) {
        v->y = y;
        raise(i);
    }
}

void RecordingVertexBuffer::setZ(int i, float z) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setZ", "%d,%g", i, double(z));
    if (Vertex* v = access(i, "setZ"))
        v->z = z;
}

void RecordingVertexBuffer::setTexCoord(int i, const oxCVector2d& uv) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setTexCoord", "%d,%g,%g", i, double(uv.x), double(uv.y));
    if (Vertex* v = access(i, "setTexCoord")) {
        v->u = uv.x;
        v->v = uv.y;
        raise(i);
    }
}

void RecordingVertexBuffer::lock() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "lock");
    if (!locked_) {
        highest_ = 0;
        locked_ = true;
    }
}

void RecordingVertexBuffer::setColour(int i, const oxCColour& colour) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setColour", "%d,%08x", i, colour.getARGB());
    if (Vertex* v = access(i, "setColour"))
        v->colour = colour.getARGB();
}

void RecordingVertexBuffer::setChannel(int i, int shift, float value, const char* op) {
    if (Vertex* v = access(i, op))
        v->colour = (v->colour & ~(0xFFu << shift)) | uint32_t(truncatedByte(value)) << shift;
}

float RecordingVertexBuffer::channel(int i, int shift, const char* op) {
    const Vertex* v = access(i, op);
    return v ? float((v->colour >> shift) & 0xFF) : 0.0f;
}

void RecordingVertexBuffer::setRed(int i, float value) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setRed", "%d,%g", i, double(value));
    setChannel(i, 16, value, "setRed");
}

void RecordingVertexBuffer::setGreen(int i, float value) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setGreen", "%d,%g", i, double(value));
    setChannel(i, 8, value, "setGreen");
}

void RecordingVertexBuffer::setBlue(int i, float value) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setBlue", "%d,%g", i, double(value));
    setChannel(i, 0, value, "setBlue");
}

void RecordingVertexBuffer::setAlpha(int i, float value) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setAlpha", "%d,%g", i, double(value));
    setChannel(i, 24, value, "setAlpha");
}

void RecordingVertexBuffer::setVertex(int i, float x, float y, float z, float red, float green,
                                      float blue, float alpha, float u, float v) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "setVertex", "%d,%g,%g,%g,%g,%g,%g,%g,%g,%g", i, double(x),
                      double(y), double(z), double(red), double(green), double(blue),
                      double(alpha), double(u), double(v));
    if (Vertex* p = access(i, "setVertex")) {
        *p = Vertex{x, y, z,
                    uint32_t(truncatedByte(alpha)) << 24 | uint32_t(truncatedByte(red)) << 16 |
                        uint32_t(truncatedByte(green)) << 8 | truncatedByte(blue),
                    u, v};
        raise(i);
    }
}

float* RecordingVertexBuffer::getVertexPointer(int i) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getVertexPointer", "%d", i);
    Vertex* v = access(i, "getVertexPointer");
    if (!v)
        return nullptr;
    raise(i);
    return &v->x;
}

float RecordingVertexBuffer::getX(int i) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getX", "%d", i);
    const Vertex* v = access(i, "getX");
    return v ? v->x : 0.0f;
}

float RecordingVertexBuffer::getY(int i) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getY", "%d", i);
    const Vertex* v = access(i, "getY");
    return v ? v->y : 0.0f;
}

float RecordingVertexBuffer::getZ(int i) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getZ", "%d", i);
    const Vertex* v = access(i, "getZ");
    return v ? v->z : 0.0f;
}

float* RecordingVertexBuffer::getTexCoordPointer(int i) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getTexCoordPointer", "%d", i);
    Vertex* v = access(i, "getTexCoordPointer");
    return v ? &v->u : nullptr;
}

float* RecordingVertexBuffer::getVertexData(int i) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getVertexData", "%d", i);
    Vertex* v = access(i, "getVertexData");
    return v ? &v->x : nullptr;
}

void RecordingVertexBuffer::getColour(oxCColour* out, int i) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getColour", "%d", i);
    const Vertex* v = access(i, "getColour");
    if (v && out)
        *out = oxCColour(v->colour);
}

float RecordingVertexBuffer::getRed(int i) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getRed", "%d", i);
    return channel(i, 16, "getRed");
}

float RecordingVertexBuffer::getGreen(int i) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getGreen", "%d", i);
    return channel(i, 8, "getGreen");
}

float RecordingVertexBuffer::getBlue(int i) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getBlue", "%d", i);
    return channel(i, 0, "getBlue");
}

float RecordingVertexBuffer::getAlpha(int i) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getAlpha", "%d", i);
    return channel(i, 24, "getAlpha");
}

bool RecordingVertexBuffer::reservedQuery24() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "reservedQuery24");
    return true;
}

int RecordingVertexBuffer::getCapacity() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "getCapacity");
    return int(vertices_.size());
}

} // namespace oxtest
