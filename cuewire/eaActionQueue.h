// eaCActionBlock: a wait an action hands to the queue it is performed on; the queue owns it,
// polls isFinished from the next update on and deletes it once finished. eaCActionQueue: the
// actions of one event for one player, in order: it holds the place of the next action and the
// blocks it waits for. A block holds only its own event and player.
#pragma once

#include "poPersistence.h"

#include <cstdint>
#include <vector>

class eaCActionBlock : public poCPersistence {
  public:
    eaCActionBlock() = default;
    ~eaCActionBlock() override = default;
    eaCActionBlock(const eaCActionBlock&) = delete;
    eaCActionBlock& operator=(const eaCActionBlock&) = delete;

    // Nothing of its own (a subclass writes this part before its fields).
    void serialize(poCArchive& archive, bool loading) override;

    virtual bool isFinished() = 0;
};

class eaCActionQueue {
  public:
    // At most this many blocks wait at once; a further one is refused (deleted, reported).
    static constexpr uint32_t kMaxBlocks = 64;

    eaCActionQueue() = default;
    // Deletes the blocks still held.
    ~eaCActionQueue();
    eaCActionQueue(const eaCActionQueue&) = delete;
    eaCActionQueue& operator=(const eaCActionQueue&) = delete;

    // Takes the block: the queue goes on only once it has finished. Null is ignored.
    void blockActions(eaCActionBlock* block);
    bool isBlocked() const { return !blocks.empty(); }

  private:
    friend class eaCCuewire;

    // Polls the blocks, deleting each finished one; true when none is left.
    bool pollBlocks();
    void deleteBlocks();
    // The archive form: the place (action index, next member slot) and the blocks.
    void serialize(poCArchive& archive, bool loading, uint32_t actionCount);

    std::vector<eaCActionBlock*> blocks;
    // The next action to perform, and the lowest slot of its members still to perform it for
    // (0: not begun).
    uint32_t action = 0;
    uint32_t member = 0;
    // Set while the event's actions run (from its firing until the last action is done).
    bool running = false;
};
