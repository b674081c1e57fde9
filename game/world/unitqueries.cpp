// The queries on mobile units of the frame update: free units for the computer player, hidden
// spies, units driving away from a point, and a clear way ahead.
#include "world/unitqueries.h"

#include "ai/battalion.h"
#include "players/orders.h"
#include "players/player.h"
#include "shell/gametime.h"
#include "world/cloak.h"
#include "world/comandob.h"
#include "world/drawnobj.h"
#include "world/objectmap.h"
#include "world/objindex.h"

#include <cmath>
#include <cstdint>

#include "oxlockstep.h"

namespace {

constexpr int kSpy = 7;
// A spy stays exposed this long after it last showed itself.
constexpr int64_t kSpyExposure = 3000;

bool isHelicopter(int32_t type) {
    return type >= 20 && type <= 24;
}
bool isShip(int32_t type) {
    return type >= 27 && type <= 31;
}

// Whether a heading lies within 90 degrees of a bearing (both in degrees, each turned by 180
// and taken modulo 360 before they are compared, as every machine does it).
bool facesAway(float bearing, float heading) {
    const float difference =
        std::fabs(std::fmod(bearing + 180.0f, 360.0f) - std::fmod(heading + 180.0f, 360.0f));
    return difference < 90.0f;
}

} // namespace

bool sob::isIdle() {
    if (flags & kKilledFlag)
        return false;
    if (awaitingBattalion)
        return false;
    if (state == GS_DIE || state == GS_DIEXP1 || state == GS_DYING || state == GS_DESTROYED)
        return false;
    ::battalion* group = battalion && battalion->active ? battalion->owner : nullptr;
    if (group != (owner ? owner->getNullBattalion() : nullptr))
        return false;
    if (patrolLink)
        return false;
    if (orders.head && orders.head->packet.type == ORDER_MOVE_UNRESTRICTED)
        return false;
    if (orders.countOrders(ORDER_CAPTURE, 0) != 0)
        return false;
    if (guardHandle != 0)
        return false;
    if (getCargoCount() != 0 || carrierHandle != 0)
        return false;
    if (inCargo != 0 && obj_index_list::getObject(inCargo))
        return false;
    if (heroIndex >= 0)
        return false;
    return isAvailable();
}

bool sob::isSpyHidden() {
    if (objType != kSpy)
        return false;
    const int64_t now = gameClock.getTime();
    const bool cloaked = cloakRecord && cloakRecord->cloaked;
    if (cloaked && state != GS_FIRE && state != GS_ATTACK && state != GS_INFECT)
        return now - spyShownTime > kSpyExposure;
    spyShownTime = now;
    return false;
}

bool sob::isHeadingAwayFrom(const objpos& p) {
    if (!path)
        return false;
    return facesAway(direction::headingBetween(p, position), getHeading());
}

bool sob::isHeadingTowards(const objpos& p) {
    if (!path)
        return false;
    return facesAway(direction::headingBetween(position, p), getHeading());
}

bool sob::isPathClear(bool anyOwner) {
    if (!theObjectMap)
        return true;
    float radius = 0.5f;
    if (isHelicopter(objType) || isShip(objType))
        radius = 2.0f;
    else if (objType >= 10 && objType <= 26)
        radius = 1.0f;
    theObjectMap->beginRadiusQuery(position, radius, OBJMAP_COMMAND);
    float distanceSquared = 0.0f;
    bool clear = true;
    while (game_object* found = theObjectMap->nextInRadius(&distanceSquared)) {
        if (found == this || found->objType < 1 || found->objType > 31)
            continue;
        if (!anyOwner && found->owner != owner)
            continue;
        auto* other = static_cast<sob*>(found);
        if (!other->path ||
            !facesAway(direction::headingBetween(position, other->position), other->getHeading())) {
            clear = false;
            break;
        }
    }
    theObjectMap->endQuery();
    return clear;
}
