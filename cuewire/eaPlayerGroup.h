// eaPlayerGroup: a player-group text of an event script, parsed once into a kind, and the
// players it stands for at one moment. Players are slots of the host's player table (record i
// describes slot i + 1); a group's members are always slots whose record is active, given as a
// bit mask (bit s for slot s) in slot order.
//
// The words: "current player"; "player 1" .. "player 8"; "players" (every active slot);
// "allied players", "enemy players" and "neutral players" (the active slots other than the
// current player that the relation calls allied, enemy, or neither); "human controlled
// players" and "computer controlled players" (the active slots of that kind). Any other text
// is unknown and stands for nobody.
#pragma once

#include <cstdint>
#include <string>

class eaCPlayer;
class poCArchive;

class eaPlayerGroup {
  public:
    enum Kind : int32_t {
        NONE = 0, // no group: the current player alone
        CURRENT,
        SLOT,
        ALL,
        ALLIED,
        ENEMY,
        NEUTRAL,
        HUMAN,
        COMPUTER,
        UNKNOWN,
    };

    // The relation between two slots as the asking condition or action answers it.
    struct Relation {
        virtual bool isAlly(unsigned a, unsigned b) = 0;
        virtual bool isEnemy(unsigned a, unsigned b) = 0;

      protected:
        ~Relation() = default;
    };

    eaPlayerGroup() = default;
    // The group of a text (kept); null is no group.
    explicit eaPlayerGroup(const char* text);
    eaPlayerGroup& operator=(const char* text) { return *this = eaPlayerGroup(text); }

    // The text as given; null for no group.
    const char* getText() const { return hasText ? text.c_str() : nullptr; }
    // The text as a string (null as 0, then the bytes); reading parses it again.
    void serialize(poCArchive& archive, bool loading);

    Kind getKind() const { return kind; }
    // The slot of "player n".
    int32_t getSlot() const { return slot; }
    // Whether the group names its members without a current player or a relation (what an
    // event's owners may use).
    bool isAbsolute() const;

    // The members among the records (count of them, slots 1..count) for the current player;
    // the relation is asked only by the relation words (null: they stand for nobody). A group
    // of kind NONE or CURRENT gives the current player when its slot is active.
    uint32_t members(const eaCPlayer* records, int count, unsigned current,
                     Relation* relation) const;

  private:
    std::string text;
    bool hasText = false;
    Kind kind = NONE;
    int32_t slot = 0;
};

// Whether the slot (1..count) holds an active record.
bool eaIsActiveSlot(const eaCPlayer* records, int count, unsigned slot);
