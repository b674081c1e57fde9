// sob: the base of every mobile unit (robots, vehicles, aircraft, ships). It turns the head order
// of the unit's queue into a route request, a state change or an immediate effect, owns the route
// it follows, handles arrival, stopping and dying, and keeps the route parameters every request
// copies. The leaf classes supply the state tables, startMove and getSpeed.
#pragma once

#include "rfvehicle.h"
#include "shell/timers.h"
#include "world/comandob.h"
#include "world/drawnobj.h"
#include "world/objpos.h"

#include <cstdint>

class apath;
class battalion;
class orderPacket;
class shot;

class sob : public commandObj {
  public:
    // The object is dying: it no longer takes orders (set when it enters its death state).
    static constexpr uint32_t kDyingFlag = 0x4;
    // The delay between the checks of a vehicle driving along a path, in ms.
    static constexpr int64_t kPathCheckPeriod = 2000;

    // The unit for the owner: counted for it, health scaled by its unit class, a cloak.
    sob(player* owner, int type);
    // For the archive only: serialize fills the values.
    sob();
    // Lets go of the route, takes the counts back, leaves the selection.
    ~sob() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return -1; }
    sob* asUnit() final { return this; }

    // ---- overrides of the bases' operations ----
    int executeOrder() override;
    void takeDamage(game_object* source, float amount) override;
    void onAttackedBy(commandObj* attacker) override;
    void onHitBy(shot* hit) override;
    void die(int cause) override;
    int32_t getHomeBaseType() override { return homeBaseType; }
    void updateSelectionState() override;
    bool isOrderPending() override { return orderPending; }
    void setOrderPending(bool pending) override { orderPending = pending; }
    void onBuilt() override {}
    void irradiate() override;
    ::radiation* getRadiation() override { return radiation; }
    void stop() override;

    // ---- the operations units add, in slot order ----
    // The construction robot overrides it.
    virtual bool isBuildModeDone() { return true; }
    // Enters the movement state once a path is ready.
    virtual void startMove() = 0;
    // Arrival: true when the order list was changed and the caller must leave the state alone.
    virtual bool onPathEnd();
    // Turreted classes turn their weapon toward the point.
    virtual void aimAt(const objpos&) {}
    // Armed classes aim and fire once reloaded.
    virtual void aimAndFire(const objpos&) {}
    // Helicopters at their flying height.
    virtual bool isAtCruiseHeight() { return false; }
    // Added (x 0.9) to the eye height of the firing-spot searches of types 20 to 24.
    virtual float extraValue2() { return 0.0f; }
    virtual float getSpeed() = 0;
    // Following the guarded object.
    virtual void pursueTarget(bool force);
    virtual void checkPursuit();
    virtual void pursueTargetDirect(bool force);
    virtual void checkPursuitDirect();

    // ---- routes, orders, feedback ----
    // Asks for a route to the destination: straight when unrestricted, else searched with the
    // unit's terrain limits. The unit then waits for it (GS_WAIT_FOR_PATH).
    void startPathTo(const objpos& destination, bool unrestricted);
    // The line from the guarded object to the unit, then the frame service; its result.
    int showTargetMarker();
    // The state dying enters, with what leaving the game's lists takes.
    void enterDeathState(uint16_t deathState);

    // ---- Pursuit and attack moves (world/sobattack.cpp) ----
    // ORDER_ATTACK and ORDER_ATTACK_TFEAT: go where the position can be fired at.
    void orderAttackPosition(orderPacket* order);
    // ORDER_ATTACK_NME: go where the target can be fired at.
    void order_attack_nme(orderPacket* order);
    // A free spot around the target from which the mount's weapon reaches it.
    static bool findFiringSpotAround(sob* mover, game_object* target, objpos& out, int mount);
    // A free spot on the line toward the target, at least 2 from every taken position (a list
    // of count positions; null none).
    static bool findFiringSpotOnLine(sob* mover, game_object* target, objpos& out, int mount,
                                     const objpos* taken, int count);
    // A free spot next to the target for the mover; inOut holds the wanted spot. The selection's
    // commands pass kLocalSearch: their search never draws from the gameplay generator.
    static constexpr int kLocalSearch = 1;
    static bool recalculateMoveXYZ(sob* mover, objpos& inOut, game_object* target, int flags);
    // Whether the target standing at `at` is seen from the spot, both raised by half their
    // height above the ground (helicopters a little more).
    static bool seesFrom(sob* mover, const objpos& spot, game_object* target, const objpos& at);
    // Lets go of the route and asks for one to the destination within the unit's terrain limits;
    // the unit waits for it.
    void routeToward(const objpos& destination);

  private:
    // The target's centre lies in the weapon's band and sight range, with a line of fire.
    bool canFireAt(commandObj* target, const objpos& centre);
    // The attack on an object with a destination given (P the target's position then, D the
    // destination) or to be chosen.
    void attackFromGivenSpot(orderPacket* order, commandObj* target, objpos P, objpos D);
    void attackFromChosenSpot(orderPacket* order, commandObj* target, const objpos& P);
    // The pursuits share all but the reference of a moving target and the force.
    void pursue(bool force, bool direct);
    // Stops when the guarded object and where it goes are both out of range.
    void givesUpPursuit();

  public:
    // ---- End of pursuit and attack moves ----

    // ---- Damage reactions, boarding and transport (world/sobdamage.cpp) ----
    // Sends up to five idle neighbours of the owner against the attacker (a computer player's
    // units, once a second per owner), else tries the owner's teleporter.
    void callForHelp(commandObj* attacker);
    // ORDER_BOARD: to the carrier of the handle.
    void boardCarrier(int32_t carrierHandle);
    // ORDER_UNLOAD with a position: the carrier drives there and lets its passengers out.
    void unloadAt(const objpos& position);
    // A cargo holder lets the unit out toward the destination.
    void leaveBuilding(commandObj* holder, const objpos& destination);
    // A factory releases the new unit from the point toward the destination.
    void pathFromPoint(const objpos& from, const objpos& destination);
    // ORDER_CAPTURE: to the target of the handle.
    void captureTarget(int32_t targetHandle);
    // At the end of a path: true when the current order was finished or dropped.
    bool tryBoard();
    // The path animation has ended: lets go of the path, then arrival.
    bool abandonPath();
    // At the end of a route: the unit's battalion (not the pool) counts it as arrived, unless
    // the order is an unrestricted move.
    void noteBattalionArrival();
    // A unit new from a factory joins a battalion where its first route ends, or where it stands
    // when that route fails (else it would wait for a battalion, unusable, for ever).
    void joinBattalionOnArrival();
    // A route failed: asks the owner's transport for a ride.
    bool requestTransport();
    // Where the current order leads; (0, 0, 0) none.
    void getOrderDestination(objpos& out);
    void checkFlagWait();
    // Every frame: leaves cells marked blocked.
    void leaveBlockedCell();
    // The GS_AWAIT_ALL_CLEAR handler of the robot classes: the unit waits while its head order is
    // the wait (ORDER_ALL_CLEAR ends it); a wait gone from the head some other way leaves the
    // unit standing. Always 0.
    int advanceOrderChain();
    // At the service building of serviceHandle.
    void repairAndRearm();
    // A force generator of the owner with its shield up stands within 20 of the unit.
    bool findCoveringShield();
    // The same for any object of a player: an active force field of its owner's covers it.
    static bool isCoveredByShield(commandObj* object);

  private:
    // The two escapes of leaveBlockedCell: off a bridge cell, out of a structure's footprint.
    void leaveBridgeCell();
    void leaveFootprint();

  public:
    // ---- End of damage reactions, boarding and transport ----

    // Every passenger of a carrier stops its attack (world/cargovehicle.cpp).
    void forEachCargoCombat();

    // ---- The building site tests (units/buildsites.cpp) ----
    // Whether the other object, standing where this unit wants to build, may be sent aside: a
    // friend's object that is idle, or busy with anything but an attack, a build or (as a rule) a
    // wait for all clear, and not in a transport battalion.
    bool isMovableFriend(game_object* other);
    // ---- End of the building site tests ----

    // ---- What the unit classes and the mission's hero blocks provide (their code comes with
    // them) ----
    // Hero units tell the mission's alight blocks they arrived.
    void notifyHeroAlightBlocks();
    // ---- End of the unit classes ----

    // ---- The computer players' battalion orders (world/battalionorders.cpp) ----
    // A battalion defending a flag moves to P (the leader's approach point) in formation; mode
    // goes with the members' moves.
    static void moveBattalionTo(::battalion* b, const objpos& p, int mode);
    // A battalion captures its target flag: the leader takes it (attacking its taker first),
    // engineers attack a valuable building nearby, the others gather around the flag.
    static void performAiAction(::battalion* b);
    // ---- End of the battalion orders ----

    // ---- The commands of the selection (world/selcommands.cpp) ----
    // Each walks the local player's selection as it stood when the command began and sends one
    // order message per object that takes part; nothing is carried out on the spot. The object
    // a command acts on, where none is passed, is the one under the pointer (hoverHandle).
    // Units (no buildings or flags) to the destination, in formation; mode goes with the moves.
    static void moveSelection(const objpos& destination, int moveMode);
    // The lead takes the flag under the pointer; the other units gather around it.
    static void sendGrabFlagOrder();
    // An attack on a position (every unit, or only armed ones; a terrain feature's position)
    // and on an object, each unit at its own place in a ring around the target.
    static void orderSelectionAt(const objpos& position, bool allUnits, bool featureAttack);
    static void orderSelectionOn(commandObj* target);
    // The lead, and units that can repair or disarm it, go to repair the object.
    static void sendRepairOrder(commandObj* object);
    // Explosives experts lay a mine at the object; spies infect it.
    static void sendLayMineOrder(commandObj* object);
    static void sendInfectOrder(commandObj* object);
    // To the base under the pointer: rearming, repairing, or the lead alone.
    static void sendReloadOrder();
    // Into the carrier under the pointer, as far as room and seats go.
    static void sendBoardOrder();
    // Selected carriers let their passengers out at the position.
    static void sendUnloadOrder(const objpos& position);
    // The lead captures the object under the pointer.
    static void sendCaptureOrder();
    // Every selected object to the base under the pointer (or its own without one).
    static void sendReturnToBaseOrder();
    // Selected buildings and flags stop attacking.
    static void sendStopAttackOrder();
    // The lead and the helicopters switch between flying and landing.
    static void sendGoUpDownToSelection();
    // Every selected object that may act on it guards the object (0: its own spot).
    static void sendGuardOrder(commandObj* guarded);
    // Every selected object of this unit's type switches to the weapon mode.
    void sendOrderToSelection(int32_t weaponMode);
    // The developer's key: every selected object is killed (nothing in a network game).
    static void removeSelectedUnits();
    // ---- End of the commands of the selection ----

    // ---- Queries of the frame update (world/unitqueries.cpp) ----
    // Free for the computer player to pick: alive, unassigned, without patrol, capture, guard,
    // cargo or carrier, not a hero, and available.
    bool isIdle();
    // A spy counts as hidden three seconds after it last fired, attacked, infected or was
    // uncloaked; false for every other type.
    bool isSpyHidden();
    // The unit follows a route that leads away from the point.
    bool isHeadingAwayFrom(const objpos& p);
    // The unit follows a route and faces within 90 degrees of the direction to the point.
    bool isHeadingTowards(const objpos& p);
    // No unit of the player (of anyone when anyOwner) stands close by, unless it drives away.
    bool isPathClear(bool anyOwner);
    // ---- End of the frame update's queries ----

    // ---- fields ----
    // First what the frame's passes read of every unit.
    // The unit's current route, owned; null none.
    apath* path = nullptr;
    // The radiation companion, owned; null until irradiated.
    ::radiation* radiation = nullptr;
    // An order message for the unit was sent and has not been carried out yet.
    bool orderPending = false;
    // The combat component started a chase.
    bool chasingTarget = false;
    // Sent to a formation place around a target; cleared on arrival. Attackers are ignored.
    bool formationMove = false;
    direction facing;
    // The game time (ms) at which a spy last showed itself (isSpyHidden); kept here for the spy
    // class.
    int64_t spyShownTime = 0;
    // Restarted whenever a vehicle starts along a path.
    tiCPeriodicTimer pathTimer{kPathCheckPeriod};
    // The route parameters every request copies.
    rfCVehicle routeVehicle;
    // Saved; nothing else reads it.
    uint8_t spareBit : 1 = 0;
    // The idle wander of computer players' ships.
    tiCCountdownTimer moveTimer;
    // Saved, never set.
    poCPersistence* spareRef1 = nullptr;
    poCPersistence* spareRef2 = nullptr;
    // Consecutive checks that found the unit enclosed by blocked cells.
    int32_t blockedCount = 0;
    // The unit's last position on a cell that was not blocked.
    objpos lastFreePosition;
    // The service building of an ORDER_RELOAD; 0 none.
    int32_t serviceHandle = 0;
    // The building type the unit is serviced at (34 air hangar, 51 shipyard); 0 none.
    int32_t homeBaseType = 0;
    // New from a factory: joins a battalion on arrival.
    bool awaitingBattalion = false;
    // Restarted with a drawn duration whenever the unit classes' units come to stand; the stand
    // handlers' pursuit is told whether it has run out.
    tiCCountdownTimer idleCountdown;

    // The number of members the current formation command places, saved with the first unit
    // of an archive.
    static int32_t memberCount;

    // ---- What the level loader sets (its code comes with the level loader) ----
    int32_t experienceLevel = 0;
    int32_t secondLevel = 0;
    // A building's level byte.
    uint8_t levelByte = 0;
    // ---- End of what the level loader sets ----

  private:
    // A stale or missing target: the order leaves the queue and the unit stands.
    void dropOrder();
    // What every order that ends normally does last.
    void finishOrder(int32_t orderType);
    bool executeGrabFlag(orderPacket& order);
    bool executeReload(orderPacket& order);
    void executeUnload(orderPacket& order);
    bool executeUnloadSingle(orderPacket& order);
    void executeShield();
    void executeAggressionLevel(int32_t level);
    void executeAllClear();
    void arriveAtFlag(orderPacket& order);
    // The ring colour and whether the rings are drawn: the object under the pointer.
    void drawRingsUnderPointer();
};
