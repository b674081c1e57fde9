// The selection pass and its rubber band (see selectunit.h).
#include "world/selectunit.h"

#include "buildings/effectmodels.h"
#include "catalogue/objinfo.h"
#include "ingame/mousep.h"
#include "oxcolour.h"
#include "oxmaterial.h"
#include "oxnode.h"
#include "oxrendercontext.h"
#include "oxrenderdevice.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/camlist.h"
#include "shell/jx.h"
#include "world/comandob.h"
#include "world/combat.h"
#include "world/gameobject.h"

#include <cmath>

#include "oxlockstep.h"

// Builds the frame's picking result in file-level globals. update() starts a pass through
// beginPass, which moves the candidates aside and clears the handles. testObject is then called
// for one object at a time and compares its screen position with dragEnd or dragBox, so the drag
// methods must have stored the pointer position beforehand. Accepted objects end up in the hover
// and picked handles or in otherPicks, and these results hold until the next beginPass. drawBand
// reads the same corners and changes no selection state.
selectUnit theSelectUnit;
int32_t hoverHandle = 0;
int32_t lastHoverHandle = 0;
int32_t foreignHandle = 0;
int32_t pickedHandle = 0;
float bestPickRadius = 1e11f;
// Holds bare pointers, which cannot be tested for life the way a handle can, so update() empties
// the list each time and entries must not be kept beyond the frame.
oxCList<game_object*> otherPicks;

namespace {

poNDynCreate::factory<selectUnit> selectUnitFactory("selectUnit");

constexpr int32_t kBridge = 43;
constexpr float kNoPick = 1e11f;

bool isLive(int32_t handle) {
    return handle != 0 && obj_index_list::getObject(handle) != nullptr;
}

// Units and buildings, and the type the candidates also take.
bool isCandidateType(int32_t type) {
    return (type >= 1 && type <= 70) || type == 76;
}

// What the pointer may hover: the candidates' types and the territory flag.
bool isHoverType(int32_t type) {
    return isCandidateType(type) || type == 138;
}

// Terrain features answer commandable without being command objects.
int32_t handleOf(game_object* object) {
    // A zero handle makes testObject leave the object out of the candidates.
    auto* c = object->isCommandable() ? dynamic_cast<commandObj*>(object) : nullptr;
    return c ? c->handleRecord.handle : 0;
}

oxCVector3d nodePosition(game_object* object) {
    // The node gives the place where the object is drawn; the stored position serves objects that
    // have no node.
    if (oxCNode* node = object->getNode())
        return node->getPosition();
    return oxCVector3d(object->position.x, object->position.y, object->position.z);
}

// The single types are tested before the ranges because several of them also lie in 32 to 70. Type
// 43 gives 0.3 and not 0.7, type 40 gives 0.7, type 5 gives 1, and types outside both ranges, such
// as 15, give 0.6.
float typeFactor(int32_t type) {
    switch (type) {
    case 22:
        return 0.15f;
    case 36:
    case 41:
    case 68:
        return 0.35f;
    case 43:
    case 51:
        return 0.3f;
    default:
        break;
    }
    if (type >= 32 && type <= 70)
        return 0.7f;
    if (type >= 1 && type <= 9)
        return 1.0f;
    return 0.6f;
}

// A band corner read back must be a number the pass can truncate to a pixel.
bool onScreenScale(float v) {
    // Converting NaN, infinity or a value beyond the int range to int is undefined in C++, and
    // both testObject and drawBand convert corners. The limit of one million stays well inside
    // that range.
    return std::isfinite(v) && std::fabs(v) <= 1.0e6f;
}

float orHalf(float extent) {
    return extent == 0.0f ? 0.5f : extent;
}

// p lies strictly inside the quadrilateral: every edge sees it on the same side. The corners go
// round one way or the other depending on the direction the band was dragged in.
bool insideQuad(const objpos corners[4], const oxCVector3d& p) {
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i) {
        const objpos& a = corners[i];
        const objpos& b = corners[(i + 1) % 4];
        // The sign tells on which side of edge a-b the point lies. For corners (0,0), (4,0),
        // (4,4), (0,4) and the point (1,1) the four values are 4, 12, 12, 4, so it is inside; for
        // (5,1) the second value is -4 and it is outside. A point on an edge gives 0, which counts
        // for neither side and so rejects it, as does a quadrilateral with two corners in one
        // place.
        const float cross = (b.x - a.x) * (p.z - a.z) - (b.z - a.z) * (p.x - a.x);
        if (cross > 0.0f)
            ++positive;
        else if (cross < 0.0f)
            ++negative;
    }
    return positive == 4 || negative == 4;
}

void appendHandles(poCArchive& archive, oxCList<uint32_t>& list, bool loading, const char* what) {
    int32_t count = loading ? 0 : list.count;
    archive.serialize(count, loading);
    if (!loading) {
        for (int i = 0; i < list.count; ++i) {
            uint32_t h = list[i];
            archive.serialize(h, loading);
        }
        return;
    }
    // The count comes from the archive, so it is checked against entries of 4 bytes before the
    // loop trusts it. On a bad count the list stays as it was.
    if (count < 0 || !archive.checkCount(uint64_t(count), 4, what))
        return;
    for (int32_t i = 0; i < count && !archive.isFailed(); ++i) {
        uint32_t h = 0;
        archive.serialize(h, loading);
        list.add(h);
    }
}

// The lead object's range rings, or hidden.
void placeRings() {
    commandObj* lead = commandObj::leadObject();
    if (!lead) {
        showRangeRingsAboveWater(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    } else {
        const oxCVector3d at = nodePosition(lead);
        float minRange = 0.0f, maxRange = 0.0f;
        // Without a combat part the weapon is 0, which leaves the record null; that is why the
        // record test below is enough to allow the use of lead->combat. The visible range is still
        // drawn in that case, with both target ranges at 0.
        const OBJ_TYPE weapon = lead->combat ? lead->combat->getWeaponType() : 0;
        objectInfo* record =
            weapon > 0 && weapon < kObjectTypes ? objectInfoTable[weapon] : nullptr;
        if (record) {
            const int mount = lead->combat->getWeaponMount(0);
            minRange = record->getTargetMinRange(mount);
            maxRange = record->getTargetMaxRange(mount);
        }
        showRangeRingsAboveWater(at.x, at.y, at.z, lead->info ? lead->info->visibleRange : 0.0f,
                                 minRange, maxRange);
    }
    // The second set of rings belongs to the hovered object. It is hidden when nothing live is
    // hovered, and also when the lead itself is, since its rings are already shown above.
    if (!isLive(hoverHandle) || (lead && hoverHandle == lead->handleRecord.handle))
        showRangeRings(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

} // namespace

// Constructing or destroying any instance resets the shared globals as well as its own lists.
// During program start the handles are already zero, so isLive returns before it looks anything
// up.
selectUnit::selectUnit() {
    beginPass();
}

selectUnit::~selectUnit() {
    beginPass();
}

void selectUnit::serialize(poCArchive& archive, bool loading) {
    archive.serialize(passFlag, loading);
    archive.serialize(bandVisible, loading);
    // Box (min x, min y, max x, max y), start, end: read whole before any is taken.
    float corners[8] = {dragBox.getMin().x, dragBox.getMin().y, dragBox.getMax().x,
                        dragBox.getMax().y, dragStart.x,        dragStart.y,
                        dragEnd.x,          dragEnd.y};
    // The order of 4, 2 and 2 floats is the saved format and must stay as it is.
    archive.serialize(corners, sizeof(float), 4, loading);
    archive.serialize(corners + 4, sizeof(float), 2, loading);
    archive.serialize(corners + 6, sizeof(float), 2, loading);
    if (loading) {
        if (archive.isFailed())
            return;
        // The check runs before the first assignment, so a bad corner leaves the box and both
        // corners unchanged. The two flags above have been replaced by then.
        for (float v : corners)
            if (!onScreenScale(v)) {
                archive.fail("selectUnit: a band corner is no screen position");
                return;
            }
        dragBox =
            oxCBox2d(oxCVector2d(corners[0], corners[1]), oxCVector2d(corners[2], corners[3]));
        dragStart = oxCVector2d(corners[4], corners[5]);
        dragEnd = oxCVector2d(corners[6], corners[7]);
    }
    appendHandles(archive, candidates, loading, "selectUnit: candidates");
    appendHandles(archive, previousCandidates, loading, "selectUnit: previous candidates");
}

void selectUnit::beginPass() {
    bestPickRadius = kNoPick;
    passFlag = 0;
    previousCandidates.count = 0;
    for (int i = 0; i < candidates.count; ++i)
        previousCandidates.add(candidates[i]);
    candidates.count = 0;
    // Must come before hoverHandle is cleared below. A pass that hovered nothing live leaves the
    // older value standing.
    if (isLive(hoverHandle))
        lastHoverHandle = hoverHandle;
    // placeRings still needs the hover handle of the finished pass, so it has to run before the
    // handles are zeroed.
    if (GAME_STATE == GAME_RUNNING)
        placeRings();
    hoverHandle = 0;
    foreignHandle = 0;
    pickedHandle = 0;
    if (!activePointer)
        return;
    // Only the two low bits of each button word count. A second word of 3 disarms clicks, and they
    // stay disarmed until both words read 0 in a later pass. Without a pointer the armed state is
    // left alone.
    const uint32_t first = activePointer->getButtonWord(0) & 3u;
    const uint32_t second = activePointer->getButtonWord(1) & 3u;
    if (second == 3u)
        clickArmed = 0;
    if (!clickArmed && first == 0 && second == 0)
        clickArmed = 1;
}

float selectUnit::pickRadius(game_object* object) {
    float w = 0.0f, l = 0.0f;
    if (object->objType == 0) {
        if (oxCNode* node = object->getNode()) {
            // Type 0 is measured by its node's bounding box; other types take the size from their
            // record. If neither source is there, both extents fall back to 0.5.
            const oxCBox3d box = node->getGlobalBoundingBox(false);
            if (!box.isEmpty()) {
                w = box.getSize().x;
                l = box.getSize().z;
            }
        }
    } else if (object->info) {
        w = object->info->size.getX();
        l = object->info->size.getZ();
    }
    w = orHalf(w);
    l = orHalf(l);
    // Depth is a multiplier here, so a larger depth gives a larger radius. An object of 3 by 4 at
    // depth 0.02 gives 5 x 0.02 x 448 = 44.8 pixels; type 5 keeps that, while type 43 is cut to
    // 13.44.
    const float r = std::sqrt(w * w + l * l) * object->nodeLink.depth * kPickScale;
    return r * typeFactor(object->objType);
}

bool selectUnit::testObject(game_object* object) {
    if (!object || isTrackingCamRunning())
        return false;
    const int32_t type = object->objType;
    const int32_t handle = handleOf(object);
    // Recorded before any pointer or band test, so the candidates also hold objects that are
    // rejected further down.
    if (isCandidateType(type) && handle != 0)
        candidates.add(uint32_t(handle));
    // A band whose two corners coincide has no area to contain anything, so it is handled as a
    // point pick.
    const bool pointPick = !bandVisible || (dragEnd.x == dragStart.x && dragEnd.y == dragStart.y);
    bool nearest = false;
    if (pointPick) {
        // The offsets are cut to whole pixels: 3.7 and 4.2 become 3 and 4, a distance of 5, and
        // the object is refused if its radius is below 5.
        const int dx = int(dragEnd.x - float(object->nodeLink.screenX));
        const int dy = int(dragEnd.y - float(object->nodeLink.screenY));
        const float d = std::sqrt(float(dx) * float(dx) + float(dy) * float(dy));
        const float r = pickRadius(object);
        if (r < d)
            return false;
        nearest = r < bestPickRadius;
    } else if (!dragBox.contains(
                   oxCVector2d(float(object->nodeLink.screenX), float(object->nodeLink.screenY)))) {
        return false;
    }
    // These objects skip the ground test and receive no selection mark or hover handle.
    if (!isHoverType(type)) {
        otherPicks.add(object);
        return true;
    }
    // Closeness on the screen can hide a large gap on the terrain, so ground objects face a second
    // test in world space. Aircraft are exempt, since their height would put them out of reach of
    // the ground point.
    const bool onGround = type != kBridge && object->info &&
                          object->info->getUnitClassType() != objectInfo::UNIT_CLASS_AIR;
    if (onGround && activePointer) {
        const oxCVector3d at = nodePosition(object);
        if (pointPick) {
            objpos ground;
            activePointer->getGroundPoint(ground);
            const float ex = at.x - ground.x, ey = at.y - ground.y, ez = at.z - ground.z;
            if (std::sqrt(ex * ex + ey * ey + ez * ez) > kGroundReach)
                return false;
        } else {
            // The screen rectangle becomes a general quadrilateral once its corners are projected
            // onto the ground, so a plain box test would not do here.
            objpos corners[4];
            activePointer->getBandGroundCorners(corners);
            if (!insideQuad(corners, at))
                return false;
        }
    }
    if (pointPick && nearest) {
        // The new pick takes over: the previous object loses its mark, and zeroing hoverHandle
        // lets the assignment below store the new handle. pickedHandle must be read here before it
        // is overwritten.
        if (commandObj* previous = obj_index_list::getObject(pickedHandle))
            previous->nodeLink.inSelectionBox = 0;
        hoverHandle = 0;
        pickedHandle = handle;
    }
    object->nodeLink.inSelectionBox = 1;
    // While a band is dragged, the first live object accepted keeps the hover handle and later
    // ones are only marked.
    if (!isLive(hoverHandle))
        hoverHandle = handle;
    return true;
}

void selectUnit::beginDrag(float x, float y) {
    // dragEnd and dragBox still hold the previous drag until setDragCorner is called, so that call
    // has to follow.
    dragStart = oxCVector2d(x, y);
    bandVisible = 1;
}

void selectUnit::setDragCorner(float x, float y) {
    // Also the position that point picks measure from, so it matters when no band is visible too.
    dragEnd = oxCVector2d(x, y);
    // Both corners at once: the box keeps its limits sorted.
    dragBox = oxCBox2d(dragStart, dragEnd);
}

void selectUnit::endDrag() {
    // The corners and the box are kept, so hasArea and the getters still describe the finished
    // drag.
    bandVisible = 0;
}

bool selectUnit::hasArea() const {
    return dragBox.getMax().x != dragBox.getMin().x || dragBox.getMax().y != dragBox.getMin().y;
}

void selectUnit::update() {
    theSelectUnit.beginPass();
    otherPicks.count = 0;
}

void selectUnit::drawBand() {
    const selectUnit& s = theSelectUnit;
    if (!s.bandVisible || isTrackingCamRunning() || isCameraScripted())
        return;
    oxCRenderContext* context = oxCRenderDevice::getActiveContext();
    if (!context)
        return;
    const oxCColour colour(255, 64, 64, 128);
    oxCMaterial material(true);
    material.setColour(colour);
    material.select();
    context->setColour(colour);
    // The raw corners are used instead of the sorted box; the four lines close into the same
    // rectangle whichever way the band was dragged.
    const int x0 = int(s.dragStart.x), y0 = int(s.dragStart.y);
    const int x1 = int(s.dragEnd.x), y1 = int(s.dragEnd.y);
    context->drawLine(x0, y0, x1, y0);
    context->drawLine(x1, y0, x1, y1);
    context->drawLine(x1, y1, x0, y1);
    context->drawLine(x0, y1, x0, y0);
}

void selectUnit::clearFrameFlags() {
    theSelectUnit.passFlag = 0;
}
