// unitInfo: the unit information panel (dialog 49, lower left; the leader camera also keeps one
// as its unit view). It shows the first selected object of the local player: its turning model,
// its name, a health bar, a second bar whose meaning depends on the object (progress, charge,
// ammunition or cargo) and a small model of what it carries or makes. A click on the small model
// makes the unit drop the pickup it carries, through a lock-step order.
#pragma once

#include "gui/jxcmenu.h"

#include <cstdint>

class commandObj;
class jxcModelImage;
class jxcProgressAuto;
class jxcTexImage;
class jxcTextTest;

class unitInfo : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 49;
    static constexpr uint16_t kModelView = 1000, kHealthBar = 1001, kName = 1002, kSecondBar = 1003,
                              kSecondIcon = 1008, kHealthIcon = 1009, kSmallModel = 36909;

    // What the second bar shows.
    enum secondBar : int32_t { kNoBar, kProgress, kCharge, kDisrupter, kAmmunition, kCargo };

    // The record the dialog factory builds it from: its corner, no size.
    static dInfo layoutRecord() { return dInfo(0, 330, 0, 0, 6, 1, 0); }

    explicit unitInfo(const dInfo& layout);

    // The per-frame update, then the shown componants (no frame of its own).
    void draw(int32_t layer) override;
    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;

    // The open panel of dialog 49; null while there is none.
    static unitInfo* current();

    // ---- Shared with the leader camera ----
    // The hero's name (a hero record whose flag is clear), else the type's display name.
    static const char* nameOf(commandObj* object);
    // The model number the object's scene node carries (its first child's when the node holds
    // 0); 0 without a node.
    static int32_t modelNumberOf(commandObj* object);
    // A click on the small model: the live object of the handle that carries a pickup sends the
    // order that drops it. True when the order went.
    static bool requestPickupDrop(int32_t handle);
    // ---- End of the leader camera's ----

    // The per-frame update without drawing (the draw's steps 1 to 5).
    void refresh();

    // ---- State, read by the tests ----
    int32_t shownHandle = 0;
    float health = 0.0f;
    float healthMaximum = 0.0f;
    float second = 0.0f;
    float secondMaximum = 0.0f;
    secondBar secondKind = kNoBar;

    jxcModelImage* modelView = nullptr;
    jxcTextTest* name = nullptr;
    jxcProgressAuto* healthBar = nullptr;
    jxcProgressAuto* secondBarWidget = nullptr;
    jxcTexImage* healthIcon = nullptr;
    jxcTexImage* secondIcon = nullptr;
    jxcModelImage* smallModel = nullptr;

  private:
    // The first selected object of the local player, the dead at the selection's head dropped.
    static commandObj* firstOwnSelected();
    // What the small model shows: the carried pickup, else a factory's current product.
    static int32_t smallModelOf(commandObj* object);
    void showObject(commandObj* object);
    void showNothing();
    void fillSecondBar(commandObj* object);
};
