// The bolt-on manager framework: the managers' base, their list per computer player (adding,
// finding, running on their timers, removing, saving) and the AI's frame counters.
#include "ai/aimanagers.h"

#include "shell/trace.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "oxlockstep.h"

// Keeps managers in a singly linked list and runs those whose timers have ticked. Registrations
// fill a table of makers by type id; addBoltOn makes a manager from it and links it at the end,
// and process walks the list from the front. A manager may add or remove managers while it runs,
// so process, remove and append share the walk's place, and removed managers are deleted only
// after the walk. Loading checks a complete new list before it replaces the old one.
int32_t aiFrameCounter = 0;
int32_t aiFrameCompanion = 0;

namespace {

poNDynCreate::factory<aiBoltOnManagerManager> managerManagerFactory("aiBoltOnManagerManager");

constexpr int32_t kHighestType = aiBoltOnManager::kSkirmish;

// The classes by type id, filled by the managers' own registrations before the main function.
aiBoltOnManagerManager::maker* makers() {
    // A static inside the function is ready at its first use, so registrations in other source
    // files may run in any order before main.
    static aiBoltOnManagerManager::maker table[kHighestType + 1] = {};
    return table;
}

} // namespace

// ---- aiBoltOnManager ------------------------------------------------------------------------

bool aiBoltOnManager::isKnownType(int32_t type) {
    // Registration, makerOf and replaceMaker index the table once this returns true, so an id
    // listed here must lie between 0 and kHighestType.
    switch (type) {
    case kBuilding:
    case kTerritoryDefence:
    case kTerritoryDefenceSpawner:
    case kTerritoryAttack:
    case kTerritoryStartup:
    case kObjTypeAttack:
    case kTerritoryRaid:
    case kUpgrade:
    case kUpgradeToLevel:
    case kRecon:
    case kTransport:
    case kSkirmish:
        return true;
    default:
        return false;
    }
}

aiBoltOnManager::aiBoltOnManager() {
    poCArchive::poErr.ignoreIf(!dyn, "Default constructor only for use by serialization");
}

aiBoltOnManager::aiBoltOnManager(aiBoltOnManagerManager* owner, int32_t typeId)
    : owner(owner), typeId(typeId) {}

void aiBoltOnManager::setParameter(int32_t, int32_t) {}

void aiBoltOnManager::suspend() {
    trace("aiBoltOnManager::suspend() - %s suspended", getName());
    suspended = true;
}

int32_t aiBoltOnManager::periodFromSeconds(int32_t seconds) {
    // Zero and negative periods become one second. Above 2147483 seconds the product would
    // overflow 32 bits, so 2147484 gives 2147483000 ms.
    if (seconds <= 0)
        return 1000;
    return seconds > INT32_MAX / 1000 ? INT32_MAX / 1000 * 1000 : seconds * 1000;
}

int32_t aiBoltOnManager::secondsToMs(int32_t seconds) {
    // Unlike periodFromSeconds this keeps zero and negative values: -5 gives -5000. Both ends are
    // clamped to whole seconds, at most 2147483000 ms either way.
    if (seconds > INT32_MAX / 1000)
        return INT32_MAX / 1000 * 1000;
    if (seconds < INT32_MIN / 1000)
        return INT32_MIN / 1000 * 1000;
    return seconds * 1000;
}

void aiBoltOnManager::startTimer(int32_t ms) {
    timer.start(ms);
}

void aiBoltOnManager::serialize(poCArchive& archive, bool loading) {
    // Reading and writing share this one sequence, so a change of order or size changes the stored
    // format. The owner and the run count are not stored; append sets the owner again after
    // loading.
    archive.serialize(&typeId, sizeof typeId, 1, loading);
    archive.serialize(timer, loading);
    archive.serialize(&period, sizeof period, 1, loading);
    archive.serialize(suspended, loading);
    archive.serialize(key, loading);
    archive.serialize(next, loading);
    if (loading && !archive.isFailed() && !isKnownType(typeId))
        archive.fail("aiBoltOnManager: type id %d is none of the managers'", int(typeId));
}

// ---- the registrations ----------------------------------------------------------------------

aiBoltOnManagerManager::registration::registration(int32_t type, maker make) {
    // A second class for one id, or an id addBoltOn does not know, is a fault of the build.
    if (!aiBoltOnManager::isKnownType(type) || !make || makers()[type]) {
        std::fprintf(stderr, "aiBoltOnManagerManager: a manager class for type id %d is refused\n",
                     int(type));
        std::abort();
    }
    makers()[type] = make;
}

aiBoltOnManagerManager::maker aiBoltOnManagerManager::makerOf(int32_t type) {
    return aiBoltOnManager::isKnownType(type) ? makers()[type] : nullptr;
}

aiBoltOnManagerManager::maker aiBoltOnManagerManager::replaceMaker(int32_t type, maker make) {
    if (!aiBoltOnManager::isKnownType(type))
        return nullptr;
    // The former maker is returned so that the caller can put it back with a second call. A null
    // maker empties the slot, and addBoltOn then returns null for that type.
    const maker replaced = makers()[type];
    makers()[type] = make;
    return replaced;
}

// ---- aiBoltOnManagerManager -------------------------------------------------------------------

aiBoltOnManagerManager::aiBoltOnManagerManager() = default;

aiBoltOnManagerManager::~aiBoltOnManagerManager() {
    if (dyn)
        return;
    deleteAll();
}

void aiBoltOnManagerManager::deleteAll() {
    while (head) {
        aiBoltOnManager* m = head;
        // The head moves on before the delete, because the link to the next manager goes with the
        // deleted one.
        head = m->next;
        delete m;
    }
    for (aiBoltOnManager* m : removedDuringWalk)
        delete m;
    removedDuringWalk.clear();
}

int32_t aiBoltOnManagerManager::count() const {
    int32_t n = 0;
    for (const aiBoltOnManager* m = head; m; m = m->next)
        ++n;
    return n;
}

void aiBoltOnManagerManager::append(aiBoltOnManager* m) {
    m->next = nullptr;
    m->owner = this;
    // Walking the links rather than the managers lets an empty list need no case of its own.
    // Adding at the end makes managers run in the order they were added.
    aiBoltOnManager** end = &head;
    while (*end)
        end = &(*end)->next;
    *end = m;
    // The running manager removed itself as the last one: the walk goes on with the new one.
    if (walkCurrent && walkCurrentRemoved && !walkResume)
        walkResume = m;
}

void aiBoltOnManagerManager::remove(aiBoltOnManager* m) {
    // A manager that is not in the list is left alone, so a second removal during the same walk
    // does nothing.
    for (aiBoltOnManager** at = &head; *at; at = &(*at)->next) {
        if (*at != m)
            continue;
        *at = m->next;
        if (!walkCurrent) {
            delete m;
            return;
        }
        // During the walk: the walk must neither run it nor lose its place.
        if (m == walkCurrent) {
            walkCurrentRemoved = true;
            // With A, B and C in the list, A running and removing itself sets the resume point to
            // B; if A then removes B as well, the branch below moves it on to C. Without that the
            // walk would run a removed manager.
            walkResume = m->next;
        } else if (walkCurrentRemoved && m == walkResume) {
            walkResume = m->next;
        }
        // The delete waits for the end of process, since the manager may be the one whose code is
        // running now.
        removedDuringWalk.push_back(m);
        return;
    }
}

aiBoltOnManager* aiBoltOnManagerManager::addBoltOn(int32_t type, int32_t periodSeconds,
                                                   int32_t key) {
    maker make = type >= 0 && type <= kHighestType ? makers()[type] : nullptr;
    aiBoltOnManager* m = make ? make(this) : nullptr;
    if (!m)
        return nullptr;
    append(m);
    trace("aiBoltOnManagerManager::addBoltOn - Started script %s", m->getName());
    // The period is kept as given even where the timer's is corrected: -3 stays -3 here while the
    // timer gets 1000 ms. Zero leaves the timer to the manager's own restartTimer, which runs
    // before the key below is set.
    m->period = periodSeconds;
    if (periodSeconds != 0)
        m->timer.start(aiBoltOnManager::periodFromSeconds(periodSeconds));
    else
        m->restartTimer();
    m->key = key;
    return m;
}

std::string aiBoltOnManagerManager::describe() const {
    // Each manager adds its type id, its runs and an s if suspended: type 3 suspended after five
    // runs gives "3/5s ".
    std::string out;
    for (const aiBoltOnManager* m = head; m; m = m->next)
        out +=
            std::to_string(m->typeId) + "/" + std::to_string(m->runs) + (m->suspended ? "s " : " ");
    return out;
}

aiBoltOnManager* aiBoltOnManagerManager::find(int32_t type, int32_t key) const {
    for (aiBoltOnManager* m = head; m; m = m->next)
        if (m->typeId == type && m->key == key)
            return m;
    return nullptr;
}

aiBoltOnManager* aiBoltOnManagerManager::findByTerritory(int32_t type, territory* where) const {
    for (aiBoltOnManager* m = head; m; m = m->next)
        if (m->typeId == type && m->getTerritory() == where)
            return m;
    return nullptr;
}

void aiBoltOnManagerManager::process(player* p) {
    // A manager's run never starts another walk.
    if (walkCurrent)
        return;
    aiBoltOnManager* m = head;
    while (m) {
        // A suspended manager stays in the list, but its timer is not asked.
        if (m->suspended || !m->timer.hasTicked()) {
            m = m->next;
            continue;
        }
        // These three must be set before the run, because remove and append read them to tell
        // whether a walk is under way and where it goes on.
        walkCurrent = m;
        walkCurrentRemoved = false;
        walkResume = nullptr;
        ++m->runs;
        m->process(p);
        // Read after the run: a manager may add managers (reached in this walk) or remove any.
        aiBoltOnManager* following = walkCurrentRemoved ? walkResume : m->next;
        walkCurrent = nullptr;
        m = following;
    }
    walkCurrentRemoved = false;
    walkResume = nullptr;
    // Nothing in the walk refers to these managers any more, and they were unlinked when they were
    // removed.
    for (aiBoltOnManager* gone : removedDuringWalk)
        delete gone;
    removedDuringWalk.clear();
}

bool aiBoltOnManagerManager::removeBoltOn(int32_t type) {
    for (aiBoltOnManager* m = head; m; m = m->next)
        if (m->typeId == type) {
            // Outside a walk this deletes the manager, so the loop must end here and not read its
            // next link. One call takes one manager; removeTerritoryManagers repeats it until none
            // of the type is left.
            remove(m);
            return true;
        }
    return false;
}

void aiBoltOnManagerManager::removeTerritoryManagers() {
    for (int32_t type : {aiBoltOnManager::kTerritoryAttack, aiBoltOnManager::kTerritoryStartup,
                         aiBoltOnManager::kTerritoryRaid, aiBoltOnManager::kTerritoryDefence,
                         aiBoltOnManager::kTerritoryDefenceSpawner})
        while (removeBoltOn(type)) {
        }
}

void aiBoltOnManagerManager::removeScript(int32_t type, int32_t key) {
    aiBoltOnManager* m = head;
    while (m) {
        // Read before the removal, which may delete the manager at once. Every match goes, whereas
        // removeByTypeAndKey takes just the first.
        aiBoltOnManager* following = m->next;
        if (m->typeId == type && m->key == key)
            remove(m);
        m = following;
    }
}

bool aiBoltOnManagerManager::removeByTypeAndKey(int32_t type, int32_t key) {
    aiBoltOnManager* m = find(type, key);
    if (m)
        remove(m);
    return m != nullptr;
}

void aiBoltOnManagerManager::setParameter(int32_t type, int32_t index, int32_t value) {
    // Only a manager with key 0 is reached; without one the value is dropped.
    if (aiBoltOnManager* m = find(type, 0))
        m->setParameter(index, value);
}

void aiBoltOnManagerManager::serialize(poCArchive& archive, bool loading) {
    int32_t n = loading ? 0 : count();
    archive.serialize(n, loading);
    if (!loading) {
        for (aiBoltOnManager* m = head; m; m = m->next)
            archive.serialize(m, loading);
        return;
    }
    if (archive.isFailed())
        return;
    // The sign is tested first, since -1 would turn into a huge unsigned count.
    if (n < 0 || !archive.checkCount(uint64_t(n), 1, "aiBoltOnManagerManager: managers")) {
        archive.fail("aiBoltOnManagerManager: %d managers", int(n));
        return;
    }
    // The managers are gathered aside, so the present list stays untouched until every check has
    // passed.
    std::vector<aiBoltOnManager*> read;
    for (int32_t i = 0; i < n && !archive.isFailed(); ++i) {
        aiBoltOnManager* m = nullptr;
        archive.serialize(m, loading);
        read.push_back(m);
    }
    if (archive.isFailed())
        return;
    // The list is the managers' own chain, each manager once and nobody else's.
    std::set<const aiBoltOnManager*> seen;
    for (size_t i = 0; i < read.size(); ++i) {
        aiBoltOnManager* m = read[i];
        aiBoltOnManager* following = i + 1 < read.size() ? read[i + 1] : nullptr;
        // For A, B and C the stored links must run A to B, B to C and C to null. The set catches a
        // manager listed twice, and the claim test one that has already been claimed from this
        // archive.
        if (!m || !seen.insert(m).second || archive.isClaimed(m) || m->next != following) {
            archive.fail("aiBoltOnManagerManager: manager %d of %d is missing, repeated or "
                         "linked elsewhere",
                         int(i + 1), int(n));
            return;
        }
    }
    // Claiming waits until the whole list has passed, so a bad entry leaves none of them claimed
    // by this list.
    for (aiBoltOnManager* m : read)
        archive.claim(m);
    deleteAll();
    // append clears each next link and builds the chain anew, so this loop goes by the vector and
    // not by the links.
    for (aiBoltOnManager* m : read)
        append(m);
}
