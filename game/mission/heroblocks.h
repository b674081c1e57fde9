// The hero actions and their blocks: "WARP" puts a hero aboard a carrier at once; "BOAR" orders
// it aboard, "ALIG" orders its carrier to let it out, "LAND" and "TOFF" land and lift a hero
// helicopter, each holding its event's queue in a block until the world reports it done. The
// orders go out as lock-step order messages. The alight blocks are kept in one list, newest
// first, which a unit that reaches the end of a path walks (sob::notifyHeroAlightBlocks).
#pragma once

#include "eaActionQueue.h"
#include "eaGameAction.h"

#include <cstdint>

class missionParams;

class eaCHeroAlightBlock;

// The newest alight block; null while there is none.
extern eaCHeroAlightBlock* heroAlightBlockList;

// The hero (and carrier) handles every hero action keeps.
class eaCHeroAction : public eaCGameAction {
  public:
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    uint32_t hero = 0;

  protected:
    eaCHeroAction();
    explicit eaCHeroAction(missionParams& params);
};

class eaCHeroWarpBoard : public eaCHeroAction {
  public:
    eaCHeroWarpBoard() = default;
    explicit eaCHeroWarpBoard(missionParams& params);
    void serialize(poCArchive& archive, bool loading) override;
    bool perform(eaCActionQueue* queue, unsigned player) override;
    uint32_t carrier = 0;
};

class eaCHeroBoard : public eaCHeroAction {
  public:
    eaCHeroBoard() = default;
    explicit eaCHeroBoard(missionParams& params);
    void serialize(poCArchive& archive, bool loading) override;
    bool perform(eaCActionQueue* queue, unsigned player) override;
    uint32_t carrier = 0;
};

class eaCHeroAlight : public eaCHeroAction {
  public:
    eaCHeroAlight() = default;
    explicit eaCHeroAlight(missionParams& params) : eaCHeroAction(params) {}
    bool perform(eaCActionQueue* queue, unsigned player) override;
};

class eaCHeroLand : public eaCHeroAction {
  public:
    eaCHeroLand() = default;
    explicit eaCHeroLand(missionParams& params) : eaCHeroAction(params) {}
    bool perform(eaCActionQueue* queue, unsigned player) override;
};

class eaCHeroHover : public eaCHeroAction {
  public:
    eaCHeroHover() = default;
    explicit eaCHeroHover(missionParams& params) : eaCHeroAction(params) {}
    bool perform(eaCActionQueue* queue, unsigned player) override;
};

// Finished once the hero is aboard the carrier.
class eaCHeroBoardBlock : public eaCActionBlock {
  public:
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    bool isFinished() override;
    int32_t hero = 0;
    int32_t carrier = 0;
};

// Finished when the hero, out of its carrier, reached the end of a path of its own. One made by
// its action links itself in at the head of heroAlightBlockList; one made for loading does not
// (the archive restores the head and the links). Every block unlinks itself when it goes.
class eaCHeroAlightBlock : public eaCActionBlock {
  public:
    eaCHeroAlightBlock();
    ~eaCHeroAlightBlock() override;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    bool isFinished() override { return finished; }
    eaCHeroAlightBlock* next = nullptr;
    bool finished = false;
    int32_t hero = 0;
    int32_t carrier = 0;
};

// Finished when the hero helicopter or plane is on the ground.
class eaCHeroLandBlock : public eaCActionBlock {
  public:
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    bool isFinished() override;
    int32_t hero = 0;
};

// Finished when the hero helicopter is at its cruise height.
class eaCHeroHoverBlock : public eaCActionBlock {
  public:
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    bool isFinished() override;
    int32_t hero = 0;
};
