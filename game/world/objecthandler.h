// jxCObjectHandler: the one list of all live game objects (made at start-up, emptied at the end
// of every game): the per-frame pass that prepares, updates and deletes them and settles each
// player's work budget, the removal of a resigned player's objects, the tuning refresh, and the
// list's archive form. Beside it the world's per-game services the game root calls.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class game_object;
class player;

class jxCObjectHandler : public poCPersistence {
  public:
    // One entry of the circular list; the sentinel's object is null.
    struct entry {
        entry* next = nullptr;
        entry* previous = nullptr;
        game_object* object = nullptr;
    };

    jxCObjectHandler();
    // Empties the selection, then deletes every object with its model freed, not pooled.
    ~jxCObjectHandler() override;
    jxCObjectHandler(const jxCObjectHandler&) = delete;
    jxCObjectHandler& operator=(const jxCObjectHandler&) = delete;

    // Once per archive: the count and the objects in list order. Loading appends what it reads.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // Insert right after the sentinel / right before it.
    void addFirst(game_object* object);
    void addLast(game_object* object);
    // The frame pass.
    void update();
    // False when the object was found, unlinked and deleted; true when it is not in the list.
    bool deleteObject(const game_object* object);
    // Empties the selection and deletes every object, freeing the models (end of a game).
    void deleteAll();
    // A resigned player's flags go to the neutral player, its command objects are killed.
    void removePlayerObjects(player* leaver);
    // After the tuning values changed: maximum health, health, ammunition, aggression, turrets.
    void applyTuning();
    // Hides the viewer's enemies' objects and the neutral ones (but bridges and type 51);
    // commandOnly bit 0: only command objects.
    void hideForeignObjects(player* viewer, int commandOnly);
    // The next occupied player slot after the cursor (start it at 255); null past the last.
    static player* nextActivePlayer(uint8_t& cursor);

    // The walk: the first entry (the sentinel when empty) and the sentinel.
    entry* first() { return sentinel.next; }
    entry* end() { return &sentinel; }
    int32_t getCount() const { return count; }

    // What the loading bar advances by for every quarter of the loaded objects.
    static constexpr float kLoadingStep = 0.05f;

  private:
    void unlink(entry* e);
    // For a walk over the list at the entry after the current one (not the sentinel): asks for
    // the entry three steps ahead and the object two steps ahead (hints only: what they point
    // to is not read). The entries read to find them were asked for a step earlier.
    void hintListAhead(const entry* next) const {
        if (const entry* after = next->next; after != &sentinel) {
            __builtin_prefetch(after->next);
            __builtin_prefetch(after->object);
        }
    }
    // Unlinks every entry and deletes its object with its model freed.
    void deleteEverything();
    void updatePlainObjects();
    void updateCommandObjects();
    void settleWorkBudgets();
    void tidySelection();

    entry sentinel;
    int32_t count = 0;
};

extern jxCObjectHandler* theObjectHandler;

// Clears the object-handle table and its owners (game start).
void resetObjectHandles();
// Stops the route worker (end of a game).
void stopRouteWorker();
