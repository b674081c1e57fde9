// constRob: the construction robot (object type 9). It walks to a site it is given, places the
// building there as a shell under construction and welds it up: each tick of its build state
// advances the building's job timer, which pays the material cost as the work goes. It also
// repairs its owner's buildings and units (and finishes buildings with their builder), bridges and
// destroyed shipyards, and looks for repairs by itself while idle. Beside the class the one repair
// tick that service buildings use too.
#pragma once

#include "units/firingloop.h"
#include "world/objpos.h"
#include "world/robot.h"

#include "oxvector.h"

#include <cstdint>

class oxCNode;

class constRob : public robot {
  public:
    static constexpr int32_t kType = 9;
    static constexpr int kWallPosts = 16;
    static constexpr int kStateCount = 8;
    // The weld node's model and the weld beam's effect.
    static constexpr int kWeldModel = 328;
    static constexpr int kWeldBeam = 357;
    // The robot's body sequences.
    static constexpr int32_t kStandSequence = 0;
    static constexpr int32_t kWeldSequence = 1;
    static constexpr int32_t kWalkSequence = 5;
    static constexpr int32_t kDeathSequence = 7;
    // The work sound of a local robot's weld.
    static constexpr int kBuildStartedSound = 378;
    // ORDER_AWAIT_ALL_CLEAR's word 0 when the robot waits for its site.
    static constexpr int32_t kAwaitSite = 4;
    // An idle robot looks for repairs this often (ms of game time).
    static constexpr int32_t kRepairCheckInterval = 3000;

    // One post of a wall chain: the tower standing there (0 until known) and where.
    struct wallPost {
        int32_t handle = 0;
        objpos position;
    };

    // A robot for the owner at the position; no combat component of its own.
    constRob(const objpos& position, player* owner);
    // For the archive only; anywhere else it reports the misuse.
    constRob();
    // Its job timer idle, no product, the weld sound silenced (not while the archive deletes
    // what it made).
    ~constRob() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // ---- the slots of the unit classes' shape ----
    // The weld node under the model's "weldnode*" node (hidden), the work sound's state afresh.
    void restoreAfterLoad() override;
    int update() override;

    // ---- orders ----
    int executeOrder() override;
    // A repair order raises its target's repair-order count.
    void orderAdded(orderPacket* order) override;
    // An ending build-now joins an open wall chain's next post and puts the robot back to stand
    // without a job; an ending build drops the pointer's booked site; an ending repair order
    // lowers its target's repair-order count.
    void orderRemoved(orderPacket* order) override;
    bool onPathEnd() override;
    // The robot's own walls: the wall start and the number of posts.
    void setWallStart(const objpos& p) override { wallStart = p; }
    void getWallStart(objpos& out) override { out = wallStart; }
    int getWallPostType() override { return postCount; }
    // Leaving the selection ends the choice of a job, and an open wall placement with its queue.
    void onDeselect() override;

    // ---- wall chains (units/wallposts.cpp) ----
    // A click of the player while the job is a Wall Tower: the next post of the chain at the
    // position (with the tower's handle, 0 when none stands yet). The low byte of the answer is 1
    // when the click closed the chain (no tower is ordered for it); the closing post above it.
    // A click without shift ends the placement; a full chain takes no more posts and answers as
    // a closing click.
    int addWallPost(const objpos& position, int32_t handle);
    // With more than two posts: the earlier post (up to the third last) at the position, or the
    // post count when a Wall Tower stands there (its handle, an own one's, recorded one past the
    // last post); -1 otherwise.
    int findClosingPost(const objpos& position);
    // The handle of an own Wall Tower within 0.5 of the position; 0 none.
    int32_t findOwnWallTowerAt(const objpos& position);
    bool isWallTowerSite(const objpos& position);
    // Whether the position lies on one of the eight directions from the post.
    bool isAlignedWithPost(int index, const objpos& position);

    // ---- the building preview (units/buildpreview.cpp) ----
    // With a build job: the model of the building at the pointer (a wall post snapped to the
    // chain), its cells, the wall lines and the name; allowed when the site may be built on, and
    // then the pointer's placement takes it.
    bool updatePlacementPreview(bool& allowed) override;
    // The preview's model is the robots' one: given back when the scene goes (C3dEngine's
    // cleanScene, at every level change and game end).
    static void releasePlacementGhost();
    // The preview's model and the type it shows, and the heading the player gave it.
    static oxCNode* ghost;
    static int32_t ghostType;
    static oxCVector3d ghostRotation;

    // ---- what the building orders read ----
    sob* getBuildTarget() override;
    int getBuildTargetHandle() override { return buildTarget; }
    int getBuildJob() override { return buildJob; }
    bool isPlacingBuilding() override { return wallMode != 0; }
    sob* getRepairTarget() override;
    void setRepairTarget(commandObj* target) override;
    bool isBuildModeDone() override { return placementDone != 0; }
    bool canBuild() override { return true; }
    bool canBuildWalls() override { return true; }
    bool canRepair(commandObj** target) override;
    bool isAvailable() override;
    void panelOrder(int kind, int code, int argument, bool alternative, int index) override;

    // ---- idle repairs and pursuit ----
    void idleUpdate() override;
    void pursueTarget(bool expired) override;

    // Gives back the allowance and the pending count of the robot's queued builds.
    void cancelQueuedBuilds();
    // Places the building of the type at the site turned to the heading, or gives the job back.
    void startBuilding(int32_t type, const objpos& site, float heading);
    // Lets go of the route and asks for one to the position; unrestricted: a straight one.
    void moveTo(const objpos& position, bool unrestricted);

    // ---- the building site tests (units/buildsites.cpp) ----
    // The robot's own test of the model's footprint: nothing blocks but walls, towers, gates,
    // bridges, the robot itself and (with a player number) what the robot may move aside. A grid
    // (footprint plus a cell of margin on every side, rows along z) gets 0 in blocked cells.
    bool isSiteClearForBuilding(oxCNode* model, uint8_t* grid, int32_t type, int32_t playerNumber);
    // Sends the idle friends on the footprint away with unrestricted moves; false when nobody
    // stands there or somebody may not be moved (then nobody is).
    bool clearSiteOfUnits(oxCNode* model, int32_t type);

    // ---- the state handlers ----
    int wait_for_path();
    int walk();
    int build();
    int repair();
    int stand();
    int dieHandler();
    int dyingHandler();
    int awaitAllClear();
    static const stateHandler kStates[kStateCount];

    // ---- saved fields, in their order ----
    uint8_t reservedSecond = 0;
    // Set by the computer player's request dispatch when it gives the robot a repair.
    uint8_t aiReserved = 0;
    // The territory flags there were when the robot was made.
    int32_t flagCountAtStart = 0;
    // The type chosen with ORDER_BUILD; 0 none.
    int32_t buildJob = 0;
    int32_t repairTarget = 0;
    // The building built or repaired; 0 none, -1 the current move's route ignores the terrain.
    int32_t buildTarget = 0;
    // The target the last repair order named.
    int32_t orderTarget = 0;
    int32_t postCount = 0;
    wallPost posts[kWallPosts];
    int32_t nextPost = 0;
    uint8_t wallMode = 0;
    uint8_t placementDone = 1;
    uint8_t ringClosed = 0;
    int32_t closingIndex = 0;
    objpos wallStart;

    // ---- not saved ----
    // The weld model under "weldnode*"; owned by the model's tree.
    oxCNode* weldNode = nullptr;
    firingLoop weldSound;
    // The class's three weld samples.
    static loopSamples weldSamples;

  private:
    // The entry actions of a new state.
    void applyPendingState();
    void startWeldSound();
    void stopWeldSound();
    void updateWeldSound();
    bool isLocalRobot() const;
    // The beam under the weld node (made on first use; none without the effect) shown toward the
    // target.
    void showWeldBeam(commandObj* target);
    // The robot leaves its battalion for its owner's pool (a computer player's).
    void leaveBattalionForPool();
    // Gives the job of the type back to the owner.
    void giveBackJob(int32_t type);
    void finishBuilding(commandObj* building);
    // The arrivals by the current order.
    bool arriveFromBuildMove(order& current);
    bool arriveAtRepairPlace(order& current);
    void enterDeathFromManufacture();
    // An ending tower build: the post waiting for its tower gets it, a wall joins it to the one
    // before, and the last post ends the chain (closing the ring when asked).
    void joinWallPosts();
    // The next post from the last one toward the pointer: eight directions, even lengths, no
    // turn sharper than a right angle.
    objpos snapWallPost(const objpos& pointer) const;
    // The strips from the posts in line with the next post and along the chain; the walls' cost.
    float drawWallLines(const objpos& next);
    // The preview's model of the build job at the position; null when the type has none.
    oxCNode* showGhost(const objpos& at);
    static void hidePlacementGhost();
    // The footprint's cells and the verdict on the site of the model.
    bool judgeSite(oxCNode* model, const objpos& at);
};

// One repair tick of the target: its health rises at the tuning record's rate and the repairer's
// owner (the target's owner without a repairer) pays the repair cost's share from its credits; a
// short account slows the repair, and a repair past the maximum gives the excess back.
void repairStep(commandObj* target, commandObj* repairer);
