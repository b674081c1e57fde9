// The shared parts of the scripted conditions and actions.
#include "mission/missionitems.h"

#include "eaLogic.h"
#include "eaLogicTemplate.h"
#include "mission/errorsinks.h"
#include "players/gameplayers.h"
#include "world/comandob.h"
#include "world/objindex.h"

#include "oxlockstep.h"

// The first null sets ended, after which the logic is not asked again and each call only counts.
// With two values in the template, four calls give both values, then null twice, and missing ends
// at 2.
const dCString* missionParams::next() {
    if (!ended && logic) {
        const dCString* value = started ? logic->getNextValue() : logic->getFirstValue();
        started = true;
        if (value)
            return value;
        ended = true;
    }
    ++missing;
    return nullptr;
}

std::string missionParams::ident() const {
    eaCLogicTemplate* type = logic ? logic->getLogicType() : nullptr;
    return type ? type->getIdent().getIdentString() : "";
}

void reportDefaultConstruction() {
    if (!dyn) {
        poCArchive::poErr.setData(eCError::kDefaultLevel, __FILE__, __LINE__);
        eCError::handle("Default constructor only for use by serialization");
    }
}

void reportDefaultConstructionInGame() {
    if (!dyn) {
        gameError.setData(eCError::kDefaultLevel, __FILE__, __LINE__);
        eCError::handle("Default constructor only for use by serialization");
    }
}

commandObj* missionObject(uint32_t handle) {
    // The cast turns 0xFFFFFFFF into -1, so one signed comparison catches it. Both 0 and -1 are
    // refused before the index is consulted.
    const auto h = int32_t(handle);
    return h != 0 && h != -1 && obj_index_list::isValidHandle(h) ? obj_index_list::getObject(h)
                                                                 : nullptr;
}

// The range is tested on the 64-bit value, before it is narrowed: 4294967296 is refused instead of
// turning into slot 0.
player* missionPlayer(int64_t slot) {
    return slot >= 0 && slot < cJxGamePlayers::kSlots ? cJxGamePlayers::getPlayer(int32_t(slot))
                                                      : nullptr;
}

// A slot outside the range falls back too, because missionPlayer gives null for it.
player* missionPlayerOrNeutral(int64_t slot) {
    player* p = missionPlayer(slot);
    return p ? p : cJxGamePlayers::getPlayer(0);
}
