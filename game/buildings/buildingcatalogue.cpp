// The 39 rows of the building classes.
#include "buildings/buildingcatalogue.h"

#include <cstring>

#include "oxlockstep.h"

namespace {

// Short aliases that keep each table row on one line. In the table every cargo row also sets the
// flag after the model name to true, and every plain row leaves it false with three zero
// capacities, so change the base and those columns together.
constexpr buildingBase B = buildingBase::plain;
constexpr buildingBase C = buildingBase::cargo;

// The manufacture facility builds its five parts and is stored as its own type.
constexpr int32_t kFacilityType = 68;
// Both ends are inclusive: 164 to 168 gives the five parts. None of these numbers has a row of its
// own, as the table runs from 32 to 70.
constexpr int32_t kFirstFacilityPart = 164;
constexpr int32_t kLastFacilityPart = 168;

} // namespace

// A cargo class that sets no capacities keeps those its model's fire nodes give it.
const buildingCatalogueRow buildingCatalogue[kBuildingCatalogueRows] = {
    {"radar", 32, "Radar", B, "radar", false, 0, 0, 0, 1},
    {"weaponf", 33, "Weapons Factory", B, "weaponf", false, 0, 0, 0, 0},
    {"airhanger", 34, "Air Hanger", B, "airhanger", false, 0, 0, 0, 0},
    {"robotf", 35, "Robot Factory", B, "ROBOTF", false, 0, 0, 0, 0},
    {"commandCentre", 36, "Command Centre", B, "commandcent", false, 0, 0, 0, 0},
    {"techCentre", 37, "Tech Centre", C, "techcent", true, 2, 2, 2, 0},
    {"weatherCentre", 38, "Weather Centre", B, "weathercent", false, 0, 0, 0, 0},
    {"wallTower", 39, "Wall Tower", B, "wallTower", false, 0, 0, 0, 0},
    {"defTower", 40, "Def Tower", C, "defTower", true, 6, 6, 6, 0},
    {"wall", 41, "Wall", B, "wall", false, 0, 0, 0, 0},
    {"wallgate", 42, "Wall Gate", B, "wallgate", false, 0, 0, 0, 0},
    {"bridge", 43, "Bridge", B, "bridge", false, 0, 0, 0, 0},
    {"teleporter", 44, "teleporter", C, "teleporter", true, 4, 4000, 4000, 0},
    {"repairbay", 45, "repairbay", B, "repairbay", false, 0, 0, 0, 0},
    {"bunker", 46, "bunker", C, "bunker", true, 4, 4, 4, 0},
    {"researchf", 47, "researchf", B, "researchf", false, 0, 0, 0, 0},
    {"refinery", 48, "refinery", B, "refinery", false, 0, 0, 0, 0},
    {"forcegenerator", 49, "forcegenerator", B, "forcegenerator", false, 0, 0, 0, 0},
    {"converter2", 50, "Converter2", B, "convert2", false, 0, 0, 0, 0},
    {"shipyard", 51, "Shipyard", B, "shipyard", false, 0, 0, 0, 0},
    {"antitankgun", 52, "Anti Tank Gun", B, "antitankgun", false, 0, 0, 0, 0},
    {"heavygun", 53, "Heavy Gun", B, "heavygun", false, 0, 0, 0, 0},
    {"antiairgun", 54, "Anti Air Gun", B, "antiairgun", false, 0, 0, 0, 0},
    {"gunTower", 55, "Gun Tower", B, "gunTower", false, 0, 0, 0, 0},
    {"antimissilegun", 56, "Anti Missile Gun", B, "antimissilegun", false, 0, 0, 0, 0},
    {"mine1", 57, "Mine1", B, "mine1", false, 0, 0, 0, 0},
    {"mine2", 58, "Mine2", B, "mine2", false, 0, 0, 0, 0},
    {"store1", 59, "Store1", B, "store1", false, 0, 0, 0, 0},
    {"crashHeli", 60, "Atta Heli Debris", B, "crashedHeli", false, 0, 0, 0, 0},
    {"trDebris", 61, "Tran Heli Debris", B, "transportDebris", false, 0, 0, 0, 0},
    {"prison", 62, "Prision", C, "prison", true, 2, 2, 2, 0},
    {"powCamp", 63, "POW Camp", B, "powCamp", false, 0, 0, 0, 0},
    {"commTower", 64, "Comms Tower", C, "commtower", true, 1, 1, 1, 0},
    {"intelligence", 65, "Intelligence", C, "intelligence", true, 2, 2, 2, 0},
    {"interrogation", 66, "Interrogation", C, "interrogation", true, 2, 2, 2, 0},
    {"vault", 67, "Vault", C, "Vault", true, 4, 4, 4, 0},
    {"manF", 68, "Manufacture Facility", B, "ManF", false, 0, 0, 0, 0},
    {"viperHq", 69, "Viper HQ", C, "VipeHQ", true, 4, 4, 4, 0},
    {"senate", 70, "Senate", C, "Senate", true, 0, 0, 0, 0},
};

// Looks a row up by object type and returns a pointer into the constant table, which the caller
// must not free, or null when no row fits. A part type yields the facility's row: 166 becomes 68
// and finds "manF", so the row's type can differ from the type asked for.
const buildingCatalogueRow* findBuildingRow(int32_t type) {
    if (type >= kFirstFacilityPart && type <= kLastFacilityPart)
        type = kFacilityType;
    // Tested after the part types are folded into 68, so that a part is judged by the facility's
    // type and not by its own number.
    if (type < kFirstBuildingType || type > kLastBuildingType)
        return nullptr;
    // Compares the stored type instead of indexing by it, so the result does not depend on the
    // order of the rows.
    for (const buildingCatalogueRow& row : buildingCatalogue)
        if (row.type == type)
            return &row;
    return nullptr;
}

// Finds a row by an exact, case-sensitive name: "wall" does not match "wallgate". As above, the
// result points into the table.
const buildingCatalogueRow* findBuildingClass(const char* className) {
    // strcmp must not be given a null pointer, so a missing name gets the same answer as an
    // unknown one.
    if (!className)
        return nullptr;
    // The first match wins; a later row with the same class name would never be returned.
    for (const buildingCatalogueRow& row : buildingCatalogue)
        if (std::strcmp(row.className, className) == 0)
            return &row;
    return nullptr;
}
