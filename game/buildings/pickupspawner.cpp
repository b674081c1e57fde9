// The random pickup spawner: outside single-player missions it keeps the map stocked with pickups
// beside the territory flags, dealing the types out so that each comes up once a cycle. Every
// draw comes from the gameplay generator and every test reads state all machines share, so the
// machines of a network game make the same pickups.
#include "buildings/powerup.h"

#include "catalogue/objinfo.h"
#include "gui/lobbysettings.h"
#include "oxnode.h"
#include "players/gameplayers.h"
#include "players/territory.h"
#include "shell/attributemap.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "world/freespace.h"
#include "world/tflag.h"

#include <algorithm>
#include <cmath>

#include "oxlockstep.h"

namespace {

constexpr int32_t kCampaign = 1;
constexpr int64_t kFirstWait = 120000;
constexpr int32_t kAllTypes = 0x1FFFFF;
constexpr int kDraws = 1000;
constexpr float kFlagClearance = 10.0f;
// Enough type draws for several whole cycles: when every type is refused that often (more
// pickups than the room allows), nothing is made this frame instead of drawing for ever.
constexpr int kTypeTries = 200;

float distanceBetween(const oxCVector3d& a, const oxCVector3d& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

oxCVector3d nodePosition(const drawnObj* object) {
    if (object->node)
        return object->node->getPosition();
    return oxCVector3d(object->position.x, object->position.y, object->position.z);
}

// A flag some pickup or vacated place lies too near to takes no pickup.
bool isClear(const oxCVector3d& at) {
    for (const powerup* p : pickupList)
        if (distanceBetween(nodePosition(p), at) < kFlagClearance)
            return false;
    for (const oxCVector3d& v : vacatedPickupPositions)
        if (distanceBetween(v, at) < kFlagClearance)
            return false;
    return true;
}

size_t drawIndex(size_t n) {
    const auto index = size_t(gameRandom.get(float(n)));
    return index < n ? index : n - 1;
}

int countOfType(int32_t type) {
    return int(std::count_if(pickupList.begin(), pickupList.end(),
                             [type](const powerup* p) { return p->objType == type; }));
}

// Whether the drawn type may be made now. The air strike reads the set-up's tech level, which
// every machine shares, and each fraction is drawn whatever the other tests say, so that every
// machine draws the same count.
bool isRefused(int32_t type) {
    switch (type) {
    case 141:
    case 142:
    case 157:
        return true;
    case 155: {
        const int32_t needed =
            std::min(objectInfo::getTechLevelOf(25), objectInfo::getTechLevelOf(26));
        const bool tooLow = lobbyTechLevel < needed;
        if (gameRandom.get(0.0f, 1.0f) > 0.5f || tooLow)
            return true;
        break;
    }
    case 159:
        if (gameRandom.get(0.0f, 1.0f) > 0.85f)
            return true;
        break;
    case 161:
        if (gameRandom.get(0.0f, 1.0f) > 0.5f)
            return true;
        break;
    default:
        break;
    }
    return countOfType(type) >= 2;
}

} // namespace

int drawPickupTypeIndex() {
    if (pickupTypeMask == 0)
        pickupTypeMask = kAllTypes;
    for (int i = 0; i < kDraws; ++i) {
        const int k = std::min(int(gameRandom.get(0.0f, 20.9f)), 20);
        const int32_t bit = int32_t(1) << k;
        if ((pickupTypeMask & bit) == 0)
            continue;
        pickupTypeMask &= ~bit;
        if (pickupTypeMask == 0)
            pickupTypeMask = kAllTypes & ~bit;
        return k;
    }
    return 0;
}

void updatePickupSpawner() {
    if (campaignDifficulty != 0 || gameType == kCampaign || !isTrackingCamDone())
        return;
    const int64_t now = gameClock.getTime();
    if (pickupSpawnerPending) {
        nextPickupCheckTime = now + kFirstWait;
        pickupTypeMask = 0;
        pickupSpawnerPending = false;
        return;
    }
    if (now < nextPickupCheckTime)
        return;

    const size_t vacated = std::min(vacatedPickupTimes.size(), vacatedPickupPositions.size());
    vacatedPickupTimes.resize(vacated);
    vacatedPickupPositions.resize(vacated);
    for (size_t i = vacated; i-- > 0;) {
        if (now < vacatedPickupTimes[i])
            continue;
        vacatedPickupTimes.erase(vacatedPickupTimes.begin() + std::ptrdiff_t(i));
        vacatedPickupPositions.erase(vacatedPickupPositions.begin() + std::ptrdiff_t(i));
    }

    const oxCVector2d size = attributeMap::playArea.getSize();
    const int room = int(std::sqrt(size.x * size.x + size.y * size.y)) / 30;
    const int territories = std::max(numTerritories, 0);
    if (int(pickupList.size() + vacatedPickupTimes.size()) >= room ||
        int(pickupList.size()) >= territories)
        return;

    std::vector<terrFlag*> candidates;
    const size_t flags = std::min(terrFlag::flagList.size(), size_t(territories));
    for (size_t j = 0; j < flags; ++j) {
        terrFlag* flag = terrFlag::flagList[j];
        if (flag && !flag->isHidden() && isClear(nodePosition(flag)))
            candidates.push_back(flag);
    }
    if (candidates.empty())
        return;
    terrFlag* flag = candidates[drawIndex(candidates.size())];

    int32_t type = 0;
    for (int tries = 0; tries < kTypeTries && type == 0; ++tries) {
        const int32_t drawn = powerup::kFirstPickup + drawPickupTypeIndex();
        if (!isRefused(drawn))
            type = drawn;
    }
    if (type == 0)
        return;

    objpos at = flag->updatePosition();
    if (!findFreeSpaceAround(nullptr, at, nullptr, 2.0f, true, 1.0f, true, nullptr))
        return;
    auto* made = new powerup(at, type, cJxGamePlayers::getPlayer(0));
    if (made->node)
        made->node->clearOption(OX_NODE_HIDDEN);
}
