// minimapMenu: the minimap panel (dialog 47) in the bottom-right corner: the terrain image with
// the minimap's overlay on top, three switches for what the minimap shows, and eight "near"
// buttons that walk the camera and the selection through the local player's objects of one kind,
// nearest first. A click on the map centres the camera there; a drag starts a band selection
// that the pointer logic completes.
#pragma once

#include "gui/jxcmenu.h"
#include "oxlist.h"
#include "world/objpos.h"

#include <cstdint>

class commandObj;
class jxcImageTest;
class jxcTexImage;
class jxcToggleButtonUV;

// One object of the near list: its handle and its distance from the camera.
struct nearList {
    int32_t handle = 0;
    float distance = 0.0f;
};

class minimapMenu : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 47;
    static constexpr int16_t kMapId = 51;
    static constexpr int16_t kTerrainSwitch = 21, kFillSwitch = 22, kObjectsSwitch = 23;
    static constexpr int16_t kNext = 1008, kPrevious = 1009;
    static constexpr int kNearButtons = 8;

    explicit minimapMenu(const dInfo& layout);
    ~minimapMenu() override;
    minimapMenu(const minimapMenu&) = delete;
    minimapMenu& operator=(const minimapMenu&) = delete;

    void draw(int32_t layer) override;
    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;
    // The three minimap switches as 1 or 0 (terrain, territory fill, objects).
    void getPanelState(int32_t* out) override;
    void setPanelState(const int32_t* in) override;

    // The open panel; null while there is none.
    static minimapMenu* current();

    // ---- What the pointer uses ----
    // A band drawn on the map is finished: the pointer selects what it covers.
    static void finishBand();
    // Where the terrain image lies in the panel (x, y on the 640x480 base, from the panel's
    // corner); false when there is no panel.
    static bool getMapImageOffset(float& x, float& y);
    // ---- End of the pointer ----
    // ---- What the minimap uses ----
    // The point (640x480 base) lies on the open panel's terrain image.
    static bool hitTestMap(const objpos& point);

    float getImageOffsetX() const { return imageOffsetX; }
    float getImageOffsetZ() const { return imageOffsetZ; }

    // ---- The near walk (public for the tests) ----
    // Builds the list of kind 1..6 and selects its nearest object.
    void buildNearList(int32_t kind);
    void nextNear();
    void previousNear();

    // ---- Fields, in order ----
    oxCList<nearList*> nearObjects;
    objpos dragStart;
    objpos clickPos;
    bool dragging = false;
    int32_t reserved = 0;
    jxcToggleButtonUV* terrainSwitch = nullptr;
    jxcToggleButtonUV* fillSwitch = nullptr;
    jxcToggleButtonUV* objectsSwitch = nullptr;
    jxcToggleButtonUV* nearButtons[kNearButtons] = {};
    jxcTexImage* terrainImage = nullptr;
    jxcTexImage* overlayImage = nullptr;
    bool terrainShown = true;
    int32_t drawCount = 0;
    int32_t nearKind = 0;
    int32_t nearIndex = 0;
    int32_t nearRemaining = 0;
    float imageOffsetX = 19.0f;
    float imageOffsetZ = 19.0f;

  private:
    void refreshSwitches();
    void refreshNearButtons();
    void clearNearList();
    // The entry at nearIndex is gone: it leaves the list.
    void dropNearEntry();
    // Centres on and selects the object (an "NS" hero is only centred on).
    void takeNear(commandObj* object);
    void finishOwnBand();
};
