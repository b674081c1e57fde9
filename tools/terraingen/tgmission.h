// The one-player missions' scenes: the same terrain recipe at 64 x 64, staged beside each
// mission's level script (WorldData/demo/Campain/demo02.* and its eng folder's), with the
// textures the first terrain stages.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The mission's files, relative to the stage.
std::vector<std::string> tgMissionFiles();

// Writes every mission's map script and its height and colour images under stage.
bool tgStageMission(const std::string& stage, FILE* progress, std::string& error);

// The same for the mission of one folder (relative to the stage).
bool tgStageMissionIn(const std::string& stage, const char* missionFolder, FILE* progress,
                      std::string& error);
