// heroInfo: the hero table of a game, the named units that a level or a hero game singles out;
// the hero number is the index in the table. The table is filled by the level loading and the
// hero game's placement and emptied at every game end.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class heroInfo : public poCPersistence {
  public:
    static constexpr int32_t kMaxHeroes = 100;

    // Only for reading archives: reports otherwise.
    heroInfo();
    ~heroInfo() override;
    heroInfo(const heroInfo&) = delete;
    heroInfo& operator=(const heroInfo&) = delete;

    // Appends a hero; its number, or -1 when the table is full.
    static int32_t add(const char* name, int32_t secondLevelBonus, int32_t experienceBonus,
                       int32_t baseHealth, int32_t kept, uint8_t flag);
    // Deletes every hero.
    static void clearAll();
    // The number of the first hero of exactly that name, or -1.
    static int32_t findIndex(const char* name);
    // The object handle stored for the first hero of that name, or -1.
    static int32_t findObjectHandle(const char* name);
    // The hero of a number; null outside the table.
    static heroInfo* get(int32_t number);
    static int32_t getCount();

    // The table (once per archive, under "heroInfo"), then this hero.
    void serialize(poCArchive& archive, bool loading) override;

    const char* getName() const { return name; }

    // Added to a placed hero's second level and experience level.
    int32_t secondLevelBonus = 0;
    int32_t experienceBonus = 0;
    int32_t baseHealth = 0;
    int32_t kept = 0;
    // The handle of the hero's world object (0 before placing).
    int32_t objectHandle = 0;
    // 1 for a hero that a level named but the level's hero list does not hold.
    uint8_t flag = 0;

  private:
    explicit heroInfo(const char* name);
    // The table's count and references; reading fills read (the table is not changed yet).
    static bool serializeTable(poCArchive& archive, bool loading, heroInfo** read, int32_t& count);

    char* name = nullptr;
};
