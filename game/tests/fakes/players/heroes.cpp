// Fake of the hero table (players/heroes.h) until the players land: the table lives in the
// players' control state.
#include "players/heroes.h"

#include "tests/fakes/players/control.h"
#include "tests/support/journal.h"

#include "oxlockstep.h"

// Keeps heroes as name and record pairs in the players' control state, where a hero's index is its
// position in order of adding. add does not look for an existing name, so a repeated one gets its
// own entry.
int32_t heroInfo::add(const char* name, int32_t secondLevelBonus, int32_t experienceBonus,
                      int32_t baseHealth, int32_t kept, int32_t flag) {
    heroRecord r;
    r.secondLevelBonus = secondLevelBonus;
    r.experienceBonus = experienceBonus;
    r.baseHealth = baseHealth;
    r.kept = kept;
    r.flag = flag;
    auto& heroes = fakes::players::state().heroes;
    heroes.emplace_back(name, r);
    return int32_t(heroes.size()) - 1;
}

void heroInfo::clearAll() {
    jxtest::note("heroInfo::clearAll");
    fakes::players::state().heroes.clear();
}

int32_t heroInfo::findIndex(const char* name) {
    const auto& heroes = fakes::players::state().heroes;
    for (size_t i = 0; i < heroes.size(); ++i) {
        // The first match wins: with the same name at 1 and 3, the result is 1.
        if (heroes[i].first == name)
            return int32_t(i);
    }
    return -1;
}

heroRecord* heroInfo::get(int32_t index) {
    auto& heroes = fakes::players::state().heroes;
    // Points into the table itself, so writes change the stored hero and the pointer must not be
    // used after clearAll.
    return index >= 0 && index < int32_t(heroes.size()) ? &heroes[size_t(index)].second : nullptr;
}
