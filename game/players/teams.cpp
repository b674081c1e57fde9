// CTeam, CTeamList and their iterators.
#include "players/teams.h"

#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/shellutil.h"

#include <cstring>
#include <strings.h>

#include "oxlockstep.h"

// Groups players into teams and keeps the teams in a numbered list. A team is a linked chain of
// its members in the order they joined, and each member points back to its team, so adding,
// removing and destroying have to change both sides together. The list owns its teams and uses the
// slot index as the team number; deleting a team leaves a null slot, so the other numbers stay
// valid. A team saves its name and number, not its members.
CTeamList* theTeamList = nullptr;

namespace {
poNDynCreate::factory<CTeam> teamFactory("CTeam");
poNDynCreate::factory<CTeamList> teamListFactory("CTeamList");
} // namespace

CTeam::CTeam() = default;

// Frees the chain and the name but not the players, which the team does not own.
CTeam::~CTeam() {
    // A factory's sample object owns nothing.
    if (dyn)
        return;
    while (head) {
        Node* node = head;
        head = node->next;
        // A member that already points to another team keeps that pointer.
        if (node->member && node->member->getTeam() == this)
            node->member->setTeam(nullptr);
        delete node;
    }
    tail = nullptr;
    delete[] name;
}

// Does nothing for null or for a player already in the chain; otherwise the player goes to the
// end.
void CTeam::addPlayer(player* member) {
    if (!member || hasPlayer(member))
        return;
    // A player is on one team: a team it leaves must not keep it, or that team outlives the
    // player holding a pointer to it.
    if (CTeam* old = member->getTeam(); old && old != this)
        old->removePlayer(member);
    // Must come after the old team has let go, because removePlayer sets the member's team to null
    // and would wipe out this pointer.
    member->setTeam(this);
    Node* node = new Node{nullptr, member};
    if (tail)
        tail->next = node;
    else
        head = node;
    tail = node;
}

void CTeam::removePlayer(player* member) {
    Node* before = nullptr;
    for (Node* node = head; node; before = node, node = node->next) {
        if (node->member != member)
            continue;
        if (before)
            before->next = node->next;
        else
            head = node->next;
        // Removing the last node moves tail back to the one before it. For a single node that is
        // null, as head already is, so the next addPlayer starts a new chain.
        if (tail == node)
            tail = before;
        delete node;
        if (member)
            member->setTeam(nullptr);
        // The loop cannot go on from here, as its step would read the node just deleted.
        return;
    }
}

bool CTeam::hasPlayer(const player* member) const {
    for (const Node* node = head; node; node = node->next)
        if (node->member == member)
            return true;
    return false;
}

// Keeps its own copy of the text, and null leaves the team without a name. The old name is freed
// first, so text must not point into it.
void CTeam::setName(const char* text) {
    delete[] name;
    name = nullptr;
    if (text) {
        const size_t length = std::strlen(text) + 1;
        name = new char[length];
        std::memcpy(name, text, length);
    }
}

void CTeam::serialize(poCArchive& archive, bool loading) {
    if (loading) {
        delete[] name;
        name = nullptr;
    }
    serializeString(archive, name, loading);
    archive.serialize(teamNumber, loading);
}

player* teamMemberIterator::next() {
    if (!node)
        return nullptr;
    player* member = node->member;
    // Moves on before returning, so the caller may remove the returned member from the team during
    // the walk.
    node = node->next;
    return member;
}

CTeamList::CTeamList() = default;

CTeamList::~CTeamList() {
    if (dyn)
        return;
    for (int32_t i = 0; i < count; ++i)
        delete slots[i];
    delete[] slots;
}

// Grows by 8 slots at a time. Slots of deleted teams are not used again: with teams 0, 1 and 2,
// deleting 1 still gives the next team number 3. The team must not be null.
void CTeamList::append(CTeam* team) {
    if (count == capacity) {
        CTeam** grown = new CTeam*[size_t(capacity) + 8]();
        for (int32_t i = 0; i < count; ++i)
            grown[i] = slots[i];
        delete[] slots;
        slots = grown;
        capacity += 8;
    }
    team->setTeamNumber(count);
    slots[count++] = team;
}

CTeam* CTeamList::newTeam() {
    CTeam* team = new CTeam();
    append(team);
    return team;
}

// Hands the team over to the list, which deletes it in its destructor. Null is ignored.
void CTeamList::addTeam(CTeam* team) {
    if (team)
        append(team);
}

// Compares without regard to case and returns the first match. Neutral stands for no team, so it
// gives null even if a team bears that name.
CTeam* CTeamList::findTeamByName(const char* text) const {
    if (!text || strcasecmp(text, "Neutral") == 0)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
        if (slots[i] && slots[i]->getName() && strcasecmp(slots[i]->getName(), text) == 0)
            return slots[i];
    return nullptr;
}

// Deletes only a team found in the list, and leaves count alone so that later teams keep their
// slots.
void CTeamList::deleteTeam(CTeam* team) {
    if (!team)
        return;
    for (int32_t i = 0; i < count; ++i) {
        if (slots[i] == team) {
            delete team;
            slots[i] = nullptr;
            return;
        }
    }
}

void CTeamList::deleteAll() {
    for (int32_t i = 0; i < count; ++i) {
        delete slots[i];
        slots[i] = nullptr;
    }
}

void CTeamList::setTeamCount(int32_t) {}

// Null means either an index out of range or the empty slot of a deleted team.
CTeam* CTeamList::getSlot(int32_t index) const {
    return index >= 0 && index < count ? slots[index] : nullptr;
}

// Writes capacity and count, the indexes of the occupied slots, -1 as the end, then the teams.
// With slot 1 of three empty that is 0, 2, -1 and two teams.
void CTeamList::serialize(poCArchive& archive, bool loading) {
    int32_t savedCapacity = capacity, savedCount = count;
    archive.serialize(savedCapacity, loading);
    archive.serialize(savedCount, loading);
    if (!loading) {
        for (int32_t i = 0; i < count; ++i) {
            int32_t index = i;
            if (slots[i])
                archive.serialize(index, false);
        }
        int32_t end = -1;
        archive.serialize(end, false);
        for (int32_t i = 0; i < count; ++i)
            if (slots[i])
                archive.serialize(slots[i], false);
        return;
    }
    // Outside data: a count that cannot fit its capacity, or more teams than slots, fails.
    if (archive.isFailed())
        return;
    if (savedCapacity < 0 || savedCount < 0 || savedCount > savedCapacity ||
        !archive.checkCount(uint64_t(savedCapacity), 0, "team slots")) {
        archive.fail("CTeamList: %d teams in %d slots", savedCount, savedCapacity);
        return;
    }
    // Counts the indexes before touching the present teams, so a failure up to here leaves them in
    // place. The limit also keeps the later writes inside the new array, as savedCount is at most
    // savedCapacity.
    int32_t teams = 0;
    for (;;) {
        int32_t index = 0;
        if (!archive.serialize(index, true))
            return;
        if (index == -1)
            break;
        if (++teams > savedCount) {
            archive.fail("CTeamList: more teams than its %d counted slots", savedCount);
            return;
        }
    }
    deleteAll();
    delete[] slots;
    slots = new CTeam*[size_t(savedCapacity)]();
    capacity = savedCapacity;
    count = savedCount;
    for (int32_t i = 0; i < teams; ++i) {
        CTeam* team = nullptr;
        // A team enters its slot only after the claim succeeds, since the list deletes whatever
        // its slots hold. Slots not reached stay null.
        if (!archive.serialize(team, true) || !archive.claim(team))
            return;
        slots[i] = team;
    }
}

// Steps over the slots of deleted teams, so null comes only at the end of the list.
CTeam* teamIterator::next() {
    while (index < list.count) {
        CTeam* team = list.slots[index++];
        if (team)
            return team;
    }
    return nullptr;
}
