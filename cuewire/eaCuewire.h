// eaCCuewire: the run-time event system. It reads a level's events and runs them: once per
// update it tests each event's conditions for each of its owner players and performs its
// actions. The host supplies every condition and action through two factories, and the player
// table whose records describe the player slots (record i: slot i + 1).
//
// Reading. At the first update (after registerErrorSink, so that reports reach the host) the
// system opens the level script, with the editor's symbol header "qedt_sym.h" (prefix "qeID_")
// loaded, and looks through its level block for the event list (symbol 17). A level without one
// reads nothing more; otherwise the grammar "jx.grm" (searched also in "..\grammar") is read
// into the event model, then the event list. The factories are called once per item, event by
// event in file order (conditions, then actions), the event being made named meanwhile (see
// eventBeingMade). An ident a factory does not know (null) is reported with its event: a
// condition so dropped means the event never fires, an action so dropped is skipped. A missing
// grammar or a broken list is reported; the events read before the fault stay.
//
// Rules of running:
// - An event's owners each name a player group by their first value (see eaPlayerGroup.h; only
//   the words that need no current player count here). The event runs for each owner player,
//   in slot order, that player being the current player; an event without owners never runs.
// - A condition with a group holds when one of its members passes (the first ends the walk);
//   without a group it is tested for the current player. Allies and enemies come from the
//   asking condition's or action's isAlly and isEnemy, so they follow the host's live teams.
// - An event needs all its conditions, or any one when they are or-ed; an event without
//   conditions holds at the first update only. A one-shot event fires once per owner player; a
//   resettable one whenever its conditions hold and its queue (per event and player) is idle.
// - The actions of a firing run in order, each for its group's members in slot order (or for the
//   current player), until one hands the queue a block. The block is polled from the next
//   update, deleted once finished, and then the actions go on where they stopped. A block holds
//   only its own event and player; one that never finishes never releases them.
// - Only active slots are tested and performed for.
//
// The archive holds per event its name, flags, owner groups and references to its listed
// conditions and actions (the host owns those and writes them too), and per player slot its
// fired state, queue place and blocks (owned by the queue). The event model is not part of it.
#pragma once

#include "eaActionQueue.h"
#include "eaPlayerGroup.h"
#include "poPersistence.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class eCError;
class eCErrorSinkCallback;
class eaCAction;
class eaCCondition;
class eaCGameAction;
class eaCGameCondition;
class eaCPlayer;
class eaCPlotwright;
class oxCScript;

using eaConditionFactory = eaCGameCondition* (*)(eaCCondition* condition);
using eaActionFactory = eaCGameAction* (*)(eaCAction* action);

class eaCCuewire : public poCPersistence {
  public:
    // Player slots the system runs events for (record count given at most this).
    static constexpr int kMaxPlayers = 8;
    // The event model's limits, which an archive is checked against.
    static constexpr uint32_t kMaxEvents = 255;
    static constexpr uint32_t kMaxItems = 255;
    static constexpr const char* kGrammarFile = "jx.grm";

    // Nothing is read until the first update. The level file name is copied; the table stays
    // the host's.
    eaCCuewire(eaConditionFactory conditionFactory, eaActionFactory actionFactory,
               const char* levelFileName, eaCPlayer* players, int count);
    // For archives only: reported when used outside a factory.
    eaCCuewire();
    ~eaCCuewire() override;
    eaCCuewire(const eaCCuewire&) = delete;
    eaCCuewire& operator=(const eaCCuewire&) = delete;

    // Passes every later report of the system (and of its event model) on to the host's error
    // object, until this object is destroyed; a second call replaces the first.
    void registerErrorSink(eCError* host);
    // One step of every event (see above); the first reads the level.
    void update();
    // Binds the system to (restored) records.
    void setPlayerTable(eaCPlayer* players, int count);

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // What was read: the number of events kept, and whether the level was read.
    int getNumEvents() const { return int(events.size()); }
    bool isRead() const { return read; }

    // Where an event's actions stand for one player slot: whether the event fired for it,
    // whether its actions are under way, the index of the next action to perform and the
    // blocks the actions wait on.
    struct RunState {
        bool fired = false;
        bool running = false;
        uint32_t action = 0;
        uint32_t blocks = 0;
    };
    // Of an event (0.. in reading order) for a slot 1..8; all clear outside them.
    RunState getRunState(int event, unsigned slot) const;
    // An event's name; empty outside.
    const char* getEventName(int event) const;

    // The event whose conditions and actions the factories are being asked for, so that their
    // reports can name it: its name, or "#N" (N its place in the list, from 1) when it has none.
    // Null while no event is being made.
    static const char* eventBeingMade();
    // Makes the name the event being made for its lifetime (the previous one comes back after).
    class makingEvent {
      public:
        explicit makingEvent(const char* name);
        ~makingEvent();
        makingEvent(const makingEvent&) = delete;
        makingEvent& operator=(const makingEvent&) = delete;

      private:
        const char* previous;
    };

  private:
    friend class eaCGameCondition;

    struct SlotState {
        bool fired = false;
        eaCActionQueue queue;
    };
    struct Event {
        std::string name;
        bool ored = false;
        bool oneShot = true;
        // A condition was dropped: the event never fires.
        bool broken = false;
        std::vector<eaPlayerGroup> ownerGroups;
        std::vector<eaCGameCondition*> conditions;
        std::vector<eaCGameAction*> actions;
        // Indexed by slot (0 unused).
        std::array<SlotState, kMaxPlayers + 1> slots;
        // The owner players' slots as bits, from the records.
        uint32_t owners = 0;
    };

    void readLevel();
    // Leaves the script just after the event-list symbol; false when there is none.
    bool findEventList(oxCScript& script);
    void takeEvents();
    void computeOwners(Event& event) const;
    void step(Event& event, unsigned slot, bool firstUpdate);
    bool conditionsHold(Event& event, unsigned slot, bool firstUpdate);
    bool holds(eaCGameCondition& condition, unsigned current);
    // The condition's group walk for the current player (its context set).
    bool walkGroup(eaCGameCondition& condition, unsigned current);
    void runActions(Event& event, unsigned slot);
    void serializeEvent(poCArchive& archive, bool loading, Event& event);

    eaConditionFactory conditionFactory = nullptr;
    eaActionFactory actionFactory = nullptr;
    std::string levelFileName;
    eaCPlayer* players = nullptr;
    int playerCount = 0;
    bool read = false;
    std::unique_ptr<eaCPlotwright> model;
    std::vector<std::unique_ptr<Event>> events;
    eCError* hostError = nullptr;
    eCErrorSinkCallback* errorSink = nullptr;
};
