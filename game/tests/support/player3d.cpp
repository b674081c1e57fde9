// The test implementation of the players' object factory until the world object classes land:
// every make operation makes a small object of its family (a unit, a building or a pickup) with
// the asked type, owner and position, journals "player3D::make<name> <type>", and keeps it until
// the next test. The runner links it too.
#include "players/player3d.h"

#include "poArchive.h"
#include "poDynCreate.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"
#include "world/objpos.h"
#include "world/sob.h"

#include <memory>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<player3D> factory("player3D");

class testUnit : public sob {};
class testBuilding : public commandObj {};
class testPickup : public game_object {};

std::vector<std::unique_ptr<game_object>>& made() {
    static std::vector<std::unique_ptr<game_object>> objects;
    return objects;
}

jxtest::Reset registered("player3D", [] { made().clear(); });

template <class T> T* make(const char* name, int32_t type, const objpos& at, player* owner) {
    jxtest::note(std::string("player3D::make") + name + " " + std::to_string(type));
    auto object = std::make_unique<T>();
    object->objType = type;
    object->owner = owner;
    object->position = at;
    T* result = object.get();
    made().push_back(std::move(object));
    return result;
}

} // namespace

void player3D::serialize(poCArchive& archive, bool loading) {
    archive._isFirstSerialize("player3D");
    playerImplementation::serialize(archive, loading);
}

#define JX_DEFINE_MAKE(name, type)                                                                 \
    commandObj* player3D::make##name(const objpos& position, player* owner) {                      \
        if (type <= 31)                                                                            \
            return make<testUnit>(#name, type, position, owner);                                   \
        return make<testBuilding>(#name, type, position, owner);                                   \
    }
JX_PLAYER_MAKES(JX_DEFINE_MAKE)
#undef JX_DEFINE_MAKE

commandObj* player3D::makeManF(const objpos& position, player* owner, int32_t variant) {
    // The facility's parts all read as the facility.
    commandObj* part = make<testBuilding>("ManF", variant, position, owner);
    part->objType = 68;
    return part;
}

game_object* player3D::makePowerup(const objpos& position, int32_t type, player* owner) {
    return make<testPickup>("Powerup", type, position, owner);
}
