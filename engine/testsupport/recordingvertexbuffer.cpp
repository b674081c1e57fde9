// Vertex buffers of the recording context.
#include "recordingvertexbuffer.h"

#include "recordingcontext.h"

#include <algorithm>
#include <cmath>

namespace oxtest {

namespace {

// Keeps vertices of position, packed ARGB colour and texture coordinates, and logs the calls made
// on them. Reads and writes of a vertex go through access, which starts a lock if there is none
// and rejects a bad index. Some of them also call raise, which tracks the highest index touched
// under that lock. unlock turns this index into vertex_count, from which unlockForDrawing derives
// the number of vertices to draw, so the order is to fill, then unlock, then draw.
uint8_t truncatedByte(float v) {
    // Written as a negated comparison so that NaN also gives 0.
    if (!(v > 0.0f))
        return 0;
    // The cap comes before the cast, because casting a float too large for the byte is undefined.
    // Fractions are cut: 254.9 gives 254.
    return v >= 255.0f ? 255 : uint8_t(v);
}

} // namespace

RecordingVertexBuffer::RecordingVertexBuffer(RecordingContext* context, const oxCName& name)
    : oxCDeviceVertexBuffer(context, name),
      log_label(std::string("vertexbuffer:") + name.getString()) {}

RecordingVertexBuffer::~RecordingVertexBuffer() = default;

RecordingContext& RecordingVertexBuffer::rc() const {
    return *static_cast<RecordingContext*>(context);
}

void RecordingVertexBuffer::unlock() {
    if (!locked)
        return;
    // A lock that raised nothing above index 0 keeps the earlier vertex_count, so a lock used just
    // for reading does not shrink what is drawn.
    if (highest > 0)
        vertex_count = highest;
    highest = 0;
    locked = false;
}

int RecordingVertexBuffer::unlockForDrawing() {
    unlock();
    // vertex_count holds the highest index, not a number of vertices. After writes up to vertex 3
    // it is 3, and 4 is returned.
    return vertex_count + 1;
}

// Gives the vertex, or null after noting a problem that names op. Callers must test the result.
RecordingVertexBuffer::Vertex* RecordingVertexBuffer::access(int i, const char* op) {
    // The lock starts before the index is checked, so even a failed access leaves the buffer
    // locked. highest starts again at 0 so that indices from an earlier lock do not count.
    if (!locked) {
        highest = 0;
        locked = true;
    }
    if (i < 0 || i >= int(vertex_list.size())) {
        rc().log().noteProblem("%s %s: vertex %d of %d", log_label.c_str(), op, i,
                               int(vertex_list.size()));
        return nullptr;
    }
    return &vertex_list[size_t(i)];
}

// Called by setPosition, setY, setTexCoord, setVertex and getVertexPointer. The other accessors
// leave highest alone, so setX on vertex 5 alone does not extend the range that is drawn.
void RecordingVertexBuffer::raise(int i) {
    highest = std::max(highest, i);
}

bool RecordingVertexBuffer::create(int count) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "create", "%d", count);
    // Asking for the present size keeps the contents, the lock and vertex_count. A count of 0
    // always goes through the reset below.
    if (count != 0 && count == int(vertex_list.size()))
        return true;
    // Has to come before vertex_count is cleared: an unlock afterwards would bring back the
    // highest index of the old contents.
    unlock();
    // A negative count is noted and handled as 0, since the cast to size_t would turn it into a
    // huge size. The call still returns true.
    if (count < 0) {
        rc().log().noteProblem("%s create: %d vertices", log_label.c_str(), count);
        count = 0;
    }
    vertex_count = 0;
    vertex_list.assign(size_t(count), Vertex{0, 0, 0, 0, 0, 0});
    return true;
}

void RecordingVertexBuffer::setPosition(int i, const oxCVector3d& p) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setPosition", "%d,%s", i, vectorText(p).c_str());
    if (Vertex* v = access(i, "setPosition")) {
        v->x = p.x;
        v->y = p.y;
        v->z = p.z;
        raise(i);
    }
}

void RecordingVertexBuffer::setX(int i, float x) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setX", "%d,%g", i, double(x));
    if (Vertex* v = access(i, "setX"))
        v->x = x;
}

void RecordingVertexBuffer::setY(int i, float y) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setY", "%d,%g", i, double(y));
    if (Vertex* v = access(i, "setY")) {
        v->y = y;
        raise(i);
    }
}

void RecordingVertexBuffer::setZ(int i, float z) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setZ", "%d,%g", i, double(z));
    if (Vertex* v = access(i, "setZ"))
        v->z = z;
}

void RecordingVertexBuffer::setTexCoord(int i, const oxCVector2d& uv) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setTexCoord", "%d,%g,%g", i, double(uv.x), double(uv.y));
    if (Vertex* v = access(i, "setTexCoord")) {
        v->u = uv.x;
        v->v = uv.y;
        raise(i);
    }
}

void RecordingVertexBuffer::lock() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "lock");
    // Locking again while locked keeps highest, so the writes made so far still count.
    if (!locked) {
        highest = 0;
        locked = true;
    }
}

void RecordingVertexBuffer::setColour(int i, const oxCColour& colour) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setColour", "%d,%08x", i, colour.getARGB());
    if (Vertex* v = access(i, "setColour"))
        v->colour = colour.getARGB();
}

// Replaces one byte of the colour and leaves the other three. With colour 0xFF102030, shift 8 and
// value 64.7, the byte becomes 0x40 and the colour 0xFF104030.
void RecordingVertexBuffer::setChannel(int i, int shift, float value, const char* op) {
    if (Vertex* v = access(i, op))
        v->colour = (v->colour & ~(0xFFu << shift)) | uint32_t(truncatedByte(value)) << shift;
}

// Returns the byte as 0 to 255, not 0 to 1, and 0 for a bad index. It goes through access, so
// reading a channel locks the buffer too.
float RecordingVertexBuffer::channel(int i, int shift, const char* op) {
    const Vertex* v = access(i, op);
    return v ? float((v->colour >> shift) & 0xFF) : 0.0f;
}

void RecordingVertexBuffer::setRed(int i, float value) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setRed", "%d,%g", i, double(value));
    // The shifts follow the ARGB order that setColour stores: alpha 24, red 16, green 8, blue 0.
    // Setters and getters must use the same ones.
    setChannel(i, 16, value, "setRed");
}

void RecordingVertexBuffer::setGreen(int i, float value) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setGreen", "%d,%g", i, double(value));
    setChannel(i, 8, value, "setGreen");
}

void RecordingVertexBuffer::setBlue(int i, float value) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setBlue", "%d,%g", i, double(value));
    setChannel(i, 0, value, "setBlue");
}

void RecordingVertexBuffer::setAlpha(int i, float value) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setAlpha", "%d,%g", i, double(value));
    setChannel(i, 24, value, "setAlpha");
}

void RecordingVertexBuffer::setVertex(int i, float x, float y, float z, float red, float green,
                                      float blue, float alpha, float u, float v) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setVertex", "%d,%g,%g,%g,%g,%g,%g,%g,%g,%g", i, double(x),
                      double(y), double(z), double(red), double(green), double(blue), double(alpha),
                      double(u), double(v));
    // Overwrites the whole vertex, so nothing of its former colour or coordinates remains.
    if (Vertex* p = access(i, "setVertex")) {
        *p = Vertex{x,
                    y,
                    z,
                    uint32_t(truncatedByte(alpha)) << 24 | uint32_t(truncatedByte(red)) << 16 |
                        uint32_t(truncatedByte(green)) << 8 | truncatedByte(blue),
                    u,
                    v};
        raise(i);
    }
}

float* RecordingVertexBuffer::getVertexPointer(int i) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getVertexPointer", "%d", i);
    Vertex* v = access(i, "getVertexPointer");
    if (!v)
        return nullptr;
    // The caller may write through the pointer unseen, so the vertex counts as used from here on.
    // getVertexData gives the same address without raising.
    raise(i);
    return &v->x;
}

// Reading starts a lock as writing does, but does not raise the highest index. A bad index reads
// as 0.
float RecordingVertexBuffer::getX(int i) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getX", "%d", i);
    const Vertex* v = access(i, "getX");
    return v ? v->x : 0.0f;
}

float RecordingVertexBuffer::getY(int i) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getY", "%d", i);
    const Vertex* v = access(i, "getY");
    return v ? v->y : 0.0f;
}

float RecordingVertexBuffer::getZ(int i) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getZ", "%d", i);
    const Vertex* v = access(i, "getZ");
    return v ? v->z : 0.0f;
}

float* RecordingVertexBuffer::getTexCoordPointer(int i) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getTexCoordPointer", "%d", i);
    Vertex* v = access(i, "getTexCoordPointer");
    // Starts at u. Writes through it do not extend the drawn range, whereas setTexCoord does.
    return v ? &v->u : nullptr;
}

float* RecordingVertexBuffer::getVertexData(int i) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getVertexData", "%d", i);
    Vertex* v = access(i, "getVertexData");
    return v ? &v->x : nullptr;
}

void RecordingVertexBuffer::getColour(oxCColour* out, int i) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getColour", "%d", i);
    const Vertex* v = access(i, "getColour");
    // With a null out the call still checks the index and locks the buffer.
    if (v && out)
        *out = oxCColour(v->colour);
}

float RecordingVertexBuffer::getRed(int i) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getRed", "%d", i);
    return channel(i, 16, "getRed");
}

float RecordingVertexBuffer::getGreen(int i) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getGreen", "%d", i);
    return channel(i, 8, "getGreen");
}

float RecordingVertexBuffer::getBlue(int i) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getBlue", "%d", i);
    return channel(i, 0, "getBlue");
}

float RecordingVertexBuffer::getAlpha(int i) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getAlpha", "%d", i);
    return channel(i, 24, "getAlpha");
}

bool RecordingVertexBuffer::reservedQuery24() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "reservedQuery24");
    return true;
}

int RecordingVertexBuffer::getCapacity() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getCapacity");
    // The size given to create, not the number of vertices written. This query does not lock the
    // buffer.
    return int(vertex_list.size());
}

} // namespace oxtest
