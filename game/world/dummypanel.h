// dummyPanel: the façade through which players and world objects post lines to the in-game
// message log: each operation posts to the message log panel open at that moment (a log closed
// since is never reached), and does nothing (answering its failure value) without one.
#pragma once

#include "world/objpos.h"

class game_object;
class inventory;
class sob;

class dummyPanel {
  public:
    dummyPanel() = default;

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

    // The menu of dialog 51 when it is the message log panel; null otherwise.
    static inventory* openLog();
};
