// Where the generated terrain goes in the staged tree, and writing all of it: the level's map
// script with its height and colour images under WorldData/User/current (the game's search path
// "..\WorldData\User" finds "current\level01.qlv.map"), the textures under
// GfxData/Common/oxTexture. File names are lower case.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The files written, relative to the stage.
std::vector<std::string> tgStagedFiles();

// Writes every file under stage; progress lines go to progress (when not null).
bool tgStageTerrain(const std::string& stage, FILE* progress, std::string& error);
