// The comparison classes' factories and the comparison table.
#include "mission/comparisons.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<eaCondEq> eqFactory("eaCondEq");
poNDynCreate::factory<eaCondGtEq> gtEqFactory("eaCondGtEq");
poNDynCreate::factory<eaCondGt> gtFactory("eaCondGt");
poNDynCreate::factory<eaCondLt> ltFactory("eaCondLt");
poNDynCreate::factory<eaCondLtEq> ltEqFactory("eaCondLtEq");
poNDynCreate::factory<eaCondNotEq> notEqFactory("eaCondNotEq");

// Slots below tableCount are in use, and those from it on are null.
eaCond* table[kMaxComparisons] = {};
int32_t tableCount = 0;

} // namespace

eaCond* registerComparison(eaCond* comparison) {
    if (!comparison)
        return nullptr;
    // The caller gives up its pointer on this path too, so it must go on with the returned one.
    if (tableCount >= kMaxComparisons) {
        delete comparison;
        return nullptr;
    }
    table[tableCount++] = comparison;
    return comparison;
}

int32_t getComparisonCount() {
    return tableCount;
}

eaCond* getComparison(int32_t index) {
    return index >= 0 && index < tableCount ? table[index] : nullptr;
}

void deleteComparisons() {
    while (tableCount > 0) {
        // The count falls before the delete, so getComparison no longer hands out an object that
        // is being destroyed.
        --tableCount;
        delete table[tableCount];
        table[tableCount] = nullptr;
    }
}

// The old objects are deleted first, so none of them may be among the new ones.
void replaceComparisons(eaCond* const* objects, int32_t count) {
    deleteComparisons();
    for (int32_t i = 0; i < count && i < kMaxComparisons; ++i)
        table[tableCount++] = objects[i];
}
