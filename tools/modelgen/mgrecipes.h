// The model generator's recipes: each makes one model file under the stage. Every family of
// models (buildings, vehicles, bridges, ...) lists its recipes in a file of its own;
// mgAllRecipes gathers the families, one line a family.
#pragma once

#include "mgmodel.h"

#include <cstdio>
#include <string>
#include <vector>

struct MgRecipe {
    std::string file; // relative to the stage, with '/' separators, lower case file name
    MgModel (*build)();
};

// The families, each defined in its own file.
std::vector<MgRecipe> mgBuildingRecipes();
std::vector<MgRecipe> mgVehicleRecipes();
std::vector<MgRecipe> mgBridgeRecipes();
std::vector<MgRecipe> mgMotionRecipes();
std::vector<MgRecipe> mgAnimatedRecipes();
std::vector<MgRecipe> mgParticleRecipes();
std::vector<MgRecipe> mgPreloadRecipes();
std::vector<MgRecipe> mgSceneryRecipes();

// Every recipe of every family, in a fixed order.
std::vector<MgRecipe> mgAllRecipes();

// The model database list that names every model, in recipe order, staged beside the level.
const char* mgDatabaseListFile();
// The skirmish level's list: its scenery models.
const char* mgSkirmishDatabaseListFile();
std::string mgDatabaseList(const std::vector<MgRecipe>& recipes);

// Writes every model and the database list under stage; progress lines go to progress (when
// not null).
bool mgStageModels(const std::string& stage, FILE* progress, std::string& error);
