// dummyPanel: the façade through which players and world objects post lines to the in-game
// message log: every construction takes the message log panel that is open at that moment as
// the current log, and each operation does nothing (answering its failure value) without one.
#pragma once

#include "world/objpos.h"

class game_object;
class inventory;
class sob;

class dummyPanel {
  public:
    // Takes the menu of dialog 51 (the message log panel; none when it is not open) as the
    // current message log.
    dummyPanel();

    // Marks the command panel for a rebuild.
    void refreshCommandPanel();
    // Each -1 without a message log, else the log's answer.
    int postUnitMessage(int textId, sob* unit, int value, int spare);
    int postTextAt(int textId, int x, int y);
    int postText(int textId);
    int postObjectMessage(const char* text, game_object* about);
    // A large screen message shown for style milliseconds; false without a message log.
    bool postPanelText(char* text, int style);
    float getScreenMaxY() const { return 479.0f; }
    // The live-object update hands over the first selected object's handle; nothing uses it.
    void noteSelectedHandle(int) {}
    // Called once per tick by the game shell / by one key of the keyboard handler.
    void idleHook() {}
    void keyHook() {}

    objpos screen{640.0f, 0.0f, 480.0f};

    // The message log the last construction found; null when none was open.
    static inventory* messageLog;
};
