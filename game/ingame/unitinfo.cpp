// The unit information panel (see unitinfo.h).
#include "ingame/unitinfo.h"

#include "buildings/powerup.h"
#include "catalogue/objinfo.h"
#include "gui/frontendstyle.h"
#include "gui/jxcimage.h"
#include "gui/jxcprogress.h"
#include "gui/jxctext.h"
#include "gui/objectdialog.h"
#include "ingame/overlays.h"
#include "oxnode.h"
#include "players/heroes.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "players/player.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "world/cargovehicle.h"
#include "world/comandob.h"
#include "world/combat.h"
#include "world/comtimer.h"
#include "world/objindex.h"

#include <cstdio>

#include "oxlockstep.h"

namespace {

// Fills and draws the panel from the head of the selection. Every draw starts with refresh, which
// picks the object, sets both models and shownHandle, then hands over to showObject or
// showNothing. fillSecondBar writes second, secondMaximum and secondKind, and the bars read the
// numbers through pointers given in the constructor. Clicks arrive in command, which relies on the
// shownHandle of the last refresh and sends an order instead of changing the unit. Widget pointers
// may be null, so they are tested before use.
constexpr int32_t kGuiIcons = 5;
constexpr int32_t kGuiStatistics = 8;
constexpr JXSTRING_TYPE kHealthCaption = 517;
constexpr int32_t kWeatherCentre = 38;
constexpr int32_t kShockVehicle = 18, kDisrupterType = 19, kTransportHelicopter = 22;
constexpr float kDisrupterMaximum = 50.0f;
constexpr float kHelicopterRoom = 8.0f;
constexpr float kModelAngle = 225.0f;

// The overlays' progress kinds the second bar shows: the build timer (0), research (5) and the
// two charges (6, 7).
bool progressShown(int kind) {
    return kind == 0 || kind == 5 || kind == 6 || kind == 7;
}

// The building classes whose small model shows what they make.
bool makesThings(objectInfo::buildingClassType cls) {
    switch (cls) {
    case objectInfo::BUILDING_CLASS_RESEARCH_CENTRE:
    case objectInfo::BUILDING_CLASS_COMMAND_CENTRE:
    case objectInfo::BUILDING_CLASS_SEA_FACTORY:
    case objectInfo::BUILDING_CLASS_AIR_FACTORY:
    case objectInfo::BUILDING_CLASS_GROUND_FACTORY:
    case objectInfo::BUILDING_CLASS_GROUND_VEHICLE_FACTORY:
    case objectInfo::BUILDING_CLASS_GROUND_ROBOT_FACTORY:
    case objectInfo::BUILDING_CLASS_REPAIR_CENTRE:
        return true;
    default:
        return false;
    }
}

// Type numbers index the table directly, so one outside 0 to kObjectTypes - 1 gives null; callers
// must also expect a null entry.
objectInfo* recordOf(int32_t type) {
    return type >= 0 && type < kObjectTypes ? objectInfoTable[type] : nullptr;
}

// Red in the low byte, as the bars take their colours.
int32_t barColour(int red, int green, int blue) {
    // For example (27, 61, 242), or 0x1B, 0x3D, 0xF2, gives 0xF23D1B. Each part must stay within 0
    // to 255 or it spills into its neighbour.
    return red | (green << 8) | (blue << 16);
}

// Hands the widget to the menu, or deletes it when add refuses with a negative result. The null
// returned then is why the members are checked wherever they are used.
template <class T> T* addOrDrop(jxcMenu& menu, T* widget) {
    if (menu.add(widget) >= 0)
        return widget;
    delete widget;
    return nullptr;
}

// The second bar's icon: the build timer's clock of the statistics image, or the charge sign of
// the panel image.
void setSecondIcon(jxcTexImage* icon, bool buildTimer) {
    if (!icon)
        return;
    // Image and texture coordinates change together, since the coordinates are worked out for one
    // particular image.
    if (buildTimer) {
        icon->setImage(kGuiStatistics);
        icon->setUV(guiTexels(kGuiStatistics, 240, 128, 256, 144));
    } else {
        icon->setImage(kGuiIcons);
        icon->setUV(guiTexels(kGuiIcons, 112, 112, 120, 120));
    }
}

void setShown(jxComponant* widget, bool shown) {
    if (widget)
        widget->shown = shown;
}

jxcMenu* makeUnitPanel(int32_t) {
    return new unitInfo(unitInfo::layoutRecord());
}

// Initialising this constant registers the maker as the program starts. Nothing reads its value,
// hence the attribute.
[[maybe_unused]] const objectDialog::dialogMaker registered =
    objectDialog::registerDialog(unitInfo::kDialogId, makeUnitPanel);

} // namespace

unitInfo::unitInfo(const dInfo& layout) : jxcMenu(layout) {
    panelTexture = 6;
    backgroundBitmap = 0;
    const textStyleParams style = frontEnd::white(0);

    modelView =
        addOrDrop(*this, new jxcModelImage(frontEnd::record(18, 16, 114, 94, kModelView), 0));
    if (modelView) {
        modelView->state &= ~jxComponant::kActive;
        modelView->setAngle(kModelAngle);
    }
    name = addOrDrop(*this, new jxcTextTest(frontEnd::record(28, 101, 96, 88, kName), " ", style, 1,
                                            jxcText::kCentredX, true));
    // The bar is given the addresses of health and healthMaximum, so updating it later means just
    // writing those two members. The second bar works the same way.
    healthBar = addOrDrop(*this, new jxcProgressAuto(frontEnd::record(30, 116, 112, 8, kHealthBar),
                                                     getString(kHealthCaption), &health,
                                                     &healthMaximum, 0));
    if (healthBar) {
        healthBar->setBackgroundColour(oxCColour(0, 0, 0, 255));
        healthBar->fillColour = barColour(27, 61, 242);
        healthBar->emptyColour = barColour(9, 36, 127);
    }
    secondBarWidget =
        addOrDrop(*this, new jxcProgressAuto(frontEnd::record(30, 126, 112, 8, kSecondBar), " ",
                                             &second, &secondMaximum, 0));
    if (secondBarWidget) {
        secondBarWidget->setBackgroundColour(oxCColour(0, 0, 0, 255));
        secondBarWidget->fillColour = barColour(0, 247, 243);
        secondBarWidget->emptyColour = barColour(35, 95, 112);
    }
    healthIcon =
        addOrDrop(*this, new jxcTexImage(frontEnd::record(16, 116, 8, 8, kHealthIcon), kGuiIcons));
    if (healthIcon)
        healthIcon->setUV(guiTexels(kGuiIcons, 120, 112, 128, 120));
    secondIcon =
        addOrDrop(*this, new jxcTexImage(frontEnd::record(16, 126, 8, 8, kSecondIcon), kGuiIcons));
    setSecondIcon(secondIcon, false);
    smallModel =
        addOrDrop(*this, new jxcModelImage(frontEnd::record(18, 78, 32, 32, kSmallModel), 0));
    // Starts with the bars and icons hidden, as no object has been looked up yet.
    showNothing();
}

// The cast also gives null when the slot is empty or holds a menu of another class.
unitInfo* unitInfo::current() {
    return dynamic_cast<unitInfo*>(theObjectDialog.menus[kDialogId]);
}

// A hero record counts only while its flag is 0; otherwise the type's name is used. A null object
// or a type without a record gives a single space, so the result can always be printed.
const char* unitInfo::nameOf(commandObj* object) {
    if (!object)
        return " ";
    const heroInfo* hero = object->heroIndex >= 0 ? heroInfo::get(object->heroIndex) : nullptr;
    if (hero && hero->flag == 0)
        return hero->getName();
    objectInfo* record = recordOf(object->objType);
    return record ? getString(record->getTextString()) : " ";
}

int32_t unitInfo::modelNumberOf(commandObj* object) {
    oxCNode* node = object ? object->getNode() : nullptr;
    if (!node)
        return 0;
    int32_t number = int32_t(node->getData(1));
    // Only a 0 on the node itself leads to the child, and the search goes no deeper than the first
    // one.
    if (number == 0 && node->getFirstChild())
        number = int32_t(node->getFirstChild()->getData(1));
    return number;
}

// The handle is looked up again here because the object may have died since it was drawn. The
// pickup stays with the unit when this returns true; it leaves only when the order is carried out.
bool unitInfo::requestPickupDrop(int32_t handle) {
    commandObj* object = obj_index_list::getObject(handle);
    if (!object || !object->carriedPowerup)
        return false;
    // Every machine drops it when the order is carried out, at the same frame.
    theJx.orders.sendUnitOrder(OM_O, ORDER_DROP_PICKUP, object, 0);
    return true;
}

// Edits the shared selection as it searches. Dead handles are removed only until a live one
// reaches the head, so those further back stay for now. A live object of another player is neither
// removed nor skipped: the result is null, even if an own object follows.
commandObj* unitInfo::firstOwnSelected() {
    oxCList<uint32_t>& list = commandObj::selectionList;
    while (list.count > 0 && !obj_index_list::getObject(int32_t(list[0])))
        list.removeAt(0);
    if (list.count == 0)
        return nullptr;
    commandObj* object = obj_index_list::getObject(int32_t(list[0]));
    const player* local = getLocalPlayer();
    return object && local && object->owner == local ? object : nullptr;
}

int32_t unitInfo::smallModelOf(commandObj* object) {
    // A carried pickup shows the model its own node carries; its children are the pickup's
    // spinning parts, not another model, so a node holding none shows none.
    if (object->carriedPowerup) {
        const oxCNode* node = object->carriedPowerup->getNode();
        return node ? int32_t(node->getData(1)) : 0;
    }
    const int32_t type = object->objType;
    // Types outside 32 to 70 and objects without a timer leave early, so the timer can be
    // dereferenced below.
    if (type < 32 || type > 70 || !object->timer)
        return 0;
    objectInfo* record = recordOf(type);
    if (!record || !makesThings(record->getBuildingClassType()))
        return 0;
    const commandObjTimer& timer = *object->timer;
    // A timer of a different kind shows no model, even in a building that makes things.
    return timer.kind == commandObjTimer::kManufacture ? timer.productType : 0;
}

// Both models are set on every call, with 0 when there is no object, so nothing of the previous
// one remains. That is also why showNothing need not touch them.
void unitInfo::refresh() {
    commandObj* object = firstOwnSelected();
    if (modelView)
        modelView->setModelType(object ? modelNumberOf(object) : 0, 1);
    if (smallModel)
        smallModel->setModelType(object ? smallModelOf(object) : 0, 1);
    shownHandle = object ? object->handleRecord.handle : 0;
    if (object)
        showObject(object);
    else
        showNothing();
}

void unitInfo::showObject(commandObj* object) {
    setShown(healthBar, true);
    health = object->health;
    healthMaximum = object->getMaxHealth();
    if (name) {
        // snprintf cuts a name longer than kMaxCopy and still ends it with a zero.
        char text[jxcText::kMaxCopy + 1];
        std::snprintf(text, sizeof text, "%s", nameOf(object));
        name->setText(text);
        name->layout();
    }
    // Has to run before secondKind is read, since it decides whether the bar and its icon appear.
    fillSecondBar(object);
    const bool barShown = secondKind != kNoBar;
    setShown(secondBarWidget, barShown);
    setShown(secondIcon, barShown);
    if (barShown && secondKind != kDisrupter && secondBarWidget)
        secondBarWidget->setLabel(frontEnd::white(0), " ", 0, 0, 0, false);
    setShown(healthIcon, true);
}

// Hides the bars but leaves their numbers alone, so a reader has to check the shown flag before
// trusting health or second.
void unitInfo::showNothing() {
    if (name) {
        name->setText(" ");
        name->layout();
    }
    secondKind = kNoBar;
    for (jxComponant* w :
         {static_cast<jxComponant*>(healthBar), static_cast<jxComponant*>(secondBarWidget),
          static_cast<jxComponant*>(healthIcon), static_cast<jxComponant*>(secondIcon)})
        setShown(w, false);
}

// The first matching case wins: progress or charge, then the two disrupter types, ammunition and
// last cargo. An armed carrier therefore shows its ammunition and not its load.
void unitInfo::fillSecondBar(commandObj* object) {
    float remaining = 0.0f, full = 0.0f;
    const int kind = getProgressInfo(object, remaining, full);
    const int32_t type = object->objType;
    // An object still in GS_BUILD skips this case and is judged by the later ones.
    if (progressShown(kind) && object->state != GS_BUILD) {
        secondKind = kind == 0 ? kProgress : kCharge;
        setSecondIcon(secondIcon, kind == 0);
        // With full at 100 and remaining at 30 the bar reads 70 of 100. A weather centre reads 30
        // of 100, except for kind 7, where it also reads 70.
        secondMaximum = full;
        // A weather centre counts its charge down; everything else shows the part done.
        second = type == kWeatherCentre && kind != 7 ? remaining : full - remaining;
        return;
    }
    if (type == kShockVehicle || type == kDisrupterType) {
        secondKind = kDisrupter;
        second = 0.0f;
        secondMaximum = kDisrupterMaximum;
        return;
    }
    if (object->combat && object->combat->getWeaponType() != 0) {
        secondKind = kAmmunition;
        // An index outside the weapon mounts must not reach the ammo array, so it counts as no
        // rounds.
        const int weapon = object->combat->currentWeapon();
        const int32_t ammunition =
            weapon >= 0 && weapon < commandObj::kWeaponMounts ? object->ammo[weapon] : 0;
        // -1 stands for unlimited ammunition, drawn as a full bar of 1 out of 1.
        if (ammunition == -1) {
            second = secondMaximum = 1.0f;
        } else {
            second = float(ammunition);
            secondMaximum =
                float(objectInfo::getNumShotsOf(object->combat->getWeaponType(), weapon));
        }
        return;
    }
    if (object->getCargoCount() > 0) {
        secondKind = kCargo;
        auto* helicopter =
            type == kTransportHelicopter ? dynamic_cast<cargoVehicle*>(object) : nullptr;
        // Other carriers simply count heads against their limit; only the transport helicopter
        // weighs passengers by size.
        if (!helicopter) {
            second = float(object->getCargoCount());
            secondMaximum = float(object->getCargoLimit());
            return;
        }
        int small = 0, middle = 0, large = 0;
        for (int i = 0; i < helicopter->getCargoCount(); ++i) {
            commandObj* passenger = obj_index_list::getObject(helicopter->getCargoHandle(i));
            // A handle that no longer resolves gets size 0 and is counted in none of the three
            // groups.
            const int size = passenger ? objectInfo::getCargoSize(passenger->objType) : 0;
            if (size == 1)
                ++small;
            else if (size == 4)
                ++middle;
            else if (size == 8)
                ++large;
        }
        // One passenger of 8 or two of 4 use up all the room, so the bar is full whatever else is
        // aboard. Below that at most one middle passenger is left: three small ones and a middle
        // one make 3 + 4 = 7 of 8.
        if (large >= 1 || middle >= 2) {
            second = secondMaximum = 1.0f;
        } else {
            secondMaximum = kHelicopterRoom;
            second = float(small + (middle == 1 ? 4 : 0));
        }
        return;
    }
    secondKind = kNoBar;
}

void unitInfo::draw(int32_t layer) {
    // Comes before the minimised test so that the selection is still cleaned and shownHandle stays
    // current while nothing is painted.
    refresh();
    if (minimised && minimiseShown)
        return;
    for (int32_t i = 0; i < kMaxComponants; ++i) {
        jxComponant* c = componants.get(i);
        // Slots may be empty, so the whole range is walked and null entries are passed over.
        if (!c || !c->shown)
            continue;
        c->drawBackground(layer + 1);
        c->drawLabel(layer + 1);
        c->draw(layer + 1);
    }
}

int32_t unitInfo::command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) {
    // A componant without a layout gets 0xFFFF, which matches none of the panel's ids.
    const uint16_t id =
        componant && componant->layout ? uint16_t(componant->layout->componantId) : 0xFFFF;
    // The drop goes out on release, not on press. With nothing shown the message is still used up,
    // but no order is sent.
    if (message == kRelease && id == kSmallModel) {
        if (shownHandle != 0) {
            componant->lostFocus(kPointer, key);
            requestPickupDrop(shownHandle);
        }
        return kNothing;
    }
    if (message == kPress) {
        // The small model takes focus from any button as long as an object is shown; the other
        // widgets need the left button.
        if (id == kSmallModel) {
            if (shownHandle != 0)
                componant->gainedFocus(kPointer, 0);
        } else if (componant && (buttons & frontEnd::kLeftButton)) {
            componant->gainedFocus(kPointer, key);
        }
        return kNothing;
    }
    return SecondaryCommandProc(message, componant, key, buttons);
}
