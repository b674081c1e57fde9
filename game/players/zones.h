// The named areas and points of a level: area zones (CZone, a box on the ground with a name),
// position zones (positionZone, a named point) and the program's one zone list (CZoneList) that
// reads them from the level's zone list block (symbol 50). Each zone has a marker dummy in the
// scene, owned by the scene once added.
#pragma once

#include "poPersistence.h"
#include "world/objectmap.h"

#include "oxscript.h"
#include "oxvector.h"

#include <cstdint>

class game_object;
class oxCCamera;
class oxCDummy;
class oxCMaterial;
class oxCScene;
class oxCViewport;

class CZone : public poCPersistence, public oxCScriptedObject {
  public:
    // Player number x 70 + object type.
    static constexpr int32_t kDeathCounters = 630;
    static constexpr int32_t kBorderLines = 4;
    static constexpr int32_t kMaxBorderVertices = 1024;
    // Markers and border lines keep this far above the terrain.
    static constexpr float kLift = 0.05f;

    struct borderLine {
        int32_t count = 0;
        oxCVector3d* vertices = nullptr;
    };

    // For the archive's factory only.
    CZone();
    // Reads the zone entry's values (symbol 51 just read) from the script; a failure is
    // reported and leaves isLoaded() false.
    CZone(oxCScene* scene, oxCScript* script);
    // scene, x, y, z, (ignored), size x, (ignored), size z, name.
    CZone(oxCScene* scene, float x, float y, float z, float, float sizeX, float, float sizeZ,
          const char* name);
    ~CZone() override;
    CZone(const CZone&) = delete;
    CZone& operator=(const CZone&) = delete;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    // "(" nine numbers ")"; false at the first token that differs.
    bool readScript(oxCScript* script) override;
    // The zone entry (51) and its description (52).
    bool writeScript(oxCScript* script) override;

    float getMinX() const { return x; }
    float getMinZ() const { return z; }
    float getMaxX() const { return x + sizeX; }
    float getMaxZ() const { return z + sizeZ; }
    float getSizeX() const { return sizeX; }
    float getSizeZ() const { return sizeZ; }
    bool contains(float px, float pz) const;
    // The box's centre on the terrain.
    void getCentre(oxCVector3d& out) const;
    void getMinAndCentre(oxCVector3d& min, oxCVector3d& centre) const;
    // The territory (table index) at the centre, -1 for none.
    int getTerritoryAtCentre() const;

    // The objects in the box that the filter passes (the object map's box query).
    void firstObject(int32_t filterKind, int32_t filterValue, int32_t category);
    game_object* nextObject();

    // Keeps a copy; null clears the name.
    void setName(const char* text);
    const char* getName() const { return name; }
    void clearDeaths();
    // Raises the counter at the index; an index outside the table is dropped.
    void addDeath(int32_t index);
    uint16_t getDeaths(int32_t index) const;

    bool isLoaded() const { return loaded; }
    oxCDummy* getMarker() const { return marker; }
    float getMarkerY() const { return markerY; }
    const borderLine& getBorder(int i) const { return borders[i]; }
    // The four edges' lines over the terrain, from the marker's place and the sizes.
    void buildBorders();
    // A line from a to b hugging the terrain, at most kMaxBorderVertices long.
    static void buildBorderLine(borderLine& line, const oxCVector3d& a, const oxCVector3d& b);

    static int32_t getZoneCount() { return zoneCount; }
    static oxCMaterial* getZoneMaterial() { return zoneMaterial; }
    static void createZoneMaterial();

    // Takes the marker out of the scene and deletes it (a zone dropped while its level loads).
    void deleteMarker();

    // Debug view: the name at the marker's screen place, then the border lines in the zones'
    // material.
    void draw(oxCCamera* camera, oxCViewport* viewport) const;

  private:
    // Counts the zone in; the first one makes the material.
    void countIn();
    // The marker at (x, terrain height + lift, z) in the scene; none without a scene.
    void placeMarker(oxCScene* target, float markerHeight);
    void freeBorders();

    oxCDummy* marker = nullptr;
    oxCScene* scene = nullptr;
    borderLine borders[kBorderLines];
    char* name = nullptr;
    float x = 0.0f, z = 0.0f, sizeX = 0.0f, sizeZ = 0.0f;
    // The marker's height, kept so that writing needs no marker.
    float markerY = 0.0f;
    uint16_t deaths[kDeathCounters] = {};
    objectFilter filter;
    bool counted = false;
    bool loaded = false;

    static int32_t zoneCount;
    static oxCMaterial* zoneMaterial;
};

class positionZone : public poCPersistence {
  public:
    // For the archive's factory only.
    positionZone();
    // scene, x, y, z, name: the marker at (x, y, z).
    positionZone(oxCScene* scene, float x, float y, float z, const char* name);
    ~positionZone() override;
    positionZone(const positionZone&) = delete;
    positionZone& operator=(const positionZone&) = delete;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    void setName(const char* text);
    const char* getName() const { return name; }
    float getX() const { return x; }
    float getY() const { return y; }
    float getZ() const { return z; }
    oxCDummy* getMarker() const { return marker; }
    // Debug view: the name at the marker's screen place.
    void drawLabel(oxCCamera* camera, oxCViewport* viewport) const;

  private:
    oxCDummy* marker = nullptr;
    oxCScene* scene = nullptr;
    char* name = nullptr;
    // y is the marker's height, kept so that drawing needs no marker.
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

class CZoneList : public poCPersistence, public oxCScriptedObject {
  public:
    static constexpr int32_t kMaxZones = 256;
    static constexpr int32_t kMaxPositions = 1024;

    // For the archive's factory only.
    CZoneList();
    // With owning set, clearing the list deletes its zones. The zones go into the engine's scene.
    CZoneList(oxCScene* scene, int owning);
    ~CZoneList() override;
    CZoneList(const CZoneList&) = delete;
    CZoneList& operator=(const CZoneList&) = delete;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    // The block after symbol 50; false on a malformed block (what was read stays).
    bool readScript(oxCScript* script) override;
    // Symbol 50 and a block with every area zone (positions are not written).
    bool writeScript(oxCScript* script) override;

    CZone* getZone(int32_t index) const;
    positionZone* getPositionZone(int32_t index) const;
    int32_t getZoneCount() const { return zoneCount; }
    int32_t getPositionCount() const { return positionCount; }
    int32_t indexOfZone(const CZone* zone) const;
    // Exact names (case counts); -1 for none.
    int32_t indexOfZoneByName(const char* text) const;
    int32_t indexOfPositionByName(const char* text) const;
    CZone* findZone(const char* text) const;
    positionZone* findPositionZone(const char* text) const;
    // The first zone in list order whose box holds the point.
    CZone* findZoneAt(float px, float pz) const;
    // Append; false (and nothing stored) when the list is full.
    bool addZone(CZone* zone);
    bool addPositionZone(positionZone* zone);
    void removeZone(int32_t index);
    void clear();
    bool isOwning() const { return owning != 0; }
    void notImplemented();
    // Debug view: every area zone, then every position's name.
    void draw(oxCCamera* camera, oxCViewport* viewport) const;

  private:
    CZone* zones[kMaxZones] = {};
    int32_t zoneCount = 0;
    uint8_t owning = 0;
    positionZone* positions[kMaxPositions] = {};
    int32_t positionCount = 0;
};

// The list's area zones in order; remove() takes out the current one and steps back.
class zoneListIterator {
  public:
    explicit zoneListIterator(CZoneList* list);
    CZone* first();
    CZone* next();
    void remove();

  private:
    CZoneList* list;
    int32_t index = -1;
};

// The game's zone list (made at start-up); null while there is none.
extern CZoneList* theZoneList;
