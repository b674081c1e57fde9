// turret, gun, launcher: the aiming mounts of armed units and gun buildings. A turret turns the
// model's turret node about the vertical axis and tilts its barrel node through their spinner
// animators, decides whether the weapon is on target, and fires through one `gun` per fire node.
// A launcher is a gun whose missile model hides while it is empty.
#pragma once

#include "shell/timers.h"
#include "world/drawnobj.h"

#include "oxvector.h"
#include "poPersistence.h"

#include <cstdint>

class commandObj;
class objectInfo;
class objpos;
class oxCNode;
class oxCSpinner;
class poCArchive;

// A turret spinner's saved animation: its run (phase, start on the clock, mode, duration, the
// two angles), the axis it turns about, and its first child's turn and place as the last update
// or aim left them (the turret reads the turn before the next update; the barrel's child
// recoils along its z).
struct spinnerRecord {
    float phase = 0.0f;
    float startTime = 0.0f;
    int32_t mode = 0;
    float duration = 0.0f;
    float from = 0.0f;
    float to = 0.0f;
    int32_t axis = 0;
    oxCVector3d turn;
    oxCVector3d place;

    static spinnerRecord of(oxCSpinner* spin);
    // Writes or reads the record; a mode or axis out of range fails the read, named by who.
    void serialize(poCArchive& archive, bool loading, const char* who);
    // The run resumes where it was, not at the time of loading.
    void applyTo(oxCSpinner* spin) const;
};

// One fire node of a model: where its shots leave.
class gun : public poCPersistence {
  public:
    explicit gun(oxCNode* node);
    // For loading only.
    gun();
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // The node's world position.
    void getPosition(objpos& out);
    oxCNode* getNode() const { return node; }
    // The owner binds the node again after loading.
    void setNode(oxCNode* n) { node = n; }

    // Saved; nothing reads it.
    int32_t spareValue = 92;

  protected:
    oxCNode* node = nullptr;
};

class launcher : public gun {
  public:
    explicit launcher(oxCNode* node) : gun(node) {}
    // For loading only.
    launcher() = default;
    void serialize(poCArchive& archive, bool loading) override;

    // The missile under the node hides once it has left, and shows again when reloaded.
    virtual void markFired();
    virtual void markLoaded();
    virtual bool isFired() { return fired; }

  private:
    bool fired = false;
};

class turret : public poCPersistence {
  public:
    // The spinner modes the turret sets.
    enum : int32_t {
        kHeld = 0,
        kHeldAtPhase = 1,
        kLoopForward = 3,
        kLoopBackward = 4,
        kPingPong = 5,
        kPlayOnce = 6
    };
    static constexpr float kNoReserve = 3.4028235e38f;

    // Binds the model's nodes (none without a model).
    explicit turret(oxCNode* model);
    // For loading only.
    turret();
    // Deletes the mounts.
    ~turret() override;
    turret(const turret&) = delete;
    turret& operator=(const turret&) = delete;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // ---- the operations after the destructor, in slot order ----
    virtual void extraHook10(int, int) {}
    // Starts the heading turning by delta at the rate.
    virtual void setTargetHeading(float delta, int rate);
    virtual void extraHook11(int) {}
    // Turns the turret node toward the world heading within the turret's limits.
    virtual void turnTowards(float worldHeading);
    // Tilts the barrel to the elevation (90 level) within the barrel's limits.
    virtual void setElevation(float elevation);
    virtual float getElevation() { return elevation; }
    virtual float getTurretHeading();
    // The octant 0..7 of the heading.
    virtual int getDirectionIndex();
    virtual void clearOnTarget() { onTarget = false; }
    virtual void setOnTarget() { onTarget = true; }
    virtual bool isOnTarget() { return onTarget; }
    virtual oxCNode* getTurretNode() { return turretNode; }
    virtual void setTurretNode(oxCNode* n) { turretNode = n; }
    virtual oxCNode* getBarrelNode() { return barrelNode; }
    virtual void setBarrelNode(oxCNode* n) { barrelNode = n; }
    // Null past the last fire node.
    virtual oxCNode* getFireNode(int index);
    virtual int getFireNodeCount() { return fireNodeCount; }

    // ---- binding, rates, following the model ----
    // Finds the turret, barrel and fire nodes under the model and makes one gun per fire node.
    void bindNodes(oxCNode* model);
    // The two spinners' animation state, from the owner's serialize; loading binds the model's
    // nodes first.
    void serializeNodes(poCArchive& archive, oxCNode* model, bool loading);
    // Rates and limits from the weapon record's weapon index: what the turreted classes'
    // setupTurret does.
    void setupFromWeapon(objectInfo* weapon, int weaponIndex);
    // Every tick: the angles read back from the model.
    void update();

    // ---- aiming and firing ----
    // Whether the weapon already points at the target (within the coarse or fine tolerance);
    // otherwise the turn and the tilt toward it start.
    bool aim(commandObj* owner, const objpos& target, int weapon, bool coarse);
    // One shot from every mount, or from the next one when oneNode (paced by fireTimer).
    void fire(commandObj* owner, const objpos& target, bool oneNode, int weapon);

    // ---- idle animations ----
    void startIdleSweep(float durationScale, int axis, bool fromCurrent);
    void startBarrelSweep(float durationScale, int axis, bool pingPong);
    void returnToRest();
    void resetBarrel();
    void reset();
    void deactivate() { idle = false; }

    // Angles into [0, 360]: -360 gives 360.
    static float normalise(float degrees);

    // What every frame's update reads and writes first, then what the aim reads, then the
    // firing's.
    oxCNode* turretNode = nullptr;
    direction heading;
    float relativeAngle = 0.0f;
    float worldAngle = 0.0f;
    bool aimedThisFrame = false;
    bool idle = false;
    bool onTarget = true;
    bool barrelAtRest = false;
    oxCNode* barrelNode = nullptr;
    float elevation = 90.0f;
    float turnFactor = 0.0f;
    float elevationFactor = 0.0f;
    float barrelMin = 0.0f;
    float barrelMax = 360.0f;
    float turretMin = -360.0f;
    float turretMax = 360.0f;
    int32_t fireIndex = 0;
    int32_t fireNodeCount = 0;
    gun** mounts = nullptr;
    tiCPeriodicTimer fireTimer;
    float reserveA = kNoReserve;
    float reserveB = kNoReserve;
    // Saved; nothing reads it.
    int32_t spareValue = 0;

  private:
    void deleteMounts();
    void fireMount(commandObj* owner, int index, const objpos& target, int weapon);
};
