// Joined territories: several table entries sharing the flag of the first; the edge and corner
// neighbours, the flag groups touching each territory and the borders drawn between groups.
#include "players/territory.h"

#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/trace.h"
#include "world/tflag.h"

#include <algorithm>

#include "oxlockstep.h"

namespace {

// Groups form and dissolve here by changing which flag a table entry uses. joinTerritories breaks
// up any group it meets through splitGroup, then hangs all its members on one flag with
// attachToFlag and clears the borders between them. Each move keeps three records in step: the
// flags' shareCount, the players' territory and joined-part counts, and the two global table
// counts. Neighbour links come from comparing box corners, while joined lists and adjacent groups
// are worked out from the current flags at the time of the call.
constexpr int kDummyModel = 163;

// Joining moves one from numTerritories to numJoinedTerritories and splitting moves it back, so
// the sum holds: 10 + 0 becomes 8 + 2 when three entries join. Loops may therefore keep this bound
// while they split.
int usedEntries() {
    int n = numTerritories + numJoinedTerritories;
    return n < MAX_TERRITORIES ? n : MAX_TERRITORIES;
}

bool listed(const std::vector<int32_t>& list, int32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

// Appends the value and a new -1 unless the value is listed already.
void addUniqueIndex(std::vector<int32_t>& list, int32_t value) {
    // The end mark comes off first so that the value lands before it: {3, 7, -1} with 5 becomes
    // {3, 7, 5, -1}.
    if (!list.empty() && list.back() == -1)
        list.pop_back();
    if (!listed(list, value))
        list.push_back(value);
    list.push_back(-1);
}

// Gives the edge of b that touches a, in the numbering of borderFlags, or 0. With equal x, a at z
// 0..10 and b at z 10..20 give 1, b's low z edge. Coordinates are compared exactly, so boxes that
// are shifted along the shared edge do not count.
int territory::sideOf(const territory* a, const territory* b) {
    if (a->boxMin.x == b->boxMin.x) {
        if (b->boxMin.z == a->boxMax.z)
            return 1;
        if (a->boxMin.z == b->boxMax.z)
            return 3;
    }
    if (a->boxMin.z == b->boxMin.z) {
        if (a->boxMin.x == b->boxMax.x)
            return 2;
        if (b->boxMin.x == a->boxMax.x)
            return 4;
    }
    return 0;
}

namespace {

// Whether a point lies within the x and z ranges spanned by two positions, edges included.
bool isBetween(float x, float z, const objpos& a, const objpos& b) {
    const float lowX = std::min(a.x, b.x), highX = std::max(a.x, b.x);
    const float lowZ = std::min(a.z, b.z), highZ = std::max(a.z, b.z);
    return lowX <= x && x <= highX && lowZ <= z && z <= highZ;
}

} // namespace

// The numbers here stand for corners of a, not for edges as in sideOf. Points on b's edge count as
// inside, and the first corner that fits wins, so the order of the tests decides when b covers
// several.
int territory::sideTowardsBox(const territory* a, const territory* b) {
    if (isBetween(a->boxMin.x, a->boxMax.z, b->boxMin, b->boxMax))
        return 1;
    if (isBetween(a->boxMax.x, a->boxMax.z, b->boxMin, b->boxMax))
        return 2;
    if (isBetween(a->boxMin.x, a->boxMin.z, b->boxMin, b->boxMax))
        return 3;
    if (isBetween(a->boxMax.x, a->boxMin.z, b->boxMin, b->boxMax))
        return 4;
    return 0;
}

// Numbered 1 to 4 as north, south, east, west, which is not the order of borderFlags, so the
// result must not index that array. The null test comes first because an unset link is null too
// and would match.
int territory::sideOfNeighbour(const territory* t) const {
    if (!t)
        return 0;
    if (t == north)
        return 1;
    if (t == south)
        return 2;
    if (t == east)
        return 3;
    if (t == west)
        return 4;
    return 0;
}

int territory::cornerOfNeighbour(const territory* t) const {
    if (!t)
        return 0;
    if (t == northEast)
        return 1;
    if (t == northWest)
        return 2;
    if (t == southEast)
        return 3;
    if (t == southWest)
        return 4;
    return 0;
}

// Both directions of a link get set because the inner loop visits every entry for each a. The
// counters are added to, not cleared, so they must be 0 beforehand. An entry with a real extent
// does not match itself, as its low and high z differ.
void territory::linkNeighbours() {
    const int n = usedEntries();
    for (int i = 0; i < n; ++i) {
        territory* a = territories[i];
        if (!a)
            continue;
        for (int j = 0; j < n; ++j) {
            territory* b = territories[j];
            if (!b)
                continue;
            if (a->boxMin.x != b->boxMin.x) {
                // b ends where a begins in x, so z decides between edge and corner: a from (10,
                // 10) to (20, 20) and b from (0, 0) to (10, 10) make b the south-west neighbour.
                if (a->boxMin.x == b->boxMax.x) {
                    if (a->boxMin.z == b->boxMin.z) {
                        a->west = b;
                        ++a->edgeNeighbourCount;
                    } else if (a->boxMin.z == b->boxMax.z) {
                        a->southWest = b;
                        ++a->cornerNeighbourCount;
                    } else if (a->boxMax.z == b->boxMin.z) {
                        a->northWest = b;
                        ++a->cornerNeighbourCount;
                    }
                } else if (a->boxMax.x == b->boxMin.x) {
                    if (a->boxMin.z == b->boxMin.z) {
                        a->east = b;
                        ++a->edgeNeighbourCount;
                    } else if (a->boxMin.z == b->boxMax.z) {
                        a->southEast = b;
                        ++a->cornerNeighbourCount;
                    } else if (a->boxMax.z == b->boxMin.z) {
                        a->northEast = b;
                        ++a->cornerNeighbourCount;
                    }
                }
            } else if (a->boxMin.z == b->boxMax.z) {
                a->south = b;
                ++a->edgeNeighbourCount;
            } else if (a->boxMax.z == b->boxMin.z) {
                a->north = b;
                ++a->edgeNeighbourCount;
            }
        }
    }
}

namespace {

// Whether q touches p by an edge.
bool touches(const territory* p, const territory* q) {
    // Contact at a corner alone is not enough; the boxes must also start at the same x or the same
    // z.
    if (p->boxMin.x == q->boxMin.x)
        return q->boxMax.z == p->boxMin.z || q->boxMin.z == p->boxMax.z;
    return p->boxMin.z == q->boxMin.z && (q->boxMax.x == p->boxMin.x || q->boxMin.x == p->boxMax.x);
}

} // namespace

// Results are stored on the entry that keeps the group's flag, but the search covers the edges of
// all entries using that flag.
void territory::linkAdjacentGroups() {
    const int n = usedEntries();
    for (int r = 0; r < n; ++r) {
        territory* root = territories[r];
        if (!root || !root->keepsOwnFlag())
            continue;
        std::vector<territory*> found;
        for (int i = 0; i < n; ++i) {
            territory* part = territories[i];
            if (!part || part->currentFlag != root->currentFlag)
                continue;
            for (int j = 0; j < n; ++j) {
                territory* other = territories[j];
                if (!other || other->currentFlag == root->currentFlag || !touches(part, other))
                    continue;
                // A group is represented by its flag's attachedTerritory, which attachToFlag sets
                // to the entry attached last, so it need not be the one that keeps the flag.
                territory* group =
                    other->currentFlag ? other->currentFlag->attachedTerritory : nullptr;
                if (group && std::find(found.begin(), found.end(), group) == found.end())
                    found.push_back(group);
            }
        }
        root->setAdjacentGroups(found.data(), int(found.size()));
    }
}

// A list that already has entries stays as it is and its size is returned; new groups are taken
// only while it is empty.
int territory::setAdjacentGroups(territory* const* groups, int count) {
    if (!adjacentGroups.empty())
        return int(adjacentGroups.size());
    if (count > 0 && groups)
        adjacentGroups.assign(groups, groups + count);
    return count;
}

// Mode 0 lists the group in table order, other modes put the asked entry first. If 2, 5 and 7
// share the flag of 5, asking for 5 gives {2, 5, 7, -1} or {5, 2, 7, -1}.
bool territory::listGroup(int index, std::vector<int32_t>& out, int mode) {
    if (index < 0 || index >= MAX_TERRITORIES || !territories[index])
        return false;
    const territory* t = territories[index];
    const int n = usedEntries();
    if (mode == 0) {
        out.clear();
        for (int i = 0; i < n; ++i)
            if (territories[i] && territories[i]->currentFlag == t->currentFlag)
                out.push_back(i);
        out.push_back(-1);
        return true;
    }
    // Asking the home flag limits this mode to the entry whose flag is shared; an attached entry
    // has given up its share there and gets false, with out untouched.
    if (!t->homeFlag || t->homeFlag->shareCount <= 1)
        return false;
    out.clear();
    out.push_back(index);
    for (int i = 0; i < n; ++i) {
        const territory* q = territories[i];
        if (q && !q->keepsOwnFlag() && q->currentFlag == t->currentFlag)
            out.push_back(i);
    }
    out.push_back(-1);
    return true;
}

// Every member gets the full list, so a search may start from any part; a lone entry i gets {i,
// -1}.
void territory::buildJoinedLists() {
    const int n = usedEntries();
    for (int i = 0; i < n; ++i)
        if (territories[i])
            listGroup(i, territories[i]->joinedList, 0);
}

void territory::showDummyModelOf(terrFlag* flag) {
    oxCNode* old = flag->getNode();
    if (!old || !the3dEngine)
        return;
    const objpos& at = flag->updatePosition();
    oxCNode* dummy =
        the3dEngine->createModel(at.x, at.y, at.z, kDummyModel, drawnObj::teamColour(8));
    if (!dummy)
        return;
    // The flag takes the new node before the old one is freed, so it is not left pointing at a
    // freed node. If no model could be made, the old node stays.
    flag->setNode(dummy);
    the3dEngine->freeModel(old, 0);
}

// Works only from the home flag, so an attached entry must be detached first. joinTerritories
// splits groups beforehand, so the home flag has no other users.
void territory::attachToFlag(terrFlag* flag) {
    if (!flag || currentFlag != homeFlag || !homeFlag) {
        trace("Fatal error - cannot attach a new flag - already attached once");
        return;
    }
    // Must run before currentFlag changes, since the losing owner is found through it.
    if (player* owner = currentFlag->owner)
        owner->removeTerritory();
    if (flag->owner)
        flag->owner->addJoinedPart();
    --homeFlag->shareCount;
    // The home flag is marked and hidden but kept, because restoreHomeFlag brings the same object
    // back.
    homeFlag->flags |= game_object::kKilledFlag;
    homeFlag->hide();
    showDummyModelOf(homeFlag);
    currentFlag = flag;
    ++flag->shareCount;
    flag->attachedTerritory = this;
    --numTerritories;
    ++numJoinedTerritories;
}

void territory::detachFromFlag() {
    if (!homeFlag) {
        trace("territory::detachFromFlag: no home flag");
        return;
    }
    if (currentFlag == homeFlag)
        return;
    if (currentFlag) {
        if (player* owner = currentFlag->owner) {
            owner->removeJoinedPart();
            owner->addTerritory();
        }
        --currentFlag->shareCount;
    }
    restoreHomeFlag();
}

// Undoes the home side of attachToFlag only. Callers settle the shared flag's count and the
// players' counts first, and must call it just for an attached entry with a home flag.
void territory::restoreHomeFlag() {
    ++homeFlag->shareCount;
    homeFlag->flags &= ~game_object::kKilledFlag;
    homeFlag->show();
    currentFlag = homeFlag;
    ++numTerritories;
    --numJoinedTerritories;
}

void territory::splitGroup(int index) {
    if (index < 0 || index >= MAX_TERRITORIES || !territories[index])
        return;
    terrFlag* flag = territories[index]->currentFlag;
    if (!flag || flag->shareCount <= 1)
        return;
    const int n = usedEntries();
    for (int i = 0; i < n; ++i) {
        territory* q = territories[i];
        if (!q || q->currentFlag != flag)
            continue;
        // The entry that keeps the flag gets its borders back too, which is why this precedes the
        // test that skips it.
        for (int side = 1; side <= 4; ++side)
            q->borderFlags[side] = 1;
        if (q->homeFlag == flag)
            continue;
        if (!q->homeFlag) {
            trace("territory::splitGroup: territory %d has no home flag", i);
            continue;
        }
        if (player* owner = flag->owner) {
            owner->removeJoinedPart();
            owner->addTerritory();
        }
        --flag->shareCount;
        q->restoreHomeFlag();
        // The hidden flag may still carry the owner from before the join; getOwner reads the
        // current flag, so it takes over the group's owner.
        q->homeFlag->setOwner(flag->owner);
    }
}

void territory::joinTerritories(const int32_t* list) {
    if (!list)
        return;
    std::vector<int32_t> members;
    std::vector<int32_t> group;
    for (const int32_t* at = list; *at != -1; ++at) {
        const int32_t index = *at;
        if (index < 0 || index >= MAX_TERRITORIES || !territories[index])
            continue;
        const terrFlag* flag = territories[index]->currentFlag;
        if (flag && flag->shareCount == 1) {
            if (!listed(members, index) && members.size() < size_t(MAX_TERRITORIES))
                members.push_back(index);
            continue;
        }
        // The group is read before splitGroup gives its parts different flags. With 9 and 10
        // joined, the list {10, 4, -1} yields members 9, 10, 4, and the flag of 9 becomes the
        // shared one.
        listGroup(index, group, 0);
        for (int32_t g : group)
            if (g != -1 && !listed(members, g) && members.size() < size_t(MAX_TERRITORIES))
                members.push_back(g);
        splitGroup(index);
    }
    if (members.empty()) {
        trace("territory::joinTerritories: nothing to join");
        return;
    }
    terrFlag* flag = territories[members.front()]->currentFlag;
    if (flag && flag->attachedTerritory) {
        for (size_t i = 1; i < members.size(); ++i)
            territories[members[i]]->attachToFlag(flag);
    }
    for (size_t i = 0; i < members.size(); ++i) {
        territory* a = territories[members[i]];
        for (size_t j = i + 1; j < members.size(); ++j) {
            territory* b = territories[members[j]];
            // For a below b in z, s is 1: b loses its low z border and a its high z border. Pairs
            // that do not touch give 0 and write only the spare byte.
            const int s = sideOf(a, b);
            b->borderFlags[s] = 0;
            a->borderFlags[oppositeSide[s]] = 0;
        }
    }
}

// The closing -1 maps to null, which tells the object search that the parts are used up.
territory* territory::getJoinedPart(int position) const {
    if (position < 0 || size_t(position) >= joinedList.size())
        return nullptr;
    const int32_t index = joinedList[size_t(position)];
    return index >= 0 && index < MAX_TERRITORIES ? territories[index] : nullptr;
}

// Two more than the number of parts: {4, 9, -1} gives 4, and an empty list gives 2.
int territory::countJoinedList() const {
    int n = 0;
    while (size_t(n) < joinedList.size() && joinedList[size_t(n)] != -1)
        ++n;
    return n + 2;
}

// The source must not lie in this entry's own joinedList, which is cleared before reading.
void territory::setJoinedList(const int32_t* list) {
    joinedList.clear();
    if (!list)
        return;
    for (const int32_t* at = list; *at != -1; ++at)
        joinedList.push_back(*at);
    joinedList.push_back(-1);
}
