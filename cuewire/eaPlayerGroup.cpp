// eaPlayerGroup: the group words and their members.
#include "eaPlayerGroup.h"

#include "eaPlayer.h"
#include "poArchive.h"

#include <cstring>

namespace {

// Turns a group text into a kind once, by exact match against a word table or the "player n" form,
// and later expands that kind into a bit mask of active slots. Parsing looks at no records; who is
// active, allied or of which kind is looked up at each call for the members. Saving writes just
// the text and loading parses it again, so kind and slot are not stored.
struct Word {
    const char* text;
    eaPlayerGroup::Kind kind;
};

constexpr Word kWords[] = {
    {"current player", eaPlayerGroup::CURRENT},
    {"players", eaPlayerGroup::ALL},
    {"allied players", eaPlayerGroup::ALLIED},
    {"enemy players", eaPlayerGroup::ENEMY},
    {"neutral players", eaPlayerGroup::NEUTRAL},
    {"human controlled players", eaPlayerGroup::HUMAN},
    {"computer controlled players", eaPlayerGroup::COMPUTER},
};

// Slot s takes bit s and bit 0 stays clear, so 31 is the highest slot a 32-bit mask can hold.
constexpr int kMaxSlots = 31;

} // namespace

eaPlayerGroup::eaPlayerGroup(const char* given) {
    if (!given)
        return;
    text = given;
    hasText = true;
    // Stays unless a match below replaces it, so "player 9" keeps its text but has no members.
    kind = UNKNOWN;
    for (const Word& w : kWords) {
        if (std::strcmp(given, w.text) == 0) {
            kind = w.kind;
            return;
        }
    }
    // "player n", n one digit 1..8, nothing after it.
    if (std::strncmp(given, "player ", 7) == 0 && given[7] >= '1' && given[7] <= '8' && !given[8]) {
        kind = SLOT;
        slot = given[7] - '0';
    }
}

void eaPlayerGroup::serialize(poCArchive& archive, bool loading) {
    if (!loading) {
        char* t = hasText ? text.data() : nullptr;
        archive.serialize(t, false);
        return;
    }
    char* t = nullptr;
    archive.serialize(t, true);
    *this = eaPlayerGroup(t);
    // The group made above holds its own copy of the text, so the buffer can go; a null text gives
    // kind NONE and nothing to delete.
    delete[] t;
}

bool eaPlayerGroup::isAbsolute() const {
    return kind == SLOT || kind == ALL || kind == HUMAN || kind == COMPUTER;
}

bool eaIsActiveSlot(const eaCPlayer* records, int count, unsigned slot) {
    return records && slot >= 1 && slot <= unsigned(count) && records[slot - 1].active != 0;
}

uint32_t eaPlayerGroup::members(const eaCPlayer* records, int count, unsigned current,
                                Relation* relation) const {
    if (!records || count <= 0)
        return 0;
    if (count > kMaxSlots)
        count = kMaxSlots;
    switch (kind) {
    case NONE:
    case CURRENT:
        return eaIsActiveSlot(records, count, current) ? 1u << current : 0;
    case SLOT:
        return eaIsActiveSlot(records, count, unsigned(slot)) ? 1u << slot : 0;
    case UNKNOWN:
        return 0;
    default:
        break;
    }
    if ((kind == ALLIED || kind == ENEMY || kind == NEUTRAL) && !relation)
        return 0;
    uint32_t mask = 0;
    for (unsigned s = 1; s <= unsigned(count); ++s) {
        const eaCPlayer& record = records[s - 1];
        if (!record.active)
            continue;
        bool member = false;
        switch (kind) {
        case ALL:
            member = true;
            break;
        case HUMAN:
            member = record.kind == 1;
            break;
        case COMPUTER:
            member = record.kind == 2;
            break;
        case ALLIED:
            // The current player is ruled out before the relation is asked, so it is not its own
            // ally: with active slots 1 and 2 on one team and current 1, the mask is 4.
            member = s != current && relation->isAlly(current, s);
            break;
        case ENEMY:
            member = s != current && relation->isEnemy(current, s);
            break;
        case NEUTRAL:
            member =
                s != current && !relation->isAlly(current, s) && !relation->isEnemy(current, s);
            break;
        default:
            break;
        }
        if (member)
            mask |= 1u << s;
    }
    return mask;
}
