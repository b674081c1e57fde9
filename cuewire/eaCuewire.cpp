// eaCCuewire: reading a level's events through the event model and the host's factories, the
// per-update run of conditions, actions and blocks, and the archive.
#include "eaCuewire.h"

#include "eErrorSink.h"
#include "eaCuewireLibrary.h"
#include "eaGameAction.h"
#include "eaGameCondition.h"
#include "eaLogicKinds.h"
#include "eaLogicTemplate.h"
#include "eaPlayer.h"
#include "eaPlotwright.h"
#include "oxscript.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <algorithm>
#include <cstdio>

namespace {

// The first update opens the level script, finds its event list, lets the event model parse it and
// turns each parsed event into a run-time record pointing at the host's conditions and actions.
// Each update then goes through the events and their owner slots, either polling the blocks of a
// running queue or testing the conditions and starting the actions. Fired flag and queue place are
// kept per event and slot, so one event can stand at different actions for different players. An
// archive carries the read flag, so a system saved after reading does not parse the level again,
// but the host has to bind the player table anew.
poNDynCreate::factory<eaCCuewire> cuewireFactory("eaCCuewire");

// The level script's symbols as the level loader reads them.
constexpr const char* kSymbolFile = "qedt_sym.h";
constexpr const char* kSymbolPrefix = "qeID_";
constexpr int kSymbolVersion = 21;
constexpr int kEventListSymbol = 17;

// The event model's user lists: the game's grammar names none.
unsigned int noUserlistLength(unsigned int) {
    return 0;
}
char* noUserlistItem(unsigned int, unsigned int) {
    return nullptr;
}

// Accepts null because reports also name items that were missing from the list; the placeholder
// gives the %s something to print.
template <class Logic> const char* identOf(Logic* logic) {
    eaCLogicTemplate* type = logic ? logic->getLogicType() : nullptr;
    return type ? type->getIdent().getIdentString() : "????";
}

// Lets the group code ask this condition about alliances. It holds only a reference, so it is made
// on the stack for a single walk.
struct ConditionRelation final : eaPlayerGroup::Relation {
    explicit ConditionRelation(eaCGameCondition& c) : condition(c) {}
    bool isAlly(unsigned a, unsigned b) override { return condition.isAlly(a, b); }
    bool isEnemy(unsigned a, unsigned b) override { return condition.isEnemy(a, b); }
    eaCGameCondition& condition;
};

struct ActionRelation final : eaPlayerGroup::Relation {
    explicit ActionRelation(eaCGameAction& a) : action(a) {}
    bool isAlly(unsigned a, unsigned b) override { return action.isAlly(a, b); }
    bool isEnemy(unsigned a, unsigned b) override { return action.isEnemy(a, b); }
    eaCGameAction& action;
};

// A count read from an archive: at most the limit, else the archive fails.
bool serializeCount(poCArchive& archive, uint32_t& count, uint32_t limit, bool loading,
                    const char* what) {
    if (!archive.serialize(count, loading))
        return false;
    // Checked on loading only, and before the caller sizes a vector by the count.
    if (loading && count > limit) {
        archive.fail("%s: %u entries, at most %u", what, count, limit);
        return false;
    }
    return true;
}

// The references to an event's conditions or actions (the host's, never null), their count
// first; false when the archive failed.
template <class T>
bool serializeItems(poCArchive& archive, std::vector<T*>& items, bool loading, const char* what,
                    const std::string& eventName) {
    uint32_t count = uint32_t(items.size());
    if (!serializeCount(archive, count, eaCCuewire::kMaxItems, loading, what))
        return false;
    if (loading)
        items.assign(count, nullptr);
    for (T*& item : items) {
        archive.serialize(item, loading);
        // A null that follows from an earlier archive failure is not reported as a null item.
        if (loading && !item && !archive.isFailed())
            archive.fail("eaCCuewire: a null %s in event '%s'", what, eventName.c_str());
    }
    return !archive.isFailed();
}

// Borrowed pointer to the name held by the innermost makingEvent of this thread.
thread_local const char* eventMade = nullptr;

void serializeText(poCArchive& archive, std::string& text, bool loading) {
    // Saving hands over the string's own characters. Loading starts from null and receives an
    // array that is copied and then deleted here.
    char* buffer = loading ? nullptr : text.data();
    archive.serialize(buffer, loading);
    if (loading) {
        text = buffer ? buffer : "";
        delete[] buffer;
    }
}

} // namespace

eaCCuewire::eaCCuewire(eaConditionFactory conditionFactory, eaActionFactory actionFactory,
                       const char* levelFileName, eaCPlayer* players, int count)
    : conditionFactory(conditionFactory), actionFactory(actionFactory),
      levelFileName(levelFileName ? levelFileName : "") {
    setPlayerTable(players, count);
}

eaCCuewire::eaCCuewire() {
    poCArchive::poErr.ignoreIf(!dyn, "Default constructor only for use by serialization");
}

eaCCuewire::~eaCCuewire() {
    // The model's own sink goes with it; the system's goes here.
    model.reset();
    // cwErr is shared by the whole library and outlives this object, so a sink left in it would
    // still point at this system's host.
    if (errorSink)
        cwErr.removeSink(errorSink);
    errorSink = nullptr;
}

void eaCCuewire::registerErrorSink(eCError* host) {
    // The old sink comes off first, so a second call does not deliver reports twice and a null
    // host simply detaches.
    if (errorSink)
        cwErr.removeSink(errorSink);
    errorSink = nullptr;
    hostError = host;
    // Before the first update there is no model yet; hostError is kept so that readLevel can
    // register it then.
    if (model)
        model->registerErrorSink(host);
    if (!host)
        return;
    eCErrorSinkCallback* sink = new eCErrorSinkCallback(host);
    if (!cwErr.addSink(sink, true)) {
        delete sink;
        return;
    }
    errorSink = sink;
}

void eaCCuewire::setPlayerTable(eaCPlayer* table, int count) {
    // The limit keeps slot numbers inside each event's slots array, which has entries 0 to 8.
    if (count > kMaxPlayers) {
        cwReport("eaCCuewire::setPlayerTable", __LINE__,
                 "%d player records given, the first %d are used", count, kMaxPlayers);
        count = kMaxPlayers;
    }
    players = table;
    // A null table or a count of zero or less gives no slots, so update steps nothing until a
    // table is bound.
    playerCount = table && count > 0 ? count : 0;
    // Owner masks are derived from the records, so a new table makes the old ones stale.
    for (const std::unique_ptr<Event>& event : events)
        computeOwners(*event);
}

// ---- reading -----------------------------------------------------------------------------

bool eaCCuewire::findEventList(oxCScript& script) {
    // "(" level "(" then symbols, each with its parameter list, until the level's ")".
    if (script.readTokenType() != oxTOKEN_OPEN || script.readTokenType() != oxTOKEN_SYMBOL ||
        script.readTokenType() != oxTOKEN_OPEN) {
        cwReport("eaCCuewire::update", __LINE__, "Level script '%s' is not a level",
                 levelFileName.c_str());
        return false;
    }
    for (;;) {
        const oxTokenType kind = script.readTokenType();
        // The level closed without an event list, which is a valid level and therefore not
        // reported.
        if (kind == oxTOKEN_CLOSE)
            return false;
        if (kind != oxTOKEN_SYMBOL) {
            cwReport("eaCCuewire::update", __LINE__,
                     "Level script '%s' is broken before its event list", levelFileName.c_str());
            return false;
        }
        if (script.readSymbol() == kEventListSymbol)
            return true;
        // Skipping the whole list keeps nested symbols and brackets from being taken for the
        // level's own. With symbols 3 and 17 in the level, the list of 3 is stepped over and the
        // next symbol read is 17.
        if (!script.stepOverParameterList()) {
            cwReport("eaCCuewire::update", __LINE__,
                     "Level script '%s' is broken before its event list", levelFileName.c_str());
            return false;
        }
    }
}

void eaCCuewire::readLevel() {
    // Set before anything can fail, so a missing file or grammar is reported once and not tried
    // again at each update.
    read = true;
    oxCScript script;
    if (!oxCScript::loadSymbols(kSymbolFile, kSymbolPrefix, kSymbolVersion)) {
        cwReport("eaCCuewire::update", __LINE__, "Symbol header \"%s\" could not be loaded",
                 kSymbolFile);
        return;
    }
    if (!script.openRead(levelFileName.c_str(), false)) {
        cwReport("eaCCuewire::update", __LINE__, "Level script '%s' not found",
                 levelFileName.c_str());
        return;
    }
    if (!findEventList(script))
        return;
    model = std::make_unique<eaCPlotwright>();
    // Registered before init and load, so that what the model reports while reading reaches the
    // host.
    if (hostError)
        model->registerErrorSink(hostError);
    // A true result means failure here, and likewise for load below.
    if (model->init(kGrammarFile, noUserlistLength, noUserlistItem)) {
        cwReport("eaCCuewire::update", __LINE__,
                 "Grammar \"%s\" could not be read: the events of '%s' are not run", kGrammarFile,
                 levelFileName.c_str());
        return;
    }
    if (model->load(&script))
        cwReport("eaCCuewire::update", __LINE__,
                 "Event list of '%s' is broken after %u events; those are run",
                 levelFileName.c_str(), model->eventList.getNumItems());
    // Runs after a failed load too, since the events parsed before the fault are kept.
    takeEvents();
}

const char* eaCCuewire::eventBeingMade() {
    return eventMade;
}

// The name is not copied, so it must outlive this object. Saving the previous one lets such scopes
// nest.
eaCCuewire::makingEvent::makingEvent(const char* name) : previous(eventMade) {
    eventMade = name;
}

eaCCuewire::makingEvent::~makingEvent() {
    eventMade = previous;
}

void eaCCuewire::takeEvents() {
    eaCEventList& list = model->eventList;
    const unsigned int count = list.getNumItems();
    for (unsigned int i = 0; i < count; ++i) {
        eaCEvent* source = list.getItem(i);
        if (!source)
            continue;
        auto event = std::make_unique<Event>();
        char fallback[32];
        // Numbered by place in the list, so skipped null entries still count: index 2 gives "#3".
        std::snprintf(fallback, sizeof fallback, "#%u", i + 1);
        event->name = source->getName() ? source->getName() : fallback;
        event->ored = source->isLogicalOrConditions();
        event->oneShot = source->isOneShot();
        // Stays valid when the event is moved into the list below, because only the owning pointer
        // moves and not the string.
        const char* name = event->name.c_str();
        // Lives to the end of this pass, so both factory loops run with the event named.
        const makingEvent making(name);

        eaCList<eaCOwner>* owners = source->getOwners();
        for (unsigned int o = 0; owners && o < owners->getNumItems(); ++o) {
            dCString* text = owners->getItem(o) ? owners->getItem(o)->getValue(0) : nullptr;
            eaPlayerGroup group(text ? text->get() : "");
            if (!group.isAbsolute())
                cwReport("eaCCuewire::update", __LINE__,
                         "Owner '%s' of event '%s' names no player by itself", group.getText(),
                         name);
            // A group that is not absolute is kept and archived, but computeOwners gives it no
            // owner bits.
            event->ownerGroups.push_back(std::move(group));
        }

        eaCList<eaCCondition>* conditions = source->getConditions();
        for (unsigned int c = 0; conditions && c < conditions->getNumItems(); ++c) {
            eaCCondition* item = conditions->getItem(c);
            eaCGameCondition* made = conditionFactory && item ? conditionFactory(item) : nullptr;
            if (!made) {
                cwReport("eaCCuewire::update", __LINE__,
                         "Unknown condition '%s' in event '%s': the event never fires",
                         identOf(item), name);
                // Without this flag a dropped condition would loosen the event: "A and B" would
                // fire on A alone, and an event that lost its only condition would fire at the
                // first update.
                event->broken = true;
                continue;
            }
            // Only reported; the condition stays in the event and is tested like the others.
            if (made->getGroup().getKind() == eaPlayerGroup::UNKNOWN)
                cwReport("eaCCuewire::update", __LINE__,
                         "Unknown player group '%s' of condition '%s' in event '%s'",
                         made->getGroupText(), identOf(item), name);
            event->conditions.push_back(made);
        }

        eaCList<eaCAction>* actions = source->getActions();
        for (unsigned int a = 0; actions && a < actions->getNumItems(); ++a) {
            eaCAction* item = actions->getItem(a);
            eaCGameAction* made = actionFactory && item ? actionFactory(item) : nullptr;
            if (!made) {
                cwReport("eaCCuewire::update", __LINE__,
                         "Unknown action '%s' in event '%s' is skipped", identOf(item), name);
                // The remaining actions keep their order, so the queue's index counts only the
                // actions that were made.
                continue;
            }
            if (made->getGroup().getKind() == eaPlayerGroup::UNKNOWN)
                cwReport("eaCCuewire::update", __LINE__,
                         "Unknown player group '%s' of action '%s' in event '%s'",
                         made->getGroupText(), identOf(item), name);
            event->actions.push_back(made);
        }
        computeOwners(*event);
        events.push_back(std::move(event));
    }
}

// Rebuilds the mask from zero, one bit per slot number: owners in slots 1 and 3 give 2 + 8 = 10.
// Relative groups are left out because there is no current player or relation to resolve them with
// here.
void eaCCuewire::computeOwners(Event& event) const {
    event.owners = 0;
    for (const eaPlayerGroup& group : event.ownerGroups) {
        if (group.isAbsolute())
            event.owners |= group.members(players, playerCount, 0, nullptr);
    }
}

// ---- running -----------------------------------------------------------------------------

void eaCCuewire::update() {
    // Taken before readLevel sets the flag. Events without conditions depend on it, so they do not
    // fire again in a system restored after reading.
    const bool firstUpdate = !read;
    if (firstUpdate)
        readLevel();
    for (const std::unique_ptr<Event>& event : events) {
        for (unsigned slot = 1; slot <= unsigned(playerCount); ++slot)
            if (event->owners & (1u << slot))
                step(*event, slot, firstUpdate);
    }
}

void eaCCuewire::step(Event& event, unsigned slot, bool firstUpdate) {
    SlotState& state = event.slots[slot];
    // A running queue is only continued, never restarted, and its conditions are not tested
    // meanwhile. Even when the actions finish in this call, the conditions are next tested at the
    // following update.
    if (state.queue.running) {
        if (state.queue.pollBlocks())
            runActions(event, slot);
        return;
    }
    // The fired flag is per slot, so a one-shot event that fired for slot 1 can still fire for
    // slot 2.
    if (event.broken || (event.oneShot && state.fired))
        return;
    if (!conditionsHold(event, slot, firstUpdate))
        return;
    // State is set up before the actions run, since runActions may finish at once and clear the
    // running flag itself.
    state.fired = true;
    state.queue.running = true;
    state.queue.action = 0;
    state.queue.member = 0;
    runActions(event, slot);
}

// Stops as soon as the result is certain, so later conditions may not be tested in a given update.
// For results false, true an or-ed event tests both and holds, while any other stops at the first
// and fails.
bool eaCCuewire::conditionsHold(Event& event, unsigned slot, bool firstUpdate) {
    if (event.conditions.empty())
        return firstUpdate;
    for (eaCGameCondition* condition : event.conditions) {
        const bool held = holds(*condition, slot);
        if (event.ored && held)
            return true;
        if (!event.ored && !held)
            return false;
    }
    // Reaching the end means that no condition failed, which is enough when all are needed, or
    // that none passed, which is not enough when they are or-ed.
    return !event.ored;
}

bool eaCCuewire::holds(eaCGameCondition& condition, unsigned current) {
    // Set before testing, because the host's test can ask the condition for its system and current
    // player.
    condition.currentSystem = this;
    condition.currentPlayer = current;
    // No group walk happens here, so the slot is checked for being active before the test.
    if (condition.group.getKind() == eaPlayerGroup::NONE)
        return eaIsActiveSlot(players, playerCount, current) && condition.test(current);
    return walkGroup(condition, current);
}

// Expects the caller to have set the condition's context, as holds and testGroup do. Members are
// worked out once before the first test; an empty group yields false.
bool eaCCuewire::walkGroup(eaCGameCondition& condition, unsigned current) {
    ConditionRelation relation(condition);
    const uint32_t members = condition.group.members(players, playerCount, current, &relation);
    for (unsigned slot = 1; slot <= unsigned(playerCount); ++slot)
        if ((members & (1u << slot)) && condition.test(slot))
            return true;
    return false;
}

// Starts or resumes the actions at the place stored in the queue. Everything needed to go on is in
// queue.action and queue.member, which is why a block can be waited on over many updates and
// through an archive.
void eaCCuewire::runActions(Event& event, unsigned slot) {
    eaCActionQueue& queue = event.slots[slot].queue;
    while (queue.action < event.actions.size()) {
        eaCGameAction& action = *event.actions[queue.action];
        ActionRelation relation(action);
        // Worked out again on each resume, so a group may have changed while its action was
        // blocked.
        const uint32_t members = action.getGroup().members(players, playerCount, slot, &relation);
        // A stored member of 0 means that the action has not begun, so the walk starts at slot 1.
        for (unsigned member = std::max(queue.member, 1u); member <= unsigned(playerCount);
             ++member) {
            if (!(members & (1u << member)))
                continue;
            // Stored before performing, so that a resume does not repeat this member. With members
            // 2 and 5, a block at 2 leaves 3 stored and the resume goes on with 5; a block at 5
            // leaves 6, finds nobody and moves to the next action.
            queue.member = member + 1;
            action.perform(&queue, member);
            // Leaves running set, so that step polls the blocks from the next update.
            if (queue.isBlocked())
                return;
        }
        ++queue.action;
        // The next action must begin with its own first member and not where this one ended.
        queue.member = 0;
    }
    // Idle again: a resettable event may now fire anew, while a one-shot is held back by its fired
    // flag, which stays set.
    queue.running = false;
    queue.action = 0;
    queue.member = 0;
}

eaCCuewire::RunState eaCCuewire::getRunState(int event, unsigned slot) const {
    RunState state;
    // Bounded by the slot limit and not by the bound table, so the state of a slot without a
    // record can be read too.
    if (event < 0 || event >= getNumEvents() || slot < 1 || slot > unsigned(kMaxPlayers))
        return state;
    const SlotState& s = events[size_t(event)]->slots[slot];
    state.fired = s.fired;
    state.running = s.queue.running;
    state.action = s.queue.action;
    state.blocks = uint32_t(s.queue.blocks.size());
    return state;
}

// The pointer belongs to the event, so it must not be kept once an archive is loaded over this
// system.
const char* eaCCuewire::getEventName(int event) const {
    return event >= 0 && event < getNumEvents() ? events[size_t(event)]->name.c_str() : "";
}

// ---- archive -----------------------------------------------------------------------------

void eaCCuewire::serialize(poCArchive& archive, bool loading) {
    // Comes first because it decides whether the factories and level name follow in the archive.
    archive.serialize(read, loading);
    if (!read) {
        // Not yet read: what reading needs. The host makes its factories known to the archive.
        archive.serialize(conditionFactory, loading);
        archive.serialize(actionFactory, loading);
        serializeText(archive, levelFileName, loading);
    }
    uint32_t count = uint32_t(events.size());
    if (!serializeCount(archive, count, kMaxEvents, loading, "eaCCuewire events"))
        return;
    if (loading) {
        if (!archive.checkCount(count, 16, "eaCCuewire events"))
            return;
        events.clear();
        for (uint32_t i = 0; i < count && !archive.isFailed(); ++i) {
            events.push_back(std::make_unique<Event>());
            serializeEvent(archive, true, *events.back());
        }
        if (archive.isFailed()) {
            // Nothing of a failed read is run: the items it referred to may be gone.
            events.clear();
            return;
        }
        // Masks are not archived. They are rebuilt from the table bound now, and again when
        // setPlayerTable is called later.
        for (const std::unique_ptr<Event>& event : events)
            computeOwners(*event);
        return;
    }
    for (const std::unique_ptr<Event>& event : events)
        serializeEvent(archive, false, *event);
}

void eaCCuewire::serializeEvent(poCArchive& archive, bool loading, Event& event) {
    serializeText(archive, event.name, loading);
    archive.serialize(event.ored, loading);
    archive.serialize(event.oneShot, loading);
    // Needed in the archive because the dropped condition is not in the list; without it the
    // restored event could fire on the conditions that remain.
    archive.serialize(event.broken, loading);

    uint32_t owners = uint32_t(event.ownerGroups.size());
    if (!serializeCount(archive, owners, kMaxItems, loading, "eaCCuewire owners"))
        return;
    // Sized first, so that the loop below reads straight into the groups.
    if (loading)
        event.ownerGroups.assign(owners, eaPlayerGroup());
    for (eaPlayerGroup& group : event.ownerGroups)
        group.serialize(archive, loading);

    if (!serializeItems(archive, event.conditions, loading, "condition", event.name) ||
        !serializeItems(archive, event.actions, loading, "action", event.name))
        return;
    // The queues are given this count, so the action list has to be restored before the slots.
    const uint32_t actions = uint32_t(event.actions.size());

    // Covers all 8 slots whatever the player count, so the archive's layout does not depend on the
    // table bound at the time.
    for (unsigned slot = 1; slot <= unsigned(kMaxPlayers); ++slot) {
        SlotState& state = event.slots[slot];
        archive.serialize(state.fired, loading);
        state.queue.serialize(archive, loading, actions);
    }
}
