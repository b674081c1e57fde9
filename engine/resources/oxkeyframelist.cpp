// oxCKeyframeList and oxCKeyframeSequence: keyframe storage in plain and packed form, choosing
// and blending the keyframes of a phase into a mesh, and the kflist script block.
#include "oxkeyframelist.h"

#include "oxdevicemesh.h"
#include "oxkeywords.h"
#include "oxmesh.h"
#include "oxscene.h"
#include "oxscriptblock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Keyframe numbers are 16-bit entries of the sequences; a mesh vertex index is 16 bits.
constexpr int kMaxFrames = 65536;
constexpr int kMaxListVertices = 65536;
// Keeps a hostile size from asking for an absurd allocation: 4M positions (48 MB plain) is
// 64 keyframes of a mesh of 65,536 vertices.
constexpr int64_t kMaxEntries = int64_t(1) << 22;
// Entries of one sequence.
constexpr int kMaxSequenceEntries = 65536;

// Holds a phase in 0 to 1. The test is written as a negated comparison because every comparison
// with NaN is false, which sends NaN to 0 along with the negatives.
float clampPhase(float t) {
    if (!(t > 0.0f))
        return 0.0f; // also NaN
    return t < 1.0f ? t : 1.0f;
}

// A packed word holds three 10-bit steps from 0 to 1023: x in bits 20 to 29, y in bits 10 to 19
// and z in bits 0 to 9. This must stay the mirror of oxCKeyframeList::pack.
int quantumX(uint32_t w) {
    return int((w >> 20) & 0x3FF);
}
int quantumY(uint32_t w) {
    return int((w >> 10) & 0x3FF);
}
int quantumZ(uint32_t w) {
    return int(w & 0x3FF);
}

} // namespace

// ---- sequences ---------------------------------------------------------------------------------

oxCKeyframeSequence::oxCKeyframeSequence() : name("UNNAMED") {}

// Copies the entries into an array of its own. frame_count is set only once that array exists, so
// a failed allocation gives a sequence without entries rather than a count with nothing behind it.
oxCKeyframeSequence::oxCKeyframeSequence(const oxCKeyframeSequence& other)
    : name(other.name), loop(other.loop), rate(other.rate) {
    if (other.frame_count > 0) {
        frames = new (std::nothrow) uint16_t[size_t(other.frame_count)];
        if (frames) {
            std::memcpy(frames, other.frames, sizeof(uint16_t) * size_t(other.frame_count));
            frame_count = other.frame_count;
        }
    }
}

// Builds a full copy first and swaps it in, so the old entries are released by the temporary's
// destructor. If the copy could not get its memory, this sequence ends up with no entries.
oxCKeyframeSequence& oxCKeyframeSequence::operator=(const oxCKeyframeSequence& other) {
    if (this != &other) {
        oxCKeyframeSequence copy(other);
        std::swap(name, copy.name);
        std::swap(frame_count, copy.frame_count);
        std::swap(frames, copy.frames);
        loop = other.loop;
        rate = other.rate;
    }
    return *this;
}

oxCKeyframeSequence::~oxCKeyframeSequence() {
    delete[] frames;
}

// An index outside the sequence answers 0, which is also a valid keyframe number, so callers that
// must tell the two apart check the frame count first.
int oxCKeyframeSequence::getFrame(int i) const {
    return (i >= 0 && i < frame_count) ? int(frames[i]) : 0;
}

// Discards the old entries even when the count is unchanged. The new ones are zeroed, so each
// names keyframe 0 until it is set. Zero or a negative count succeeds and leaves the sequence
// empty; false means the allocation failed, also leaving it empty.
bool oxCKeyframeSequence::setFrameCount(int n) {
    delete[] frames;
    frames = nullptr;
    frame_count = 0;
    if (n <= 0)
        return true;
    frames = new (std::nothrow) uint16_t[size_t(n)]();
    if (!frames)
        return false;
    frame_count = n;
    return true;
}

void oxCKeyframeSequence::setFrame(int i, int keyframe) {
    if (i >= 0 && i < frame_count && keyframe >= 0 && keyframe < kMaxFrames)
        frames[i] = uint16_t(keyframe);
}

// Turns a phase into two entries a and b and the blend f from a towards b. These are positions in
// the sequence, not keyframe numbers; the callers translate them with keyframeOf. With no entry or
// just one, the answer is entry 0 without blending, so an empty sequence has to be ruled out by
// the caller.
void oxCKeyframeSequence::choose(float t, int& a, int& b, float& f) const {
    const int n = frame_count;
    a = b = 0;
    f = 0.0f;
    if (n <= 1)
        return;
    t = clampPhase(t);
    if (loop) {
        // A phase of exactly 1 holds the last entry. Without this case x would equal n and wrap
        // round to entry 0.
        if (t == 1.0f) {
            a = b = n - 1;
            return;
        }
        // A loop has n intervals, the last one leading back to the first entry. With 4 entries and
        // t = 0.875, x is 3.5, so a = 3, b = 0 and f = 0.5.
        const float x = t * float(n);
        const int whole = std::min(int(x), n);
        f = x - float(whole);
        a = whole >= n ? whole - n : whole;
        b = a + 1 >= n ? 0 : a + 1;
        return;
    }
    // Without looping there are n - 1 intervals. With 5 entries and t = 0.625, x is 2.5, giving a
    // = 2, b = 3 and f = 0.5; at t = 1 both a and b are the last entry and f is 0.
    const float x = t * float(n - 1);
    a = std::min(int(x), n - 1);
    b = std::min(a + 1, n - 1);
    f = x - float(a);
}

// Reads the block entry by entry. The size record has to come before the frame records, since
// those fill the array it allocates; next is the slot the following frame record goes to.
bool oxCKeyframeSequence::readScript(oxCScript* s) {
    int next = 0;
    return oxblock::readBlock(s, [&](int keyword) {
        switch (keyword) {
        case oxID_NAME:
            if (!oxblock::readName(s, name))
                return oxblock::Entry::failed;
            break;
        case oxID_SIZE: {
            int n;
            if (!oxblock::readInt(s, n))
                return oxblock::Entry::failed;
            if (n < 0 || n > kMaxSequenceEntries) {
                // badRecord decides how a bad value is treated: when it answers true the whole
                // read fails, otherwise this record is dropped and reading goes on with the
                // sequence unchanged.
                if (oxblock::badRecord(s, "sequence size out of range", name.getString()))
                    return oxblock::Entry::failed;
                break;
            }
            if (!setFrameCount(n))
                return oxblock::Entry::failed;
            // The entries are new, so frame records start filling from the first slot again.
            next = 0;
            break;
        }
        case oxID_FRAME: {
            int k;
            if (!oxblock::readInt(s, k))
                return oxblock::Entry::failed;
            // The list's own size may come later in its block: a keyframe beyond the list is
            // refused where it is used (keyframeOf), only one beyond any list here.
            const int keyframe = k < 1 ? 0 : k - 1;
            // Tested before the store below, which writes the array directly. It also catches
            // frame records that arrive before a size, because frame_count is then 0.
            if (next >= frame_count || keyframe >= kMaxFrames) {
                if (oxblock::badRecord(s, "frame does not fit the sequence", name.getString()))
                    return oxblock::Entry::failed;
                break;
            }
            // Scripts count keyframes from 1 and memory counts from 0: a 5 in the script is stored
            // as 4, and writeScript adds the 1 back.
            frames[next++] = uint16_t(keyframe);
            break;
        }
        case oxID_OPTION: {
            static const oxblock::FlagSymbol kOptionSymbols[] = {{1u, oxID_LOOP}};
            // Starts from the current flag, so the option reader is handed the existing state to
            // work on rather than a cleared one.
            uint32_t bits = loop ? 1u : 0u;
            const oxblock::Entry e = oxblock::readOption(s, kOptionSymbols, bits);
            loop = bits != 0;
            return e;
        }
        case oxID_RATE: {
            float r;
            if (!oxblock::readFloat(s, r))
                return oxblock::Entry::failed;
            rate = r;
            break;
        }
        default:
            return oxblock::Entry::unknown;
        }
        return oxblock::Entry::read;
    });
}

// Writes the size ahead of the frames because readScript needs the array in place before it can
// store them. After the first failed write nothing more is written and the result is false.
bool oxCKeyframeSequence::writeScript(oxCScript* s) const {
    bool ok = s->writeSymbol(oxID_SEQUENCE) && s->writeBegin();
    ok = ok && s->writeSymbolWithString(oxID_NAME, name.getString());
    ok = ok && s->writeSymbolWithInt(oxID_SIZE, frame_count);
    for (int i = 0; ok && i < frame_count; ++i)
        ok = s->writeSymbolWithInt(oxID_FRAME, int(frames[i]) + 1);
    if (loop)
        ok = ok && s->writeSymbolWithSymbol(oxID_OPTION, oxID_LOOP);
    ok = ok && s->writeSymbolWithFloat(oxID_RATE, rate, 10);
    return ok && s->writeEnd();
}

// ---- the list ----------------------------------------------------------------------------------

oxCKeyframeList::oxCKeyframeList() : name("UNNAMED") {}

oxCKeyframeList::oxCKeyframeList(const oxCKeyframeList& other) {
    copyFrom(other);
}

// The self-assignment test is essential: freeData would otherwise destroy the very data about to
// be copied. The old contents are gone before the copy starts, so a failure does not bring them
// back.
oxCKeyframeList& oxCKeyframeList::operator=(const oxCKeyframeList& other) {
    if (this != &other) {
        freeData();
        copyFrom(other);
    }
    return *this;
}

oxCKeyframeList::~oxCKeyframeList() {
    freeData();
}

// Releases the arrays and the sequences, which the list owns. The frame and vertex counts are left
// as they were, so a caller that goes on using the list must set them again, as copyFrom does.
void oxCKeyframeList::freeData() {
    delete[] positions;
    delete[] packed;
    delete[] frame_boxes;
    positions = nullptr;
    packed = nullptr;
    frame_boxes = nullptr;
    for (int i = 0; i < sequences.count; ++i)
        delete sequences[i];
    sequences.count = 0;
}

// Deep: a list that cannot get the memory for its copy ends up empty rather than shared.
void oxCKeyframeList::copyFrom(const oxCKeyframeList& other) {
    name = other.name;
    compressed = other.compressed;
    minimum = other.minimum;
    extent = other.extent;
    frame_count = other.frame_count;
    vertex_count = other.vertex_count;
    // The counts and the compressed flag must be set by now, since allocate sizes the arrays from
    // them and picks the form. When it fails it zeroes the counts, and the sequences are not
    // copied either.
    if (!allocate())
        return;
    const size_t entries = size_t(frame_count) * size_t(vertex_count);
    if (positions && other.positions)
        std::copy(other.positions, other.positions + entries, positions);
    if (packed && other.packed)
        std::copy(other.packed, other.packed + entries, packed);
    if (frame_boxes && other.frame_boxes)
        std::copy(other.frame_boxes, other.frame_boxes + frame_count, frame_boxes);
    for (int i = 0; i < other.sequences.count; ++i)
        if (auto* copy = new (std::nothrow) oxCKeyframeSequence(*other.sequences[i]))
            sequences.add(copy);
}

// Replaces the arrays with new ones for the current counts and form; old contents are not carried
// over. At most one of positions and packed exists afterwards, and neither does when there are no
// entries. Sequences are not touched.
bool oxCKeyframeList::allocate() {
    delete[] positions;
    delete[] packed;
    delete[] frame_boxes;
    positions = nullptr;
    packed = nullptr;
    frame_boxes = nullptr;
    const size_t entries = size_t(frame_count) * size_t(vertex_count);
    bool ok = true;
    if (entries > 0) {
        if (compressed)
            ok = (packed = new (std::nothrow) uint32_t[entries]()) != nullptr;
        else
            ok = (positions = new (std::nothrow) oxCVector3d[entries]) != nullptr;
    }
    // One box for each keyframe, wanted even when the keyframes have no vertices. The boxes hold
    // nothing useful until init measures them.
    if (ok && frame_count > 0)
        ok = (frame_boxes = new (std::nothrow) oxCBox3d[size_t(frame_count)]) != nullptr;
    if (!ok) {
        delete[] positions;
        delete[] packed;
        positions = nullptr;
        packed = nullptr;
        // Zero counts keep the range checks elsewhere true to the arrays: with no frames or
        // vertices, no index passes them.
        frame_count = vertex_count = 0;
    }
    return ok;
}

// Sets the dimensions and drops all stored positions. The product is formed in 64 bits because
// 65536 x 65536 does not fit an int. A refused size leaves an empty list.
bool oxCKeyframeList::setSize(int frames, int vertices) {
    if (frames < 0 || frames > kMaxFrames || vertices < 0 || vertices > kMaxListVertices ||
        int64_t(frames) * vertices > kMaxEntries) {
        frame_count = vertex_count = 0;
        allocate();
        return false;
    }
    frame_count = frames;
    vertex_count = vertices;
    return allocate();
}

// Switches the list to the packed form, where each coordinate is a step between minimum and
// minimum + extent. Because it reallocates, positions or words stored earlier are lost, so the
// range must be set before any word is.
bool oxCKeyframeList::setRange(const oxCVector3d& min, const oxCVector3d& size) {
    minimum = min;
    extent = size;
    compressed = true;
    return allocate();
}

// Takes effect in the plain form only; a packed list has no positions array and ignores the call.
// Vertices of one keyframe lie next to each other, so with 100 vertices, vertex 5 of keyframe 2 is
// entry 205.
void oxCKeyframeList::setPosition(int frame, int vertex, const oxCVector3d& p) {
    if (positions && frame >= 0 && frame < frame_count && vertex >= 0 && vertex < vertex_count)
        positions[size_t(frame) * size_t(vertex_count) + size_t(vertex)] = p;
}

void oxCKeyframeList::setPackedWord(int frame, int vertex, uint32_t word) {
    if (packed && frame >= 0 && frame < frame_count && vertex >= 0 && vertex < vertex_count)
        packed[size_t(frame) * size_t(vertex_count) + size_t(vertex)] = word;
}

// Step 0 gives the minimum of the range on that axis, and higher steps move from there in
// proportion to the extent.
oxCVector3d oxCKeyframeList::decode(uint32_t w) const {
    return oxCVector3d(minimum.x + extent.x * float(quantumX(w)) * kQuantum,
                       minimum.y + extent.y * float(quantumY(w)) * kQuantum,
                       minimum.z + extent.z * float(quantumZ(w)) * kQuantum);
}

// Reads either form, unpacking when needed. An index out of range or a missing array gives a
// default vector instead of an error.
oxCVector3d oxCKeyframeList::getPosition(int frame, int vertex) const {
    if (frame < 0 || frame >= frame_count || vertex < 0 || vertex >= vertex_count)
        return oxCVector3d();
    const size_t i = size_t(frame) * size_t(vertex_count) + size_t(vertex);
    if (compressed)
        return packed ? decode(packed[i]) : oxCVector3d();
    return positions ? positions[i] : oxCVector3d();
}

uint32_t oxCKeyframeList::getPackedWord(int frame, int vertex) const {
    if (!packed || frame < 0 || frame >= frame_count || vertex < 0 || vertex >= vertex_count)
        return 0;
    return packed[size_t(frame) * size_t(vertex_count) + size_t(vertex)];
}

// Each step is cut to its low 10 bits, not clamped, so 1024 would turn into 0 and callers must
// keep to 0 to 1023. For example, steps 1, 2 and 3 give 1048576 + 2048 + 3 = 1050627.
uint32_t oxCKeyframeList::pack(int qx, int qy, int qz) {
    return (uint32_t(qx & 0x3FF) << 20) | (uint32_t(qy & 0x3FF) << 10) | uint32_t(qz & 0x3FF);
}

oxCKeyframeSequence* oxCKeyframeList::getSequence(int i) const {
    return (i >= 0 && i < sequences.count) ? sequences[i] : nullptr;
}

// The list takes ownership in every case: a sequence that cannot be added is deleted, so the
// caller must not use its pointer afterwards without checking that it is in the list.
void oxCKeyframeList::addSequence(oxCKeyframeSequence* sequence) {
    if (sequence && sequences.add(sequence) < 0)
        delete sequence;
}

oxCBox3d oxCKeyframeList::getFrameBox(int frame) const {
    if (!frame_boxes || frame < 0 || frame >= frame_count)
        return oxCBox3d();
    return frame_boxes[frame];
}

// Translates a sequence entry into a keyframe of this list, or -1 when the list has no such
// keyframe. The check belongs here because a sequence is read without knowing the size of the
// list.
int oxCKeyframeList::keyframeOf(const oxCKeyframeSequence* sequence, int entry) const {
    const int k = sequence->getFrame(entry);
    return k < frame_count ? k : -1;
}

// ---- animation ---------------------------------------------------------------------------------

void oxCKeyframeList::init(oxCMesh* mesh) {
    oxCDeviceMesh* dm = mesh ? mesh->getDeviceMesh() : nullptr;
    if (!dm || !frame_boxes)
        return;
    const int n = std::min(vertex_count, dm->getVertexCount());
    // Poses the mesh in each keyframe in turn to measure its box, overwriting the mesh's
    // positions. Going backwards makes keyframe 0 the last one applied, so the mesh is left in
    // that pose.
    for (int k = frame_count - 1; k >= 0; --k) {
        for (int v = 0; v < n; ++v)
            dm->setPosition(v, getPosition(k, v));
        dm->computeNormals();
        frame_boxes[k] = dm->getBoundingBox();
    }
}

// Blends the boxes stored by init with the same entries and weight updateMesh uses for that phase,
// without touching a mesh. An unknown or empty sequence, or an entry beyond the list, gives a
// default box.
oxCBox3d oxCKeyframeList::getBoundingBox(int sequence, float t) const {
    const oxCKeyframeSequence* seq = getSequence(sequence);
    if (!seq || !frame_boxes || seq->getFrameCount() == 0)
        return oxCBox3d();
    int a, b;
    float f;
    seq->choose(t, a, b, f);
    const int ka = keyframeOf(seq, a), kb = keyframeOf(seq, b);
    if (ka < 0 || kb < 0)
        return oxCBox3d();
    const oxCBox3d& A = frame_boxes[ka];
    const oxCBox3d& B = frame_boxes[kb];
    const oxCVector3d lo = A.getMin() + (B.getMin() - A.getMin()) * f;
    const oxCVector3d hi = A.getMax() + (B.getMax() - A.getMax()) * f;
    return oxCBox3d(lo, hi); // puts the limits in order and marks the box not empty
}

// Poses the mesh at phase t of a sequence. The vertex map gives, for each mesh vertex, the list
// vertex it follows, so several mesh vertices can share one stored position. An unknown or empty
// sequence, or an entry beyond the list, leaves the mesh as it was.
void oxCKeyframeList::updateMesh(oxCMesh* mesh, int sequence, float t) {
    if (!mesh)
        return;
    oxCDeviceMesh* dm = mesh->getDeviceMesh();
    if (!dm)
        return;
    const uint16_t* map = mesh->getVertexMap();
    if (!map && (compressed || dm->getVertexCount() != vertex_count))
        return;
    const oxCKeyframeSequence* seq = getSequence(sequence);
    if (!seq || seq->getFrameCount() == 0)
        return;
    int a, b;
    float f;
    seq->choose(t, a, b, f);
    const int ka = keyframeOf(seq, a), kb = keyframeOf(seq, b);
    if (ka < 0 || kb < 0)
        return;
    // Map entries past the mesh's vertices, or naming no vertex of the list, move nothing.
    const int n = map ? std::min(mesh->getVertexMapSize(), dm->getVertexCount()) : 0;
    // Start of each keyframe's run of vertices; adding a vertex number gives its entry.
    const size_t rowA = size_t(ka) * size_t(vertex_count);
    const size_t rowB = size_t(kb) * size_t(vertex_count);
    if (compressed && packed) {
        const float g = 1.0f - f;
        for (int i = 0; i < n; ++i) {
            const int v = map[i];
            if (v >= vertex_count)
                continue;
            const uint32_t wa = packed[rowA + size_t(v)], wb = packed[rowB + size_t(v)];
            // The steps are blended first and scaled to the range once. With minimum 0, extent
            // 10.23, steps 100 and 300 and f = 0.25, the blend is 150 and the result 10.23 x 150 /
            // 1023 = 1.5.
            const oxCVector3d p(
                minimum.x +
                    extent.x * (g * float(quantumX(wa)) + f * float(quantumX(wb))) / 1023.0f,
                minimum.y +
                    extent.y * (g * float(quantumY(wa)) + f * float(quantumY(wb))) / 1023.0f,
                minimum.z +
                    extent.z * (g * float(quantumZ(wa)) + f * float(quantumZ(wb))) / 1023.0f);
            dm->setPosition(i, p);
        }
    } else if (!compressed && positions) {
        for (int i = 0; i < n; ++i) {
            const int v = map[i];
            if (v >= vertex_count)
                continue;
            const oxCVector3d& pa = positions[rowA + size_t(v)];
            const oxCVector3d& pb = positions[rowB + size_t(v)];
            dm->setPosition(i, pa + (pb - pa) * f);
        }
    }
    // Comes after the loops so that one commit covers all the positions set above.
    dm->commit();
}

// ---- script ------------------------------------------------------------------------------------

bool oxCKeyframeList::readScript(oxCScript* s) {
    // Carries over from one vertex record to the next, since a keyframe's data may be spread over
    // many of them. It never passes the number of entries, which keeps the subtraction in the
    // packed case from wrapping below zero.
    size_t next = 0; // running position in the array of the current form
    return oxblock::readBlock(s, [&](int keyword) {
        const char* owner = name.getString();
        const size_t entries = size_t(frame_count) * size_t(vertex_count);
        switch (keyword) {
        case oxID_NAME:
            if (!oxCScene::readName(s, OX_TRANSLATE_KEYFRAME_LIST, "kflist", name))
                return oxblock::Entry::failed;
            break;
        case oxID_SIZE: {
            int n[2];
            if (!oxblock::readInts(s, n, 2))
                return oxblock::Entry::failed;
            next = 0;
            // By now a refused size has already emptied the list. If badRecord lets reading
            // continue, later vertex records find no room and are handled as bad records too.
            if (!setSize(n[0], n[1]) && oxblock::badRecord(s, "size out of range", owner))
                return oxblock::Entry::failed;
            break;
        }
        case oxID_RANGE: {
            float r[6];
            if (!oxblock::readFloats(s, r, 6))
                return oxblock::Entry::failed;
            // setRange reallocates, so filling starts over. A range record therefore has to
            // precede the vertex records, and it also decides how those are parsed.
            next = 0;
            if (!setRange(oxCVector3d(r[0], r[1], r[2]), oxCVector3d(r[3], r[4], r[5])))
                return oxblock::Entry::failed;
            break;
        }
        case oxID_VERTEX: {
            if (!oxblock::readOpen(s))
                return oxblock::Entry::failed;
            if (compressed) {
                int n;
                if (!oxblock::readIntsBare(s, &n, 1))
                    return oxblock::Entry::failed;
                if (n < 1) {
                    if (!oxblock::skipNumbers(s))
                        return oxblock::Entry::failed;
                    break;
                }
                // Checked before any word is stored, so a record that does not fit is dropped
                // whole. Passing it also proves that packed exists, since n is at least 1 and
                // entries is 0 after a failed allocation.
                if (size_t(n) > entries - next) {
                    if (!oxblock::skipNumbers(s))
                        return oxblock::Entry::failed;
                    if (oxblock::badRecord(s, "more vertex words than the size holds", owner))
                        return oxblock::Entry::failed;
                    break;
                }
                bool valuesOk = true;
                for (int i = 0; i < n; ++i) {
                    if (s->readTokenType() != oxTOKEN_NUMBER)
                        return oxblock::Entry::failed;
                    // Read as the integer it was written as: all 30 bits come back. A packed
                    // word has its two top bits clear.
                    const int w = s->readInt();
                    // A bad word is not stored and its slot keeps what it held, but reading goes
                    // on so that the rest of the record is consumed and later words land in their
                    // proper slots.
                    if (w < 0 || w >= 1 << 30)
                        valuesOk = false;
                    else
                        packed[next + size_t(i)] = uint32_t(w);
                }
                if (!oxblock::readClose(s))
                    return oxblock::Entry::failed;
                next += size_t(n);
                if (!valuesOk && oxblock::badRecord(s, "vertex word out of range", owner))
                    return oxblock::Entry::failed;
            } else {
                float p[3];
                if (!oxblock::readFloatsBare(s, p, 3) || !oxblock::readClose(s))
                    return oxblock::Entry::failed;
                // The plain form has one position to a record. This bound also protects against a
                // missing array, because entries is 0 whenever positions could not be allocated.
                if (next >= entries) {
                    if (oxblock::badRecord(s, "more positions than the size holds", owner))
                        return oxblock::Entry::failed;
                    break;
                }
                positions[next++] = oxCVector3d(p[0], p[1], p[2]);
            }
            break;
        }
        case oxID_SEQUENCE: {
            auto* seq = new (std::nothrow) oxCKeyframeSequence;
            if (!seq)
                return oxblock::Entry::failed;
            // Until addSequence takes it over, the sequence belongs to this case and must be
            // deleted on failure.
            if (!seq->readScript(s)) {
                delete seq;
                return oxblock::Entry::failed;
            }
            addSequence(seq);
            break;
        }
        default:
            return oxblock::Entry::unknown;
        }
        return oxblock::Entry::read;
    });
}

// The order matters to readScript: size and range each reallocate and restart the filling, so both
// must come before the vertices.
bool oxCKeyframeList::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_KFLIST) && s->writeBegin();
    ok = ok && s->writeSymbolWithString(oxID_NAME, name.getString());
    ok = ok && s->writeSymbol(oxID_SIZE) && s->writeBeginList() && s->writeInt(frame_count) &&
         s->writeInt(vertex_count) && s->writeEnd();
    const size_t entries = size_t(frame_count) * size_t(vertex_count);
    if (compressed) {
        ok = ok && s->writeSymbol(oxID_RANGE) && s->writeBeginList() &&
             s->writeFloat(minimum.x, 10) && s->writeFloat(minimum.y, 10) &&
             s->writeFloat(minimum.z, 10) && s->writeFloat(extent.x, 10) &&
             s->writeFloat(extent.y, 10) && s->writeFloat(extent.z, 10) && s->writeEnd();
        // Packed words go out in records of up to 20, each led by its own count: 45 words make
        // records of 20, 20 and 5.
        for (size_t start = 0; ok && packed && start < entries; start += 20) {
            const size_t count = std::min<size_t>(20, entries - start);
            ok = s->writeSymbol(oxID_VERTEX) && s->writeBeginList() && s->writeInt(int(count));
            for (size_t i = 0; ok && i < count; ++i)
                ok = s->writeInt(int(packed[start + i]));
            ok = ok && s->writeEnd();
        }
    } else {
        for (size_t i = 0; ok && positions && i < entries; ++i)
            ok = s->writeSymbolWithVector3d(oxID_VERTEX, positions[i], 10);
    }
    for (int i = 0; ok && i < sequences.count; ++i)
        ok = sequences[i]->writeScript(s);
    return ok && s->writeEnd();
}
