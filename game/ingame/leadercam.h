// leadercam: the leader camera panel (dialog 52, top right). Its camera view is a small live 3-D
// view that follows one object of the local player, with the object's name and a compass that
// turns with the main camera; its unit view shows an embedded unit information panel instead.
// Two objects can be followed: the leader, which the keyboard sets, and an object shown for a
// while (a unit under attack). A click on the view centres the main camera on what it follows.
#pragma once

#include "gui/jxcmenu.h"
#include "shell/timers.h"

#include <cstdint>

class commandObj;
class jxcCameraImage;
class jxcTexImage;
class jxcTextTest;
class jxcToggleButtonUV;
class unitInfo;

class leadercam : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 52;
    static constexpr uint16_t kCameraView = 1000, kName = 1001, kCameraToggle = 1002,
                              kCompass = 1003, kUnitToggle = 1005, kClickArea = 36909;
    // The object filter's bits: units, aircraft, buildings and flags.
    static constexpr int32_t kUnits = 1, kAircraft = 2, kBuildings = 4, kAllObjects = 7;
    static constexpr float kFarClip = 25.0f;

    // The record the dialog factory builds it from.
    static dInfo layoutRecord() { return dInfo(490, 0, 150, 150, 6, 1, 0); }

    explicit leadercam(const dInfo& layout);
    ~leadercam() override;

    void draw(int32_t layer) override;
    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;
    // The camera-view and unit-view flags, as 1 or 0.
    void getPanelState(int32_t* out) override;
    void setPanelState(const int32_t* in) override;

    // The open panel; null while there is none.
    static leadercam* current();

    // ---- What the world and the keyboard use: they act on the open panel, if any ----
    // Shows the object of the handle for the seconds (-1 without a time limit).
    static void showObject(int32_t handle, int32_t seconds);
    // A dying object leaves the panel.
    static void stopShowing(int32_t handle);
    // The keyboard's leader: the handle becomes the leader.
    static void takeLeader(int32_t handle);
    // The keyboard's switch-off: no leader and nothing shown until asked again.
    static void turnOff();
    // What a saved game keeps of the open panel: its leader and its shown object, -1 for none
    // (no panel, or a handle whose object is gone).
    static void keptHandles(int32_t& leader, int32_t& shown);
    // Gives them back to the open panel after a load: whatever it showed goes, the leader is set
    // and the object is shown without a time limit (a handle that names no live object is none).
    static void giveBack(int32_t leader, int32_t shown);
    // ---- End of the world's and the keyboard's ----

    // A live handle becomes the leader; -1 or a stale handle clears it (and, with nothing shown,
    // ends the view's following and hides it).
    void setLeader(int32_t handle);
    // Ignored while a timed showing runs and for what the object filter refuses.
    void show(int32_t handle, int32_t seconds);
    // Stops the showing when the handle is the shown object.
    void stopShowingObject(int32_t handle);
    // The view follows nothing, the time limit is cleared, nothing is shown and the view hides.
    void stopShowing();
    int32_t getShownObject() const { return shownObject; }
    int32_t getLeader() const { return leader; }
    bool isTimed() const { return timed; }
    bool inUnitView() const { return unitView; }
    unitInfo* getUnitPanel() const { return unitPanel; }

    // ---- The componants, read by the tests ----
    jxcTexImage* compassFrame = nullptr;
    jxcTexImage* needle = nullptr;
    jxcCameraImage* view = nullptr;
    jxcTextTest* name = nullptr;
    jxcToggleButtonUV* cameraToggle = nullptr;
    jxcTextTest* clickArea = nullptr;
    jxcToggleButtonUV* unitToggle = nullptr;

  private:
    // The toggles, the click area and the view as the two view flags say.
    void applyView();
    bool admits(int32_t handle) const;
    // The view stops following, the time limit is cleared, the view hides.
    void hideView();
    void setName(const char* text);
    // The view follows the object unless it follows something already; it is made visible.
    void follow(commandObj* object);
    void turnNeedle();
    void updateCameraView();
    // A click on the view: the main camera goes to the shown object, else the leader.
    void centreOnFollowed();

    int32_t shownObject = -1;
    int32_t leader = -1;
    bool timed = false;
    tiCCountdownTimer countdown;
    bool cameraView = true;
    bool unitView = false;
    int32_t objectFilter = kAllObjects;
    objpos previousPosition;
    unitInfo* unitPanel = nullptr;
};
