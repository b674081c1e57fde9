// The tests' object factory over the game's (player3D), which the tests' own players get
// (giveTestFactory): it journals each make operation, may refuse, makes the units with the
// test's own maker when a test asks, and keeps what the live-object list does not own until the
// test is done. What the players made is read from their stores (storedObjects).
#pragma once

#include "players/player3d.h"
#include "tests/support/playerstores.h"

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
    // When set, the units (types 1 to 31) are made by it in place of the
    // game's classes (say the runner's units, which drive their routes); the layer keeps them as
    // its own.
    commandObj* (*makeUnit)(int32_t type, const objpos& at, player* owner) = nullptr;
};
FactorySettings& factorySettings();

// The objects the tests' factory made that are still there, in the order it made them (the
// order, which no store keeps, is what a test of the level's reading looks at).
std::vector<game_object*> factoryMade();

// Deletes every object made through the tests' factory (before their owners go).
void deleteMadeObjects();

// The tests' factory: journals "player3D::make<name> <type>" (the facility part's variant for its
// type), then makes what the settings ask for, by default the game's class through player3D.
class testPlayer3D : public player3D {
  public:
#define JX_DECLARE_MAKE(name, type)                                                                \
    commandObj* make##name(const objpos& position, player* owner) override;
    JX_PLAYER_MAKES_BEFORE_FACILITY(JX_DECLARE_MAKE)
    commandObj* makeManF(const objpos& position, player* owner, int32_t variant) override;
    JX_PLAYER_MAKES_AFTER_FACILITY(JX_DECLARE_MAKE)
#undef JX_DECLARE_MAKE
    game_object* makePowerup(const objpos& position, int32_t type, player* owner) override;
};

// Gives the player the tests' factory in place of its own (which is deleted); the player owns it
// from then on.
void giveTestFactory(player& owner);

} // namespace jxtest
