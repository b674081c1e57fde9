// The test implementation of the players' object factory until the world object classes land:
// every make operation makes a small object of its family (a unit, a building or a pickup) with
// the asked type, owner and position, journals "player3D::make<name> <type>", and keeps it until
// the next test or until the players' table goes (before its players). The runner links it too.
#include "players/player3d.h"

#include "poArchive.h"
#include "poDynCreate.h"
#include "tests/support/journal.h"
#include "tests/support/player3d.h"
#include "tests/support/resets.h"
#include "world/comandob.h"
#include "world/objpos.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<player3D> factory("player3D");

// Made as the world objects make themselves: counted for their owner, filed in the grid when
// there is one.
class testUnit : public commandObj {
  public:
    using commandObj::commandObj;
    int executeOrder() override { return 0; }
};
class testBuilding : public commandObj {
  public:
    using commandObj::commandObj;
    int executeOrder() override { return 0; }
};
class testPickup : public game_object {
  public:
    using game_object::game_object;
    int executeOrder() override { return 0; }
};

poNDynCreate::factory<testUnit> unitFactory("player3D test unit");
poNDynCreate::factory<testBuilding> buildingFactory("player3D test building");
poNDynCreate::factory<testPickup> pickupFactory("player3D test pickup");

std::vector<std::unique_ptr<game_object>>& made() {
    static std::vector<std::unique_ptr<game_object>> objects;
    return objects;
}

jxtest::Reset registered("player3D", jxtest::deleteMadeObjects);

template <class T> T* make(const char* name, int32_t type, const objpos& at, player* owner) {
    jxtest::note(std::string("player3D::make") + name + " " + std::to_string(type));
    auto object = std::make_unique<T>(owner, type);
    object->position = at;
    T* result = object.get();
    made().push_back(std::move(object));
    return result;
}

} // namespace

namespace jxtest {
void deleteMadeObjects() {
    made().clear();
}
} // namespace jxtest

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
    return make<testBuilding>("ManF", variant, position, owner);
}

game_object* player3D::makePowerup(const objpos& position, int32_t type, player* owner) {
    return make<testPickup>("Powerup", type, position, owner);
}
