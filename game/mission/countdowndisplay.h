// countdownDisplay: the on-screen clock of a mission countdown. It remembers which countdown
// (mission/variables.h) is shown and keeps its minutes and seconds up to date each game update;
// the message-log panel draws them as "%02d:%02d" while shown. The scripts show and hide it. The
// running game has one, theCountdownDisplay, built before the main function; the class keeps all
// its displays in one list, which its archive form writes out.
#pragma once

#include "poPersistence.h"
#include "shell/timers.h"

#include <cstdint>

class dCString;
class eaCCountdown;

class countdownDisplay : public poCPersistence {
  public:
    // Linked at the end of the list; hidden, no countdown. The two layout numbers are kept for
    // the archive form only.
    countdownDisplay(int32_t a, int32_t b);
    // For loading only: linked at the end of the list unless `dyn` is set (the archive links).
    countdownDisplay();
    // Unlinks the display unless `dyn` is set.
    ~countdownDisplay() override;
    countdownDisplay(const countdownDisplay&) = delete;
    countdownDisplay& operator=(const countdownDisplay&) = delete;

    // Shows the countdown (not owned) in the style, its time taken at once.
    void show(eaCCountdown* countdown, int32_t style);
    // Hides the clock when the countdown is null or the one shown; another changes nothing.
    void hide(eaCCountdown* countdown);
    // Follows the shown countdown; a hidden display drops a countdown that still has time.
    void update();

    // update for every display of the list, in order (once per game update).
    static void updateAll();
    // Makes theCountdownDisplay the list's only member, hidden and without countdown (minutes
    // and seconds stay); at the end of every game, before the mission variables go.
    static void resetList();
    static countdownDisplay* getListHead();

    bool isShown() const { return shown; }
    int32_t getMinutes() const { return minutes; }
    int32_t getSeconds() const { return seconds; }
    eaCCountdown* getCountdown() const { return countdown; }
    int32_t getStyle() const { return style; }
    countdownDisplay* getNext() const { return next; }
    countdownDisplay* getPrevious() const { return previous; }

    // First time per archive (under "countdownDisplay"): the list (head, count, each display);
    // then the layout numbers, minutes, seconds, hide timer, shown, countdown, periodic timer,
    // spare link. The style is not kept here.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    // The style alone, which a saved game keeps beside the display's record so that a loaded
    // game shows its clock as the saved one did; a style outside 0..2 fails the load.
    void serializeStyle(poCArchive& archive, bool loading);

  private:
    void link();
    void unlink();
    void takeTime();

    countdownDisplay* previous = nullptr;
    countdownDisplay* next = nullptr;
    int32_t layoutA = 0;
    int32_t layoutB = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    tiCCountdownTimer hideTimer;
    bool shown = false;
    eaCCountdown* countdown = nullptr;
    int32_t style = 0;
    tiCPeriodicTimer periodicTimer;
    poCPersistence* spare = nullptr;
};

// The running game's display (layout numbers 256 and 3).
extern countdownDisplay theCountdownDisplay;

// "style A" 0, "style B" 1, "style C" 2; anything else (and null) 0.
int32_t parseCountdownStyle(const dCString* text);
