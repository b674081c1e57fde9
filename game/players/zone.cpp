// CZone and positionZone: a level's named boxes and points, their markers, the border lines over
// the terrain, the deaths counters and the saved forms.
#include "players/zones.h"

#include "mission/errorsinks.h"
#include "oxcamera.h"
#include "oxdummy.h"
#include "oxmaterial.h"
#include "oxrendercontext.h"
#include "oxrenderdevice.h"
#include "oxscene.h"
#include "oxvertex.h"
#include "players/territory.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/shellutil.h"
#include "world/objpos.h"

#include "oxbox.h"

#include <cmath>
#include <cstring>

#include "oxlockstep.h"

// Places rectangular zones and single points on a level's terrain and draws them for debugging. A
// zone takes its data from a script, from explicit numbers or from an archive; once that succeeds
// it has been counted by countIn, has a marker if there is a scene, and has four border lines that
// follow the ground. Zones share one material, which lives as long as any zone is counted. Names
// and death counters are saved, while marker height and borders are worked out again from the
// terrain on load. An object query starts with firstObject and goes on with nextObject.
int32_t CZone::zoneCount = 0;
oxCMaterial* CZone::zoneMaterial = nullptr;

namespace {

poNDynCreate::factory<CZone> zoneFactory("CZone");
poNDynCreate::factory<positionZone> positionZoneFactory("positionZone");

constexpr float kPi = 3.14159265358979f;
// An inner point of a border line counts only where the terrain rises or falls more than this
// from the last vertex...
constexpr float kHeightChange = 0.1f;
// ...and the slope turns by more than this many degrees.
constexpr float kBend = 1.0f;
// The spacing of the samples depends on the length of the side: 2048 units are probed every 2
// units, 512 units every half unit. A dip narrower than the spacing can go unseen.
constexpr int kSteps = 1024;
// The style the debug view's labels are queued with.
constexpr int16_t kLabelStyle = 7;

// Without an engine the ground counts as height 0, so a zone can still be built and its borders
// lie flat at kLift.
float groundHeight(float x, float z) {
    return the3dEngine ? the3dEngine->getGroundHeight(x, z) : 0.0f;
}

oxCScene* engineScene() {
    return the3dEngine ? the3dEngine->scene : nullptr;
}

// The text goes through a "%s" format, so a percent sign inside it is not read as a conversion.
void reportError(int line, const char* text) {
    gameError.setData(eCError::kDefaultLevel, "zone", line);
    eCError::handle("%s", text);
}

void reportWarning(int line, const char* text) {
    gameError.setData(eCError::kIgnoreLevel, "zone", line);
    gameError.ignore("%s", text);
}

// The length includes the terminator, so "gate" takes 5 bytes. The caller owns the array and frees
// it with delete[]; null stays null, which keeps an unnamed zone apart from one with an empty
// name.
char* copyOf(const char* text) {
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text) + 1;
    char* copy = new char[length];
    std::memcpy(copy, text, length);
    return copy;
}

// A dummy at the point, added to the scene (which owns it from then on).
oxCDummy* makeMarker(oxCScene* scene, float x, float y, float z) {
    auto* marker = new oxCDummy();
    marker->setTranslation(oxCVector3d(x, y, z), OX_TRANSFORM_SET);
    scene->addChild(marker);
    return marker;
}

// The marker of a zone or position read from an archive: on the terrain of the engine's scene.
oxCDummy* markerOnTerrain(float x, float z, oxCScene*& scene) {
    // The scene is handed back even when null, so the caller's scene field agrees with the marker
    // it receives.
    scene = engineScene();
    if (!scene) {
        reportWarning(__LINE__, "Error loading zone. No scene defined");
        return nullptr;
    }
    return makeMarker(scene, x, groundHeight(x, z) + CZone::kLift, z);
}

// The debug view's label: the name queued at the point's screen place; nothing for an unnamed
// point or one off the screen.
void drawName(const char* name, float x, float y, float z, oxCCamera* camera,
              oxCViewport* viewport) {
    int sx = 0, sy = 0;
    // The order of the tests matters: worldToScreen runs only with a name and a camera, and sx and
    // sy are used only after it succeeds.
    if (!name || !camera || !camera->worldToScreen(viewport, oxCVector3d(x, y, z), sx, sy))
        return;
    theGateway.queueTextCopy(whiteTextStyles[FONT8], objpos(float(sx), 0.0f, float(sy)), name,
                             FONT8, kLabelStyle);
}

} // namespace

// ---- CZone ------------------------------------------------------------------------------------

CZone::CZone() {
    // A zone made this way is not counted and gets its marker and borders only when serialize
    // loads it.
    if (!dyn)
        poCArchive::poErr.ignore("%s", "CZone: for use by serialization only");
}

// Counting comes before reading, so a zone whose entry is broken still has a share for the
// destructor to give back. After such a failure it has no marker or borders, and loaded stays
// false for the list's reader to check.
CZone::CZone(oxCScene* target, oxCScript* script) : scene(target) {
    countIn();
    loaded = readScript(script);
    if (!loaded) {
        reportError(__LINE__, "Zone not loaded - file format error.");
        return;
    }
    placeMarker(target, markerY);
    buildBorders();
}

// The unnamed parameters are ignored. The marker stands at the given py, not on the terrain, and a
// negative size is reported but kept.
CZone::CZone(oxCScene* target, float px, float py, float pz, float, float sx, float, float sz,
             const char* text)
    : scene(target), name(copyOf(text)), x(px), z(pz), sizeX(sx), sizeZ(sz), markerY(py),
      loaded(true) {
    countIn();
    if (sizeX < 0.0f)
        reportWarning(__LINE__, "X Size of a zone is negative");
    if (sizeZ < 0.0f)
        reportWarning(__LINE__, "Z Size of a zone is negative");
    placeMarker(target, markerY);
    buildBorders();
}

CZone::~CZone() {
    freeBorders();
    delete[] name;
    // A zone built for loading but never loaded took no share of the material. Lowering the count
    // for it could delete the material under zones still in use.
    if (!counted)
        return;
    if (--zoneCount == 0) {
        delete zoneMaterial;
        zoneMaterial = nullptr;
    }
}

void CZone::createZoneMaterial() {
    delete zoneMaterial;
    // No device material: the render context drops its device objects when its mode changes,
    // and the shared material outlives that.
    zoneMaterial = new oxCMaterial(false);
    zoneMaterial->setOpacity(0.8f);
    zoneMaterial->setColour(oxCColour(92, 92, 128, 255));
}

// The step from 0 to 1 creates the material and the destructor's step back to 0 deletes it. A
// material already present at count 0 is reported and used as it is.
void CZone::countIn() {
    if (zoneCount++ == 0) {
        if (zoneMaterial)
            reportError(__LINE__, "Error initialising zones.");
        else
            createZoneMaterial();
    } else if (!zoneMaterial) {
        createZoneMaterial();
    }
    counted = true;
}

void CZone::placeMarker(oxCScene* target, float markerHeight) {
    scene = target;
    markerY = markerHeight;
    marker = target ? makeMarker(target, x, markerHeight, z) : nullptr;
}

// The destructor leaves the marker to the scene, so a zone discarded while the scene lives on
// needs this call first.
void CZone::deleteMarker() {
    delete marker;
    marker = nullptr;
}

// Expects nine numbers in brackets and uses four: ( 100 5 200 50 0 30 0 0 0 ) gives x 100, z 200,
// sizeX 50 and sizeZ 30. They go into a local array first, so a broken entry leaves the fields
// untouched.
bool CZone::readScript(oxCScript* script) {
    float v[9] = {};
    if (script->readTokenType() != oxTOKEN_OPEN)
        return false;
    for (float& value : v) {
        if (script->readTokenType() != oxTOKEN_NUMBER)
            return false;
        value = script->readFloat();
    }
    if (script->readTokenType() != oxTOKEN_CLOSE)
        return false;
    x = v[0];
    z = v[2];
    sizeX = v[3];
    sizeZ = v[5];
    // The height in v[1] is passed over in favour of the present terrain.
    markerY = groundHeight(x, z) + kLift;
    if (marker)
        marker->setTranslation(oxCVector3d(x, markerY, z), OX_TRANSFORM_SET);
    if (sizeX < 0.0f)
        reportWarning(__LINE__, "X Size of a zone is negative");
    if (sizeZ < 0.0f)
        reportWarning(__LINE__, "Z Size of a zone is negative");
    return true;
}

// Keeps the slot order that readScript expects, then adds the name as a second entry. The first
// failed write turns ok false, and the && chain skips the writes after it.
bool CZone::writeScript(oxCScript* script) {
    constexpr int kDecimals = 4;
    const float values[9] = {x, markerY, z, sizeX, 0.0f, sizeZ, 0.0f, 0.0f, 0.0f};
    bool ok = script->writeSymbol(51) && script->writeBeginList();
    for (float value : values)
        ok = ok && script->writeFloat(value, kDecimals);
    ok = ok && script->writeEnd();
    return ok && script->writeSymbol(52) && script->writeBeginList() &&
           script->writeString("%s", name ? name : "") && script->writeEnd();
}

bool CZone::contains(float px, float pz) const {
    const oxCBox2d box(getMinX(), getMinZ(), getMaxX(), getMaxZ());
    return box.contains(oxCVector2d(px, pz));
}

// With x 100 and sizeX 50 the centre lies at 125; its height is sampled there, not at the zone's
// corner.
void CZone::getCentre(oxCVector3d& out) const {
    const float cx = x + sizeX * 0.5f, cz = z + sizeZ * 0.5f;
    out = oxCVector3d(cx, groundHeight(cx, cz), cz);
}

void CZone::getMinAndCentre(oxCVector3d& min, oxCVector3d& centre) const {
    min = oxCVector3d(x, 0.0f, z);
    centre = oxCVector3d(x + sizeX * 0.5f, 0.0f, z + sizeZ * 0.5f);
}

// Only x and z matter to the search, so the flat centre from getMinAndCentre is enough.
int CZone::getTerritoryAtCentre() const {
    oxCVector3d min, centre;
    getMinAndCentre(min, centre);
    return territory::findAt(objpos(centre.x, 0.0f, centre.z));
}

// Stores the filter in the zone because nextObject passes its address with each step. Call this
// before nextObject, which gives null when there is no object map.
void CZone::firstObject(int32_t filterKind, int32_t filterValue, int32_t category) {
    filter.kind = filterKind;
    filter.value = filterValue;
    if (theObjectMap)
        theObjectMap->beginBoxQuery(oxCBox2d(getMinX(), getMinZ(), getMaxX(), getMaxZ()), category);
}

game_object* CZone::nextObject() {
    return theObjectMap ? theObjectMap->nextInBoxMatching(&filter) : nullptr;
}

void CZone::setName(const char* text) {
    delete[] name;
    name = copyOf(text);
}

void CZone::clearDeaths() {
    std::memset(deaths, 0, sizeof deaths);
}

// An index outside 0 to kDeathCounters - 1 is dropped silently, and getDeaths answers 0 for it.
void CZone::addDeath(int32_t index) {
    if (index >= 0 && index < kDeathCounters)
        ++deaths[index];
}

uint16_t CZone::getDeaths(int32_t index) const {
    return index >= 0 && index < kDeathCounters ? deaths[index] : 0;
}

// Each line is reset after its array is freed, so calling this again, as buildBorders and later
// the destructor do, frees nothing twice.
void CZone::freeBorders() {
    for (borderLine& line : borders) {
        delete[] line.vertices;
        line = borderLine();
    }
}

void CZone::buildBorders() {
    freeBorders();
    const float y = markerY;
    const oxCVector3d corners[4] = {oxCVector3d(x, y, z), oxCVector3d(x + sizeX, y, z),
                                    oxCVector3d(x + sizeX, y, z + sizeZ),
                                    oxCVector3d(x, y, z + sizeZ)};
    for (int i = 0; i < kBorderLines; ++i)
        buildBorderLine(borders[i], corners[i], corners[(i + 1) % 4]);
}

// Walks from a to b and keeps a vertex only where the slope bends, so level ground needs just the
// two ends. Vertices are gathered in a fixed array and then copied into one of the exact size,
// which the line owns.
void CZone::buildBorderLine(borderLine& line, const oxCVector3d& a, const oxCVector3d& b) {
    oxCVector3d kept[kMaxBorderVertices];
    const float stepX = (b.x - a.x) / float(kSteps), stepZ = (b.z - a.z) / float(kSteps);
    kept[0] = oxCVector3d(a.x, groundHeight(a.x, a.z) + kLift, a.z);
    int count = 1;
    // No real angle comes near this value, so the first sample that counts adds a vertex and does
    // not overwrite the starting corner.
    float previousAngle = 1000000.0f;
    for (int i = 1; i < kSteps; ++i) {
        const float px = a.x + stepX * float(i), pz = a.z + stepZ * float(i);
        const float py = groundHeight(px, pz) + kLift;
        const oxCVector3d& last = kept[count - 1];
        if (std::fabs(py - last.y) <= kHeightChange)
            continue;
        const float across =
            std::sqrt((px - last.x) * (px - last.x) + (pz - last.z) * (pz - last.z));
        // Measured from the vertical: a rise of 1 over 1 unit gives 45 degrees, a fall of 1 gives
        // 135. On an even slope the angle stays the same, so the last vertex slides forward and no
        // new one is added.
        const float angle = std::atan2(across, py - last.y) * 180.0f / kPi;
        // The last place is kept for the end point.
        if (std::fabs(angle - previousAngle) > kBend && count < kMaxBorderVertices - 1)
            kept[count++] = oxCVector3d(px, py, pz);
        else
            kept[count - 1] = oxCVector3d(px, py, pz);
        // The next comparison is with this sample, whether it was added or slid, so a curve
        // turning half a degree at a time adds no vertex.
        previousAngle = angle;
    }
    // The loop stops adding at kMaxBorderVertices - 1, so this write stays inside the array even
    // on rough ground.
    kept[count++] = oxCVector3d(b.x, groundHeight(b.x, b.z) + kLift, b.z);
    delete[] line.vertices;
    line.count = count;
    line.vertices = new oxCVector3d[size_t(count)];
    std::memcpy(static_cast<void*>(line.vertices), kept, sizeof(oxCVector3d) * size_t(count));
}

void CZone::draw(oxCCamera* camera, oxCViewport* viewport) const {
    drawName(name, x, markerY, z, camera, viewport);
    oxCRenderContext* context = oxCRenderDevice::getActiveContext();
    if (!context || !zoneMaterial)
        return;
    zoneMaterial->select();
    // The material has no device side of its own; the vertices carry its colour.
    oxCVertex from, to;
    from.setColour(zoneMaterial->getColour(), true);
    to.setColour(zoneMaterial->getColour(), true);
    // Joins neighbouring vertices, so 5 vertices give 4 segments; a line with none is skipped.
    for (const borderLine& line : borders)
        for (int32_t i = 1; i < line.count; ++i) {
            from.setCoords(line.vertices[i - 1]);
            to.setCoords(line.vertices[i]);
            context->drawLine3d(from, to);
        }
}

// Saving and loading share one sequence of calls, so the order of the fields is the archive's
// format.
void CZone::serialize(poCArchive& archive, bool loading) {
    if (archive._isFirstSerialize("CZone")) {
        // This count is only checked against the limit on loading. The shared zoneCount is left
        // alone, since countIn raises it for each loaded zone.
        int32_t count = zoneCount;
        archive.serialize(count, loading);
        if (loading && !archive.isFailed() && (count < 0 || count > CZoneList::kMaxZones)) {
            archive.fail("CZone: %d zones saved, at most %d kept", int(count),
                         int(CZoneList::kMaxZones));
            return;
        }
    }
    if (loading) {
        delete[] name;
        name = nullptr;
    }
    serializeString(archive, name, loading);
    archive.serialize(x, loading);
    archive.serialize(z, loading);
    archive.serialize(sizeX, loading);
    archive.serialize(sizeZ, loading);
    archive.serialize(deaths, sizeof deaths[0], kDeathCounters, loading);
    // The rest is not stored but rebuilt, and only from values that were read completely.
    if (!loading || archive.isFailed())
        return;
    // A zone that is already counted must not be counted twice, or the material would outlive the
    // last zone.
    if (!counted)
        countIn();
    loaded = true;
    marker = markerOnTerrain(x, z, scene);
    markerY = groundHeight(x, z) + kLift;
    buildBorders();
}

// ---- positionZone -----------------------------------------------------------------------------

positionZone::positionZone() {
    if (!dyn)
        poCArchive::poErr.ignore("%s", "positionZone: for use by serialization only");
}

positionZone::positionZone(oxCScene* target, float px, float py, float pz, const char* text)
    : scene(target), name(copyOf(text)), x(px), y(py), z(pz) {
    if (target)
        marker = makeMarker(target, px, py, pz);
}

positionZone::~positionZone() {
    delete[] name;
}

void positionZone::setName(const char* text) {
    delete[] name;
    name = copyOf(text);
}

// The height is not archived: on loading, y is taken from the terrain plus CZone::kLift, as for a
// zone's marker.
void positionZone::serialize(poCArchive& archive, bool loading) {
    if (loading) {
        delete[] name;
        name = nullptr;
    }
    serializeString(archive, name, loading);
    archive.serialize(x, loading);
    archive.serialize(z, loading);
    if (loading && !archive.isFailed()) {
        marker = markerOnTerrain(x, z, scene);
        y = groundHeight(x, z) + CZone::kLift;
    }
}

void positionZone::drawLabel(oxCCamera* camera, oxCViewport* viewport) const {
    drawName(name, x, y, z, camera, viewport);
}
