// minimap: the model and painter of the minimap. Each running frame it gathers radar sources and
// map entries from the live-object pass, then redraws the 128 x 128 overlay texture (shared
// texture 4) that the minimap panel lays over the terrain image: territories, radar coverage,
// the objects the local player may see, pings, false returns, the reveal sweep and the selected
// unit's route; grey static without a working radar. It converts between world, overlay and
// panel coordinates, draws the view cone in the 2-D pass and carries the player table in its
// archive part.
#pragma once

#include "catalogue/objsize.h"
#include "oxcolour.h"
#include "oxlist.h"
#include "oxvector.h"
#include "poPersistence.h"
#include "world/objpos.h"

#include <cstdint>

class commandObj;
class game_object;
class jxcMenu;
class oxCDeviceTexture;
class player;
class sob;
class territory;

// A ping: a ring growing on the overlay, fixed or following an object.
class blip : public poCPersistence {
  public:
    blip() = default;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    // Refreshes a followed object's place, then the ring (hero colours by owner and coverage).
    void draw(oxCDeviceTexture* texture);

    int32_t radius = 0;
    // The followed object's handle; 0 fixed; -1 to be removed.
    int32_t handle = 0;
    int32_t step = 0;
    float u = 0.0f, v = 0.0f;
    float lifetime = 0.0f;
    bool repeat = false;
};

class minimap : public poCPersistence {
  public:
    static constexpr int kEdge = 128;
    static constexpr int kMaxEntries = 1024;
    static constexpr int kTerritories = 256;
    static constexpr int kPlayers = 9;
    static constexpr int32_t kTerritoryEntry = 163;
    static constexpr int kOverlayTexture = 4;

    struct radarSource {
        objpos position;
        float range = 0.0f;
        player* owner = nullptr;
        game_object* object = nullptr;
    };
    struct minimapEntry {
        objpos position;
        int32_t type = 0;
        player* owner = nullptr;
        game_object* object = nullptr;
        objsize size;
        uint32_t colourValue = 0;
    };

    minimap();
    ~minimap() override;
    minimap(const minimap&) = delete;
    minimap& operator=(const minimap&) = delete;
    // The class-wide part once per archive (with the player table), then this map's part.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // ---- The frame ----
    // The pointer first (panel place, pointer-over-map flag), then the update.
    void handlePointer();
    void update();
    // The eight corners of the 3-D view's frustum, for the view cone.
    void setViewCorners(const oxCVector3d corners[8]);
    // Draws the view cone in the 2-D overlay pass.
    void drawViewCone();
    // The overlay window: a square of 1.1 times the map box's larger side, centred on the
    // terrain.
    void setupScale();
    // The live-object pass tells of every object it updated (1: the object goes).
    void updateObject(game_object* object, int updateResult);
    // A territory of the table (its index), each update; takes an entry slot only.
    void showTerritory(int32_t index, uint32_t colourWord);
    // A map-reveal pickup was collected: the sweep starts from the top.
    void startRevealSweep();

    // ---- Drawing steps (public for the tests) ----
    void drawOverlay();
    void drawSelectedPath();
    void drawStatic();
    // The local player has a radar source whose range holds the entry's / object's position.
    bool isInRadarRange(const minimapEntry& entry) const;
    bool isObjectInRadarRange(game_object* object) const;

    // ---- Coordinates ----
    // World x, y, z to overlay u, y x scaleY, v in place.
    void worldToMinimap(objpos& point) const;
    // A point relative to the panel's terrain image to world x and z (y 0).
    void minimapToWorld(objpos& point) const;
    void panelPointToWorld(float xz[2]) const;
    // World to a point relative to the panel's top-left corner (the view cone's mapping).
    void worldToPanel(float x, float z, float& px, float& pz) const;
    // The overlay's origin on the 640x480 base: the panel's position, else screenPos.
    float getScreenX() const;
    float getScreenY() const;
    float getScreenZ() const;
    static bool isTerrainShown() { return showTerrain; }
    static bool isTerritoryFill() { return fillTerritories; }
    static bool isObjectsShown() { return showBuildings; }

    // ---- Pings ----
    int addPingAt(float x, float z, float lifetime, int step, bool repeat);
    bool removePingAt(float x, float z);
    int addObjectPing(commandObj* object, float lifetime, int step, bool repeat);
    bool removeObjectPing(commandObj* object);

    // The overlay's device texture (shared texture 4); null while there is none.
    static oxCDeviceTexture* overlayTexture();
    // The minimap panel (dialog 47) while it is open.
    static jxcMenu* panel();

    // ---- Fields, in order ----
    oxCList<blip*> pings;
    int32_t territoryBlink[kTerritories] = {};
    player* territoryPreviousOwner[kTerritories] = {};
    player* territoryOwner[kTerritories] = {};
    float scaleX = 1.0f, scaleZ = 1.0f, scaleY = 1.0f;
    int32_t reservedColour[3] = {185, 156, 129};
    int32_t radarCount = 0;
    int32_t entryCount = 0;
    objsize screenSize{127.0f, 0.0f, 127.0f};
    objpos screenPos{505.0f, 0.0f, 344.0f};
    minimapEntry entries[kMaxEntries];
    radarSource radarSources[kMaxEntries];
    bool sweepActive = false;
    float sweepPos = 0.0f;
    player* savedPlayers[kPlayers] = {};

    // ---- Class-wide, saved once per archive ----
    static oxCVector3d viewCorners[8];
    static bool viewCornersValid;
    static bool showMinimap;
    static bool showBuildings;
    static bool showRobots;
    static bool showVehicles;
    static bool fillTerritories;
    static bool showPickups;
    static bool showFlags;
    static bool showTerrain;
    static bool showShots;
    static bool fittedScale;
    static bool revealAll;
    // The local player had a working radar at the last update.
    static bool hasRadar;
    static float offsetX, offsetZ;
    static bool magnified;
    static int32_t frameCounter;
    // A Command Centre of that player slot was seen by the sweep.
    static bool commandCentreSpotted[kPlayers];

  private:
    void resetState();
    // The game's players into savedPlayers.
    void takePlayers();
    void addSource(game_object* object);
    void addEntry(game_object* object);
    void drawTerritories(oxCDeviceTexture* texture);
    void drawFalseReturns(oxCDeviceTexture* texture);
    void drawCoverage(oxCDeviceTexture* texture);
    void drawEntries(oxCDeviceTexture* texture);
    void drawEntry(oxCDeviceTexture* texture, const minimapEntry& entry);
    void updatePings(oxCDeviceTexture* texture);
    bool serializePlayers(poCArchive& archive, bool loading);
    // After a sound read: the players read go into savedPlayers and the game's table.
    void fileLoadedPlayers(poCArchive& archive);
    // The players of the archive being read, until it is known to be sound.
    player* loadedPlayers[kPlayers] = {};
};

// ---- Drawing on a locked texture (shared with the tests' references) ----
// Marks 0, 1, 3, 5 (see the overlay's legend); other shapes draw nothing.
void plotMark(oxCDeviceTexture* texture, int u, int v, const oxCColour& colour, int shape);
// A filled disc, or a ring with inner radius inner (inner < 0: a disc).
void plotDisc(oxCDeviceTexture* texture, int uc, int vc, int radius, int inner,
              const oxCColour& colour);

// The running game's minimap; null while there is none.
extern minimap* theMinimap;
// The pointer lies on the minimap panel's terrain image (kept by the minimap's pointer tracking
// each frame; the pointer reads last frame's).
extern bool pointerOverMinimap;
