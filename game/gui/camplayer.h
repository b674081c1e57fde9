// camPlayer: the campaign profile of one person: name, progress, difficulty, plays and best
// scores per level, the two interface colours, the deselect-after-order choice and the layout of
// the in-game panels. Each profile is a token script "<name>.qcm" in the working folder with the
// keywords of "qcmp_symbols.h"; its progress is stored scrambled and checked when read. The game
// root keeps the current profile; the module keeps the list the start-up and the profile screens
// read, and the table of panel layouts.
#pragma once

#include "oxcolour.h"
#include "oxscript.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class oxCScript;

// The remembered place and state of one in-game panel.
struct panelLayout {
    static constexpr int kTitleSize = 64;
    static constexpr int kStateWords = 16;

    int32_t key = 18;
    int32_t dialogId = 0;
    char title[kTitleSize] = {};
    int32_t x = 0;
    int32_t z = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool titleButton = false;
    bool minimised = false;
    int32_t minimisedX = 0;
    int32_t minimisedZ = 0;
    int32_t panelState[kStateWords] = {};
};

// The table of panel layouts: one record pointer per dialog id, filled from a profile or from
// the open panels; owned by the table.
constexpr int kPanelLayouts = 57;
extern panelLayout* panelLayouts[kPanelLayouts];
// Frees every record of the table.
void freePanelLayouts();

class camPlayer;

// One listed profile: the profile read from its file, its name as shown and its file name.
struct listedProfile {
    std::unique_ptr<camPlayer> profile;
    std::string displayName;
    // Whole: a long profile name makes a file name longer than any fixed buffer kept here.
    std::string fileName;
};

class camPlayer : public oxCScriptedObject {
  public:
    static constexpr int kNameSize = 256; // 255 characters and a zero
    static constexpr int kLevels = 100;
    static constexpr int kMaxListed = 32;
    // The last campaign level: a win below it opens the next; progress above it is never
    // written.
    static constexpr int32_t kLastCampaignLevel = 30;
    static constexpr const char* kExtension = ".qcm";
    static constexpr const char* kSaveFolder = "..\\savegames\\";

    // "Anon", level 1 reached, difficulty 1, the default colours; the panel table freed.
    camPlayer();
    // Frees the panel table.
    virtual ~camPlayer();
    camPlayer(const camPlayer&) = delete;
    camPlayer& operator=(const camPlayer&) = delete;

    // The whole file: the campaign symbols, then symbol 0 and its block up to its closing
    // bracket. Entries come in any order; unknown ones have their lists stepped over. False when
    // the block does not end with its bracket.
    bool readScript(oxCScript* script) override;
    bool writeScript(oxCScript* script) override;

    const char* getName() const { return name; }
    // Cut to 255 characters; a null name is empty.
    void setName(const char* text);
    int32_t getLevelReached() const { return levelReached; }
    void setLevelReached(int32_t level) { levelReached = level; }
    int32_t getDifficulty() const { return difficulty; }
    // Above 2 stores 2.
    void setDifficulty(int32_t value);
    int32_t getMissionsPlayed() const { return missionsPlayed; }
    int32_t getCurrentLevel() const { return currentLevel; }
    // 0 for an index outside 0..99.
    int32_t getBestScore(int32_t index) const;
    int32_t getTimesPlayed(int32_t index) const;
    oxCColour getPanelColour() const { return panelColour; }
    void setPanelColour(oxCColour colour) { panelColour = colour; }
    oxCColour getTextColour() const { return textColour; }
    void setTextColour(oxCColour colour) { textColour = colour; }

    // The text colour to every componant of the open panels 47, 51, 52 and of dialog 43.
    void applyTextColour();
    // Writes a new profile file (and makes its saved-games folder); false when the file cannot
    // be written.
    bool create();
    // Writes the profile: progress above the last campaign level keeps the file's; from the
    // front end the file's panel layout is kept, in a level the open panels' is taken. The old
    // file stays whole when the new one cannot be written (false then).
    bool save();
    // The result of the mission that just ended, with its level and score from the game's
    // results; saved when the results have a player.
    void recordMissionResult(bool won);
    // The same for a level index (0..99, else nothing is recorded) and the first player's score
    // (null: no player record, nothing saved).
    void recordResult(int32_t levelIndex, bool won, const int32_t* score);
    // Puts each open panel of the table where the table says, then the text colour.
    void restorePanelLayout();
    // The table anew from the open panels.
    static void capturePanelLayout();

    // The number of profile files of the working folder.
    static int32_t countProfiles();
    // Up to 32 profiles read from their files, in name order (those that do not read are left
    // out); the list is emptied first. The count of files found.
    static int32_t listProfiles(std::vector<listedProfile>& list);
    // The same into the module's list, which the start-up and the screens read below.
    static int32_t listProfiles();
    static const std::vector<listedProfile>& getListedProfiles();
    // Empties the module's list.
    static void clearListedProfiles();
    // Of the module's list: 1 and 0 for an index without a profile.
    static int32_t getLevelReached(int32_t listed);
    static int32_t getCurrentLevel(int32_t listed);
    // The list index of the profile named so (case ignored); -1 when there is none.
    static int32_t findProfile(const char* name);
    // Copies name, progress, current level, missions, difficulty, the level tables and the
    // colours into `to` (a new profile when null); nothing without `from`. The profile copied to.
    static camPlayer* copyProfile(const camPlayer* from, camPlayer* to);
    // Copies the module's listed profile into this one.
    void copyProfile(int32_t listed);
    // A profile of the name, level 1, difficulty 1, written; the current profile becomes a copy
    // of it and gives the game its difficulty; written again. The new-player screen also clears
    // the deselect-after-order switch; the start-up does not. False when it could not be written.
    static bool createProfile(const char* name, bool clearDeselectSwitch);
    // Appends the profile's folder name and a backslash to the path.
    void appendFolder(std::string& path) const;

    // The form of a name used for its file and folder: separators, control characters and
    // leading dots become '_', an empty name "_", at most 200 characters (a path holds 259, the
    // saved games' folder and names among them).
    static std::string fileNameOf(const char* name);
    // The profile's file ("<sanitised name>.qcm").
    std::string fileName() const;

    // The scrambled progress value and its check: the 8 bits back, or 1 when the word is no
    // image of any.
    static int32_t scrambleProgress(int32_t level);
    static int32_t checkProgress(int32_t word);

  private:
    // The panel block of the file (symbol 5 read).
    bool readPanels(oxCScript* script);
    bool writePanels(oxCScript* script);
    // The progress value stored in the profile's file; false when there is none.
    bool readStoredProgress(int32_t& out) const;
    // The file's panel layout into the table (the colours read are this profile's again).
    void keepFilePanels();
    void makeSaveFolder() const;
    bool writeFile();

    bool keepStoredProgress = false;
    int32_t storedProgress = 0;
    char name[kNameSize] = "Anon";
    int32_t levelReached = 1;
    int32_t timesPlayed[kLevels] = {};
    int32_t bestScore[kLevels] = {};
    int32_t missionsPlayed = 0;
    int32_t currentLevel = 0;
    oxCColour panelColour{72, 0, 0, 80};
    oxCColour textColour{232, 232, 232, 255};
    int32_t difficulty = 1;
};
