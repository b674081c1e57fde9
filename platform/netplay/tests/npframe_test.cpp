// Frames and enumeration datagrams: what is written reads back, and what breaks the format is
// refused with a reason.
#include "npdiscovery.h"
#include "npframe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// npEncodeFrame appends to its buffer, so a fresh vector holds exactly one frame with its four
// length bytes in front. The tests compare frames through these bytes and patch single fields in
// them.
std::vector<uint8_t> encode(const npFrame& f) {
    std::vector<uint8_t> out;
    npEncodeFrame(out, f);
    return out;
}

// Sets nothing but the type and leaves the rest at npFrame's defaults. The tests of broken frames
// lean on this: the field they do not set is often the very fault they want to see refused.
npFrame frameOf(npFrameType type) {
    npFrame f;
    f.type = type;
    return f;
}

// The body of an encoded frame with its length field adjusted to a changed size.
std::vector<uint8_t> withLength(std::vector<uint8_t> bytes) {
    // The length field does not count its own four bytes: a frame of 20 bytes in all says 16.
    // Without this patch a longer or shorter frame would not reach the field checks as one whole
    // frame.
    const uint32_t length = uint32_t(bytes.size() - 4);
    std::memcpy(bytes.data(), &length, 4);
    return bytes;
}

} // namespace

TEST(NpFrame, EveryTypeReadsBackAsWritten) {
    // The zeros inside would cut the payload short if it were handled as text. The frames below
    // refer to this array instead of copying it, so it has to outlive them.
    const uint8_t payload[5] = {1, 0, 2, 0, 3};
    std::vector<npFrame> frames;
    npFrame hello = frameOf(npFrameHello);
    hello.purpose = npHelloListPlayers;
    hello.application = npNewGuid();
    hello.instance = npNewGuid();
    hello.listenPort = 4711;
    frames.push_back(hello);
    npFrame welcome = frameOf(npFrameWelcome);
    welcome.desc.flags = 0x2044;
    welcome.desc.instance = npNewGuid();
    welcome.desc.maxPlayers = 8;
    welcome.desc.currentPlayers = 3;
    welcome.desc.user1 = 5;
    npSetName(welcome.desc.name, "Friday");
    welcome.machine = 3;
    welcome.hostMachine = 1;
    frames.push_back(welcome);
    npFrame refuse = frameOf(npFrameRefuse);
    refuse.result = npErrNoNewPlayers;
    frames.push_back(refuse);
    npFrame add = frameOf(npFramePlayerAdd);
    add.player = 0x1234;
    add.flags = npPlayerServer;
    add.announce = true;
    add.machine = 3;
    npSetName(add.name, "Anna");
    frames.push_back(add);
    frames.push_back(frameOf(npFrameListEnd));
    npFrame create = frameOf(npFrameCreateRequest);
    create.request = 3;
    // An empty name is a valid one and has to survive the trip as well.
    npSetName(create.name, "");
    frames.push_back(create);
    npFrame reply = frameOf(npFrameCreateReply);
    reply.request = 3;
    reply.player = 99;
    frames.push_back(reply);
    npFrame destroy = frameOf(npFrameDestroyRequest);
    destroy.player = 99;
    frames.push_back(destroy);
    npFrame remove = frameOf(npFramePlayerRemove);
    remove.player = 99;
    frames.push_back(remove);
    npFrame app = frameOf(npFrameApp);
    // The sender has to be a real id, since an application message from id 0 is refused; 0 as the
    // addressee is accepted.
    app.from = 7;
    app.to = 0;
    app.payload = payload;
    app.payloadSize = sizeof payload;
    frames.push_back(app);
    npFrame desc = welcome;
    desc.type = npFrameSessionDesc;
    frames.push_back(desc);
    frames.push_back(frameOf(npFrameHeartbeat));
    npFrame machine = frameOf(npFrameMachine);
    machine.machine = 4;
    const uint8_t where[4] = {127, 0, 0, 9};
    std::memcpy(machine.address, where, 4);
    machine.port = 5000;
    frames.push_back(machine);
    npFrame tail = frameOf(npFrameTail);
    // Both the place and the sender must be nonzero here; the next test shows each of them refused
    // at 0.
    tail.index = 752;
    tail.from = 7;
    tail.payload = payload;
    tail.payloadSize = sizeof payload;
    frames.push_back(tail);
    // A hello may name broadcasts already heard when its purpose is to rejoin, and then it must
    // also name the caller's machine. This copy of the first hello therefore sets all three
    // fields.
    npFrame rejoin = hello;
    rejoin.purpose = npHelloRejoin;
    rejoin.machine = 3;
    rejoin.heard = 751;
    frames.push_back(rejoin);
    // New frames belong at the end of the list: the checks after the loop pick frames by position,
    // and one inserted earlier would shift them.
    npFrame welcomeBack = welcome;
    welcomeBack.heard = 752;
    frames.push_back(welcomeBack);

    // All of them in one stream, fed a byte at a time.
    std::vector<uint8_t> stream;
    for (const npFrame& f : frames)
        npEncodeFrame(stream, f);
    npFrameReader reader;
    std::vector<npFrame> read;
    // One byte can complete at most one frame, so a single call of next per byte is enough. Fed in
    // larger pieces, the reader would have to be asked again until it wants more.
    for (uint8_t b : stream) {
        reader.append(&b, 1);
        npFrame f;
        if (reader.next(f) == npFrameReady) {
            // The payload lives in the reader until its next call: keep a copy.
            std::vector<uint8_t> bytes = encode(f);
            // The copy kept here still points at the reader's payload, which is gone after the
            // next call. That is why the checks after the loop look at payloadSize and leave the
            // bytes alone.
            read.push_back(f);
            // Comparing encoded bytes covers whatever the type puts on the wire, payload included,
            // while a field that the type does not carry cannot cause a false difference. The
            // frame was pushed just before, so size less one is its own position.
            ASSERT_EQ(bytes, encode(frames[read.size() - 1]));
        }
    }
    // The loop compares just the frames that came out; this catches one that never did, and guards
    // the indexing below.
    ASSERT_EQ(read.size(), frames.size());
    // Encoding again would hide a field that is lost on both ways, so important ones are also
    // checked by value. Positions follow the order of pushing: 0 hello, 3 player entry, 9
    // application message, 12 machine, 13 tail, 14 rejoin, 15 second welcome.
    EXPECT_EQ(read[0].purpose, npHelloListPlayers);
    EXPECT_EQ(read[0].instance, hello.instance);
    EXPECT_EQ(read[0].listenPort, 4711);
    EXPECT_STREQ(read[1].desc.name, "Friday");
    EXPECT_EQ(read[1].machine, 3u);
    EXPECT_EQ(read[1].hostMachine, 1u);
    EXPECT_EQ(read[3].machine, 3u);
    EXPECT_EQ(read[12].port, 5000);
    EXPECT_EQ(read[12].address[3], 9);
    EXPECT_EQ(read[1].desc.currentPlayers, 3u);
    EXPECT_EQ(read[2].result, npErrNoNewPlayers);
    EXPECT_TRUE(read[3].announce);
    EXPECT_STREQ(read[3].name, "Anna");
    EXPECT_EQ(read[9].payloadSize, sizeof payload);
    EXPECT_EQ(read[13].index, 752u);
    EXPECT_EQ(read[13].from, 7u);
    EXPECT_EQ(read[13].payloadSize, sizeof payload);
    EXPECT_EQ(read[14].heard, 751u);
    EXPECT_EQ(read[15].heard, 752u);
    // Nothing may be left over: each byte appended was used up by some frame.
    EXPECT_EQ(reader.buffered(), 0u);
}

TEST(NpFrame, ABrokenFrameBreaksTheStreamWithAReason) {
    npFrame app = frameOf(npFrameApp);
    app.from = 7;
    app.to = 8;
    std::vector<uint8_t> appBytes = encode(app);
    npFrame add = frameOf(npFramePlayerAdd);
    add.player = 5;
    add.machine = 2;
    npSetName(add.name, "ab");
    const std::vector<uint8_t> addBytes = encode(add);
    // Length, type, player, flags, announce, then the name's length byte and its bytes.
    const size_t nameAt = 4 + 1 + 4 + 4 + 1 + 1;

    // One broken frame: what labels the case in a failure's output, why is the exact text the
    // reader has to give.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* why;
    };
    std::vector<Case> cases;
    // A frame holds at least its type byte, so a length of 0 is wrong by itself, whatever follows.
    cases.push_back({"length 0", {0, 0, 0, 0, 12}, "frame of bad length"});
    std::vector<uint8_t> huge = appBytes;
    // Just the length grows, not the bytes behind it. The reader has to refuse on the length
    // alone; if it waited for the announced bytes, it would report that it needs more.
    const uint32_t tooLong = npMaxFrameLength + 1;
    std::memcpy(huge.data(), &tooLong, 4);
    cases.push_back({"length over the limit", huge, "frame of bad length"});
    cases.push_back({"unknown type", {1, 0, 0, 0, 99}, "frame of unknown type"});
    std::vector<uint8_t> extra = addBytes;
    // With the length raised to match, the added byte lies inside the frame. Had the length
    // stayed, the frame would be complete and the byte would count as the start of the next one.
    extra.push_back(0);
    cases.push_back({"a byte too many", withLength(extra), "frame longer than its fields"});
    std::vector<uint8_t> cut = addBytes;
    // The length is lowered to match here too; otherwise the reader would simply wait for the
    // missing byte.
    cut.pop_back();
    cases.push_back({"a byte too few", withLength(cut), "frame shorter than its fields"});
    std::vector<uint8_t> zeroInName = addBytes;
    // All sizes still agree and the zero alone is at fault. The reader reports it with the same
    // reason as a frame that is too short.
    zeroInName[nameAt + 1] = 0;
    cases.push_back({"a zero inside a name", zeroInName, "frame shorter than its fields"});
    std::vector<uint8_t> fromZero = appBytes;
    // Offset 5 lies behind the four length bytes and the type byte, which is where the sender's id
    // begins.
    std::memset(fromZero.data() + 5, 0, 4);
    cases.push_back({"a message from id 0", fromZero, "application message from id 0"});
    std::vector<uint8_t> bigPayload = appBytes;
    // The message was encoded without a payload, so the added zeros become one, a single byte
    // larger than the largest message. It is expected to fail on the frame's length already.
    bigPayload.resize(appBytes.size() + npMaxMessageSize + 1, 0);
    cases.push_back({"a payload over 2048 bytes", withLength(bigPayload), "frame of bad length"});
    npFrame hello = frameOf(npFrameHello);
    // The encoder writes the values it is given without judging them, so faulty frames like this
    // and the following ones can be built with it. Range checks are left to the reading side.
    hello.magic = 0x12345678;
    cases.push_back(
        {"a hello without the mark", encode(hello), "hello without the protocol's mark"});
    npFrame reply = frameOf(npFrameCreateReply);
    reply.result = npOk; // success without an id
    cases.push_back({"a create reply out of range", encode(reply), "create reply out of range"});
    npFrame rejoin = frameOf(npFrameHello);
    // The machine stays at 0, which stands for none; a caller that rejoins has to say which
    // machine it was.
    rejoin.purpose = npHelloRejoin;
    cases.push_back({"a call without the caller's machine", encode(rejoin),
                     "hello with a machine out of range"});
    npFrame ofNoMachine = add;
    ofNoMachine.machine = 0;
    cases.push_back({"a player of no machine", encode(ofNoMachine), "player entry out of range"});
    npFrame welcomesItself = frameOf(npFrameWelcome);
    // The two ids are equal, and that is the fault: the welcome in the test above passes with
    // machine 3 and host machine 1.
    welcomesItself.machine = welcomesItself.hostMachine = 2;
    cases.push_back({"a welcome to the host's own machine", encode(welcomesItself),
                     "welcome with a machine out of range"});

    npFrame heardWithoutLoss = frameOf(npFrameHello);
    // The purpose is left at its default, so this is no rejoin and the count of broadcasts heard
    // has no lost host to refer to.
    heardWithoutLoss.heard = 3;
    cases.push_back({"a join that claims a lost host's broadcasts", encode(heardWithoutLoss),
                     "hello with broadcasts heard but no host lost"});
    npFrame tailAtZero = frameOf(npFrameTail);
    // The sender is valid and the index stays at 0, so the place alone can be the reason; the next
    // case turns this round.
    tailAtZero.from = 7;
    cases.push_back({"a lost host's broadcast at place 0", encode(tailAtZero),
                     "broadcast of a lost host out of range"});
    npFrame tailFromNobody = frameOf(npFrameTail);
    tailFromNobody.index = 1;
    cases.push_back({"a lost host's broadcast from id 0", encode(tailFromNobody),
                     "broadcast of a lost host out of range"});

    for (const Case& c : cases) {
        // Each case needs a reader of its own, because a broken one never recovers.
        npFrameReader reader;
        reader.append(c.bytes.data(), c.bytes.size());
        npFrame f;
        // Starting from null makes the text comparison fail plainly if the reader gives no reason
        // at all.
        const char* why = nullptr;
        EXPECT_EQ(reader.next(f, &why), npFrameMalformed) << c.what;
        EXPECT_STREQ(why, c.why) << c.what;
        // It stays broken, whatever follows.
        const std::vector<uint8_t> good = encode(frameOf(npFrameHeartbeat));
        // After a bad frame there is no telling where the next one starts, so even a faultless
        // heartbeat must not be read from this stream.
        reader.append(good.data(), good.size());
        EXPECT_EQ(reader.next(f), npFrameMalformed) << c.what;
    }
}

TEST(NpFrame, APartialFrameWaitsForTheRest) {
    const std::vector<uint8_t> bytes = encode(frameOf(npFrameListEnd));
    npFrameReader reader;
    npFrame f;
    // Three bytes are less than the length field itself, so the reader has to hold even the length
    // back until it is whole.
    reader.append(bytes.data(), 3);
    EXPECT_EQ(reader.next(f), npFrameNeedMore);
    reader.append(bytes.data() + 3, bytes.size() - 3);
    EXPECT_EQ(reader.next(f), npFrameReady);
    EXPECT_EQ(f.type, npFrameListEnd);
    // A frame is handed out once; with nothing behind it the reader asks for more instead of
    // repeating it.
    EXPECT_EQ(reader.next(f), npFrameNeedMore);
}

// A reader's frame is reused for the whole stream: a hello of another version, read only up to
// its version, must not carry the fields of the welcome before it.
TEST(NpFrame, AFrameReadIntoAReusedFrameKeepsNothingOfTheOneBefore) {
    npFrame welcome = frameOf(npFrameWelcome);
    welcome.machine = 3;
    welcome.hostMachine = 1;
    welcome.heard = 77;
    npFrame old = frameOf(npFrameHello);
    // A hello of another version is not malformed: it comes out as ready, with its version
    // readable, and what to do about it is left to the caller.
    old.version = npProtocolVersion + 1;
    std::vector<uint8_t> bytes = encode(welcome);
    const std::vector<uint8_t> hello = encode(old);
    bytes.insert(bytes.end(), hello.begin(), hello.end());
    npFrameReader reader;
    reader.append(bytes.data(), bytes.size());
    npFrame f;
    ASSERT_EQ(reader.next(f), npFrameReady);
    // Shows that the value really was in the reused frame, so that the 0 below proves it was
    // cleared.
    EXPECT_EQ(f.heard, 77u);
    ASSERT_EQ(reader.next(f), npFrameReady);
    EXPECT_EQ(f.type, npFrameHello);
    EXPECT_EQ(f.version, npProtocolVersion + 1);
    EXPECT_EQ(f.heard, 0u);
    EXPECT_EQ(f.machine, 0u);
    EXPECT_EQ(f.hostMachine, 0u);
    // What it reads back as is what it writes.
    const std::vector<uint8_t> once = encode(f);
    npFrame again;
    // npDecodeFrame takes one frame without its length field, hence the four bytes skipped; the
    // reader does that step itself for a stream.
    ASSERT_TRUE(npDecodeFrame(once.data() + 4, once.size() - 4, again, nullptr));
    EXPECT_EQ(encode(again), once);
}

TEST(NpDiscovery, RequestsAndRepliesReadBackAndAnythingElseIsIgnored) {
    npEnumRequest q;
    // Four different bytes with the top bit set: a lost byte, a swapped order or a sign mix-up
    // would show.
    q.nonce = 0xDEADBEEF;
    q.application = npNewGuid();
    std::vector<uint8_t> request;
    npEncodeEnumRequest(request, q);
    npEnumRequest q2;
    ASSERT_TRUE(npDecodeEnumRequest(request.data(), request.size(), q2));
    EXPECT_EQ(q2.nonce, q.nonce);
    EXPECT_EQ(q2.application, q.application);

    npEnumReply a;
    a.nonce = 5;
    // Above 32767, so a port squeezed through a signed 16-bit number would not come back the same.
    a.gamePort = 47651;
    a.hostAddress[0] = 10;
    a.desc.instance = npNewGuid();
    a.desc.application = q.application;
    a.desc.maxPlayers = 4;
    a.desc.currentPlayers = 2;
    npSetName(a.desc.name, "open");
    std::vector<uint8_t> reply;
    npEncodeEnumReply(reply, a);
    npEnumReply a2;
    ASSERT_TRUE(npDecodeEnumReply(reply.data(), reply.size(), a2));
    EXPECT_EQ(a2.gamePort, 47651);
    EXPECT_EQ(a2.hostAddress[0], 10);
    EXPECT_EQ(a2.desc.instance, a.desc.instance);
    EXPECT_STREQ(a2.desc.name, "open");

    EXPECT_FALSE(npDecodeEnumReply(request.data(), request.size(), a2)); // a request
    EXPECT_FALSE(npDecodeEnumRequest(reply.data(), reply.size(), q2));   // a reply
    std::vector<uint8_t> longer = reply;
    // A datagram arrives whole or not at all, so its size has to fit its fields exactly: one byte
    // more is refused, and so is one byte less.
    longer.push_back(0);
    EXPECT_FALSE(npDecodeEnumReply(longer.data(), longer.size(), a2));
    EXPECT_FALSE(npDecodeEnumReply(reply.data(), reply.size() - 1, a2));
    npEnumReply noPort = a;
    // The encoder lets port 0 through and the decoder refuses it, since no host can be reached
    // there.
    noPort.gamePort = 0;
    std::vector<uint8_t> bad;
    npEncodeEnumReply(bad, noPort);
    EXPECT_FALSE(npDecodeEnumReply(bad.data(), bad.size(), a2));
    std::vector<uint8_t> otherVersion = reply;
    // Flipping the lowest bit gives a different value whatever was written, and the rest of the
    // reply stays valid.
    otherVersion[4] ^= 1;
    EXPECT_FALSE(npDecodeEnumReply(otherVersion.data(), otherVersion.size(), a2));
}

TEST(NpDiscovery, OnlyOpenSessionsBelowTheirLimitAreAvailable) {
    npSessionDesc d;
    EXPECT_TRUE(npSessionAvailable(d)); // no limit
    d.maxPlayers = 2;
    d.currentPlayers = 1;
    EXPECT_TRUE(npSessionAvailable(d));
    // The limit itself counts as full: 1 of 2 leaves room, 2 of 2 does not.
    d.currentPlayers = 2;
    EXPECT_FALSE(npSessionAvailable(d));
    // Emptied again, so that the flag alone can be what closes the session.
    d.currentPlayers = 0;
    d.flags = npSessionJoinDisabled;
    EXPECT_FALSE(npSessionAvailable(d));
}
