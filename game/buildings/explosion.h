// Effects that belong to a command object (dust of a working factory, smoke of a dying building,
// fire on a damaged object) are world objects of their own, placed on named nodes of their
// owner's model. The effect table records which effects belong to which object, so that an
// object never carries two sets of one kind and its effects end together.
#pragma once

#include "world/gameobject.h"
#include "world/objpos.h"

#include <cstdint>

class commandObj;
class player;

class explosion : public game_object {
  public:
    // Not in the table (never entered, or already left).
    static constexpr uint32_t kNotInTable = 0x1;
    // Follows its owner's visibility, and its position unless kStaysPut.
    static constexpr uint32_t kFollowsOwner = 0x2;
    static constexpr uint32_t kKeptBit = 0x4;
    // Sized by class, plays once, never entered in the table.
    static constexpr uint32_t kSprite = 0x8;
    static constexpr uint32_t kStaysPut = 0x10;

    // For loading only.
    explosion();
    // An effect of the type for the owner (the neutral player when null).
    explosion(player* owner, int type);
    // Leaves the table.
    ~explosion() override;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    int executeOrder() override { return 0; }

    uint32_t ownerHandle = 0;
    uint32_t effectFlags = 0;
    objpos offset;
    int32_t sizeClass = 0;
};

class genericEffect : public explosion {
  public:
    // For loading only.
    genericEffect();
    genericEffect(const objpos& at, player* owner, int type, bool sprite, int sizeClass,
                  float scale);
    ~genericEffect() override;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    int update() override;

    // Size-class-3 sprites stop growing at maxSize and climb by rise each frame.
    float maxSize = 0.0f;
    float rise = 0.0f;
    int32_t kept = 0;
};

// The effect table: 256 slots of which at most 255 are in use.
constexpr int kEffectSlots = 256;
constexpr int kMostEffects = 255;
struct effectSlot {
    explosion* effect = nullptr;
    // Bits 0..7 the kind, 8..15 the low byte of the effect's type.
    uint32_t word = 0;
};
effectSlot* effectTable();
int16_t effectTableCount();
