// userInterface: the command panel, the pop-up menu through which the player gives an own object
// the commands that are not pointer orders (what a factory or the construction robot builds,
// research, selling, stopping, guarding, unloading, stance, shield, weapons, take-off and landing,
// repeat-build, rally points, the air hangar's aircraft). It shows a centre item in the middle of
// the 640x480 interface space, a row of command items to its left and a five-column grid of build
// and option items to its right; every item is a model over a frame piece of shared texture 8 with
// the number of queued orders. A click becomes a panel order on the object or an order message:
// the panel never changes a unit itself.
#pragma once

#include "oxlist.h"
#include "oxvector.h"
#include "poPersistence.h"
#include "shell/timers.h"
#include "world/objpos.h"

#include "oxbox.h"
#include "oxcolour.h"

#include <cstdint>

class commandObj;
struct menuInfo;
struct uItem;

// One item of the panel. No factory is registered: items are never saved.
class interfaceItem : public poCPersistence {
  public:
    ~interfaceItem() override = default;
    void serialize(poCArchive&, bool) override {}
    short version() const override { return 0; }

    virtual void draw() = 0;
    // The pointer (x and z hold the interface x and y), the buttons pressed this frame (bit 0 left,
    // bit 1 right) and three further button words; whether the item rebuilt.
    virtual bool processInput(const objpos& pointer, int32_t buttons, int32_t, int32_t, int32_t) {
        (void)pointer;
        (void)buttons;
        return false;
    }
    virtual bool selectInRect() { return false; }
    virtual objpos getPosition() { return position; }
    virtual objpos getSize() { return size; }
    virtual void setActive(bool on) { active = on ? 1 : 0; }
    virtual bool isActive() { return active != 0; }

    objpos position;
    objpos size;
    int32_t id = 0;
    uint8_t active = 0;
};

// One panel entry.
struct menuInfo {
    // Queued orders drawn on the item; 0 draws nothing.
    int32_t count = 0;
    // The type's build icon for build entries, else 0.
    int32_t icon = 0;
    // The object type (build entries), a passenger's model key (cargo) or the command id 288..318.
    int32_t type = 0;
    // The command id again (command entries), 312 for cargo entries; 0 for build entries.
    int32_t command = 0;
    // Not owned.
    const char* label = "";
    // Credits shown in the tool tip.
    int32_t cost = 0;
    // Cargo entries: the passenger's handle; -1 otherwise.
    int32_t passenger = -1;
    // 0 draws the frame at alpha 64.
    uint8_t enabled = 1;
    // 0..15 the left row, 16 and up the right grid.
    int32_t slot = 0;
    // 1 command and cargo entries (the command click), 0 build entries (the build click).
    uint8_t kind = 0;
    // 1 draws the model green (the current stance, weapon, or repeat-build on).
    uint8_t highlight = 0;
};

// One drawn rectangle of the panel.
struct uItem {
    float x = 0.0f, y = 0.0f;
    int32_t width = 0, height = 0;
    oxCColour colour;
    // Shared texture 8.
    int32_t texture = 8;
    // The frame piece in texture pixels.
    oxCBox2d source;
    uint8_t hover = 0;
    uint8_t entry = 0;
    uint8_t centre = 0;
    // Null for the centre.
    menuInfo* info = nullptr;
    int32_t adjustY = 0, adjustX = 0, adjustHeight = 0, adjustWidth = 0;
};

// The panel's pop-up menu (item 0).
class popupMenu : public interfaceItem {
  public:
    static constexpr int kSlots = 64;
    static constexpr int kTipSize = 128;

    popupMenu();
    ~popupMenu() override;
    popupMenu(const popupMenu&) = delete;
    popupMenu& operator=(const popupMenu&) = delete;

    void draw() override;
    bool processInput(const objpos& pointer, int32_t buttons, int32_t, int32_t, int32_t) override;
    objpos getPosition() override { return anchor; }
    objpos getSize() override { return secondAnchor; }
    // Closing while open is a close request for the next input pass.
    void setActive(bool on) override;

    // Opens the menu for the object of the handle; 0 closes it.
    void openFor(int32_t handle);
    // The entries of the object: what it builds, or its passengers.
    void buildObjectEntries(commandObj* object);
    // The command entries, after the object entries.
    void buildCommandEntries(commandObj* object);
    // The entry slots into the entry copies; their number.
    int copyEntries();
    // The items around the centre.
    void layout(int32_t cx, int32_t cy);
    // The frame piece of the slot, from the occupancy of the rows above and below it.
    oxCBox2d findFramePiece(int32_t slot) const;
    void buildClick(menuInfo* entry, int32_t buttons);
    void commandClick(menuInfo* entry, int32_t buttons);
    // Puts the own items out of the panel draw list and empties them.
    void dropItems();
    void deleteEntries();

    // A close request is pending: no new panel is opened meanwhile.
    static bool isClosing();
    // The build grid's slot of a type; types outside the table take the next running slot from
    // 16 (the counter is the caller's).
    static int32_t panelSlotOf(int32_t type, int32_t& running);

    uint8_t rebuildRequest = 0;
    char toolTip[kTipSize] = {};
    oxCList<menuInfo*> copies;
    oxCList<uItem*> ownItems;
    objpos anchor;
    objpos secondAnchor;
    uint8_t tipBelow = 1;
    int32_t itemWidth = 48, itemHeight = 48;
    menuInfo* slots[kSlots] = {};
    int32_t object = -1;
    uint8_t closeRequest = 0;
    int32_t inputDelay = 0;
    int32_t centreX = 0, centreY = 0;

  private:
    int32_t slotCount = 0;
    // Entry slots of the command row and of the command grid, in the order added.
    int32_t leftSlot = 0, rightSlot = 16;
    menuInfo* addEntry(int32_t slot);
    void addCommand(int32_t id, int32_t label, int32_t slot, uint8_t highlight = 0);
    void refreshCounts(commandObj* object);
};

// What the whole panel shares.
struct panelGlobals {
    // Every uItem shown, in the order drawn.
    oxCList<uItem*> drawList;
    int32_t itemWidth = 48, itemHeight = 48;
    tiTimer hoverTimer;
    const char* toolTip = nullptr;
    float toolTipX = 0.0f, toolTipY = 0.0f;
    uint8_t occupiedLeft[32] = {};
    uint8_t occupiedRight[32] = {};
    // Credits of a research item and the base build rate (credits of cost per minute).
    static constexpr int32_t kResearchCost = 2500;
    static constexpr int32_t kBuildRate = 2500;
};
panelGlobals& commandPanel();

class userInterface {
  public:
    userInterface();
    ~userInterface();
    userInterface(const userInterface&) = delete;
    userInterface& operator=(const userInterface&) = delete;
    void enable();
    // The pointer at its position with the buttons held and the Shift, Ctrl and Alt states; the
    // items see the buttons pressed this frame.
    void handlePointer(int32_t x, int32_t y, int32_t buttons, bool shift, bool ctrl, bool alt);
    void draw();
    // Hides the panel item of the id.
    void hideItem(int32_t id);
    // The panel closed and its requests dropped for a new game.
    void resetForGame();
    interfaceItem* findItem(int32_t id) const;
    // The panel's menu (item 0).
    popupMenu* menu() const;

    // 1 when the screen position lies over the command panel's entries (or its centre unless
    // excludeCentre is 1).
    int click(const oxCVector2d& position, int excludeCentre);
    // The guard and rally requests of the panel's commands 293 and 305, cleared whenever the
    // selection loses an object.
    static void clearModeFlags();
    // The item of the id is active (item 0: the panel's pop-up menu); false when there is none.
    bool isItemActive(int32_t id) const;
    // The point lies on the panel's entries (and on the centre item unless excludeCentre is 1).
    bool isOverPanel(float x, float y, int excludeCentre) const;
    // Opens the panel for the object of the handle; 0 closes it.
    void openFor(int32_t handle);
    // The command models 288..313 into the engine's model cache before play.
    static void preloadCommandModels();

    oxCList<interfaceItem*> items;
    uint8_t enabled = 0;

  private:
    int32_t heldButtons = 0;
};

// The order cursors of the frame (none: the pointer's own cursor shows the order).
void updateOrderCursors();

// Rebuilds the command panel's entries on its next input pass (after an object's options
// changed).
void refreshCommandPanel();

// ---- Used by the images ----
// The view distance of the type's row of the model-view table, its offset and its angle; 0,
// the outputs untouched, when the type has no row.
float getModelView(int32_t type, oxCVector3d& offset, float& angle);
// The same over the help pages' table; 1 when the type has no row.
float getHelpModelView(int32_t type, oxCVector3d& offset, float& angle);
// Adds the steps to the type's row of the help pages' table (for as long as the program runs);
// false when the type has no row.
bool tuneHelpModelView(int32_t type, float distance, float x, float y, float angle);
// ---- End of the images ----
