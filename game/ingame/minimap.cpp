// The minimap: gathering, the overlay's drawing, coordinates, pings, the view cone and the
// archive part.
#include "ingame/minimap.h"
#include "ingame/minimapmenu.h"

#include "buildings/bridge.h"
#include "buildings/sharedtextures.h"
#include "catalogue/objinfo.h"
#include "gui/jxcmenu.h"
#include "ingame/mouse3d.h"
#include "ingame/mousep.h"
#include "oxdevicetexture.h"
#include "oxmap.h"
#include "oxpath.h"
#include "oxpixelconversion.h"
#include "oxrendercontext.h"
#include "oxrenderdevice.h"
#include "oxscene.h"
#include "oxtexture.h"
#include "oxviewport.h"
#include "players/gameplayers.h"
#include "players/heroes.h"
#include "players/player.h"
#include "players/territory.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/camlist.h"
#include "shell/cammap.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/trace.h"
#include "units/unitshape.h"
#include "world/apath.h"
#include "world/cloak.h"
#include "world/comandob.h"
#include "world/objecthandler.h"
#include "world/objindex.h"
#include "world/sob.h"
#include "world/tflag.h"

#include <algorithm>
#include <cstring>

#include "oxlockstep.h"

// Gathers what the game's objects report during a frame and paints it into a shared overlay
// texture. updateObject() fills two lists, radar sources and entries, with positions already in
// overlay texels. update() then paints the overlay, or static when the local player has no working
// radar and nothing is revealed, and empties both lists, so gathering must come before it. Range
// tests read the same source list. Pings live on from frame to frame, the view cone is drawn
// separately from corners handed in beforehand, and the archive part saves this state together
// with the players.
minimap* theMinimap = nullptr;
// Written by handlePointer(), which leaves it unchanged while a selection band is shown.
bool pointerOverMinimap = false;

// The corners serve one drawing: setViewCorners() marks them valid and drawViewCone() clears the
// mark once it has used them.
oxCVector3d minimap::viewCorners[8];
bool minimap::viewCornersValid = false;
bool minimap::showMinimap = true;
bool minimap::showBuildings = true;
bool minimap::showRobots = true;
bool minimap::showVehicles = true;
bool minimap::fillTerritories = true;
bool minimap::showPickups = true;
bool minimap::showFlags = true;
bool minimap::showTerrain = true;
bool minimap::showShots = true;
bool minimap::fittedScale = true;
bool minimap::revealAll = false;
// Worked out anew by update() from the gathered sources; drawViewCone() needs it too. While the
// map is switched off or the leader view is on, it keeps its last value.
bool minimap::hasRadar = false;
float minimap::offsetX = 0.0f;
float minimap::offsetZ = 0.0f;
bool minimap::magnified = false;
int32_t minimap::frameCounter = 0;
bool minimap::commandCentreSpotted[kPlayers] = {};

namespace {

poNDynCreate::factory<minimap> minimapFactory("minimap");
poNDynCreate::factory<blip> blipFactory("blip");

constexpr int32_t kRadarBuilding = 32;
constexpr int32_t kMobileRadar = 17;
constexpr int32_t kCruiser = 28;
constexpr int32_t kConstructionRobot = 9;
constexpr int32_t kStealth = 25;
constexpr int32_t kFighter = 26;
constexpr int32_t kCommandCentre = 36;
constexpr int32_t kWallTower = 39;
constexpr int32_t kWall = 41;
constexpr int32_t kTimeBomb = 76;

const oxCColour kWhite(255, 255, 255, 255);
const oxCColour kNeutralBorder(255, 255, 255, 128);
const oxCColour kCoverage(128, 200, 128, 96);
const oxCColour kSweep(128, 200, 128, 80);
const oxCColour kBridge(96, 64, 16, 255);

bool isUnitType(int32_t t) {
    return t >= 1 && t <= 31;
}
bool isBuildingType(int32_t t) {
    return t >= 32 && t <= 70;
}
bool isShotType(int32_t t) {
    return t == 115 || t == 116 || t == 131 || t == 132;
}
bool isPickupType(int32_t t) {
    return t >= 141 && t <= 162;
}

// The owner's colour word, opaque, with the alpha given.
oxCColour ownerColour(const player* p, int alpha) {
    // Without an owner the colour is white. The top byte of the owner's word is masked off and
    // replaced, so alpha 92 over 0xFF0000 gives 0x5CFF0000.
    const uint32_t rgb = p ? p->getColour() & 0xFFFFFFu : 0xFFFFFFu;
    return oxCColour((uint32_t(alpha & 0xFF) << 24) | rgb);
}

oxCColour withAlpha(const oxCColour& c, int alpha) {
    return oxCColour((uint32_t(alpha & 0xFF) << 24) | (c.getARGB() & 0xFFFFFFu));
}

// Clips to the texture. Discs, borders, bridges and paths count on this, since they may run past
// its edges.
void put(oxCDeviceTexture* texture, int u, int v, const oxCColour& colour) {
    const int edge = texture->getSize();
    if (u >= 0 && v >= 0 && u < edge && v < edge)
        texture->setPixel(u, v, colour);
}

// The type test comes before the cast, which is unchecked; other objects give null.
commandObj* asCommand(game_object* object) {
    return object && game_object::isCommandType(object->objType) ? static_cast<commandObj*>(object)
                                                                 : nullptr;
}

// 0 stands for no object. Pings use the same value for a ping fixed to a place.
int32_t handleOf(const commandObj* object) {
    return object ? object->handleRecord.handle : 0;
}

// A negative heroIndex means no hero entry, so it is tested before the lookup. An entry whose flag
// is not 0 does not count either.
bool isHero(const commandObj* object) {
    if (!object || object->heroIndex < 0)
        return false;
    const heroInfo* hero = heroInfo::get(object->heroIndex);
    return hero && hero->flag == 0;
}

// Adds the catalogue's centre to the position without turning it by the object's heading. An
// object without info gives its plain position.
objpos centreOf(game_object* object) {
    objpos p = object->position;
    if (object->info) {
        p.x += object->info->centre.x;
        p.y += object->info->centre.y;
        p.z += object->info->centre.z;
    }
    return p;
}

int64_t gameMs() {
    return gameClock.getTime();
}

// Side bits of a territory as drawn on the overlay: top (high z), right, bottom (low z), left.
void drawBorder(oxCDeviceTexture* texture, const territory& t, int uL, int uR, int vT, int vB,
                const oxCColour& colour) {
    // Lines are two texels thick and lie inside the rectangle, so neighbours do not paint over
    // each other's edge. With uL 10 and uR 20 the left side fills columns 10 and 11 and the right
    // side 19 and 18, because uR and vB are exclusive.
    const bool top = t.borderFlags[3] != 0, right = t.borderFlags[2] != 0;
    const bool bottom = t.borderFlags[1] != 0, left = t.borderFlags[4] != 0;
    for (int u = uL; u < uR; ++u) {
        if (top) {
            put(texture, u, vT, colour);
            put(texture, u, vT + 1, colour);
        }
        if (bottom) {
            put(texture, u, vB - 1, colour);
            put(texture, u, vB - 2, colour);
        }
    }
    for (int v = vT; v < vB; ++v) {
        if (right) {
            put(texture, uR - 1, v, colour);
            put(texture, uR - 2, v, colour);
        }
        if (left) {
            put(texture, uL, v, colour);
            put(texture, uL + 1, v, colour);
        }
    }
}

// The map box's smaller corner and larger side, as the panel mapping takes them.
void mapBoxSpan(float& m, float& M) {
    // One span serves both axes, which keeps the scale equal in x and z; the y of the box holds
    // the world's z. A box from 20, 30 to 200, 180 gives m 20 and M 200.
    m = std::min(playableArea.getMin().x, playableArea.getMin().y);
    M = std::max(playableArea.getMax().x, playableArea.getMax().y);
}

// The terrain's width and depth as the render front end holds them; 0 without a front end.
void terrainSize(float& width, float& depth) {
    // Zeroed before the engine test, so callers can check for a size above 0 instead of asking for
    // the engine.
    width = depth = 0.0f;
    if (!the3dEngine)
        return;
    width = float(the3dEngine->gridSize[0]) * the3dEngine->mapScale.x;
    depth = float(the3dEngine->gridSize[2]) * the3dEngine->mapScale.z;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Marks, discs and rings

void plotMark(oxCDeviceTexture* texture, int u, int v, const oxCColour& colour, int shape) {
    const int edge = texture->getSize();
    const oxCColour half = withAlpha(colour, colour.getAlpha() / 2);
    const oxCColour third = withAlpha(colour, colour.getAlpha() / 3);
    // Shape 0 is one texel, 1 a cross with half-transparent arms, 3 a block of 3 by 3 with faint
    // corners, and 5 a block of 5 by 5 without its four corners. Another number draws nothing.
    switch (shape) {
    case 0:
        put(texture, u, v, colour);
        break;
    case 1:
        // A mark that would cross the edge is left out whole, not clipped, which is why setPixel
        // can be called directly below. The larger shapes do the same; on 128 texels shape 5 needs
        // a centre from 2 to 125.
        if (u < 1 || u >= edge - 1 || v <= 0 || v >= edge - 1)
            return;
        texture->setPixel(u, v, colour);
        texture->setPixel(u - 1, v, half);
        texture->setPixel(u + 1, v, half);
        texture->setPixel(u, v - 1, half);
        texture->setPixel(u, v + 1, half);
        break;
    case 3:
        if (u <= 0 || u >= edge - 1 || v <= 0 || v >= edge - 1)
            return;
        for (int dv = -1; dv <= 1; ++dv)
            for (int du = -1; du <= 1; ++du)
                texture->setPixel(u + du, v + dv, (du != 0 && dv != 0) ? third : colour);
        break;
    case 5:
        if (u <= 1 || u >= edge - 2 || v <= 1 || v >= edge - 2)
            return;
        for (int dv = -2; dv <= 2; ++dv)
            for (int du = -2; du <= 2; ++du)
                if (!(std::abs(du) == 2 && std::abs(dv) == 2))
                    texture->setPixel(u + du, v + dv, colour);
        break;
    default:
        break;
    }
}

void plotDisc(oxCDeviceTexture* texture, int uc, int vc, int radius, int inner,
              const oxCColour& colour) {
    // Fills row by row out from the centre column, keeping texels whose squared distance is below
    // radius squared. A negative inner radius fills the disc; otherwise texels nearer than inner
    // are left out. Radius 3 with inner 1 covers offsets 1 and 2 of the centre row. Radius 0 draws
    // nothing.
    const int r2 = radius * radius;
    const int i2 = inner < 0 ? -1 : inner * inner;
    for (int v = vc - radius; v < vc + radius; ++v) {
        const int e = (v - vc) * (v - vc);
        for (int d = 0; d * d < r2 - e; ++d) {
            if (inner >= 0 && d * d + e < i2)
                continue;
            put(texture, uc + d, v, colour);
            put(texture, uc - d, v, colour);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// blip

void blip::serialize(poCArchive& archive, bool loading) {
    // The fields have no tags, so their order here is the order in the archive and must stay the
    // same for saving and loading.
    archive.serialize(radius, loading);
    archive.serialize(handle, loading);
    archive.serialize(step, loading);
    archive.serialize(u, loading);
    archive.serialize(v, loading);
    archive.serialize(lifetime, loading);
    archive.serialize(repeat, loading);
}

void blip::draw(oxCDeviceTexture* texture) {
    oxCColour colour(128, 0, 0, 96);
    // A ping on an object takes a new place in each drawing; a fixed ping keeps the u and v that
    // addPingAt() stored. The ring is red unless the object is a hero: green for the local
    // player's own, yellow for another's within radar range.
    if (handle > 0) {
        if (commandObj* object = unitShape::liveObject(handle)) {
            objpos p = centreOf(object);
            if (theMinimap)
                theMinimap->worldToMinimap(p);
            u = p.x;
            v = p.z;
            if (isHero(object)) {
                if (object->owner && object->owner == getLocalPlayer())
                    colour = oxCColour(0, 128, 0, 96);
                else if (theMinimap && theMinimap->isObjectInRadarRange(object))
                    colour = oxCColour(128, 128, 0, 96);
            }
        }
    }
    // The ring is two texels wide: radius 16 leaves out everything nearer than 14. Below radius 2
    // the inner radius is 0, which leaves nothing out and gives a small filled disc.
    plotDisc(texture, int(u), int(v), radius, radius < 2 ? 0 : radius - 2, colour);
}

// ---------------------------------------------------------------------------------------------
// Construction

minimap::minimap() {
    // With dyn set the constructor touches nothing, neither the fields nor the static state that
    // resetState() would overwrite.
    if (dyn)
        return;
    resetState();
    // The game makes its minimap after its players: a game saved in its first frames, before
    // the update below refreshes the table, still holds them.
    takePlayers();
}

void minimap::takePlayers() {
    // Copies pointers and takes no ownership. serializePlayers() saves from this table, so it has
    // to match the game's own; empty slots are null.
    for (int i = 0; i < kPlayers; ++i)
        savedPlayers[i] = cJxGamePlayers::getPlayer(i);
}

// Resets static state as well as the object's own. The horizontal scales and offsets are not set
// here but in setupScale(), and the pings are left as they are.
void minimap::resetState() {
    frameCounter = 0;
    reservedColour[0] = 185;
    reservedColour[1] = 156;
    reservedColour[2] = 129;
    radarCount = entryCount = 0;
    showMinimap = true;
    scaleY = 1.0f;
    screenSize = objsize(127.0f, 0.0f, 127.0f);
    fillTerritories = true;
    // Serves as the map's place on screen until handlePointer() finds an open panel and copies its
    // position.
    screenPos = objpos(505.0f, -screenSize.y * 0.5f, 344.0f);
    sweepActive = false;
    sweepPos = 0.0f;
    viewCornersValid = false;
    for (minimapEntry& e : entries)
        e.owner = nullptr, e.type = 0, e.object = nullptr;
    for (radarSource& s : radarSources)
        s.owner = nullptr, s.object = nullptr;
    std::fill(std::begin(territoryBlink), std::end(territoryBlink), 0);
    std::fill(std::begin(territoryPreviousOwner), std::end(territoryPreviousOwner), nullptr);
    std::fill(std::begin(territoryOwner), std::end(territoryOwner), nullptr);
    std::fill(std::begin(commandCentreSpotted), std::end(commandCentreSpotted), false);
}

minimap::~minimap() {
    if (!dyn)
        for (int i = 0; i < pings.count; ++i)
            delete pings[i];
    pings.count = 0;
}

// ---------------------------------------------------------------------------------------------
// Coordinates

void minimap::worldToMinimap(objpos& point) const {
    // Converts in place, so callers pass a copy. With offsets of 10 and scales of 0.5, world x 50
    // becomes 20 and world z 50 becomes kEdge - 20: z is flipped, so high z lies at the top.
    point.x = (point.x - offsetX) * scaleX;
    point.y = point.y * scaleY;
    point.z = float(kEdge) - (point.z - offsetZ) * scaleZ;
}

void minimap::panelPointToWorld(float xz[2]) const {
    float m, M;
    mapBoxSpan(m, M);
    if (M <= m) {
        // An empty map box: the terrain's side stands in for it.
        float width, depth;
        terrainSize(width, depth);
        m = 0.0f;
        M = width > 0.0f ? width : 1.0f;
    }
    // The map starts 2 units into the panel and spans 120. With m 0 and M 240, a point at 62, 62
    // gives x 120 and z 255 - 120 = 135. The pair is overwritten with the result.
    const float x = m + (M - m) * (xz[0] - 2.0f) / 120.0f;
    const float z = 255.0f - (m + (M - m) * (xz[1] - 2.0f) / 120.0f);
    xz[0] = x;
    xz[1] = z;
}

// Takes panel coordinates, not overlay texels, and returns height 0 instead of the ground's
// height.
void minimap::minimapToWorld(objpos& point) const {
    float xz[2] = {point.x, point.z};
    panelPointToWorld(xz);
    point = objpos(xz[0], 0.0f, xz[1]);
}

void minimap::worldToPanel(float x, float z, float& px, float& pz) const {
    float m, M;
    mapBoxSpan(m, M);
    if (M <= m) {
        float width, depth;
        terrainSize(width, depth);
        m = 0.0f;
        M = width > 0.0f ? width : 1.0f;
    }
    // Used for the view cone, with an origin of 20 and a span of 128, so it is not the inverse of
    // panelPointToWorld(). With m 0 and M 256, x 64 gives 52 and z 127 gives 84.
    px = (x - m) * 128.0f / (M - m) + 20.0f;
    pz = (255.0f - z - m) * 128.0f / (M - m) + 20.0f;
}

jxcMenu* minimap::panel() {
    return minimapMenu::current();
}

// This and the two getters below prefer the open panel's live position and fall back on the last
// stored one when no panel is open.
float minimap::getScreenX() const {
    if (jxcMenu* p = panel())
        return p->layout->position.x;
    return screenPos.x;
}

float minimap::getScreenY() const {
    if (jxcMenu* p = panel())
        return p->layout->position.y;
    return screenPos.y;
}

float minimap::getScreenZ() const {
    if (jxcMenu* p = panel())
        return p->layout->position.z;
    return screenPos.z;
}

void minimap::setupScale() {
    fittedScale = true;
    magnified = false;
    const float width = playableArea.getMax().x - playableArea.getMin().x;
    const float depth = playableArea.getMax().y - playableArea.getMin().y;
    float E = width > depth ? width : depth;
    float terrainW, terrainD;
    terrainSize(terrainW, terrainD);
    // An empty map box would make the scale infinite: the terrain's side stands in.
    if (!(E > 0.0f))
        E = terrainW > 0.0f ? terrainW / 1.1f : float(kEdge) / 1.1f;
    // The longer side plus a tenth gives a square that is centred on the terrain. A box of 200 by
    // 150 on terrain 256 wide gives L 220, offsets of 18 and a scale of kEdge / 220.
    const float L = E * 1.1f;
    offsetX = (terrainW - L) * 0.5f;
    offsetZ = (terrainD - L) * 0.5f;
    scaleX = scaleZ = float(kEdge) / L;
    if (terrainW > 0.0f)
        trace("unit:%f,a:%f,b:%f", double(1.0f / terrainW), double(offsetX / terrainW),
              double(1.0f - offsetX / terrainW));
}

// ---------------------------------------------------------------------------------------------
// Gathering

void minimap::showTerritory(int32_t index, uint32_t) {
    if (!showMinimap || entryCount >= kMaxEntries || index < 0 || index >= MAX_TERRITORIES)
        return;
    territory* t = territories[index];
    const player* owner = t ? t->getOwner() : nullptr;
    const player* neutral = cJxGamePlayers::getPlayer(0);
    // With filling on, only territories of player 0 are entered. The entry carries no object and
    // no position, and drawEntries() passes over it; the territories themselves are painted by
    // drawTerritories().
    if (fillTerritories && owner != neutral)
        return;
    minimapEntry& e = entries[entryCount++];
    e.type = kTerritoryEntry;
    e.owner = const_cast<player*>(owner);
    e.object = nullptr;
}

void minimap::addSource(game_object* object) {
    // A radar building still under construction gives no coverage yet.
    if (object->objType == kRadarBuilding) {
        const commandObj* c = asCommand(object);
        if (c && c->state == GS_BUILD)
            return;
    }
    if (!object->isRadar())
        return;
    // A value other than 0 marks the radar as jammed and is either -1 or the jammer's handle. When
    // the jammer is dead, has no cloak or no longer covers this place, the mark is cleared. The
    // radar is still left out now and counts again from the next gathering.
    const int jam = object->getRadarData();
    if (jam != 0) {
        commandObj* jammer = jam == -1 ? nullptr : unitShape::liveObject(jam);
        if (!jammer || !jammer->cloakRecord || !jammer->cloakRecord->covers(object->position))
            object->setRadarData(0);
        return;
    }
    commandObj* c = asCommand(object);
    if (c && (c->getStun() || c->isInfected()))
        return;
    if (radarCount >= kMaxEntries)
        return;
    radarSource& s = radarSources[radarCount++];
    // The position is stored in overlay texels but the range in world units, so drawCoverage()
    // scales the range, while isObjectInRadarRange() goes back to the object's own position.
    s.position = centreOf(object);
    worldToMinimap(s.position);
    s.range = object->objType == kRadarBuilding                                  ? 50.0f
              : (object->objType == kMobileRadar || object->objType == kCruiser) ? 22.0f
                                                                                 : 0.0f;
    s.owner = object->owner;
    s.object = object;
}

void minimap::addEntry(game_object* object) {
    const int32_t t = object->objType;
    // The order of the tests matters: the stealth type 25 also lies within 10 to 31, so it must be
    // caught first, which keeps other players' stealth units off the list. Pickups are taken on
    // even frames only and so flicker.
    bool take = false;
    if (t >= 1 && t <= 9)
        take = showRobots;
    else if (t == kStealth)
        take = showVehicles && object->owner && object->owner == getLocalPlayer();
    else if (t >= 10 && t <= 31)
        take = showVehicles;
    else if (isBuildingType(t))
        take = showBuildings;
    else if (isShotType(t))
        take = showShots;
    else if (t == game_object::kFlagType)
        take = showFlags && !(object->flags & game_object::kKilledFlag);
    else if (isPickupType(t))
        take = showPickups && (gameClock.getFrameCount() & 1) == 0;
    // When the list is full, further objects are dropped without notice for this frame.
    if (!take || entryCount >= kMaxEntries)
        return;
    minimapEntry& e = entries[entryCount++];
    e.position = centreOf(object);
    worldToMinimap(e.position);
    e.type = t;
    e.owner = object->owner;
    e.object = object;
    if (object->info)
        e.size = objsize(object->info->size.x * scaleX, object->info->size.y * scaleY,
                         object->info->size.z * scaleZ);
    e.colourValue = object->owner ? object->owner->getColour() : 0;
}

void minimap::updateObject(game_object* object, int updateResult) {
    if (!object || !showMinimap || updateResult == 1 || entryCount > kMaxEntries)
        return;
    // Sources are taken whatever the show switches say, so hiding buildings on the map does not
    // cost the player their radar coverage.
    addSource(object);
    addEntry(object);
}

void minimap::startRevealSweep() {
    sweepActive = true;
    sweepPos = 0.0f;
}

// ---------------------------------------------------------------------------------------------
// The frame

void minimap::handlePointer() {
    jxcMenu* p = panel();
    // Remembered so that the screen getters still have a place to report after the panel closes.
    if (p)
        screenPos = p->layout->position;
    const bool onMap =
        p && minimapMenu::hitTestMap(objpos(cMousep::pointerX, 0.0f, cMousep::pointerY));
    if (onMap) {
        // While a selection band is shown the flag is left alone in both branches, so a drag that
        // crosses the map's border does not change sides halfway.
        if (!cMouse3d::bandShown && !p->isMinimised())
            pointerOverMinimap = true;
    } else if (!cMouse3d::bandShown) {
        pointerOverMinimap = false;
    }
}

void minimap::update() {
    // A one-time start: the counter reaches 3 on the third update, the block below runs, and 4
    // keeps it from running again until resetState() sets the counter back to 0.
    if (frameCounter < 3)
        ++frameCounter;
    if (frameCounter == 3) {
        if (the3dEngine && the3dEngine->map)
            the3dEngine->map->getMiniMap(true);
        frameCounter = 4;
        takePlayers();
    }
    const bool secondView = the3dEngine && the3dEngine->leaderView && the3dEngine->leaderView->on;
    if (showMinimap && !secondView) {
        const player* local = getLocalPlayer();
        // Looks for one source that is the local player's own, operational, and neither stunned
        // nor infected. A mobile radar does not count: it adds range but cannot switch the map on
        // by itself.
        hasRadar = false;
        for (int i = 0; i < radarCount && !hasRadar; ++i) {
            const radarSource& s = radarSources[i];
            commandObj* c = asCommand(s.object);
            hasRadar = c && s.owner && s.owner == local && s.object->objType != kMobileRadar &&
                       c->isOperational() && !c->getStun() && !c->isInfected();
        }
        // The path is drawn second because drawOverlay() clears the texture, and each of the two
        // locks and unlocks it for itself.
        if (hasRadar || revealAll) {
            drawOverlay();
            drawSelectedPath();
        } else {
            drawStatic();
        }
    }
    // Emptied even in a frame that drew nothing, or the lists would fill up and refuse new
    // objects. Until the next gathering isObjectInRadarRange() finds no source.
    radarCount = 0;
    entryCount = 0;
    if (sweepActive) {
        // The sweep moves one texel per update, starting from 0. It is last drawn at 160 and ends
        // when the position passes that.
        sweepPos += 1.0f;
        if (sweepPos > 160.0f) {
            sweepPos = 0.0f;
            sweepActive = false;
        }
    }
}

// Null when either the shared texture or its device side is missing; the callers then skip their
// drawing.
oxCDeviceTexture* minimap::overlayTexture() {
    oxCTexture* t = getSharedTexture(kOverlayTexture);
    return t ? t->getDeviceTexture() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The overlay

void minimap::drawTerritories(oxCDeviceTexture* texture) {
    const player* neutral = cJxGamePlayers::getPlayer(0);
    const int count = std::min<int>(numTerritories, MAX_TERRITORIES);
    for (int i = 0; i < count; ++i) {
        territory* t = territories[i];
        if (!t)
            continue;
        player* owner = t->getOwner();
        // Ownership is compared with the previous drawing. The first owner seen does not blink,
        // because the stored one is still null; a later change starts 16 drawings of blinking and
        // keeps the loser for its colour.
        if (owner != territoryOwner[i] && territoryOwner[i]) {
            territoryBlink[i] = 16;
            territoryPreviousOwner[i] = territoryOwner[i];
        }
        territoryOwner[i] = owner;
    }
    for (int i = 0; i < count; ++i) {
        territory* t = territories[i];
        if (!t)
            continue;
        // The first corner takes the largest z and the second the smallest, because
        // worldToMinimap() flips z. That gives vT above vB, as the loops below need.
        objpos lo(t->getMinX(), 0.0f, t->getMaxZ()), hi(t->getMaxX(), 0.0f, t->getMinZ());
        worldToMinimap(lo);
        worldToMinimap(hi);
        const int uL = int(lo.x), uR = int(hi.x), vT = int(lo.z), vB = int(hi.z);
        const player* owner = territoryOwner[i];
        // Territories without an owner or held by player 0 get a border alone and do not use up
        // their blink count.
        if (!owner || owner == neutral) {
            drawBorder(texture, *t, uL, uR, vT, vB, kNeutralBorder);
            continue;
        }
        oxCColour colour = ownerColour(owner, 92);
        if (territoryBlink[i] != 0) {
            --territoryBlink[i];
            // Bit 4 of the time divided by 32 changes every 128 milliseconds, so the old owner's
            // colour and the new one take turns until the count runs out.
            if (((gameMs() / 32) & 4) != 0)
                colour = ownerColour(territoryPreviousOwner[i], 92);
        }
        if (fillTerritories) {
            for (int v = vT; v < vB; ++v)
                for (int u = uL; u < uR; ++u)
                    put(texture, u, v, colour);
        } else {
            drawBorder(texture, *t, uL, uR, vT, vB, colour);
        }
    }
}

void minimap::drawFalseReturns(oxCDeviceTexture* texture) {
    const player* local = getLocalPlayer();
    const uint32_t f = uint32_t(gameClock.getFrameCount());
    // Starts at 1 because slot 0 is the neutral player.
    for (int slot = 1; slot < kPlayers; ++slot) {
        player* p = cJxGamePlayers::getPlayer(slot);
        if (!p || p == local)
            continue;
        // The callback takes its data through one void pointer, so the lambda cannot capture and
        // everything it needs is packed here. The struct lives on the stack, long enough for the
        // loop inside the call.
        struct ctx {
            minimap* self;
            oxCDeviceTexture* texture;
            uint32_t f;
        } c{this, texture, f};
        p->forEachObjectOfType(
            kMobileRadar,
            [](commandObj* radar, void* value) {
                ctx& c = *static_cast<ctx*>(value);
                objpos at = radar->position;
                c.self->worldToMinimap(at);
                // Unsigned numbers make the product with the frame count wrap instead of
                // overflowing.
                const uint32_t u = uint32_t(int(at.x)), v = uint32_t(int(at.z));
                const oxCColour colour = ownerColour(radar->owner, 255);
                // Five false marks per radar jump about with the frame count. With f 3 and u 50
                // the product is 150: k 0 gives 150 & 127 = 22, and k 1 gives 150 >> 3 = 18. The
                // mask keeps both coordinates within 0 to 127.
                for (uint32_t k = 0; k < 5; ++k)
                    plotMark(c.texture, int(((c.f * u) >> (3 * k)) & 127),
                             int(((c.f * v) >> (5 * k)) & 127), colour, 3);
            },
            &c);
    }
}

void minimap::drawCoverage(oxCDeviceTexture* texture) {
    commandObj* lead = commandObj::leadObject();
    if (!lead)
        return;
    const int32_t t = lead->objType;
    const bool buildsRadar = t == kConstructionRobot && lead->getBuildJob() == kRadarBuilding;
    // Coverage appears just while it helps: when the lead object is itself one of the radar
    // carriers, or a construction robot with a radar building as its job.
    if (t != kRadarBuilding && t != kMobileRadar && t != kCruiser && !buildsRadar)
        return;
    const player* local = getLocalPlayer();
    for (int i = 0; i < radarCount; ++i) {
        const radarSource& s = radarSources[i];
        commandObj* c = asCommand(s.object);
        if (!c || !s.owner || s.owner != local || !c->isOperational())
            continue;
        plotDisc(texture, int(s.position.x), int(s.position.z), int(s.range * scaleX), -1,
                 kCoverage);
    }
    // Previews the building about to be placed, at the pointer's ground point. The 50 must match
    // the range that addSource() gives a radar building.
    if (lead->getBuildJob() == kRadarBuilding && activePointer) {
        objpos at;
        activePointer->getGroundPoint(at);
        worldToMinimap(at);
        plotDisc(texture, int(at.x), int(at.z), int(50.0f * scaleX), -1, kCoverage);
    }
}

bool minimap::isObjectInRadarRange(game_object* object) const {
    if (!object)
        return false;
    const player* local = getLocalPlayer();
    for (int i = 0; i < radarCount; ++i) {
        const radarSource& s = radarSources[i];
        if (!s.owner || s.owner != local || !s.object)
            continue;
        // Compares squares to avoid a root and ignores height; the border counts as inside. For
        // range 22, offsets of 20 and 9 give 481 against 484, so the object is seen. The answer
        // holds only while the gathered sources are still there.
        const float dx = object->position.x - s.object->position.x;
        const float dz = object->position.z - s.object->position.z;
        if (dx * dx + dz * dz <= s.range * s.range)
            return true;
    }
    return false;
}

bool minimap::isInRadarRange(const minimapEntry& entry) const {
    return isObjectInRadarRange(entry.object);
}

void minimap::drawEntry(oxCDeviceTexture* texture, const minimapEntry& e) {
    game_object* object = e.object;
    const int u = int(e.position.x), v = int(e.position.z);
    const player* neutral = cJxGamePlayers::getPlayer(0);
    const player* local = getLocalPlayer();
    oxCColour colour = ownerColour(e.owner, 255);
    if (e.owner == neutral) {
        oxCNode* node = object->getNode();
        // Outside network games a neutral object whose node has palette override 1 is drawn as a
        // large mark in the colour of player 2.
        if (!networkGame && node && node->getPaletteOverride() == 1) {
            plotMark(texture, u, v, ownerColour(cJxGamePlayers::getPlayer(2), 255), 5);
            return;
        }
        if (!node)
            colour = kWhite;
    }
    commandObj* c = asCommand(object);
    // Objects still being built are left off the map, whoever owns them.
    if (c && c->state == GS_BUILD)
        return;
    // The player's own objects flash white while they fire or attack: bit 4 of the time divided by
    // 64 changes every 256 milliseconds.
    const bool blinkWhite = c && e.owner == local &&
                            (c->state == GS_FIRE || c->state == GS_ATTACK) &&
                            ((gameMs() / 64) & 4) != 0;
    if (e.type == game_object::kFlagType) {
        // Tenths of a second are counted in groups of eight and the mark is left out for the first
        // two, so a neutral flag vanishes for 200 of every 800 milliseconds.
        if (e.owner == neutral && ((gameMs() / 100) & 6) == 0)
            return;
        oxCNode* node = object->getNode();
        if (node && node->getOption(OX_NODE_HIDDEN))
            return;
        plotMark(texture, u, v, kNeutralBorder, 3);
    } else if (e.type == game_object::kBridgeType) {
        // Each segment counts as 2 world units, so 10 segments at scale 0.5 reach 10 texels, and
        // the length is at least 1. A bridge along z runs towards smaller v because the overlay's
        // z is flipped.
        const int n = c ? static_cast<bridge*>(c)->getSegmentCount() : 0;
        objpos a = object->position;
        worldToMinimap(a);
        float ua = a.x, va = a.z, ub = ua, vb = va;
        if (c && static_cast<bridge*>(c)->alongX)
            ub = ua + std::max(1.0f, 2.0f * float(n) * scaleX);
        else
            vb = va - std::max(1.0f, 2.0f * float(n) * scaleZ);
        // Adding 0.5 rounds to the nearest texel for positive values, and taking off 2 places a
        // block of 4 by 4 around the point. The two blocks mark the bridge's ends.
        const int x0 = int(ua + 0.5f) - 2, y0 = int(va + 0.5f) - 2;
        const int x1 = int(ub + 0.5f) - 2, y1 = int(vb + 0.5f) - 2;
        const bool intact = object->health != 0.0f && c && c->state == GS_WORK;
        if (intact) {
            // The ends may come in either order, as y1 lies below y0 in number for a bridge along
            // z, hence min and max. The 3 added takes in the far block's full width.
            for (int y = std::min(y0, y1); y <= std::max(y0, y1) + 3; ++y)
                for (int x = std::min(x0, x1); x <= std::max(x0, x1) + 3; ++x)
                    put(texture, x, y, kBridge);
        } else {
            // A bridge that is not intact shows just its two end blocks; d counts 16 texels, with
            // d % 4 as the column and d / 4 as the row.
            for (int d = 0; d < 16; ++d) {
                put(texture, x0 + d % 4, y0 + d / 4, kBridge);
                put(texture, x1 + d % 4, y1 + d / 4, kBridge);
            }
        }
    } else if (isBuildingType(e.type)) {
        if (e.type == kWallTower || e.type == kWall)
            plotMark(texture, u, v, blinkWhite ? kWhite : colour, 0);
        else
            plotMark(texture, u, v, blinkWhite ? kWhite : colour, 5);
    } else if (isShotType(e.type)) {
        plotMark(texture, u, v, kWhite, 1);
    } else if (isUnitType(e.type) || e.type == kTimeBomb) {
        plotMark(texture, u, v, blinkWhite ? kWhite : colour, 3);
        // Asked for in every frame that draws the hero, but addObjectPing() refuses a second ping
        // for the same handle, so one repeating ring remains.
        if (isHero(c))
            addObjectPing(c, 16.0f, 2, true);
    } else {
        plotMark(texture, u, v, colour, 3);
    }
}

void minimap::drawEntries(oxCDeviceTexture* texture) {
    const player* local = getLocalPlayer();
    for (int i = 0; i < entryCount; ++i) {
        const minimapEntry& e = entries[i];
        if (e.type == kTerritoryEntry || !e.object)
            continue;
        bool shown = e.owner && e.owner == local;
        if (!shown) {
            // The swept band covers the 32 texels behind sweepPos, compared with the entry's z in
            // overlay texels. Whatever lies inside it is shown as if radar saw it.
            const bool swept =
                sweepActive && sweepPos - 32.0f < e.position.z && e.position.z < sweepPos;
            shown = isInRadarRange(e) || swept;
            // A command centre caught by the sweep is remembered by its owner's slot, so it stays
            // on the map after the band has passed.
            if (swept && e.type == kCommandCentre && e.owner) {
                const int slot = e.owner->getPlayerNumber();
                if (slot >= 0 && slot < kPlayers)
                    commandCentreSpotted[slot] = true;
            }
        }
        if (!shown) {
            bool spotted = false;
            if (e.type == kCommandCentre && e.owner) {
                const int slot = e.owner->getPlayerNumber();
                spotted = slot >= 0 && slot < kPlayers && commandCentreSpotted[slot];
            }
            // Out of sight, three things are still drawn: flags, a command centre whose owner's
            // slot was spotted, and everything while revealAll is set. The rest is marked as off
            // the map.
            if (e.type != game_object::kFlagType && !revealAll && !spotted) {
                e.object->onMinimap = 0;
                continue;
            }
        }
        e.object->onMinimap = 1;
        drawEntry(texture, e);
    }
}

void minimap::updatePings(oxCDeviceTexture* texture) {
    for (int i = 0; i < pings.count; ++i) {
        blip* b = pings[i];
        bool gone = false;
        // The radius grows before it is compared and drawn, and lifetime is a radius too, not a
        // time. From 0 with step 2 and lifetime 16, the eighth update reaches 16 and the ping
        // starts over or goes.
        b->radius += b->step;
        if (float(b->radius) >= b->lifetime) {
            if (b->repeat)
                b->radius = 0;
            else
                gone = true;
        }
        // Handle 0 is a ping fixed to a place and needs no object. The others end when their
        // object does, even if they repeat.
        if (b->handle == -1 || (b->handle != 0 && !unitShape::liveObject(b->handle)))
            gone = true;
        if (gone) {
            delete b;
            pings[i] = nullptr;
        }
    }
    // Deleted pings were set to null above and are taken out here from the end, so a removal does
    // not shift slots that are still to be checked.
    for (int i = pings.count - 1; i >= 0; --i)
        if (!pings[i])
            pings.removeAt(i);
    for (int i = 0; i < pings.count; ++i)
        pings[i]->draw(texture);
}

void minimap::drawOverlay() {
    oxCDeviceTexture* texture = overlayTexture();
    if (!texture || !texture->lock())
        return;
    // Alpha 0 makes the whole overlay transparent first. What follows is painted from back to
    // front: areas, then the sweep, then the objects' marks, with the pings last.
    texture->fill(oxCColour(128, 128, 128, 0));
    drawTerritories(texture);
    drawFalseReturns(texture);
    drawCoverage(texture);
    if (sweepActive) {
        // Negative during the first 32 steps; put() drops the rows outside the texture, so the
        // band slides in from the top.
        const int top = int(sweepPos - 32.0f);
        for (int v = top; v < top + 32; ++v)
            for (int u = 0; u < kEdge; ++u)
                put(texture, u, v, kSweep);
    }
    drawEntries(texture);
    updatePings(texture);
    texture->unlock();
}

void minimap::drawSelectedPath() {
    jxcMenu* p = panel();
    if (p && p->isMinimised())
        return;
    commandObj* lead = commandObj::leadObject();
    if (!lead || !isUnitType(lead->objType) || lead->objType == kStealth ||
        lead->objType == kFighter || lead->state == GS_STAND || lead->state == GS_WAIT_FOR_PATH)
        return;
    // The type test above has limited lead to unit types, which is what this unchecked cast relies
    // on.
    apath* route = static_cast<sob*>(lead)->path;
    if (!route || !route->isReady())
        return;
    oxCPath* path = route->getPathNode();
    // A line needs two waypoints; a shorter path leaves the texture unlocked and untouched.
    if (!path || path->getNumWaypoints() < 2)
        return;
    oxCDeviceTexture* texture = overlayTexture();
    if (!texture || !texture->lock())
        return;
    const oxCColour white(0xFFFFFFFFu);
    for (int i = 0; i + 1 < path->getNumWaypoints(); ++i) {
        const oxCVector3d a = path->getWaypointPosition(i), b = path->getWaypointPosition(i + 1);
        objpos pa(a.x, a.y, a.z), pb(b.x, b.y, b.z);
        worldToMinimap(pa);
        worldToMinimap(pb);
        const int x0 = int(pa.x), y0 = int(pa.z), x1 = int(pb.x), y1 = int(pb.z);
        const int dx = x1 - x0, dy = y1 - y0;
        // The longer axis sets the number of steps, so the line has no gaps. Two waypoints on one
        // texel give 0 and are skipped, which also avoids dividing by zero below.
        const int len = std::max(std::abs(dx), std::abs(dy));
        if (len == 0)
            continue;
        if (std::abs(dx) >= std::abs(dy)) {
            const int sx = dx > 0 ? 1 : -1;
            // The shorter axis moves in 16.16 fixed point. From 10, 10 to 18, 14 the step is 4 *
            // 65536 / 8 = 32768, half a texel, so the rows run 10, 10, 11, 11 and so on. The end
            // point is left to the next segment, which begins there.
            const int64_t inc = int64_t(dy) * 65536 / len;
            int64_t y = int64_t(y0) << 16;
            for (int k = 0, x = x0; k < len; ++k, x += sx, y += inc)
                put(texture, x, int(y >> 16), white);
        } else {
            const int sy = dy > 0 ? 1 : -1;
            const int64_t inc = int64_t(dx) * 65536 / len;
            int64_t x = int64_t(x0) << 16;
            for (int k = 0, y = y0; k < len; ++k, y += sy, x += inc)
                put(texture, int(x >> 16), y, white);
        }
    }
    texture->unlock();
}

void minimap::drawStatic() {
    oxCDeviceTexture* texture = overlayTexture();
    auto* pixels = texture ? static_cast<uint8_t*>(texture->lock()) : nullptr;
    if (!pixels)
        return;
    // Written straight into the locked rows: a call per pixel was most of the static's cost,
    // which a player without a working radar pays every frame.
    const int edge = texture->getSize();
    const int bytes = texture->getBytesPerPixel();
    const bool twoBytes = bytes == 2;
    const size_t rowBytes = size_t(edge) * size_t(bytes);
    // The noise is seeded from the low five bits of the frame count and a fixed start value. It
    // changes from frame to frame, repeats after 32, and draws on no shared random numbers.
    uint32_t n = uint32_t(gameClock.getFrameCount()) & 31u;
    uint32_t x = 0x1F67AE2Bu;
    for (int c = 0; c < edge; ++c) {
        uint8_t* column = pixels + size_t(c) * size_t(bytes);
        for (int j = 0; j < edge; ++j) {
            n = (n + 1) & 31u;
            x += 0x73F6C2B5u >> n;
            // For n from 1 to 31 this rotates x by n bits. The mask turns the shift by 32 that n 0
            // would need into 0, because shifting a 32-bit value by 32 is undefined.
            const uint32_t w = (x >> ((32u - n) & 31u)) + (x << n);
            // Makes an opaque grey by repeating one value in the three colour parts. With two
            // bytes the top four bits are used, so 5 gives 0xF555; with four bytes the top eight
            // are, so 0x80 gives 0xFF808080.
            const uint32_t raw =
                twoBytes ? 0xF000u + 0x111u * (w >> 28) : 0xFF000000u + 0x010101u * (w >> 24);
            // The noise runs up each column from the last row, so the row is counted back from
            // edge - 1.
            oxWriteRawPixel(column + size_t(edge - 1 - j) * rowBytes, bytes, raw);
        }
    }
    texture->unlock();
}

// ---------------------------------------------------------------------------------------------
// The view cone

void minimap::setViewCorners(const oxCVector3d corners[8]) {
    // Copied because drawViewCone() changes the corners when it cuts them at the ground.
    for (int i = 0; i < 8; ++i)
        viewCorners[i] = corners[i];
    viewCornersValid = true;
}

void minimap::drawViewCone() {
    jxcMenu* p = panel();
    if (GAME_STATE == GAME_END_STATS || !hasRadar || (p && p->isMinimised()) || isCameraScripted())
        return;
    oxCRenderContext* context = oxCRenderDevice::getActiveContext();
    if (!context)
        return;
    context->setColour(oxCColour(192, 255, 0, 48));
    // Corner 2 below the ground would put the clip behind the eye (or divide by zero).
    if (viewCornersValid && viewCorners[2].y > 0.0f) {
        oxCVector3d* c = viewCorners;
        // A far corner below the ground is pulled back along its edge to height 0. With corner 2
        // at 30 and corner 6 at -10, t is 30 / 40 = 0.75. Corner 7 moves by the same share from
        // corner 3.
        if (c[6].y < 0.0f) {
            const float t = c[2].y / (c[2].y - c[6].y);
            c[6] = c[2] + (c[6] - c[2]) * t;
            c[7] = c[3] + (c[7] - c[3]) * t;
        }
        // Remembered because the cone is drawn in a temporary window of 122 by 122 laid over the
        // map. The old window is selected again before the temporary one is destroyed.
        oxCWindow* previous = context->getWindow(-1);
        oxCWindow* win = context->createWindow(oxCName("win"));
        if (win) {
            win->setPosition(int(getScreenX() + 20.0f), int(getScreenZ() + 20.0f), false);
            win->setSize(122, 122, false);
            context->selectWindow(win);
            int pts[3][2];
            // Corner 2 is the tip and 6 and 7 are the far ends. The black lines below follow the
            // two sides from the tip and leave the far edge open.
            const int idx[3] = {2, 6, 7};
            for (int k = 0; k < 3; ++k) {
                float px, pz;
                worldToPanel(c[idx[k]].x, c[idx[k]].z, px, pz);
                pts[k][0] = int(getScreenX() + px);
                pts[k][1] = int(getScreenZ() + pz);
            }
            context->drawTriangle(pts[0][0], pts[0][1], pts[1][0], pts[1][1], pts[2][0], pts[2][1],
                                  true, false);
            context->setColour(oxCColour(0, 0, 0, 255));
            context->drawLine(pts[0][0], pts[0][1], pts[2][0], pts[2][1]);
            context->drawLine(pts[0][0], pts[0][1], pts[1][0], pts[1][1]);
            context->selectWindow(previous);
            context->destroyWindow(win);
        }
    }
    // The corners are used up, so the caller must set them again before the next cone.
    viewCornersValid = false;
    context->setColour(kWhite);
}

// ---------------------------------------------------------------------------------------------
// Pings

int minimap::addPingAt(float x, float z, float lifetime, int step, bool repeat) {
    // The place is stored in overlay texels under the present scale, so a later setupScale() does
    // not move the ping. The handle keeps its default, by which removePingAt() knows a fixed ping.
    // The result is 0 in every case.
    objpos at(x, 0.0f, z);
    worldToMinimap(at);
    blip* b = new blip;
    b->u = at.x;
    b->v = at.z;
    b->lifetime = lifetime;
    b->step = step;
    b->repeat = repeat;
    pings.add(b);
    return 0;
}

bool minimap::removePingAt(float x, float z) {
    objpos at(x, 0.0f, z);
    worldToMinimap(at);
    for (int i = 0; i < pings.count; ++i) {
        // Exact comparison of floats works here because the same world point goes through the same
        // conversion, provided scale and offsets have not changed since the ping was added. Just
        // the first match is removed.
        if (pings[i]->handle == 0 && pings[i]->u == at.x && pings[i]->v == at.z) {
            delete pings[i];
            pings.removeAt(i);
            return true;
        }
    }
    return false;
}

int minimap::addObjectPing(commandObj* object, float lifetime, int step, bool repeat) {
    const int32_t handle = handleOf(object);
    // A null object has handle 0, which would make the ping look like a fixed one.
    if (handle == 0)
        return 0;
    // One ping per object: a second request changes neither the lifetime nor the step of the
    // running one. The return value is 0 whether or not a ping was added.
    for (int i = 0; i < pings.count; ++i)
        if (pings[i]->handle == handle)
            return 0;
    blip* b = new blip;
    b->handle = handle;
    b->lifetime = lifetime;
    b->step = step;
    b->repeat = repeat;
    pings.add(b);
    return 0;
}

bool minimap::removeObjectPing(commandObj* object) {
    // Without this test a null object would give handle 0 and match the first ping fixed to a
    // place.
    if (!object)
        return false;
    const int32_t handle = handleOf(object);
    for (int i = 0; i < pings.count; ++i) {
        if (pings[i]->handle == handle) {
            delete pings[i];
            pings.removeAt(i);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// The archive

bool minimap::serializePlayers(poCArchive& archive, bool loading) {
    int32_t n = 0;
    if (!loading)
        for (player* p : savedPlayers)
            n += p ? 1 : 0;
    if (!archive.serialize(n, loading))
        return false;
    if (loading) {
        // Checked before the count is used as an index into tables of kPlayers.
        if (n < 0 || n > kPlayers) {
            archive.fail("minimap: %d players in a table of %d", int(n), kPlayers);
            return false;
        }
        // Read into a table of our own first: a bad archive leaves the game's table alone.
        player* read[kPlayers] = {};
        for (int i = 0; i < n; ++i)
            if (!archive.serialize(read[i], loading) || !read[i]) {
                if (!archive.isFailed())
                    archive.fail("minimap: player %d missing", i);
                return false;
            }
        // Compares each player with those before it, because two slots naming one player would
        // file and claim the same object twice.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < i; ++j)
                if (read[i] == read[j]) {
                    archive.fail("minimap: player %d named twice", i);
                    return false;
                }
        // Filed (and claimed) only once the whole minimap is read: until then a failed read
        // leaves the game's table alone and the archive deletes what it made.
        std::fill(std::begin(loadedPlayers), std::end(loadedPlayers), nullptr);
        for (int i = 0; i < n; ++i)
            loadedPlayers[i] = read[i];
        cJxGamePlayers::advanceLoadingBar(jxCObjectHandler::kLoadingStep);
        // The object stores follow the complete list of players, in the same order as the writing
        // branch below. The loop stops at the first failure.
        for (int i = 0; i < n && !archive.isFailed(); ++i)
            read[i]->serializeObjectStore(archive, loading);
    } else {
        // Gaps are closed up before writing: players in slots 0, 2 and 5 are saved as three in a
        // row and come back in slots 0, 1 and 2.
        player* list[kPlayers] = {};
        int k = 0;
        for (player* p : savedPlayers)
            if (p)
                list[k++] = p;
        for (int i = 0; i < n; ++i)
            archive.serialize(list[i], loading);
        for (int i = 0; i < n; ++i)
            list[i]->serializeObjectStore(archive, loading);
    }
    return !archive.isFailed();
}

void minimap::serialize(poCArchive& archive, bool loading) {
    // The players and the static fields are shared by all minimaps, so they go into an archive
    // once. When the players fail, nothing more is read.
    if (archive._isFirstSerialize("minimap")) {
        if (!serializePlayers(archive, loading))
            return;
        archive.serialize(viewCornersValid, loading);
        // Eight corners of 12 bytes, three floats each.
        archive.serialize(viewCorners, 12, 8, loading);
        // The order of this list is the order in the archive, so moving, adding or removing a name
        // changes the saved layout.
        for (bool* b : {&showMinimap, &showBuildings, &showRobots, &showVehicles, &fillTerritories,
                        &showPickups, &showFlags, &showTerrain, &showShots, &revealAll, &hasRadar,
                        &fittedScale, &magnified})
            archive.serialize(*b, loading);
        archive.serialize(offsetX, loading);
        archive.serialize(offsetZ, loading);
        archive.serialize(frameCounter, loading);
    }
    archive.serialize(scaleX, loading);
    archive.serialize(scaleZ, loading);
    archive.serialize(scaleY, loading);
    for (int32_t& c : reservedColour)
        archive.serialize(c, loading);
    archive.serialize(radarCount, loading);
    archive.serialize(entryCount, loading);
    archive.serialize(screenSize, loading);
    archive.serialize(screenPos, loading);
    if (loading) {
        // Pointers from before the load may name objects that no longer exist, so both lists are
        // cleared of them.
        for (minimapEntry& e : entries)
            e.object = nullptr;
        for (radarSource& s : radarSources)
            s.object = nullptr;
        // The frame's lists are gathered anew; saved counts beyond them are not ours.
        if (radarCount < 0 || radarCount > kMaxEntries || entryCount < 0 ||
            entryCount > kMaxEntries)
            archive.fail("minimap: counts %d and %d beyond %d", int(radarCount), int(entryCount),
                         kMaxEntries);
        radarCount = entryCount = 0;
    }
    archive.serialize(sweepActive, loading);
    archive.serialize(sweepPos, loading);
    for (int t = 0; t < kTerritories; ++t) {
        archive.serialize(territoryBlink[t], loading);
        archive.serialize(territoryPreviousOwner[t], loading);
        archive.serialize(territoryOwner[t], loading);
    }
    int32_t count = pings.count;
    archive.serialize(count, loading);
    if (!loading) {
        for (int i = 0; i < pings.count; ++i)
            archive.serialize(pings[i], loading);
        return;
    }
    // The count is checked before the present pings are deleted, so a bad one leaves them alone. A
    // negative count would turn into a huge unsigned number, so it is raised to 0 for the call and
    // refused by its own test.
    if (archive.isFailed() || !archive.checkCount(uint64_t(std::max(count, 0)), 4, "pings") ||
        count < 0) {
        if (!archive.isFailed())
            archive.fail("minimap: %d pings", int(count));
        return;
    }
    for (int i = 0; i < pings.count; ++i)
        delete pings[i];
    pings.count = 0;
    pings.reserve(1);
    for (int i = 0; i < count; ++i) {
        blip* b = nullptr;
        if (!archive.serialize(b, loading) || !b) {
            if (!archive.isFailed())
                archive.fail("minimap: ping %d missing", i);
            return;
        }
        // Ours from here: a ping named twice fails the claim instead of being owned twice.
        if (!archive.claim(b))
            return;
        pings.add(b);
    }
    // Comes last because each failure above returns early: the players reach the game's table only
    // after the pings have been read too.
    fileLoadedPlayers(archive);
}

void minimap::fileLoadedPlayers(poCArchive& archive) {
    if (archive.isFailed())
        return;
    // The table was filled from the front, so the first null ends it. An empty table means no
    // players were read, and the game's own are kept.
    int n = 0;
    while (n < kPlayers && loadedPlayers[n])
        ++n;
    if (n == 0)
        return;
    // Claims go through completely before either table is changed, so a refused claim leaves both
    // as they were.
    for (int i = 0; i < n; ++i)
        if (!archive.claim(loadedPlayers[i]))
            return;
    std::fill(std::begin(savedPlayers), std::end(savedPlayers), nullptr);
    for (int i = 0; i < n; ++i) {
        // The player is filed in both the saved table and the game's, then taken out of
        // loadedPlayers so that a later call does not file it again.
        savedPlayers[i] = loadedPlayers[i];
        cJxGamePlayers::setPlayer(loadedPlayers[i], i);
        loadedPlayers[i] = nullptr;
    }
}
