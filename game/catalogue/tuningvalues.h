// The live tuning values: program-wide values with built-in defaults that the players, the
// territories, the job timers, the construction robot, the computer players and the camera read
// by name. The designer's tuning layer writes them when it applies its global record and reads
// them when it gathers one; apart from it only the reset at every game start writes them.
#pragma once

#include <cstdint>

// Per tech level 1..7; reset at every game start (resetTechLevelsForGame).
extern int32_t techLevelTable[7];
// Read by the tuning layer's Options dialog; 1 from every game start.
extern int32_t currentTechLevel;

extern int32_t startCredits;
extern int32_t maxCredits;
extern int32_t manufactureCreditsPerMinute;
extern int32_t upgradeCreditsPerMinute;
extern int32_t repairCreditsPerMinute;
extern int32_t sellCreditsPerMinute;
extern int32_t upgradeCostPercent;
extern int32_t repairCostPercent;
extern int32_t sellCostPercent;
extern int32_t territoryCreditsPerMinute;
extern bool useTerritorySizeMultiplier;
extern int32_t percentPerExtraTerritory;
extern bool useCreditReceiptDelay;
extern int32_t secondsPerCreditBlock;
extern bool robotDiesOnFlagCapture;
extern bool robotDiesOnBuildingManufacture;
extern bool buildingRemovedOnZeroEnergy;
// A destroyed building goes at once instead of standing as a ruin. No options file or dialog
// holds it: it stays off unless code sets it.
extern bool destroyedBuildingsVanish;

// The camera's pitch limits, degrees; the camera reads them whenever it clamps its pitch.
extern float cameraMinAngle;
extern float cameraMaxAngle;

// The game start's reset, right after the tuning layer applied its values: the tech level table
// becomes 0, 1000, ..., 6000 and the current tech level 1, so that tuned tech values never reach
// a game. Every other value keeps what the tuning layer gave it.
void resetTechLevelsForGame();
