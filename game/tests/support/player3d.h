// The tests' layer over the game's object factory (player3D): every player created in a test
// gets it. It journals each make operation, may refuse, stands in for a class when a test asks,
// and keeps a list of what was made.
#pragma once

#include "players/player3d.h"

#include <cstdint>
#include <vector>

class commandObj;
class game_object;
class objpos;
class player;

namespace jxtest {

// What the layer does, reset for every test.
struct FactorySettings {
    // Every make operation answers null (as the factory does for a refused argument).
    bool refuse = false;
    // With a render front end open, a stand-in cargo vehicle gets an instance of its type's
    // model slot (the game's classes make their own models).
    bool models = false;
    // Above 0: the APCs are test cargo vehicles with this passenger limit and space (0: the
    // game's APC).
    int16_t apcCapacity = 0;
    // When set, the units (types 1 to 31, a stand-in APC aside) are made by it in place of the
    // game's classes (say the runner's units, which drive their routes); the layer keeps them as
    // its own.
    commandObj* (*makeUnit)(int32_t type, const objpos& at, player* owner) = nullptr;
};
FactorySettings& factorySettings();

// The objects made through the layer that are still there, in order.
std::vector<game_object*> madeObjects();

// Deletes every object made through the layer (before their owners go).
void deleteMadeObjects();

// The layer: journals "player3D::make<name> <type>" (the facility part's variant for its type),
// then makes what the settings ask for, by default the game's class through player3D.
class testPlayer3D : public player3D {
  public:
#define JX_DECLARE_MAKE(name, type)                                                                \
    commandObj* make##name(const objpos& position, player* owner) override;
    JX_PLAYER_MAKES(JX_DECLARE_MAKE)
#undef JX_DECLARE_MAKE
    commandObj* makeManF(const objpos& position, player* owner, int32_t variant) override;
    game_object* makePowerup(const objpos& position, int32_t type, player* owner) override;
};

} // namespace jxtest
