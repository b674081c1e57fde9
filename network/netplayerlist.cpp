// netCPlayerList: the players of a game and their colours and numbers.
#include "netplayerlist.h"

#include "neterror.h"
#include "netsystem.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Holds the list's critical section for one scope.
class Hold {
  public:
    // The list's methods call each other while holding, as addPlayer does with findPlayer, so the
    // lock must allow the same thread to enter again.
    explicit Hold(netCPlayerList& list) : list_(list) { list_.lock(); }
    ~Hold() { list_.unlock(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

  private:
    netCPlayerList& list_;
};

} // namespace

netCPlayerList::netCPlayerList() = default;

netCPlayerList::~netCPlayerList() {
    clear();
}

// Borrowed players belong to the list they were copied from and are not deleted here. Players in
// `removed` are owned by this list. The caller holds the lock.
void netCPlayerList::deleteOwned() {
    for (int i = 0; i < players.getSize(); ++i)
        if (!borrowed.contains(players[i]))
            delete players[i];
    for (int i = 0; i < removed.getSize(); ++i)
        delete removed[i];
    players.clear();
    borrowed.clear();
    removed.clear();
}

void netCPlayerList::clear() {
    Hold hold(*this);
    if (netCSystem::isLogEnabled())
        netCError::report("netCPlayerList::clear");
    lastSync = 0;
    currentSync = 0;
    syncsSent = 0;
    deleteOwned();
}

// The list takes ownership: the pointer is not entered in `borrowed`, so deleteOwned deletes it.
// Unlike the overload below, this one does not look for an id already listed.
bool netCPlayerList::addPlayer(netCPlayer* player) {
    Hold hold(*this);
    players.add(player);
    return true;
}

bool netCPlayerList::addPlayer(uint32_t id, const char* name) {
    Hold hold(*this);
    if (findPlayer(id))
        return false;
    netCPlayer* p = new netCPlayer;
    p->setId(id);
    p->setName(name ? name : "unknown");
    p->setAlive(true);
    players.add(p);
    return true;
}

// An owned player only moves to `removed` and is deleted by clear() or the destructor, so a
// pointer got earlier from findPlayer or getPlayer stays valid until then. A borrowed one is just
// dropped from both lists.
bool netCPlayerList::deletePlayer(uint32_t id) {
    Hold hold(*this);
    for (int i = 0; i < players.getSize(); ++i) {
        netCPlayer* p = players[i];
        if (p->getId() != id)
            continue;
        players.removeAt(i);
        if (borrowed.contains(p))
            borrowed.removeAt(borrowed.find(p));
        else
            removed.add(p);
        return true;
    }
    return false;
}

// Before the first sync is sent the player goes at once, and the result tells whether it was
// listed. Later it is only marked, the result is false, and removeLeavers takes it out when its
// syncs are used up.
bool netCPlayerList::playerLeft(uint32_t id) {
    Hold hold(*this);
    if (syncsSent == 0)
        return deletePlayer(id);
    if (netCPlayer* p = findPlayer(id))
        p->setLeaving();
    return false;
}

void netCPlayerList::removeLeavers() {
    // Runs backwards so that a removal does not move the entries still to be visited.
    for (int i = players.getSize() - 1; i >= 0; --i) {
        const netCPlayer* p = players[i];
        // Its last number's frame ran with it everywhere: on a machine that learnt of the leaving
        // late, that frame had begun before. One that sent none held every machine at the
        // first wait.
        const uint64_t heard = p->getSyncsHeard();
        // A leaver with 5 syncs heard stays while 5 are used and goes at 6.
        if (p->isLeaving() && (heard == 0 || heard < getSyncsUsed())) {
            netCError::report("Player %s removed after its last sync", p->getName());
            deletePlayer(p->getId());
        }
    }
}

netCPlayer* netCPlayerList::findPlayer(uint32_t id) {
    Hold hold(*this);
    for (int i = 0; i < players.getSize(); ++i)
        if (players[i]->getId() == id)
            return players[i];
    return nullptr;
}

netCPlayer* netCPlayerList::findPlayer(const char* name) {
    Hold hold(*this);
    if (!name)
        return nullptr;
    for (int i = 0; i < players.getSize(); ++i)
        if (std::strcmp(players[i]->getName(), name) == 0)
            return players[i];
    return nullptr;
}

netCPlayer* netCPlayerList::getPlayer(int index) {
    Hold hold(*this);
    return index >= 0 && index < players.getSize() ? players[index] : nullptr;
}

int netCPlayerList::getSize() {
    Hold hold(*this);
    return players.getSize();
}

int netCPlayerList::getPlayerColour(int number) {
    Hold hold(*this);
    for (int i = 0; i < players.getSize(); ++i)
        if (players[i]->getNumber() == number)
            return players[i]->getColour();
    return -1;
}

int netCPlayerList::getPlayerNumber(uint32_t id) {
    Hold hold(*this);
    const netCPlayer* p = findPlayer(id);
    return p ? p->getNumber() : -1;
}

void netCPlayerList::setDefaultColours() {
    Hold hold(*this);
    for (int i = 0; i < players.getSize(); ++i) {
        // Numbers follow the list position: the first player gets 1, and those past kMaxPlayers
        // get -1.
        const int n = i < netCSystem::kMaxPlayers ? i + 1 : -1;
        players[i]->setColour(int8_t(n));
        players[i]->setNumber(int8_t(n));
    }
}

// Gives a number, and the same value as colour, to alive players that have none, and leaves
// existing numbers alone. With alive players numbered 2, -1 and -1, the second gets 1 and the
// third 3.
void netCPlayerList::sortColours() {
    Hold hold(*this);
    const int size = std::min(players.getSize(), netCSystem::kMaxPlayers);
    // Indexed by player number, so element 0 stays unused.
    std::vector<bool> taken(size_t(size) + 1, false);
    for (int i = 0; i < players.getSize(); ++i) {
        const int n = players[i]->getNumber();
        // Numbers of players that are not alive count as free. The upper bound keeps the index
        // inside the vector.
        if (players[i]->isAlive() && n >= 1 && n <= size)
            taken[size_t(n)] = true;
    }
    for (int i = 0; i < players.getSize(); ++i) {
        netCPlayer* p = players[i];
        if (!p->isAlive() || p->getNumber() >= 1)
            continue;
        for (int n = 1; n <= size; ++n)
            if (!taken[size_t(n)]) {
                taken[size_t(n)] = true;
                p->setNumber(int8_t(n));
                p->setColour(int8_t(n));
                break;
            }
    }
}

void netCPlayerList::resetPings(int64_t limit) {
    Hold hold(*this);
    for (int i = 0; i < players.getSize(); ++i)
        if (players[i]->isAlive())
            players[i]->resetPings(limit);
}

void netCPlayerList::copyFrom(netCPlayerList& other) {
    // Copying from itself would never end, because each added player makes the list being read
    // longer.
    if (&other == this)
        return;
    Hold mine(*this);
    Hold theirs(other);
    for (int i = 0; i < other.players.getSize(); ++i) {
        // Only the pointers are shared, so `other` must keep its players in existence for as long
        // as this list uses them. Entering them in `borrowed` prevents a second delete.
        players.add(other.players[i]);
        borrowed.add(other.players[i]);
    }
}
