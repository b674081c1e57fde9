// The library's records: the send history, a player's receive sequence, the player list and its
// colours, the game-data store with its reorder rows, due frames and replay file, the file
// buffer, sessions and connections.
#include "netconnection.h"
#include "netfilebuffer.h"
#include "nethistory.h"
#include "netlist.h"
#include "netmessage.h"
#include "netplayerlist.h"
#include "netsession.h"
#include "netstore.h"
#include "netsystem.h"
#include "npaddress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Builds a packet of length bytes with the type in the first four and fill everywhere else. The
// length must be at least 4, or the memcpy writes past the vector. The number at offset 8 holds
// fill bytes until a history stamps it.
std::vector<uint8_t> message(uint32_t type, uint32_t length, uint8_t fill) {
    std::vector<uint8_t> m(length, fill);
    std::memcpy(m.data(), &type, 4);
    return m;
}

// Reads the packet number at offset 8, where addPacket writes it. The memcpy avoids an unaligned
// 32-bit read.
uint32_t sequenceOf(const uint8_t* m) {
    uint32_t s = 0;
    std::memcpy(&s, m + 8, 4);
    return s;
}

// A game-data message of one owner with its counter and due frame, 40 bytes long.
std::vector<uint8_t> order(int16_t counter, int64_t frame, uint32_t owner, uint8_t kind = 1) {
    // The 64 bytes are scratch room, and the length returned by the builder cuts them down: a
    // 32-byte header plus 8 body bytes makes 40. The kind is the first body byte, so it lands at
    // offset 32.
    std::vector<uint8_t> m(64);
    const uint8_t body[8] = {kind, 2, 3, 4, 5, 6, 7, 8};
    m.resize(netBuildGameData(m.data(), uint32_t(m.size()), counter, frame, owner, body, 8));
    return m;
}

// Reads the signed 16-bit counter at offset 14 of a game-data message.
int16_t counterOf(const uint8_t* m) {
    int16_t c = 0;
    std::memcpy(&c, m + 14, 2);
    return c;
}

} // namespace

TEST(NetList, GrowsToOneThenDoubles) {
    netCList<unsigned long> list;
    std::vector<int> capacities;
    // Adding five values takes the capacity from 0 to 1, 2 and 4. The fourth fits without growth
    // and the fifth doubles it to 8. Each value equals its index, so find(3) returning 3 is a
    // position.
    for (unsigned long i = 0; i < 5; ++i) {
        list.add(i);
        capacities.push_back(list.getCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4, 4, 8}));
    EXPECT_EQ(list.find(3), 3);
    // The later entries move down, so value 1 takes index 0 and four remain.
    list.removeAt(0);
    EXPECT_EQ(list[0], 1u);
    EXPECT_EQ(list.getSize(), 4);
}

// addPacket writes the number into the caller's own buffer, counting from 1, so the number can be
// read from m straight after the call.
TEST(NetHistory, NumbersEachPacketAndFindsTheNewestCopy) {
    netCHistory h;
    for (uint32_t i = 0; i < 3; ++i) {
        std::vector<uint8_t> m = message(netSYNC, 24, uint8_t(i));
        h.addPacket(m.data(), 24);
        EXPECT_EQ(sequenceOf(m.data()), i + 1);
    }
    // findPacket turns a packet number into an index entry, and getPacket takes that entry, not
    // the number. Check for kNotFound before using it.
    const uint16_t at = h.findPacket(2);
    ASSERT_NE(at, netCHistory::kNotFound);
    // getPacket is given no buffer size, so out must have room for the longest packet stored.
    uint8_t out[2048];
    uint16_t length = 0;
    ASSERT_TRUE(h.getPacket(at, out, length));
    EXPECT_EQ(length, 24);
    EXPECT_EQ(sequenceOf(out), 2u);
    // Packet 2 was built with i = 1, so its fill byte is 1. Offset 20 lies behind the type and the
    // number, which are not fill.
    EXPECT_EQ(out[20], 1);
    EXPECT_EQ(h.findPacket(4), netCHistory::kNotFound);
    // Never a number that was not sent: the empty entries hold 0.
    EXPECT_EQ(h.findPacket(0), netCHistory::kNotFound);
}

TEST(NetHistory, IndexEntriesAreReusedAfter1024Packets) {
    netCHistory h;
    for (int i = 0; i < 1030; ++i) {
        std::vector<uint8_t> m = message(netSYNC, 24, 0);
        h.addPacket(m.data(), 24);
    }
    // Packets 1 to 1024 take entries 0 to 1023, and 1025 to 1030 take entries 0 to 5 again. That
    // drops packets 1 to 6, leaves 7 as the oldest one found and makes 6 the next entry.
    EXPECT_EQ(h.getNextIndex(), 1030 - 1024);
    EXPECT_EQ(h.findPacket(6), netCHistory::kNotFound);
    EXPECT_NE(h.findPacket(7), netCHistory::kNotFound);
    EXPECT_NE(h.findPacket(1030), netCHistory::kNotFound);
}

TEST(NetHistory, TheRingRestartsAtZeroAndOverwrittenEntriesCountAsAbsent) {
    netCHistory h;
    // 2000-byte packets: the 33rd no longer fits behind the 32nd and goes to offset 0.
    for (int i = 0; i < 32; ++i) {
        std::vector<uint8_t> m = message(netGDATA, 2000, uint8_t(i));
        h.addPacket(m.data(), 2000);
    }
    // 32 packets of 2000 bytes end at 64000.
    EXPECT_EQ(h.getWritePosition(), 64000);
    EXPECT_NE(h.findPacket(1), netCHistory::kNotFound);
    std::vector<uint8_t> m = message(netGDATA, 2000, 0xEE);
    h.addPacket(m.data(), 2000);
    // Only 33 of the 1024 index entries are in use, so packet 1's entry has not been reused. Its
    // absence has to come from its overwritten bytes 0 to 1999. Packet 2 starts at 2000, exactly
    // at the new write position, and is still whole.
    EXPECT_EQ(h.getWritePosition(), 2000);
    // Packet 1's bytes are gone; packet 2's are intact, and 33 is kept at the start.
    EXPECT_EQ(h.findPacket(1), netCHistory::kNotFound);
    const uint16_t at = h.findPacket(2);
    ASSERT_NE(at, netCHistory::kNotFound);
    uint8_t out[2048];
    uint16_t length = 0;
    ASSERT_TRUE(h.getPacket(at, out, length));
    EXPECT_EQ(out[100], 1);
    ASSERT_TRUE(h.getPacket(h.findPacket(33), out, length));
    EXPECT_EQ(out[100], 0xEE);
}

// getRXPacketNumber gives the next number expected, starting at 1. updateRX takes a packet that is
// in order, while storeRX notes one that came ahead of a gap.
TEST(NetPlayer, ReceiveSequenceKeepsWhatCameAheadUntilTheGapCloses) {
    netCPlayer p;
    EXPECT_EQ(p.getRXPacketNumber(), 1u);
    p.updateRX(1);
    p.updateRX(2);
    p.storeRX(4);
    p.storeRX(5);
    EXPECT_EQ(p.getRXCount(), 2);
    EXPECT_TRUE(p.checkRX(4));
    EXPECT_EQ(p.getRXPacketNumber(), 3u);
    // Packet 3 closes the gap, so the noted 4 and 5 are passed over in the same call and 6 is
    // expected next.
    p.updateRX(3);
    EXPECT_EQ(p.getRXPacketNumber(), 6u);
    EXPECT_EQ(p.getRXCount(), 0);
    // checkRX answers only for numbers still waiting behind a gap. Packet 4 has been used up, so
    // it is no longer reported although it did arrive.
    EXPECT_FALSE(p.checkRX(4));
}

TEST(NetPlayer, PingAverageLeavesRoundZeroOutAndCountsSilentRoundsAsTheDefault) {
    netCPlayer p;
    p.resetPings(500);
    for (int r = 0; r < 10; ++r) {
        p.setPingSent(r, 1000);
        if (r % 2 == 1) {
            p.setPingReceived(r, 1010);
            p.setPingTime(r, 10);
        }
    }
    // Rounds 1, 3, 5, 7, 9 answered in 10 ms; 2, 4, 6, 8 count 500.
    EXPECT_EQ(p.getAveragePing(500), (5 * 10 + 4 * 500) / 9);
    EXPECT_EQ(p.getStoredAveragePing(), (5 * 10 + 4 * 500) / 9);
}

TEST(NetPlayerList, AddsOnceFindsAndKeepsRemovedRecordsUntilCleared) {
    netCPlayerList list;
    EXPECT_TRUE(list.addPlayer(10, "Ann"));
    // The id alone decides what is a duplicate: a different name does not help, and the first name
    // stays.
    EXPECT_FALSE(list.addPlayer(10, "Other"));
    EXPECT_TRUE(list.addPlayer(11, nullptr));
    EXPECT_EQ(list.getSize(), 2);
    EXPECT_STREQ(list.findPlayer(11)->getName(), "unknown");
    EXPECT_EQ(list.findPlayer("Ann")->getId(), 10u);
    EXPECT_TRUE(list.findPlayer(10)->isAlive());
    // Taken before the removal, to show that deletePlayer takes the record out of every lookup
    // below without freeing it.
    netCPlayer* handedOut = list.findPlayer(10);
    EXPECT_TRUE(list.deletePlayer(10));
    EXPECT_FALSE(list.deletePlayer(10));
    EXPECT_EQ(list.findPlayer(10), nullptr);
    // Still a valid record for whoever holds it (AddressSanitizer watches this read).
    EXPECT_STREQ(handedOut->getName(), "Ann");
    // Only player 11 is left, so there is nothing at position 1.
    EXPECT_EQ(list.getPlayer(1), nullptr);
    list.clear();
    EXPECT_EQ(list.getSize(), 0);
}

TEST(NetPlayerList, SortColoursGivesTheLowestFreeNumbers) {
    netCPlayerList list;
    for (uint32_t id = 1; id <= 5; ++id)
        list.addPlayer(id, "p");
    // Players 1 and 2 already hold numbers 2 and 4. sortColours must leave those alone and hand
    // out the gaps, so player 3 gets 1 and player 4 gets 3. Player 5 is not alive and keeps -1.
    list.findPlayer(1)->setNumber(2);
    list.findPlayer(2)->setNumber(4);
    list.findPlayer(5)->setAlive(false);
    list.sortColours();
    EXPECT_EQ(list.findPlayer(3)->getNumber(), 1);
    EXPECT_EQ(list.findPlayer(3)->getColour(), 1);
    EXPECT_EQ(list.findPlayer(4)->getNumber(), 3);
    EXPECT_EQ(list.findPlayer(5)->getNumber(), -1);
    // The argument is not a player id: player 3 has colour 1. The colour 3 returned here belongs
    // to player 4, whose number is 3. An argument that matches nobody gives -1.
    EXPECT_EQ(list.getPlayerColour(3), 3);
    EXPECT_EQ(list.getPlayerColour(7), -1);
    // This one does take an id: player 2 holds number 4.
    EXPECT_EQ(list.getPlayerNumber(2), 4);
    // Unlike sortColours, this also gives a colour to a player who is not alive.
    list.setDefaultColours();
    EXPECT_EQ(list.findPlayer(5)->getColour(), 5);
}

TEST(NetPlayerList, CopiedPlayersStayOwnedByTheirList) {
    auto owner = std::make_unique<netCPlayerList>();
    owner->addPlayer(1, "a");
    {
        // copyFrom shares the record pointers instead of cloning them. The inner scope destroys
        // the copy first, so if its destructor freed the records, the read through owner below
        // would touch freed memory.
        netCPlayerList copy;
        copy.copyFrom(*owner);
        EXPECT_EQ(copy.findPlayer(1), owner->findPlayer(1));
    }
    EXPECT_STREQ(owner->findPlayer(1)->getName(), "a");
}

TEST(NetSystemPlayers, NamesReadinessAndSinglePlayerRecords) {
    netCSystem s;
    // Makes three records numbered from 1, so index 2 has number 3. They are human but not yet
    // alive.
    s.createSP(3);
    ASSERT_EQ(s.getNumPlayers(), 3);
    EXPECT_EQ(s.getPlayer(2)->getNumber(), 3);
    EXPECT_FALSE(s.getPlayer(0)->isAlive());
    EXPECT_TRUE(s.getPlayer(0)->isHuman());
    EXPECT_FALSE(s.isPlayerAlive(0));
    EXPECT_FALSE(s.isPlayerAlive(3));

    // Starts again with an empty list, so that the records made above do not take part in the name
    // and readiness checks.
    s.createSP(0);
    s.getPlayerList().addPlayer(5, "CPU");
    s.getPlayerList().addPlayer(6, "CPU1");
    char name[64];
    // "CPU" and "CPU1" are both taken, so the suffix goes on to 2. A name nobody uses comes back
    // unchanged.
    ASSERT_TRUE(s.makeUniqueName("CPU", name, sizeof name));
    EXPECT_STREQ(name, "CPU2");
    ASSERT_TRUE(s.makeUniqueName("Free", name, sizeof name));
    EXPECT_STREQ(name, "Free");

    // One human player alone is never "all ready".
    s.createSP(0);
    s.getPlayerList().addPlayer(7, "solo");
    s.getPlayerList().findPlayer(7)->setReady(true);
    EXPECT_FALSE(s.allPlayersReady());
    s.getPlayerList().addPlayer(8, "two");
    EXPECT_FALSE(s.allPlayersReady());
    s.getPlayerList().findPlayer(8)->setReady(true);
    EXPECT_TRUE(s.allPlayersReady());
    // Without an own player nothing is "ready but me".
    EXPECT_FALSE(s.allPlayersReadyExceptMe());
}

TEST(NetStore, EachSendersMessagesReachTheQueueInCounterOrder) {
    netCStore store;
    netCPlayer sender;
    sender.setNumber(3);
    // Counter 9 arrives before 8. It has to wait in the sender's row until 8 comes, and then both
    // go to the queue. Queued by arrival, the list would end in 9, 8.
    for (int16_t c : {int16_t(0), int16_t(1), int16_t(2), int16_t(3), int16_t(4), int16_t(5),
                      int16_t(6), int16_t(7), int16_t(9), int16_t(8)}) {
        const std::vector<uint8_t> m = order(c, 10, 3);
        // m dies at the end of each pass while the queue is read only after the loop, so the store
        // must be handed a separate copy.
        store.addPacket(&sender, netCopyGameData(m.data(), int(m.size())));
    }
    std::vector<int> seen;
    uint8_t buffer[128];
    bool late = false;
    // All messages are due at frame 10, so asking repeatedly at that frame empties the queue, and
    // a result that is not positive ends the loop.
    while (store.getGameData(buffer, sizeof buffer, 10, late, 1, 3) > 0)
        seen.push_back(counterOf(buffer));
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(NetStore, Counter4095IsFollowedByZero) {
    netCStore store;
    netCPlayer sender;
    sender.setNumber(1);
    // Bring the row to 4095 in order, then 0 arrives before 4095.
    for (int c = 0; c < 4095; ++c) {
        const std::vector<uint8_t> m = order(int16_t(c), 1, 1);
        store.addPacket(&sender, netCopyGameData(m.data(), int(m.size())));
    }
    uint8_t buffer[128];
    bool late = false;
    // Empties the queue so that the totals below count only the last two messages.
    while (store.getGameData(buffer, sizeof buffer, 1, late, 1, 1) > 0) {
    }
    // 4096 stands for the 0 after 4095, since counters wrap at 4096. It arrives early and waits in
    // the row, and getTotal does not count it there. When 4095 follows, both are released and the
    // total jumps from 0 to 2.
    const std::vector<uint8_t> zero = order(4096, 1, 1);
    store.addPacket(&sender, netCopyGameData(zero.data(), int(zero.size())));
    EXPECT_EQ(store.getTotal(), 0);
    const std::vector<uint8_t> last = order(4095, 1, 1);
    store.addPacket(&sender, netCopyGameData(last.data(), int(last.size())));
    ASSERT_EQ(store.getTotal(), 2);
    store.getGameData(buffer, sizeof buffer, 1, late, 1, 1);
    EXPECT_EQ(counterOf(buffer), 4095);
    store.getGameData(buffer, sizeof buffer, 1, late, 1, 1);
    // The remainder accepts the message whether its counter field holds 4096 or 0.
    EXPECT_EQ(counterOf(buffer) % 4096, 0);
}

TEST(NetStore, DueFramesLatenessOwnersAndCutCopies) {
    struct Case {
        int64_t frame;
        int expected;
        bool late;
    };
    // The message is due at frame 100 and the lateness limit passed below is 6. Frame 99 is too
    // early, 100 to 105 are on time, and 106 is late because 106 - 100 reaches 6. A late message
    // is still delivered. Frame 0 delivers nothing.
    const Case cases[] = {
        {99, 0, false}, {100, 40, false}, {105, 40, false}, {106, 40, true}, {0, 0, false}};
    for (const Case& c : cases) {
        netCStore store;
        const std::vector<uint8_t> m = order(0, 100, 2);
        store.addCopyOfPacket(m.data(), int(m.size()), false);
        uint8_t buffer[128];
        // Starts as true so that the check also proves getGameData clears the flag when it returns
        // nothing.
        bool late = true;
        EXPECT_EQ(store.getGameData(buffer, sizeof buffer, c.frame, late, 6, 2), c.expected)
            << c.frame;
        EXPECT_EQ(late, c.late) << c.frame;
    }
    netCStore store;
    const std::vector<uint8_t> a = order(0, 5, 1, 0xA);
    const std::vector<uint8_t> b = order(0, 5, 2, 0xB);
    store.addCopyOfPacket(a.data(), int(a.size()), false);
    store.addCopyOfPacket(b.data(), int(b.size()), false);
    uint8_t buffer[128];
    bool late = false;
    // Owner 2's message comes out although owner 1's was queued first: messages of other owners
    // are skipped and stay queued.
    ASSERT_EQ(store.getGameData(buffer, sizeof buffer, 5, late, 1, 2), 40);
    EXPECT_EQ(buffer[32], 0xB);
    // 40 bytes into 32: cut, -32, and gone all the same.
    EXPECT_EQ(store.getGameData(buffer, 32, 5, late, 1, 1), -32);
    EXPECT_EQ(store.getTotal(), 0);
}

TEST(NetStore, AReplayFileInTheRecordFormatPlaysBack) {
    {
        // The inner scope ends the recorder before the player opens the same file.
        netCStore recorder;
        recorder.setRecording(true);
        for (int16_t c = 0; c < 3; ++c) {
            const std::vector<uint8_t> m = order(c, 20 + c, 1);
            recorder.addCopyOfPacket(m.data(), int(m.size()), true);
        }
        // A message too long for a replay record ends playback there.
        std::vector<uint8_t> big(200);
        const uint8_t body[160] = {};
        // 160 body bytes behind the 32-byte header make 192. saveData accepts that length, but
        // loadData stops at this record, so only the three messages before it are loaded.
        big.resize(netBuildGameData(big.data(), 200, 9, 30, 1, body, sizeof body));
        EXPECT_TRUE(recorder.saveData(big.data(), unsigned(big.size())));
    }
    netCStore player;
    short counter = 0;
    ASSERT_TRUE(player.loadData(false, counter, nullptr));
    EXPECT_TRUE(player.isPlayingBack());
    // 3 is both the number of messages loaded and the counter that follows 0, 1 and 2.
    EXPECT_EQ(counter, 3);
    ASSERT_EQ(player.getTotal(), 3);
    uint8_t buffer[128];
    bool late = false;
    EXPECT_EQ(player.getGameData(buffer, sizeof buffer, 21, late, 1, 1), 40);
    EXPECT_EQ(counterOf(buffer), 0);
    // While playing back nothing is recorded.
    player.setRecording(true);
    EXPECT_TRUE(player.saveData(buffer, 40));
    // Ends playback mode.
    player.setSave();
    EXPECT_FALSE(player.isPlayingBack());
}

TEST(NetStore, ReplayRecordsAreALengthAndTheMessageBytes) {
    netCStore recorder;
    const std::vector<uint8_t> m = order(0, 7, 4);
    // Had this call written a record too, the file would hold 88 bytes instead of 44.
    recorder.addCopyOfPacket(m.data(), int(m.size()), true); // recording off: no file
    recorder.setRecording(true);
    recorder.addCopyOfPacket(m.data(), int(m.size()), true);
    // JX_HOME must be set, because a path cannot be built from the null that getenv returns
    // otherwise. The search is recursive, so the test does not depend on the folder the store
    // picks below it.
    const fs::path file = fs::path(std::getenv("JX_HOME"));
    std::vector<uint8_t> bytes;
    for (const auto& e : fs::recursive_directory_iterator(file))
        if (e.path().filename() == "replay.jx") {
            std::ifstream in(e.path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    // One record is 4 length bytes plus the 40 of the message. The recorder is still alive here,
    // so the record has to reach the file without waiting for its destructor.
    ASSERT_EQ(bytes.size(), 4 + m.size());
    uint32_t length = 0;
    std::memcpy(&length, bytes.data(), 4);
    EXPECT_EQ(length, m.size());
    EXPECT_TRUE(std::equal(m.begin(), m.end(), bytes.begin() + 4));
}

TEST(NetStore, WithoutAReplayFilePlaybackFails) {
    netCStore player;
    short counter = 0;
    // This needs a home without a replay.jx: one left behind by another test could make loading
    // succeed.
    EXPECT_FALSE(player.loadData(false, counter, nullptr));
    EXPECT_EQ(counter, 0);
}

TEST(NetFileBuffer, ChunksOutInOrderAndInAtTheirIndexInAnyOrder) {
    std::vector<uint8_t> bytes(2500);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 13);
    netCFileBuffer out;
    ASSERT_TRUE(out.loadMemory(4, "f", bytes.data(), int(bytes.size())));
    uint8_t chunk[1024];
    std::vector<int> sizes;
    // The chunk size is given once, to getFirstChunk, and getNextChunk carries on with it. 2500
    // bytes split into 1024, 1024 and a rest of 452.
    for (int n = out.getFirstChunk(chunk, 1024); n > 0; n = out.getNextChunk(chunk))
        sizes.push_back(n);
    EXPECT_EQ(sizes, (std::vector<int>{1024, 1024, 452}));

    netCFileBuffer in(4, "f", 2500);
    // The index times the chunk size gives the offset, here 2 * 1024 = 2048, and the remaining 452
    // bytes fit exactly.
    EXPECT_TRUE(in.putChunkAt(2, 1024, bytes.data() + 2048, 452));
    EXPECT_TRUE(in.putChunkAt(0, 1024, bytes.data(), 1024));
    // A repeated chunk is accepted but must not count again. Simply adding up lengths would give
    // 452 + 1024 + 1024 = 2500 and call the file complete with its middle missing.
    EXPECT_TRUE(in.putChunkAt(0, 1024, bytes.data(), 1024));
    EXPECT_FALSE(in.isComplete());
    // Index 3 would start at 3072, beyond the 2500 bytes.
    EXPECT_FALSE(in.putChunkAt(3, 1024, bytes.data(), 10));
    // Every chunk but the last must have the full size, so 1000 bytes at index 1 are refused, and
    // the slot stays open for the proper chunk.
    EXPECT_FALSE(in.putChunkAt(1, 1024, bytes.data(), 1000));
    EXPECT_TRUE(in.putChunkAt(1, 1024, bytes.data() + 1024, 1024));
    EXPECT_TRUE(in.isComplete());
    EXPECT_EQ(std::memcmp(in.getData(), bytes.data(), bytes.size()), 0);

    netCFileBuffer seq(1, "s", 10);
    EXPECT_TRUE(seq.putChunk(bytes.data(), 6));
    // 6 + 5 would run past the size of 10. The refusal leaves the position alone, so the 4 bytes
    // that do fit are still taken next.
    EXPECT_FALSE(seq.putChunk(bytes.data(), 5));
    EXPECT_TRUE(seq.putChunk(bytes.data(), 4));
    EXPECT_TRUE(seq.isComplete());
    EXPECT_FALSE(seq.putChunk(bytes.data(), 0));
    EXPECT_FALSE(out.saveFile("x"));
    EXPECT_FALSE(netCFileBuffer().loadMemory(1, "e", bytes.data(), 0));
}

TEST(NetFileBuffer, AnAnnouncedFileTakesNoRoomBeforeItsFirstChunkAndThenRoomForAllAtOnce) {
    std::vector<uint8_t> bytes(2500);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    // The caller owns the buffer that announced returns. It knows its size of 2500 but holds no
    // memory yet.
    const std::unique_ptr<netCFileBuffer> in(netCFileBuffer::announced(4, "f", 2500));
    EXPECT_EQ(in->getHeldBytes(), 0u);
    EXPECT_FALSE(in->putChunkAt(3, 1024, bytes.data(), 10));
    EXPECT_EQ(in->getHeldBytes(), 0u) << "a refused chunk made room";
    // The last chunk first: the bytes before it are not there yet, the room is.
    EXPECT_TRUE(in->putChunkAt(2, 1024, bytes.data() + 2048, 452));
    // 452 bytes have arrived, yet the full 2500 are held, since a chunk may land at any offset
    // from now on.
    EXPECT_EQ(in->getHeldBytes(), 2500u);
    EXPECT_TRUE(in->putChunkAt(0, 1024, bytes.data(), 1024));
    EXPECT_FALSE(in->isComplete());
    EXPECT_TRUE(in->putChunkAt(1, 1024, bytes.data() + 1024, 1024));
    ASSERT_TRUE(in->isComplete());
    EXPECT_EQ(std::memcmp(in->getData(), bytes.data(), bytes.size()), 0);
    EXPECT_EQ(in->getHeldBytes(), 2500u);
}

TEST(NetFileBuffer, LoadsAWholeFileOrNothing) {
    const fs::path file = fs::path(std::getenv("JX_HOME")) / "data.bin";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before loadFile opens it.
    std::ofstream(file, std::ios::binary) << std::string(3000, 'x');
    netCFileBuffer b;
    ASSERT_TRUE(b.loadFile(9, file.c_str()));
    EXPECT_EQ(b.getSize(), 3000);
    EXPECT_EQ(b.getFileId(), 9);
    // A failed load also drops what the buffer held before, so the size falls from 3000 to 0.
    EXPECT_FALSE(b.loadFile(9, (file.string() + ".missing").c_str()));
    EXPECT_EQ(b.getSize(), 0);
}

TEST(NetSession, NamesAreCutVersionsComeFromTheUserWordsAndLockingDisablesJoins) {
    netCSession s(npGuid(), "ABCDEFGHIJKLMNOP");
    // Sixteen letters go in and twelve are kept.
    EXPECT_STREQ(s.getGameName(), "ABCDEFGHIJKL");
    EXPECT_EQ(s.getVersion(), netCSystem::getVersion());
    s.setMaxPlayers(6);
    npSessionDesc d;
    s.copyTo(d);
    EXPECT_EQ(d.flags, 0x2044u);
    EXPECT_EQ(d.maxPlayers, 6u);
    // The two user words carry the version, as the way back below shows: 4 and 2 are read as
    // netCVersion(4, 2).
    EXPECT_EQ(d.user1, 5u);
    EXPECT_EQ(d.user2, 0u);
    EXPECT_EQ(d.application, netApplicationGuid);
    s.lock();
    s.copyTo(d);
    // Locking adds 0x20 to the flags and leaves the others as they were.
    EXPECT_EQ(d.flags, 0x2064u);
    d.user1 = 4;
    d.user2 = 2;
    d.flags = 0;
    d.currentPlayers = 3;
    // The lock state is taken from the descriptor too, so flags of 0 give an unlocked session.
    const netCSession back(npNewGuid(), d);
    EXPECT_EQ(back.getVersion(), netCVersion(4, 2));
    EXPECT_FALSE(back.isLocked());
    EXPECT_EQ(back.getCurrentPlayers(), 3u);
    netCSession up = back;
    netGameSetup setup{};
    std::strcpy(setup.mapName, "map");
    up.updateSetupInfo(setup);
    EXPECT_TRUE(up.isUpdated());
    // isUpdated clears its mark when read, so each update is reported once.
    EXPECT_FALSE(up.isUpdated());
    EXPECT_STREQ(up.getMapName(), "map");
}

TEST(NetConnections, ProvidersAreListedOnceAndAddressesBuiltPerProvider) {
    netCSystem s;
    ASSERT_EQ(s.enumerateConnections(), npOk);
    const int n = s.getNumConnections();
    EXPECT_EQ(n, 4);
    ASSERT_EQ(s.enumerateConnections(), npOk);
    EXPECT_EQ(s.getNumConnections(), n);
    // Valid indices run from 0 to n - 1. A refused one changes nothing, so the current connection
    // stays at -1, meaning none chosen.
    EXPECT_FALSE(s.setCurrentConnection(-1));
    EXPECT_FALSE(s.setCurrentConnection(n));
    EXPECT_EQ(s.getCurrentConnection(), -1);

    // The providers are looked up by GUID so that their order in the list does not matter. One not
    // found stays at -1, and setCurrentConnection then fails the test.
    int serial = -1, tcp = -1;
    for (int i = 0; i < n; ++i) {
        if (s.getConnectionInfo(i)->getGuid() == npProviderSerial)
            serial = i;
        if (s.getConnectionInfo(i)->getGuid() == npProviderTcpIp)
            tcp = i;
    }
    ASSERT_TRUE(s.setCurrentConnection(serial));
    struct Serial {
        int port, speed;
        uint32_t comPort, baud;
    };
    // Ports 1 to 4 pass through and port 0 becomes 1. Speed 1 gives 9600 and 4 gives 57600, while
    // both 0 and 5 give 115200.
    for (const Serial& c : {Serial{0, 0, 1, 115200}, Serial{3, 5, 3, 115200}, Serial{2, 1, 2, 9600},
                            Serial{4, 4, 4, 57600}}) {
        s.setSerialParams(c.port, c.speed);
        std::vector<uint8_t> address;
        ASSERT_EQ(s.createServiceProviderAddress(nullptr, address), npOk);
        npComPortAddress com{};
        bool found = false;
        npEnumAddress(
            address.data(), uint32_t(address.size()),
            [](npAddressKind kind, const void* data, uint32_t size, void* ctx) {
                // The size is checked before copying into com. Returning false ends the walk at
                // the first match, and true moves on to the next element. The lambda captures
                // nothing, so com reaches it through ctx.
                if (kind == npAddrComPort && size == sizeof(npComPortAddress)) {
                    std::memcpy(ctx, data, size);
                    return false;
                }
                return true;
            },
            &com);
        // com starts zeroed, so a baud rate other than 0 shows that the callback found its
        // element.
        found = com.baudRate != 0;
        ASSERT_TRUE(found);
        EXPECT_EQ(com.port, c.comPort);
        EXPECT_EQ(com.baudRate, c.baud);
        EXPECT_EQ(com.flowControl, npFlowRtsDtr);
    }
    ASSERT_TRUE(s.setCurrentConnection(tcp));
    s.setInternetParams("a.very.long.host.name.example");
    // The host name is cut to 20 characters, and the address built below carries the cut name.
    EXPECT_STREQ(s.getInternetParams(), "a.very.long.host.nam");
    std::vector<uint8_t> address;
    ASSERT_EQ(s.createServiceProviderAddress(nullptr, address), npOk);
    char inet[64];
    ASSERT_TRUE(npAddressInet(address.data(), uint32_t(address.size()), inet, sizeof inet));
    EXPECT_STREQ(inet, "a.very.long.host.nam");

    netCSystem other;
    other.copyMyConnections(s);
    EXPECT_EQ(other.getNumConnections(), n);
}

TEST(NetConnections, ModemNamesComeFromTheProvidersAddressAndNoneAreHere) {
    netCSystem s;
    EXPECT_EQ(s.updateModemList(), npErrUnavailable);
    EXPECT_EQ(s.getNumModems(), 0);
    // The run of names a modem provider's address holds.
    const char names[] = "Modem A\0Modem B\0\0";
    uint8_t guid[16];
    npGuidToBytes(npProviderModem, guid);
    const npAddressElement e[2] = {{npAddrServiceProvider, guid, 16},
                                   {npAddrModem, names, sizeof names}};
    uint32_t size = 0;
    // The first call has no buffer and only reports the size needed, and the second fills a block
    // of that size.
    npCreateCompoundAddress(e, 2, nullptr, size);
    std::vector<uint8_t> block(size);
    ASSERT_EQ(npCreateCompoundAddress(e, 2, block.data(), size), npOk);
    netCModemList list;
    // The callback sees both elements but must add names only for the modem one, and it must stop
    // at the empty name. That makes two entries.
    ASSERT_EQ(npEnumAddress(block.data(), size, &netCSystem::enumModemAddress, &list), npOk);
    ASSERT_EQ(list.getSize(), 2);
    EXPECT_STREQ(list.getModem(1)->getName(), "Modem B");
}
