// The designer's editor: its state between openings, the object list with its filters, the
// Builds lists, the weapon buttons and the research grid, on the dialogs' control state.
#include "catalogue/options.h"

#include "catalogue/tuningvalues.h"

#include "dlgdialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "oxlockstep.h"

namespace {

constexpr int32_t kObjectList = 1034;
constexpr int32_t kFirstBuildsList = 1073;
constexpr int32_t kWeaponButtons[kWeaponSlots] = {1169, 1083, 1085, 1086, 1087, 1088};

// The research grid's columns are the unit classes Air, Ground Vehicle, Ground Robot and Sea;
// rows: speed, damage and armour, each a percent row and a cost row.
constexpr int32_t kGridClasses[4] = {1, 3, 4, 5};
constexpr int32_t kPercentRows[3][4] = {
    {1162, 1167, 1170, 1173}, {1165, 1168, 1171, 1174}, {1166, 1169, 1172, 1175}};
constexpr int32_t kCostRows[3][4] = {
    {1163, 1176, 1177, 1178}, {1179, 1180, 1181, 1182}, {1183, 1184, 1185, 1186}};

bool isBuildingType(OBJ_TYPE type) {
    return type >= 32 && type <= 70;
}

bool passesFilter(const optionEditorState& state, OBJ_TYPE type, const objectOptions& r) {
    switch (state.category) {
    case 0:
        return isBuildingType(type) && r.buildingClass != 0;
    case 2:
        if (type == 138)
            return false;
        return isBuildingType(type) ? r.buildingClass == 0 : r.unitClass == 0;
    case 1:
        switch (state.subCategory) {
        case 0:
            return r.unitClass == 1;
        case 1:
            return r.unitClass == 2 || r.unitClass == 3;
        case 2:
            return r.unitClass == 4 || r.unitClass == 6;
        case 3:
            return r.unitClass == 5;
        default:
            return false;
        }
    default:
        return false;
    }
}

// An edit's number read as an unsigned number (digits after blanks; none reads 0), saturated.
uint32_t unsignedOf(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    uint64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if ((v = v * 10 + uint64_t(*p - '0')) > 0xFFFFFFFFu)
            v = 0xFFFFFFFFu;
    return uint32_t(v);
}

} // namespace

optionEditorState& options::editor() {
    static optionEditorState state;
    return state;
}

void options::fillObjectList(dlgDialog& dialog) {
    dlgControlState* list = dialog.control(kObjectList);
    if (!list)
        return;
    list->rows.clear();
    list->rowData.clear();
    const optionEditorState& state = editor();
    int32_t remembered = -1;
    for (int32_t i = 0; i < kEntries; ++i) {
        const optionEditorEntry& e = *getEntry(i);
        if (!passesFilter(state, e.type, records[i]))
            continue;
        if (state.preselectedType != 0 && e.type == state.preselectedType)
            remembered = int32_t(list->rows.size());
        list->rows.push_back(e.displayName);
        list->rowData.push_back(i);
    }
    list->selection = remembered >= 0 ? remembered : list->rows.empty() ? -1 : 0;
}

void options::selectListedObject(dlgDialog& dialog) {
    const dlgControlState* list = dialog.control(kObjectList);
    int32_t index = kEntries;
    if (list && list->selection >= 0 && list->selection < int32_t(list->rows.size()))
        for (int32_t i = 0; i < kEntries; ++i)
            if (list->rows[size_t(list->selection)] == getEntry(i)->displayName) {
                index = i;
                break;
            }
    editor().currentIndex = index;
}

void options::fillBuildsLists(dlgDialog& dialog) {
    for (int32_t level = 1; level <= 5; ++level)
        if (dlgControlState* list = dialog.control(kFirstBuildsList + level - 1)) {
            list->rows.clear();
            list->rowData.clear();
        }
    // The factory class's unit class: air, ground, ground robot, ground vehicle, sea.
    static constexpr int32_t kBuilt[7] = {0, 0, 1, 2, 4, 3, 5};
    const int32_t factory = scratch().buildingClass;
    if (factory < 2 || factory > 6)
        return;
    const int32_t built = kBuilt[factory];
    for (const objectOptions& r : records) {
        if (r.unitClass == 0)
            continue;
        const int32_t classes[5] = {r.unitClass, r.subClass[0], r.subClass[1], r.subClass[2],
                                    r.subClass[3]};
        bool builds = false;
        for (int32_t c : classes)
            builds = builds || c == built || c == objectInfo::UNIT_CLASS_CONSTRUCTION;
        if (!builds || r.techLevel < 1 || r.techLevel > 5)
            continue;
        if (dlgControlState* list = dialog.control(kFirstBuildsList + r.techLevel - 1)) {
            list->rows.insert(list->rows.begin(),
                              std::string(r.name, strnlen(r.name, sizeof r.name)));
            list->rowData.insert(list->rowData.begin(), 0);
        }
    }
}

void options::enableWeaponButtons(dlgDialog& dialog, int32_t count) {
    for (int32_t id : kWeaponButtons)
        dialog.enableItem(id, false);
    const optionEditorEntry* entry = getEntry(editor().currentIndex);
    const OBJ_TYPE type = entry ? entry->type : 0;
    objectInfo* info = type >= 0 && type < kObjectTypes ? objectInfoTable[type] : nullptr;
    if (!info || info->getDefaultWeapon() == 0) {
        scratch().numWeapons = 0;
        return;
    }
    if (count >= 1 && count <= kWeaponSlots)
        for (int32_t w = 0; w < count; ++w)
            dialog.enableItem(kWeaponButtons[w], true);
}

void options::showResearchLevel(dlgDialog& dialog, int32_t level) {
    if (level < 1 || level > 7)
        return;
    char text[16];
    for (int32_t a = 0; a < 3; ++a)
        for (int32_t k = 0; k < 4; ++k) {
            const auto& e = research.values[a][kGridClasses[k] - 1][level - 1];
            std::snprintf(text, sizeof text, "%d", e.percent);
            dialog.setDlgItemText(kPercentRows[a][k], text);
            std::snprintf(text, sizeof text, "%d", e.cost);
            dialog.setDlgItemText(kCostRows[a][k], text);
        }
}

void options::readResearchLevel(dlgDialog& dialog, int32_t level) {
    if (level < 1 || level > 7)
        return;
    for (int32_t a = 0; a < 3; ++a)
        for (int32_t k = 0; k < 4; ++k) {
            auto& e = research.values[a][kGridClasses[k] - 1][level - 1];
            const uint32_t percent = unsignedOf(dialog.getDlgItemText(kPercentRows[a][k]));
            e.percent = int32_t(percent > 1000u ? 1000u : percent);
            e.cost = int32_t(unsignedOf(dialog.getDlgItemText(kCostRows[a][k])));
        }
}

namespace {

// The Options dialog's edits.
enum : int32_t {
    kLevelEdit = 1026,
    kMultiplierEdit = 1027,
    kStartCreditsEdit = 1035,
    kMaxCreditsEdit = 1039,
    kManufactureEdit = 1043,
    kUpgradeRateEdit = 1048,
    kRepairRateEdit = 1049,
    kSellRateEdit = 1050,
    kUpgradeCostEdit = 1055,
    kRepairCostEdit = 1056,
    kSellCostEdit = 1057,
    kTerritoryEdit = 1059,
    kPercentPerTerritoryEdit = 1061,
    kSecondsPerBlockEdit = 1063,
    kMinAngleEdit = 1064,
    kMaxAngleEdit = 1065,
};

// min(edit x factor, most), the product formed wide.
int32_t scaledEdit(dlgDialog& dialog, int32_t id, uint64_t factor, uint64_t most) {
    const uint64_t v = uint64_t(unsignedOf(dialog.getDlgItemText(id))) * factor;
    return int32_t(v > most ? most : v);
}

float angleEdit(dlgDialog& dialog, int32_t id) {
    const uint32_t v = unsignedOf(dialog.getDlgItemText(id));
    return float(v > 90u ? 90u : v);
}

} // namespace

void options::readGlobalsDialog(dlgDialog& dialog) {
    const uint32_t level = unsignedOf(dialog.getDlgItemText(kLevelEdit));
    if (level >= 1 && level <= 7)
        globals.techLevel[level - 1] = scaledEdit(dialog, kMultiplierEdit, 10, 99000);
    globals.startCredits = scaledEdit(dialog, kStartCreditsEdit, 10, 99000);
    globals.maxCredits = scaledEdit(dialog, kMaxCreditsEdit, 10, 99000);
    globals.manufactureCreditsPerMinute = scaledEdit(dialog, kManufactureEdit, 1, 10000);
    globals.upgradeCreditsPerMinute = scaledEdit(dialog, kUpgradeRateEdit, 1, 10000);
    globals.repairCreditsPerMinute = scaledEdit(dialog, kRepairRateEdit, 1, 10000);
    globals.territoryCreditsPerMinute = scaledEdit(dialog, kTerritoryEdit, 1, 10000);
    globals.sellCreditsPerMinute = scaledEdit(dialog, kSellRateEdit, 10, 50000);
    globals.upgradeCostPercent = scaledEdit(dialog, kUpgradeCostEdit, 1, 1000);
    globals.repairCostPercent = scaledEdit(dialog, kRepairCostEdit, 1, 1000);
    globals.sellCostPercent = scaledEdit(dialog, kSellCostEdit, 1, 1000);
    // A value whose flag is off keeps what it was: its edit shows 0 then.
    if (globals.useTerritorySizeMultiplier == 1)
        globals.percentPerExtraTerritory = scaledEdit(dialog, kPercentPerTerritoryEdit, 1, 1000);
    if (globals.useCreditReceiptDelay == 1)
        globals.secondsPerCreditBlock = scaledEdit(dialog, kSecondsPerBlockEdit, 1, 600);
    globals.cameraMinAngle = angleEdit(dialog, kMinAngleEdit);
    globals.cameraMaxAngle = angleEdit(dialog, kMaxAngleEdit);
}

void options::showTechLevel(dlgDialog& dialog) {
    for (int32_t i = 0; i < 7; ++i)
        globals.techLevel[i] = techLevelTable[i];
    char text[16];
    std::snprintf(text, sizeof text, "%d", currentTechLevel);
    dialog.setDlgItemText(kLevelEdit, text);
    const int32_t value = currentTechLevel >= 1 && currentTechLevel <= 7
                              ? globals.techLevel[currentTechLevel - 1] / 10
                              : 0;
    std::snprintf(text, sizeof text, "%d", value);
    dialog.setDlgItemText(kMultiplierEdit, text);
}
