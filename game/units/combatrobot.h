// combatRobot: what the five infantry classes that fight with a hand weapon share (the laser,
// psycho, pyro, tough and sniper robots). Their body is a morph whose numbered sequences show
// each step of a fight; the class gives the numbers of its stances (standing, crouched, the
// sniper's prone) and the fight runs as one small state machine: stand until a target is taken,
// raise the weapon and turn until the line of fire holds, fire once reloaded, lower the weapon
// when no target is left. The laser robot fights exactly so; the others change single steps
// through the hooks below.
#pragma once

#include "shell/timers.h"
#include "units/firingloop.h"
#include "world/robot.h"

#include "oxvector.h"

#include <cstdint>

class gun;
class oxCColour;
class oxCNode;

class combatRobot : public robot {
  public:
    // How the robot holds its weapon.
    enum stance : int32_t { standing = 0, crouched = 1, prone = 2 };
    static constexpr int kStances = 3;
    static constexpr int32_t kNone = -1;
    // A line of fire holds when the robot faces its target within this many degrees.
    static constexpr float kAimTolerance = 5.0f;
    // Creatures farther than this (squared, on the ground) are not hunted.
    static constexpr float kHuntReachSquared = 36.0f;

    // The class's sequence numbers; kNone where the class has no such step.
    struct fightSequences {
        int32_t idle;
        int32_t walk;
        int32_t dying;
        int32_t raise[kStances];
        int32_t fire[kStances];
        int32_t lower[kStances];
    };

    // The robot of the type for the owner: the robot part (which draws the crouch), a gun mount
    // without a node unless the class has none, the place, the combat component, GS_STAND and
    // the live-object list.
    combatRobot(int32_t type, const objpos& position, player* owner, bool withMount);
    // For the archive only; anywhere else it reports the misuse.
    combatRobot();
    // Deletes the gun mount (not while the archive deletes what it made).
    ~combatRobot() override;

    int executeOrder() override;
    int update() override;

    virtual const fightSequences& sequences() const = 0;
    // The stance the robot fires in.
    virtual stance currentStance() const { return variant ? crouched : standing; }
    // The pattern of the fire node of the stance ("firecrouch*", "firestraight*").
    virtual const char* fireNodePattern() const;
    // The fire node under the model node (the model node itself when none matches), given to
    // the gun mount.
    void bindFireNode();
    // Whether the sequence is one of the class's firing sequences.
    bool isFiringSequence(int32_t sequence) const;

    // ---- the state handlers the classes' tables share ----
    // The robot's wait for its route, with the class's trace text.
    int waitHandler();
    int standHandler();
    int attackHandler();
    int fireHandler();
    int huntHandler();
    int walkHandler();
    int dieHandler();
    int dyingHandler();
    int awaitAllClearHandler();

    // Owned; its node is the fire node, bound again after every load. Null for the pyro.
    gun* mount = nullptr;

  protected:
    // The class's wait-for-path trace text and its state table.
    virtual const char* noPathTrace() const = 0;
    virtual const stateHandler* stateTable(int& count) const = 0;
    // The firing loop of the psycho and the pyro: nothing for the silent classes.
    virtual void stopLoop() {}
    virtual void keepLoop() {}
    // The class's own steps of the update: before the state table, and the entry actions.
    virtual void beforeStates() {}
    // After the state table and the combat component's idle hook.
    virtual void afterStates() {}
    virtual void enterState(uint16_t next);
    // The raise of the stance on entering an attack.
    virtual void raiseWeapon();

    // The stand's steps: the weapon movement, the target, the idle sequence (the laser's).
    virtual void finishWeaponMovement();
    virtual void standIdle();
    // The attack once the line of fire holds: whether the sequence lets the attack go on, and
    // what the robot does then (the laser's reload test).
    virtual bool sequenceAllowsAttack();
    virtual void onTargetInLine(const objpos& aim);
    // The turn toward a target out of line: a quarter of the remaining angle (the psycho at once).
    virtual bool smoothTurn() const { return true; }
    // What a robot whose target is gone does when it has no route: the lowering of its stance.
    virtual void lowerAfterFight();
    // The shot of GS_FIRE; its sequence test.
    virtual bool sequenceAllowsFire();
    virtual void fireOnce();
    // The direction node of the shot (none: the shot flies at its aim point).
    virtual oxCNode* shotDirectionNode() { return nullptr; }
    // The gun mount's saved reference.
    void serializeMount(poCArchive& archive, bool loading);
    // The gun mount's place, where the shots leave.
    objpos muzzle();
    // The route after a fight: walk on, or wait for it. False when the robot has no route.
    bool backOnRoute();
    // Whether the current sequence is kNone-safe and equal to the number.
    bool playing(int32_t sequence) const {
        return sequence != kNone && currentSequence == sequence;
    }
    // The body's animator set as finished (the tough robot's standing raise).
    void markSequenceFinished();
    // The beams of the spy and the engineer: a hidden model of the key at the origin (null when
    // it cannot be made), given back through the model database; shown from the point and turned
    // toward the target point.
    static oxCNode* makeBeam(int key);
    static void freeBeam(oxCNode*& beam);
    static void aimBeam(oxCNode* beam, const oxCVector3d& from, const oxCVector3d& to);
    // Without a beam model: a line of the colour between the two points.
    static void drawBeamLine(const oxCVector3d& from, const oxCVector3d& to,
                             const oxCColour& colour);
};

// The laser robot (type 1): the fight as told above.
class laser : public combatRobot {
  public:
    static constexpr int32_t kType = 1;
    static constexpr int kStateCount = 9;
    laser(const objpos& position, player* owner);
    laser();
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    void restoreAfterLoad() override;
    const fightSequences& sequences() const override;
    static const stateHandler kStates[kStateCount];

  protected:
    const char* noPathTrace() const override { return "laser::wait_for_path() : no path"; }
    const stateHandler* stateTable(int& count) const override;
};

// The psycho robot (type 2): a machine gun with its firing loop; it turns at once. A psycho that
// stands for the first hero of the level wears the hero model (248), kept across saves.
class psycho : public combatRobot {
  public:
    static constexpr int32_t kType = 2;
    static constexpr int kStateCount = 9;
    static constexpr int kHeroModel = 248;
    psycho(const objpos& position, player* owner);
    psycho();
    // Deletes the gun mount and silences the loop's every slot.
    ~psycho() override;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    void restoreAfterLoad() override;
    void stun(int duration) override;
    const fightSequences& sequences() const override;
    static const stateHandler kStates[kStateCount];
    static loopSamples samples;
    firingLoop loop;

  protected:
    const char* noPathTrace() const override { return "psycho::wait_for_path() : no path"; }
    const stateHandler* stateTable(int& count) const override;
    void stopLoop() override;
    void keepLoop() override;
    bool smoothTurn() const override { return false; }
    void onTargetInLine(const objpos& aim) override;
    void fireOnce() override;

  private:
    // Whether the robot wears the first hero's model as the level gave it.
    bool isFirstHero() const;
    // Loading a hero: the hero model in place of the old one, with its links, run and place.
    void wearHeroModel(bool onPath);
    void resetLoop();
};

// The pyro robot (type 3): a flame instead of shots, burning its target (or the ground at a
// position) every tick the line of fire holds; no gun mount, no hunt.
class pyro : public combatRobot {
  public:
    static constexpr int32_t kType = 3;
    static constexpr int kStateCount = 8;
    static constexpr int kFlameModel = 270;
    // The reach of a flame at a position.
    static constexpr float kGroundFireRadius = 2.0f;
    pyro(const objpos& position, player* owner);
    pyro();
    // Gives back the flame and its target node, silences the loop.
    ~pyro() override;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    // The flame model pointed at its target node (made afresh, not saved).
    void restoreAfterLoad() override;
    void stun(int duration) override;
    const fightSequences& sequences() const override;
    // The flame attack; the stand of its own.
    int flameAttack();
    int stand();
    int fireNothing() { return 0; }
    // The heat one tick of flame gives the target.
    float flameHeat(commandObj* target);
    static const stateHandler kStates[kStateCount];
    static loopSamples samples;
    firingLoop loop;
    oxCNode* flameTarget = nullptr;
    oxCNode* flame = nullptr;

  protected:
    const char* noPathTrace() const override { return "pyro::wait_for_path() : no path"; }
    const stateHandler* stateTable(int& count) const override;
    void stopLoop() override;
    void keepLoop() override;
    void beforeStates() override;
    void raiseWeapon() override;

  private:
    void hideFlame();
    void showFlame(const objpos& aim);
    void burn(commandObj* target, const objpos& aim);
};

// The tough robot (type 4): its shot flies along its facing; its standing raise counts as done
// at once.
class tough : public combatRobot {
  public:
    static constexpr int32_t kType = 4;
    static constexpr int kStateCount = 8;
    tough(const objpos& position, player* owner);
    tough();
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    void restoreAfterLoad() override;
    const fightSequences& sequences() const override;
    int stand();
    static const stateHandler kStates[kStateCount];

  protected:
    const char* noPathTrace() const override { return "tough::wait_for_path() : no path"; }
    const stateHandler* stateTable(int& count) const override;
    void raiseWeapon() override;
    bool sequenceAllowsAttack() override { return isSequenceFinished(); }
    void lowerAfterFight() override;
    bool sequenceAllowsFire() override { return true; }
    oxCNode* shotDirectionNode() override { return getNode(); }
};

// The sniper (type 5): standing, crouched, or lying prone (about one in five), where it fires
// from the ground node; it fidgets while idle.
class sniper : public combatRobot {
  public:
    static constexpr int32_t kType = 5;
    static constexpr int kStateCount = 9;
    static constexpr int32_t kFidget = 0;
    static constexpr int32_t kSettle = 10;
    static constexpr int32_t kRise = 9;
    static constexpr float kProneFireSeconds = 0.25f;
    static constexpr float kFidgetSeconds = 3.0f;
    sniper(const objpos& position, player* owner);
    sniper();
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    void restoreAfterLoad() override;
    const fightSequences& sequences() const override;
    stance currentStance() const override;
    const char* fireNodePattern() const override;
    int stand();
    static const stateHandler kStates[kStateCount];
    uint8_t proneFlag = 0;

  protected:
    const char* noPathTrace() const override { return "sniper::wait_for_path() : no path"; }
    const stateHandler* stateTable(int& count) const override;
    bool sequenceAllowsAttack() override;
    bool sequenceAllowsFire() override { return isSequenceFinished(); }
    void fireOnce() override;
};

// The spy (type 7): cloaked, it fires like a standing laser robot, reports what it sees to its
// owner's reconnaissance, and infects enemy buildings with a beam (ORDER_INFECT).
class spy : public combatRobot {
  public:
    static constexpr int32_t kType = 7;
    static constexpr int kStateCount = 9;
    static constexpr int kBeamModel = 262;
    static constexpr int32_t kFidget = 0;
    static constexpr float kFidgetSeconds = 4.0f;
    // A virus lasts this long.
    static constexpr int kVirusSeconds = 30;
    spy(const objpos& position, player* owner);
    spy();
    // Frees the beam node.
    ~spy() override;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    void restoreAfterLoad() override;
    int executeOrder() override;
    bool onPathEnd() override;
    const fightSequences& sequences() const override;
    stance currentStance() const override { return standing; }
    const char* fireNodePattern() const override { return "firestraight*"; }
    int stand();
    int infect();
    // The alpha of a hidden local spy at the animation time (seconds): 0.3 to 1 and back in 2 s.
    static float pulseAlpha(float seconds);
    static const stateHandler kStates[kStateCount];
    // Game time (ms) the current infection began.
    int32_t infectStart = 0;
    oxCNode* beam = nullptr;

  protected:
    const char* noPathTrace() const override { return "spy::wait_for_path() : no path"; }
    const stateHandler* stateTable(int& count) const override;
    void enterState(uint16_t next) override;
    void beforeStates() override;
    void afterStates() override;
    bool sequenceAllowsAttack() override { return isSequenceFinished(); }
    bool sequenceAllowsFire() override { return isSequenceFinished(); }

  private:
    void showBeam(commandObj* target);
    void updateVisibility();
};

// The engineer (type 8): takes over enemy buildings, units and territory flags with its beam.
// Engineers of one player on one target pool their work under a leader, whose progress counts;
// the leader takes the target over when it reaches 1. An idle engineer looks for targets itself.
class engineer : public combatRobot {
  public:
    static constexpr int32_t kType = 8;
    static constexpr int kStateCount = 8;
    static constexpr int kBeamModel = 261;
    // Where other engineers on the target are looked for.
    static constexpr float kLeaderReach = 8.0f;
    // A unit target farther than this (squared, on the ground) from the beam ends the work.
    static constexpr float kUnitReachSquared = 9.0f;
    // One engineer needs the target's maximum health x this many seconds.
    static constexpr float kSecondsPerHealth = 0.04f;
    // An idle engineer looks around this often (ms of game time).
    static constexpr int32_t kIdleCheckInterval = 3000;
    engineer(const objpos& position, player* owner);
    engineer();
    // Frees the beam node.
    ~engineer() override;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    void restoreAfterLoad() override;
    int executeOrder() override;
    bool onPathEnd() override;
    void idleUpdate() override;
    const fightSequences& sequences() const override;
    const char* fireNodePattern() const override { return "firestraight*"; }

    // ---- what the interface reads ----
    int32_t getTargetHandle() const { return target; }
    int32_t getLeader() const { return leader; }
    float getProgress() const { return progress; }
    void setLeader(int32_t handle) { leader = handle; }
    void setProgress(float p) { progress = p; }
    void addProgress(float p) { progress += p; }

    // The leader of another engineer of the owner on the same target near it; 0 none.
    int32_t findLeader();
    // Every engineer of the owner on the target near it, this one too, follows this one.
    void becomeLeader();
    // The target changes to the engineer's owner (a flag: its territory does).
    void convertTarget();

    int stand();
    int faceTarget();
    int convertTick();
    static const stateHandler kStates[kStateCount];

    int32_t target = 0;
    int32_t leader = 0;
    float progress = 0.0f;
    oxCNode* beam = nullptr;

  protected:
    const char* noPathTrace() const override { return "engineer::wait_for_path() : no path"; }
    const stateHandler* stateTable(int& count) const override;
    void enterState(uint16_t next) override;
    void beforeStates() override;

  private:
    void clearWork();
    // Ends the work: nothing to convert, the order done, standing.
    void stopWork();
    void showBeam(commandObj* on);
    // The others on the target near it (this one excluded).
    template <class Visit> void forEachPartner(Visit&& visit);
};
