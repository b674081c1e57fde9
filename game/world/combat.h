// combat: the fighting component of an armed command object, a persistent object its owner
// points to and that points back to its owner. It keeps what the owner fires (the shot type,
// the weapon index of each mount, one reload countdown per weapon index), whom it fights (the
// ordered, current, last and cached targets), where (guard point, aim point) and how willing it
// is (the current and default aggression bits). Beside it the shared weaponless component
// CdummyCombatObj and the free functions of target choice that units, buildings and the
// selection commands use.
//
// Targets are command objects: a building is as good a target as a unit, so the operations
// answer commandObj* where a caller might expect a unit.
#pragma once

#include "catalogue/objinfo.h"
#include "shell/timers.h"
#include "world/objpos.h"

#include "poPersistence.h"

#include <cstdint>

class commandObj;
class game_object;
class sob;

// The aggression bits of `aggression` and `defaultAggression` (and of the type records).
enum : uint16_t {
    AGGRESSION_STAND_GROUND = 0x0001,
    AGGRESSION_AUTO_TARGET = 0x0002,
    AGGRESSION_TARGET_LOST = 0x0010,
    AGGRESSION_CHASING = 0x0020,
    AGGRESSION_GUARD = 0x0040,
    AGGRESSION_NO_PURSUIT = 0x0080,
    AGGRESSION_ATTACK_MOVE = 0x0100,
};

class combat : public poCPersistence {
  public:
    static constexpr int kWeapons = 6;
    // Saved with the reserve words; the largest float.
    static constexpr float kReserve = 3.4028235e38f;
    // The tolerance of the range band, on squared distances.
    static constexpr float kRangeTolerance = 0.0078125f;
    // The candidates one best-target search considers.
    static constexpr int kMaxCandidates = 16;

    // Both points and the cached position at the origin, no cached target, six stopped
    // countdowns; attachTo does the rest.
    combat();
    // Scalar deleting destructor: the countdowns and the points go with the object.
    ~combat() override = default;
    combat(const combat&) = delete;
    combat& operator=(const combat&) = delete;

    // ---- the operations, in slot order ----
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    virtual void attachTo(commandObj* newOwner);
    virtual commandObj* getTarget();
    virtual commandObj* getOrderedTarget();
    virtual int getOrderedTargetHandle();
    virtual int getTargetHandle();
    virtual void setBothTargets(game_object* target);
    virtual void clearAllTargets();
    virtual void setTargetWithWeapon(game_object* target, int weapon);
    virtual void setTargetObject(game_object* target);
    virtual void setTargetHandleWithWeapon(int handle, int weapon);
    virtual void setTargetHandle(int handle);
    virtual void clearTarget();
    virtual void setOrderedTargetHandle(int handle);
    virtual void setOrderedTarget(game_object* target);
    virtual void setGuardPoint(float x, float y, float z);
    virtual void setGuardPointFrom(const objpos& p);
    // The guard point when its x and z are both set.
    virtual bool getGuardPointIfSet(objpos& out);
    // The entry points of the owners' tick code (target choice).
    virtual commandObj* acquireTarget();
    virtual commandObj* chooseTarget(objpos& out);
    virtual commandObj* chooseTargetToAttack(objpos& out);
    // Engages the ordered or current target, or plans a move toward it; fireState is the state
    // to enter when the target can be fired at (0 leaves the state alone).
    virtual commandObj* updateNmeAttack(objpos& out, uint16_t fireState);
    // Whether the owner can fire at its guard point from where it stands.
    virtual bool canEngage(objpos& out, uint16_t fireState);
    // Validates a target handle as an attackable enemy; drops it when not.
    virtual bool resolveTarget(int handle, commandObj*& out);
    virtual commandObj* getLiveOrderedTarget(objpos& out);
    virtual commandObj* getLiveTarget(objpos& out);
    virtual bool getGuardPoint(objpos& out);
    virtual bool pickTarget(objpos& out);
    virtual uint16_t getAggression();
    virtual void addAggression(uint16_t bits);
    virtual void addDefaultAggression(uint16_t bits);
    virtual void toggleAggression(uint16_t bits);
    virtual void toggleDefaultAggression(uint16_t bits);
    virtual void removeAggression(uint16_t bits);
    virtual void removeDefaultAggression(uint16_t bits);
    virtual void resetAggression();
    virtual void setDefaultAggression(uint16_t bits);
    // The default word from the owner's type; the low four bits of the current one follow it.
    virtual void initAggressionFromInfo();
    virtual OBJ_TYPE getWeaponType();
    virtual void setWeaponType(OBJ_TYPE type);
    virtual float getAimX();
    virtual float getAimY();
    virtual float getAimZ();
    virtual objpos* getAimPointRef();
    virtual void getAimPoint(objpos& out);
    virtual void setAimX(const float* x);
    virtual void setAimY(const float* y);
    virtual void setAimZ(const float* z);
    virtual void setAimPoint(const objpos& p);
    // What the weapon's reload countdown still has to run.
    virtual int64_t getReloadTime(int weapon);
    // Starts the weapon's reload scaled by the owner's accuracy; false while it still reloads.
    virtual bool startReload(int weapon, int unused);
    virtual void extraHook12() {}
    // Spends shots of the current weapon: true while some are left (always for unlimited).
    virtual bool useAmmo(int count);
    virtual int64_t getReloadRemaining(int weapon);
    virtual bool startReloadDefault(int weapon);
    // The weapon is ready at once.
    virtual void clearReload(int weapon);
    // The target search with its consequences: target taken, state, back-off move.
    virtual game_object* searchTarget(objpos& outPos, float* outScore);
    // The target handed to the owner, counted in its player's battle statistics.
    virtual void setLastTarget(game_object* target);
    virtual commandObj* getLastTarget();
    virtual int getLastTargetHandle();
    virtual void releaseTargets();
    virtual void releaseTarget(int handle);
    // Whether the owner faces the target within tolerance and the shot path is clear.
    virtual bool checkLineOfFire(const objpos& target, float* outHeading, float tolerance);
    virtual void stopAttack();
    virtual void guardPosition(const objpos& p);
    virtual void attackObject(commandObj* target);
    virtual objpos* getGuardRecord();
    virtual void getTargetPosition(objpos& out);
    virtual int getWeaponMount(int mount);
    // Note the order: the weapon index first, then the mount.
    virtual void setWeaponMount(int weapon, int mount);
    // The best target among the enemies in sight.
    virtual commandObj* findBestTarget(objpos& outPos, float* outScore, int* outWeapon,
                                       bool* outTooClose);
    virtual OBJ_TYPE getDefaultWeapon();
    virtual float getFireRate(int weapon);

    // ---- the rest ----
    // The current weapon: the weapon index of mount 0.
    int currentWeapon() const { return weaponMount[0]; }
    // The weapon record (the shot type's catalogue record); null when unarmed or unknown.
    objectInfo* weaponInfo() const;
    // The class-wide auto-target toggle is cleared once per frame by the live-object pass.
    static void clearFrameFlags();

    // ---- fields ----
    // What the frame's target choice and aim read first; of the reload countdowns mostly the
    // first weapon's; the words nothing reads last.
    commandObj* owner = nullptr;
    OBJ_TYPE weaponType = 0;
    uint16_t aggression = 0;
    uint16_t defaultAggression = 0;
    int32_t weaponMount[kWeapons] = {};
    int32_t orderedTargetHandle = 0;
    int32_t targetHandle = 0;
    int32_t targetWeapon = -1;
    int32_t lastTargetHandle = 0;
    int32_t cachedTargetHandle = 0;
    int32_t cachedWeapon = 0;
    objpos cachedTargetPosition;
    bool lineOfSightConfirmed = false;
    objpos guardPoint;
    objpos aimPoint;
    tiCCountdownTimer reloadTimers[kWeapons];
    int32_t spareWord = 0;
    float reserveA = kReserve;
    float reserveB = kReserve;
    int32_t spareHandle = 0;

    // Class-wide, saved once per archive: the selection commands' handle, and the toggle that
    // makes every selected unit flip AGGRESSION_AUTO_TARGET in both words this frame.
    static int32_t classHandle;
    static bool toggleAutoTarget;

  protected:
    // The common end of resolveTarget and releaseTarget.
    void dropTarget(int handle);
    // The range band test of the current weapon from the owner to a point.
    bool inRangeBand(const objpos& p, float* outDistSq = nullptr);
    // The owner's route to a point: path cancelled, a new request, GS_WAIT_FOR_PATH.
    void requestMoveTo(const objpos& destination);
};

// The shared component of objects without weapons: every operation does nothing (it keeps
// only its own aim point), and one instance exists for the whole program.
class CdummyCombatObj : public combat {
  public:
    // For the archive only: a loaded copy is inert and never becomes the shared one.
    CdummyCombatObj() = default;

    // The one shared instance.
    static CdummyCombatObj& shared();

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    // Links owner and component both ways, nothing else.
    void attachTo(commandObj* newOwner) override;
    commandObj* getTarget() override { return nullptr; }
    commandObj* getOrderedTarget() override { return nullptr; }
    int getOrderedTargetHandle() override { return 0; }
    int getTargetHandle() override { return 0; }
    void setBothTargets(game_object*) override {}
    void clearAllTargets() override {}
    void setTargetWithWeapon(game_object*, int) override {}
    void setTargetObject(game_object*) override {}
    void setTargetHandleWithWeapon(int, int) override {}
    void setTargetHandle(int) override {}
    void clearTarget() override {}
    void setOrderedTargetHandle(int) override {}
    void setOrderedTarget(game_object*) override {}
    void setGuardPoint(float, float, float) override {}
    void setGuardPointFrom(const objpos&) override {}
    bool getGuardPointIfSet(objpos&) override { return false; }
    commandObj* acquireTarget() override { return nullptr; }
    commandObj* chooseTarget(objpos&) override { return nullptr; }
    commandObj* chooseTargetToAttack(objpos&) override { return nullptr; }
    commandObj* updateNmeAttack(objpos&, uint16_t) override { return nullptr; }
    bool canEngage(objpos&, uint16_t) override { return false; }
    bool resolveTarget(int, commandObj*&) override { return false; }
    commandObj* getLiveOrderedTarget(objpos&) override { return nullptr; }
    commandObj* getLiveTarget(objpos&) override { return nullptr; }
    bool getGuardPoint(objpos&) override { return false; }
    bool pickTarget(objpos&) override { return false; }
    uint16_t getAggression() override { return 0; }
    void addAggression(uint16_t) override {}
    void addDefaultAggression(uint16_t) override {}
    void toggleAggression(uint16_t) override {}
    void toggleDefaultAggression(uint16_t) override {}
    void removeAggression(uint16_t) override {}
    void removeDefaultAggression(uint16_t) override {}
    void resetAggression() override {}
    void setDefaultAggression(uint16_t) override {}
    void initAggressionFromInfo() override {}
    OBJ_TYPE getWeaponType() override { return 0; }
    void setWeaponType(OBJ_TYPE) override {}
    float getAimX() override { return 0.0f; }
    float getAimY() override { return 0.0f; }
    float getAimZ() override { return 0.0f; }
    objpos* getAimPointRef() override { return &aimPoint; }
    void getAimPoint(objpos& out) override { out = objpos(0.0f, 0.0f, 0.0f); }
    void setAimX(const float* x) override { aimPoint.x = *x; }
    void setAimY(const float* y) override { aimPoint.y = *y; }
    void setAimZ(const float* z) override { aimPoint.z = *z; }
    void setAimPoint(const objpos& p) override { aimPoint = p; }
    int64_t getReloadTime(int) override { return 0; }
    bool startReload(int, int) override { return false; }
    void extraHook12() override {}
    bool useAmmo(int) override { return false; }
    int64_t getReloadRemaining(int) override { return 0; }
    game_object* searchTarget(objpos&, float*) override { return nullptr; }
    void setLastTarget(game_object*) override {}
    commandObj* getLastTarget() override { return nullptr; }
    int getLastTargetHandle() override { return 0; }
    void releaseTargets() override {}
    void releaseTarget(int) override {}
    void stopAttack() override {}
    void guardPosition(const objpos&) override {}
    void attackObject(commandObj*) override {}
    // A class-wide record at the origin, apart from the component's own guard point.
    objpos* getGuardRecord() override;
    void getTargetPosition(objpos&) override {}
    int getWeaponMount(int) override { return 0; }
    void setWeaponMount(int, int) override {}
    commandObj* findBestTarget(objpos&, float*, int*, bool*) override { return nullptr; }
    OBJ_TYPE getDefaultWeapon() override { return 0; }
    float getFireRate(int) override { return 0.0f; }

  private:
    struct sharedTag {};
    explicit CdummyCombatObj(sharedTag);
};

// The one shared component of objects without weapons.
combat* getDummyCombat();

// ---- Target choice: the free functions ----

// Whether the target point lies in the range band of the owner's current weapon (ground
// distance from the owner's centre); *outDistSq gets the squared distance when it does.
bool distanceToTarget(commandObj* owner, const objpos& target, float* outDistSq);
// Whether the owner can hit the target from where it stands; weapon -1 is the current weapon.
bool hasLineOfFire(commandObj* owner, commandObj* target, int weapon);
bool hasLineOfFireToPosition(commandObj* owner, const objpos& target, int weapon);
// The attack filter of kept targets and the selection commands.
bool canAttack(commandObj* owner, commandObj* target, OBJ_TYPE* weaponType, float* outDistSq,
               objpos* outPos);
// The weapon index to use against a known target at the squared distance; -1 for none
// (*outTooClose set when only a too-close weapon fits).
int chooseWeaponAgainst(commandObj* owner, commandObj* target, OBJ_TYPE* weaponType, float distSq,
                        bool* outTooClose);
// The first weapon of the shooter type that can shoot the target type; -1 for none.
int selectWeaponIndex(OBJ_TYPE shooterType, OBJ_TYPE targetType);
// Whether the owner may fire at the ground position.
bool canShootAt(commandObj* owner, const objpos& position, OBJ_TYPE* weaponType);
