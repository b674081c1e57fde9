// drawnObj: the root of everything that stands in the 3-D world: one scene node (a model
// instance of the render front end) bound to the game side, with its cached position, heading,
// fog-of-war cell and screen rectangle. Beside it the persistent heading `direction` with the
// angle functions units, turrets and buildings share, and the side tests of squares and
// footprints.
#pragma once

#include "oxcolour.h"
#include "poPersistence.h"
#include "world/objpos.h"

#include <cstdint>

class game_object;
class oxCNode;
class oxCVector3d;
class unitPatrolPath;

// A rectangle on the screen, in pixels.
struct rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class drawnObj : public poCPersistence {
  public:
    // The manufacture facility parts are held as this type, their own type in partType.
    static constexpr int32_t kFacilityType = 68;
    static constexpr int32_t kFirstFacilityPart = 164;
    static constexpr int32_t kLastFacilityPart = 168;

    // colourIndex is the owner's team colour 0..8 (8 for none). An instance of the type's model
    // in that colour, unless the archive is making the object (then every field is zero and
    // serialize fills it). Without a model the object has type 0 and no node.
    explicit drawnObj(int type = 0, int colourIndex = 8);
    // Gives the node back to the render front end (to its pool when pooledModel is set).
    ~drawnObj() override;
    drawnObj(const drawnObj&) = delete;
    drawnObj& operator=(const drawnObj&) = delete;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // The colour a new object's model is made in: the team colour word of the index, four bits
    // a channel (red bits 8..11, green 4..7, blue 0..3), opaque.
    static oxCColour teamColour(int colourIndex);

    // The node's world position into position and out; the cached position without a node.
    virtual void getPosition(objpos& out);
    // Refreshes position from the node (when there is one) and answers it.
    virtual objpos& updatePosition();
    // What updatePosition answers, without refreshing position.
    objpos livePosition() const;
    virtual bool extraQuery1() { return true; }
    // The object's projected rectangle, from its node link record and the current camera; out
    // is left untouched when the object is not on screen or cannot be measured.
    virtual void getScreenRect(rect& out);
    // Places the node (absolute) and remembers the translation; the fog cell follows it.
    virtual void setPosition(float x, float y, float z);
    // Places the node without touching the remembered translation or the fog cell.
    virtual void setPositionFrom(const objpos& p);
    // The world centre of the model (of its first child when the node is a slider wrapper),
    // kept in centre.
    virtual objpos& getGlobalCentre();
    virtual void extraHook1() {}
    virtual void moveBy(const objpos& delta);
    virtual void moveByXYZ(float dx, float dy, float dz);
    // The node's Y rotation; 0 without a node.
    virtual float getHeading();
    // smooth moves a quarter of the shortest way toward the target.
    virtual void setHeading(float degrees, bool smooth);
    virtual float getPitch();
    virtual void setPitch(float degrees, bool smooth);
    virtual float getRoll() { return roll; }
    virtual void setRoll(float degrees);
    virtual void extraHook2() {}
    virtual void extraHook3() {}
    virtual bool isSelected();
    virtual void hide();
    virtual void show();
    // True without a node.
    virtual bool isHidden();
    virtual oxCNode* getNode() const { return node; }
    // Replaces the node without giving the old one back.
    virtual void setNode(oxCNode* n) { node = n; }
    // After a whole game is read: the node the archive made stands where it was saved (the
    // objects' set-up steps while reading may have updated it, seating it on the ground of that
    // moment).
    void putBackLoadedPlace();

    int32_t type = 0; // OBJ_TYPE
    int32_t partType = 0;
    uint8_t spareFlag = 0;
    // What the world checksum reads of every object, side by side: usually one cache line. The
    // type goes into the tail of the position's record.
    [[no_unique_address]] objpos position;
    // The game object's type; 164..168 are held as 68.
    int32_t objType = 0;
    oxCNode* node = nullptr;
    // A command object's patrol path link, owned by it.
    unitPatrolPath* patrolLink = nullptr;
    oxCNode* weaponNode = nullptr;
    oxCNode* fireNode = nullptr;
    objpos centre;
    int32_t spareWord = 0;
    float roll = 0.0f;
    float fogCell[3] = {};
    float lastFogCell[3] = {};
    float translation[3] = {};
    // The node an archive made and its saved place and turn, until putBackLoadedPlace.
    oxCNode* loadedNode = nullptr;
    float loadedPlace[6] = {};
    uint8_t pooledModel = 0;

  private:
    // The fire node under the new node, the node pickable; the rotation applies when given.
    void adoptNode(oxCNode* made);
    // centre = the fire node's world centre, when there is a fire node.
    void takeFireCentre();
};

// The heading, in degrees, that object creators set before they create an object: the model
// cache turns every new instance by it.
extern float creationHeading;

// A heading in degrees that turns toward a target at a rate scaled by the game clock's frame.
class direction : public poCPersistence {
  public:
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // 0 along +z, 90 along +x, in [0, 360).
    static float headingBetween(const objpos& from, const objpos& to);
    static float headingBetweenVectors(const oxCVector3d& from, const oxCVector3d& to);
    // 0 straight up, 90 level, 180 straight down.
    static float pitchBetween(const objpos& from, const objpos& to);

    // One step toward the target; true while still turning.
    bool turnToward(float target, uint8_t rate);
    bool turnBy(float delta, uint8_t rate);

    float heading = 0.0f;
};

// The side of the square centre +- half (x and z) on which p lies: 5/6/7 with x below it (z
// below, within, above), 3/2/1 with x above it, 4 with x within and z below, else 0.
uint8_t sideOfSquare(const objpos& p, const objpos& centre, float half);
// The same for the mover against the other's catalogue footprint, 0xFF inside it.
uint8_t sideOfFootprint(game_object* mover, game_object* other);
