// wininit: the program's start-up module on the window stand-in: the program's names, the
// activation flags, the callback lists the input devices hook into, the message boxes, the
// main window's message table and the message loop. Also the input context (the shell makes
// it; the devices use it).
#pragma once

#include "winevent.h"

#include <cstdint>

struct inpContext;

// A node of a callback list: the input devices link their handlers here.
struct wininitCallback {
    void (*callback)(void* user, const winEvent& message) = nullptr;
    void* user = nullptr;
    wininitCallback* previous = nullptr;
    wininitCallback* next = nullptr;
};

// The message kinds that have a callback list.
enum wininitList : int32_t {
    WININIT_ACTIVATE = 0,
    WININIT_ACTIVATE_APP,
    WININIT_ENTER_MENU_LOOP,
    WININIT_EXIT_MENU_LOOP,
    WININIT_ENTER_SIZE_MOVE,
    WININIT_EXIT_SIZE_MOVE,
    WININIT_MOUSE_MOVE,
    kWininitLists
};

// The music engine's private message: its read requests.
constexpr uint32_t kMusicEngineMessage = 0x8000 + 0x3FF;
// Scan code of F9, which with right Ctrl raises and with right Alt lowers the run flag.
constexpr uint32_t kRunFlagKey = 0x43;

class wininit {
  public:
    // Clears the flags, keeps the names (cut to their fields).
    void initialise(const char* programName, const char* logFileName, const char* dumpFileName);
    // Runs until the quit message; its code is the result. The idle callback runs whenever no
    // message waits and the program is active (or runs when inactive).
    int32_t messageLoop(void (*idle)());
    // The main window's message table, then the second level.
    void dispatch(const winEvent& message);
    // For a loop of its own (a splash screen, a dialog's animation): the messages waiting,
    // dispatched as the message loop would; true when the program was asked to quit (the
    // request posted again for the message loop).
    bool takeWaitingMessages();

    // Links the node at the head of its list / unlinks it.
    void addCallback(wininitList list, wininitCallback* node);
    void removeCallback(wininitList list, wininitCallback* node);

    // The non-null texts joined into one message of at most 80 characters, in a warning box
    // when show is set; the text is also the result's place for a test.
    void report_error(const char* caption, bool show, const char* text1, const char* text2,
                      const char* text3);
    // The system's text for an error code (at most 80 characters) or "Unknown error".
    void report_system_error(const char* caption, bool show, int32_t code);
    // A yes/no warning box captioned with the program name; true for yes.
    bool askYesNo(const char* text);

    const char* getProgramName() const { return programName; }
    const char* getLastReport() const { return lastReport; }

    bool active = false;
    bool minimised = false;
    bool runWhenInactive = false;

  private:
    void runList(wininitList list, const winEvent& message);

    char programName[128] = {};
    char logFileName[64] = {};
    char dumpFileName[64] = {};
    char lastReport[81] = {};
    wininitCallback* lists[kWininitLists] = {};
};

extern wininit theWininit;

// Moves a dialog's window so that it is centred over the main window (nothing without both).
void centre_window(winHandle window);

// The input context: one, made for version 0x0700; createDirectInput answers true when it
// failed (the reason kept in directInputResult).
extern inpContext* directInput;
extern int32_t directInputResult;
bool createDirectInput();
void releaseDirectInput();

// The idle callback of the game: one tick while the render context's run flag is set.
void idleTick();
