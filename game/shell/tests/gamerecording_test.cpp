// The recorded game's file: its layout, a round trip, every cut, and forged fields refused with
// the reason; what the writer refuses to write.
#include "shell/gamerecording.h"

#include "players/multorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using gameRecording::Frame;
using gameRecording::Recording;

const std::string kLevel = "..\\WorldData\\User\\demo02.qlv";
// The set-up's fixed part, then the name; the players' part after it (origin, network, player
// count, local player, the players); a frame record's fixed part.
constexpr size_t kSetUpBytes = 55;
// kLevel and the other strings must stay defined above the offsets that use their sizes, because
// objects in one source file are initialised from top to bottom. The level's name has 28 bytes, so
// the players' part starts at 55 + 28 = 83.
const size_t kPlayersAt = kSetUpBytes + kLevel.size();
// Past the 8 bytes of origin, network, player count, local player and number of players, then the
// first player's 11: slot, kind and colour (3), "Red" with its length byte (4), "Ann" with its own
// (4). That gives 83 + 19 = 102.
const size_t kSecondPlayerAt = kPlayersAt + 8 + 11;
// The 17 are the second player's: 3 fixed bytes, 1 for the empty team name's length, 1 + 12 for
// "Tamsin (CPU)". A change to the players in sample() has to be repeated here and in
// kSecondPlayerAt.
const size_t kPlayersBytes = 8 + 11 + 17;
// Where a save's name would stand, and the process-wide generator's seed after it.
const size_t kSaveAt = kPlayersAt + kPlayersBytes;
const std::string kSave = "quicksave";
// The eight bytes all differ, so a swapped or shifted byte shows in the comparison.
constexpr uint64_t kSaveDigest = 0x0123456789abcdefull;
// Tag (1), frame (4), flags (1), checksum (4) and number of orders (2); the orders follow, so a
// frame without orders is exactly this long.
constexpr size_t kFrameBytes = 12;

// An order message of the kind from the sender, as the game carries it out in the frame.
std::vector<uint8_t> order(uint8_t kind, int32_t sender, int64_t frame, uint8_t fill) {
    // The kind fixes the length: 103 for OM_SENDMOVE, 43 for OM_OF, 46 for OM_BUILD. It has to be
    // at least 33, since the writes below reach offset 32 without a check.
    const int length = MultOrder::getKindLength(kind);
    std::vector<uint8_t> bytes(size_t(length), fill);
    // The message states its own length in 16 bits at offset 12, besides the length byte the file
    // puts before it. The reader refuses a message where the two differ.
    const int16_t field = int16_t(length);
    std::memcpy(bytes.data() + 12, &field, 2);
    // The due frame is 64 bits wide here and 32 in the frame record. Both have to hold the same
    // number, or the recording is refused.
    std::memcpy(bytes.data() + 16, &frame, 8);
    std::memcpy(bytes.data() + 24, &sender, 4);
    bytes[32] = kind;
    return bytes;
}

// A network game (a human and a computer player), or the same game loaded from a save.
Recording sample(bool fromSave = false) {
    Recording r;
    // These values are chosen to pass the reader's checks, so that a test which spoils one field
    // gets the reason for that field and no other.
    r.setUp.stepMs = 66;
    r.setUp.gameType = 2;
    const uint8_t kinds[gameRecording::kSlots] = {1, 2, 2, 2, 0, 0, 0, 0};
    std::memcpy(r.setUp.slotKinds, kinds, sizeof kinds);
    r.setUp.techLevel = 2;
    r.setUp.startCredits = 5000;
    r.setUp.maxUnits = 100;
    r.setUp.difficulty = 1;
    r.setUp.lobbyGameType = 3;
    r.setUp.timeLimit = 60;
    // Both generator states have to fit in 16 bits: 65535 would pass and 65536 is refused. They
    // equal the states the game start test expects after startGame: 12345, and 678910 & 0xFFFF =
    // 23550.
    r.setUp.gameSeed = 12345;
    r.setUp.effectSeed = 23550;
    r.setUp.level = kLevel;
    r.setUp.network = true;
    r.setUp.lobbyPlayerCount = 4;
    // The local player has to be one of the slots listed in players, which in turn have to rise
    // from 1.
    r.setUp.localPlayer = 1;
    // The second player has no team, which covers an empty string: its length byte 0 stands alone.
    r.setUp.players = {{1, 1, 0, "Red", "Ann"}, {2, 2, 1, "", "Tamsin (CPU)"}};
    // This seed needs the full 32 bits, unlike the two above, so a narrower field would lose part
    // of it.
    r.setUp.engineSeed = 0x89abcdefu;
    if (fromSave) {
        r.setUp.origin = gameRecording::Origin::Save;
        r.setUp.saveName = kSave;
        r.setUp.saveDigest = kSaveDigest;
    }
    Frame first;
    first.frame = 0;
    first.hasChecksum = true;
    first.checksum = 0x6584f007u;
    Frame second;
    second.frame = 47;
    second.hasChecksum = true;
    second.checksum = 0xcfdfe519u;
    // The two orders differ in kind, sender, length and fill, so a mix-up between them shows. The
    // second can be found only by stepping over the first by its length byte.
    second.orders = {order(OM_SENDMOVE, 1, 47, 0x11), order(OM_OF, 2, 47, 0x22)};
    // Orders carried out in a frame the program did not show: no checksum.
    Frame third;
    third.frame = 48;
    third.orders = {order(OM_BUILD, 1, 48, 0x33)};
    // Frame numbers have to rise but may leave gaps, as from 0 to 47. The first frame has no
    // orders, which covers an empty list.
    r.frames = {first, second, third};
    return r;
}

std::vector<uint8_t> sampleBytes(bool fromSave = false) {
    std::string error;
    std::vector<uint8_t> bytes = gameRecording::write(sample(fromSave), error);
    // EXPECT and not ASSERT, because an ASSERT returns without a value and so cannot stand in a
    // function that returns one.
    EXPECT_EQ(error, "");
    return bytes;
}

// Copies the bytes out instead of casting the pointer, since many fields lie at unaligned offsets,
// such as the 32-bit one at 17. Nothing checks the range: the caller has to know that the bytes
// reach at + sizeof(T).
template <class T> T field(const std::vector<uint8_t>& bytes, size_t at) {
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// The counterpart of field(), used to forge a value in place. T is named at the call, as in
// put<uint16_t>, because a plain literal would be deduced as int and overwrite the neighbouring
// bytes.
template <class T> void put(std::vector<uint8_t>& bytes, size_t at, T value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Where the records begin: the first frame, the second, its first order's length byte, its
// second order's length byte, the third frame, the end record.
const size_t kFirst = kSaveAt + 4;
// The first frame has no orders, so its fixed part is its whole record: 123 + 12 = 135. This and
// the offsets after it hold for a recording started from a level; a save's name and digest would
// push them 18 bytes on.
const size_t kSecond = kFirst + kFrameBytes;
const size_t kSecondsOrder = kSecond + kFrameBytes;
// One length byte and the OM_SENDMOVE order's 103 bytes: 147 + 104 = 251.
const size_t kSecondsOtherOrder = kSecondsOrder + 1 + 103;
const size_t kThird = kSecondsOtherOrder + 1 + 43;
// The third frame's fixed part, then its one order of 46 bytes after a length byte: 295 + 12 + 1 +
// 46 = 354.
const size_t kEnd = kThird + kFrameBytes + 1 + 46;

TEST(gameRecording, TheBytesAreLaidOutAsDocumented) {
    const std::vector<uint8_t> bytes = sampleBytes();
    // The end record takes 5 bytes, a tag and a 32-bit count, so the file has 354 + 5 = 359. This
    // has to stop the test on failure, because the lines below index the bytes unchecked.
    ASSERT_EQ(bytes.size(), kEnd + 5);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "JXGR");
    EXPECT_EQ(field<uint16_t>(bytes, 4), 2);
    EXPECT_EQ(field<uint16_t>(bytes, 6), 66);
    EXPECT_EQ(bytes[8], 2);
    EXPECT_EQ(bytes[9], 1);
    EXPECT_EQ(bytes[10], 2);
    // The slot kinds fill bytes 9 to 16, so this is slot index 4, the first empty one in the
    // sample.
    EXPECT_EQ(bytes[13], 0);
    EXPECT_EQ(field<int32_t>(bytes, 17), 2);
    EXPECT_EQ(field<int32_t>(bytes, 21), 5000);
    EXPECT_EQ(field<int32_t>(bytes, 25), 100);
    EXPECT_EQ(field<int32_t>(bytes, 29), 1);
    EXPECT_EQ(field<int32_t>(bytes, 33), 3);
    EXPECT_EQ(field<int64_t>(bytes, 37), 60);
    EXPECT_EQ(field<int32_t>(bytes, 45), 12345);
    EXPECT_EQ(field<int32_t>(bytes, 49), 23550);
    EXPECT_EQ(field<uint16_t>(bytes, 53), kLevel.size());
    EXPECT_EQ(std::string(bytes.begin() + 55, bytes.begin() + long(kPlayersAt)), kLevel);
    // Origin (a level), network, the lobby's player count, the local player, two players.
    EXPECT_EQ(bytes[kPlayersAt], 0);
    EXPECT_EQ(bytes[kPlayersAt + 1], 1);
    EXPECT_EQ(field<int32_t>(bytes, kPlayersAt + 2), 4);
    EXPECT_EQ(bytes[kPlayersAt + 6], 1);
    EXPECT_EQ(bytes[kPlayersAt + 7], 2);
    // Each player: slot, kind, colour, the team's name and the player's, each after its length.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + long(kPlayersAt + 8),
                                   bytes.begin() + long(kSecondPlayerAt)),
              std::vector<uint8_t>({1, 1, 0, 3, 'R', 'e', 'd', 3, 'A', 'n', 'n'}));
    EXPECT_EQ(bytes[kSecondPlayerAt], 2);
    EXPECT_EQ(bytes[kSecondPlayerAt + 1], 2);
    EXPECT_EQ(bytes[kSecondPlayerAt + 2], 1);
    EXPECT_EQ(bytes[kSecondPlayerAt + 3], 0);
    EXPECT_EQ(bytes[kSecondPlayerAt + 4], 12);
    EXPECT_EQ(std::string(bytes.begin() + long(kSecondPlayerAt + 5), bytes.begin() + long(kSaveAt)),
              "Tamsin (CPU)");
    EXPECT_EQ(field<uint32_t>(bytes, kSaveAt), 0x89abcdefu);
    // The second frame: tag, frame, flags, checksum, two orders, each its length and bytes.
    EXPECT_EQ(bytes[kSecond], 'F');
    EXPECT_EQ(field<int32_t>(bytes, kSecond + 1), 47);
    EXPECT_EQ(bytes[kSecond + 5], 1);
    EXPECT_EQ(field<uint32_t>(bytes, kSecond + 6), 0xcfdfe519u);
    EXPECT_EQ(field<uint16_t>(bytes, kSecond + 10), 2);
    EXPECT_EQ(bytes[kSecondsOrder], 103);
    // The kind stands at offset 32 of the message, and the message starts one past its length
    // byte.
    EXPECT_EQ(bytes[kSecondsOrder + 1 + 32], OM_SENDMOVE);
    EXPECT_EQ(bytes[kSecondsOtherOrder], 43);
    // The third has no checksum: flags and checksum 0.
    EXPECT_EQ(bytes[kThird + 5], 0);
    EXPECT_EQ(field<uint32_t>(bytes, kThird + 6), 0u);
    EXPECT_EQ(bytes[kEnd], 'E');
    EXPECT_EQ(field<uint32_t>(bytes, kEnd + 1), 3u);
}

TEST(gameRecording, ALoadedSavesNameAndDigestFollowThePlayers) {
    const std::vector<uint8_t> level = sampleBytes();
    const std::vector<uint8_t> save = sampleBytes(true);
    // A loaded save adds 1 + 9 + 8 = 18 bytes. The sizes have to match before the std::equal
    // below, which takes its length from the first range and would otherwise run past the end of
    // the second.
    ASSERT_EQ(save.size(), level.size() + 1 + kSave.size() + 8);
    EXPECT_EQ(save[kPlayersAt], 1);
    EXPECT_EQ(save[kSaveAt], kSave.size());
    EXPECT_EQ(std::string(save.begin() + long(kSaveAt + 1),
                          save.begin() + long(kSaveAt + 1) + long(kSave.size())),
              kSave);
    EXPECT_EQ(field<uint64_t>(save, kSaveAt + 1 + kSave.size()), kSaveDigest);
    // The generator's seed and the frames are the level's, further on.
    EXPECT_TRUE(std::equal(level.begin() + long(kSaveAt), level.end(),
                           save.begin() + long(kSaveAt + 1 + kSave.size() + 8)));
}

TEST(gameRecording, TheDigestIsFnv1aOfTheBytes) {
    // FNV-1a 64's published values: the empty input and "a".
    EXPECT_EQ(gameRecording::digest(nullptr, 0), 0xcbf29ce484222325ull);
    // One byte is enough to tell FNV-1a, which xors before it multiplies, from FNV-1, which does
    // so the other way round.
    const uint8_t a = 'a';
    EXPECT_EQ(gameRecording::digest(&a, 1), 0xaf63dc4c8601ec8cull);
}

TEST(gameRecording, WhatIsWrittenReadsBackTheSame) {
    for (const bool fromSave : {false, true}) {
        SCOPED_TRACE(fromSave ? "a loaded save" : "a level");
        const Recording written = sample(fromSave);
        const std::vector<uint8_t> bytes = sampleBytes(fromSave);
        Recording read;
        std::string error;
        // Stops here on a refusal, as there would be nothing to compare; the reader's reason is
        // printed.
        ASSERT_TRUE(gameRecording::read(bytes.data(), bytes.size(), read, error)) << error;
        const gameRecording::SetUp &a = written.setUp, &b = read.setUp;
        EXPECT_EQ(b.stepMs, a.stepMs);
        EXPECT_EQ(b.gameType, a.gameType);
        EXPECT_EQ(0, std::memcmp(b.slotKinds, a.slotKinds, sizeof a.slotKinds));
        EXPECT_EQ(b.techLevel, a.techLevel);
        EXPECT_EQ(b.startCredits, a.startCredits);
        EXPECT_EQ(b.maxUnits, a.maxUnits);
        EXPECT_EQ(b.difficulty, a.difficulty);
        EXPECT_EQ(b.lobbyGameType, a.lobbyGameType);
        EXPECT_EQ(b.timeLimit, a.timeLimit);
        EXPECT_EQ(b.gameSeed, a.gameSeed);
        EXPECT_EQ(b.effectSeed, a.effectSeed);
        EXPECT_EQ(b.level, a.level);
        EXPECT_EQ(b.origin, a.origin);
        EXPECT_EQ(b.network, a.network);
        EXPECT_EQ(b.lobbyPlayerCount, a.lobbyPlayerCount);
        EXPECT_EQ(b.localPlayer, a.localPlayer);
        // The counts have to agree before the loop indexes both lists by the same i; the frames
        // below are handled the same way.
        ASSERT_EQ(b.players.size(), a.players.size());
        for (size_t i = 0; i < a.players.size(); ++i) {
            EXPECT_EQ(b.players[i].slot, a.players[i].slot);
            EXPECT_EQ(b.players[i].kind, a.players[i].kind);
            EXPECT_EQ(b.players[i].colour, a.players[i].colour);
            EXPECT_EQ(b.players[i].team, a.players[i].team);
            EXPECT_EQ(b.players[i].name, a.players[i].name);
        }
        EXPECT_EQ(b.saveName, a.saveName);
        EXPECT_EQ(b.saveDigest, a.saveDigest);
        ASSERT_EQ(read.frames.size(), written.frames.size());
        for (size_t i = 0; i < read.frames.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(read.frames[i].frame, written.frames[i].frame);
            EXPECT_EQ(read.frames[i].hasChecksum, written.frames[i].hasChecksum);
            EXPECT_EQ(read.frames[i].checksum, written.frames[i].checksum);
            EXPECT_EQ(read.frames[i].orders, written.frames[i].orders);
        }
    }
}

TEST(gameRecording, EveryCutIsRefused) {
    for (const bool fromSave : {false, true}) {
        const std::vector<uint8_t> bytes = sampleBytes(fromSave);
        // Tries the sizes from 0 to one short of the whole. A cut at 354 leaves the three frames
        // complete and is still refused, because the end record is missing.
        for (size_t size = 0; size < bytes.size(); ++size) {
            SCOPED_TRACE(std::to_string(size) + (fromSave ? " of a loaded save's" : ""));
            Recording read;
            std::string error;
            EXPECT_FALSE(gameRecording::read(bytes.data(), size, read, error));
            // Below 4 bytes the magic itself is incomplete, so the file is not recognised at all;
            // from 4 on the reader knows the format and reports the cut.
            EXPECT_NE(error.find(size < 4 ? "not a recorded game" : "cut short"), std::string::npos)
                << error;
        }
    }
}

TEST(gameRecording, ForgedFieldsAreRefusedWithTheReason) {
    // The save's name in the recording of a loaded save.
    const size_t saveAt = kSaveAt;
    // Some cases depend on what the reader does next. With the third frame's order count raised to
    // 2, the end tag 'E' (69) is taken for an order's length with 4 bytes left, hence "cut short".
    // With the second order's kind changed, its header still says 43, so the clash with that
    // kind's own length is what gets reported. An order of 32 bytes ends just before its kind
    // byte.
    struct Case {
        const char* what;
        // A std::function, so that lambdas with and without a capture fit in one table.
        std::function<void(std::vector<uint8_t>&)> forge;
        const char* reason;
        // Set for the cases that forge the save's name: in a game started from a level, the
        // generator's seed stands at that offset instead.
        bool fromSave = false;
    } cases[] = {
        {"another magic", [](auto& b) { b[3] = 'X'; }, "not a recorded game"},
        {"a later version", [](auto& b) { put<uint16_t>(b, 4, 3); },
         "of version 3 (a newer program's); this program reads version 2 only"},
        {"the first version", [](auto& b) { put<uint16_t>(b, 4, 1); },
         "of version 1 (an older program's); this program reads version 2 only"},
        {"no step", [](auto& b) { put<uint16_t>(b, 6, 0); }, "a step of 0 ms"},
        {"no game type", [](auto& b) { b[8] = 3; }, "game type 3"},
        {"a slot of no kind", [](auto& b) { b[16] = 3; }, "a slot of kind 3"},
        {"tech level 0", [](auto& b) { put<int32_t>(b, 17, 0); }, "tech level 0"},
        {"negative credits", [](auto& b) { put<int32_t>(b, 21, -1); }, "negative start credits"},
        {"difficulty 3", [](auto& b) { put<int32_t>(b, 29, 3); }, "difficulty 3"},
        {"lobby game type 5", [](auto& b) { put<int32_t>(b, 33, 5); }, "lobby game type 5"},
        {"a negative time limit", [](auto& b) { put<int64_t>(b, 37, -60); }, "negative time"},
        {"a generator past 16 bits", [](auto& b) { put<int32_t>(b, 49, 65536); },
         "a generator of state 12345 or 65536"},
        {"an empty level name", [](auto& b) { put<uint16_t>(b, 53, 0); }, "a level name of 0"},
        {"a level name past the path limit", [](auto& b) { put<uint16_t>(b, 53, 260); },
         "a level name of 260 bytes"},
        {"a level name with a control byte", [](auto& b) { b[56] = '\n'; }, "with the byte 10"},
        {"no origin", [](auto& b) { b[kPlayersAt] = 2; }, "an origin of 2"},
        {"a network flag of 2", [](auto& b) { b[kPlayersAt + 1] = 2; }, "a network flag of 2"},
        {"a player count the lobby has not", [](auto& b) { put<int32_t>(b, kPlayersAt + 2, 5); },
         "a lobby player count of 5"},
        {"a local player past the slots", [](auto& b) { b[kPlayersAt + 6] = 9; },
         "local player 9 (0 to 8)"},
        {"a local player who does not play", [](auto& b) { b[kPlayersAt + 6] = 3; },
         "local player 3, who is not among the players"},
        {"nine players", [](auto& b) { b[kPlayersAt + 7] = 9; }, "and 9 players"},
        {"slots that do not rise", [](auto& b) { b[kSecondPlayerAt] = 1; },
         "player 1 after player 1"},
        {"the neutral player's slot", [](auto& b) { b[kPlayersAt + 8] = 0; },
         "player 0 after player 0"},
        {"a player of no kind", [](auto& b) { b[kPlayersAt + 9] = 0; }, "player 1 of kind 0"},
        {"a colour past the table", [](auto& b) { b[kSecondPlayerAt + 2] = 9; },
         "player 2 of colour 9"},
        {"a team name with a control byte", [](auto& b) { b[kPlayersAt + 12] = 7; },
         "player 1 with a team name with the byte 7"},
        {"a name with a control byte", [](auto& b) { b[kSecondPlayerAt + 5] = 0x7f; },
         "player 2 with a name with the byte 127"},
        {"a save without a name", [saveAt](auto& b) { b[saveAt] = 0; }, "a save name of 0 bytes",
         true},
        {"a save name with a control byte", [saveAt](auto& b) { b[saveAt + 1] = '\t'; },
         "a save name with the byte 9", true},
        {"a frame that does not rise", [](auto& b) { put<int32_t>(b, kSecond + 1, 0); },
         "frame 0 follows frame 0"},
        {"a negative first frame", [](auto& b) { put<int32_t>(b, kFirst + 1, -2); },
         "frame -2 follows frame -1"},
        {"unknown flags", [](auto& b) { b[kSecond + 5] = 3; }, "frame 47 has flags 3"},
        {"a checksum without its flag", [](auto& b) { put<uint32_t>(b, kThird + 6, 7u); },
         "frame 48 has flags 0 and checksum 7"},
        {"an order too short", [](auto& b) { b[kSecondsOrder] = 32; },
         "frame 47 has an order of 32 bytes"},
        {"an order whose header says another length",
         [](auto& b) { put<int16_t>(b, kSecondsOrder + 1 + 12, 104); }, "whose header says 104"},
        {"an order of another kind's length",
         [](auto& b) { b[kSecondsOtherOrder + 1 + 32] = OM_SENDMOVE; },
         "an order of kind 1 and 43 bytes"},
        {"an order of no kind", [](auto& b) { b[kSecondsOtherOrder + 1 + 32] = 200; },
         "an order of kind 200"},
        {"an order from no player", [](auto& b) { put<int32_t>(b, kSecondsOrder + 1 + 24, 9); },
         "an order from player 9"},
        {"an order due at another frame",
         [](auto& b) { put<int64_t>(b, kSecondsOrder + 1 + 16, 46); },
         "frame 47 has an order due at frame 46"},
        {"more orders than the frame holds", [](auto& b) { put<uint16_t>(b, kThird + 10, 2); },
         "cut short in an order of frame 48"},
        {"a record of no tag", [](auto& b) { b[kThird] = 'X'; }, "a record of tag 88"},
        {"an end that counts otherwise", [](auto& b) { put<uint32_t>(b, kEnd + 1, 4u); },
         "the end record counts 4 frames; the file holds 3"},
        {"bytes after the end", [](auto& b) { b.push_back(0); }, "bytes after the end record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so that one forgery does not carry over into the next.
        std::vector<uint8_t> bytes = sampleBytes(c.fromSave);
        c.forge(bytes);
        Recording read;
        std::string error;
        EXPECT_FALSE(gameRecording::read(bytes.data(), bytes.size(), read, error));
        // The table holds just a part of the message, enough to show that the intended check
        // refused the file and not an earlier one.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// Here the recording is spoiled in memory before it is written. The reasons match the reader's
// where both can meet the fault; a name of 256 bytes is the writer's alone, as its length byte
// ends at 255.
TEST(gameRecording, TheWriterRefusesWhatTheReaderWould) {
    struct Case {
        const char* what;
        // The spoilers rely on the shape of sample(): two players, two orders in frames[1] and one
        // in frames[2]. The order cut to 60 bytes keeps its header, which still says 103.
        std::function<void(Recording&)> spoil;
        const char* reason;
    } cases[] = {
        {"no level", [](Recording& r) { r.setUp.level.clear(); }, "a level name of 0 bytes"},
        {"no step", [](Recording& r) { r.setUp.stepMs = 0; }, "a step of 0 ms"},
        {"a save's name in a game started from a level",
         [](Recording& r) { r.setUp.saveName = kSave; }, "a save's name or digest in a game"},
        {"a name longer than its length byte",
         [](Recording& r) { r.setUp.players[1].name = std::string(256, 'x'); },
         "player 2 with a name of 256 bytes"},
        {"frames out of order", [](Recording& r) { r.frames[2].frame = 47; },
         "frame 47 follows frame 47"},
        {"an order cut", [](Recording& r) { r.frames[1].orders[0].resize(60); },
         "an order of 60 bytes whose header says 103"},
        {"an order due at another frame",
         [](Recording& r) { r.frames[2].orders[0] = order(OM_BUILD, 1, 47, 0x33); },
         "frame 48 has an order due at frame 47"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recording r = sample();
        c.spoil(r);
        std::string error;
        // A refusal gives no bytes at all, not the part written so far. A valid recording is not
        // empty, since it has at least its magic.
        EXPECT_TRUE(gameRecording::write(r, error).empty());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

} // namespace
