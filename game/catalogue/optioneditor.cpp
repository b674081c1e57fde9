// The designer's editor: its state between openings, the object list with its filters, the
// Builds lists, the weapon buttons and the research grid, on the dialogs' control state.
#include "catalogue/options.h"

#include "dlgdialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "oxlockstep.h"

namespace {

constexpr int32_t kObjectList = 1034;
// Five lists with consecutive ids, one for each tech level from 1 to 5: level 3 is 1073 + 2 =
// 1075.
constexpr int32_t kFirstBuildsList = 1073;
// In the order of the weapon slots. The ids are not consecutive, so they have to be looked up here
// and can't be computed.
constexpr int32_t kWeaponButtons[kWeaponSlots] = {1169, 1083, 1085, 1086, 1087, 1088};

// The research grid's columns are the unit classes Air, Ground Vehicle, Ground Robot and Sea;
// rows: speed, damage and armour, each a percent row and a cost row.
constexpr int32_t kGridClasses[4] = {1, 3, 4, 5};
// Indexed by row kind, then by column of kGridClasses. The cost table has the same shape, so speed
// for Sea is percent edit 1173 and cost edit 1178.
constexpr int32_t kPercentRows[3][4] = {
    {1162, 1167, 1170, 1173}, {1165, 1168, 1171, 1174}, {1166, 1169, 1172, 1175}};
constexpr int32_t kCostRows[3][4] = {
    {1163, 1176, 1177, 1178}, {1179, 1180, 1181, 1182}, {1183, 1184, 1185, 1186}};

bool isBuildingType(OBJ_TYPE type) {
    return type >= 32 && type <= 70;
}

// The sub-category counts only for Units. A building type without a class moves from Buildings to
// Not set: type 40 with buildingClass 0 passes only category 2, as long as its unit class is 0
// too.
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

} // namespace

optionEditorState& options::editor() {
    // One state for the whole program, made on the first call, so the filters last from one
    // opening to the next.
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
        // The row number is taken before the push, so it is the index this slot is about to get.
        // Type 0 means no preselection.
        if (state.preselectedType != 0 && e.type == state.preselectedType)
            remembered = int32_t(list->rows.size());
        list->rows.push_back(e.displayName);
        list->rowData.push_back(i);
    }
    list->selection = remembered >= 0 ? remembered : list->rows.empty() ? -1 : 0;
}

void options::selectListedObject(dlgDialog& dialog) {
    const dlgControlState* list = dialog.control(kObjectList);
    // kEntries is one past the last slot and stands for no choice. Otherwise the first slot whose
    // display name equals the row's text is taken.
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
    // Emptied before the factory test, so a building that is no factory shows five empty lists.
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
    // Factory class 5, for example, gives unit class 3. A unit is listed if its own class or one
    // of its four sub-classes matches; construction units are listed for every factory.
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
            // Each name goes in at the front, so the lists run in reverse record order. The length
            // is bounded because a name may fill its array without a final zero.
            list->rows.insert(list->rows.begin(),
                              std::string(r.name, strnlen(r.name, sizeof r.name)));
            list->rowData.insert(list->rowData.begin(), 0);
        }
    }
}

void options::enableWeaponButtons(dlgDialog& dialog, int32_t count) {
    // All buttons go off first, so that a return below, or a count outside 1 to kWeaponSlots,
    // leaves none enabled.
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

uint32_t options::readUnsignedEdit(dlgDialog& dialog, int32_t id) {
    const std::string text = dialog.getDlgItemText(id);
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    // Reading stops at the first character that is no digit: "12a" gives 12, while "-5" and an
    // empty edit give 0. Numbers too large stay at 4294967295, and since the limit is applied
    // after every digit, the 64-bit product can't overflow.
    uint64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if ((v = v * 10 + uint64_t(*p - '0')) > 0xFFFFFFFFu)
            v = 0xFFFFFFFFu;
    return uint32_t(v);
}

void options::showResearchLevel(dlgDialog& dialog, int32_t level) {
    if (level < 1 || level > 7)
        return;
    char text[16];
    for (int32_t a = 0; a < 3; ++a)
        for (int32_t k = 0; k < 4; ++k) {
            // Unit classes count from 1, so the second column, class 3, is index 2. Classes 2 and
            // 6 have no column and are neither shown nor read back.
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
            const uint32_t percent = readUnsignedEdit(dialog, kPercentRows[a][k]);
            // Limited before the cast, so a huge entry becomes 1000 and never a negative percent.
            e.percent = int32_t(percent > 1000u ? 1000u : percent);
            e.cost = int32_t(readUnsignedEdit(dialog, kCostRows[a][k]));
        }
}
