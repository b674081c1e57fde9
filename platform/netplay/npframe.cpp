// Frame encoding, decoding and stream cutting.
#include "npframe.h"

#include "npbytes.h"

#include <cstring>

namespace {

// The field order here is the wire layout that readDesc reads back, so a change to one needs the
// same change in the other. Welcome and SessionDesc frames share it.
void writeDesc(npByteWriter& w, const npSessionDesc& d) {
    w.u32(d.flags);
    w.guid(d.instance);
    w.guid(d.application);
    w.u32(d.maxPlayers);
    w.u32(d.currentPlayers);
    w.u32(d.user1);
    w.u32(d.user2);
    w.name(d.name);
}

void readDesc(npByteReader& r, npSessionDesc& d) {
    d.flags = r.u32();
    d.instance = r.guid();
    d.application = r.guid();
    d.maxPlayers = r.u32();
    d.currentPlayers = r.u32();
    d.user1 = r.u32();
    d.user2 = r.u32();
    r.name(d.name, sizeof d.name);
}

// Stores the reason only when the caller gave a place for it, and returns false so that each check
// can reject in one return statement. The reasons passed in are string literals, so a stored
// pointer stays valid as long as the program runs.
bool fail(const char** why, const char* reason) {
    if (why)
        *why = reason;
    return false;
}

} // namespace

void npEncodeFrame(std::vector<uint8_t>& out, const npFrame& f) {
    // The frame goes behind whatever out already holds. Its start is kept as an index because a
    // pointer would dangle once the vector grows.
    const size_t lengthAt = out.size();
    npByteWriter w(out);
    // Holds the place of the length, which is known only when the body is complete; the loop at
    // the end overwrites these four bytes.
    w.u32(0);
    w.u8(f.type);
    switch (f.type) {
    case npFrameHello:
        w.u32(f.magic);
        w.u16(f.version);
        w.u8(f.purpose);
        w.guid(f.application);
        w.guid(f.instance);
        w.u16(f.listenPort);
        w.u32(f.machine);
        w.u32(f.heard);
        break;
    case npFrameWelcome:
        writeDesc(w, f.desc);
        w.u32(f.machine);
        w.u32(f.hostMachine);
        w.u32(f.heard);
        break;
    case npFrameSessionDesc:
        writeDesc(w, f.desc);
        break;
    case npFrameRefuse:
        // The result is signed: the cast keeps its 32 bits, and the decoder's cast to int32_t
        // brings the sign back.
        w.u32(uint32_t(f.result));
        break;
    case npFramePlayerAdd:
        w.u32(f.player);
        w.u32(f.flags);
        w.u8(f.announce ? 1 : 0);
        w.name(f.name);
        w.u32(f.machine);
        break;
    case npFrameMachine:
        w.u32(f.machine);
        w.bytes(f.address, 4);
        w.u16(f.port);
        break;
    case npFrameCreateRequest:
        w.u32(f.request);
        w.u32(f.flags);
        w.name(f.name);
        break;
    case npFrameCreateReply:
        w.u32(f.request);
        w.u32(uint32_t(f.result));
        w.u32(f.player);
        break;
    case npFrameDestroyRequest:
    case npFramePlayerRemove:
        w.u32(f.player);
        break;
    case npFrameApp:
        w.u32(f.from);
        w.u32(f.to);
        // The payload has no size field of its own. The decoder takes whatever the frame length
        // leaves after the two ids, so nothing may be written behind it.
        w.bytes(f.payload, f.payloadSize);
        break;
    case npFrameTail:
        w.u32(f.index);
        w.u32(f.from);
        w.bytes(f.payload, f.payloadSize);
        break;
    case npFrameListEnd:
    case npFrameHeartbeat:
        break;
    }
    // Counts the type byte and the fields but not the length itself. A DestroyRequest has 1 + 4
    // bytes, so the length 5 goes out as 05 00 00 00, lowest byte first.
    const uint32_t length = uint32_t(out.size() - lengthAt - 4);
    for (int i = 0; i < 4; ++i)
        out[lengthAt + i] = uint8_t(length >> (8 * i));
}

// Reads the fields in the order npEncodeFrame writes them. The range checks ask r.ok() first, so a
// body that ends early is not judged by fields it never had but falls through to the checks at the
// end. A false return can leave f partly filled.
bool npDecodeFrame(const uint8_t* body, size_t size, npFrame& f, const char** why) {
    if (size == 0 || size > npMaxFrameLength)
        return fail(why, "frame of bad length");
    // Nothing of an earlier frame may survive into this one (a hello of another version is not
    // read past its version, and the caller may reuse one frame for a whole stream).
    f = npFrame{};
    npByteReader r(body, size);
    // Any byte can arrive here; a value without a case reaches default and is refused.
    f.type = npFrameType(r.u8());
    switch (f.type) {
    case npFrameHello:
        f.magic = r.u32();
        f.version = r.u16();
        f.purpose = r.u8();
        f.application = r.guid();
        f.instance = r.guid();
        // A hello of another version is answered with a refusal: it is read no further.
        if (r.ok() && f.magic == npFrameMagic && f.version != npProtocolVersion) {
            // Skipping the rest lets the r.done() check at the end pass, so the caller gets this
            // hello as a valid frame, with listenPort, machine and heard still 0, and can look at
            // its version.
            r.bytes(nullptr, r.left());
            break;
        }
        f.listenPort = r.u16();
        f.machine = r.u32();
        f.heard = r.u32();
        if (r.ok() && f.magic != npFrameMagic)
            return fail(why, "hello without the protocol's mark");
        if (r.ok() && f.purpose != npHelloJoin && f.purpose != npHelloListPlayers &&
            f.purpose != npHelloRejoin)
            return fail(why, "hello of unknown purpose");
        // A rejoining machine already has its number and the other purposes have none yet, so a
        // rejoin with machine 0 and a join with machine 5 are both refused.
        if (r.ok() && (f.purpose == npHelloRejoin) != (f.machine != 0))
            return fail(why, "hello with a machine out of range");
        if (r.ok() && f.purpose != npHelloRejoin && f.heard != 0)
            return fail(why, "hello with broadcasts heard but no host lost");
        break;
    case npFrameWelcome:
        readDesc(r, f.desc);
        f.machine = r.u32();
        f.hostMachine = r.u32();
        f.heard = r.u32();
        // f.machine may be 0 here; only a missing host number or a clash with it is refused.
        if (r.ok() && (f.hostMachine == 0 || f.machine == f.hostMachine))
            return fail(why, "welcome with a machine out of range");
        break;
    case npFrameSessionDesc:
        readDesc(r, f.desc);
        break;
    case npFrameRefuse:
        f.result = int32_t(r.u32());
        if (r.ok() && (f.result >= npOk || f.result < npLowestResult))
            return fail(why, "refusal without a failure");
        break;
    case npFramePlayerAdd: {
        f.player = r.u32();
        f.flags = r.u32();
        const uint8_t announce = r.u8();
        r.name(f.name, sizeof f.name);
        f.machine = r.u32();
        // The mask keeps the bits other than npPlayerServer, so an entry with any further flag is
        // refused rather than passed on.
        if (r.ok() && (announce > 1 || f.player == 0 || f.machine == 0 ||
                       (f.flags & ~uint32_t(npPlayerServer))))
            return fail(why, "player entry out of range");
        f.announce = announce == 1;
        break;
    }
    case npFrameMachine:
        f.machine = r.u32();
        r.bytes(f.address, 4);
        f.port = r.u16();
        if (r.ok() && f.machine == 0)
            return fail(why, "machine 0");
        break;
    case npFrameCreateRequest:
        f.request = r.u32();
        f.flags = r.u32();
        r.name(f.name, sizeof f.name);
        if (r.ok() && (f.flags & ~uint32_t(npPlayerServer)))
            return fail(why, "player flags out of range");
        break;
    case npFrameCreateReply:
        f.request = r.u32();
        f.result = int32_t(r.u32());
        f.player = r.u32();
        // Success and a player id go together: npOk with player 0 and an error with player 7 are
        // both refused. Unlike in a refusal, npOk itself is allowed.
        if (r.ok() &&
            (f.result > npOk || f.result < npLowestResult || (f.result == npOk) != (f.player != 0)))
            return fail(why, "create reply out of range");
        break;
    case npFrameDestroyRequest:
    case npFramePlayerRemove:
        f.player = r.u32();
        if (r.ok() && f.player == 0)
            return fail(why, "player id 0");
        break;
    case npFrameApp:
        f.from = r.u32();
        f.to = r.u32();
        if (r.ok() && f.from == 0)
            return fail(why, "application message from id 0");
        // The payload is not copied but points into body, so it lives only as long as the caller's
        // bytes do. An empty message passes with payloadSize 0.
        f.payload = r.position();
        f.payloadSize = uint32_t(r.left());
        r.bytes(nullptr, r.left());
        break;
    case npFrameTail:
        f.index = r.u32();
        f.from = r.u32();
        if (r.ok() && (f.index == 0 || f.from == 0))
            return fail(why, "broadcast of a lost host out of range");
        f.to = 0;
        f.payload = r.position();
        f.payloadSize = uint32_t(r.left());
        r.bytes(nullptr, r.left());
        break;
    case npFrameListEnd:
    case npFrameHeartbeat:
        break;
    default:
        return fail(why, "frame of unknown type");
    }
    // Fields cut short are caught here and spare bytes just below. App and Tail frames consume all
    // that is left, so they cannot fail as too long.
    if (!r.ok())
        return fail(why, "frame shorter than its fields");
    if (!r.done())
        return fail(why, "frame longer than its fields");
    return true;
}

// start_ is the offset of the first unread byte in buffer_. Consumed bytes are dropped here and
// not in next(), so that the payload of the frame last handed out stays valid until more data is
// appended.
void npFrameReader::append(const uint8_t* data, size_t size) {
    if (broken_ || size == 0)
        return;
    if (start_ > 0 && start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    } else if (start_ > 65536) {
        // Erasing moves the unread rest to the front, so it waits until more than 65536 bytes are
        // consumed instead of shifting them for every frame.
        buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), data, data + size);
}

// Reads at most one frame a call, so the caller repeats it until the answer is not npFrameReady.
// The stream has no mark to find the next frame by, so one bad length or body sets broken_ for
// good.
npFrameStatus npFrameReader::next(npFrame& frame, const char** why) {
    if (!broken_) {
        const size_t have = buffer_.size() - start_;
        if (have < 4)
            return npFrameNeedMore;
        const uint8_t* p = buffer_.data() + start_;
        const uint32_t length =
            uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        // Checked before waiting for the body, so that an impossible length is refused at once and
        // not buffered for.
        if (length == 0 || length > npMaxFrameLength) {
            broken_ = true;
            why_ = "frame of bad length";
        } else if (have - 4 < length) {
            // With 10 bytes buffered and a length of 8, only 6 bytes of the body are here. Nothing
            // is consumed, and the next call reads the same length again.
            return npFrameNeedMore;
        } else if (npDecodeFrame(p + 4, length, frame, &why_)) {
            start_ += 4 + size_t(length);
            return npFrameReady;
        } else {
            broken_ = true;
        }
    }
    if (why)
        *why = why_;
    return npFrameMalformed;
}
