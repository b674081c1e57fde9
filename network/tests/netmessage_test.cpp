// The wire format: every type's bytes against fixtures laid out by hand from the format's
// tables, the checksum against zlib's crc32, padding of history messages, and the checks a
// received message must pass.
#include "netmessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

using Bytes = std::vector<uint8_t>;

// A hand-built message: `length` zero bytes with the type at 0, then fields put at offsets.
struct Fixture {
    // The checksum field at 4 stays zero too, so a fixture describes a message before it is
    // sealed.
    explicit Fixture(uint32_t length, uint32_t type) : bytes(length, 0) { u32(0, type); }
    // at() throws when the offset lies past the message, so a mistake in a fixture's layout ends
    // the test instead of writing over other memory. Returning the fixture lets the fields be
    // chained.
    Fixture& u8(size_t at, uint8_t v) {
        bytes.at(at) = v;
        return *this;
    }
    // Low byte first, whatever the byte order of the machine: 1072 (0x0430) becomes 30 04.
    Fixture& u16(size_t at, uint16_t v) {
        u8(at, uint8_t(v));
        return u8(at + 1, uint8_t(v >> 8));
    }
    // Little-endian as well: 0xCAFEF00D is laid down as 0D F0 FE CA.
    Fixture& u32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            u8(at + size_t(i), uint8_t(v >> (8 * i)));
        return *this;
    }
    // Two 32-bit halves, the low one first, which keeps the eight bytes little-endian.
    Fixture& u64(size_t at, uint64_t v) {
        u32(at, uint32_t(v));
        return u32(at + 4, uint32_t(v >> 32));
    }
    // The terminating null is not written; the zeroed bytes behind the text serve as its end and
    // as the rest of the field.
    Fixture& text(size_t at, const char* s) {
        for (size_t i = 0; s[i]; ++i)
            u8(at + i, uint8_t(s[i]));
        return *this;
    }
    Bytes bytes;
};

// The record is taken by reference, so in a call such as bytesOf(m, netBuildSync(m, ...)) the
// builder has finished before the bytes are read here. The length must not exceed the size of the
// record.
template <class T> Bytes bytesOf(const T& record, uint32_t length) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
    return Bytes(p, p + length);
}

// zlib's CRC-32 of the bytes with the checksum field zeroed.
uint32_t referenceChecksum(Bytes bytes) {
    // The vector came in by value, so zeroing the field leaves the caller's message as it was.
    std::memset(bytes.data() + 4, 0, 4);
    return uint32_t(crc32(0L, bytes.data(), uInt(bytes.size())));
}

// Copied out with memcpy because a byte vector may not be read through a uint32_t pointer.
uint32_t storedChecksum(const Bytes& bytes) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + 4, 4);
    return v;
}

// One message type: the name it must report, a function that builds it with the library, and the
// bytes expected before sealing.
struct TypeCase {
    const char* name;
    std::function<Bytes()> build;
    Bytes expected;
};

std::vector<TypeCase> typeCases() {
    std::vector<TypeCase> cases;
    // The header takes bytes 0 to 11: the type at 0, the checksum at 4, and four bytes at 8 that
    // stay zero in these messages. A type's own fields start at 12; here the mask is one byte and
    // the text follows unaligned at 13.
    cases.push_back({"CHATSTRING",
                     [] {
                         netChatText chat{};
                         chat.mask = 0x05;
                         std::strcpy(chat.text, "gg");
                         netChatMessage m;
                         return bytesOf(m, netBuildChat(m, chat));
                     },
                     Fixture(49, 0).u8(12, 0x05).text(13, "gg").bytes});
    // The number 3 travels as the character '3' in front of the name. Ten characters from 12 end
    // at 22, and the remaining four of the 26 bytes are zero.
    cases.push_back({"SEND_PING",
                     [] {
                         netPingMessage m;
                         return bytesOf(m, netBuildPing(m, false, 3));
                     },
                     Fixture(26, 1).text(12, "3SEND_PING").bytes});
    cases.push_back({"RETURN_PING",
                     [] {
                         netPingMessage m;
                         return bytesOf(m, netBuildPing(m, true, 9));
                     },
                     Fixture(28, 2).text(12, "9RETURN_PING").bytes});
    // The 64-bit value sits at 16, so bytes 13 to 15 are a gap, which must be zero for the
    // comparison to hold.
    cases.push_back({"SYNC",
                     [] {
                         netSyncMessage m;
                         return bytesOf(m, netBuildSync(m, 200, 66));
                     },
                     Fixture(24, 3).u8(12, 200).u64(16, 66).bytes});
    // The length varies with the order, so this builder writes into a raw buffer and returns the
    // size: 32 fixed bytes + 3 of the order = 35. The same 35 is stored in the field at 12.
    cases.push_back({"GDATA",
                     [] {
                         const uint8_t order[3] = {7, 8, 9};
                         uint8_t buffer[64];
                         const uint32_t n = netBuildGameData(buffer, sizeof buffer, 4095, 106,
                                                             0xAABBCCDD, order, 3);
                         return Bytes(buffer, buffer + n);
                     },
                     Fixture(35, 4)
                         .u16(12, 35)
                         .u16(14, 4095)
                         .u64(16, 106)
                         .u32(24, 0xAABBCCDD)
                         .u8(32, 7)
                         .u8(33, 8)
                         .u8(34, 9)
                         .bytes});
    cases.push_back({"RESEND",
                     [] {
                         netResendMessage m;
                         return bytesOf(m, netBuildResend(m, 3));
                     },
                     Fixture(16, 5).u32(12, 3).bytes});
    // The second entry differs from the first in each value, and its -1 shows how a negative
    // number is carried: as the byte 0xFF.
    const netPlayerInfoEntry entries[2] = {{0x101, 1, 1, true, false},
                                           {0x2002, 2, -1, false, true}};
    // The fields are grouped by kind, not by player: eight 32-bit ids from 12, then four groups of
    // eight bytes from 44, 52, 60 and 68, ending at 76. Player 0's true flag is therefore at 60
    // and player 1's at 68 + 1 = 69. The six unused places stay zero.
    Fixture info(76, 6);
    info.u32(12, 0x101)
        .u32(16, 0x2002)
        .u8(44, 1)
        .u8(45, 2)
        .u8(52, 1)
        .u8(53, 0xFF)
        .u8(60, 1)
        .u8(69, 1);
    // The lambda copies the array, because it runs after this function has returned.
    cases.push_back({"NEWID",
                     [entries] {
                         netPlayerInfoMessage m;
                         return bytesOf(m, netBuildPlayerInfo(m, true, entries, 2));
                     },
                     info.bytes});
    // COLOURS shares the layout of NEWID and differs in the type number alone; the builder's bool
    // chooses between the two.
    Fixture colours = info;
    colours.u32(0, 8);
    cases.push_back({"COLOURS",
                     [entries] {
                         netPlayerInfoMessage m;
                         return bytesOf(m, netBuildPlayerInfo(m, false, entries, 2));
                     },
                     colours.bytes});
    cases.push_back({"NEWID_GOT",
                     [] {
                         netGotIdMessage m;
                         return bytesOf(m, netBuildGotId(m));
                     },
                     Fixture(29, 7).text(12, "0RETURN_GOTID").bytes});
    cases.push_back({"READY",
                     [] {
                         netReadyMessage m;
                         return bytesOf(m, netBuildReady(m, 0x12345678, true));
                     },
                     Fixture(20, 9).u32(12, 0x12345678).u8(16, 1).bytes});
    // The message keeps its full 1072 bytes however little data it carries. Here the field at 36
    // says 4, the data starts at 44, and the unused rest of the chunk must come out as zeros.
    cases.push_back({"FILE",
                     [] {
                         netFileMessage m;
                         const uint8_t data[4] = {1, 2, 3, 4};
                         return bytesOf(m, netBuildFile(m, 12, 77, data, 4, 2));
                     },
                     Fixture(1072, 10)
                         .u16(12, 1072)
                         .u16(14, 12)
                         .u32(32, 77)
                         .u32(36, 4)
                         .u32(40, 2)
                         .u8(44, 1)
                         .u8(45, 2)
                         .u8(46, 3)
                         .u8(47, 4)
                         .bytes});
    // The name has the 260 bytes from 32 to 291, which puts the size, 2500, at 292 and the file's
    // id, 77, at 296.
    cases.push_back({"FILESTART",
                     [] {
                         netFileStartMessage m;
                         return bytesOf(m, netBuildFileStart(m, 11, "maps\\x.qlv", 2500, 77));
                     },
                     Fixture(304, 11)
                         .u16(12, 304)
                         .u16(14, 11)
                         .text(32, "maps\\x.qlv")
                         .u32(292, 2500)
                         .u32(296, 77)
                         .bytes});
    // Carries the same length and number fields at 12 and 14 as the other file messages, and the
    // id at 32 ties it to its file.
    cases.push_back({"FILEEND",
                     [] {
                         netFileEndMessage m;
                         return bytesOf(m, netBuildFileEnd(m, 13, 77));
                     },
                     Fixture(40, 12).u16(12, 40).u16(14, 13).u32(32, 77).bytes});
    // The setup starts zeroed, so the tail of the map name is zero as well. The name fills 32
    // bytes from 12 to 43; the other fields follow without gaps from 44 to 58, and byte 59 is left
    // over as zero.
    cases.push_back({"SETUP",
                     [] {
                         netGameSetup s{};
                         std::strcpy(s.mapName, "skirmish1");
                         s.mapCRC = 0xCAFEF00D;
                         s.maxPlayers = 4;
                         s.gameType = 3;
                         s.startCredits = 5000;
                         s.maxUnits = 150;
                         s.maxTech = 5;
                         s.randomStart = 1;
                         s.randomOffset = 2;
                         s.difficulty = 2;
                         s.timeLimit = 30;
                         netSetupMessage m;
                         return bytesOf(m, netBuildSetup(m, s));
                     },
                     Fixture(60, 14)
                         .text(12, "skirmish1")
                         .u32(44, 0xCAFEF00D)
                         .u8(48, 4)
                         .u8(49, 3)
                         .u16(50, 5000)
                         .u16(52, 150)
                         .u8(54, 5)
                         .u8(55, 1)
                         .u8(56, 2)
                         .u8(57, 2)
                         .u8(58, 30)
                         .bytes});
    cases.push_back({"GOTSETUP",
                     [] {
                         netGotSetupMessage m;
                         return bytesOf(m, netBuildGotSetup(m));
                     },
                     Fixture(32, 15).text(12, "0RETURN_GOTSETUP").bytes});
    // A request consists of the header alone, so both requests are 12 bytes long and differ only
    // in their type.
    cases.push_back({"REQUESTSETUP",
                     [] {
                         netMessage m;
                         return bytesOf(m, netBuildRequest(m, netREQUESTSETUP));
                     },
                     Fixture(12, 16).bytes});
    cases.push_back({"REQUESTCOLOURS",
                     [] {
                         netMessage m;
                         return bytesOf(m, netBuildRequest(m, netREQUESTCOLOURS));
                     },
                     Fixture(12, 17).bytes});
    return cases;
}

} // namespace

TEST(NetWire, EachTypeIsBuiltAsTheTablesLayItOut) {
    for (const TypeCase& c : typeCases()) {
        SCOPED_TRACE(c.name);
        Bytes built = c.build();
        // Compared before sealing, while the checksum field is still zero as in the fixture.
        EXPECT_EQ(built, c.expected);
        uint32_t type = 0;
        std::memcpy(&type, built.data(), 4);
        EXPECT_STREQ(netMessageTypeName(type), c.name);
        Bytes wire = built;
        // Validation expects the length a message has on the wire, so a copy is grown with zeros
        // where the type needs it: the 35 bytes of GDATA become 36. The copy is not sealed, and it
        // still has to pass, so validation does not depend on the checksum.
        wire.resize(netWireLength(type, uint32_t(built.size())), 0);
        EXPECT_TRUE(netValidateMessage(wire.data(), uint32_t(wire.size())));
        // Sealed, the checksum field holds zlib's CRC-32 of the message with that field 0.
        netSealMessage(built.data(), uint32_t(built.size()));
        // The reference is computed from the fixture and not from the built bytes, so it does not
        // lean on the builder under test.
        EXPECT_EQ(storedChecksum(built), referenceChecksum(c.expected));
        EXPECT_TRUE(netCheckMessage(built.data(), uint32_t(built.size())));
    }
}

TEST(NetWire, TypesHaveTheirNamesLengthsAndNumbering) {
    struct Row {
        uint32_t type;
        const char* name;
        uint32_t length;
        bool sequenced;
    };
    // For GDATA the table gives the 32 bytes in front of the order, not a whole message. The 0 of
    // PAUSE stands for no fixed length: another test has a PAUSE of 40 bytes accepted.
    const Row rows[] = {
        {0, "CHATSTRING", 49, false},    {1, "SEND_PING", 26, false},
        {2, "RETURN_PING", 28, false},   {3, "SYNC", 24, true},
        {4, "GDATA", 32, true},          {5, "RESEND", 16, false},
        {6, "NEWID", 76, false},         {7, "NEWID_GOT", 29, false},
        {8, "COLOURS", 76, false},       {9, "READY", 20, false},
        {10, "FILE", 1072, true},        {11, "FILESTART", 304, true},
        {12, "FILEEND", 40, true},       {13, "PAUSE", 0, false},
        {14, "SETUP", 60, false},        {15, "GOTSETUP", 32, false},
        {16, "REQUESTSETUP", 12, false}, {17, "REQUESTCOLOURS", 12, false},
    };
    for (const Row& r : rows) {
        EXPECT_STREQ(netMessageTypeName(r.type), r.name);
        EXPECT_EQ(netMessageLength(r.type), r.length) << r.name;
        EXPECT_EQ(netIsSequenced(r.type), r.sequenced) << r.name;
    }
    // History and sequence are separate questions: RESEND is a history type although the table
    // above has it as not sequenced.
    EXPECT_TRUE(netIsHistoryType(netRESEND));
    EXPECT_FALSE(netIsHistoryType(netSETUP));
    // 18 is the first number after the known types; the largest 32-bit value shows that the lookup
    // is bounded at the far end too.
    EXPECT_STREQ(netMessageTypeName(18), "UNKNOWN!!");
    EXPECT_STREQ(netMessageTypeName(0xFFFFFFFF), "UNKNOWN!!");
}

TEST(NetWire, AnOddGameDataMessageTravelsPaddedWithItsLengthFieldUnchanged) {
    uint8_t order[53];
    for (size_t i = 0; i < sizeof order; ++i)
        order[i] = uint8_t(0xA0 + i);
    uint8_t buffer[netMaxMessageLength];
    std::memset(buffer, 0xEE, sizeof buffer); // the pad byte must be written, not found
    // 32 fixed bytes + 53 of the order = 85, an odd length, so one byte of padding is due.
    const uint32_t length = netBuildGameData(buffer, sizeof buffer, 1, 10, 2, order, sizeof order);
    ASSERT_EQ(length, 85u);
    const uint32_t wire = netPadMessage(buffer, length);
    EXPECT_EQ(wire, 86u);
    EXPECT_EQ(buffer[85], 0);
    netGameDataMessage header;
    std::memcpy(&header, buffer, sizeof header);
    // The field goes on counting the unpadded message, so a receiver can tell the order's 53 bytes
    // from the pad byte.
    EXPECT_EQ(header.length, 85);
    // Sealed over 86 bytes, after padding: the checksum has to cover the pad byte, and a seal made
    // earlier would not match what is sent.
    netSealMessage(buffer, wire);
    const Bytes sent(buffer, buffer + wire);
    EXPECT_EQ(storedChecksum(sent), referenceChecksum(sent));
    EXPECT_TRUE(netValidateMessage(buffer, wire));
    EXPECT_FALSE(netValidateMessage(buffer, 85)); // unpadded is not how it travels
}

TEST(NetWire, ChatAndIdAnswersKeepTheirOddLengths) {
    netChatMessage chat;
    netChatText text{255, "hello"};
    const uint32_t chatLength = netBuildChat(chat, text);
    EXPECT_EQ(chatLength, 49u);
    // Padding does not apply to chat, so the odd 49 comes back unchanged.
    EXPECT_EQ(netPadMessage(&chat, chatLength), 49u);
    netGotIdMessage got;
    const uint32_t gotLength = netBuildGotId(got);
    EXPECT_EQ(gotLength, 29u);
    EXPECT_EQ(netWireLength(netNEWID_GOT, gotLength), 29u);
}

TEST(NetWire, AnyChangedByteFailsTheCheckPaddingIncluded) {
    uint8_t gdata[90];
    const uint8_t order[1] = {5};
    const uint32_t odd = netBuildGameData(gdata, sizeof gdata, 3, 4, 5, order, 1); // 33 bytes
    const uint32_t wire = netPadMessage(gdata, odd);
    ASSERT_EQ(wire, 34u);
    netSealMessage(gdata, wire);
    netChatMessage chat;
    const uint32_t chatLength = netBuildChat(chat, netChatText{255, "abc"});
    netSealMessage(&chat, chatLength);
    // One message with a pad byte and one that stays odd. The pairs hold pointers, so the loop
    // changes the messages themselves.
    for (auto [bytes, length] :
         {std::pair{gdata, wire}, std::pair{reinterpret_cast<uint8_t*>(&chat), chatLength}}) {
        ASSERT_TRUE(netCheckMessage(bytes, length));
        for (uint32_t i = 0; i < length; ++i) {
            // The lowest and the highest bit are flipped in turn. CRC-32 detects any single
            // changed bit, and a flip within bytes 4 to 7 alters the stored checksum itself, so
            // the check has to fail at each position.
            for (uint8_t flip : {uint8_t(0x01), uint8_t(0x80)}) {
                bytes[i] ^= flip;
                EXPECT_FALSE(netCheckMessage(bytes, length)) << "byte " << i;
                // The same XOR again restores the byte, so that one change at a time is tested.
                bytes[i] ^= flip;
            }
        }
        // Shows that the flips were undone, so the failures above came from one changed byte each
        // and did not pile up.
        EXPECT_TRUE(netCheckMessage(bytes, length));
    }
}

TEST(NetWire, PlayerInfoDescribesAtMostEightPlayers) {
    netPlayerInfoEntry entries[10];
    // The two small numbers run from 1 to 8 and then start over, so they stay in the range
    // validation accepts while the ids, 100 to 109, remain distinct.
    for (int i = 0; i < 10; ++i)
        entries[i] = {uint32_t(100 + i), int8_t(i % 8 + 1), int8_t(i % 8 + 1), true, true};
    netPlayerInfoMessage m;
    // Ten entries still give 76 bytes: the message has room for eight, and the last two are left
    // out.
    ASSERT_EQ(netBuildPlayerInfo(m, true, entries, 10), 76u);
    for (int i = 0; i < netMaxInfoPlayers; ++i)
        EXPECT_EQ(m.id[i], uint32_t(100 + i));
    EXPECT_TRUE(netValidateMessage(&m, 76));
}

TEST(NetWire, AReceivedMessageMustFitItsTypeBeforeAnyHandlerSeesIt) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool valid;
    };
    netSyncMessage sync;
    const Bytes goodSync = bytesOf(sync, netBuildSync(sync, 1, 66));
    uint8_t gdata[64];
    const uint8_t order[2] = {1, 2};
    // A valid message of 32 + 2 = 34 bytes, already even, so it needs no padding before
    // validation.
    const Bytes goodGdata(gdata, gdata + netBuildGameData(gdata, 64, 0, 0, 0, order, 2));
    Bytes longField = goodGdata;
    longField[12] = 40; // says 40 bytes, 34 came
    // The length field agrees with the size, so the missing order is the one thing left to reject.
    Bytes noOrder = Fixture(32, netGDATA).u16(12, 32).bytes;
    Bytes chatNoEnd = Fixture(49, netCHATSTRING).bytes;
    // Fills the 32 bytes of text from 13 on, which leaves no null within the field.
    std::memset(chatNoEnd.data() + 13, 'x', 32);
    // An 'A' takes the place of the digit at 12.
    Bytes badPing = Fixture(26, netSEND_PING).text(12, "ASEND_PING").bytes;
    // Byte 44 belongs to the first player's entry; 9 is one more than the eight a game has.
    Bytes badColour = Fixture(76, netCOLOURS).u8(44, 9).bytes;
    // The data size at 36 stays 0, and a chunk must carry at least one byte.
    Bytes fileZero = Fixture(1072, netFILE).u16(12, 1072).bytes;
    // 1025 is one byte more than a chunk holds, so a handler trusting the field would read past
    // the data.
    Bytes fileHuge = Fixture(1072, netFILE).u16(12, 1072).u32(36, 1025).bytes;
    Bytes startNoEnd = Fixture(304, netFILESTART).u16(12, 304).bytes;
    // Overwrites the whole name field, bytes 32 to 291, so that no null ends it.
    std::memset(startNoEnd.data() + 32, 'n', 260);
    Bytes setupNoEnd = Fixture(60, netSETUP).bytes;
    // The map name's 32 bytes from 12 to 43 are filled in the same way.
    std::memset(setupNoEnd.data() + 12, 'm', 32);
    // One byte over the limit of 2048.
    Bytes tooLong(2049, 0);
    tooLong[0] = netGDATA;
    // The sizes lie right at the limits: 11 bytes against a header of 12, and 23 and 25 against
    // the 24 of a SYNC. Type 18 is the first unknown number.
    const Case cases[] = {
        {"a sync", goodSync, true},
        {"a pause of any length", Fixture(40, netPAUSE).bytes, true},
        {"game data", goodGdata, true},
        {"a header cut short", Bytes(goodSync.begin(), goodSync.begin() + 11), false},
        {"an unknown type", Fixture(24, 18).bytes, false},
        {"a sync one byte short", Bytes(goodSync.begin(), goodSync.end() - 1), false},
        {"a sync one byte long", Fixture(25, netSYNC).bytes, false},
        {"game data claiming more than came", longField, false},
        {"game data without an order", noOrder, false},
        {"more than 2048 bytes", tooLong, false},
        {"chat text without its end", chatNoEnd, false},
        {"a ping without its digit", badPing, false},
        {"colour 9", badColour, false},
        {"an empty file chunk", fileZero, false},
        {"a file chunk of 1025 bytes", fileHuge, false},
        {"a file name without its end", startNoEnd, false},
        {"a map name without its end", setupNoEnd, false},
    };
    for (const Case& c : cases) {
        // Reset for each case, so a reason left by an earlier case cannot stand in for one that
        // was not given. A rejected message must come with a reason; for an accepted one nothing
        // is asked of it.
        const char* why = nullptr;
        EXPECT_EQ(netValidateMessage(c.bytes.data(), uint32_t(c.bytes.size()), &why), c.valid)
            << c.what;
        if (!c.valid) {
            EXPECT_NE(why, nullptr) << c.what;
        }
    }
}
