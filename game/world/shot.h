// shot: every projectile in the world (bullets, shells, rockets, grenades, flames, lasers,
// mines), a world object of its own of type 92..137. A unit or building fires one with
// fireShot; it moves itself once per game frame by the movement type of its weapon and ends by
// hitting something or by detonating where its flight ends. Every value that shapes a shot is
// read from the catalogue record of its type for the firing weapon index 0..5.
#pragma once

#include "oxnode.h"
#include "oxvector.h"
#include "world/bresline.h"
#include "world/gameobject.h"
#include "world/shothit.h"

#include <cstdint>

class commandObj;
class game_object;
class objpos;

class shot : public game_object {
  public:
    // The first and last shot types.
    static constexpr int32_t kFirstType = 92;
    static constexpr int32_t kLastType = 137;
    // Whom canHit lets a shot hit.
    enum TargetFilter : int32_t { kUnits = 0, kBuildings = 1, kFlag = 2, kAnything = 3 };

    // A shot of the type for the shooter's owner (the neutral player without shooter). The leaf
    // class puts it into the live-object list.
    shot(commandObj* shooter, int32_t type);
    // For the archive only; anywhere else it reports the misuse.
    shot();
    ~shot() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 1; }

    // ---- overrides of game_object ----
    int executeOrder() override { return 0; }
    // The shooter while its handle validates, else null.
    commandObj* getShooter() override;
    void setTarget(int handle) override { targetHandle = handle; }
    // The last command object the shot damaged, while its handle validates.
    commandObj* getTarget() override;
    bool canHit(game_object* object) override;
    // Keeps the node hit first: true only when the shooter exists, nothing was recorded yet and
    // the node is not the shooter's own.
    bool recordHitNode(oxCNode* n) override;
    oxCNode* getHitNode() override { return hitNode; }
    void restoreAfterLoad() override {}

    // ---- shot's own operations ----
    virtual void createFlightPath() {}
    virtual void setHomingTarget(game_object*) {}
    virtual void setHomingTargetHandle(int32_t) {}
    virtual bool isFlame() { return false; }
    virtual bool isStun() { return false; }
    virtual bool isSniper() { return false; }

    // Ends the flight: the next update detonates the shot.
    void markSpent();
    // Blast damage around the shot; the spared object (may be null) takes none.
    void blast(game_object* spared);

    // ---- fields ----
    // The firing unit's weapon slot 0..5: every weapon value of the type is read for it.
    int32_t weaponIndex = 0;
    // From the firing point to the aim point; moving while the shot is in flight.
    bresline flightLine;
    // The point aimed at before scatter.
    oxCVector3d targetPosition;
    // The flight line's direction byte.
    float headingByte = 0.0f;
    int32_t shooterHandle = 0;
    // The flight has ended: the next update detonates the shot.
    uint8_t spent = 0;
    // The last command object the shot damaged.
    int32_t targetHandle = 0;
    int32_t targetFilter = kAnything;
    // The node of the first object hit; not saved.
    oxCNode* hitNode = nullptr;
};

class genericBullet : public shot {
  public:
    // Movement types of the weapon records.
    static constexpr int32_t kArc = 1;
    static constexpr int32_t kHoming = 2;
    static constexpr int32_t kHeld = 3;
    static constexpr int32_t kBouncing = 4;
    static constexpr int32_t kBouncingFromBelow = 5;
    // Bounce phases: on the arc (0, 1), bouncing, rolling.
    static constexpr int32_t kRolling = 3;
    static constexpr int32_t kLastBouncePhase = kRolling;
    // One substep of the homing and bouncing flights.
    static constexpr int64_t kSubstepMs = 33;

    // A shot of the type, for the weapon index of the shooter (may be null): damage, speed,
    // movement and model from the type's record.
    genericBullet(commandObj* shooter, int32_t type, int32_t weapon);
    // For the archive only; anywhere else it reports the misuse.
    genericBullet();
    // Plays the impact effects when pooledModel is set, and gives the node back.
    ~genericBullet() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // The flight start, also run after loading: the flight model's start, end, apex and
    // velocity, the launch time and the flight duration.
    void restoreAfterLoad() override;
    // One game frame: a flight step, spent, or the detonation (1: delete the shot).
    int update() override;
    void setHomingTarget(game_object* object) override;
    void setHomingTargetHandle(int32_t handle) override { homingTargetHandle = handle; }

    // The model of the shot's type and weapon; a type without one (the flame) flies on an
    // invisible node of its own, so that its flight, hits and effects are those of any shot.
    void attachModel(int graphics);
    // One step of the flight model.
    void flightStep();

    // ---- The impact (hits and blasts) ----
    // 1 to 40 blast marks within r of the shot (marks only show).
    void scatterBlastMarks(float r);
    // The fighter bullet's infection of the enemy buildings around it.
    void fighterBulletBlast();
    // The impact effects of the destructor, the crater and the node's clean-up.
    void playImpactEffects();

    // Set in every record: whether the last destroyed shot played an impact effect of its own.
    static uint8_t impactEffectFlag;

    // ---- fields ----
    // The node position at the start of the latest flight step (the shield test's "before").
    float previousPosition[3] = {};
    int32_t reserved1 = 0;
    int32_t homingTargetHandle = 0;
    int32_t movementType = 0;
    int32_t reserved2 = 0;
    float turnRate = 0.0f;
    float reserved3 = 0.0f;
    oxCVector3d startPoint;
    oxCVector3d apexPoint;
    oxCVector3d endPoint;
    // The heading of a homing shot, the step vector of a bouncing one.
    oxCVector3d velocity;
    float launchPosition[3] = {};
    // Bit 0: held in place; bit 1: the flight start lifts the node's altitude to 0.3.
    int32_t flightFlags = 0;
    int32_t bouncePhase = 0;
    float bounceFactor = 0.0f;
    int32_t flightDuration = 0;
    int64_t launchTime = 0;
    float stepLength = 0.0f;
    float reserved4[3] = {};
    int64_t lastStepTime = 0;
    int32_t shotGraphics = 0;

  protected:
    // The point on the arc for the flight line's progress t.
    oxCVector3d pointOnArc(float t) const;

  private:
    // The node's position, or the cached one without a node.
    oxCVector3d nodePosition();
    // Start, end, velocity and apex of a lobbed flight from its line.
    void startArc();
    void stepArc();
    void stepHoming();
    void stepBouncing();
    // The bounces due by now, a substep of 1/30 s each.
    void bounce(int64_t now);
    void roll();
    // The node's translation, rotation and options, read again after the model is attached.
    void serializeNodeState(poCArchive& archive, bool loading);
};

// Type 94: sets fire where it lands instead of a blast.
class flameBullet : public genericBullet {
  public:
    flameBullet(commandObj* shooter, int32_t type, int32_t weapon)
        : genericBullet(shooter, type, weapon) {}
    flameBullet() = default;
    void serialize(poCArchive& archive, bool loading) override;
    bool isFlame() override { return true; }
};

// Type 96: keeps the shooter's veteran level for the crew-kill roll.
class sniperBullet : public genericBullet {
  public:
    sniperBullet(commandObj* shooter, int32_t type, int32_t weapon);
    sniperBullet() = default;
    void serialize(poCArchive& archive, bool loading) override;
    bool isSniper() override { return true; }

    int32_t shooterLevel = 0;
};

// A land mine (type 97, weapon 2): stays where it was laid, hidden from other players unless
// revealed, and goes off when an enemy comes near or a blast reaches it.
class mineBullet : public genericBullet {
  public:
    mineBullet(commandObj* shooter, int32_t type, int32_t weapon);
    mineBullet() = default;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 1; }

    void restoreAfterLoad() override;
    int update() override;
    // Shows an enemy mine to the local player for the current frame.
    void reveal();

    uint8_t revealed = 0;
    uint8_t shown = 0;
};

// A sea mine (type 117, a weapon other than 0).
class seaMineBullet : public mineBullet {
  public:
    seaMineBullet(commandObj* shooter, int32_t type, int32_t weapon)
        : mineBullet(shooter, type, weapon) {}
    seaMineBullet() = default;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 1; }
};

// Type 116: launches a ground shock when destroyed, and makes no blast when spent.
class disruptorBullet : public genericBullet {
  public:
    disruptorBullet(commandObj* shooter, int32_t type, int32_t weapon)
        : genericBullet(shooter, type, weapon) {}
    disruptorBullet() = default;
    ~disruptorBullet() override;
    void serialize(poCArchive& archive, bool loading) override;
};

// Never fired; exists so that saved games holding one load.
class stunBullet : public genericBullet {
  public:
    stunBullet() = default;
    void serialize(poCArchive& archive, bool loading) override;
    bool isStun() override { return true; }
};

// ---- Firing ----

// What a computer player's weapons do in the campaign, by its difficulty: 0.8 at 0, 1.25 at 2,
// else (and for every other shooter or game) 1.
float campaignDifficultyFactor(commandObj* shooter);

// The shot of the shooter's current weapon type for the weapon index, made but not yet aimed:
// null when no shot class applies (type 97 with weapon 1, or a type outside the shots).
genericBullet* createShot(commandObj* shooter, int weapon);
// Fires one shot of the shooter's current weapon type for the weapon index from the firing
// point toward the target, scattered or spread by the weapon's accuracy (the barrel's
// direction for direct fire when a barrel is given). Null when no shot class applies.
shot* fireShot(commandObj* shooter, const objpos& firingPoint, const objpos& target,
               oxCNode* barrel, int weapon);
// A land mine of the neutral player at the position (the level's mines).
shot* layMine(const objpos& position);
// The shot-path test: the aim point (in: the target's position) becomes the lead point against a
// moving target when the shooter's weapon leads; heading gets the relative heading to it. False
// when no lead point within the weapon's range and inside the map exists.
bool predictLeadAim(commandObj* shooter, const objpos& shooterPosition, commandObj* target,
                    objpos& aim, int32_t shotType, int weapon, float* heading,
                    float shooterHeading);
// The terrain the weapon of the type can shoot at; 0 for type 0.
uint32_t getWeaponTerrainMask(int32_t type, int weapon);
