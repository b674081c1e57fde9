// eaCActionQueue: taking, polling and archiving blocks; eaCActionBlock's empty record.
#include "eaActionQueue.h"

#include "eaCuewireLibrary.h"
#include "poArchive.h"

void eaCActionBlock::serialize(poCArchive&, bool) {}

eaCActionQueue::~eaCActionQueue() {
    deleteBlocks();
}

void eaCActionQueue::blockActions(eaCActionBlock* block) {
    if (!block)
        return;
    // Tested before adding: with 64 blocks held, the 65th is dropped.
    if (blocks.size() >= kMaxBlocks) {
        cwReport("eaCActionQueue::blockActions", __LINE__,
                 "More than %u blocks on one queue: the block is dropped", kMaxBlocks);
        // Ownership passed with the call, so a refused block is deleted here and the caller must
        // not use it afterwards.
        delete block;
        return;
    }
    blocks.push_back(block);
}

bool eaCActionQueue::pollBlocks() {
    // Compacts in place, keeping order: with A, B, C held and B finished, C moves to index 1 and
    // `kept` ends at 2. The write index never passes the read position.
    size_t kept = 0;
    for (eaCActionBlock* block : blocks) {
        if (block->isFinished())
            delete block;
        else
            blocks[kept++] = block;
    }
    // Cuts off the leftover tail, whose pointers are either deleted or already moved forward.
    blocks.resize(kept);
    return blocks.empty();
}

void eaCActionQueue::deleteBlocks() {
    for (eaCActionBlock* block : blocks)
        delete block;
    blocks.clear();
}

void eaCActionQueue::serialize(poCArchive& archive, bool loading, uint32_t actionCount) {
    archive.serialize(running, loading);
    archive.serialize(action, loading);
    archive.serialize(member, loading);
    // When loading, this value is overwritten by the archived count.
    uint32_t count = uint32_t(blocks.size());
    archive.serialize(count, loading);
    if (!loading) {
        for (eaCActionBlock* block : blocks)
            archive.serialize(block, false);
        return;
    }
    if (archive.isFailed())
        return;
    // Between updates a queue that runs waits at one of its event's actions for at least one
    // block (at most 8 players: slot 9 is past the last); an idle one holds nothing.
    if (count > kMaxBlocks || member > 9 ||
        (running ? action >= actionCount || count == 0 : action || member || count)) {
        // Reached, for example, when a running queue of 3 actions gives action 3. The blocks held
        // so far are still untouched.
        archive.fail("eaCActionQueue: place %u/%u of %u actions with %u blocks", action, member,
                     actionCount, count);
        return;
    }
    deleteBlocks();
    for (uint32_t i = 0; i < count && !archive.isFailed(); ++i) {
        eaCActionBlock* block = nullptr;
        archive.serialize(block, true);
        if (!block) {
            archive.fail("eaCActionQueue: a null block");
            return;
        }
        if (!archive.claim(block))
            return;
        // Added only once claimed, from when on this queue deletes it.
        blocks.push_back(block);
    }
}
