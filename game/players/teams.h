// The list of teams and the zone list of a level, made at start-up. Declared here as far as the
// shell uses them; their code comes with the players.
#pragma once

class oxCScene;

class CTeamList {
  public:
    CTeamList();
    ~CTeamList();
    void clear();
};

class CZoneList {
  public:
    CZoneList(oxCScene* scene, int mode);
    ~CZoneList();
    void clear();
};

extern CTeamList* theTeamList;
extern CZoneList* theZoneList;
