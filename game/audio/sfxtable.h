// The sound-effect table: every sound the game plays by meaning rather than by file name. A row
// names one WAV file and how it plays (folder, load kind, channel, volume, distances, speech);
// group ids from 0x8001 pick one row of a group at random, every member once before any repeats.
// The rows are built in; the five listener values below are the table's too.
#pragma once

#include <cstdint>

class game_object;
class oxCRandom;
class oxCScript;
class soundSample;

struct sfxEntry {
    int32_t folder = 0; // index into the folder list; 20: the language speech folder
    const char* fileName = nullptr;
    soundSample* sample = nullptr; // filled and cleared by the sound system
    int32_t loadKind = 2; // 1: transient; else resident until the sound system releases all
    int32_t channel = 0;  // 0: none; 1..16 the channel the row holds while it plays
    float volume = 1.0f;
    float minDistance = 3.0f; // world units
    float maxDistance = 32.0f;
    int32_t category = 0;
    uint8_t speech = 0;
    int64_t nextTime = 0; // rate limit: game frames for queued speech, ms for responses
};

constexpr int kSfxRows = 1617;
constexpr int kSfxFolders = 21;
constexpr int kSfxSpeechFolder = 20;
constexpr int32_t kFirstSfxGroup = 0x8001;
constexpr int32_t kLastSfxGroup = 0x8087;
// Group ids have bit 15 set.
constexpr int32_t kSfxGroupBit = 0x8000;

extern sfxEntry sfxTable[kSfxRows];

// The listener values the render front end passes to the sound system every frame.
extern float sfxDistanceFactor;
extern float sfxDopplerFactor;
extern float sfxRolloffFactor;
extern float sfxHorizontalScale;
extern float sfxVerticalScale;

// The tuning file, its symbol header and the header's prefix and version.
constexpr const char* kSfxTableFile = "..\\symbols\\sfx.oxs";
constexpr const char* kSfxSymbolFile = "qsfx_sym.h";
constexpr const char* kSfxSymbolPrefix = "qsfxID_";
constexpr int kSfxSymbolVersion = 2;

// The four quick-preview slots of the tuning dialog: row numbers, -1 for none.
extern int32_t sfxQuickKeys[4];

// The folder of a row's file in the settings' language, ending in "\".
const char* sfxFolderPath(int32_t folder, int language);
// The full path of a row's file in the settings' language; false for a row without a file or
// when it does not fit `size` characters with the zero.
bool sfxEntryPath(const sfxEntry& entry, char* out, int size);

// The members of a group id (0x8001..0x8087) and how many; null for any other id. A coin-flip
// id also names its fallback group (the id whose members play when the coin says no).
const int32_t* sfxGroupMembers(int32_t id, int* count);
int32_t sfxGroupFallback(int32_t id);

// The sounds' own generator: the variant picks and the ambient scape draw here, never from oxRand,
// because how often a sound is picked depends on whether a device plays (a played response holds
// the next one back for its length), and oxRand also places the effects that show.
extern oxCRandom sfxRandom;

// The shuffle-bag pick: member i of the group, each member once before any repeats, and the
// last pick of a bag never first of the next; 0 after 1000 draws that missed.
int32_t pickFromGroup(const int32_t* group, int n, int32_t id);
// A coin flip (above 0.5: group A), then pickFromGroup of that group.
int32_t pickFromTwoGroups(const int32_t* groupA, int nA, int32_t idA, const int32_t* groupB, int nB,
                          int32_t idB);
// A group id resolved to a row (row 0: nothing to play); any other id is a row already.
int32_t resolveSfxId(int32_t id);
// Empties every group's bag.
void resetSfxBags();

// The row whose file name is the name, without regard to case; -1 for none.
int findSfxRow(const char* fileName);

// Iterates the file names: n = -1 continues after the last name given, any other n starts at
// row n. Null for row 0 and from row 1617 on.
const char* getSfxFileName(int n);

// The tuning dialog's cancel: a private copy of every row, and back.
void sfxTableBackup();
void sfxTableRestore();
void sfxTableDiscardBackup();

// Reads the tuning file over the built-in values (once at start-up): the rows' volumes and
// distances by file name, the quick-preview slots and the listener values. The file is
// registered as one the program writes, so a saved user copy is read first. False when the
// symbols or the file are missing (the values stay as they are) or the file is malformed (what
// was read before the fault stays).
bool loadSfxTable();
// Writes the tuning file as a user copy, whole or not at all.
bool saveSfxTable();
// The steps of reading: the whole file, the row list (after its symbol), one row block (after
// its symbol), the listener values (after their symbol). Each is false on a malformed block.
bool checkSfxTable(oxCScript* script);
bool readSfxRows(oxCScript* script);
bool readSfxRow(oxCScript* script);
bool readSfxGlobals(oxCScript* script);
// Writes every row with a file name, the quick-preview slots and the listener values.
bool writeSfxTable(oxCScript* script);

// ---- playing ---------------------------------------------------------------------------------

// While clear, the play functions load (and queue speech) but play nothing.
extern uint8_t sfxPlayEnabled;
// While clear, positional plays fall back to plain ones (the tuning dialog's switch).
extern uint8_t sfx3DEnabled;
// Set by a mission action: computer-advisor speech (channel 1) is refused meanwhile.
extern uint8_t omegaInfectActive;
// The row last started on each channel (0: no channel).
extern sfxEntry* sfxChannelOwners[17];
// The announcement stamps in game-clock ms: under attack, kill, idle remark, result remark.
extern int64_t sfxAnnouncementStamps[4];

// True while the row on channel 1, 2 or 9 (advisor, unit voices, hero voices) still plays.
bool isSpeechChannelBusy();
// False for a computer-advisor line (rows 347..584) while the local player's advisor object is
// infected; true for every other row.
bool isAdvisorFree(int32_t row);
// Gets a row ready to play. Unless forced, while a level loads or the level's intro camera runs
// only the interface's rows (channels 11..16) load. A speech row is queued to the sound system's
// loader thread (which plays it) when no other speech is queued, in flight or transient, no
// mission speech waits, the computer voice is not muted for an advisor row, the intro camera is
// done and the row was not queued within the last five game frames; it never gets a sample.
// Any other row gets its sample (logging "failed to load <path>" when it cannot).
bool loadSfxEntry(sfxEntry* entry, bool positional, bool force);
// The play functions answer the length in ms of what they started, 0 when nothing plays: an
// advisor line while the advisor is not free, a group id or row 0, a row whose channel's owner
// still plays, a row that does not load, a speech row (queued instead), the play switch off.
// Each plays at the settings' speech (speech rows) or effects volume times the row's volume,
// and the row becomes its channel's owner.
int playInterfaceSound(int32_t row);
// A positional one-shot within the row's distances; without 3-D switched on, as an interface
// sound.
int playSoundAt(int32_t row, float x, float y, float z);
// A row of the water-splash group at the position.
void playSplashAt(float x, float y, float z);
// A row, or a row picked from a group id, for the object: positional at the object's position,
// otherwise (and without an object) as an interface sound.
int playSfxForObject(int32_t id, game_object* object, bool positional);
// The response of the kind (0 made, 1 destroyed, 2 selected, 4 firing, 5 under attack) that the
// object's type names. Firing stays silent until the object's previous firing response has
// ended, and a row fired by any object stays silent for 200 ms; an under-attack row stays silent
// until it has ended.
void playUnitResponse(int kind, game_object* object, bool positional);
// Plays the row of a quick-preview slot (0..3) once at the row's own volume.
void playQuickKeySound(int slot);
// The volume a row plays at: the settings' speech (speech rows) or effects volume times the
// row's own.
float sfxRowVolume(const sfxEntry& entry);
// Plays a loaded row once without position at its volume and makes it its channel's owner:
// its length in ms, or 0 without a sample or while the play switch is clear.
int playSfxEntry(sfxEntry* entry);
// Plays a mission's speech file at once when no speech plays, else queues it (pending).
void sayMissionSpeech(const char* name);
bool isMissionSpeechPending();
// Every frame: first starts the ambient scape (generic: the menus' loop, no one-shots; else
// the game's scape with its twelve one-shots), later runs it and plays queued mission speech
// once no speech plays.
void updateSpeech(bool generic);
// A level starts, the game returns to the menus, a loading screen shows: stamps, the mute,
// the mission speech, the scape and every channel owner cleared.
void resetSfxChannels();
// A game starts: every row's rate limit, the mission speech and the scape cleared.
void resetSpeechStamps();
// The scape's names and the mission speech flags cleared; the queued names freed; all of it
// and the tuning backup freed.
void clearScapeNames();
void freeMissionSpeech();
void freeSfxState();
