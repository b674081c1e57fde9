// The object grid's filing order in a saved game. The grid is not saved: every loaded object
// files itself again as it is read (a bridge its far segment once it lays its span out again),
// so the cells' lists would hold their objects in the archive's order, and the queries, which
// answer them in the order of filing, would give them otherwise than the game never saved (which
// unit a construction robot sends off a building site first, which enemy is seen first).
#pragma once

#include <cstdint>
#include <vector>

class game_object;
class ObjectMap;
class poCArchive;

// One filed entry as a saved game names it.
struct gridFiling {
    game_object* object = nullptr;
    int32_t category = 0;
    int32_t tag = 0;
};

// Writing: the filed entries of the archive's objects (written before), in the order they were
// filed; nothing for a null map. Reading: into read, each naming an object of the game read
// before (anything else fails the archive).
void serializeGridFilingOrder(const ObjectMap* map, poCArchive& archive, bool loading,
                              std::vector<gridFiling>& read);

// Files the map's entries again (every cell's lists): the named ones in the order named, then
// the others in their order. A name without a filed entry is passed over.
void refileInOrder(ObjectMap& map, const std::vector<gridFiling>& order);
