// The building site tests and the friends a site may send away.
#include "units/buildsites.h"

#include "ai/battalion.h"
#include "ai/transport.h"
#include "players/orders.h"
#include "players/player.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "units/const_rob.h"
#include "world/apath.h"
#include "world/freespace.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/sob.h"

#include "oxbox.h"
#include "oxnode.h"
#include "oxpath.h"

#include <cmath>

#include "oxlockstep.h"

namespace {

constexpr int32_t kWallTower = 39;
constexpr int32_t kWall = 41;
constexpr int32_t kWallGate = 42;
constexpr int32_t kBridge = 43;
constexpr int32_t kTimeBomb = 76;
constexpr int32_t kWeaponsFactory = 33;
constexpr int32_t kAirHangar = 34;

bool isUnit(int32_t type) {
    return type >= 1 && type <= 31;
}

// The moving states of a unit that is driven or walked off a site, or still on its way.
bool isMoving(const commandObj& unit) {
    return unit.state == GS_WAIT_FOR_PATH || unit.state == GS_WALK || unit.state == GS_DRIVE;
}

// The box's second axis holds world z, so later comparisons against its y bounds are made with z
// values.
oxCBox2d boxOf(const buildSites::cellBox& c) {
    return oxCBox2d(c.x0, c.z0, c.x1, c.z1);
}

// Any cell the model only partly covers counts as a whole one: an x extent of 10.2 to 12.7 becomes
// 10 to 13, three cells wide.
buildSites::cellBox roundedOut(const oxCBox3d& box) {
    return {std::floor(box.getMin().x), std::floor(box.getMin().z), std::ceil(box.getMax().x),
            std::ceil(box.getMax().z)};
}

// Each command object of the object map standing in the box, in the query's order; the calls
// may not open another query, so the objects are collected first.
std::vector<commandObj*> commandObjectsIn(const oxCBox2d& box) {
    std::vector<commandObj*> found;
    if (!theObjectMap)
        return found;
    theObjectMap->beginBoxQuery(box, OBJMAP_COMMAND);
    while (game_object* o = theObjectMap->nextInBox())
        found.push_back(static_cast<commandObj*>(o));
    return found;
}

// Gives null when the handle yields no object or one outside the unit types; the type check is
// what permits the downcast to sob.
sob* liveUnit(int32_t handle) {
    commandObj* o = obj_index_list::getObject(handle);
    return o && isUnit(o->objType) ? static_cast<sob*>(o) : nullptr;
}

// The transport job that lets a unit waiting for all clear be moved: the asker's owner runs a
// transport manager and has a territory transport whose first count still waits while it has no
// Weapons Factory, or whose second waits while it has no Air Hangar.
bool transportWaitsForFactory(const player* owner) {
    // A null owner ends here, so the loop below can use the pointer freely.
    if (!owner || !findTransportManager(const_cast<player*>(owner)))
        return false;
    for (battalion* b = owner->getFirstBattalion(); b; b = b->next) {
        if (b->action != AP_ACTION_TRANSPORT || b->kind != AP_CTYPE_TERR)
            continue;
        if ((b->counters[0] > 0 && owner->getTypeCount(kWeaponsFactory) == 0) ||
            (b->counters[1] > 0 && owner->getTypeCount(kAirHangar) == 0))
            return true;
    }
    return false;
}

} // namespace

namespace buildSites {

// For these types the footprint comes from the position alone, without the model's bounding box.
bool isSingleCellType(int32_t type) {
    return type == kWallTower || type == 52 || type == 53 || type == 54;
}

cellBox footprintOf(oxCNode* model, int32_t type) {
    if (!model)
        return {};
    if (isSingleCellType(type)) {
        // A model standing at x 12.5 takes the cell from 12 to 13, whatever the size of its
        // bounding box.
        const oxCVector3d& at = model->getPosition();
        const float x = std::trunc(at.x), z = std::trunc(at.z);
        return {x, z, x + 1.0f, z + 1.0f};
    }
    return roundedOut(model->getGlobalBoundingBox(false));
}

cellBox ownFootprintOf(game_object* object) {
    oxCNode* node = object ? object->getNode() : nullptr;
    return node ? roundedOut(node->getGlobalBoundingBox(false)) : cellBox{};
}

} // namespace buildSites

// Tests run from ownership to orders to state, and the first that decides ends it. Objects of the
// same owner or of a friendly player pass the first one; an object with no current order is then
// movable at once.
bool sob::isMovableFriend(game_object* other) {
    if (!other)
        return false;
    if (other->owner != owner && !(owner && owner->isFriendOf(other->owner)))
        return false;
    const order* current = other->orders.head;
    if (!current)
        return true;
    // Only command types may be cast to commandObj below, so this check has to stay ahead of the
    // cast.
    if (!isCommandType(other->objType))
        return true;
    auto* unit = static_cast<commandObj*>(other);
    // A member of an active battalion on a transport action stays put, whatever its current order
    // is.
    if (unit->battalion && unit->battalion->active && unit->battalion->owner &&
        unit->battalion->owner->action == AP_ACTION_TRANSPORT)
        return false;
    switch (current->packet.type) {
    case ORDER_ATTACK_NME:
    case ORDER_BUILD_NOW:
        return false;
    // The order's first integer must be 1, and it is the asking object's owner, not the unit's,
    // whose transports are looked at.
    case ORDER_AWAIT_ALL_CLEAR:
        return current->packet.getInt(0) == 1 && transportWaitsForFactory(owner);
    default:
        return unit->state != GS_ATTACK && unit->state != GS_FIRE;
    }
}

// Counts the blocking objects and, when a grid is given, zeroes the cells they cover. The grid
// must hold (width + 2) by (depth + 2) bytes, row by row along x, and be filled by the caller
// beforehand, since free cells are not written. With playerNumber -1 no object is excused as a
// movable friend.
bool constRob::isSiteClearForBuilding(oxCNode* model, uint8_t* grid, int32_t type,
                                      int32_t playerNumber) {
    const buildSites::cellBox site = buildSites::footprintOf(model, type);
    const int32_t row = site.width() + 2;
    int blocking = 0;
    for (commandObj* o : commandObjectsIn(boxOf(site))) {
        const int32_t t = o->objType;
        // Wall pieces, bridges and the robot itself neither block the site nor mark cells.
        if (t == kWallTower || t == kWall || t == kWallGate || t == kBridge || o == this)
            continue;
        if (playerNumber != -1 && (isCommandType(t) || t == kTimeBomb) && isMovableFriend(o))
            continue;
        ++blocking;
        if (!grid)
            continue;
        const buildSites::cellBox own = buildSites::ownFootprintOf(o);
        // Clipping the object's footprint to the site keeps the index inside the grid, and the + 1
        // skips the outer ring. For a site from x 10, z 20 that is 3 cells wide, a row is 5 bytes,
        // and the cell at x 11, z 21 is byte 2 * 5 + 2 = 12.
        for (float z = std::max(own.z0, site.z0); z < std::min(own.z1, site.z1); z += 1.0f)
            for (float x = std::max(own.x0, site.x0); x < std::min(own.x1, site.x1); x += 1.0f)
                grid[int32_t(z - site.z0 + 1.0f) * row + int32_t(x - site.x0 + 1.0f)] = 0;
    }
    return blocking == 0;
}

// True means the units have been ordered off or are already moving, not that the site is empty
// yet. False covers both a site without units and one with a unit that may not be moved.
bool constRob::clearSiteOfUnits(oxCNode* model, int32_t type) {
    std::vector<int32_t> handles;
    collectUnitsOnFootprint(model, type, handles);
    if (handles.empty())
        return false;
    // Every unit is checked before the first order goes out, so a refusal leaves all of them
    // undisturbed.
    for (int32_t h : handles)
        if (sob* unit = liveUnit(h); unit && !isMovableFriend(unit))
            return false;
    const oxCVector3d& at = model->getPosition();
    const objpos site(at.x, at.y, at.z);
    const bool marked = attributeMap::getGroundClass(site, 0, 0, 1);
    // The mark lasts only while the spots are searched; the same flag guards its removal, so both
    // calls run or neither does.
    if (marked)
        markBuildingSite(type, site, true);
    for (int32_t h : handles) {
        // Handles are looked up again here, and units that already have a path or are moving keep
        // their present course.
        sob* unit = liveUnit(h);
        if (!unit || unit->path || isMoving(*unit))
            continue;
        objpos spot = site;
        findFreeSpaceAround(unit, spot, nullptr, 0.0f, true, 1.0f, true, nullptr);
        orderPacket move(ORDER_MOVE_UNRESTRICTED);
        move.setPositionAt(0, spot);
        unit->orders.add(move, ORDER_ADD_INTERRUPT);
    }
    if (marked)
        markBuildingSite(type, site, false);
    return true;
}

// With an exempt unit, its movable friends do not block, and found reports whether the unit itself
// is in the box. Without one, found stays 0 and a unit on a ready path blocks only if its route
// ends in the box; everything else there blocks.
bool isBuildSiteFree(oxCNode* model, const objpos& site, int32_t type, float m, uint8_t& found,
                     sob* exempt) {
    found = 0;
    oxCBox2d box;
    if (buildSites::isSingleCellType(type)) {
        const float x = std::trunc(site.x), z = std::trunc(site.z);
        box = oxCBox2d(x - m, z + 1.0f - m, x + m, z + 1.0f + m);
    } else {
        if (!model)
            return false;
        const buildSites::cellBox c = buildSites::footprintOf(model, type);
        box = oxCBox2d(c.x0 - m, c.z0 - m, c.x1 + m, c.z1 + m);
    }
    bool blocked = false;
    for (commandObj* o : commandObjectsIn(box)) {
        if (exempt) {
            if (o == exempt)
                found = 1;
            else if (!exempt->isMovableFriend(o))
                blocked = true;
            continue;
        }
        auto* unit = isUnit(o->objType) ? static_cast<sob*>(o) : nullptr;
        if (!unit || !unit->path || !unit->path->isReady()) {
            blocked = true;
            continue;
        }
        oxCPath* route = unit->path->getPathNode();
        oxCVector3d end(0.0f, 0.0f, 0.0f);
        if (route && route->getNumWaypoints() > 0)
            end = route->getWaypointPosition(route->getNumWaypoints() - 1);
        // The edges count as inside, so a route ending exactly on the box's border still blocks.
        if (end.x >= box.getMin().x && end.x <= box.getMax().x && end.z >= box.getMin().y &&
            end.z <= box.getMax().y)
            blocked = true;
    }
    return !blocked;
}

bool isBuildSiteFreeForType(const objpos& site, int32_t type, float margin, uint8_t& found,
                            sob* exempt) {
    found = 0;
    if (!the3dEngine)
        return false;
    // The model exists only for this test and is freed before returning. If none can be created,
    // single-cell types are still judged from the position, and other types are refused.
    oxCNode* model =
        the3dEngine->createModel(site.x, site.y, site.z, type, oxCColour(0, 0, 0, 255));
    const bool free = isBuildSiteFree(model, site, type, margin, found, exempt);
    if (model)
        the3dEngine->freeModel(model, 0);
    return free;
}

// Units standing still do not matter here, and a null model gives true because no handles are
// collected.
bool isSiteClearOfMovingUnits(oxCNode* model, int32_t type) {
    std::vector<int32_t> handles;
    collectUnitsOnFootprint(model, type, handles);
    for (int32_t h : handles)
        if (sob* unit = liveUnit(h); unit && (unit->path || isMoving(*unit)))
            return false;
    return true;
}

// Appends to the list without clearing it. Handles rather than pointers are stored, so callers
// resolve each one again when they use it.
void collectUnitsOnFootprint(oxCNode* model, int32_t type, std::vector<int32_t>& handles) {
    if (!model)
        return;
    for (commandObj* o : commandObjectsIn(boxOf(buildSites::footprintOf(model, type))))
        if (isUnit(o->objType))
            handles.push_back(o->handleRecord.handle);
}
