// robot: the base of the nine infantry types (object types 1..9). It adds to the mobile unit a
// morph-animated body whose sequences the robot classes play, walking along routes, and what an
// idle infantry unit does on its own: taking nearby territory flags, fetching pickups, capturing
// abandoned vehicles. Beside it the spinning parts of the helicopters: rotor (the spin states)
// and rotor3D (the speed of the part's animation).
#pragma once

#include "shell/timers.h"
#include "world/sob.h"

#include "poPersistence.h"

#include <cstdint>

class oxCAnimator;
class oxCMorph;

class robot : public sob {
  public:
    // The first idle check comes this long after the game clock's start; a veteran level
    // shortens it by kIdleIntervalPerLevel each.
    static constexpr int64_t kIdleInterval = 6000;
    static constexpr int64_t kIdleIntervalPerLevel = 1000;
    // Flags, pickups and enemy robots within this reach concern an idle robot.
    static constexpr float kIdleReach = 5.0f;
    // Neutral vehicles within this reach are captured.
    static constexpr float kCaptureReach = 4.0f;
    // The morph's level-of-detail range with nothing selected.
    static constexpr float kLodRange = 30.0f;
    // A robot walking into a building keeps its door open this long (ms).
    static constexpr int64_t kDoorHold = 4000;
    // The state lasers, psychos and snipers enter when their idle timer has run out.
    static constexpr uint16_t kIdleTimerState = 38;

    // A robot of the type for the owner at the position.
    robot(int32_t type, const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    robot();
    // Clears the hero highlight of the pooled body.
    ~robot() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // ---- overrides ----
    void idleUpdate() override;
    void startMove() override;
    float getSpeed() override;

    // ---- the body's sequences ----
    // Plays the sequence from the phase, looping or once; nothing when the body is no morph.
    void playSequence(int32_t sequence, float phase, bool loop);
    int32_t getSequence() const { return currentSequence; }
    void setSequenceDuration(float seconds);
    // The sequence played once has ended.
    bool isSequenceFinished();
    // The animator while the sequence runs; once it has ended the robot enters GS_DIE and the
    // answer is null. A body that is no morph has nothing to wait for.
    oxCAnimator* dieWhenSequenceEnds();

    // The GS_WALK handler of the robot classes' state tables. Always 0.
    int walkAlongPath();
    int showTargetMarker() { return sob::showTargetMarker(); }

    // ---- fields ----
    // The sequence last played.
    int32_t currentSequence = 0;
    // About four robots in ten have it; the classes choose animation variants by it.
    uint8_t variant = 0;
    // Set by the robot classes; when it has run out idle lasers, psychos and snipers enter
    // kIdleTimerState.
    tiCCountdownTimer idleTimer;
    // Game time (ms) of the last idle check.
    int32_t lastIdleCheck = 0;

  protected:
    // What construction and loading do to the body: upright, a simple shadow, the morph's
    // automatic level of detail and range, and the highlight of a shown hero.
    void dressBody();
    // The door of the building the robot walks into opens on its final approach.
    void openTargetDoor();
    // The carrier the robot walks to has no room: the walk ends.
    void giveUpFullCarrier();

  private:
    // The body when it is a morph; null otherwise.
    oxCMorph* morph() const;
    // The milliseconds between idle checks at the robot's level; never below 0.
    int64_t idleInterval() const;
    // The idle steps.
    bool takeNearbyFlag();
    void fetchNearestPickup();
    bool captureNeutralVehicle();
    // The walk's end: true when a target keeps the robot busy.
    bool finishWalk();
};

// A spinning part of a helicopter: its spin state and counters.
class rotor : public poCPersistence {
  public:
    enum spinState : int32_t { stopped = 0, spinningUp = 1, spinningDown = 2, fullSpeed = 3 };

    rotor() = default;
    ~rotor() override = default;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // Spins up from rest or while spinning down: 1 (also when already running at speed or
    // spinning up).
    virtual int start();
    // Spins down a running rotor: 2; 0 when it is not running.
    virtual int stop();
    virtual void setStopped();
    virtual void setFullSpeed();
    virtual bool isFullSpeed();
    virtual bool isStopped();
    virtual void setModel(oxCNode*) {}
    virtual oxCNode* getModel() { return nullptr; }

    int32_t counterA = 0;
    int32_t counterB = 0;
    int32_t state = stopped;
    int32_t counterC = 0;
    bool running = false;
};

// A rotor whose node's animation runs faster as it spins up: the animation's duration falls
// from 0.5 s while spinning up and rises back while spinning down.
class rotor3D : public rotor {
  public:
    // The duration at rest and at the start of a spin up.
    static constexpr float kRestDuration = 0.5f;
    static constexpr float kSpinUpStep = 0.02f;
    static constexpr float kSpinDownStep = 0.01f;

    rotor3D() = default;
    ~rotor3D() override = default;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // The node whose animator spins the part (the helicopter's; not owned).
    void setModel(oxCNode* node) override { model = node; }
    oxCNode* getModel() override { return model; }
    // The animator's duration becomes the rotor's; nothing without a model.
    virtual void applySpeed();

    // Once per frame, from the helicopter.
    void update();

    float duration = kRestDuration;
    int32_t reserved = 0;
    oxCNode* model = nullptr;
};
