// levelLoader: the readers of a level script and its briefing, and the whole level load.
// Declared here as far as the level list uses it; its code comes with the level loader.
#pragma once

class levelData;
class oxCScript;

class levelLoader {
  public:
    // The whole level load after the scene (heroes, script, briefing, bridges, territories,
    // weather); false when the level could not be read.
    static bool load();
    // The header reader: fills the record for the menus; false at the first token that does
    // not fit.
    static bool readHeader(oxCScript* script, levelData& record);
    // The front end's briefing reader: the record's objectives, text and title.
    static bool readBriefingInfo(oxCScript* script, levelData& record);
};
