// The unit classes' rows.
#include "units/unitcatalogue.h"

#include <cstring>

#include "oxlockstep.h"

// Holds the fixed facts of the unit types and finds them by type number or by class name. The
// lookup by type computes the index directly, so the rows must stay in type order, without gaps,
// starting at kFirstUnitType. A row moved or left out would hand later types another class's
// gradient and combat setting. The lookup by name compares row by row and does not depend on the
// order.
const unitCatalogueRow unitCatalogue[kUnitCatalogueRows] = {
    {"laser", 1, unitBase::robot, "laser", 1.0f, true, 0},
    {"psycho", 2, unitBase::robot, "psycho", 1.0f, true, 0},
    {"pyro", 3, unitBase::robot, "pyro", 1.0f, true, 0},
    {"tough", 4, unitBase::robot, "tough", 1.0f, true, 0},
    {"sniper", 5, unitBase::robot, "sniper", 1.0f, true, 0},
    {"exexpert", 6, unitBase::robot, "exexpert", 1.0f, true, 1},
    {"spy", 7, unitBase::robot, "spy", 1.0f, true, 0},
    {"engineer", 8, unitBase::robot, "engineer", 1.0f, true, 0},
    {"constRob", 9, unitBase::robot, "const_rob", 1.0f, false, 0},
    {"htank", 10, unitBase::vehicle, "htank", 1.5f, true, 0},
    {"ltank", 11, unitBase::vehicle, "ltank", 0.5f, true, 0},
    {"mediumtank", 12, unitBase::vehicle, "mediumtank", 0.8f, true, 0},
    {"mortartank", 13, unitBase::vehicle, "mortartank", 0.6f, true, 0},
    {"mobmiss", 14, unitBase::vehicle, "mobmiss", 5.0f, true, 0},
    {"apc", 15, unitBase::cargoVehicle, "apc", 2.0f, false, 0},
    {"scoutvehicle", 16, unitBase::vehicle, "scoutvehicle", 3.0f, true, 0},
    {"mradar", 17, unitBase::vehicle, "mradar", 1.3f, false, 1},
    {"shockv", 18, unitBase::vehicle, "shockv", 3.0f, true, 1},
    {"disrupter", 19, unitBase::vehicle, "disrupter", 4.0f, true, 1},
    {"scoutheli", 20, unitBase::heli, "scoutheli", 0.00001f, true, 0},
    {"attaheli", 21, unitBase::heli, "attaheli", 0.00001f, true, 0},
    {"tranheli", 22, unitBase::heli, "tranheli", 0.01f, true, 0},
    {"thebug", 23, unitBase::heli, "thebug", 0.1f, false, 0},
    {"wasp", 24, unitBase::heli, "wasp", 0.00001f, true, 0},
    {"stealth", 25, unitBase::vehicle, "stealth", 1.0f, true, 0},
    {"fighter", 26, unitBase::vehicle, "fighter", 1.0f, true, 0},
    {"gunboat", 27, unitBase::vehicle, "gunboat", 20.0f, true, 0},
    {"cruiser", 28, unitBase::vehicle, "cruiser", 20.0f, true, 0},
    {"destroyer", 29, unitBase::vehicle, "destroyer", 20.0f, true, 0},
    {"battlecruiser", 30, unitBase::vehicle, "battlecruiser", 20.0f, true, 0},
    {"missShip", 31, unitBase::vehicle, "missship", 1.0f, true, 0},
};

const unitCatalogueRow* findUnitRow(int32_t type) {
    // Both ends are valid types: 1 and 31 pass, 0 and 32 give null. Callers have to test for null,
    // as applyGradient() does.
    if (type < kFirstUnitType || type > kLastUnitType)
        return nullptr;
    // Type 10 reads index 9, the htank row.
    return &unitCatalogue[type - kFirstUnitType];
}

const unitCatalogueRow* findUnitClass(const char* className) {
    if (!className)
        return nullptr;
    // Compares the class name, not the source file, and the two can differ: "constRob" is found,
    // "const_rob" is not, and "missship" fails against "missShip" because case counts.
    for (const unitCatalogueRow& row : unitCatalogue)
        if (std::strcmp(row.className, className) == 0)
            return &row;
    return nullptr;
}
