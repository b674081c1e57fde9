// heroInfo: the hero table of a game. Declared here as far as the shell uses it; its code comes
// with the players.
#pragma once

#include <cstdint>

struct heroRecord {
    // Added to a placed hero's second level and experience level.
    int32_t secondLevelBonus = 0;
    int32_t experienceBonus = 0;
    int32_t baseHealth = 0;
    int32_t kept = 0;
    // 1 for a hero that a level named but the hero table does not hold.
    int32_t flag = 0;
    // The handle of the placed hero's object (0 before placing).
    int32_t objectHandle = 0;
};

class heroInfo {
  public:
    // Appends a hero; returns its index.
    static int32_t add(const char* name, int32_t secondLevelBonus, int32_t experienceBonus,
                       int32_t baseHealth, int32_t kept, int32_t flag);
    static void clearAll();
    // The index of the hero of that name, or -1.
    static int32_t findIndex(const char* name);
    // The record of an index; null outside the table.
    static heroRecord* get(int32_t index);
};
