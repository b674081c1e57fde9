// The named mission variables that scripted actions and conditions share: flags (eaCFlag, a
// truth value), counters (eaCCounter, a 32-bit integer) and countdowns (eaCCountdown, a clock of
// game time). Each class keeps a list of its live objects in creation order; any action or
// condition that names a variable gets the one object of that name, and only the one whose
// look-up created it owns it (it keeps the `created` answer and deletes the variable with
// itself). Every variable of a game therefore goes when the game's actions and conditions do.
#pragma once

#include "dString.h"
#include "oxlist.h"
#include "poPersistence.h"
#include "shell/timers.h"

#include <cstdint>
#include <memory>

// What the three classes share: the name, the class's list, the look-up and the archive form of
// the list and the name.
template <class T> class missionVariable : public poCPersistence {
  public:
    // The object named by the text (null: the empty name), found by name in list order; made
    // and listed when there is none, with created set.
    static T* findOrCreate(const dCString* name, bool& created);
    // The class's live objects in creation order.
    static oxCList<T*>& list();

    // The name; "" while none is set (an object made for loading before it is read).
    const char* getName() const { return name ? name->get() : ""; }

  protected:
    // The name only: each class's constructor from a name joins the list.
    explicit missionVariable(const dCString& text);
    // For loading only: no name, not listed (the archive lists it).
    missionVariable() = default;
    ~missionVariable() override = default;
    static void joinList(T* self) { list().add(self); }
    // Each class's destructor: the object leaves the list unless `dyn` is set.
    static void leaveList(T* self);

    // First time per archive (under the class name): the list (its count, then each object);
    // then the name as a string.
    void serializeName(poCArchive& archive, bool loading, const char* className);

  private:
    std::unique_ptr<dCHashedString> name;
};

class eaCFlag : public missionVariable<eaCFlag> {
  public:
    // A new flag, false, listed.
    explicit eaCFlag(const dCString& text) : missionVariable(text) { joinList(this); }
    eaCFlag() = default;
    ~eaCFlag() override { leaveList(this); }
    void set(bool v) { value = v; }
    bool get() const { return value; }
    // The list part, the name, the value as a bool.
    void serialize(poCArchive& archive, bool loading) override;

  private:
    bool value = false;
};

class eaCCounter : public missionVariable<eaCCounter> {
  public:
    // A new counter, 0, listed.
    explicit eaCCounter(const dCString& text) : missionVariable(text) { joinList(this); }
    eaCCounter() = default;
    ~eaCCounter() override { leaveList(this); }
    void set(int32_t v) { value = v; }
    int32_t get() const { return value; }
    // 32-bit arithmetic that wraps.
    void add(int32_t v) { value = int32_t(uint32_t(value) + uint32_t(v)); }
    void subtract(int32_t v) { value = int32_t(uint32_t(value) - uint32_t(v)); }
    // The list part, the name, the value as an int32.
    void serialize(poCArchive& archive, bool loading) override;

  private:
    int32_t value = 0;
};

class eaCCountdown : public missionVariable<eaCCountdown> {
  public:
    // A new countdown, stopped, listed.
    explicit eaCCountdown(const dCString& text) : missionVariable(text) { joinList(this); }
    eaCCountdown() = default;
    ~eaCCountdown() override { leaveList(this); }

    // Runs for the seconds from the current game time (seconds x 1000 in 64 bits; a negative
    // number counts from 0).
    void start(int32_t seconds);
    // The timer stops falling / goes on: a paused timer where it stopped, one that is not
    // paused its whole duration again from now. Neither changes the running flag.
    void pause() { timer.pause(); }
    void resume() { timer.resume(); }
    // Not running any more; the timer stops where it is.
    void stop();
    bool isRunning() const { return running; }
    int64_t getRemainingMs() { return timer.getRemaining(); }
    // Remaining milliseconds / 1000, truncated.
    int64_t getRemainingSeconds() { return timer.getRemaining() / 1000; }

    // The list part, the name, the timer, the running flag.
    void serialize(poCArchive& archive, bool loading) override;

  private:
    tiCCountdownTimerEA timer;
    bool running = false;
};
