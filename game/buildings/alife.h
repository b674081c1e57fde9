// qALife: the wildlife. Scenery animals that roam about the point where the level placed them:
// no owner, no health, no handle, outside the object map and the orders. Walkers turn back at
// ground they cannot walk on and vanish under a blast near them; some run from units at their
// home point and from disturbances. Every random draw comes from the gameplay generator in list
// order, so every machine of a network game moves them alike.
#pragma once

#include "world/objpos.h"

#include "poPersistence.h"

#include <cstdint>

class oxCNode;
class poCArchive;

class qALife : public poCPersistence {
  public:
    enum mode : int32_t {
        MODE_START = 0,
        MODE_REST = 1,
        MODE_ROAM = 2,
        MODE_CIRCLE = 3,
        MODE_FLEE = 4
    };
    enum stateId : int32_t {
        STATE_NONE = 0,
        STATE_WALK = 1,
        STATE_RUN = 2,
        STATE_FLY = 5,
        STATE_REST = 6,
        STATE_PAUSE = 7,
        STATE_REMOVED = 9
    };
    // The roam radius of a class without a limit: it never heads home.
    static constexpr float kNoRoamLimit = -1.0f;

    // A creature of the kind (1..8) at the position with its model, appended to the list.
    qALife(int32_t kind, const objpos& at, float roamRadius);
    // For the archive only.
    qALife();
    // Returns the model unless the archive is deleting what it made.
    ~qALife() override;
    qALife(const qALife&) = delete;
    qALife& operator=(const qALife&) = delete;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    virtual void update();
    virtual void onModeChanged() {}
    virtual void updateState();
    virtual void onStateChanged() {}
    virtual void move();
    virtual void turn();

    // ---- the world's calls ----
    // Game start: no disturbance recorded, the spawn check from the first point.
    static void resetAll();
    // A level position named "alifeKK_NN" spawns NN creatures of kind KK + 1 about it.
    static void createByName(const char* name, const objpos& position);
    // Once a frame: every creature, then one spawn point's visitors, then the removed go.
    static void updateAll();
    // Game end: every creature and spawn point.
    static void deleteAll();
    // The saved game's part: the disturbance, the spawn points and the creatures.
    static void serializeAll(poCArchive& archive, bool loading);

    // ---- the shared state, in creation order ----
    static int32_t count();
    static qALife* at(int32_t index);
    static int32_t spawnPointCount();
    static int32_t spawnCheckIndex;
    static objpos lastDisturbance;
    static int32_t lastDisturbanceTime;

    // ---- fields, in saved order ----
    int32_t kind = 0;
    int32_t mode = MODE_START;
    int32_t requestedMode = MODE_START;
    int32_t state = STATE_NONE;
    int32_t requestedState = STATE_NONE;
    oxCNode* node = nullptr;
    objpos position;
    bool active = true;
    bool onGround = true;
    int32_t sequence = 0;
    objpos home;
    float heading = 0.0f;
    float speed = 0.5f;
    float pendingTurn = 0.0f;
    int32_t modeDuration = 100;
    int32_t modeStart = 0;
    float roamRadius = kNoRoamLimit;

    // The game time in ms (its low 32 bits).
    static int32_t now();

  protected:
    // The time since the mode began.
    int32_t elapsed() const;
    // Enters the requested mode's timing: modeStart = now.
    void beginMode(int32_t duration);
    // -30, 0 or +30 degrees to turn, by one draw.
    void drawTurn();
    // The morph's sequence from phase 0 in the animator mode (3 looped, 6 once); a duration
    // when above 0.
    void playSequence(int32_t s, int animatorMode, float duration = 0.0f);
    // The morph's animator has finished its run.
    bool animationFinished() const;
    // Heading + 180, wrapped.
    void turnAbout();

  private:
    void makeModel();
};

class dinoA : public qALife {
  public:
    dinoA(int32_t kind, const objpos& at);
    dinoA() = default;
    void serialize(poCArchive& archive, bool loading) override;
    void update() override;
    void onModeChanged() override;
    void updateState() override;
    void onStateChanged() override;
};

// The birds: they circle and glide at their flight height above the ground.
class birdA : public qALife {
  public:
    birdA(const objpos& at);
    birdA() = default;
    void serialize(poCArchive& archive, bool loading) override;
    void update() override;
    void onModeChanged() override;
    void updateState() override;
    void onStateChanged() override;
    void turn() override;

    int32_t circleDirection = 0;
    float climbRate = 0.0f;
    float flightHeight = 6.0f;

  protected:
    birdA(int32_t kind, const objpos& at, float speed, float height, int32_t direction);
    // The climb toward the flight height and the bank into the circle.
    void nextFlightMode();
    void fly(float lowestClimb, float steepestBank);
};

class birdB : public birdA {
  public:
    birdB(const objpos& at);
    birdB() = default;
    void serialize(poCArchive& archive, bool loading) override;
    void update() override;
    void onModeChanged() override;
    void updateState() override;
    void onStateChanged() override;
    void turn() override;
};

// The small walkers: roam, a pause to start again, flee.
class dillo : public qALife {
  public:
    dillo(const objpos& at);
    dillo() = default;
    void serialize(poCArchive& archive, bool loading) override;
    void update() override;
    void onModeChanged() override;
    void updateState() override;
    void onStateChanged() override;

  protected:
    dillo(int32_t kind, const objpos& at, float roam);
    // The state a roam walks in and the sequence a walk plays.
    virtual int32_t roamState() const { return STATE_RUN; }
    virtual int32_t walkSequence() const { return 0; }
};

class slug : public dillo {
  public:
    slug(const objpos& at) : dillo(6, at, kNoRoamLimit) {}
    slug() = default;
    void serialize(poCArchive& archive, bool loading) override;
};

class yeti : public dillo {
  public:
    yeti(const objpos& at) : dillo(7, at, kNoRoamLimit) {}
    yeti() = default;
    void serialize(poCArchive& archive, bool loading) override;

  protected:
    int32_t walkSequence() const override { return 1; }
};

class wildeep : public dillo {
  public:
    wildeep(const objpos& at) : dillo(8, at, 5.0f) {}
    wildeep() = default;
    void serialize(poCArchive& archive, bool loading) override;
    void updateState() override;

  protected:
    int32_t roamState() const override { return STATE_WALK; }
};

// Registered with the archive's factory; nothing makes one and it saves nothing.
class qALifeControl : public poCPersistence {
  public:
    void serialize(poCArchive&, bool) override {}
    short version() const override { return 0; }
};

// ---- Used by the units ----
constexpr int kAnyCreature = 0;
// The nearest creature on the ground plane of the kind (any when 0), walkers only when asked;
// null when none lies nearer than 9.998e7 squared.
qALife* findNearestCreature(const objpos& position, int kind, bool walkersOnly);
// ---- End of the units ----

// ---- Used by the blasts ----
// Walkers within the squared radius (at least 0.25) are removed at the next update; a new
// disturbance makes the runners near it flee.
void scareCreaturesAt(const objpos& position, float radiusSquared);
// ---- End of the blasts ----
