// The one-player mission's scene: the same terrain recipe at 64 x 64, staged beside the mission's
// level script (WorldData/demo/Campain/demo02.*), with the textures the first terrain stages.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The mission's files, relative to the stage.
std::vector<std::string> tgMissionFiles();

// Writes the mission's map script and its height and colour images under stage.
bool tgStageMission(const std::string& stage, FILE* progress, std::string& error);
