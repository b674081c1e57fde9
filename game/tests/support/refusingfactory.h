// A factory that refuses every make operation (each answers null, as the game's factory does for
// a refused argument) and keeps the types it was asked for, for the tests of what a player does
// when nothing can be made.
#pragma once

#include "players/player.h"
#include "players/player3d.h"

#include <cstdint>
#include <vector>

namespace jxtest {

class refusingFactory : public playerImplementation {
  public:
#define JX_REFUSE_MAKE(name, type)                                                                 \
    commandObj* make##name(const objpos&, player*) override {                                      \
        asked.push_back(type);                                                                     \
        return nullptr;                                                                            \
    }
    JX_PLAYER_MAKES(JX_REFUSE_MAKE)
#undef JX_REFUSE_MAKE
    commandObj* makeManF(const objpos&, player*, int32_t variant) override {
        asked.push_back(variant);
        return nullptr;
    }
    game_object* makePowerup(const objpos&, int32_t type, player*) override {
        asked.push_back(type);
        return nullptr;
    }
    // The types (the facility part's variant) asked for, in order.
    std::vector<int32_t> asked;
};

// The player makes through a refusing factory from now on (its own is deleted; the player owns
// the new one).
inline refusingFactory& refuseMakes(player& owner) {
    delete owner.getImplementation();
    auto* factory = new refusingFactory();
    owner.setImplementation(factory);
    return *factory;
}

} // namespace jxtest
