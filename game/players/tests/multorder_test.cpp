// Lock-step order messages: every kind's bytes against hand-written fixtures, the send guards,
// sequence and frames, what each kind does when it is carried out (as one table), the build
// books, the direct kinds, hostile messages, and the saved form.
#include "players/multorder.h"

#include "buildings/commandcent.h"
#include "buildings/powerup.h"
#include "buildings/researchf.h"
#include "buildings/techcent.h"
#include "gui/objectdialog.h"
#include "ingame/inventory.h"
#include "mission/errorsinks.h"
#include "netfilebuffer.h"
#include "netmessage.h"
#include "netsystem.h"
#include "npconfig.h"
#include "nptestsupport.h"
#include "players/gameplayers.h"
#include "players/orders.h"
#include "players/player.h"
#include "poArchive.h"
#include "shell/attributemap.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "systhread.h"
#include "tests/support/capturesink.h"
#include "tests/support/handles.h"
#include "tests/support/journal.h"
#include "tests/support/loopbacksession.h"
#include "tests/support/playerstores.h"
#include "tests/support/playertable.h"
#include "tests/support/refusingfactory.h"
#include "tests/support/testsob.h"
#include "world/apath.h"
#include "world/dummypanel.h"
#include "world/objecthandler.h"
#include "world/objindex.h"
#include "world/sob.h"
#include "world/waysmith.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A unit or building whose research and infection a test sets.
class testUnit : public jxtest::testSob {
  public:
    // Type and objType get the same number, so code that looks at either one sees the same kind of
    // object. The owner matters as much as the type: whose unit it is decides whose books change
    // and who may order it.
    testUnit(int objectType, player* unitOwner) {
        type = objectType;
        objType = objectType;
        owner = unitOwner;
    }
    ~testUnit() override { orders.clear(); }
    // Queued orders do no work here, so a test can read an order back just as the message left it
    // on the list.
    int executeOrder() override { return 0; }
    // Answers from the field. The last step of the build books test sets it to show that an
    // infected factory's build is dropped.
    bool isInfected() override { return infected; }
    int32_t getResearchType() override { return research; }
    void cancelResearch() override { ++cancelled; }

    bool infected = false;
    int32_t research = 0;
    int cancelled = 0;
};

// Nine different coordinates, 1 to 9, so a swapped axis or a swapped position shows up in both the
// byte fixtures and the payload comparison.
const objpos A(1, 2, 3), B(4, 5, 6), C(7, 8, 9);
// The handles the fixture files its two units under. In the messages they appear as four
// little-endian bytes: 101 is 0x65, giving 65000000, and 102 gives 66000000.
constexpr int32_t kUnit = 101, kTarget = 102;

// Reads two digits at a time in the order written, so "0280" gives the bytes 02 and 80 and
// multi-byte fields must be spelled little-endian. An odd digit at the end is ignored, and a pair
// that is not hexadecimal makes stoi throw.
std::vector<uint8_t> hexBytes(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The high half of each byte comes first, the same spelling hexBytes reads. Messages are compared
// as text so that a failed comparison prints them in the form the fixtures use.
std::string hexOf(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// The little-endian bytes of the three positions.
const char* const kA = "0000803f0000004000004040";
// For example 4.0f is 0x40800000, so its bytes are 00 00 80 40. The values 5.0f and 6.0f differ
// from it in the third byte, a0 and c0.
const char* const kB = "000080400000a0400000c040";
const char* const kC = "0000e0400000004100001041";

// Sets up player 1 as the local human and player 2 as a computer player, with one filed unit each,
// at frame 5. Sends go into the local network store. A test then either takes the bytes out with
// takeSent to compare them, or leaves them there for processFrame or dispatch to carry out.
class multOrder : public ::testing::Test {
  protected:
    void SetUp() override {
        // The table is reached by a static call and outlives the fixture, so it is cleared before
        // the units are filed and again after they are gone.
        order::clearUONTable();
        human = jxtest::playingPlayerAt(1, 1);
        computer = jxtest::playingPlayerAt(2, 2);
        cJxGamePlayers::setLocalPlayer(human->getPlayerNumber());
        player::localPlayerIndex = 1;
        unit = std::make_unique<testUnit>(12, human);
        target = std::make_unique<testUnit>(12, computer);
        // Messages name objects by handle, not by pointer, so a unit must be filed before an order
        // to it can be carried out.
        ASSERT_TRUE(jxtest::fileUnderHandle(*unit, kUnit));
        ASSERT_TRUE(jxtest::fileUnderHandle(*target, kTarget));
        // Frame 5 is also the frame number written in the byte fixtures and in the hand-built
        // messages, so changing it here means changing them too.
        toFrame(5);
    }
    void TearDown() override {
        // The units are destroyed here, ahead of the fixture's own members, so that they are gone
        // before the table is cleared.
        unit.reset();
        target.reset();
        order::clearUONTable();
    }

    static void toFrame(int32_t frame) {
        // The clock is only stepped forward, one frame per update, so a target frame that has
        // already passed is caught by the assertion below. That assertion leaves this helper
        // alone; the calling test runs on after it.
        while (gameClock.getFrameCount() < frame)
            gameClock.update(false);
        ASSERT_EQ(gameClock.getFrameCount(), frame);
    }
    // The next message in the local queue, whole; empty when none.
    static std::vector<uint8_t> takeSent() {
        // Taking a message removes it from the store, so processFrame will not carry it out
        // afterwards. Nothing waiting, or a negative answer, gives an empty vector; callers that
        // index the result must therefore be sure something was sent.
        uint8_t buffer[MultOrder::kBufferSize];
        const int n = networkSystem().getStore()->getGameDataFile(buffer, sizeof buffer);
        return n > 0 ? std::vector<uint8_t>(buffer, buffer + n) : std::vector<uint8_t>();
    }
    // Puts the bytes into the same store the sends use, without passing the send guards. That is
    // how the tests deliver spoiled messages and messages that name another sender.
    static void inject(const std::vector<uint8_t>& bytes) {
        networkSystem().getStore()->addCopyOfPacket(bytes.data(), int(bytes.size()), false);
    }

    // The replay switch, the processed count and the watchers are reached by static calls, so they
    // outlive this object. Tests therefore compare the count with a value read beforehand and
    // switch the replay and the watchers off again.
    MultOrder orders;
    player* human = nullptr;
    player* computer = nullptr;
    std::unique_ptr<testUnit> unit, target;
};

// ---- the message bytes ------------------------------------------------------------------------

TEST_F(multOrder, EveryKindsBytesMatchItsFixture) {
    // Values are chosen so that their byte order can be seen: 0xDEADBEEF must come out as
    // efbeadde, and 0.5f, which is 0x3F000000, as 0000003f.
    syncReport report;
    report.handleCount = 7;
    report.randomDraw = 0.5f;
    report.worldCrc = 0xDEADBEEFu;
    pathFoundReport path;
    path.request = 9;
    path.start[0] = 1, path.start[1] = 2, path.start[2] = 3;
    path.destination[0] = 4, path.destination[1] = 5, path.destination[2] = 6;
    path.requestFrame = 3;
    path.doneFrame = 4;
    path.parameters[0] = 5;
    path.parameters[1] = 6;
    path.stateBits = 0x81;
    path.routeCrc = 0x01020304u;

    // One run of expected bytes. The offset counts from the start of the whole message, header
    // included, so the first field after the kind byte is at 33.
    struct Field {
        int at;
        std::string hex;
    };
    struct Case {
        const char* what;
        uint8_t kind;
        int length;
        std::function<void()> send;
        std::vector<Field> fields;
    };
    const std::string u = "65000000", t = "66000000";
    const std::vector<Case> cases = {
        {"make",
         OM_MAKEOBJECT,
         50,
         [&] { orders.sendMakeObject(OM_MAKEOBJECT, 2, 36, A); },
         {{33, "02"}, {34, "24000000"}, {38, kA}}},
        {"move",
         OM_SENDMOVE,
         103,
         [&] {
             // The message does not keep the argument order. The last five arguments 22, 33, 2,
             // 44, 55 land as 33 at byte 83, 44 at 87, 2 at 91, 22 at 95 and 55 at 99. The flags
             // 0x0280 are two bytes, 80 02, and the value 11 follows them at 35.
             orders.sendMove(OM_SENDMOVE, ORDER_MOVE, unit.get(), 0x0280, 11, A, B, C, 22, 33, 2,
                             44, 55);
         },
         {{33, "8002"},
          {35, "0b000000"},
          {39, "01000000"},
          {43, u},
          {47, kA},
          {59, kB},
          {71, kC},
          {83, "21000000"},
          {87, "2c000000"},
          {91, "02000000"},
          {95, "16000000"},
          {99, "37000000"}}},
        {"target",
         OM_GRABFLAG,
         47,
         [&] {
             // The order type stands between the flags and the two handles: type 2 at 35, the
             // ordered unit at 39 and its target at 43. Swapping the handles would make the target
             // grab the flag, so both are checked.
             orders.sendTargetOrder(OM_GRABFLAG, ORDER_GRAB_FLAG, unit.get(), 0x20, target.get());
         },
         {{33, "2000"}, {35, "02000000"}, {39, u}, {43, t}}},
        {"unload single",
         OM_UNLOAD_SINGLE,
         47,
         [&] { orders.sendUnloadSingle(OM_UNLOAD_SINGLE, ORDER_UNLOAD_SINGLE, kUnit, kTarget); },
         {{33, "0200"}, {35, "12000000"}, {39, u}, {43, t}}},
        {"attack",
         OM_SENDATTACK,
         79,
         [&] { orders.sendAttack(OM_SENDATTACK, ORDER_ATTACK, unit.get(), 0x20, A, B, C); },
         {{33, "2000"}, {35, "03000000"}, {39, u}, {43, kA}, {55, kB}, {67, kC}}},
        {"attack enemy",
         OM_SENDATTACK_NME,
         91,
         [&] {
             // The 77 is written ahead of the order type, at byte 35. The 99 has no field in the
             // fixture, and bytes 71 to 86, between the second position and the target handle,
             // must stay zero.
             orders.sendAttackEnemy(OM_SENDATTACK_NME, ORDER_ATTACK_NME, unit.get(), 0x20, 77, A, B,
                                    99, kTarget);
         },
         {{33, "2000"}, {35, "4d000000"}, {39, "04000000"}, {43, u}, {47, kA}, {59, kB}, {87, t}}},
        {"position",
         OM_SENDLAYMINE,
         59,
         [&] {
             // This layout serves several kinds, so the order type is an argument of its own: the
             // mine-laying kind travels here with ORDER_ATTACK_NME, which shows as 04 at byte 35.
             orders.sendPositionOrder(OM_SENDLAYMINE, ORDER_ATTACK_NME, unit.get(), 0x20, kTarget,
                                      A);
         },
         {{33, "2000"}, {35, "04000000"}, {39, u}, {43, t}, {47, kA}}},
        {"bridge",
         OM_ORDER_REPAIR_BRIDGE,
         63,
         [&] {
             // The position layout with one more integer at the end: the position fills bytes 47
             // to 58 and the 7 starts at 59, for 63 bytes in all. The flags are zero and so need
             // no entry.
             orders.sendRepairBridge(OM_ORDER_REPAIR_BRIDGE, ORDER_REPAIR_BRIDGE, unit.get(), 0,
                                     kTarget, A, 7);
         },
         {{35, "27000000"}, {39, u}, {43, t}, {47, kA}, {59, "07000000"}}},
        {"rally",
         OM_SETRALLY,
         55,
         [&] { orders.sendSetRally(OM_SETRALLY, ORDER_SETRALLY, unit.get(), 8, A); },
         {{33, "0800"}, {35, "21000000"}, {39, u}, {43, kA}}},
        {"unit",
         OM_OF,
         43,
         [&] { orders.sendUnitOrder(OM_OF, ORDER_STOP, unit.get(), 0x20); },
         {{33, "2000"}, {35, "05000000"}, {39, u}}},
        {"oi",
         OM_OI,
         45,
         [&] { orders.sendOI(OM_OI, ORDER_GUARD, unit.get(), 3); },
         {{33, "03000000"}, {37, "23000000"}, {41, u}}},
        {"build",
         OM_BUILD,
         46,
         [&] { orders.sendBuild(OM_BUILD, ORDER_BUILD, unit.get(), 12); },
         {{33, "0c000000"}, {37, "06000000"}, {41, u}, {45, "01"}}},
        {"build fg",
         OM_BUILDFG,
         47,
         [&] { orders.sendBuildFG(OM_BUILDFG, ORDER_BUILD, unit.get(), 40, 8); },
         {{33, "28000000"}, {37, "06000000"}, {41, u}, {45, "08"}}},
        {"remove",
         OM_REMOVE,
         47,
         [&] { orders.sendRemove(OM_REMOVE, ORDER_BUILD, unit.get(), 1, 12); },
         {{33, "06000000"}, {37, u}, {41, "0c000000"}, {45, "0101"}}},
        {"wall split",
         OM_WALLSPLIT,
         49,
         [&] { orders.sendWallSplit(OM_WALLSPLIT, ORDER_WALLSPLIT, unit.get(), 5, 42, 9); },
         {{33, "2a000000"}, {37, "1a000000"}, {41, u}, {45, "00000000"}}},
        {"resign", OM_RESIGN, 38, [&] { orders.sendResign(3, 1); }, {{33, "03000000"}, {37, "01"}}},
        {"totals",
         OM_SEND_MY_UN_TOTAL,
         46,
         [&] { orders.sendMyUnitTotal(&report); },
         {{33, "07000000"}, {37, "0000003f"}, {41, "efbeadde"}, {45, "01"}}},
        {"frame time",
         OM_SEND_MY_FRAME_TIME,
         42,
         [&] { orders.sendMyFrameTime(5, 6); },
         {{33, "05000000"}, {37, "06000000"}, {41, "01"}}},
        {"path",
         OM_PATH_FOUND,
         85,
         [&] { orders.sendPathFound(path); },
         {{33, "09000000"},
          {37, std::string(kA) + kB},
          {61, "03000000"},
          {65, "04000000"},
          {69, "05000600"},
          {77, "81"},
          {81, "04030201"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set again for each case, because both the send and the nextSequence check at the end of
        // the loop use up a number.
        orders.setSequence(0x1234);
        c.send();
        // Starting from zeros makes the fixture complete: a byte that no field names must be zero,
        // so a stray value in a gap or an unused argument that leaks into the message fails the
        // comparison.
        std::vector<uint8_t> expected(size_t(c.length), 0);
        auto put = [&](int at, const std::string& hex) {
            const std::vector<uint8_t> b = hexBytes(hex);
            std::copy(b.begin(), b.end(), expected.begin() + at);
        };
        // Type 4, length, sequence 0x1234, frame 5 (alone), sender 1, kind.
        put(0, "04000000");
        // One byte is enough for the length, since the longest message is 103 bytes. Byte 13 stays
        // zero.
        expected[12] = uint8_t(c.length);
        put(14, "3412");
        // The frame takes eight bytes, 16 to 23. Outside a network game it is the frame of
        // sending, here 5; in a network game the message comes due six frames later.
        put(16, "0500000000000000");
        put(24, "01000000");
        expected[32] = c.kind;
        for (const Field& f : c.fields)
            put(f.at, f.hex);
        EXPECT_EQ(hexOf(takeSent()), hexOf(expected));
        // The second take must find nothing, which shows that one send queues exactly one message.
        EXPECT_TRUE(takeSent().empty());
        EXPECT_EQ(orders.nextSequence(), 0x1235);
    }
}

TEST_F(multOrder, KindNamesAndLengths) {
    EXPECT_STREQ(MultOrder::getKindName(0), "MAKEOBJECT");
    EXPECT_STREQ(MultOrder::getKindName(20), "ORDER_REPAIT_BUILDING");
    EXPECT_STREQ(MultOrder::getKindName(30), "PATH_FOUND");
    // The kinds run from 0 to 30, so -1 and 31 are the first numbers outside at either end, and
    // 255 is the largest a kind byte can hold.
    for (int kind : {-1, 31, 255})
        EXPECT_EQ(MultOrder::getKindName(kind), nullptr) << kind;
    // No message outgrows what the networking library carries whole.
    for (int kind = 0; kind < OM_KIND_COUNT; ++kind)
        EXPECT_LE(MultOrder::getKindLength(kind), 103) << kind;
}

TEST_F(multOrder, TheSequenceWrapsInSixteenBits) {
    orders.setSequence(32767);
    // nextSequence hands out the current number and then advances. After 32767 the following one
    // is -32768, since the message has just two bytes for it.
    EXPECT_EQ(orders.nextSequence(), 32767);
    EXPECT_EQ(orders.nextSequence(), -32768);
    orders.resetSequence();
    orders.sendUnitOrder(OM_OF, ORDER_STOP, unit.get(), 0);
    // Byte 14 is the low byte of the sequence. After a reset the first message carries 0, and the
    // number waiting next is 1.
    EXPECT_EQ(takeSent()[14], 0);
    EXPECT_EQ(orders.nextSequence(), 1);
}

TEST_F(multOrder, SendGuards) {
    // A layout refuses the kinds it does not serve.
    orders.sendUnitOrder(OM_SENDMOVE, ORDER_STOP, unit.get(), 0);
    // Each send function writes one fixed layout. An OM_SENDATTACK_NME message is 91 bytes long
    // with a target handle at its end, while sendAttack writes 79 bytes without one, so the call
    // must queue nothing.
    orders.sendAttack(OM_SENDATTACK_NME, ORDER_ATTACK, unit.get(), 0, A, B, C);
    EXPECT_TRUE(takeSent().empty());

    // Sending disabled (a replay plays) holds back only the route reports and frame times.
    orders.setSendingDisabled(true);
    orders.sendPathFound(pathFoundReport());
    orders.sendMyFrameTime(1, 2);
    EXPECT_TRUE(takeSent().empty());
    // A player's order still goes out while sending is disabled. This switch is thus a different
    // one from setReplaying, which holds orders back as well.
    orders.sendUnitOrder(OM_OF, ORDER_STOP, unit.get(), 0);
    EXPECT_EQ(takeSent().size(), 43u);
    // Switched back because the setting would otherwise go on holding back route reports and frame
    // times.
    orders.setSendingDisabled(false);

    // A second attack on the target the unit already attacks is not sent without flags.
    orderPacket attacking(ORDER_ATTACK_NME, kTarget);
    // The attack is put on the unit's list directly, so the guard has a running order to compare
    // with while the message queue stays empty.
    unit->orders.add(attacking, 0);
    orders.sendAttackEnemy(OM_SENDATTACK_NME, ORDER_ATTACK_NME, unit.get(), 0, 0, A, B, 0, kTarget);
    EXPECT_TRUE(takeSent().empty());
    // With flags set the same attack goes out even though the unit is already carrying it out,
    // because flags can ask for more than a repeat of the order.
    orders.sendAttackEnemy(OM_SENDATTACK_NME, ORDER_ATTACK_NME, unit.get(), 0x20, 0, A, B, 0,
                           kTarget);
    EXPECT_EQ(takeSent().size(), 91u);
    // Handle 55 is not the target under attack, so this one needs no flags. Nothing is filed under
    // 55: sending does not require the target to exist.
    orders.sendAttackEnemy(OM_SENDATTACK_NME, ORDER_ATTACK_NME, unit.get(), 0, 0, A, B, 0, 55);
    EXPECT_EQ(takeSent().size(), 91u);
}

// The watcher sees each message as it is queued, byte for byte; a
// guarded send that sends nothing shows nothing.
std::vector<std::vector<uint8_t>> watched;

TEST_F(multOrder, AWatcherSeesEveryMessageAsItIsQueued) {
    // The watcher captures nothing and fills a list outside the test, so the list is emptied
    // before it is installed.
    watched.clear();
    MultOrder::watchSent(
        [](const uint8_t* bytes, int length) { watched.emplace_back(bytes, bytes + length); });
    orders.sendUnitOrder(OM_OF, ORDER_STOP, unit.get(), 0);
    orders.sendUnitOrder(OM_SENDMOVE, ORDER_STOP, unit.get(), 0);
    // The unit has no orders yet, so the guard against repeated attacks lets this through. Of the
    // three sends the middle one is refused for its kind, which leaves two messages for the
    // watcher.
    orders.sendAttackEnemy(OM_SENDATTACK_NME, ORDER_ATTACK_NME, unit.get(), 0, 0, A, B, 0, kTarget);
    const std::vector<uint8_t> first = takeSent();
    // The watcher is installed by a static call and would otherwise stay in place for the tests
    // that follow.
    MultOrder::watchSent(nullptr);
    // After the watcher is gone nothing more is shown.
    orders.sendUnitOrder(OM_OF, ORDER_STOP, unit.get(), 0);
    ASSERT_EQ(watched.size(), 2u);
    EXPECT_EQ(watched[0], first);
    EXPECT_EQ(watched[1], takeSent());
    EXPECT_EQ(watched[1].size(), 91u);
    EXPECT_EQ(takeSent().size(), 43u);
    EXPECT_TRUE(takeSent().empty());
}

// The handle lies at a different offset from kind to kind: 43 in a move, 39 in a unit order, 37 in
// a removal, 41 in a build or a setting. actingHandle must therefore go by the kind byte. Some
// cases act for the computer's unit, so an answer that is always the same cannot pass.
TEST_F(multOrder, AMessageNamesTheObjectItActsFor) {
    struct Case {
        const char* what;
        std::function<void()> send;
        // The handle expected back. Zero stands for a message that acts for no object, such as one
        // that makes a new object for a slot.
        int32_t handle;
    } cases[] = {
        {"a move",
         [&] {
             orders.sendMove(OM_SENDMOVE, ORDER_MOVE, unit.get(), 0, 0, A, B, C, 0, 0, 0, 0, 0);
         },
         kUnit},
        {"a unit order", [&] { orders.sendUnitOrder(OM_OF, ORDER_STOP, unit.get(), 0); }, kUnit},
        {"an attack on an enemy",
         [&] {
             orders.sendAttackEnemy(OM_SENDATTACK_NME, ORDER_ATTACK_NME, unit.get(), 0, 0, A, B, 0,
                                    kTarget);
         },
         kUnit},
        {"a build", [&] { orders.sendBuild(OM_BUILD, ORDER_BUILD, target.get(), 12); }, kTarget},
        {"a removal", [&] { orders.sendRemove(OM_REMOVE, ORDER_BUILD, target.get(), 1, 12); },
         kTarget},
        {"a setting", [&] { orders.sendOI(OM_OI, ORDER_GUARD, unit.get(), 3); }, kUnit},
        {"an object made for a slot", [&] { orders.sendMakeObject(OM_MAKEOBJECT, 1, 12, A); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.send();
        const std::vector<uint8_t> sent = takeSent();
        ASSERT_FALSE(sent.empty());
        // The earliest handle among these kinds starts at byte 37, in a removal, so the 36 bytes
        // used in the check below cannot contain one.
        EXPECT_EQ(MultOrder::actingHandle(sent.data(), int(sent.size())), c.handle);
        // Bytes cut before the handle name nothing.
        EXPECT_EQ(MultOrder::actingHandle(sent.data(), 36), 0);
    }
    // A null pointer is answered with 0 whatever length comes with it.
    EXPECT_EQ(MultOrder::actingHandle(nullptr, 100), 0);
}

// ---- carrying messages out ----------------------------------------------------------------------

// The carried-out watcher sees each message that acts, with its sender; one the checks drop is
// not shown.
std::vector<std::pair<int32_t, int32_t>> carried;

TEST_F(multOrder, AWatcherSeesWhatIsCarriedOutWithItsSender) {
    toFrame(6);
    carried.clear();
    MultOrder::watchCarriedOut([](const uint8_t* bytes, int length, int32_t sender) {
        carried.emplace_back(MultOrder::actingHandle(bytes, length), sender);
    });
    orders.sendUnitOrder(OM_OF, ORDER_STOP, unit.get(), 0);
    // A build key outside 1..70 is dropped by the checks.
    orders.sendBuild(OM_BUILD, ORDER_BUILD, target.get(), 99);
    // The computer's unit obeys a message from player 1, because outside a network game the local
    // machine sends the orders of its computer players as well.
    orders.sendUnitOrder(OM_OF, ORDER_STOP, target.get(), 0);
    // One call carries out everything that is due, in the order sent, so a single pass covers both
    // good messages and the dropped one between them.
    orders.processFrame();
    MultOrder::watchCarriedOut(nullptr);
    orders.sendUnitOrder(OM_OF, ORDER_STOP, unit.get(), 0);
    // This order is carried out too, but with the watcher gone it must add nothing to the list,
    // which stays at two entries.
    orders.processFrame();
    const int32_t sender = human->getPlayerNumber();
    const std::vector<std::pair<int32_t, int32_t>> expected = {{kUnit, sender}, {kTarget, sender}};
    EXPECT_EQ(carried, expected);
}

TEST_F(multOrder, AMessageSentDuringFrameNIsCarriedOutInFrameN) {
    toFrame(6);
    orders.sendUnitOrder(OM_OF, ORDER_STOP, unit.get(), 0);
    // The count is shared by the whole class and may already be above zero, so the test looks at
    // the difference.
    const int32_t before = MultOrder::getProcessedCount();
    orders.processFrame();
    ASSERT_NE(unit->orders.head, nullptr);
    EXPECT_EQ(unit->orders.head->packet.type, ORDER_STOP);
    EXPECT_EQ(MultOrder::getProcessedCount(), before + 1);
    // dispatch answers whether it found a message of that sender to handle. False here means
    // processFrame has already taken the one that was due.
    EXPECT_FALSE(orders.dispatch(1));
}

// A replay sends nothing of its own (the sequence and the builds in flight still move as if it
// did); a recorded message is carried out at the frame it is queued for, not before.
TEST_F(multOrder, AReplaySendsNothingAndCarriesOutRecordedMessagesAtTheirFrame) {
    toFrame(6);
    orders.sendUnitOrder(OM_OF, ORDER_STOP, unit.get(), 0);
    // Taking the message out keeps its bytes for the replay and also stops it from being carried
    // out as a live order.
    const std::vector<uint8_t> recorded = takeSent();
    ASSERT_EQ(recorded.size(), 43u);

    MultOrder::setReplaying(true);
    const int32_t sequence = orders.nextSequence();
    // The builds in flight are counted for the owner of the building, here the computer player,
    // and not for the player at this machine.
    const int32_t inFlight = MultOrder::getBuildsInFlight(computer->getPlayerNumber());
    orders.sendUnitOrder(OM_OF, ORDER_STOP, unit.get(), 0);
    orders.sendBuild(OM_BUILD, ORDER_BUILD, target.get(), 12);
    EXPECT_TRUE(takeSent().empty());
    // Reading the sequence uses up a number as well. If the first read gave 10, the two held-back
    // sends take 11 and 12, and this read gives 13.
    EXPECT_EQ(orders.nextSequence(), sequence + 3);
    EXPECT_EQ(MultOrder::getBuildsInFlight(computer->getPlayerNumber()), inFlight + 1);

    // Bytes that are not their kind's length are refused and queue nothing.
    std::vector<uint8_t> cut(recorded.begin(), recorded.begin() + 40);
    // A unit order must be 43 bytes long, so 40 bytes are refused before anything is queued.
    EXPECT_FALSE(MultOrder::queueRecorded(cut.data(), int(cut.size()), 8));
    std::vector<uint8_t> lying = recorded;
    // Here the 43 bytes are all present, but the length field in the message claims 47. The field,
    // the size passed in and the length of the kind must agree.
    lying[12] = 47;
    EXPECT_FALSE(MultOrder::queueRecorded(lying.data(), int(lying.size()), 8));
    EXPECT_EQ(networkSystem().getStore()->getTotal(), 0);

    // The frame passed in decides when the message is due: the bytes were recorded at frame 6, yet
    // at frame 6 nothing happens and at frame 8 the order is queued.
    ASSERT_TRUE(MultOrder::queueRecorded(recorded.data(), int(recorded.size()), 8));
    orders.processFrame();
    EXPECT_EQ(unit->orders.head, nullptr);
    toFrame(8);
    orders.processFrame();
    ASSERT_NE(unit->orders.head, nullptr);
    EXPECT_EQ(unit->orders.head->packet.type, ORDER_STOP);

    // Replaying is class-wide, so it is switched off again. The send that follows shows that
    // messages reach the queue once more.
    MultOrder::setReplaying(false);
    orders.sendUnitOrder(OM_OF, ORDER_STOP, unit.get(), 0);
    EXPECT_EQ(takeSent().size(), 43u);
}

TEST_F(multOrder, EachOrderKindQueuesItsPacket) {
    struct Case {
        const char* what;
        std::function<void()> send;
        orderPacket expected;
        // Whether the unit's tracked handle is cleared; the order's add flags made it one-shot.
        bool clearsTracked;
        bool oneShot;
    };
    // Builds the expected packet from the order type and the payload words that differ from a new
    // packet. A position takes three words and an integer one: after positions at 0 and 3, the
    // next free word is 6.
    auto packet = [](int32_t type, std::function<void(orderPacket&)> fill) {
        orderPacket p(type);
        fill(p);
        return p;
    };
    const std::vector<Case> cases = {
        {"move",
         [&] {
             orders.sendMove(OM_SENDMOVE, ORDER_MOVE, unit.get(), 0, 0, A, B, C, 22, 33, 0, 44, 55);
         },
         packet(ORDER_MOVE,
                [](orderPacket& p) {
                    // The last three words take the late arguments in reverse order: 55 at word 6,
                    // 44 at 7 and 22 at 8. The third position C and the 33 travel in the message
                    // but do not reach the packet.
                    p.setPositionAt(0, A);
                    p.setPositionAt(3, B);
                    p.setInt(6, 55);
                    p.setInt(7, 44);
                    p.setInt(8, 22);
                }),
         true, false},
        {"unload",
         [&] {
             orders.sendMove(OM_UNLOAD, ORDER_UNLOAD, unit.get(), 0, 3, A, B, C, 22, 33, 0, 44, 55);
         },
         packet(ORDER_UNLOAD,
                [](orderPacket& p) {
                    // The same message layout fills the packet differently for an unload: the
                    // value 3 goes into the packet's own value, 44 moves to word 8, and words 6
                    // and 7 are left as they were. A change to the move's mapping must not be
                    // applied to both.
                    p.setPositionAt(0, A);
                    p.setPositionAt(3, B);
                    p.setInt(8, 44);
                    p.value = 3;
                }),
         false, false},
        {"attack", [&] { orders.sendAttack(OM_SENDATTACK, ORDER_ATTACK, unit.get(), 0, A, B, C); },
         packet(ORDER_ATTACK,
                [](orderPacket& p) {
                    p.setPositionAt(0, A);
                    p.setPositionAt(3, B);
                }),
         true, false},
        {"attack enemy",
         [&] {
             orders.sendAttackEnemy(OM_SENDATTACK_NME, ORDER_ATTACK_NME, unit.get(), 0x20, 9, A, B,
                                    0, kTarget);
         },
         packet(ORDER_ATTACK_NME,
                [](orderPacket& p) {
                    // The target handle takes word 0 here, so the two positions start at words 1
                    // and 4 instead of 0 and 3. The 9 that was sent appears nowhere in the packet.
                    p.setInt(0, kTarget);
                    p.setPositionAt(1, A);
                    p.setPositionAt(4, B);
                }),
         true, false},
        {"target",
         [&] { orders.sendTargetOrder(OM_CAPTURE, ORDER_CAPTURE, unit.get(), 0, target.get()); },
         packet(ORDER_CAPTURE, [](orderPacket& p) { p.setInt(0, kTarget); }), true, false},
        {"position",
         [&] { orders.sendPositionOrder(OM_SENDINFECT, ORDER_INFECT, unit.get(), 0, kTarget, C); },
         packet(ORDER_INFECT,
                [](orderPacket& p) {
                    p.setInt(0, kTarget);
                    p.setPositionAt(1, C);
                }),
         true, false},
        {"bridge",
         [&] {
             orders.sendRepairBridge(OM_ORDER_REPAIR_BRIDGE, ORDER_REPAIR_BRIDGE, unit.get(), 0,
                                     kTarget, C, 4);
         },
         packet(ORDER_REPAIR_BRIDGE,
                [](orderPacket& p) {
                    p.setInt(0, kTarget);
                    p.setPositionAt(1, C);
                    // The position at word 1 takes words 1 to 3, so the extra integer of the
                    // message goes to word 4.
                    p.setInt(4, 4);
                }),
         true, false},
        {"rally", [&] { orders.sendSetRally(OM_SETRALLY, ORDER_SETRALLY, unit.get(), 0, B); },
         packet(ORDER_SETRALLY, [](orderPacket& p) { p.setPositionAt(0, B); }), true, false},
        {"unit", [&] { orders.sendUnitOrder(OM_O, ORDER_SELL, unit.get(), 0); },
         orderPacket(ORDER_SELL), false, false},
        {"oi (flags forced to immediate)",
         [&] { orders.sendOI(OM_OI, ORDER_SETAGGRLEVEL, unit.get(), 2); },
         packet(ORDER_SETAGGRLEVEL, [](orderPacket& p) { p.setInt(0, 2); }), false, true},
        {"build fg", [&] { orders.sendBuildFG(OM_BUILDFG, ORDER_BUILD, unit.get(), 40, 0); },
         packet(ORDER_BUILD, [](orderPacket& p) { p.value = 40; }), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty list. An order left by the previous case would break the
        // count of one and could stand at the head, which is the order compared below.
        unit->orders.clear();
        // A recognisable non-zero value: afterwards it is either 0, because the new order ended
        // the tracking, or still 77. Moves, attacks and target orders clear it; the unload, the
        // plain unit order, the setting and the foreground build leave it alone.
        unit->trackedHandle = 77;
        c.send();
        orders.processFrame();
        ASSERT_EQ(unit->orders.count, 1);
        const order* o = unit->orders.head;
        EXPECT_EQ(o->packet.type, c.expected.type);
        EXPECT_EQ(o->packet.value, c.expected.value);
        for (int w = 0; w < 9; ++w)
            EXPECT_EQ(o->packet.payload[w], c.expected.payload[w]) << "word " << w;
        EXPECT_EQ(unit->trackedHandle, c.clearsTracked ? 0 : 77);
        // The setting is sent without flags of its own, yet arrives with kSilent set. The other
        // kinds must come through without it, even the attack sent with flags 0x20.
        EXPECT_EQ((o->flags & order::kSilent) != 0, c.oneShot);
    }
}

TEST_F(multOrder, AComputerUnitKeepsWhatItTracks) {
    target->trackedHandle = 77;
    // The same message clears the tracked handle when the unit belongs to the human, as the move
    // case of the table above shows. The owner makes the difference, not the order.
    orders.sendMove(OM_SENDMOVE, ORDER_MOVE, target.get(), 0, 0, A, B, C, 0, 0, 0, 0, 0);
    orders.processFrame();
    EXPECT_EQ(target->orders.count, 1);
    EXPECT_EQ(target->trackedHandle, 77);
}

TEST_F(multOrder, StaleHandlesAreDropped) {
    orders.sendUnitOrder(OM_OF, ORDER_STOP, unit.get(), 0);
    orders.sendBuildFG(OM_BUILDFG, ORDER_BUILD, unit.get(), 40, 0);
    // Read after the sends and before they are carried out, so a change can come from carrying
    // them out and from nothing else.
    const int32_t allowance = human->getAllowance(40);
    // The messages are already queued when the unit goes. They hold its handle and not a pointer,
    // so carrying them out has to look the unit up and cope with finding none.
    unit.reset();
    orders.processFrame();
    // A builder destroyed before its BUILDFG changes no books either.
    EXPECT_EQ(human->getAllowance(40), allowance);
    EXPECT_EQ(human->getPendingObjects(), 0);
    // Dropped messages are still taken out of the queue, so they cannot come up again in a later
    // frame.
    EXPECT_TRUE(takeSent().empty());
}

// ---- the build books ----------------------------------------------------------------------------

TEST_F(multOrder, BuildsReserveAndRemovalsGiveBackWhenCarriedOut) {
    testUnit factory(33, human);
    ASSERT_TRUE(jxtest::fileUnderHandle(factory, 110));
    // The books are compared with the starting allowance, so the test does not depend on how many
    // of the type a player may have.
    const int32_t base = human->getAllowance(12);

    // The steps build on one another. Each expectation is the state after that step: the builds
    // queued, the change in allowance since the start, and the pending objects. A build moves one
    // from allowance to pending, and a removal moves it back.
    struct Step {
        const char* what;
        std::function<void()> act;
        int queued;
        int allowance;
        int pending;
    };
    const std::vector<Step> steps = {
        {"build", [&] { orders.sendBuild(OM_BUILD, ORDER_BUILD, &factory, 12); }, 1, -1, 1},
        {"another", [&] { orders.sendBuild(OM_BUILD, ORDER_BUILD, &factory, 12); }, 2, -2, 2},
        {"remove", [&] { orders.sendRemove(OM_REMOVE, ORDER_BUILD, &factory, 1, 12); }, 1, -1, 1},
        {"remove a type not queued",
         [&] { orders.sendRemove(OM_REMOVE, ORDER_BUILD, &factory, 1, 13); }, 1, -1, 1},
        {"infected: nothing",
         [&] {
             // The factory stays infected from here on, so this has to be the last step. The build
             // is dropped before it reaches the list or the books, and the numbers stay as the
             // step before left them.
             factory.infected = true;
             orders.sendBuild(OM_BUILD, ORDER_BUILD, &factory, 12);
         },
         1, -1, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        orders.processFrame();
        EXPECT_EQ(factory.orders.countOrders(ORDER_BUILD, 12), s.queued);
        EXPECT_EQ(human->getAllowance(12), base + s.allowance);
        EXPECT_EQ(human->getPendingObjects(), s.pending);
    }
    factory.orders.clear();
}

TEST_F(multOrder, ABuildMoveTakesOneOfItsTypeIntoPending) {
    const int32_t base = human->getAllowance(40);
    // The flag 0x80 makes this a build move, and the value 40 is then the type being built. The
    // owner's allowance for type 40 falls by one and the pending count rises by one.
    orders.sendMove(OM_SENDMOVE, ORDER_MOVE, unit.get(), 0x80, 40, A, B, C, 0, 0, 0, 0, 0);
    orders.processFrame();
    EXPECT_EQ(human->getAllowance(40), base - 1);
    EXPECT_EQ(human->getPendingObjects(), 1);
}

TEST_F(multOrder, EachResearchBuildingQueuesItsOwnResearchAndRemoveCancelsIt) {
    // The casts give null if the player's factory makes another class for these types, and the
    // assertion below then stops the test before a building is used.
    auto* facility = dynamic_cast<researchf*>(human->makeObject(47, A, 0, 1, 1, 1));
    auto* centre = dynamic_cast<techCentre*>(human->makeObject(37, B, 0, 1, 1, 1));
    commandObj* refinery = human->makeObject(48, C, 0, 1, 1, 1);
    ASSERT_TRUE(facility && centre && refinery);
    // Each building is tried with keys of its own and with keys of its neighbour. The facility
    // takes 179 and 181 but not 172 or 182, the tech centre takes 170 and 172 but not 169 or 179,
    // and the refinery does not take 179.
    struct Case {
        commandObj* building;
        int32_t key;
        bool queued;
    } cases[] = {
        {facility, 179, true},  {facility, 172, false}, {facility, 182, false},
        {centre, 172, true},    {centre, 179, false},   {centre, 170, true},
        {refinery, 179, false}, {centre, 169, false},   {facility, 181, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.building->objType) + " " + std::to_string(c.key));
        // The same building comes up in several cases and keeps its orders between them, so only
        // the change in the count is compared.
        const int before = c.building->orders.countOrders(ORDER_RESEARCH, c.key);
        orders.sendBuild(OM_BUILD, ORDER_RESEARCH, c.building, c.key);
        orders.processFrame();
        EXPECT_EQ(c.building->orders.countOrders(ORDER_RESEARCH, c.key),
                  before + (c.queued ? 1 : 0));
    }
    // The facility's levels are counted by the owner's books; the technologies are not.
    EXPECT_EQ(human->getQueuedResearch(179), 1);
    EXPECT_EQ(human->getQueuedResearch(181), 1);

    // A facility running its only order of the research cancels it; the queued order goes, the
    // count with it.
    facility->currentResearch = 179;
    orders.sendRemove(OM_REMOVE, ORDER_RESEARCH, facility, 1, 179);
    orders.processFrame();
    EXPECT_EQ(facility->currentResearch, researchf::kNoResearch);
    EXPECT_EQ(facility->orders.countOrders(ORDER_RESEARCH, 179), 0);
    EXPECT_EQ(human->getQueuedResearch(179), 0);
    // A tech centre always cancels the research it runs.
    centre->currentResearch = 172;
    orders.sendRemove(OM_REMOVE, ORDER_RESEARCH, centre, 1, 172);
    orders.processFrame();
    EXPECT_EQ(centre->currentResearch, researchf::kNoResearch);
    EXPECT_EQ(centre->orders.countOrders(ORDER_RESEARCH, 172), 0);
    // The removal names one key, so the other research waiting at the tech centre stays queued.
    EXPECT_EQ(centre->orders.countOrders(ORDER_RESEARCH, 170), 1);
    // The buildings came from makeObject and are not on a live-object list, and no fixture member
    // owns them, so they are deleted here.
    jxtest::deleteUnlistedObjects();
}

TEST_F(multOrder, AFacilityTakesNoResearchThatWouldPassTheThirdLevel) {
    auto* facility = dynamic_cast<researchf*>(human->makeObject(47, A, 0, 1, 1, 1));
    ASSERT_NE(facility, nullptr);
    // A starting level of 1 leaves room for two more. Starting from 0, all three orders would be
    // accepted and the limit would not be reached.
    human->setResearchLevel(1, 1);
    // The three orders are sent before one of them is carried out. The check therefore has to
    // count the orders queued earlier in the same processFrame, not just the level already
    // reached.
    for (int i = 0; i < 3; ++i)
        orders.sendBuild(OM_BUILD, ORDER_RESEARCH, facility, researchf::kUnitArmour);
    orders.processFrame();
    // Level 1 and two queued reach 3: the third order is dropped.
    EXPECT_EQ(facility->orders.countOrders(ORDER_RESEARCH, researchf::kUnitArmour), 2);
    EXPECT_EQ(human->getQueuedResearch(researchf::kUnitArmour), 2);
    jxtest::deleteUnlistedObjects();
}

// ---- the direct kinds ---------------------------------------------------------------------------

TEST_F(multOrder, MakeObjectMakesForTheSlotOrGivesTheReservationBack) {
    struct Case {
        const char* what;
        int32_t type;
        bool refuse;
        // The two numbers expected afterwards, starting from an allowance of 0 and one pending
        // object. A made object leaves them at 0 and 1, since the pending one is settled
        // elsewhere; a refused one turns them into 1 and 0.
        int allowance;
        int pending;
    };
    const Case cases[] = {
        {"made", 36, false, 0, 1},
        {"a command type that cannot be made", 36, true, 1, 0},
        // A pickup or mission object is made without an answer: nothing to give back.
        {"a pickup", 150, false, 0, 1},
    };
    // The live-object list owns what is made, the pickup too.
    theObjectHandler = new jxCObjectHandler();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case's object gives its allowance back as it goes: before the counts are set.
        jxtest::deletePlayersObjects();
        // Changing by the negated current value brings the allowance to exactly 0, whatever the
        // previous case left. The line below brings the pending count to 1 in the same way, as if
        // one object had been reserved.
        computer->changeAllowance(c.type, -computer->getAllowance(c.type));
        computer->changePendingObjects(1 - computer->getPendingObjects());
        // Cleared so that a handle set by an earlier case cannot pass for one set by this message.
        computer->setCommandCentreHandle(0);
        // A refused make: the player's factory answers null for the time of the message.
        jxtest::refusingFactory refusing;
        playerImplementation* own = computer->getImplementation();
        if (c.refuse)
            computer->setImplementation(&refusing);
        orders.sendMakeObject(OM_MAKEOBJECT, 2, c.type, B);
        orders.processFrame();
        // The player's own factory goes back before the refusing one, a local of this loop pass,
        // is destroyed. Otherwise the player would be left pointing at it.
        computer->setImplementation(own);
        // The slot's player makes it through its factory, at the message's position: one object
        // of the type's class.
        const std::vector<game_object*> made = jxtest::playersObjects();
        if (c.refuse)
            EXPECT_EQ(refusing.asked, std::vector<int32_t>{c.type});
        EXPECT_EQ(made.size(), c.refuse ? 0u : 1u);
        // Guards the index. A wrong number of objects has already failed above, and an empty list
        // must not be read.
        if (made.size() == 1) {
            EXPECT_EQ(made[0]->owner, computer);
            EXPECT_EQ(made[0]->objType, c.type);
            EXPECT_EQ(made[0]->position.x, 4.0f);
            EXPECT_EQ(made[0]->position.z, 6.0f);
            EXPECT_TRUE(c.type == 150 ? dynamic_cast<powerup*>(made[0]) != nullptr
                                      : dynamic_cast<commandCentre*>(made[0]) != nullptr);
        }
        EXPECT_EQ(computer->getAllowance(c.type), c.allowance);
        EXPECT_EQ(computer->getPendingObjects(), c.pending);
        // A made Command Centre becomes the player's.
        EXPECT_EQ(computer->getCommandCentreHandle() != 0, c.type == 36 && !c.refuse);
        // The record keeps bytes 32..49 of the last one; the header part stays zero.
        const uint8_t* record = MultOrder::getLastMakeObjectRecord();
        // The record uses the offsets of the whole message: the kind at 32, the slot at 33 and the
        // type at 34.
        EXPECT_EQ(record[32], OM_MAKEOBJECT);
        EXPECT_EQ(record[33], 2);
        int32_t type = 0;
        // Copied byte by byte because offset 34 is not aligned for a four-byte integer.
        std::memcpy(&type, record + 34, 4);
        EXPECT_EQ(type, c.type);
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(record[i], 0) << i;
    }
    // What was made goes before its owner.
    delete theObjectHandler;
    // The pointer is global, so it must not go on pointing at the deleted handler.
    theObjectHandler = nullptr;
}

TEST_F(multOrder, ResignKillsThePlayersOfTheColour) {
    // The live list walked by the resign holds a unit of each player.
    theObjectHandler = new jxCObjectHandler();
    // Created with new and handed to the live-object list, which deletes them together with itself
    // at the end of the test.
    auto* computerUnit = new testUnit(12, computer);
    auto* humanUnit = new testUnit(12, human);
    theObjectHandler->addLast(computerUnit);
    theObjectHandler->addLast(humanUnit);
    orders.sendResign(2, 0);
    orders.processFrame();
    // The resign only marks the unit as killed. It stays on the list and in memory, which is why
    // its flags can still be read after processFrame.
    EXPECT_NE(computerUnit->flags & game_object::kKilledFlag, 0u);
    EXPECT_EQ(humanUnit->flags & game_object::kKilledFlag, 0u);
    EXPECT_TRUE(computer->hasResigned());
    EXPECT_FALSE(human->hasResigned());
    // A colour no player has changes nothing.
    orders.sendResign(6, 1);
    orders.processFrame();
    EXPECT_EQ(humanUnit->flags & game_object::kKilledFlag, 0u);
    EXPECT_FALSE(human->hasResigned());
    delete theObjectHandler;
    theObjectHandler = nullptr;
}

TEST_F(multOrder, ReportsAndRouteAgreement) {
    syncReport report;
    report.handleCount = 12;
    report.randomDraw = 0.25f;
    report.worldCrc = 0xABCDu;
    orders.sendMyUnitTotal(&report);
    orders.processFrame();
    // The report is stored under the sender's number, so player 1 is at index 1. The route reports
    // further down start at index 0 instead.
    EXPECT_EQ(obj_index_list::syncReports[1].handleCount, 12);
    EXPECT_EQ(obj_index_list::syncReports[1].randomDraw, 0.25f);
    EXPECT_EQ(obj_index_list::syncReports[1].worldCrc, 0xABCDu);

    // A route request the worker has finished, and a report about it.
    ASSERT_TRUE(attributeMap::routeManager.initMap(64, 0x1));
    // start answers false when the worker has come up, hence the inverted assertion. It has to run
    // before the request is made, because the worker is what finishes it.
    ASSERT_FALSE(waysmith::start());
    std::unique_ptr<apath> request(new apath(objpos(1.5f, 2, 3.5f), objpos(7.5f, 8, 9.5f),
                                             0x80000002, rfCVehicle(), 3, -1, false, 0, true));
    // The worker finishes the request on its own thread, so the test polls the done bit. The
    // number of rounds is limited, so a worker that hangs fails the assertion below instead of
    // stopping the whole run.
    for (int i = 0; i < 20000 && !(request->status.load() & apath::kDone); ++i)
        sys::sleep(1);
    ASSERT_TRUE(request->status.load() & apath::kDone);
    pathFoundReport found;
    // The report repeats the request's own number, end points, frame and parameters, so that it
    // describes this request. The done frame, the state bits and the route checksum are what the
    // machine reports about its result.
    found.request = request->requestNumber;
    found.start[0] = 1.5f, found.start[1] = 2, found.start[2] = 3.5f;
    found.destination[0] = 7.5f, found.destination[1] = 8, found.destination[2] = 9.5f;
    found.requestFrame = int32_t(request->frameRequested);
    found.doneFrame = 5;
    found.parameters[0] = 3;
    found.parameters[1] = -1;
    found.stateBits = 1;
    found.routeCrc = 0xCAFEu;
    orders.sendPathFound(found);
    orders.processFrame();
    // Player 1's report goes into entry 0 of the request, one below the sender's number.
    EXPECT_EQ(request->reports[0].frame, 5);
    EXPECT_EQ(request->reports[0].status, 1);
    EXPECT_EQ(request->reports[0].crc, 0xCAFEu);

    // Reports come only from the players' machines 1..8.
    request->reports[0] = apath::report();
    orders.sendPathFound(found);
    const std::vector<uint8_t> sentReport = takeSent();
    for (int32_t sender : {0, 9, -1}) {
        SCOPED_TRACE(sender);
        // A new copy for each sender, with the four bytes at 24 overwritten. The values 0 and 9
        // lie just outside the allowed range at either end.
        std::vector<uint8_t> m = sentReport;
        std::memcpy(m.data() + 24, &sender, 4);
        inject(m);
        // The message is due and gets taken, so dispatch answers true even though the report
        // inside it is refused.
        EXPECT_TRUE(orders.dispatch(sender));
        // A frame of -1 marks an entry without a report. Every entry is checked, so a bad sender
        // number that ended up in some other slot would show as well.
        for (const apath::report& r : request->reports)
            EXPECT_EQ(r.frame, -1);
    }
    waysmith::exit();
}

// ---- hostile messages ---------------------------------------------------------------------------

TEST_F(multOrder, HostileMessagesAreDroppedAndChangeNothing) {
    // Each case starts from a good message of the kind and spoils it.
    auto sent = [&](std::function<void()> send) {
        send();
        return takeSent();
    };
    // Works on its own copy of the message, so the good one can be used again for the next case,
    // and calls can be nested to spoil two fields at once.
    auto at32 = [](std::vector<uint8_t> m, int at, int32_t v) {
        std::memcpy(m.data() + at, &v, 4);
        return m;
    };
    // A NaN compares false with everything, so a plain range check written as two comparisons
    // could let it through. The cases put it into the second coordinate of a move and the last one
    // of a make, not into the first.
    auto nanAt = [](std::vector<uint8_t> m, int at) {
        const float v = std::numeric_limits<float>::quiet_NaN();
        std::memcpy(m.data() + at, &v, 4);
        return m;
    };
    const std::vector<uint8_t> move = sent([&] {
        orders.sendMove(OM_SENDMOVE, ORDER_MOVE, unit.get(), 0, 0, A, B, C, 0, 0, 0, 0, 0);
    });
    const std::vector<uint8_t> make = sent([&] { orders.sendMakeObject(OM_MAKEOBJECT, 2, 36, A); });
    const std::vector<uint8_t> oi =
        sent([&] { orders.sendOI(OM_OI, ORDER_SWITCH_WEAPON, unit.get(), 0); });
    const std::vector<uint8_t> build =
        sent([&] { orders.sendBuild(OM_BUILD, ORDER_BUILD, unit.get(), 12); });
    std::vector<uint8_t> shortMove(move.begin(), move.end() - 1);
    // The length field is lowered to 102 together with the bytes, so the message agrees with
    // itself. It can be refused only because a move has to be 103 bytes long.
    shortMove[12] = uint8_t(shortMove.size());
    std::vector<uint8_t> lyingLength = move;
    // The opposite case: all 103 bytes are there, but the field claims 90.
    lyingLength[12] = 90;
    std::vector<uint8_t> slot9 = make;
    slot9[33] = 9;
    std::vector<uint8_t> refundSlot9 = build;
    // Byte 45 of a build names the player whose books change. It would index a player, so 9 must
    // be refused before it is used.
    refundSlot9[45] = 9;

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"short", shortMove},
        {"length field differs", lyingLength},
        {"wrong order type", at32(move, 39, ORDER_ATTACK)},
        {"make in slot 9", slot9},
        {"make type -5", at32(make, 34, -5)},
        {"make type 169", at32(make, 34, 169)},
        {"weapon 7", at32(oi, 33, 7)},
        {"build key 71", at32(build, 33, 71)},
        {"research key not a research type", at32(at32(build, 37, ORDER_RESEARCH), 33, 12)},
        {"refund slot 9", refundSlot9},
        {"NaN position", nanAt(move, 51)},
        {"NaN make position", nanAt(make, 46)},
        {"build move of type 200", at32(move, 35, 200)},
    };
    const int32_t allowance = human->getAllowance(12);
    // No message may make anything: every player's factory keeps what it is asked for.
    const jxtest::refusingFactory& humans = jxtest::refuseMakes(*human);
    const jxtest::refusingFactory& computers = jxtest::refuseMakes(*computer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t before = MultOrder::getProcessedCount();
        inject(c.bytes);
        orders.processFrame();
        // A dropped message still counts as processed and leaves the queue, so a bad one cannot
        // hold up those behind it.
        EXPECT_EQ(MultOrder::getProcessedCount(), before + 1);
        EXPECT_EQ(unit->orders.count, 0);
        EXPECT_TRUE(humans.asked.empty());
        EXPECT_TRUE(computers.asked.empty());
        EXPECT_EQ(human->getAllowance(12), allowance);
        EXPECT_EQ(human->getPendingObjects(), 0);
    }
    // The good ones pass.
    inject(move);
    orders.processFrame();
    // The unspoiled move is carried out, so the cases made from it were dropped for the change
    // made to them and not for something in the fixture.
    EXPECT_EQ(unit->orders.count, 1);
}

TEST_F(multOrder, ForeignKindsAreOnlyCounted) {
    // A message built by hand, since there is no send function used here for these kinds: type 4,
    // length 40, frame 5 and sender 1, with the rest zero. The frame matches the clock, so the
    // message is due at once.
    std::vector<uint8_t> m(40, 0);
    m[0] = 4;
    m[12] = 40;
    m[16] = 5;
    m[24] = 1;
    // The first is a named kind for which nothing has to happen here; 31 is the first number past
    // the last kind, and 200 lies far beyond.
    for (uint8_t kind : {uint8_t(OM_NEW_FRAME_TIME), uint8_t(31), uint8_t(200)}) {
        m[32] = kind;
        const int32_t before = MultOrder::getProcessedCount();
        inject(m);
        orders.processFrame();
        EXPECT_EQ(MultOrder::getProcessedCount(), before + 1) << int(kind);
    }
    EXPECT_EQ(unit->orders.count, 0);
}

// ---- saved form ---------------------------------------------------------------------------------

TEST_F(multOrder, TheClassWideStateComesBackFromAnArchive) {
    // Carried out first so that the record of the last made object holds something to save.
    orders.sendMakeObject(OM_MAKEOBJECT, 1, 36, C);
    orders.processFrame();
    orders.setSequence(4321);
    orders.setSendingDisabled(true);
    const int32_t processed = MultOrder::getProcessedCount();
    // A copy is needed because the getter points into storage of the class, which the reset below
    // changes.
    std::vector<uint8_t> record(MultOrder::getLastMakeObjectRecord(),
                                MultOrder::getLastMakeObjectRecord() + MultOrder::kRecordSize);

    poCArchive out;
    out.openMemory();
    orders.serialize(out, false);
    ASSERT_TRUE(out.close());
    // Wiped between saving and loading, so the values checked at the end can have come only from
    // the archive.
    MultOrder::resetAll();

    poCArchive in;
    ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    orders.serialize(in, true);
    ASSERT_TRUE(in.close()) << in.getError();
    EXPECT_EQ(MultOrder::getProcessedCount(), processed);
    EXPECT_EQ(orders.nextSequence(), 4321);
    EXPECT_TRUE(MultOrder::isSendingDisabled());
    EXPECT_EQ(std::vector<uint8_t>(MultOrder::getLastMakeObjectRecord(),
                                   MultOrder::getLastMakeObjectRecord() + MultOrder::kRecordSize),
              record);
}

} // namespace

// ---- network games ------------------------------------------------------------------------------

namespace {

bool hostOn(netCSystem& s) {
    return jxtest::hostLoopbackSession(s, "orders");
}

bool joinOn(netCSystem& s) {
    return jxtest::joinLoopbackSession(s, "Client");
}

// The machine's network system in a session of its own on the loopback; player 5 stands for a
// human on another machine.
class networkedOrders : public multOrder {
  protected:
    void SetUp() override {
        // The base fixture comes first and is taken down last, so the players and units exist for
        // as long as the network systems do.
        multOrder::SetUp();
        // The networking configuration is global. It is kept here before the loopback one replaces
        // it, and TearDown puts it back once both systems are closed.
        saved = npGetConfig();
        npSetConfig(nptest::loopbackConfig());
        remote = jxtest::playingPlayerAt(5, 1);
    }
    void TearDown() override {
        other.destroy();
        networkSystem().destroy();
        npSetConfig(saved);
        multOrder::TearDown();
    }

    npConfig saved;
    // A second network system in the same process. It plays the other machine in the tests where
    // this machine joins as a client.
    netCSystem other;
    player* remote = nullptr;
};

TEST_F(networkedOrders, OrdersWaitSixFramesAndActOnlyForTheirSendersPlayers) {
    ASSERT_TRUE(hostOn(networkSystem()));
    ASSERT_TRUE(networkSystem().amIHost());
    testUnit remoteUnit(12, remote);
    ASSERT_TRUE(jxtest::fileUnderHandle(remoteUnit, 120));

    // The host's own order: due six frames on, carried out in the first frame that reaches it.
    orders.sendUnitOrder(OM_OF, ORDER_STOP, unit.get(), 0);
    orders.processFrame();
    // Neither way of carrying out may act yet: the order was sent at frame 5 and is due at frame
    // 11.
    orders.dispatch(1);
    EXPECT_EQ(unit->orders.count, 0);
    toFrame(11);
    EXPECT_TRUE(orders.dispatch(1));
    EXPECT_EQ(unit->orders.count, 1);

    // Messages as other machines send them: the sender is the message's owner.
    auto from = [&](int32_t sender, commandObj* object) {
        orders.setSequence(0);
        orders.sendUnitOrder(OM_UPDOWN, ORDER_GO_UPDOWN, object, 0);
        // The message is made by this machine and then given another owner in the four bytes at
        // 24, so everything but the sender is as a real send would write it.
        std::vector<uint8_t> m = takeSent();
        EXPECT_EQ(m.size(), 43u);
        std::memcpy(m.data() + 24, &sender, 4);
        inject(m);
        toFrame(gameClock.getFrameCount() + 6);
        // The message is taken when it is due whether or not it is then obeyed, so the first call
        // answers true and the second finds nothing more. Whether the order was obeyed is read
        // from the unit's list.
        EXPECT_TRUE(orders.dispatch(sender));
        EXPECT_FALSE(orders.dispatch(sender));
        return object->orders.countOrders(ORDER_GO_UPDOWN, 0) == 1;
    };
    struct Case {
        const char* what;
        int32_t sender;
        commandObj* object;
        bool carriedOut;
    };
    // A sender may order its own units, and the host may order those of computer players as well.
    // Being host gives no right over another human's units.
    const Case cases[] = {
        {"a player orders its own unit", 5, &remoteUnit, true},
        {"a player orders another's unit", 5, unit.get(), false},
        {"a player orders a computer's unit", 5, target.get(), false},
        {"the host orders a computer's unit", 1, target.get(), true},
        {"the host orders another human's unit", 1, &remoteUnit, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.object->orders.clear();
        EXPECT_EQ(from(c.sender, c.object), c.carriedOut);
    }

    // In a network game only moves of the local team's units show their marker: player 5 marks
    // its own unit's move on its own machine only.
    jxtest::clearJournal();
    remoteUnit.orders.clear();
    orders.sendMove(OM_SENDMOVE, ORDER_MOVE, &remoteUnit, 0, 0, A, B, C, 0, 0, 2, 0, 0);
    std::vector<uint8_t> marked = takeSent();
    int32_t five = 5;
    std::memcpy(marked.data() + 24, &five, 4);
    inject(marked);
    orders.sendMove(OM_SENDMOVE, ORDER_MOVE, unit.get(), 0, 0, A, B, C, 0, 0, 2, 0, 0);
    toFrame(gameClock.getFrameCount() + 6);
    // dispatch handles one sender's messages, so the two moves need a call each although both are
    // due in the same frame.
    EXPECT_TRUE(orders.dispatch(5));
    EXPECT_TRUE(orders.dispatch(1));
    EXPECT_EQ(remoteUnit.orders.countOrders(ORDER_MOVE, 0), 1);

    // A foreign sender's refunds and reports are dropped the same way.
    orders.sendResign(1, 0);
    std::vector<uint8_t> resign = takeSent();
    int32_t sender = 5;
    std::memcpy(resign.data() + 24, &sender, 4);
    inject(resign);
    toFrame(gameClock.getFrameCount() + 6);
    orders.dispatch(5);
    // Player 5 named colour 1, but the sender is not the local human, so player 1 must not be made
    // to resign.
    EXPECT_FALSE(human->hasResigned());
    remoteUnit.orders.clear();
}

TEST_F(networkedOrders, TheLocalPlayersResignWithTheLeaveFlagLeavesTheSessionAndTheGame) {
    struct Case {
        const char* what;
        int32_t colour;
        uint8_t leave;
        bool leaves;
    } cases[] = {
        {"the local player, leaving", 1, 1, true},
        {"the local player, staying", 1, 0, false},
        {"another player, leaving", 2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Hosted anew for each case, because the leaving case ends the session and each pass
        // closes the network system at its end.
        ASSERT_TRUE(hostOn(networkSystem()));
        human->setResigned(false);
        computer->setResigned(false);
        // These are globals that the leaving case changes, so each case sets them again before it
        // sends.
        GAME_STATE = GAME_RUNNING;
        pendingFrontEndDialog = 0;
        orders.sendResign(c.colour, c.leave);
        orders.processFrame();
        // The resign waits six frames like other messages in a network game. The processFrame call
        // above runs too early to carry it out.
        toFrame(gameClock.getFrameCount() + 6);
        orders.dispatch(1);
        EXPECT_TRUE((c.colour == 1 ? human : computer)->hasResigned());
        // Both conditions are needed, the local player's colour and the leave flag. In the other
        // two cases the player resigns but the game goes on and the session stays open.
        EXPECT_EQ(GAME_STATE, c.leaves ? GAME_TO_FRONTEND : GAME_RUNNING);
        EXPECT_EQ(pendingFrontEndDialog, c.leaves ? DIALOG_MAIN_MENU : 0);
        EXPECT_EQ(networkSystem().canIHostOrJoin(), c.leaves);
        networkSystem().destroy();
    }
    GAME_STATE = GAME_FRONTEND;
    pendingFrontEndDialog = 0;
}

TEST_F(networkedOrders, BuildsAndRemovalsKeepOnlyTheirFactoryOwnersBooks) {
    ASSERT_TRUE(hostOn(networkSystem()));
    testUnit factory(33, remote);
    ASSERT_TRUE(jxtest::fileUnderHandle(factory, 121));
    jxtest::CaptureSink reports;
    gameError.addSink(&reports, false);
    // Player 5 orders at its own factory; byte 45 (46 for a removal) names whose books change.
    auto fromRemote = [&](std::function<void()> send, int booksAt, uint8_t books) {
        orders.setSequence(0);
        send();
        std::vector<uint8_t> m = takeSent();
        const int32_t sender = 5;
        std::memcpy(m.data() + 24, &sender, 4);
        // Overwrites the player number the send put there. The factory belongs to player 5, so any
        // other number names the books of someone who does not own it.
        m[size_t(booksAt)] = books;
        inject(m);
        toFrame(gameClock.getFrameCount() + 6);
        EXPECT_TRUE(orders.dispatch(5));
    };
    const int32_t humanBase = human->getAllowance(12), remoteBase = remote->getAllowance(12);
    // Collects everything a build or removal may change in one list: the builds queued, then
    // allowance and pending for player 1, then the same for player 5. One comparison then also
    // proves that the uninvolved player's books did not move.
    auto books = [&] {
        return std::vector<int32_t>{factory.orders.countOrders(ORDER_BUILD, 12),
                                    human->getAllowance(12) - humanBase, human->getPendingObjects(),
                                    remote->getAllowance(12) - remoteBase,
                                    remote->getPendingObjects()};
    };
    auto build = [&] { orders.sendBuild(OM_BUILD, ORDER_BUILD, &factory, 12); };
    auto remove = [&] { orders.sendRemove(OM_REMOVE, ORDER_BUILD, &factory, 1, 12); };
    struct Step {
        const char* what;
        std::function<void()> send;
        int booksAt;
        uint8_t books;
        std::vector<int32_t> after; // queued; player 1's allowance and pending; player 5's
        size_t reported;
    };
    // The steps follow on from one another. A message naming player 1 is dropped whole, so neither
    // the list nor the books change and one more line is reported. The same message naming player
    // 5 moves the books by one and reports nothing, so the lines run 1, 1, 2, 2.
    const Step steps[] = {
        {"a build charging player 1", build, 45, 1, {0, 0, 0, 0, 0}, 1},
        {"a build on its own books", build, 45, 5, {1, 0, 0, -1, 1}, 1},
        {"a removal refunding player 1", remove, 46, 1, {1, 0, 0, -1, 1}, 2},
        {"a removal on its own books", remove, 46, 5, {0, 0, 0, 0, 0}, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        fromRemote(s.send, s.booksAt, s.books);
        EXPECT_EQ(books(), s.after);
        EXPECT_EQ(reports.lines.size(), s.reported);
    }
    // The sink is a local of this test, so it has to leave the global list before it is destroyed.
    gameError.removeSink(&reports);
    ASSERT_FALSE(reports.lines.empty());
    EXPECT_NE(reports.lines[0].find("names the books of player 1"), std::string::npos)
        << reports.lines[0];
    factory.orders.clear();
}

TEST_F(networkedOrders, AClientSendsNoOrderForAComputersUnit) {
    ASSERT_TRUE(hostOn(other));
    ASSERT_TRUE(joinOn(networkSystem()));
    ASSERT_FALSE(networkSystem().amIHost());
    orders.sendUnitOrder(OM_OF, ORDER_STOP, target.get(), 0);
    // The first handle is the local player's own unit, but the second belongs to the computer, and
    // that is enough to hold the message back.
    orders.sendUnloadSingle(OM_UNLOAD_SINGLE, ORDER_UNLOAD_SINGLE, kUnit, kTarget);
    EXPECT_TRUE(takeSent().empty());
    // Its own units' orders, and the kinds that act for no unit, go out.
    orders.sendUnitOrder(OM_OF, ORDER_STOP, unit.get(), 0);
    orders.sendMakeObject(OM_MAKEOBJECT, 2, 36, A);
    // The two messages are told apart by their length, in the order they were sent: 43 bytes for
    // the unit order and 50 for the make.
    EXPECT_EQ(takeSent().size(), 43u);
    EXPECT_EQ(takeSent().size(), 50u);
}

// ---- chat and files from the other machine -------------------------------------------------------

// Sends a file from the machine as sendFile does, in three steps: its announcement, its one
// chunk, its end.
void announceFile(netCSystem& from, int id, const std::string& bytes) {
    netFileStartMessage start;
    // The builder returns the length of the message it filled in, and that much is sent instead of
    // the whole structure.
    const uint32_t length = netBuildFileStart(start, 0, "sent.bin", uint32_t(bytes.size()), id);
    from.sendGuaranteedDelivery(nullptr, &start, int(length), false);
}
void completeFile(netCSystem& from, int id, const std::string& bytes) {
    netFileMessage chunk;
    // The whole file goes out as one chunk starting at offset 0, so its contents must be short
    // enough for one. The id ties announcement, chunk and end together.
    uint32_t length = netBuildFile(chunk, 0, id, bytes.data(), uint32_t(bytes.size()), 0);
    from.sendGuaranteedDelivery(nullptr, &chunk, int(length), false);
    netFileEndMessage end;
    length = netBuildFileEnd(end, 0, id);
    from.sendGuaranteedDelivery(nullptr, &end, int(length), false);
}

// Waits up to five seconds for the condition.
template <typename Done> bool within5s(Done done) {
    // 500 rounds of 10 milliseconds. The condition is asked once more at the end, so it must be
    // harmless to call again after it has become true.
    for (int i = 0; i < 500 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

TEST_F(networkedOrders, ChatLinesOfTheOtherMachinesGoToTheLocalMessageLogInOrder) {
    inventory log{inventory::layoutRecord()};
    // The dialog only borrows the log, which lives on this test's stack, so the entry has to be
    // cleared before the test ends.
    theObjectDialog.menus[objectDialog::kMessageLog] = &log;
    auto logged = [&log] {
        std::vector<std::string> texts;
        for (const inventory::msgItem& m : log.history()) {
            EXPECT_EQ(m.handle, 0);
            texts.push_back(m.text);
        }
        return texts;
    };
    // Outside a network game nothing is read.
    orders.receiveChat();
    ASSERT_TRUE(hostOn(other));
    ASSERT_TRUE(joinOn(networkSystem()));
    for (const char* text : {"first line", "second line"}) {
        netChatText chat{};
        chat.mask = 255;
        std::snprintf(chat.text, sizeof chat.text, "%s", text);
        ASSERT_EQ(other.sendChatMessage(chat), npOk);
    }
    // Delivery takes time, and the lines may arrive in separate rounds, so receiveChat is called
    // again until both are in the log.
    const bool both = within5s([&] {
        orders.receiveChat();
        return log.history().size() >= 2;
    });
    ASSERT_TRUE(both);
    // The sender's name and a separator are put in front of the text, and the order of sending is
    // kept.
    EXPECT_EQ(logged(), (std::vector<std::string>{"Host > first line", "Host > second line"}));
    // Each line is shown once.
    orders.receiveChat();
    EXPECT_EQ(log.history().size(), 2u);
    theObjectDialog.menus[objectDialog::kMessageLog] = nullptr;
}

TEST_F(networkedOrders, AFileIsTakenOnceItCameWhole) {
    // Outside a network game: false at once.
    EXPECT_FALSE(orders.receiveFile(7));
    ASSERT_TRUE(hostOn(other));
    ASSERT_TRUE(joinOn(networkSystem()));
    const std::string bytes = "the other machine's file";
    announceFile(other, 7, bytes);
    // The file must be known here before receiveFile is called, so that the call meets one that is
    // announced but incomplete.
    ASSERT_TRUE(within5s([] { return networkSystem().findFile(7) >= 0; }));
    // Announced but not yet whole: the wait goes on until the rest came.
    std::atomic<bool> restSent{false};
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Set before the rest is sent. Set afterwards, receiveFile could return on the finished
        // file before the flag was up, and the check would fail by chance.
        restSent = true;
        completeFile(other, 7, bytes);
    });
    // The networking library's save writes nothing, so the answer is false; the file has left
    // the received list.
    EXPECT_FALSE(orders.receiveFile(7));
    // Read before the join. After it the flag would be true in any case and would no longer show
    // that receiveFile had waited.
    const bool restSentBeforeTaken = restSent;
    // The thread uses locals of this test, and destroying a thread that was not joined ends the
    // program, so the join comes ahead of the checks that follow.
    sender.join();
    EXPECT_TRUE(restSentBeforeTaken);
    EXPECT_EQ(networkSystem().findFile(7), -1);
    EXPECT_EQ(networkSystem().getNumFiles(), 0);
}

} // namespace
