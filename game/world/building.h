// building: the base of every structure (types 32..70): its footprint on the attribute map, the
// rally point, the doors that open for units coming and going, the construction visual, the spy
// virus that locks it, the defence call for help, its death into a ruin and its hand-over.
#pragma once

#include "world/comandob.h"
#include "world/objpos.h"

#include "oxbox.h"
#include "oxvector.h"

#include <cstdint>
#include <vector>

class buildEffect;
class door;
class SpyVirus;
class sob;

class building : public commandObj {
  public:
    // A building of the type at the position for the owner: footprint marked, counted, cloak,
    // shadow and doors set up. The leaf class makes its combat component and joins the list.
    building(int type, const objpos& position, player* newOwner);
    // For the archive only; anywhere else it reports the misuse.
    building();
    ~building() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // ---- overrides of earlier operations ----
    int executeOrder() override;
    void orderRemoved(orderPacket* order) override;
    void orderAdded(orderPacket* order) override;
    void takeDamage(game_object* source, float amount) override;
    void onAttackedBy(commandObj* attacker) override;
    void onHitBy(shot* hit) override;
    void onHidden() override;
    void onRevealed() override;
    void die(int cause) override;
    void updateSelectionState() override;
    void onBuilt() override;
    void makeNeutral() override;
    bool transferTo(player* newOwner) override;
    int captureBy(game_object* captor) override;
    void panelOrder(int kind, int code, int arg, bool alt, int index) override;
    objpos& getEntryPoint() override;
    objpos& getExitPointFor(commandObj* passenger) override;

    // ---- the buildings' own operations, in slot order ----
    // One manufacture step.
    virtual void processManufacture();
    // Attaches a spy virus that lasts the seconds; walls, wall towers and infected buildings
    // are not infected again.
    virtual void infect(int seconds);
    // Removes the virus and unlocks the order queue.
    virtual void cure();
    // The building's index in its owner's command-centre table; -1 for the base class.
    virtual int getCentreSlot() { return -1; }
    // Hands the building to another player; extra is for the leaf classes.
    virtual void switchOwner(player* newOwner, int extra);
    // The pending state becomes current when it is set and differs.
    virtual void applyPendingState();

    // ---- the rest ----
    // Where units come out; always true.
    bool getDoorPoint(int, objpos& out);
    // The per-frame step of every building class's update: doors, upgrades, the frame service.
    void updateDoor();
    // The GS_BUILD handler: the construction visual follows the health.
    int constructionStep();
    // The GS_MANUFACTURE handler of the building classes: one step of the class's own
    // processManufacture.
    int manufactureStep();
    // The defence call: idle units of the owner near the building attack the attacker.
    void callForHelp(commandObj* attacker);
    // Marks the building's slot in its owner's command centre; the slot, or -1 without one.
    int registerWithCommandCentre();
    // Kills every live object of the selection with the cause; nothing in a network game.
    static void killSelection(int cause);

    // ---- fields ----
    // An ORDER_UPGRADE is queued.
    uint8_t upgradeOrdered = 0;
    // The cells the building occupies on the attribute map.
    oxCBox3d footprint;
    // Where new units go after leaving; x = 0 means none.
    objpos rallyPoint;
    // Saved words nothing reads.
    objpos reservedPosition;
    int32_t reservedWords[40] = {};
    int32_t reservedWord = 0;
    // The construction visual, owned; not saved.
    buildEffect* constructionEffect = nullptr;
    // The infection, owned; null when clean.
    SpyVirus* spyVirus = nullptr;
    // Manufacture repeats the current build order.
    uint8_t repeatBuild = 0;
    // The doors, owned; null when the model has no door leaves.
    door* doors = nullptr;
    // Game time (ms) at which open doors close again.
    int64_t doorCloseTime = 0;

  protected:
    // The node's place and turn and the poses of its animated parts (each spinner's and
    // slider's first child: a door leaf, a turret, a barrel). Set-up steps that update the model
    // seat it on the ground and move those parts to the clock of that moment: while an archive
    // is read, the node is put back as it was saved.
    struct partPose {
        oxCNode* part;
        oxCVector3d turn;
        oxCVector3d place;
    };
    struct nodePlace {
        float at[3] = {};
        float turn[3] = {};
        std::vector<partPose> parts;
    };
    nodePlace takeNodePlace() const;
    void putNodeBack(const nodePlace& place);
    // The poses of the animated parts under the node, the node's own among them.
    static void takePartPoses(oxCNode* node, std::vector<partPose>& out);

  private:
    // The class's shadow set-up (not for the bridge).
    void setUpShadow();
    void serializeFootprint(poCArchive& archive, bool loading);
    // The owner's credit storage maximum holds the storage of every complete building once: a
    // building under construction and a ruin do not count.
    bool storageCounts() const;
    void changeStorage(player* of, float sign);
    // Every queued build and research order gives its reservation back to the owner.
    void giveBackReservations();
    void takeAttackerAsTarget(commandObj* attacker);
    bool canHelpAgainst(commandObj* helper, commandObj* attacker);
    // ORDER_REPAIR: the ruin (if it is one) comes back under repair.
    void startRepair();

  public:
    // ---- the manufacture queue (world/manufacture.cpp) ----
    // The ORDER_STOP, ORDER_BUILD, ORDER_SETRALLY and ORDER_DISTRIBUTE cases of executeOrder.
    void executeManufactureOrder(const orderPacket& packet);
    // The panel's cancel of one queued build of the type: a REMOVE message when one is queued.
    void cancelOneBuild(int type);
    // A SETRALLY message (run first and once) for every live object of the selection; the
    // selection's count.
    static int setRallyPointForSelection(const objpos& point);
    // A spy virus is inside.
    bool isInfected() override { return spyVirus != nullptr; }
    // The door point stepped outward until its cell has no structure; the walk stops at the map
    // edge with the last point inside.
    objpos stepOutOfStructure(const objpos& doorPoint);

  private:
    // ORDER_BUILD becomes current: the unit of the type is started.
    void startBuild(int32_t type);
    // ORDER_STOP: the work stops with its refunds and the queue is emptied.
    void stopWork();
    // ORDER_SETRALLY: none on a structure.
    void setRallyPoint(const objpos& point);
    // ORDER_DISTRIBUTE: half of the difference of a long queue goes to the other factory.
    void distributeQueue(int32_t otherHandle);
    // The made unit leaves by the door for the rally point and joins its owner's side.
    void releaseUnit(sob* unit, const objpos& doorPoint);

  public:
    // ---- Used by the sites ----
    // Marks (or clears) the cells of footprint on the attribute map: the structure bit, and for
    // every type but the bridge the footprint bit.
    void updateMapFootprint(bool mark, int32_t type);
    // Where a robot stands to repair this building; false without a repairer or a free cell.
    bool findRepairSpaceAroundBuilding(sob* repairer, objpos& out);
    // Where a construction robot stands to build a structure of the type at the site; false
    // when the site cannot be built on.
    static bool findConstructionSpaceAroundBuilding(sob* builder, int32_t type, objpos& site,
                                                    objpos& out, float rotation);
    // ---- End of the sites ----
};
