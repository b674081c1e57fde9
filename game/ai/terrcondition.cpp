// The territory filters and the run of a chain over a shared territory iterator.
#include "ai/terrcondition.h"

#include "ai/aimanagers.h"
#include "ai/resourcemanager.h"
#include "players/player.h"
#include "players/territory.h"
#include "world/sob.h"
#include "world/tflag.h"

#include <algorithm>

#include "oxlockstep.h"

namespace {

// The owner of the flag that rules a territory; null without one.
player* rulerOf(const territory* t) {
    return t && t->currentFlag ? t->currentFlag->owner : nullptr;
}

bool isNeutral(const player* p) {
    // A missing owner counts as the neutral player, number 0, so a territory without a ruling flag
    // is treated as unowned.
    return !p || p->getPlayerNumber() == 0;
}

// Whether some neighbour's ruling owner passes the test.
template <class Test> bool anyNeighbour(const territory* t, Test&& test) {
    // Null neighbours are skipped. With no neighbours the answer is false, so the filters that
    // demand a neighbour fail and those that forbid one pass.
    for (const territory* n : t->adjacentGroups)
        if (n && test(rulerOf(n)))
            return true;
    return false;
}

bool isOtherSide(const player* owner, const player* p) {
    return !isNeutral(owner) && owner != p;
}

} // namespace

// ---- the conditions ---------------------------------------------------------------------------

territory* tcGetFromList::test(territory* t, player*) {
    const bool picked = calls == n;
    // The counter rises on each call, picked or not: with n = 0 the first territory offered is
    // taken and the following ones are refused. A new search therefore needs a new object.
    ++calls;
    return picked ? t : nullptr;
}

territory* tcNearestFlag::test(territory* t, player*) {
    if (!t || !t->homeFlag || !unit)
        return nullptr;
    const float d = t->homeFlag->position.distanceSquaredXZ(unit->position);
    // The limit is squared and exclusive: with maximum 100, a flag 10 units away gives 100 and
    // fails.
    if (maximum != 0 && !(d < float(maximum)))
        return nullptr;
    t->sortKey = d;
    return t;
}

void tcNearestFlag::sort(territory** candidates, int count) {
    // A stable sort keeps ties in the order they came in; std::sort leaves that order open, so it
    // could differ between library implementations.
    std::stable_sort(candidates, candidates + count, [](const territory* a, const territory* b) {
        return a->sortKey < b->sortKey;
    });
}

territory* tcLeastDefended::test(territory* t, player*) {
    return t;
}

territory* tcAdjacentNMEFlag::test(territory* t, player* p) {
    return anyNeighbour(t, [p](const player* owner) { return isOtherSide(owner, p); }) ? t
                                                                                       : nullptr;
}

territory* tcAdjacentNMEOrUnownedFlag::test(territory* t, player* p) {
    // For a real player a null owner also differs from p, so a neighbour without a ruling flag is
    // enough to pass.
    return anyNeighbour(t, [p](const player* owner) { return owner != p; }) ? t : nullptr;
}

territory* tcNotAdjacentNMEFlag::test(territory* t, player* p) {
    return anyNeighbour(t, [p](const player* owner) { return isOtherSide(owner, p); }) ? nullptr
                                                                                       : t;
}

territory* tcNotAdjacentUnownedFlag::test(territory* t, player*) {
    return anyNeighbour(t, [](const player* owner) { return isNeutral(owner); }) ? nullptr : t;
}

territory* tcAdjacentMyFlag::test(territory* t, player* p) {
    // Without this check a null player would match the null owner of a neighbour that has no
    // ruling flag.
    if (isNeutral(p))
        return nullptr;
    return anyNeighbour(t, [p](const player* owner) { return owner == p; }) ? t : nullptr;
}

tcGetList::tcGetList(territory** out, int* outCount)
    : terrCondition(false, false), out(out), outCount(outCount) {
    if (outCount)
        *outCount = 0;
}

territory* tcGetList::test(territory* t, player*) {
    // The null answer below keeps the walk in find going, so the territories after this one are
    // offered too; those beyond the array's limit are dropped.
    if (out && outCount && *outCount >= 0 && *outCount < kMaxCandidates)
        out[(*outCount)++] = t;
    return nullptr;
}

territory* tcNotPendingCapture::test(territory* t, player* p) {
    aiResourceManager* manager = p ? p->getResourceManager() : nullptr;
    if (manager && t && t->homeFlag && manager->isFlagCaptureRequested(t->homeFlag))
        return nullptr;
    return t;
}

territory* tcHiPriFlag::test(territory* t, player*) {
    if (!t)
        return nullptr;
    // With priority 3, mode 1 passes 3 and all smaller numbers, while any other mode passes 3
    // alone.
    return t->priority == priority || (mode == 1 && t->priority < priority) ? t : nullptr;
}

void tcHiPriFlag::sort(territory** candidates, int count) {
    std::stable_sort(candidates, candidates + count, [](const territory* a, const territory* b) {
        return a->priority < b->priority;
    });
}

territory* tcNoDefenceManager::test(territory* t, player* p) {
    aiBoltOnManagerManager* managers = p ? p->getBoltOns() : nullptr;
    if (managers && managers->findByTerritory(aiBoltOnManager::kTerritoryDefence, t))
        return nullptr;
    return t;
}

// ---- the chain --------------------------------------------------------------------------------

void terrConditionList::add(terrCondition* condition) {
    if (!condition)
        return;
    // The condition becomes the new tail, so its old link must go; adding one that still sits in
    // another chain would cut that chain here.
    condition->next = nullptr;
    terrCondition** at = &first;
    while (*at)
        at = &(*at)->next;
    *at = condition;
}

void terrConditionList::deleteAll() {
    while (terrCondition* c = first) {
        // The head moves on before the delete, since next cannot be read afterwards. The loop ends
        // with first null, and an empty chain is fine.
        first = c->next;
        delete c;
    }
}

territory* terrConditionList::find(int iteratorNumber, player* p) {
    terrIterator* walk = terrIterator::get(iteratorNumber);
    auto* useList = dynamic_cast<tiUseList*>(terrIterator::get(terrIterator::USE_LIST));
    if (!walk || !useList)
        return nullptr;
    // The candidates are this list's: the shared use list gets its content back afterwards.
    struct restore {
        tiUseList* list;
        territory** held;
        int32_t count;
        ~restore() {
            list->list = held;
            list->count = count;
        }
    } restoreUseList{useList, useList->list, useList->count};

    aiResourceManager* manager = p ? p->getResourceManager() : nullptr;
    terrCondition* condition = first;
    int buffer = 0;
    while (condition && condition->listMode) {
        // Two buffers take turns: from the second narrowing step on, walk reads the buffer filled
        // by the step before, so writing to the same one would overwrite candidates not yet read.
        territory** out = candidates[buffer];
        int n = 0;
        int cursor = 0;
        int walked = 0;
        // The limit counts territories walked, including those skipped or refused, so n cannot
        // pass the end of the buffer.
        for (territory* t = walk->first(&cursor, p); t && walked < terrCondition::kMaxCandidates;
             t = walk->next(&cursor, p), ++walked) {
            if (manager && t->currentFlag && manager->isFlagCaptureRequested(t->currentFlag))
                continue;
            if (condition->test(t, p))
                out[n++] = t;
        }
        if (condition->sorted)
            condition->sort(out, n);
        count = n;
        // The use list now points into this object's own buffer, which is why the guard above must
        // put the old content back on every return.
        useList->list = out;
        useList->count = n;
        walk = useList;
        buffer ^= 1;
        condition = condition->next;
    }
    if (!condition)
        return nullptr;
    int cursor = 0;
    for (territory* t = walk->first(&cursor, p); t; t = walk->next(&cursor, p)) {
        // An accepted territory goes straight on to the next picker, and the one that satisfies
        // the last picker is the answer. A refusal moves the walk to the next territory.
        while (condition->test(t, p)) {
            condition = condition->next;
            if (!condition)
                return t;
        }
    }
    return nullptr;
}
