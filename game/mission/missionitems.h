// What the scripted conditions and actions share: reading their parameter texts in order (a
// template that holds fewer values than an ident reads gives null for the missing ones, which
// the rules decode as their "none"), the archive form of a named variable they refer to, the
// report of a default constructor used outside loading, and the world look-ups by handle and
// player slot.
#pragma once

#include "poArchive.h"
#include "poDynCreate.h"

#include <cstdint>
#include <string>

class commandObj;
class dCString;
class eaCLogic;
class player;

class missionParams {
  public:
    explicit missionParams(eaCLogic* logic) : logic(logic) {}
    // The next value in the template's order; null once the values have run out (counted).
    const dCString* next();
    // How many values were asked for past the end.
    int32_t getMissing() const { return missing; }
    // The template's four-character ident ("" without one).
    std::string ident() const;

  private:
    eaCLogic* logic;
    bool started = false;
    bool ended = false;
    int32_t missing = 0;
};

// The report of a default constructor that is not making an object for an archive: to the
// archive's error object, or to the game's.
void reportDefaultConstruction();
void reportDefaultConstructionInGame();

// A variable reference and the created-here flag, in that order. Reading claims a variable the
// object owns, so that a forged archive cannot give it two owners.
template <class V> void serializeVariable(poCArchive& archive, bool loading, V*& v, bool& created) {
    archive.serialize(v, loading);
    archive.serialize(created, loading);
    if (loading && created && v && !archive.claim(v))
        archive.fail("a mission variable owned twice");
}

// Deletes the variable the object's own look-up created (not while an archive deletes).
template <class V> void releaseVariable(V*& v, bool created) {
    if (created && !dyn)
        delete v;
    v = nullptr;
}

// The live object of a handle; null for a stale or unknown one (-1 among them).
commandObj* missionObject(uint32_t handle);
// The player of a slot 0..8; null outside or for an empty slot.
player* missionPlayer(int64_t slot);
// That player, or the neutral player of slot 0 when the slot is empty.
player* missionPlayerOrNeutral(int64_t slot);
