// CTeam and CTeamList: the teams of a level and the list that finds them by name; the zone list
// lives in zones.h. Declared here as far as the shell uses them; their code comes with the
// players.
#pragma once

#include "players/zones.h"

#include <cstdint>

class player;

class CTeam {
  public:
    void addPlayer(player* member);
};

class CTeamList {
  public:
    CTeamList();
    ~CTeamList();
    void clear();
    // The team of that name, or null ("Neutral" names no team).
    CTeam* findTeamByName(const char* name);
    // Adds a team with the number and the name; returns it.
    CTeam* addTeam(int32_t number, const char* name);
};

// The game's team list (made at start-up); null while there is none.
extern CTeamList* theTeamList;
