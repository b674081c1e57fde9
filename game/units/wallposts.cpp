// The construction robot's wall chains: the posts the player clicks, closing a chain into a ring,
// and the walls laid between neighbouring towers as each queued tower is finished.
#include "units/wallposts.h"
#include "ingame/keys.h"
#include "mission/errorsinks.h"
#include "players/player.h"
#include "shell/jx.h"
#include "units/const_rob.h"
#include "world/objectmap.h"
#include "world/objindex.h"

#include "buildings/wall.h"

#include <cmath>

#include "oxlockstep.h"

namespace {

constexpr int32_t kWallTower = 39;

commandObj* towerOf(int32_t handle) {
    return handle > 0 ? obj_index_list::getObject(handle) : nullptr;
}

// The first Wall Tower in the radius query around the centre; its owner tells the rest.
game_object* firstTowerAround(const objpos& centre, int category) {
    if (!theObjectMap)
        return nullptr;
    game_object* tower = nullptr;
    theObjectMap->beginRadiusQuery(centre, 0.5f, category);
    while (game_object* found = theObjectMap->nextInRadius(nullptr))
        if (!tower && found->objType == kWallTower)
            tower = found;
    return tower;
}

} // namespace

int constRob::addWallPost(const objpos& position, int32_t handle) {
    // The last record stays free for the tower a closing click may name one past the chain, so
    // a chain that is full ends here as if it had been closed, with no tower ordered.
    if (postCount >= kWallPosts - 1) {
        placementDone = 1;
        return kWallRingClosed;
    }
    // The chain keeps the lowest height.
    if (postCount > 0 && posts[0].position.y > position.y)
        for (int i = 0; i < postCount; ++i)
            posts[i].position.y = position.y;
    posts[postCount] = {handle, position};
    ++postCount;
    if (postCount > 1)
        wallMode = 1;
    const bool shift = theJx.keyboard && theJx.keyboard->isShiftDown();
    int32_t closing = 0;
    if (postCount >= 3) {
        closing = closingIndex = findClosingPost(position);
        if (!shift) {
            if (closingIndex != -1 && postCount != closingIndex + 1) {
                ringClosed = 1;
                --postCount;
            }
            placementDone = 1;
        }
    } else if (!shift) {
        placementDone = 1;
    }
    return int(uint32_t(closing) << 8 | ringClosed);
}

int constRob::findClosingPost(const objpos& position) {
    const int n = postCount;
    if (n <= 2)
        return -1;
    for (int i = 0; i <= n - 3; ++i)
        if (posts[i].position.x == position.x && posts[i].position.z == position.z)
            return i;
    objpos centre = position;
    centre.x += 0.5f;
    centre.z += 0.5f;
    game_object* tower = firstTowerAround(centre, OBJMAP_ALL);
    if (!tower || n >= kWallPosts)
        return -1;
    // Another player's tower ends the chain without a closing wall.
    posts[n].handle = tower->owner == owner ? obj_index_list::handleOf(tower) : 0;
    posts[n].position = position;
    return n;
}

int32_t constRob::findOwnWallTowerAt(const objpos& position) {
    if (!theObjectMap)
        return 0;
    int32_t handle = 0;
    theObjectMap->beginRadiusQuery(position, 0.5f, OBJMAP_COMMAND);
    while (game_object* found = theObjectMap->nextInRadius(nullptr))
        if (handle == 0 && found->objType == kWallTower && found->owner == owner)
            handle = obj_index_list::handleOf(found);
    return handle;
}

bool constRob::isWallTowerSite(const objpos& position) {
    return findOwnWallTowerAt(position) != 0 || (owner && owner->isOnOwnWall(position));
}

bool constRob::isAlignedWithPost(int index, const objpos& position) {
    if (index < 0 || index >= kWallPosts)
        return false;
    const float dx = std::fabs(posts[index].position.x - position.x);
    const float dz = std::fabs(posts[index].position.z - position.z);
    return dx == 0.0f || dz == 0.0f || dx == dz;
}

void constRob::joinWallPosts() {
    if (nextPost < 0 || nextPost >= kWallPosts)
        return;
    wallPost& post = posts[nextPost];
    const int32_t built = buildTarget > 0 && towerOf(buildTarget) ? buildTarget : 0;
    const int32_t tower = built != 0 ? built : findOwnWallTowerAt(post.position);
    // A post whose tower did not come waits; the walls already laid are not laid again.
    if (tower == 0)
        return;
    post.handle = tower;
    const int k = ++nextPost;
    if (k > 1) {
        const objpos& a = posts[k - 2].position;
        const objpos& b = posts[k - 1].position;
        commandObj* from = towerOf(posts[k - 2].handle);
        commandObj* to = towerOf(posts[k - 1].handle);
        if (from && to)
            buildWallBetween(owner, from, to);
        gameError.ignore("Build a wall from (%.1f, %.1f) to (%.1f, %.1f)", double(a.x), double(a.z),
                         double(b.x), double(b.z));
    }
    if (k != postCount)
        return;
    if (postCount > 2 && ringClosed == 1 && closingIndex >= 0 && closingIndex < kWallPosts) {
        commandObj* last = towerOf(posts[k - 1].handle);
        commandObj* closing = towerOf(posts[closingIndex].handle);
        // A chain ended on another player's tower has no tower to close on.
        if (last && closing)
            buildWallBetween(owner, last, closing);
        gameError.ignore("Close walls (%.1f, %.1f) to (%.1f, %.1f)", double(posts[0].position.x),
                         double(posts[0].position.z), double(posts[k - 1].position.x),
                         double(posts[k - 1].position.z));
    }
    wallMode = 0;
    postCount = 0;
    nextPost = 0;
}
