// The hero table: a hundred numbered heroes, their look-ups by name, and their saved form.
#include "players/heroes.h"

#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/shellutil.h"

#include <cstring>

#include "oxlockstep.h"

namespace {

// Keeps the heroes in one shared table that owns them: heroes are appended, looked up by a linear
// scan and deleted all together, which ends the validity of every number and pointer handed out
// before. In an archive the first hero serialized carries the whole table: its serialize handles
// the count and the references, then its own fields. On loading, the heroes read are held apart in
// a local array and replace the table after the first hero's own fields have been read.
poNDynCreate::factory<heroInfo> heroFactory("heroInfo");

struct HeroTable {
    heroInfo* heroes[heroInfo::kMaxHeroes] = {};
    int32_t count = 0;
};

// The function-local static is built at the first call, so the table is ready even for a caller
// that runs during static initialisation.
HeroTable& table() {
    static HeroTable t;
    return t;
}

// Null stays null, and findIndex skips such a hero. The new[] here pairs with the delete[] in the
// destructor.
char* copyName(const char* text) {
    if (!text)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}

} // namespace

heroInfo::heroInfo() {
    poCArchive::poErr.ignoreIf(!dyn, "Default constructor only for use by serialization");
}

heroInfo::heroInfo(const char* heroName) : name(copyName(heroName)) {}

heroInfo::~heroInfo() {
    delete[] name;
}

int32_t heroInfo::add(const char* heroName, int32_t secondLevelBonus, int32_t experienceBonus,
                      int32_t baseHealth, int32_t kept, uint8_t flag) {
    HeroTable& t = table();
    if (t.count >= kMaxHeroes)
        return -1;
    heroInfo* hero = new heroInfo(heroName);
    hero->secondLevelBonus = secondLevelBonus;
    hero->experienceBonus = experienceBonus;
    hero->baseHealth = baseHealth;
    hero->kept = kept;
    hero->flag = flag;
    t.heroes[t.count] = hero;
    // The number returned is the slot just filled: with 3 heroes present the new one gets number 3
    // and the count becomes 4.
    return t.count++;
}

void heroInfo::clearAll() {
    HeroTable& t = table();
    for (int32_t i = 0; i < t.count; ++i) {
        delete t.heroes[i];
        t.heroes[i] = nullptr;
    }
    t.count = 0;
}

int32_t heroInfo::findIndex(const char* heroName) {
    const HeroTable& t = table();
    for (int32_t i = 0; heroName && i < t.count; ++i) {
        if (t.heroes[i]->name && std::strcmp(t.heroes[i]->name, heroName) == 0)
            return i;
    }
    return -1;
}

int32_t heroInfo::findObjectHandle(const char* heroName) {
    // A name that is not found gives -1, which get turns into null, so one test covers both.
    const heroInfo* hero = get(findIndex(heroName));
    return hero ? hero->objectHandle : -1;
}

heroInfo* heroInfo::get(int32_t number) {
    const HeroTable& t = table();
    return number >= 0 && number < t.count ? t.heroes[number] : nullptr;
}

int32_t heroInfo::getCount() {
    return table().count;
}

bool heroInfo::serializeTable(poCArchive& archive, bool loading, heroInfo** read, int32_t& count) {
    HeroTable& t = table();
    count = t.count;
    if (!archive.serialize(count, loading))
        return false;
    // Checked before the loop because read has exactly kMaxHeroes slots.
    if (loading && (count < 0 || count > kMaxHeroes)) {
        archive.fail("hero table of %d heroes", int(count));
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        // A reference to the pointer itself, so loading fills the caller's array while saving
        // reads the table.
        heroInfo*& slot = loading ? read[i] : t.heroes[i];
        if (!archive.serialize(slot, loading))
            return false;
        if (loading && !slot) {
            archive.fail("hero %d of the table is missing", int(i));
            return false;
        }
    }
    return true;
}

void heroInfo::serialize(poCArchive& archive, bool loading) {
    heroInfo* read[kMaxHeroes] = {};
    int32_t count = 0;
    const bool withTable =
        archive._isFirstSerialize("heroInfo") && serializeTable(archive, loading, read, count);
    if (loading) {
        delete[] name;
        name = nullptr;
    }
    serializeString(archive, name, loading);
    archive.serialize(secondLevelBonus, loading);
    archive.serialize(experienceBonus, loading);
    archive.serialize(baseHealth, loading);
    archive.serialize(kept, loading);
    archive.serialize(objectHandle, loading);
    archive.serialize(flag, loading);
    // The read heroes replace the table only once every one of them is whole (the others were
    // read inside the table, this one just now); the table owns them.
    if (!loading || !withTable || archive.isFailed())
        return;
    clearAll();
    HeroTable& t = table();
    for (int32_t i = 0; i < count; ++i) {
        archive.claim(read[i]);
        t.heroes[i] = read[i];
    }
    t.count = count;
}
