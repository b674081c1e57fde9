// The commands of the selection through the order messages of this machine's queue, read back
// byte by byte: each command's message (who takes part, kind, order type, flags, payload), the
// replace bit Shift gives, the selection afterwards by the four clearing rules with the setting
// and both buttons, and the cases of boarding, planes, guarding, group moves and build moves.
#include "gui/gameoptions.h"
#include "ingame/keys.h"
#include "ingame/mouse3d.h"
#include "ingame/mousep.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "shell/jx.h"
#include "tests/support/journal.h"
#include "tests/support/sentorders.h"
#include "tests/support/testholders.h"
#include "tests/support/testkeys.h"
#include "tests/support/testpointer.h"
#include "world/building.h"
#include "world/freespace.h"
#include "world/selectunit.h"
#include "world/tests/formationtestworld.h"
#include "world/tests/sitetestworld.h"
#include "world/tflag.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

using combattest::kHeli;
using combattest::kTank;
using combattest::kTower;
using jxtest::fieldAt;
using jxtest::sentOrder;

// Object type numbers: add() takes them as the type, and the same numbers index objectInfoTable,
// next to kTank, kHeli and kTower from combattest.
constexpr int kRobot = 1;
constexpr int kExpert = 6;
constexpr int kSpy = 7;
constexpr int kBuilder = 9;
constexpr int kPlane = 25;
constexpr int kHangar = 34;
constexpr int kGun = 52;
constexpr int kCommandCentre = 36;
constexpr int kBunker = 46;

// A unit whose answers to the commands' questions a test sets.
class commandUnit : public combattest::unit {
  public:
    using unit::unit;
    // The overrides answer straight from the fields below, so a test can change an answer between
    // two commands on the same unit.
    int getBuildJob() override { return buildJob; }
    bool isPlacingBuilding() override { return placing; }
    bool isBuildModeDone() override { return buildModeDone; }
    bool canRepair(commandObj**) override { return repairs; }
    // Refuses a null object even when carries is set, so a passenger handle that leads nowhere is
    // never accepted.
    bool canCarry(game_object* o) override { return carries && o != nullptr; }
    int getCargoSpace() override { return room; }
    int getCargoLimit() override { return limit; }
    // The carrier always counts as empty, so a boarding test is decided by room and limit alone
    // and not by passengers from an earlier command.
    int getCargoCount() override { return 0; }
    bool isCarrier() override { return carrier; }

    int buildJob = 0;
    bool placing = false;
    bool buildModeDone = false;
    bool repairs = false;
    bool carries = false;
    // The free cargo size, used up by each passenger's own size; limit counts passengers whatever
    // their size. Either can stop a boarding first.
    int room = 0;
    int limit = 0;
    bool carrier = false;
};

// A message as read back, with the fields every sender fills.
struct order {
    // The message's kind byte, which decides the layout decode() reads the rest with. It is
    // separate from type, the order the unit gets: laying a mine has its own kind but carries
    // ORDER_ATTACK_NME.
    int kind = 0;
    int type = 0;
    int unit = 0;
    // 0x20 is the replace bit and 0x80 comes with moves and flag grabs, so 0xA0 is a move that
    // replaces earlier orders and 0x80 one that is queued.
    int flags = 0;
    int target = 0; // the target handle; OI's value
    objpos a, b, c; // positions in payload order
    int build = 0;  // a move's build type
    // Filled from the move layout alone. subject is the unit's own handle in a plain move or
    // unload and the building type in a build move; every other kind leaves these at zero.
    int subject = 0, mode = 0, moveKind = 0, leader = 0, rotation = 0;
};

// An order as a test expects it; fields left out are zero.
order o(int kind, int type, int unit, int flags, int target = 0, objpos a = objpos(),
        objpos b = objpos(), objpos c = objpos(), int build = 0, int subject = 0, int mode = 0,
        int moveKind = 0, int leader = 0, int rotation = 0) {
    // Starts from an all-zero order, so a field the caller leaves out is still checked:
    // expectOrder() then demands zero there.
    order r;
    r.kind = kind;
    r.type = type;
    r.unit = unit;
    r.flags = flags;
    r.target = target;
    r.a = a;
    r.b = b;
    r.c = c;
    r.build = build;
    r.subject = subject;
    r.mode = mode;
    r.moveKind = moveKind;
    r.leader = leader;
    r.rotation = rotation;
    return r;
}

// A position is three floats in a row, 12 bytes, which is why consecutive positions in decode()
// lie 12 apart: 47, 59, 71.
objpos positionAt(const sentOrder& m, size_t at) {
    return objpos(fieldAt<float>(m, at), fieldAt<float>(m, at + 4), fieldAt<float>(m, at + 8));
}

// Reads the kind at byte 32 and the 16-bit flags at 33, so the payload of most kinds begins at 35.
// Fields are not aligned, hence fieldAt() at each offset. What a layout does not have stays zero
// in the result.
order decode(const sentOrder& m) {
    order o;
    o.kind = m[32];
    o.flags = fieldAt<uint16_t>(m, 33);
    switch (o.kind) {
    case OM_SENDMOVE:
    case OM_UNLOAD:
        // Moves and unloads share one layout: three integers from 35, three positions from 47 to
        // 82, then five integers from 83 to 102.
        o.build = fieldAt<int32_t>(m, 35);
        o.type = fieldAt<int32_t>(m, 39);
        o.unit = fieldAt<int32_t>(m, 43);
        o.a = positionAt(m, 47);
        o.b = positionAt(m, 59);
        o.c = positionAt(m, 71);
        o.subject = fieldAt<int32_t>(m, 83);
        o.mode = fieldAt<int32_t>(m, 87);
        o.moveKind = fieldAt<int32_t>(m, 91);
        o.leader = fieldAt<int32_t>(m, 95);
        o.rotation = fieldAt<int32_t>(m, 99);
        break;
    case OM_SENDATTACK:
        // No build field comes first here, so the type, the unit and the positions all lie four
        // bytes earlier than in a move.
        o.type = fieldAt<int32_t>(m, 35);
        o.unit = fieldAt<int32_t>(m, 39);
        o.a = positionAt(m, 43);
        o.b = positionAt(m, 55);
        o.c = positionAt(m, 67);
        break;
    case OM_SENDATTACK_NME:
        o.build = fieldAt<int32_t>(m, 35);
        o.type = fieldAt<int32_t>(m, 39);
        o.unit = fieldAt<int32_t>(m, 43);
        o.a = positionAt(m, 47);
        o.b = positionAt(m, 59);
        // The target follows at 87, not directly after the second position, which ends at 70. The
        // bytes between are not decoded, so c stays zero for this kind.
        o.target = fieldAt<int32_t>(m, 87);
        break;
    case OM_OI:
        // This kind has no flags word: its value begins at byte 33, where the flags were read
        // above. Without the reset, part of the value would show up as flags, for example in a
        // weapon switch with value 3.
        o.flags = 0;
        o.target = fieldAt<int32_t>(m, 33);
        o.type = fieldAt<int32_t>(m, 37);
        o.unit = fieldAt<int32_t>(m, 41);
        break;
    default: // the target, unit and position orders share their head
        o.type = fieldAt<int32_t>(m, 35);
        o.unit = fieldAt<int32_t>(m, 39);
        o.target = fieldAt<int32_t>(m, 43);
        o.a = positionAt(m, 47);
        o.build = fieldAt<int32_t>(m, 59); // a bridge's repair point
        break;
    }
    return o;
}

// Takes the messages out of the queue, so each call returns just what was sent since the last one.
// The tests rely on this when they run several commands in a row.
std::vector<order> sentOrders() {
    std::vector<order> out;
    for (const sentOrder& m : jxtest::takeSentOrders())
        out.push_back(decode(m));
    return out;
}

// Compares exactly, without a tolerance. That works because the expected places come either from
// the same search the command uses or from whole and half coordinates, which floats hold exactly.
bool same(const objpos& p, const objpos& q) {
    return p.x == q.x && p.y == q.y && p.z == q.z;
}

std::string text(const objpos& p) {
    std::string out = "(";
    out += std::to_string(p.x);
    out += ", ";
    out += std::to_string(p.y);
    out += ", ";
    out += std::to_string(p.z);
    out += ')';
    return out;
}

// Compares every field with EXPECT rather than ASSERT, so one wrong message reports all its
// differences at once.
void expectOrder(const order& got, const order& want) {
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.type, want.type);
    EXPECT_EQ(got.unit, want.unit);
    EXPECT_EQ(got.flags, want.flags);
    EXPECT_EQ(got.target, want.target);
    EXPECT_TRUE(same(got.a, want.a)) << text(got.a) << " for " << text(want.a);
    EXPECT_TRUE(same(got.b, want.b)) << text(got.b) << " for " << text(want.b);
    EXPECT_TRUE(same(got.c, want.c)) << text(got.c) << " for " << text(want.c);
    EXPECT_EQ(got.build, want.build);
    EXPECT_EQ(got.subject, want.subject);
    EXPECT_EQ(got.mode, want.mode);
    EXPECT_EQ(got.moveKind, want.moveKind);
    EXPECT_EQ(got.leader, want.leader);
    EXPECT_EQ(got.rotation, want.rotation);
}

void expectOrders(const std::vector<order>& got, const std::vector<order>& want) {
    // A different count ends this helper before the loop can index past the end of got. ASSERT
    // leaves only this function; the calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("message " + std::to_string(i));
        expectOrder(got[i], want[i]);
    }
}

class selectionCommands : public formationtest::groundWorld {
  protected:
    // The base world has to be up first. After that theJx points at this fixture's own keyboard
    // and settings, which TearDown() must take back before the fixture goes away.
    void SetUp() override {
        groundWorld::SetUp();
        theJx.keyboard = &keyboard;
        theJx.settings = &settings;
        // Deliberately unlike the destinations the tests pass, so a message shows whether it
        // carries the pointer's place or the command's argument. The rotation of 90 comes back in
        // build moves.
        pointer.orderPosition = objpos(7, 0, 9);
        pointer.buildingRotation = 90;
        theJx.orders.setSendingDisabled(false);
        // Gives the tank's weapon a reach of 20. The targets of the attack tests lie nearer than
        // that to the armed tanks, so those can fire from where they stand.
        tuneWeapons(kTank, {{0.0f, 20.0f, 0xFFFF, 0}});
        // Drops whatever the setup itself may have queued, so the first sentOrders() of a test
        // holds its own commands' messages.
        jxtest::takeSentOrders();
    }
    void TearDown() override {
        jxtest::takeSentOrders();
        // Has to run while the units still exist, since they are destroyed a few lines below and
        // the selection refers to them by handle. The units in turn go before the base world they
        // were made in.
        commandObj::deselectAll();
        hoverHandle = 0;
        networkGame = false;
        theJx.keyboard = nullptr;
        theJx.settings = nullptr;
        flags.clear();
        mine.clear();
        groundWorld::TearDown();
    }

    // The fixture owns the unit and the caller only borrows it. The pointer stays valid as the
    // vector grows, because the vector moves the unique_ptr and not the unit. A test destroys the
    // last unit added with mine.pop_back(), after which its pointer must not be used.
    commandUnit* add(player* owner, int type, objpos at, bool withWeapon = false) {
        mine.push_back(std::make_unique<commandUnit>(owner, type, at));
        commandUnit* u = mine.back().get();
        u->moved = false;
        if (withWeapon)
            giveWeapon(u);
        return u;
    }
    // The flag has no player behind it, its owner being neutral, and lives until TearDown().
    terrFlag* flagAt(objpos at) {
        flags.push_back(std::make_unique<terrFlag>(at, neutral));
        return flags.back().get();
    }
    // The spot a search finds next to the target for the mover, facing it (without a weapon's
    // minimum range and without a draw).
    static objpos freeSpotNextTo(commandObj* mover, game_object* target) {
        // Goes in as the target's position and comes out as the place found. As the expected place
        // comes from the search itself, the tests check which mover, target and side a command
        // searches with, not the geometry. Call it before anything changes the ground or moves a
        // unit.
        objpos p = target->position;
        EXPECT_TRUE(findFreeSpaceAround(mover, p, target, 0.0f, true, 1.0f, false, nullptr));
        return p;
    }
    // Null gives 0, the same value an empty hoverHandle has, so hover(nullptr) means nothing under
    // the pointer.
    static int h(const commandObj* o) { return o ? o->handleRecord.handle : 0; }
    // Fills the list in the order given, so the first object becomes the lead. It writes the list
    // directly and leaves the pending selection and the current group alone. Objects selected
    // before keep their kSelected flag, because only the count is reset; deselectAll() is for
    // that.
    static void select(std::initializer_list<commandObj*> objects) {
        commandObj::selectionList.count = 0;
        for (commandObj* o : objects) {
            commandObj::selectionList.add(uint32_t(h(o)));
            o->selection.flags |= jxselect::kSelected;
        }
    }
    static std::vector<uint32_t> list(const oxCList<uint32_t>& l) {
        // Copies just the first count entries; resetting count leaves older handles in the items
        // behind them.
        return std::vector<uint32_t>(l.items, l.items + l.count);
    }
    static void hover(const commandObj* o) { hoverHandle = h(o); }

    keysRelease keyboard;
    gameOptions settings;
    jxtest::testPointer pointer;
    std::vector<std::unique_ptr<commandUnit>> mine;
    std::vector<std::unique_ptr<terrFlag>> flags;
};

// ---- Every command's message ----

TEST_F(selectionCommands, EveryCommandSendsItsKindOrderTypeFlagsAndPayload) {
    commandUnit* tank = add(red, kTank, objpos(20, 0, 20), true);
    commandUnit* other = add(red, kTank, objpos(21, 0, 20), true);
    commandUnit* heli = add(red, kHeli, objpos(24, 0, 20));
    commandUnit* expert = add(red, kExpert, objpos(22, 0, 22));
    commandUnit* spy = add(red, kSpy, objpos(23, 0, 22));
    commandUnit* carrier = add(red, kTank, objpos(25, 0, 25));
    carrier->carrier = true;
    commandUnit* tower = add(red, kTower, objpos(30, 0, 30));
    commandUnit* hangar = add(red, kHangar, objpos(40, 0, 40));
    // It stands at (21, 22), about 2.2 from the tank at (20, 20). That is within the distance of 3
    // at which a repairer need not move, so the repair case below expects the tank's own position.
    commandUnit* damaged = add(red, kTank, objpos(21, 0, 22));
    commandUnit* enemy = add(blue, kTank, objpos(30, 0, 20));
    // An attack on an object needs the attacker's player to see it, so this has to come before the
    // case that attacks the enemy.
    seenBy(enemy, red);
    terrFlag* flag = flagAt(objpos(35.5f, 0, 35.5f));
    // About 14.1 from the tank, inside its weapon's reach of 20. That is why the attack cases
    // below expect the tank's own position as the place to fire from.
    const objpos D(30, 0, 30);
    const objpos none;
    // Where each taker goes: the free spot next to the tower on its side (no draw: a local
    // command).
    const objpos mineSpot = freeSpotNextTo(expert, tower);
    // Searched for the spy and not reused from the expert, since the side of the mover decides the
    // spot. Both stay valid through the whole table because the cases only queue messages and no
    // unit moves.
    const objpos infectSpot = freeSpotNextTo(spy, tower);

    // The expected orders are built together with the table, before any case runs, while run is
    // called later in the loop. A case must therefore not expect a value that an earlier case
    // changes.
    struct Case {
        const char* what;
        std::function<void()> run;
        std::vector<order> want;
    };
    const Case cases[] = {
        {"a one-unit move goes to the point itself",
         [&] {
             // The payload holds the unit's place, the pointer's position and the point of the
             // whole move. For a lone unit the first and the last are the same. The 2 passed in
             // comes back as the mode.
             select({tank});
             sob::moveSelection(D, 2);
         },
         {o(OM_SENDMOVE, ORDER_MOVE, h(tank), 0xA0, 0, D, pointer.orderPosition, D, 0, h(tank), 2,
            1, 0, 0)}},
        {"the lead grabs the flag",
         [&] {
             // The flag is not an argument: the command takes it from the object under the
             // pointer, so hover() must come first. The same goes for reloading, capturing and
             // returning to the base.
             select({tank});
             hover(flag);
             sob::sendGrabFlagOrder();
         },
         {o(OM_GRABFLAG, ORDER_GRAB_FLAG, h(tank), 0xA0, h(flag))}},
        {"an attack on a position from where the unit stands",
         [&] {
             select({tank});
             sob::orderSelectionAt(D, false, false);
         },
         {o(OM_SENDATTACK, ORDER_ATTACK, h(tank), 0x20, 0, D, D, tank->position)}},
        {"an attack on a terrain feature",
         [&] {
             // The third argument alone changes the order type; the positions are the same as for
             // an attack on open ground.
             select({tank});
             sob::orderSelectionAt(D, false, true);
         },
         {o(OM_SENDATTACK, ORDER_ATTACK_TFEAT, h(tank), 0x20, 0, D, D, tank->position)}},
        {"an attack on an object",
         [&] {
             select({tank});
             sob::orderSelectionOn(enemy);
         },
         {o(OM_SENDATTACK_NME, ORDER_ATTACK_NME, h(tank), 0x20, h(enemy), enemy->position,
            tank->position)}},
        {"a repair from close by",
         [&] {
             select({tank});
             sob::sendRepairOrder(damaged);
         },
         {o(OM_ORDER_REPAIT_BUILDING, ORDER_REPAIR_BUILDING, h(tank), 0x20, h(damaged),
            tank->position)}},
        {"a mine is laid through an attack order",
         [&] {
             // The tank is selected as well but gets no message, since laying a mine is left to
             // the expert.
             select({expert, tank});
             sob::sendLayMineOrder(tower);
         },
         {o(OM_SENDLAYMINE, ORDER_ATTACK_NME, h(expert), 0x20, h(tower), mineSpot)}},
        {"a spy infects",
         [&] {
             select({spy, tank});
             sob::sendInfectOrder(tower);
         },
         {o(OM_SENDINFECT, ORDER_INFECT, h(spy), 0x20, h(tower), infectSpot)}},
        {"the lead reloads at the base",
         [&] {
             select({tank});
             hover(hangar);
             sob::sendReloadOrder();
         },
         {o(OM_RELOAD, ORDER_RELOAD, h(tank), 0x20, h(hangar))}},
        {"the carriers unload",
         [&] {
             // The tank is first in the list, yet being no carrier it is passed over. An unload
             // uses the move's layout without its 0x80 flag, and leaves the second and third
             // positions empty.
             select({tank, carrier});
             sob::sendUnloadOrder(D);
         },
         {o(OM_UNLOAD, ORDER_UNLOAD, h(carrier), 0x20, 0, D, none, none, 0, h(carrier), 0, 0, 0,
            0)}},
        {"the lead alone captures",
         [&] {
             // The second tank could capture just as well, so the single message shows that the
             // place in the list decides and not the type.
             select({tank, other});
             hover(tower);
             sob::sendCaptureOrder();
         },
         {o(OM_CAPTURE, ORDER_CAPTURE, h(tank), 0x20, h(tower))}},
        {"every object returns to the base",
         [&] {
             select({tank, other});
             hover(hangar);
             sob::sendReturnToBaseOrder();
         },
         {o(OM_RETURN_TO_BASE, ORDER_RETURN_TO_BASE, h(tank), 0x20, h(hangar)),
          o(OM_RETURN_TO_BASE, ORDER_RETURN_TO_BASE, h(other), 0x20, h(hangar))}},
        {"a return without a base names none",
         [&] {
             // The order is still sent, with target 0, rather than being dropped.
             select({tank});
             hover(nullptr);
             sob::sendReturnToBaseOrder();
         },
         {o(OM_RETURN_TO_BASE, ORDER_RETURN_TO_BASE, h(tank), 0x20, 0)}},
        {"buildings stop attacking",
         [&] {
             select({tower, hangar});
             sob::sendStopAttackOrder();
         },
         {o(OM_STOP_ATTACK, ORDER_STOP_ATTACK, h(tower), 0x20),
          o(OM_STOP_ATTACK, ORDER_STOP_ATTACK, h(hangar), 0x20)}},
        {"the lead and the helicopters go up or down",
         [&] {
             // The first tank is ordered because it is the lead, the helicopter because of its
             // type. The second tank is neither and gets nothing.
             select({tank, other, heli});
             sob::sendGoUpDownToSelection();
         },
         {o(OM_UPDOWN, ORDER_GO_UPDOWN, h(tank), 0x20),
          o(OM_UPDOWN, ORDER_GO_UPDOWN, h(heli), 0x20)}},
        {"a guard order names the guarded object",
         [&] {
             // The guarded object is in the selection too and must not be told to guard itself.
             select({tank, damaged});
             sob::sendGuardOrder(damaged);
         },
         {o(OM_OI, ORDER_GUARD, h(tank), 0, h(damaged))}},
        {"a weapon switch reaches the caller's type only",
         [&] {
             // The helicopter sits between the two tanks in the list, so this also shows that the
             // walk skips an object of another type and does not stop there.
             select({tank, heli, other});
             tank->sendOrderToSelection(3);
         },
         {o(OM_OI, ORDER_SWITCH_WEAPON, h(tank), 0, 3),
          o(OM_OI, ORDER_SWITCH_WEAPON, h(other), 0, 3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
        expectOrders(sentOrders(), c.want);
        // Takes the kSelected flags off again, which the next select() would leave on objects that
        // are not in its own list.
        commandObj::deselectAll();
    }
}

TEST_F(selectionCommands, TheOthersGatherAroundTheFlagAndAUnitWithoutAPlaceStaysBehind) {
    commandUnit* lead = add(red, kTank, objpos(20, 0, 20));
    commandUnit* beside = add(red, kTank, objpos(21, 0, 20));
    commandUnit* ship = add(red, 28, objpos(20, 0, 21));
    objectInfoTable[28]->setCanGoOn(2); // no ground here carries it
    commandUnit* tower = add(red, kTower, objpos(22, 0, 22));
    terrFlag* flag = flagAt(objpos(35.5f, 0, 35.5f));
    // The first is the lead and takes the flag itself. The other three differ in why they do or do
    // not follow: a place is found, no place is found, or the object is a building.
    select({lead, beside, ship, tower});
    hover(flag);
    sob::sendGrabFlagOrder();
    // The flag's point less the unit's offset from the lead, on the ground: queued behind
    // nothing, without the move flag, all three positions the place.
    const objpos place(36.5f, 0, 35.5f);
    expectOrders(sentOrders(), {o(OM_GRABFLAG, ORDER_GRAB_FLAG, h(lead), 0xA0, h(flag)),
                                o(OM_SENDMOVE, ORDER_MOVE, h(beside), 0x20, 0, place, place, place,
                                  0, h(beside), 0, 1, 0, 0)});
    // The ship was considered and marked although no message went out for it, while the tower was
    // never considered at all. orderPending is the one thing that tells the two apart.
    EXPECT_TRUE(ship->orderPending);
    EXPECT_FALSE(tower->orderPending);
    // Without a flag under the pointer nothing is sent.
    select({lead, beside});
    hover(tower);
    sob::sendGrabFlagOrder();
    EXPECT_TRUE(sentOrders().empty());
}

TEST_F(selectionCommands, AttacksTakeTheArmedOrEveryUnitAndLeaveFeaturesToTheFighters) {
    commandUnit* tank = add(red, kTank, objpos(20, 0, 20), true);
    // It stands 4 from the point (30, 30), inside the ring of 3.15 to 5.7 used for a unit without
    // a weapon, so it too is expected to stay put.
    commandUnit* unarmed = add(red, kTank, objpos(26, 0, 30));
    commandUnit* expert = add(red, kExpert, objpos(22, 0, 22), true);
    const objpos T(30, 0, 30);
    struct Case {
        bool allUnits, feature;
        std::vector<commandUnit*> ordered;
        int type;
    };
    // The armed filter drops the unarmed tank, and a terrain feature drops the expert even when
    // all units are asked for.
    const Case cases[] = {
        {false, false, {tank, expert}, ORDER_ATTACK},
        {true, false, {tank, unarmed, expert}, ORDER_ATTACK},
        {true, true, {tank, unarmed}, ORDER_ATTACK_TFEAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.allUnits ? "all units" : "armed units") +
                     (c.feature ? ", a feature" : ""));
        select({tank, unarmed, expert});
        sob::orderSelectionAt(T, c.allUnits, c.feature);
        const std::vector<order> got = sentOrders();
        // Ends the test on a wrong count, because the loop below indexes c.ordered by the position
        // in got.
        ASSERT_EQ(got.size(), c.ordered.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].unit, h(c.ordered[i]));
            EXPECT_EQ(got[i].type, c.type);
            // Each stands within its own ring already (the unarmed one in 3.15 to 5.7).
            EXPECT_TRUE(same(got[i].c, c.ordered[i]->position)) << text(got[i].c);
        }
    }
    // A lone unit with no place in its ring is sent nothing.
    objectInfoTable[kTank]->setCanGoOn(2);
    select({tank});
    sob::orderSelectionAt(T, false, false);
    EXPECT_TRUE(sentOrders().empty());
}

TEST_F(selectionCommands, AnAttackOnAnObjectTakesOnlyWhatCanAttackIt) {
    commandUnit* tank = add(red, kTank, objpos(20, 0, 20), true);
    commandUnit* unarmed = add(red, kTank, objpos(22, 0, 20));
    commandUnit* plane = add(red, kPlane, objpos(21, 0, 21), true);
    tuneWeapons(kPlane, {{0.0f, 20.0f, 0xFFFF, 0}});
    commandUnit* enemy = add(blue, kTank, objpos(30, 0, 20));
    seenBy(enemy, red);
    select({tank, unarmed, plane});
    // Both are put on the pending list so that the check below can tell removing the plane from
    // emptying the list.
    commandObj::pendingSelectionList.add(uint32_t(h(plane)));
    commandObj::pendingSelectionList.add(uint32_t(h(tank)));
    sob::orderSelectionOn(enemy);
    std::vector<int> ordered;
    for (const order& m : sentOrders()) {
        ordered.push_back(m.unit);
        EXPECT_EQ(m.target, h(enemy));
    }
    EXPECT_EQ(ordered, (std::vector<int>{h(tank), h(plane)}));
    // The plane leaves the pending selection only; the selection stays with the setting off.
    EXPECT_EQ(list(commandObj::pendingSelectionList), std::vector<uint32_t>{uint32_t(h(tank))});
    EXPECT_EQ(commandObj::selectionList.count, 3);
    // An enemy it cannot see is attacked by nobody.
    enemy->perPlayer[red->getPlayerNumber()] = 0;
    sob::orderSelectionOn(enemy);
    EXPECT_TRUE(sentOrders().empty());
}

TEST_F(selectionCommands, ABuildingOtherThanABunkerOrATowerAttacksOnlyWithALineOfFire) {
    // A wall at x = 25 stands between the attackers at x = 20 and the enemy at x = 30 when
    // walled. Weapon index 1 is lobbed: a lobbed shot needs no line of fire, nor does a unit.
    // The bunker and the tower attack with what they carry: a robot firing the same shot.
    for (const int shooter : {kTank, kRobot})
        tuneWeapons(shooter, {{0.0f, 20.0f, 0xFFFF, 0}, {0.0f, 20.0f, 0xFFFF, 1}});
    commandUnit* enemy = add(blue, kTank, objpos(30, 0, 20));
    seenBy(enemy, red);
    // The type chooses how the attacker is built in the loop and mount which of the two tuned
    // weapons it fires. Type 41 appears with both: with weapon 0 the wall stops it, with the
    // lobbed weapon 1 it does not.
    struct Case {
        int type;
        int mount; // the current weapon index
        bool needsLineOfFire;
    } cases[] = {
        {32, 0, true},       {39, 0, true}, {kTower, 0, false}, {41, 0, true},  {45, 0, true},
        {kBunker, 0, false}, {47, 0, true}, {70, 0, true},      {41, 1, false}, {kTank, 0, false},
    };
    for (const Case& c : cases) {
        for (const bool walled : {false, true}) {
            SCOPED_TRACE("type " + std::to_string(c.type) + " mount " + std::to_string(c.mount) +
                         (walled ? ", a wall between" : ", in the open"));
            // These two have no weapon of their own in this test and need a passenger to fire, so
            // they are built as cargo buildings and not through add().
            const bool holds = c.type == kTower || c.type == kBunker;
            std::unique_ptr<jxtest::testCargoBuilding> holder;
            commandObj* b = nullptr;
            if (holds) {
                holder =
                    std::make_unique<jxtest::testCargoBuilding>(c.type, objpos(20, 0, 20), red);
                holder->setCapacity(1, 1);
                commandUnit* rider = add(red, kRobot, objpos(20, 0, 20), true);
                // Without the passenger the building would send nothing even in the open, and the
                // case would fail for the wrong reason.
                ASSERT_TRUE(holder->loadPassenger(h(rider), false));
                b = holder.get();
            } else {
                b = add(red, c.type, objpos(20, 0, 20), true);
                b->combat->weaponMount[0] = c.mount;
            }
            // There is a wall in both passes. At x = 1000 it lies far beyond attacker and target,
            // so only the pass with x = 25 has it between them.
            wallAt(walled ? 25.0f : 1000.0f);
            select({b});
            sob::orderSelectionOn(enemy);
            const std::vector<order> got = sentOrders();
            EXPECT_EQ(got.size(), walled && c.needsLineOfFire ? 0u : 1u);
            for (const order& m : got) {
                EXPECT_EQ(m.unit, h(b));
                EXPECT_EQ(m.target, h(enemy));
            }
            // The attacker must leave the selection before it is destroyed below.
            commandObj::deselectAll();
            // Each pass calls add() exactly once, for the passenger or for the attacker itself, so
            // this removes that one and leaves the enemy, added before the loop. The passenger
            // goes while its holder still exists.
            mine.pop_back();
            holder.reset();
        }
    }
}

TEST_F(selectionCommands, HelicoptersFireFromTheLineKeepingClearOfThePlacesTaken) {
    tuneWeapons(kHeli, {{0.0f, 20.0f, 0xFFFF, 0}});
    commandUnit* tank = add(red, kTank, objpos(20, 0, 20), true);
    // Both helicopters are already in reach, about 15 from the enemy, but stand only 1 apart. They
    // cannot both keep their places with a spacing of 2, so at least one has to be given another.
    commandUnit* first = add(red, kHeli, objpos(45, 0, 20), true);
    commandUnit* second = add(red, kHeli, objpos(45, 0, 21), true);
    commandUnit* enemy = add(blue, kTank, objpos(30, 0, 20));
    seenBy(enemy, red);
    select({tank, first, second});
    sob::orderSelectionOn(enemy);
    const std::vector<order> got = sentOrders();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(same(got[0].b, tank->position)) << text(got[0].b);
    const objpos a = got[1].b;
    const objpos b = got[2].b;
    EXPECT_EQ(got[1].unit, h(first));
    EXPECT_EQ(got[2].unit, h(second));
    // Each within reach of the target, and 2 or more from the lead's place and each other.
    for (const objpos& p : {a, b}) {
        EXPECT_LE(p.distanceSquaredXZ(enemy->position), 20.0f * 20.0f) << text(p);
        // Distances are compared as squares, so 4 stands for a spacing of 2. The lead's place
        // counts as taken because it fires from where it stands.
        EXPECT_GE(p.distanceSquaredXZ(tank->position), 4.0f) << text(p);
    }
    EXPECT_GE(a.distanceSquaredXZ(b), 4.0f) << text(a) << " " << text(b);
}

TEST_F(selectionCommands, RepairersStandNextToTheObjectAndOnesWithoutAPlaceAreSkipped) {
    commandUnit* lead = add(red, kTank, objpos(20, 0, 20));
    commandUnit* helper = add(red, kTank, objpos(20, 0, 21));
    commandUnit* idle = add(red, kTank, objpos(20, 0, 22));
    // The lead's own answer stays false and it is ordered all the same, while the idle tank with
    // the same answer is not. Only the units after the lead are asked whether they can repair.
    helper->repairs = true;
    commandUnit* far = add(red, kTank, objpos(40, 0, 40));
    commandUnit* tower = add(red, kTower, objpos(22, 0, 20));
    // The tower's model: the cell under it.
    sitetest::boxModel towerModel(kTower, oxCBox3d(-0.5f, 0, -0.5f, 0.5f, 1, 0.5f), 22, 20);
    // The tower keeps a plain pointer to this local model. It must be set back to null before the
    // test ends, because the fixture destroys the tower only after the model is gone.
    tower->setNode(&towerModel);

    // A unit farther than 3 from each repairer: the free spot next to it, on each one's side.
    const objpos leadSpot = freeSpotNextTo(lead, far);
    const objpos helperSpot = freeSpotNextTo(helper, far);
    // A known seed makes a draw visible: if a search used the gameplay generator, the seed read
    // back afterwards would differ. In a lockstep game such a draw, made on one machine only,
    // would put the machines out of step.
    gameRandom.setSeed(4321);
    select({lead, helper, idle});
    sob::sendRepairOrder(far);
    expectOrders(
        sentOrders(),
        {o(OM_ORDER_REPAIT_BUILDING, ORDER_REPAIR_BUILDING, h(lead), 0x20, h(far), leadSpot),
         o(OM_ORDER_REPAIT_BUILDING, ORDER_REPAIR_BUILDING, h(helper), 0x20, h(far), helperSpot)});
    EXPECT_FALSE(idle->orderPending);
    // The searches of a local command never draw from the gameplay generator.
    EXPECT_EQ(gameRandom.getSeed(), 4321);

    // A building: the free cell around its model, for the lead that stands more than 1 away.
    objpos ringSpot;
    // The lead at (20, 20) is 2 away from the tower at (22, 20), so it has to move. The place is
    // searched around the model here, not around the object's position as for a unit.
    ASSERT_TRUE(findSpaceAroundNode(&towerModel, lead, tower->position, ringSpot));
    select({lead});
    sob::sendRepairOrder(tower);
    expectOrders(sentOrders(), {o(OM_ORDER_REPAIT_BUILDING, ORDER_REPAIR_BUILDING, h(lead), 0x20,
                                  h(tower), ringSpot)});
    // Every cell of the ring taken: no order.
    cells.assign(cells.size(), attributeMap::kLand | attributeMap::kBlocked);
    sob::sendRepairOrder(tower);
    EXPECT_TRUE(sentOrders().empty());
    tower->setNode(nullptr);

    // A dead first entry gives the queued bit; the lead is the first live one.
    commandUnit* gone = add(red, kTank, objpos(30, 0, 30));
    // Read before the unit is destroyed, since afterwards there is no object left to ask. The
    // stale handle is what the test needs.
    const uint32_t goneHandle = uint32_t(h(gone));
    mine.pop_back();
    select({lead});
    // select() was called just for the lead's kSelected flag. The list is then rebuilt by hand
    // with the dead handle in front, which select() cannot do.
    commandObj::selectionList.count = 0;
    commandObj::selectionList.add(goneHandle);
    commandObj::selectionList.add(uint32_t(h(lead)));
    sob::sendRepairOrder(helper);
    // The helper is 1 away from the lead, so the place is the lead's own position.
    expectOrders(sentOrders(), {o(OM_ORDER_REPAIT_BUILDING, ORDER_REPAIR_BUILDING, h(lead), 0,
                                  h(helper), lead->position)});
    // The command also takes the dead handle out of the list, so the lead is now the first entry.
    EXPECT_EQ(list(commandObj::selectionList), std::vector<uint32_t>{uint32_t(h(lead))});
}

TEST_F(selectionCommands, AUnitTheGroupMoveCannotPlaceGoesToThePointItself) {
    commandUnit* tank = add(red, kTank, objpos(20, 0, 20));
    commandUnit* ship = add(red, 28, objpos(22, 0, 20));
    objectInfoTable[28]->setCanGoOn(2);
    select({tank, ship});
    const objpos D(40, 0, 40);
    // Compare the flag grab, where a unit without a place gets no message. A group move still
    // sends it one, with the common point as its place.
    sob::moveSelection(D, 0);
    const std::vector<order> got = sentOrders();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].unit, h(ship));
    EXPECT_TRUE(same(got[1].a, D)) << text(got[1].a);
}

TEST_F(selectionCommands, ABoardingTakesWhatRoomAndSeatsAllowAndACommandCentreTakesAll) {
    commandUnit* carrier = add(red, kTank, objpos(30, 0, 30));
    carrier->carries = true;
    // Four robots of size 1 would fill this room exactly, but the limit of 2 passengers stops the
    // boarding after the second.
    carrier->room = 4;
    carrier->limit = 2;
    // Its room and limit stay 0, so the four boardings at the end show that neither is looked at
    // for this type.
    commandUnit* centre = add(red, kCommandCentre, objpos(40, 0, 40));
    centre->carries = true;
    std::vector<commandUnit*> robots;
    for (int i = 0; i < 4; ++i)
        robots.push_back(add(red, kRobot, objpos(20.0f + float(i), 0, 20)));
    // The numbers of this test hold only for passengers of size 1, so a changed size fails here
    // and not in a confusing count further down.
    ASSERT_EQ(objectInfo::getCargoSize(kRobot), 1);

    select({robots[0], robots[1], robots[2], robots[3]});
    hover(carrier);
    sob::sendBoardOrder();
    expectOrders(sentOrders(), {o(OM_BOARD, ORDER_BOARD, h(robots[0]), 0x20, h(carrier)),
                                o(OM_BOARD, ORDER_BOARD, h(robots[1]), 0x20, h(carrier))});

    // With the seats to spare, the room decides: two of size 1 fill a room of 2.
    carrier->room = 2;
    carrier->limit = 5;
    select({robots[0], robots[1], robots[2]});
    sob::sendBoardOrder();
    expectOrders(sentOrders(), {o(OM_BOARD, ORDER_BOARD, h(robots[0]), 0x20, h(carrier)),
                                o(OM_BOARD, ORDER_BOARD, h(robots[1]), 0x20, h(carrier))});

    // A carrier that refuses the others takes the lead still; the carrier itself never boards.
    carrier->carries = false;
    // The lead boards without canCarry() being decisive, the second robot is refused by it, and
    // the carrier must not be told to board itself.
    select({robots[2], robots[3], carrier});
    sob::sendBoardOrder();
    expectOrders(sentOrders(), {o(OM_BOARD, ORDER_BOARD, h(robots[2]), 0x20, h(carrier))});

    select({robots[0], robots[1], robots[2], robots[3]});
    hover(centre);
    sob::sendBoardOrder();
    const std::vector<order> got = sentOrders();
    ASSERT_EQ(got.size(), 4u);
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i].unit, h(robots[i]));
}

TEST_F(selectionCommands, ReloadsGoToTheLeadTheUnitsOfTheBaseMissingShotsAndDamagedAircraft) {
    commandUnit* hangar = add(red, kHangar, objpos(40, 0, 40));
    commandUnit* lead = add(red, kTank, objpos(20, 0, 20), true);
    commandUnit* full = add(red, kHeli, objpos(21, 0, 20), true);
    commandUnit* empty = add(red, kHeli, objpos(22, 0, 20), true);
    commandUnit* otherBase = add(red, kHeli, objpos(23, 0, 20), true);
    commandUnit* damaged = add(red, kHeli, objpos(24, 0, 20));
    commandUnit* plane = add(red, kPlane, objpos(25, 0, 20));
    objectInfoTable[kHeli]->setUnitClassType(objectInfo::UNIT_CLASS_AIR);
    objectInfoTable[kPlane]->setUnitClassType(objectInfo::UNIT_CLASS_AIR);
    // Together with the 10 shots set below this makes a full load of one weapon, so the helicopter
    // with 10 in its ammo misses nothing and the one with 0 misses all.
    objectInfoTable[kHeli]->setMaxWeapons(1);
    objectInfoTable[combattest::kShot]->setNumShots(10, 0);
    for (commandUnit* u : {full, empty, otherBase})
        u->homeBaseType = kHangar;
    // This one is out of shots too and differs from the ordered helicopter only in its base type,
    // which is what keeps it from this hangar.
    otherBase->homeBaseType = 51;
    for (commandUnit* u : {empty, otherBase})
        for (int32_t& a : u->ammo)
            a = 0;
    for (int32_t& a : full->ammo)
        a = 10;
    for (commandUnit* u : {full, empty, otherBase}) {
        u->combat->weaponType = combattest::kShot;
        // At full health these three can qualify only through their shots, not as damaged
        // aircraft.
        u->health = u->getMaxHealth();
    }
    // Both are aircraft at half health, yet only the helicopter is ordered. The plane shows that
    // damage does not send this type to reload.
    for (commandUnit* u : {damaged, plane}) {
        u->maxHealth = 100.0f;
        u->health = 50.0f;
    }

    select({lead, full, empty, otherBase, damaged, plane, hangar});
    hover(hangar);
    sob::sendReloadOrder();
    std::vector<int> ordered;
    for (const order& o : sentOrders())
        ordered.push_back(o.unit);
    // The hangar is selected as well and is not sent to itself. The lead goes without its shots or
    // health mattering.
    EXPECT_EQ(ordered, (std::vector<int>{h(lead), h(empty), h(damaged)}));
}

// ---- Shift and the clearing rules ----

TEST_F(selectionCommands, ShiftQueuesTheLocalPlayersOrdersOnly) {
    commandUnit* own = add(red, kTank, objpos(20, 0, 20), true);
    commandUnit* foreign = add(blue, kTank, objpos(22, 0, 20), true);
    const objpos D(40, 0, 40);
    struct Case {
        bool shift;
        commandUnit* unit;
        // Holding Shift takes the replace bit away and leaves the rest: 0xA0 becomes 0x80 for a
        // move and 0x20 becomes 0 for the other commands. For a unit of another player the key
        // changes nothing.
        int moveFlags; // with the move's 0x80
        int flags;
    };
    const Case cases[] = {
        {false, own, 0xA0, 0x20},
        {true, own, 0x80, 0x00},
        {true, foreign, 0xA0, 0x20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shift ? "shift " : "") + (c.unit == own ? "own" : "foreign"));
        // Sets the key for each case in both directions, so a case without Shift does not inherit
        // the key held by the one before.
        jxtest::holdKey(kScanLeftShift, c.shift);
        select({c.unit});
        sob::moveSelection(D, 0);
        std::vector<order> got = sentOrders();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].flags, c.moveFlags);
        select({c.unit});
        sob::sendUnloadOrder(D);
        sob::sendReturnToBaseOrder();
        // Needed because an order to return clears the selection even with the setting off, unless
        // it was queued.
        select({c.unit});
        sob::orderSelectionAt(D, true, false);
        got = sentOrders();
        // One message from the return and one from the attack; the unload adds none.
        ASSERT_EQ(got.size(), 2u); // the tank is no carrier
        for (const order& o : got)
            EXPECT_EQ(o.flags, c.flags) << o.kind;
    }
}

TEST_F(selectionCommands, TheSelectionAfterwardsFollowsItsRuleTheSettingAndTheButtons) {
    commandUnit* a = add(red, kTank, objpos(20, 0, 20), true);
    commandUnit* b = add(red, kTank, objpos(22, 0, 20), true);
    commandUnit* dead = add(red, kTank, objpos(24, 0, 20));
    // The handle of a unit that no longer exists. It joins the selection in each case, so the
    // rules are also tried with a dead entry in the list.
    const uint32_t deadHandle = uint32_t(h(dead));
    mine.pop_back();
    const std::vector<uint32_t> both = {uint32_t(h(a)), uint32_t(h(b))};
    const std::vector<uint32_t> noneLeft;
    // A made-up handle that stands for an earlier pending selection. Whether it is still there
    // afterwards shows if a rule replaced the list.
    const std::vector<uint32_t> earlier = {777};
    // One command for each rule: guard is rule A without a replace bit and repair is rule A with
    // one, move is M, return is R and remove is D.
    enum Command { kGuard, kMove, kRepair, kReturn, kRemove };
    struct Case {
        const char* what;
        Command command;
        bool setting, buttons, shift;
        std::vector<uint32_t> selection, pending;
        int group;
    };
    // When A clears, the live selection becomes the pending one and the group is reset to -1; it
    // needs the setting and not both buttons. M needs the setting too, but ignores the buttons and
    // touches only the selection. R clears whatever the setting. A queued order keeps the
    // selection under M, R and A with the replace bit. D clears all three, except that with both
    // buttons held the pending list and the group stay.
    const Case cases[] = {
        {"A, setting off", kGuard, false, false, false, both, earlier, 3},
        {"A, setting on", kGuard, true, false, false, noneLeft, both, -1},
        {"A, both buttons held", kGuard, true, true, false, both, earlier, 3},
        {"A, queued: rule A without the replace bit clears", kGuard, true, false, true, noneLeft,
         both, -1},
        {"A with the replace bit, queued", kRepair, true, false, true, both, earlier, 3},
        {"A with the replace bit, replaced", kRepair, true, false, false, noneLeft, both, -1},
        {"M, setting off", kMove, false, false, false, both, earlier, 3},
        {"M, setting on", kMove, true, false, false, noneLeft, earlier, 3},
        {"M, both buttons do not count", kMove, true, true, false, noneLeft, earlier, 3},
        {"M, queued", kMove, true, false, true, both, earlier, 3},
        {"R, setting off", kReturn, false, false, false, noneLeft, earlier, 3},
        {"R, queued", kReturn, true, false, true, both, earlier, 3},
        {"D", kRemove, false, false, false, noneLeft, noneLeft, -1},
        {"D, both buttons held", kRemove, false, true, false, noneLeft, earlier, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        deselectAfterOrderSwitch = c.setting ? 1 : 0;
        pointer.bothButtonsHeld = c.buttons ? 1 : 0;
        jxtest::holdKey(kScanLeftShift, c.shift);
        select({a, b});
        commandObj::selectionList.add(deadHandle);
        commandObj::pendingSelectionList.count = 0;
        commandObj::pendingSelectionList.add(777);
        // Any group other than -1 would do; the rules that clear it leave -1.
        commandObj::currentGroup = 3;
        switch (c.command) {
        case kGuard:
            sob::sendGuardOrder(nullptr);
            break;
        case kMove:
            sob::moveSelection(objpos(40, 0, 40), 0);
            break;
        case kRepair:
            // Both must be able to repair, so that the command has takers whichever of the two
            // leads.
            a->repairs = b->repairs = true;
            sob::sendRepairOrder(a);
            break;
        case kReturn:
            sob::sendReturnToBaseOrder();
            break;
        case kRemove:
            sob::removeSelectedUnits();
            break;
        }
        // A copy, so dropping the dead handle for the comparison does not change the list under
        // test.
        std::vector<uint32_t> selection = list(commandObj::selectionList);
        // A dead entry no rule reaches stays where it was.
        if (!selection.empty() && selection.back() == deadHandle)
            selection.pop_back();
        EXPECT_EQ(selection, c.selection);
        EXPECT_EQ(list(commandObj::pendingSelectionList), c.pending);
        EXPECT_EQ(commandObj::currentGroup, c.group);
        // The flag on the object has to agree with the list: it goes when the selection is cleared
        // and stays when it is kept.
        EXPECT_EQ((a->selection.flags & jxselect::kSelected) != 0, !c.selection.empty());
        // The messages themselves are not checked here, only removed from the queue.
        jxtest::takeSentOrders();
        if (c.command == kRemove) {
            EXPECT_NE(a->flags & game_object::kDeadFlag, 0u);
            // Removal marks the units dead but leaves the objects in place. The mark is taken off
            // so that both serve as live units in the next case.
            a->flags &= ~game_object::kDeadFlag;
            b->flags &= ~game_object::kDeadFlag;
        }
    }
}

TEST_F(selectionCommands, RemovingTheSelectedUnitsDoesNothingInANetworkGame) {
    commandUnit* a = add(red, kTank, objpos(20, 0, 20));
    select({a});
    // TearDown() sets this back to false, so the other tests run as a local game.
    networkGame = true;
    sob::removeSelectedUnits();
    EXPECT_EQ(list(commandObj::selectionList), std::vector<uint32_t>{uint32_t(h(a))});
    EXPECT_EQ(a->flags & game_object::kDeadFlag, 0u);
}

// ---- The cases ----

TEST_F(selectionCommands, APlaneEmptiesTheSelectionAndEveryLaterEntryIsStillOrdered) {
    commandUnit* plane = add(red, kPlane, objpos(20, 0, 20), true);
    commandUnit* tank = add(red, kTank, objpos(22, 0, 20), true);
    tuneWeapons(kPlane, {{0.0f, 20.0f, 0xFFFF, 0}});
    select({plane, tank});
    // The tank is put in the pending list and made the current object, so the checks below show
    // that a plane's order clears these as well, although they name another unit.
    commandObj::pendingSelectionList.add(uint32_t(h(tank)));
    commandObj::currentCommandHandle = h(tank);
    sob::orderSelectionAt(objpos(30, 0, 30), false, false);
    std::vector<int> ordered;
    for (const order& o : sentOrders())
        ordered.push_back(o.unit);
    // The plane comes first and empties the selection while the order is being given out. The tank
    // after it is still reached, so the walk must not depend on the live list. In an attack on an
    // object, by contrast, the plane leaves the pending selection only.
    EXPECT_EQ(ordered, (std::vector<int>{h(plane), h(tank)}));
    EXPECT_EQ(commandObj::selectionList.count, 0);
    EXPECT_EQ(commandObj::pendingSelectionList.count, 0);
    EXPECT_EQ(commandObj::currentCommandHandle, 0);
    EXPECT_EQ(plane->selection.flags & jxselect::kSelected, 0);
}

TEST_F(selectionCommands, AGuardWithoutATargetSendsValueZeroToEveryObject) {
    commandUnit* tank = add(red, kTank, objpos(20, 0, 20), true);
    commandUnit* heli = add(red, kHeli, objpos(22, 0, 20));
    commandUnit* tower = add(red, kTower, objpos(25, 0, 25));
    select({tank, heli});
    sob::sendGuardOrder(nullptr);
    // With no target nobody is filtered out: the unarmed helicopter is ordered here and left out
    // below.
    expectOrders(sentOrders(),
                 {o(OM_OI, ORDER_GUARD, h(tank), 0, 0), o(OM_OI, ORDER_GUARD, h(heli), 0, 0)});
    // With a target: only who may act on it (an unarmed helicopter may not), never the target
    // itself.
    objectInfoTable[kHeli]->setMaxWeapons(0);
    // Three different outcomes in one list: the tank is ordered, the helicopter may not act on the
    // target, and the tower is the target.
    select({tank, heli, tower});
    sob::sendGuardOrder(tower);
    expectOrders(sentOrders(), {o(OM_OI, ORDER_GUARD, h(tank), 0, h(tower))});
}

TEST_F(selectionCommands, AGroupMoveKeepsEachUnitsOffsetFromTheCoreCentre) {
    commandUnit* left = add(red, kTank, objpos(20, 0, 20));
    commandUnit* right = add(red, kTank, objpos(22, 0, 20));
    // Far from the others: outside the core, it moves the mean but not the core centre.
    commandUnit* straggler = add(red, kTank, objpos(21, 0, 26));
    select({left, right, straggler});
    const objpos D(40, 0, 40);
    // The second argument is passed through and comes back as each message's mode.
    sob::moveSelection(D, 1);
    const std::vector<order> got = sentOrders();
    ASSERT_EQ(got.size(), 3u);
    // The core centre is (21, 0, 20): the two of the core keep their offsets from it. The
    // straggler's (40, 46) lies beyond 2.5 x the mean squared distance (26 / 3) from the point,
    // so it takes the first point of the square rings around it within that.
    const objpos want[] = {objpos(39, 0, 40), objpos(41, 0, 40), objpos(38, 0, 44)};
    const commandUnit* who[] = {left, right, straggler};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].unit, h(who[i]));
        EXPECT_TRUE(same(got[i].a, want[i])) << text(got[i].a);
        // The third position is the common point for all, while the first is each unit's own
        // place.
        EXPECT_TRUE(same(got[i].c, D));
        EXPECT_EQ(got[i].mode, 1);
        EXPECT_TRUE(who[i]->orderPending);
    }
    // The straggler was ordered but is not counted as a member of the core.
    EXPECT_EQ(sob::memberCount, 2);
    // The shared formation is left reset.
    EXPECT_EQ(theFormation.spread, 0.0f);
    EXPECT_EQ(theFormation.unit, nullptr);
}

TEST_F(selectionCommands, ABuildMoveQueuesItsRobotAndLeavesTheCountsToTheOrder) {
    objectInfoTable[kBuilder]->setUnitClassType(objectInfo::UNIT_CLASS_CONSTRUCTION);
    commandUnit* robot = add(red, kBuilder, objpos(20, 0, 20));
    commandUnit* tank = add(red, kTank, objpos(22, 0, 20));
    robot->placing = true;
    // The job is the type to be built. It comes back in the message both as build and as subject.
    robot->buildJob = kGun;
    // The robot's place beside the gun's cell at the pointer (7, 9), on its side.
    objpos site = pointer.orderPosition, place;
    // The same search the command makes, with the pointer's rotation of 90, run first while the
    // cells are still free.
    ASSERT_TRUE(building::findConstructionSpaceAroundBuilding(robot, kGun, site, place, 90));
    cMouse3d mouse;
    // A build move books its site at the game's pointer, so one has to exist here. It is a local
    // object, which is why gamePointer is set back to null at the end of the test.
    gamePointer = &mouse;
    // Taken before any command: sending the move must leave both counts alone, as they change only
    // when the order itself is carried out.
    const int32_t typeCount = red->getTypeCount(kGun);
    const int32_t pendingCount = red->getPendingObjects();
    size_t sites = mouse.getSites().size();
    for (bool done : {false, true}) {
        SCOPED_TRACE(done ? "build mode done" : "build mode goes on");
        // Decides what is left selected: with the build mode done the selection is emptied,
        // otherwise both units stay for the next site.
        robot->buildModeDone = done;
        select({robot, tank});
        jxtest::clearJournal();
        // The destination given here does not appear in the message: a build move goes to the
        // pointer's position (7, 0, 9). It has no replace bit although Shift is not held, and the
        // tank selected along with the robot gets nothing.
        sob::moveSelection(objpos(40, 0, 40), 0);
        expectOrders(sentOrders(),
                     {o(OM_SENDMOVE, ORDER_MOVE, h(robot), 0x80, 0, place, pointer.orderPosition,
                        pointer.orderPosition, kGun, kGun, 0, 2, h(robot), 90)});
        // The pointer booked the robot's site.
        ASSERT_EQ(mouse.getSites().size(), ++sites);
        EXPECT_EQ(mouse.getSites().back().robotHandle, h(robot));
        EXPECT_EQ(red->getTypeCount(kGun), typeCount);
        EXPECT_EQ(red->getPendingObjects(), pendingCount);
        EXPECT_EQ(commandObj::selectionList.count, done ? 0 : 2);
    }
    // A site the robot cannot build at sends nothing.
    cells.assign(cells.size(), attributeMap::kLand | attributeMap::kBlocked);
    select({robot});
    sob::moveSelection(objpos(40, 0, 40), 0);
    EXPECT_TRUE(sentOrders().empty());
    gamePointer = nullptr;
}

TEST_F(selectionCommands, ForEachSelectedVisitsTheLiveObjectsInListOrder) {
    commandUnit* a = add(red, kTank, objpos(20, 0, 20));
    commandUnit* b = add(red, kTower, objpos(22, 0, 20));
    select({a, b});
    // A handle no object has. The walk skips it and does not count it, hence the result 2, but
    // leaves it in the list, whose count stays 3.
    commandObj::selectionList.add(4000);
    std::vector<int> seen;
    EXPECT_EQ(commandObj::forEachSelected([&](commandObj* o) { seen.push_back(h(o)); }), 2);
    EXPECT_EQ(seen, (std::vector<int>{h(a), h(b)}));
    EXPECT_EQ(commandObj::selectionList.count, 3);
}

} // namespace
