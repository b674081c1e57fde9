// userInterface: the command panel. Declared here as far as the shell and the world objects use
// it; its code comes with the in-game interface. pauseGameForMenu and resumeGameFromMenu freeze
// and resume the game around menus.
#pragma once

#include "oxvector.h"

#include <cstdint>

class userInterface {
  public:
    userInterface();
    ~userInterface();
    void enable();
    // The pointer at its position with its buttons and the Shift, Ctrl and Alt states.
    void handlePointer(int32_t x, int32_t y, int32_t buttons, bool shift, bool ctrl, bool alt);
    void draw();
    // Hides the panel item of the id.
    void hideItem(int32_t id);
    // Selection and panel state back to their start for a new game.
    void resetForGame();

    // ---- What the selection uses (declared ahead of the interface's code) ----
    // 1 when the screen position lies over the command panel.
    int click(const oxCVector2d& position, int);
    // The two mode flags of the panel's buttons 293 and 305, cleared whenever the selection
    // loses an object.
    static void clearModeFlags();
    // ---- End of what the selection uses ----

    // ---- What the pointer uses (declared ahead of the command panel's code) ----
    // The item of the id is active (item 0: the panel's pop-up menu); false when there is none.
    bool isItemActive(int32_t id) const;
    // The point lies on the panel's entries (and on the centre item unless excludeCentre is 1).
    bool isOverPanel(float x, float y, int excludeCentre) const;
    // ---- End of the pointer ----
    // ---- What the mouse camera uses (declared ahead of the command panel's code) ----
    // Opens the panel for the object of the handle; 0 closes it.
    void openFor(int32_t handle);
    // ---- End of the mouse camera ----
};

// The command panel's pop-up menu (its item 0).
class popupMenu {
  public:
    // ---- What the pointer uses (declared ahead of the command panel's code) ----
    // A close request of the menu is pending: no new panel is opened meanwhile.
    static bool isClosing();
    // ---- End of the pointer ----
};

// Unless paused: GAME_PAUSED, the game-pause flag, dialogs 47, 52, 51 deactivated, the panel
// selection dropped, every sound paused.
void pauseGameForMenu();
// When the game-pause flag is set: cleared, the dialogs active again, sounds resumed.
void resumeGameFromMenu();

// The order cursors of the frame.
void updateOrderCursors();

// Rebuilds the command panel's entries on its next input pass (after an object's options
// changed).
void refreshCommandPanel();

// ---- What the mobile units use (declared ahead of the interface's code) ----
class commandObj;
class objpos;
// The bars over an object, its health bar alone, its weapon range rings in the colour.
void drawOverheadBars(commandObj* object);
void drawHealthBar(commandObj* object);
void drawRangeRings(commandObj* object, uint32_t colour);
// The line from a guarded object to its guard.
void drawTargetLine(const objpos& from, const objpos& to);
// ---- End of what the mobile units use ----
// ---- Used by the buildings ----
// A selected or candidate building's extra overlay.
void drawBuildingOverlay(commandObj* object);
// ---- End of the buildings ----
// ---- Used by the images ----
// The view distance of the type's row of the model-view table, its offset and its angle; 0,
// the outputs untouched, when the type has no row.
float getModelView(int32_t type, oxCVector3d& offset, float& angle);
// The same over the help pages' table; 1 when the type has no row.
float getHelpModelView(int32_t type, oxCVector3d& offset, float& angle);
// ---- End of the images ----
