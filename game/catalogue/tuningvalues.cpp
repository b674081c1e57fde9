// The live tuning values and their built-in defaults.
#include "catalogue/tuningvalues.h"

#include "oxlockstep.h"

// Defines the tuning globals with constant initialisers, so they hold their defaults before any
// code runs. The reset rewrites the tech level table and the current level together and leaves the
// rest alone, so a value written to one of those lasts from game to game until it is written
// again.
int32_t techLevelTable[7] = {};
int32_t currentTechLevel = 0;

int32_t startCredits = 10000;
int32_t maxCredits = 10000;
int32_t manufactureCreditsPerMinute = 2500;
int32_t upgradeCreditsPerMinute = 2500;
int32_t repairCreditsPerMinute = 2500;
int32_t sellCreditsPerMinute = 50000;
int32_t upgradeCostPercent = 50;
int32_t repairCostPercent = 50;
int32_t sellCostPercent = 100;
int32_t territoryCreditsPerMinute = 1000;
bool useTerritorySizeMultiplier = false;
int32_t percentPerExtraTerritory = 50;
bool useCreditReceiptDelay = false;
int32_t secondsPerCreditBlock = 60;
bool robotDiesOnFlagCapture = false;
bool robotDiesOnBuildingManufacture = false;
bool buildingRemovedOnZeroEnergy = false;
bool destroyedBuildingsVanish = false;

float cameraMinAngle = 30.0f;
float cameraMaxAngle = 70.0f;

void resetTechLevelsForGame() {
    for (int i = 0; i < 7; ++i)
        techLevelTable[i] = i * 1000;
    currentTechLevel = 1;
}
