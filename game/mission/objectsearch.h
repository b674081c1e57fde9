// objectSearch: the objects of one kind in one area, for scripted actions and conditions and a
// computer-player manager. From an area code and an object-type code (as the host's rules
// decode them) it sets a filter and opens a box query on the object map, then hands out the
// matching objects one by one through objectMapNextContaining. It never looks at owners: each
// user checks the owner of what it gets. The map holds one query at a time, so a user drains its
// search before anything else opens one.
#pragma once

#include <cstdint>

class game_object;
class player;
class territory;

// The kinds of area codes.
enum : uint32_t {
    AREA_ZONE = 0x10000000u,
    AREA_POSITION = 0x40000000u,
    AREA_TERRITORY = 0x80000000u,
    AREA_INDEX_MASK = 0x0FFFFFFFu,
};

struct objectSearch {
    // Stores the area, sets the filter and opens the query.
    void startInArea(int32_t areaCode, player* p, int32_t objectType);
    // The same for a territory of the table.
    void startInTerritory(territory* t, player* p, int32_t objectType);
    // Kind and type from the object-type code, the map category from the type (9 for the
    // transport helicopter's debris, 61; else 0, every object). The player changes nothing.
    void setFilter(player* p, int32_t objectType);
    // Opens the box query of the area: an area zone's or a territory's box. False, with any
    // query that was open ended, without an object map or for any other area (a position, none,
    // an index that names no zone or territory).
    bool beginQuery();

    // Filter kind 1..13 of the map's matching query and its argument.
    int32_t kind = 0;
    int32_t type = 0;
    int32_t category = 0;
    int32_t area = 0;
};

// The next object of the running query that passes the search's filter; null at its end and
// without an object map.
game_object* objectMapNextContaining(objectSearch& search);
