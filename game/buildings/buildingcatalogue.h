// The catalogue of the building classes: one row for each of the 39 concrete classes of the
// structures (object types 32..70), with its class name (the name its persistence factory is
// registered under), object type, display name, base class, source file, the cargo capacities
// it sets and its version. Every building class is checked against its row.
#pragma once

#include <cstdint>

enum class buildingBase : uint8_t {
    // Derives from building.
    plain,
    // Derives from cargoBuilding.
    cargo,
};

struct buildingCatalogueRow {
    const char* className;
    int32_t type;
    // The type's text in the catalogue's name table.
    const char* displayName;
    buildingBase base;
    // The class's source file under game/buildings/, without its extension.
    const char* sourceFile;
    // The capacities the class sets in its constructor: passenger limit, total and free space.
    // Only cargo classes set them.
    bool setsCapacities;
    int16_t cargoLimit;
    int16_t cargoTotal;
    int16_t cargoFree;
    short version;
};

constexpr int kBuildingCatalogueRows = 39;
constexpr int32_t kFirstBuildingType = 32;
constexpr int32_t kLastBuildingType = 70;

// The rows in object type order.
extern const buildingCatalogueRow buildingCatalogue[kBuildingCatalogueRows];

// The row of the object type (the manufacture facility's parts 164..168 are the facility's);
// null for any other type.
const buildingCatalogueRow* findBuildingRow(int32_t type);
// The row of the class name (exact case); null when no building class has it.
const buildingCatalogueRow* findBuildingClass(const char* className);
