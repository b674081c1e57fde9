// Saved games: the information file "<save name>.snf" that describes a saved game (a token script
// of the keywords of "qsnf_sym.h"), and where a save's files live: the current profile's folder
// under "..\savegames", "<save name>.sjx" for the game's archive beside "<save name>.snf".
#pragma once

#include "gui/lobbysettings.h"
#include "oxscript.h"

#include <cstdint>
#include <string>

class poCArchive;

// The keyword ids of "qsnf_sym.h" (prefix "qsnfID_", version 5).
enum qsnfSymbol : int {
    QSNF_SAVEGAME = 0,
    QSNF_NAME = 1,
    QSNF_DESCRIPTION = 2,
    QSNF_LEVEL = 3,
    QSNF_SLOT = 4,
    QSNF_TITLE = 6,
    QSNF_TIME = 7,
    QSNF_KIND = 8,
    QSNF_EXTRA = 9,
    QSNF_MARK = 10,
};
inline constexpr const char* QSNF_SYMBOL_FILE = "qsnf_sym.h";
inline constexpr const char* QSNF_SYMBOL_PREFIX = "qsnfID_";
inline constexpr int QSNF_SYMBOL_VERSION = 5;
inline constexpr const char* kSaveInfoExtension = ".snf";
inline constexpr const char* kSaveGameExtension = ".sjx";

class savegameInfoFile final : public oxCScriptedObject {
  public:
    // What a save without a description says.
    static constexpr const char* kNoDescription = "No description";
    // symbol8Value of every file this game writes.
    static constexpr int32_t kSavedKind = 16;

    // Keeps the name and description, sets symbol8Value to 16 and writes "<name>.snf" in the
    // saved games' folder whole beside the old file, renamed into place; false (the old file
    // kept) when it could not be written.
    bool save(const char* saveName, const char* description);
    // Clears the texts and reads the file: "<name>.snf" in the saved games' folder, or, with
    // exact, the file named as it is. False when it does not open or does not parse.
    bool load(const char* fileName, bool exact);
    void setExtraText(const char* text);
    // Null when the file had no extra text.
    const char* getExtraText() const { return hasExtraText ? extraText.c_str() : nullptr; }

    bool readScript(oxCScript* script) override;
    bool writeScript(oxCScript* script) override;

    std::string title;
    std::string name;
    std::string description;
    int32_t symbol3Value = -1;
    int32_t symbol7Value = 0;
    bool hasSymbol10 = false;
    int32_t symbol4Value = -1;
    int32_t symbol8Value = 0;
    std::string extraText;
    bool hasExtraText = false;

  private:
    void clear();
};

// The saved games' folder of the current profile, "..\savegames\<profile>\" ("..\savegames\"
// without a profile).
std::string saveGameFolder();
// The path of a save's file: the folder, the save name in its file form (separators, control
// characters and leading dots replaced, as profile names are) and the extension. Empty for a
// null or empty name.
std::string saveGamePath(const char* saveName, const char* extension);
// A file "<name>.sjx" exists in the saved games' folder.
bool saveGameExists(const char* saveName);

// Writes the running game as "<name>.sjx" with its "<name>.snf" beside it (the old files kept
// when either cannot be written whole). False, with the reason in saveGameError, when there is
// no running game or a file cannot be written.
bool saveGame(const char* saveName, const char* description);
// Ends any running game, starts the saved game's level and reads the saved state over it; the
// game then runs on from the saved frame. A save that is missing, cut, forged or of another
// level list fails: the game is back in the front end, nothing read is kept, the reason is in
// saveGameError and shown in a box.
bool loadGame(const char* saveName);
// The development key's quick save: its name, and the text (733) drawn over the scene while it
// is written, its place on the 640 x 480 screen and its font.
inline constexpr const char* kQuickSaveName = "quicksave";
inline constexpr int32_t kSavingText = 733;
inline constexpr int32_t kSavingTextX = 256;
inline constexpr int32_t kSavingTextY = 16;
inline constexpr int32_t kSavingTextFont = 2;
inline constexpr int16_t kSavingTextLayer = 1014;
// Saves the running game as kQuickSaveName: first the scene is drawn once more with the saving
// text over it and presented (the game clock frozen meanwhile, so that the draw takes no game
// time; a Print Screen asked pictures that frame), then the save, then the keyboard is emptied,
// the clock re-based at once on the game's time (the time the save took is not played, and the
// next frame's timers read their time) and antialiasing switched on again. False, with the reason
// in saveGameError, when there is no running game (nothing is drawn then) or the save failed.
bool quickSave();
// The reason the last saveGame or loadGame failed ("" after a success).
const char* saveGameError();
// What a saved game starts with, read before its level is started: the level (its index in the
// level list) and the kind of game that was started on it.
struct savedGameHeader {
    int32_t levelIndex = -1;
    int32_t type = 0;
    int32_t slotKinds[kSkirmishSlots] = {};
};
// Gives the leader camera's leader and shown object, as the game root's record last read them, to
// the open panel (a saved game's load does it once every object is read).
void giveBackLeaderCamera();
// Reads a saved game's header and checks it: its level a valid entry of the level list, its game
// type one of the three. False (the archive failed with the reason) otherwise.
bool readSavedGameHeader(poCArchive& archive, savedGameHeader& header);
// Reads the rest of a saved game over the level that is started (what loadGame does once the
// header's level is up): empties what the level placed, then reads the saved state. False (the
// archive failed with the reason) when the save is not sound: nothing of what was read stays (no
// player, object, territory or creature of it).
bool readSavedGame(poCArchive& archive);
// Empties what a started level placed, so that a saved game's state replaces it: the objects,
// players, territories, patrol paths, heroes, creatures, the event system's lists and countdowns.
void clearBeforeLoad();
