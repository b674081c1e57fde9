// The territory filters: the territory managers and the request manager choose a territory (to
// attack, to take, to defend, to capture a flag in) by running a chain of small conditions over
// one of the shared territory iterators. Narrowing conditions (listMode) pass a list of
// candidates on, sorted or not; a picking condition at the end answers one territory (or, for
// tcGetList, fills the caller's array with every candidate).
#pragma once

#include <cstdint>

class game_object;
class player;
class territory;

class terrCondition {
  public:
    // The most candidates one narrowing step keeps.
    static constexpr int kMaxCandidates = 256;

    terrCondition(bool listMode, bool sorted) : listMode(listMode), sorted(sorted) {}
    virtual ~terrCondition() = default;
    terrCondition(const terrCondition&) = delete;
    terrCondition& operator=(const terrCondition&) = delete;

    // The territory when it passes, else null.
    virtual territory* test(territory* t, player* p) = 0;
    // Orders the candidates that passed; by default they keep the iterator's order.
    virtual void sort(territory**, int) {}
    virtual int getType() const = 0;

    terrCondition* next = nullptr;
    const bool listMode;
    const bool sorted;
};

// Picks the n-th territory offered, counting from 0 (the counter goes on across calls).
class tcGetFromList : public terrCondition {
  public:
    explicit tcGetFromList(int n) : terrCondition(false, false), n(n) {}
    territory* test(territory* t, player* p) override;
    int getType() const override { return 2; }
    int n;
    int calls = 0;
};

// Territories whose own flag lies below the maximum squared ground distance from the object (a
// unit, or the command centre; any distance for 0), nearest first; the distance becomes their
// sort key.
class tcNearestFlag : public terrCondition {
  public:
    tcNearestFlag(int maximum, const game_object* unit)
        : terrCondition(true, true), maximum(maximum), unit(unit) {}
    territory* test(territory* t, player* p) override;
    void sort(territory** candidates, int count) override;
    int getType() const override { return 3; }
    int maximum;
    const game_object* unit;
};

// Passes every territory (the parameter is kept, never read).
class tcLeastDefended : public terrCondition {
  public:
    explicit tcLeastDefended(int a) : terrCondition(true, false), a(a) {}
    territory* test(territory* t, player* p) override;
    int getType() const override { return 4; }
    int a;
};

// A neighbour's flag belongs to a player that is neither the player nor the neutral player.
class tcAdjacentNMEFlag : public terrCondition {
  public:
    tcAdjacentNMEFlag() : terrCondition(true, false) {}
    territory* test(territory* t, player* p) override;
    int getType() const override { return 5; }
};

// A neighbour's flag belongs to another player, the neutral player included.
class tcAdjacentNMEOrUnownedFlag : public terrCondition {
  public:
    tcAdjacentNMEOrUnownedFlag() : terrCondition(true, false) {}
    territory* test(territory* t, player* p) override;
    int getType() const override { return 6; }
};

// No neighbour's flag belongs to a player that is neither the player nor the neutral player.
class tcNotAdjacentNMEFlag : public terrCondition {
  public:
    tcNotAdjacentNMEFlag() : terrCondition(true, false) {}
    territory* test(territory* t, player* p) override;
    int getType() const override { return 7; }
};

// No neighbour's flag belongs to the neutral player.
class tcNotAdjacentUnownedFlag : public terrCondition {
  public:
    tcNotAdjacentUnownedFlag() : terrCondition(true, false) {}
    territory* test(territory* t, player* p) override;
    int getType() const override { return 8; }
};

// A neighbour's flag belongs to the player (who is not the neutral player).
class tcAdjacentMyFlag : public terrCondition {
  public:
    tcAdjacentMyFlag() : terrCondition(true, false) {}
    territory* test(territory* t, player* p) override;
    int getType() const override { return 9; }
};

// Passes nothing: appends every territory offered to the caller's array (at most
// kMaxCandidates) and raises the caller's count, which it sets to 0 when made.
class tcGetList : public terrCondition {
  public:
    tcGetList(territory** out, int* outCount);
    territory* test(territory* t, player* p) override;
    int getType() const override { return 10; }
    territory** out;
    int* outCount;
};

// The player's resource manager does not want a capture of the territory's own flag.
class tcNotPendingCapture : public terrCondition {
  public:
    tcNotPendingCapture() : terrCondition(true, false) {}
    territory* test(territory* t, player* p) override;
    int getType() const override { return 12; }
};

// Territories of the priority number p (or, in mode 1, below it), smallest number first.
class tcHiPriFlag : public terrCondition {
  public:
    tcHiPriFlag(int priority, int mode)
        : terrCondition(true, true), priority(priority), mode(mode) {}
    territory* test(territory* t, player* p) override;
    void sort(territory** candidates, int count) override;
    int getType() const override { return 13; }
    int priority;
    int mode;
};

// The player has no territory defence manager bound to the territory.
class tcNoDefenceManager : public terrCondition {
  public:
    tcNoDefenceManager() : terrCondition(true, false) {}
    territory* test(territory* t, player* p) override;
    int getType() const override { return 14; }
};

// A chain of conditions and its run over a shared iterator.
class terrConditionList {
  public:
    terrConditionList() = default;
    terrConditionList(const terrConditionList&) = delete;
    terrConditionList& operator=(const terrConditionList&) = delete;

    // Appends the condition at the end of the chain.
    void add(terrCondition* condition);
    // Forgets the chain without deleting it.
    void clear() { first = nullptr; }
    // Deletes every condition of the chain (clear forgets it afterwards).
    void deleteAll();
    // Runs the chain over the shared iterator of the number (0..5; another gives null): the
    // narrowing conditions, each over at most kMaxCandidates territories whose ruling flag the
    // player does not already want to capture, then the pickers. Null when nothing passes them
    // all or the chain ends with a narrowing condition. Equal sort keys keep the iterator's
    // order; the shared use list holds what it held before once the run is over.
    territory* find(int iterator, player* p);

    terrCondition* first = nullptr;
    // The candidates that passed the last narrowing condition.
    int count = 0;

  private:
    territory* candidates[2][terrCondition::kMaxCandidates] = {};
};
