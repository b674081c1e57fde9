// The command panel's pop-up menu: opening for an own object, its build, cargo and command
// entries, their layout around the centre with the frame pieces, the input pass with hovering,
// tool tips and clicks, and the draw pass with the counts.
#include "ingame/userinterface.h"

#include "buildings/antiairgun.h"
#include "buildings/antitankgun.h"
#include "buildings/researchf.h"
#include "catalogue/objinfo.h"
#include "gui/camplayer.h"
#include "gui/componant.h"
#include "ingame/mousex.h"
#include "ingame/overlayshape.h"
#include "oxrendercontext.h"
#include "players/heroes.h"
#include "players/player.h"
#include "shell/attributemap.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "shell/trace.h"
#include "world/building.h"
#include "world/cargobuilding.h"
#include "world/cargovehicle.h"
#include "world/comandob.h"
#include "world/combat.h"
#include "world/objindex.h"
#include "world/shield.h"
#include "world/sob.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int32_t kFirstBuilding = 32;
constexpr int32_t kLastBuilding = 70;
constexpr int32_t kFlagType = 138;
constexpr int32_t kWallGate = 42;
constexpr int32_t kCommandCentre = 36;
constexpr int32_t kResearchFacility = 47;
constexpr int32_t kMaxListed = 24;
constexpr int16_t kFrameLayer = 1013;
constexpr int16_t kModelLayer = 1014;
constexpr int kDisabledAlpha = 64;
constexpr int32_t kCargoCommand = 312;

// Command ids.
enum : int32_t {
    kAggressive = 288,
    kDefensive = 289,
    kWeaponOne = 290,
    kWeaponNone = 291,
    kGuard = 293,
    kWeaponTwo = 294,
    kWeatherOne = 295,
    kHoldFire = 296,
    kShield = 297,
    kWeatherTwo = 298,
    kResearchUnitArmour = 299,
    kResearchUnitSpeed = 300,
    kSell = 302,
    kResearchWeapons = 303,
    kWeatherNone = 304,
    kRally = 305,
    kCruiserWeapon = 306,
    kResearchBuildingArmour = 307,
    kGoUp = 308,
    kGoDown = 309,
    kStop = 310,
    kRepeat = 316,
    kFighters = 317,
    kBombers = 318,
};

bool isCommandId(int32_t type) {
    return type >= 288 && type <= 318;
}

bool isBuildingType(int32_t type) {
    return type >= kFirstBuilding && type <= kLastBuilding;
}

// The four research items in the order they are listed, their research and label.
struct researchItem {
    int32_t id;
    int32_t research;
    int32_t label;
};
constexpr researchItem kResearchItems[] = {
    {kResearchUnitSpeed, researchf::kUnitSpeed, 391},
    {kResearchUnitArmour, researchf::kUnitArmour, 389},
    {kResearchWeapons, researchf::kWeapons, 390},
    {kResearchBuildingArmour, researchf::kBuildingArmour, 399},
};

const researchItem* researchItemOf(int32_t id) {
    for (const researchItem& item : kResearchItems)
        if (item.id == id)
            return &item;
    return nullptr;
}

// The build grid: (type, row, column).
struct gridPlace {
    int32_t type;
    int32_t row;
    int32_t column;
};
constexpr gridPlace kBuildGrid[] = {
    // The construction robot's buildings.
    {32, 0, 0},
    {35, 0, 1},
    {59, 0, 2},
    {33, 0, 3},
    {34, 0, 4},
    {46, 1, 0},
    {52, 1, 1},
    {54, 1, 2},
    {53, 1, 3},
    {56, 1, 4},
    {47, 2, 0},
    {48, 2, 1},
    {49, 2, 2},
    {38, 2, 3},
    {44, 2, 4},
    {40, 3, 0},
    {55, 3, 1},
    {39, 3, 2},
    {41, 3, 3},
    {42, 3, 4},
    // Robots (9 and 2 never share a menu).
    {9, 0, 0},
    {2, 0, 0},
    {3, 0, 1},
    {4, 0, 2},
    {1, 0, 3},
    {8, 1, 0},
    {5, 1, 1},
    {6, 1, 2},
    {7, 1, 3},
    // Ground vehicles.
    {16, 0, 0},
    {15, 0, 1},
    {11, 0, 2},
    {12, 0, 3},
    {10, 0, 4},
    {13, 1, 0},
    {14, 1, 1},
    {17, 1, 2},
    {19, 1, 3},
    {18, 1, 4},
    // Aircraft.
    {20, 0, 0},
    {21, 0, 1},
    {22, 0, 2},
    {24, 1, 0},
    {25, 1, 1},
    {26, 1, 2},
    // Ships.
    {27, 0, 0},
    {29, 0, 1},
    {28, 0, 2},
    {30, 0, 3},
    {31, 0, 4},
};

// Frame pieces of the strip in texture pixels.
const oxCBox2d kSingle(0, 64, 32, 96);
const oxCBox2d kTopOfTwo(0, 0, 32, 32);
const oxCBox2d kBottomOfTwo(0, 32, 32, 64);
const oxCBox2d kCentrePiece(0, 96, 32, 128);
const oxCBox2d kTopOfThree(0, 144, 32, 176);
const oxCBox2d kMiddleOfThree(0, 176, 32, 208);
const oxCBox2d kBottomOfThree(0, 208, 32, 240);

objectInfo* recordOf(int32_t type) {
    return type >= 0 && type < kObjectTypes ? objectInfoTable[type] : nullptr;
}

const char* displayName(int32_t type) {
    objectInfo* record = recordOf(type);
    return record ? getString(record->getTextString()) : "";
}

const heroInfo* heroOf(const commandObj* object) {
    return object->heroIndex >= 0 ? heroInfo::get(object->heroIndex) : nullptr;
}

// The cell under the object is water (the bit of value 2).
bool overWater(commandObj* object) {
    const objpos at = object->livePosition();
    return (attributeMap::getCell(int32_t(std::floor(at.x)), int32_t(std::floor(at.z))) &
            attributeMap::kWater) != 0;
}

int32_t cargoHandleAt(commandObj* carrier, int index) {
    if (auto* vehicle = dynamic_cast<cargoVehicle*>(carrier))
        return vehicle->getCargoHandle(index);
    if (auto* hold = dynamic_cast<cargoBuilding*>(carrier))
        return hold->getCargoHandle(index);
    return 0;
}

// The building class that makes the unit class a factory lists.
objectInfo::unitClassType unitClassBuiltBy(objectInfo::buildingClassType cls) {
    switch (cls) {
    case objectInfo::BUILDING_CLASS_COMMAND_CENTRE:
        return objectInfo::UNIT_CLASS_CONSTRUCTION;
    case objectInfo::BUILDING_CLASS_AIR_FACTORY:
        return objectInfo::UNIT_CLASS_AIR;
    case objectInfo::BUILDING_CLASS_GROUND_FACTORY:
        return objectInfo::UNIT_CLASS_GROUND;
    case objectInfo::BUILDING_CLASS_GROUND_ROBOT_FACTORY:
        return objectInfo::UNIT_CLASS_GROUND_ROBOT;
    case objectInfo::BUILDING_CLASS_GROUND_VEHICLE_FACTORY:
        return objectInfo::UNIT_CLASS_GROUND_VEHICLE;
    case objectInfo::BUILDING_CLASS_SEA_FACTORY:
        return objectInfo::UNIT_CLASS_SEA;
    default:
        return objectInfo::UNIT_CLASS_NONE;
    }
}

bool hasRepeatBuild(objectInfo::buildingClassType cls) {
    return unitClassBuiltBy(cls) != objectInfo::UNIT_CLASS_NONE ||
           cls == objectInfo::BUILDING_CLASS_REPAIR_CENTRE ||
           cls == objectInfo::BUILDING_CLASS_RESEARCH_CENTRE;
}

bool makesUnitsOf(int32_t type, objectInfo::unitClassType wanted) {
    objectInfo* record = recordOf(type);
    if (!record || record->getUnitClassType() == objectInfo::UNIT_CLASS_NONE)
        return false;
    if (record->getUnitClassType() == wanted)
        return true;
    for (int sub = 1; sub <= 4; ++sub)
        if (record->getUnitSubClassType(sub) == wanted)
            return true;
    return false;
}

// The first of the owner's aircraft of the type that stands idle.
commandObj* idleAircraft(commandObj* hangar, int32_t type) {
    commandObj* found = nullptr;
    if (!hangar->owner)
        return nullptr;
    hangar->owner->forEachObjectOfType(
        type,
        [](commandObj* plane, void* out) {
            auto** first = static_cast<commandObj**>(out);
            if (!*first && plane->orders.count == 0 && plane->state == GS_STAND)
                *first = plane;
        },
        &found);
    return found;
}

bool isMountedGun(commandObj* object) {
    if (auto* gun = dynamic_cast<antitankgun*>(object))
        return gun->parentHandle != 0;
    if (auto* gun = dynamic_cast<antiairgun*>(object))
        return gun->parentHandle != 0;
    return false;
}

} // namespace

// ---- opening and closing -------------------------------------------------------------------------

popupMenu::popupMenu() = default;

popupMenu::~popupMenu() {
    dropItems();
    deleteEntries();
    for (menuInfo*& entry : slots) {
        delete entry;
        entry = nullptr;
    }
}

bool popupMenu::isClosing() {
    if (!theJx.panel)
        return false;
    const popupMenu* menu = theJx.panel->menu();
    return menu && menu->closeRequest != 0;
}

void popupMenu::setActive(bool on) {
    if (active && !on)
        closeRequest = 1;
    else
        active = on ? 1 : 0;
}

void popupMenu::dropItems() {
    panelGlobals& panel = commandPanel();
    for (int i = 0; i < ownItems.count; ++i) {
        panel.drawList.removeAll(ownItems[i]);
        delete ownItems[i];
    }
    ownItems.count = 0;
}

void popupMenu::deleteEntries() {
    for (int i = 0; i < copies.count; ++i)
        delete copies[i];
    copies.count = 0;
}

void popupMenu::openFor(int32_t handle) {
    if (handle == 0) {
        setActive(false);
        return;
    }
    if (handle == object)
        return;
    commandObj* target = obj_index_list::getObject(handle);
    if (!target || !target->owner || target->owner != getLocalPlayer() || target->objType < 1 ||
        target->objType > kLastBuilding || target->objType == kWallGate ||
        player::isHiddenHero(target)) {
        setActive(false);
        return;
    }
    object = handle;
    active = 1;
    closeRequest = 0;
    tipBelow = 1;
    inputDelay = 2;
    anchor = objpos(320.0f, 0.0f, 240.0f);
    deleteEntries();
    buildObjectEntries(target);
    buildCommandEntries(target);
    if (copyEntries() > 0) {
        layout(320, 240);
    } else {
        dropItems();
        setActive(false);
    }
    if (!closeRequest && renderContext) {
        mousex::global().set_absolute(renderContext->getScreenWidth() / 2 + 12,
                                      renderContext->getScreenHeight() / 2 + 12, 0);
    }
}

// ---- entries -------------------------------------------------------------------------------------

int32_t popupMenu::panelSlotOf(int32_t type, int32_t& running) {
    for (const gridPlace& place : kBuildGrid)
        if (place.type == type)
            return place.row * 5 + place.column + 16;
    return running++;
}

menuInfo* popupMenu::addEntry(int32_t slot) {
    if (slotCount >= kSlots)
        return nullptr;
    auto* entry = new menuInfo();
    entry->slot = slot;
    slots[slotCount++] = entry;
    return entry;
}

void popupMenu::buildObjectEntries(commandObj* target) {
    for (menuInfo*& entry : slots) {
        delete entry;
        entry = nullptr;
    }
    slotCount = 0;
    if (target->state == GS_BUILD || target->state == GS_UNDER_SHIPYARD_REPAIR)
        return;
    const bool building = isBuildingType(target->objType);
    bool usable = true;
    if ((!building && !target->isOnGround()) || overWater(target))
        usable = false;
    player* local = getLocalPlayer();
    const int32_t techLevel = target->owner ? target->owner->getTechLevel() : 0;

    if (target->isCarrier() && target->getCargoCount() > 0) {
        const bool vehicleCarrier = dynamic_cast<cargoVehicle*>(target) != nullptr;
        const int32_t half = target->getCargoLimit() / 2;
        int32_t slot = 16;
        for (int i = 0; i < target->getCargoCount(); ++i) {
            const int32_t handle = cargoHandleAt(target, i);
            commandObj* passenger = obj_index_list::getObject(handle);
            if (!passenger)
                continue;
            menuInfo* entry = addEntry(slot);
            if (!entry)
                break;
            const heroInfo* hero = heroOf(passenger);
            entry->label = hero && (!vehicleCarrier || hero->flag == 0)
                               ? hero->getName()
                               : displayName(passenger->objType);
            oxCNode* node = passenger->getNode();
            int32_t key = node ? int32_t(node->getData(1)) : 0;
            if (key == 0 && node && node->getFirstChild())
                key = int32_t(node->getFirstChild()->getData(1));
            entry->type = key;
            entry->kind = 1;
            entry->command = kCargoCommand;
            entry->passenger = handle;
            entry->enabled = vehicleCarrier || usable ? 1 : 0;
            slot = slot - 15 == half ? 21 : slot + 1;
        }
        return;
    }

    objectInfo* record = recordOf(target->objType);
    if (!record)
        return;
    int32_t running = 16;
    int listed = 0;
    auto addBuild = [&](int32_t type) {
        objectInfo* built = recordOf(type);
        menuInfo* entry = addEntry(panelSlotOf(type, running));
        if (!entry)
            return;
        entry->icon = int32_t(built->getBuildIcon());
        entry->type = type;
        entry->label = displayName(type);
        entry->cost = int32_t(built->getMaterialCost());
        entry->count = target->orders.countOrders(ORDER_BUILD, type);
        ++listed;
    };
    if (!building && target->objType != kFlagType) {
        if (record->getUnitClassType() != objectInfo::UNIT_CLASS_CONSTRUCTION)
            return;
        for (int32_t type = kFirstBuilding; type <= kLastBuilding && listed < kMaxListed; ++type) {
            objectInfo* built = recordOf(type);
            if (built && built->getBuildingClassType() != objectInfo::BUILDING_CLASS_NONE &&
                objectInfo::isClassListed(type) && built->getTechLevel() <= techLevel && local &&
                local->getAllowance(type) > 0)
                addBuild(type);
        }
        return;
    }
    const objectInfo::unitClassType wanted = unitClassBuiltBy(record->getBuildingClassType());
    if (wanted == objectInfo::UNIT_CLASS_NONE)
        return;
    auto consider = [&](int32_t type) {
        objectInfo* built = recordOf(type);
        if (listed < kMaxListed && built && objectInfo::isClassListed(type) &&
            makesUnitsOf(type, wanted) && built->getTechLevel() <= techLevel && local &&
            local->getTypeCount(type) < local->getMaxAvailable(type))
            addBuild(type);
    };
    for (int32_t type = 10; type <= 31; ++type)
        consider(type);
    for (int32_t type = 1; type <= 9; ++type)
        consider(type);
}

void popupMenu::addCommand(int32_t id, int32_t label, int32_t slot, uint8_t highlight) {
    menuInfo* entry = addEntry(slot);
    if (!entry)
        return;
    entry->type = id;
    entry->command = id;
    entry->label = getString(label);
    entry->kind = 1;
    entry->highlight = highlight;
}

void popupMenu::buildCommandEntries(commandObj* target) {
    leftSlot = 0;
    rightSlot = 16;
    const int32_t type = target->objType;
    const bool built = target->state == GS_BUILD || target->state == GS_UNDER_SHIPYARD_REPAIR;
    objectInfo* record = recordOf(type);
    if (!built && objectInfo::isFactoryType(type))
        addCommand(kRally, 374, leftSlot++);
    if (isMountedGun(target))
        return;
    if (type >= kFirstBuilding && type <= 61 && type != kCommandCentre)
        addCommand(kSell, 376, leftSlot++);
    if (built)
        return;
    if (target->isCarrier() && target->getCargoCount() > 0 &&
        (isBuildingType(type) || target->isOnGround()))
        addCommand(kCargoCommand, 378, leftSlot++);
    if (type >= 1 && type <= 31 && type != 15)
        addCommand(kGuard, 373, leftSlot++);
    auto* factory = dynamic_cast<building*>(target);
    if (factory && isBuildingType(type) && type != kResearchFacility && record &&
        hasRepeatBuild(record->getBuildingClassType())) {
        if (factory->repeatBuild)
            addCommand(kRepeat, 729, leftSlot++, 1);
        else
            addCommand(kRepeat, 730, leftSlot++);
    }
    bool stanceOrShield = false;
    if ((type < 52 || type > 56) && target->combat) {
        const uint16_t aggression = target->combat->getAggression();
        if (aggression & 3u) {
            const uint16_t bits = aggression & 3u;
            addCommand(kDefensive, 372, rightSlot++, bits == 1 ? 1 : 0);
            addCommand(kHoldFire, 371, rightSlot++, bits == 3 ? 1 : 0);
            addCommand(kAggressive, 370, rightSlot++, bits == 2 ? 1 : 0);
            stanceOrShield = true;
        }
    }
    if (record && record->getCanShield()) {
        const bool up = target->shield && target->shield->active;
        addCommand(kShield, up ? 382 : 383, rightSlot++);
        stanceOrShield = true;
    }
    if (type >= 20 && type <= 26) {
        if (target->isOnGround())
            addCommand(kGoDown, 489, leftSlot++);
        else
            addCommand(kGoUp, 488, leftSlot++);
    }
    if (target->orders.count > 0)
        addCommand(kStop, 375, leftSlot++);
    if (type == 6) {
        const int mount = target->combat ? target->combat->getWeaponMount(0) : -1;
        addCommand(kWeaponOne, 387, leftSlot++, mount == 1 ? 1 : 0);
        addCommand(kWeaponTwo, 386, leftSlot++, mount == 2 ? 1 : 0);
        addCommand(kWeaponNone, 388, leftSlot++, mount == 0 ? 1 : 0);
    }
    if (type == 28)
        addCommand(kCruiserWeapon, 396, leftSlot++);
    if (type == 34) {
        if (idleAircraft(target, 25))
            addCommand(kFighters, 522, leftSlot++);
        if (idleAircraft(target, 26))
            addCommand(kBombers, 523, leftSlot++);
    }
    if (type == kResearchFacility) {
        for (const researchItem& item : kResearchItems) {
            addCommand(item.id, item.label, rightSlot++);
            menuInfo* entry = slotCount > 0 ? slots[slotCount - 1] : nullptr;
            if (!entry || entry->type != item.id)
                continue;
            // The level line is the one the facility raises for the research.
            const bool open =
                target->owner && target->owner->getResearchLevel(
                                     researchf::levelLineOf(item.research)) < researchf::kMaxLevel;
            entry->enabled = open ? 1 : 0;
            entry->cost = open ? panelGlobals::kResearchCost : 0;
        }
    }
    if (type == 38) {
        const int32_t first = stanceOrShield ? 21 : 16;
        addCommand(kWeatherNone, 394, first);
        addCommand(kWeatherOne, 392, first + 1);
        addCommand(kWeatherTwo, 395, first + 2);
    }
}

int popupMenu::copyEntries() {
    int copied = 0;
    for (menuInfo* entry : slots) {
        if (!entry)
            continue;
        copies.add(new menuInfo(*entry));
        ++copied;
    }
    return copied;
}

// ---- layout --------------------------------------------------------------------------------------

void popupMenu::layout(int32_t cx, int32_t cy) {
    centreX = cx;
    centreY = cy;
    dropItems();
    panelGlobals& panel = commandPanel();
    const oxCColour colour = theJx.profile ? theJx.profile->getPanelColour() : oxCColour();
    std::fill(std::begin(panel.occupiedLeft), std::end(panel.occupiedLeft), 0);
    std::fill(std::begin(panel.occupiedRight), std::end(panel.occupiedRight), 0);
    auto occupancyOf = [&](int32_t slot) -> uint8_t* {
        if (slot >= 0 && slot <= 15)
            return &panel.occupiedLeft[slot];
        if (slot >= 16 && slot - 16 < 32)
            return &panel.occupiedRight[slot - 16];
        return nullptr;
    };
    for (int i = 0; i < copies.count; ++i)
        if (uint8_t* cell = occupancyOf(copies[i]->slot))
            *cell = 1;
    const int32_t w = itemWidth, h = itemHeight;
    for (int i = 0; i < copies.count; ++i) {
        menuInfo* entry = copies[i];
        const int32_t s = entry->slot;
        // A slot beyond the occupancy arrays has no place in the grid.
        if (!occupancyOf(s))
            continue;
        int32_t x, y;
        if (s <= 15) {
            x = cx - w / 2 - w * (s + 1);
            y = cy - h / 2;
        } else {
            x = cx - w / 2 + w * ((s - 16) % 5 + 1);
            y = cy - h / 2 + h * ((s - 16) / 5);
        }
        auto* item = new uItem();
        item->x = float(x - 1);
        item->y = float(y - 1);
        item->width = w;
        item->height = h;
        item->info = entry;
        item->colour = colour;
        item->entry = 1;
        item->source = findFramePiece(s);
        panel.drawList.add(item);
        ownItems.add(item);
    }
    auto* centre = new uItem();
    centre->x = float(cx - w / 2);
    centre->y = float(cy - h / 2);
    centre->width = w;
    centre->height = h;
    centre->colour = colour;
    centre->centre = 1;
    centre->source = kCentrePiece;
    panel.drawList.add(centre);
    ownItems.add(centre);
}

oxCBox2d popupMenu::findFramePiece(int32_t slot) const {
    const panelGlobals& panel = commandPanel();
    const bool left = slot <= 15;
    const int32_t index = left ? slot : slot - 16;
    const uint8_t* group = left ? panel.occupiedLeft : panel.occupiedRight;
    const int32_t row = index / 5, column = index % 5;
    auto occupied = [&](int32_t r) {
        const int32_t at = r * 5 + column;
        return r >= 0 && at >= 0 && at < 32 && group[at] != 0;
    };
    switch (row) {
    case 0:
        if (occupied(1))
            return occupied(2) ? kTopOfThree : kTopOfTwo;
        return kSingle;
    case 1:
        if (occupied(0) && occupied(2))
            return kMiddleOfThree;
        if (occupied(0))
            return kBottomOfTwo;
        if (occupied(2))
            return kTopOfTwo;
        return kSingle;
    case 2:
        if (occupied(1) && occupied(0))
            return kBottomOfThree;
        if (occupied(1))
            return kBottomOfTwo;
        return kSingle;
    default:
        trace("%s", "Fallen thru texture finder - ACHTUNG !!!!");
        return kSingle;
    }
}

// ---- the input pass ------------------------------------------------------------------------------

bool popupMenu::processInput(const objpos& pointer, int32_t buttons, int32_t, int32_t, int32_t) {
    panelGlobals& panel = commandPanel();
    commandObj* target = object > 0 ? obj_index_list::getObject(object) : nullptr;
    if (object == -1 || (object != 0 && !target))
        closeRequest = 1;
    if (closeRequest) {
        closeRequest = 0;
        dropItems();
        active = 0;
        object = 0;
        panel.hoverTimer.reset();
    }
    if (rebuildRequest && object != 0 && target) {
        deleteEntries();
        buildObjectEntries(target);
        buildCommandEntries(target);
        if (copyEntries() > 0) {
            layout(int32_t(anchor.x), int32_t(anchor.z));
        } else {
            dropItems();
            setActive(false);
        }
        layout(int32_t(anchor.x), int32_t(anchor.z));
        rebuildRequest = 0;
        return true;
    }
    if (inputDelay > 0) {
        --inputDelay;
        return false;
    }
    const float px = pointer.x, py = pointer.z;
    bool overAny = false;
    auto placeTip = [&]() {
        if (tipBelow) {
            panel.toolTipX = px;
            panel.toolTipY = py + float(itemHeight / 2);
        } else {
            panel.toolTipX = px + float(itemWidth);
            panel.toolTipY = py;
        }
        if (!panel.hoverTimer.isRunning())
            panel.hoverTimer.resume();
    };
    // A click may close or rebuild the menu: the items are walked by index over a stable count.
    for (int i = 0; i < ownItems.count; ++i) {
        uItem* item = ownItems[i];
        const bool inside = item->x <= px && px <= item->x + float(item->width - 1) &&
                            item->y <= py && py <= item->y + float(item->height - 1);
        if (item->centre) {
            if (!inside)
                continue;
            overAny = true;
            if (target) {
                const heroInfo* hero = heroOf(target);
                panel.toolTip =
                    hero && hero->flag == 0 ? hero->getName() : displayName(target->objType);
            }
            placeTip();
            if (buttons & 3)
                closeRequest = 1;
            continue;
        }
        item->hover = inside ? 1 : 0;
        if (!inside || !item->info)
            continue;
        overAny = true;
        menuInfo* entry = item->info;
        double seconds = 0.0;
        double cost = 0.0;
        if (researchItemOf(entry->type) && entry->kind == 1) {
            seconds = double(panelGlobals::kResearchCost) / panelGlobals::kBuildRate * 60.0;
            cost = panelGlobals::kResearchCost;
        } else if (entry->kind == 0) {
            objectInfo* record = recordOf(entry->type);
            cost = record ? double(record->getMaterialCost()) : 0.0;
            double rate = panelGlobals::kBuildRate;
            if (record && record->getUseBuildTimeMultiplier())
                rate = double(panelGlobals::kBuildRate) /
                       double(record->getBuildTimeMultiplier() / 100u);
            seconds = cost / rate * 60.0;
        }
        const int whole = std::isfinite(seconds) ? int(seconds) : 0;
        if (whole != 0)
            std::snprintf(toolTip, sizeof toolTip, "%s (%02d:%02d - $%04d)", entry->label,
                          whole / 60, whole % 60, int(cost));
        else
            std::snprintf(toolTip, sizeof toolTip, "%s", entry->label);
        panel.toolTip = toolTip;
        placeTip();
        if (buttons & 3) {
            if (entry->kind == 1)
                commandClick(entry, buttons);
            else
                buildClick(entry, buttons);
        }
    }
    if (!overAny)
        panel.hoverTimer.reset();
    return false;
}

// ---- clicks --------------------------------------------------------------------------------------

void popupMenu::buildClick(menuInfo* entry, int32_t buttons) {
    commandObj* target = obj_index_list::getObject(object);
    if (!target)
        return;
    target->panelOrder(buttons, entry->icon, -1, entry->type != 0, entry->type);
    if (!isBuildingType(target->objType) && target->objType != kFlagType)
        closeRequest = 1;
}

void popupMenu::commandClick(menuInfo* entry, int32_t buttons) {
    commandObj* target = obj_index_list::getObject(object);
    if (!target)
        return;
    commandObj* passenger =
        entry->passenger > 0 ? obj_index_list::getObject(entry->passenger) : nullptr;
    if ((entry->type >= 1 && entry->type <= kLastBuilding && !isCommandId(entry->type)) ||
        (passenger && heroOf(passenger))) {
        if (overWater(target) || !target->isOnGround())
            return;
        target->panelOrder(buttons, entry->icon, entry->passenger, entry->type != 0, entry->type);
        return;
    }
    if (!isCommandId(entry->type))
        return;
    MultOrder& orders = theJx.orders;
    bool close = true;
    switch (entry->type) {
    case kRally:
        theJx.rallyMode = 1;
        break;
    case kSell: {
        std::vector<commandObj*> sold;
        commandObj::forEachSelected([&](commandObj* each) {
            if (each->objType == kCommandCentre || isMountedGun(each))
                return;
            orders.sendUnitOrder(OM_O, ORDER_SELL, each, 2);
            if (each->isCarrier())
                orders.sendUnitOrder(OM_O, ORDER_UNLOAD, each, 2);
            sold.push_back(each);
        });
        for (commandObj* each : sold)
            each->deselect();
        break;
    }
    case kCargoCommand:
        if (overWater(target))
            break;
        if (isBuildingType(target->objType)) {
            orders.sendUnitOrder(OM_O, ORDER_UNLOAD, target, 0);
        } else if (target->isOnGround()) {
            commandObj::forEachSelected([&](commandObj* each) {
                if (each->isCarrier() && each->isOnGround())
                    orders.sendUnitOrder(OM_O, ORDER_UNLOAD, each, 32);
            });
        }
        break;
    case kGuard:
        theJx.guardMode = 1;
        break;
    case kRepeat: {
        objectInfo* record = recordOf(target->objType);
        auto* factory = dynamic_cast<building*>(target);
        if (factory && record && hasRepeatBuild(record->getBuildingClassType())) {
            factory->repeatBuild = factory->repeatBuild ? 0 : 1;
            rebuildRequest = 1;
        }
        close = false;
        break;
    }
    case kDefensive:
    case kHoldFire:
    case kAggressive: {
        const int32_t level = entry->type == kDefensive ? 1 : entry->type == kHoldFire ? 2 : 0;
        commandObj::forEachSelected([&](commandObj* each) {
            if (each->combat)
                orders.sendOI(OM_OI, ORDER_SETAGGRLEVEL, each, level);
        });
        break;
    }
    case kShield:
        orders.sendUnitOrder(OM_O, ORDER_SHIELD, target, 0);
        break;
    case kGoUp:
    case kGoDown:
        sob::sendGoUpDownToSelection();
        break;
    case kStop:
        commandObj::forEachSelected(
            [&](commandObj* each) { orders.sendUnitOrder(OM_OF, ORDER_STOP, each, 8); });
        break;
    case kWeaponOne:
        target->panelOrder(buttons, 32829, -1, false, 0);
        break;
    case kWeaponTwo:
        target->panelOrder(buttons, 32827, -1, false, 0);
        break;
    case kWeaponNone:
        target->panelOrder(buttons, 32828, -1, false, 0);
        break;
    case kCruiserWeapon:
        target->panelOrder(buttons, 32830, -1, false, 0);
        break;
    case kFighters:
    case kBombers: {
        commandObj* plane = idleAircraft(target, entry->type == kFighters ? 25 : 26);
        if (!plane) {
            close = false;
            break;
        }
        commandObj::deselectAll();
        plane->add_select(-1);
        if (!player::isHiddenHero(plane)) {
            plane->addToPendingSelection();
            plane->playSelectResponse();
        }
        break;
    }
    case kResearchUnitArmour:
    case kResearchWeapons:
    case kResearchUnitSpeed:
    case kResearchBuildingArmour: {
        close = false;
        const researchItem* item = researchItemOf(entry->type);
        const int32_t code = researchf::codeOfResearch(item->research);
        // Both buttons at once ask for nothing.
        if (buttons == 1 && !target->isInfected())
            target->panelOrder(1, code, -1, false, 0);
        else if (buttons == 2)
            target->panelOrder(2, code, -1, false, 0);
        break;
    }
    case kWeatherNone:
    case kWeatherOne:
    case kWeatherTwo:
        orders.sendOI(OM_OI, ORDER_SWITCH_WEAPON, target,
                      entry->type == kWeatherNone  ? 0
                      : entry->type == kWeatherOne ? 1
                                                   : 2);
        break;
    default:
        close = false;
        break;
    }
    if (close)
        closeRequest = 1;
}

// ---- drawing -------------------------------------------------------------------------------------

void popupMenu::refreshCounts(commandObj* target) {
    const bool facility = target->objType == kResearchFacility;
    for (int i = 0; i < ownItems.count; ++i) {
        menuInfo* entry = ownItems[i]->info;
        if (!entry)
            continue;
        if (facility) {
            const researchItem* item = entry->kind == 1 ? researchItemOf(entry->type) : nullptr;
            entry->count = item ? target->orders.countOrders(ORDER_RESEARCH, item->research) : 0;
        } else {
            entry->count = target->orders.countOrders(ORDER_BUILD, entry->type);
        }
    }
}

void popupMenu::draw() {
    if (!active)
        return;
    if (commandObj* target = obj_index_list::getObject(object))
        refreshCounts(target);
    for (int i = 0; i < ownItems.count; ++i) {
        const uItem& item = *ownItems[i];
        const menuInfo* entry = item.info;
        float x = float(int32_t(item.x + float(item.adjustX)));
        float y = float(int32_t(item.y + float(item.adjustY)));
        float w = float(item.width + item.adjustWidth);
        float h = float(item.height + item.adjustHeight);

        overlayShape frame;
        frame.texture = item.texture;
        frame.size = objsize(w, 0.0f, h);
        frame.textureBox = guiTexels(item.texture, item.source.getMin().x, item.source.getMin().y,
                                     item.source.getMax().x, item.source.getMax().y);
        oxCColour colour = item.colour;
        if (entry && !entry->enabled)
            colour.setAlpha(kDisabledAlpha);
        setShapeColour(frame, colour);
        fence::addShape(objpos(x, 0.0f, y), 6, frame, kFrameLayer, false);

        if (entry && entry->type != 0) {
            overlayShape model;
            model.modelSlot = entry->type;
            model.previewColour =
                entry->highlight ? oxCColour(0, 255, 0, 255) : oxCColour(255, 255, 255, 255);
            model.animationTime = -1.0f;
            if (item.hover) {
                x -= w * 0.25f;
                y -= h * 0.25f;
                w *= 1.5f;
                h *= 1.5f;
                model.spin = true;
            }
            model.size = objsize(w, 0.0f, h);
            if (isCommandId(entry->type)) {
                model.modelAngle = 0.0f;
                model.distanceType = SHOW_DIST_GIVEN;
                model.distance = 1.2f;
                model.offset = oxCVector3d(0.1f, 0.3f, 0.0f);
            } else {
                model.modelAngle = 225.0f;
                model.distanceType = SHOW_DIST_DIAGONAL;
                model.distance = 0.0f;
                model.offset = oxCVector3d(0.0f, 0.0f, 0.0f);
                oxCVector3d offset(0.0f, 0.0f, 0.0f);
                float angle = 0.0f;
                const float distance = getModelView(entry->type, offset, angle);
                if (distance != 0.0f) {
                    model.distanceType = SHOW_DIST_GIVEN;
                    model.distance = distance;
                    model.offset = offset;
                }
            }
            fence::addShape(objpos(x, 0.0f, y), 7, model, kModelLayer, false);
        }
        if (entry && entry->count != 0) {
            char number[16];
            std::snprintf(number, sizeof number, "%d", entry->count);
            const objpos at(float(int32_t(item.x) + 48 - 10), 0.0f,
                            float(int32_t(item.y) + 48 - 10));
            theGateway.queueTextCopy(whiteTextStyles[0], at, number, 0, kModelLayer);
        }
    }
}
