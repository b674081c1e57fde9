// The catalogue of the unit classes: one row for each of the 31 concrete classes of the units
// (object types 1..31), with its class name (the name its persistence factory is registered
// under), object type, direct base class, source file, the gradient weight its routes take, whether
// it fights with a combat component of its own and its version. Every unit class is checked
// against its row.
#pragma once

#include <cstdint>

enum class unitBase : uint8_t { robot, vehicle, cargoVehicle, heli };

struct unitCatalogueRow {
    const char* className;
    int32_t type;
    unitBase base;
    // The class's source file under game/units/, without its extension.
    const char* sourceFile;
    // Overwrites the route record's gradient multiplier that the mobile unit starts with (1.0).
    float gradientMultiplier;
    // A class with its own combat component makes one unless the neutral player owns the unit;
    // the others keep the shared one that does nothing.
    bool ownCombat;
    short version;
};

constexpr int kUnitCatalogueRows = 31;
constexpr int32_t kFirstUnitType = 1;
constexpr int32_t kLastUnitType = 31;

// The rows in object type order.
extern const unitCatalogueRow unitCatalogue[kUnitCatalogueRows];

// The row of the object type; null for any other type.
const unitCatalogueRow* findUnitRow(int32_t type);
// The row of the class name (exact case); null when no unit class has it.
const unitCatalogueRow* findUnitClass(const char* className);
