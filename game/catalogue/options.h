// options: the designer's tuning layer. The global record mirrors the live tuning values
// (catalogue/tuningvalues.h); 71 option records mirror what the catalogue holds for the 70
// command object types and the territory flag. Gather copies live values into the records,
// apply copies them back; the options script ("optscript.txt") and the binary image
// ("jxgame.opt") store the records. The shell makes the one instance at start-up and deletes it,
// and with it the whole catalogue, at shut-down.
//
// Records reach files field by field at fixed offsets, little-endian; the in-memory structs keep
// the same layout (checked below) only so that the control bindings can name a field by offset.
#pragma once

#include "catalogue/objinfo.h"

#include "oxscript.h"

#include <cstddef>
#include <cstdint>

class dlgDialog;

// The global tuning record, 96 bytes in the files.
struct globalOptions {
    static constexpr int kBytes = 96;

    int32_t techLevel[7] = {};
    int32_t startCredits = 0;
    int32_t maxCredits = 0;
    int32_t manufactureCreditsPerMinute = 0;
    int32_t upgradeCreditsPerMinute = 0;
    int32_t repairCreditsPerMinute = 0;
    int32_t sellCreditsPerMinute = 0;
    int32_t upgradeCostPercent = 0;
    int32_t repairCostPercent = 0;
    int32_t sellCostPercent = 0;
    int32_t territoryCreditsPerMinute = 0;
    // Bool bytes are kept as bytes: a file may hold any value in them.
    uint8_t useTerritorySizeMultiplier = 0;
    uint8_t pad69[3] = {};
    int32_t percentPerExtraTerritory = 0;
    uint8_t useCreditReceiptDelay = 0;
    uint8_t pad77[3] = {};
    int32_t secondsPerCreditBlock = 0;
    uint8_t robotDiesOnFlagCapture = 0;
    uint8_t robotDiesOnBuildingManufacture = 0;
    uint8_t buildingRemovedOnZeroEnergy = 0;
    uint8_t pad87 = 0;
    float cameraMinAngle = 30.0f;
    float cameraMaxAngle = 70.0f;

    // The record's bytes as the files hold them, and back.
    void encode(uint8_t* out) const;
    void decode(const uint8_t* in);
};

// One option record, 640 bytes in the files. w below is the weapon slot 0..5.
struct objectOptions {
    static constexpr int kBytes = 640;
    static constexpr int kNameSize = 35;

    int32_t armour = 0; // -1 stands for "Total"
    float visibleRange = 0.0f;
    int32_t cost = 0; // cost to build / 10
    uint8_t useBuildTimeMultiplier = 0;
    uint8_t pad13[3] = {};
    int32_t buildTimeMultiplier = 0;
    uint8_t techLevel = 1;
    uint8_t pad21[3] = {};
    int32_t maxAvailable = 100; // 100 stands for "Max."
    int32_t buildingClass = 0;
    // Credit storage / 10; for the refinery class and the flag the credit increase percent.
    int32_t creditStorage = 0;
    // Upgrade availability for tech levels 2..5 (0 "N/A").
    uint8_t upgrade[4] = {1, 1, 1, 1};
    int32_t unitClass = 0;
    float speed = 0.0f; // dialog units: twice the catalogue's speed
    int32_t maxGradient = 0;
    int32_t maxLateral = 0;
    int32_t simpleIntelligence = 1;
    int32_t subClass[4] = {};
    uint8_t snipable = 0;
    uint8_t canCloak = 0;
    uint8_t canShield = 0;
    uint8_t standGround = 0;
    uint8_t alwaysFire = 0;
    char name[kNameSize] = "NULL";
    int32_t numWeapons = 1;
    float damage[kWeaponSlots] = {};
    float damageRadius[kWeaponSlots] = {};
    uint8_t radiusUpper[kWeaponSlots] = {};
    uint8_t radiusLower[kWeaponSlots] = {};
    float shotSpeed[kWeaponSlots] = {}; // dialog units: half the catalogue's value
    float reload[kWeaponSlots] = {};    // fire rate / 100
    int32_t accuracy[kWeaponSlots] = {};
    int32_t numShots[kWeaponSlots] = {}; // -1 stands for "Cont."
    uint8_t shootAir[kWeaponSlots] = {};
    uint8_t shootGroundVehicles[kWeaponSlots] = {};
    uint8_t shootGroundRobots[kWeaponSlots] = {};
    uint8_t shootSea[kWeaponSlots] = {};
    int32_t airModifier[kWeaponSlots] = {};
    int32_t groundVehicleModifier[kWeaponSlots] = {};
    int32_t groundRobotModifier[kWeaponSlots] = {};
    int32_t seaModifier[kWeaponSlots] = {};
    uint8_t terrainGround[kWeaponSlots] = {};
    uint8_t terrainSea[kWeaponSlots] = {};
    uint8_t shootBuildings[kWeaponSlots] = {};
    uint8_t pad414[2] = {};
    int32_t movementType[kWeaponSlots] = {};
    int32_t trailType[kWeaponSlots] = {};
    float maxRange[kWeaponSlots] = {};
    float minRange[kWeaponSlots] = {};
    int32_t barrelMin[kWeaponSlots] = {};
    int32_t barrelMax[kWeaponSlots] = {};
    int32_t turretSpeed[kWeaponSlots] = {};
    uint8_t leading[kWeaponSlots] = {};
    uint8_t pad590[2] = {};
    int32_t shotGraphics[kWeaponSlots] = {};
    int32_t timeout[kWeaponSlots] = {};

    // Every field but the padding.
    void copy(const objectOptions& other);
    void encode(uint8_t* out) const;
    void decode(const uint8_t* in);
};

static_assert(sizeof(globalOptions) == globalOptions::kBytes);
static_assert(sizeof(objectOptions) == objectOptions::kBytes);
static_assert(offsetof(objectOptions, name) == 81 && offsetof(objectOptions, numWeapons) == 116);
static_assert(offsetof(objectOptions, pad414) == 414 && offsetof(objectOptions, timeout) == 616);
static_assert(sizeof(researchCentreOptionVariable) == 1008);

// What the designer's editor keeps between its dialogs' openings.
struct optionEditorState {
    // The option slot being edited (0..70; 71 when a listed name named none).
    int32_t currentIndex = 0;
    // The type of the selected world object when Edit Objects opens, 0 after the list is filled.
    OBJ_TYPE preselectedType = 0;
    // 0 "Buildings", 1 "Units", 2 "Not set"; for units 0 "Air", 1 "Ground Vehicle",
    // 2 "Ground Robot", 3 "Sea".
    uint8_t category = 0;
    uint8_t subCategory = 0;
    // The Options dialog's previous level: set once, to currentTechLevel, the first time its
    // procedure receives a message; afterwards it follows the Level and Multiplier up-downs.
    int32_t previousLevel = 0;
    bool previousLevelSet = false;
    // ---- object dialogs ----
    // The time estimates the object dialogs show: build, modified build, upgrade, sell, repair,
    // each as hours, minutes, seconds, milliseconds.
    int32_t estimates[20] = {};
    // The modeless Builds window while it is open.
    dlgDialog* buildsWindow = nullptr;
    // ---- end object dialogs ----
};

class options;
// A family's read or apply step: (editor index, OBJ_TYPE).
using optionCallback = void (options::*)(int32_t, OBJ_TYPE);

// One option slot: the record with the same index belongs to the type.
struct optionEditorEntry {
    char displayName[32];
    char fieldLetters[60]; // bindings by letter: 'a' is binding 0
    optionCallback read;
    optionCallback apply;
    OBJ_TYPE type;
};

// What ties a dialog control to a field of the scratch record.
struct optionBinding {
    enum Kind : uint8_t {
        Edit = 1,
        Check = 2,
        TextOrClassCombo = 3,
        BuildingCombo = 4,
        WeaponCombo = 5
    };
    enum Value : uint8_t {
        UnitClassIndex = 0,
        BuildingClassIndex = 1,
        Byte = 2,
        Signed = 3,
        Unsigned = 4,
        Bool = 5,
        Text = 6,
        WeaponByte = 9,
        WeaponSigned = 10,
        WeaponUnsigned = 11,
        WeaponBool = 12,
        Float = 14,
        WeaponFloat = 15,
    };

    int32_t control;
    int32_t label;
    int32_t third;
    Kind kind;
    // Null for a field of the record, else the current weapon slot.
    const int32_t* weaponIndex;
    // The field's offset in the record (for a weapon field: slot 0's).
    uint16_t offset;
    // Integer ranges; float types use the float pair.
    int32_t minimum;
    int32_t maximum;
    float floatMinimum;
    float floatMaximum;
    Value value;

    bool isWeapon() const { return weaponIndex != nullptr; }
    // The field's address in a record (the current slot's for a weapon field).
    void* fieldIn(objectOptions& record) const;
};

class options final : public oxCScriptedObject {
  public:
    static constexpr int kEntries = 71;
    static constexpr int kBindings = 58;
    static constexpr int32_t kMarker = 1;
    // "jxgame.opt": marker, global record, 71 records, marker.
    static constexpr int kFileBytes =
        4 + globalOptions::kBytes + kEntries * objectOptions::kBytes + 4;

    options();
    ~options();
    options(const options&) = delete;
    options& operator=(const options&) = delete;

    // The options script (the symbols of "qopt_sym.h" loaded).
    bool readScript(oxCScript* script) override;
    bool writeScript(oxCScript* script) override;

    // The option slot table and the bindings, built before the main function.
    static const optionEditorEntry* getEntry(int32_t index);
    static const optionBinding& getBinding(int32_t index);
    // The scratch record the dialogs edit.
    static objectOptions& scratch();
    // The dialogs' current weapon slot 0..5.
    static int32_t currentWeapon;

    int32_t getMarker() const { return marker; }
    globalOptions* getGlobals() { return &globals; }
    objectOptions* getObject(int32_t index);
    researchCentreOptionVariable* getResearchBlock() { return &research; }

    void gatherGlobals();
    void applyGlobals();
    void gatherAll();
    void applyAll();
    void validate();
    void resetGlobals();
    void resetObject(int32_t index);
    static int32_t findEntryByType(OBJ_TYPE type);
    void writeTerrain(int32_t index, OBJ_TYPE type);
    void updatePlayerLimits(OBJ_TYPE type, signed char maximum);

    // The family callbacks.
    void vehicleRead(int32_t index, OBJ_TYPE type);
    void vehicleApply(int32_t index, OBJ_TYPE type);
    void robotRead(int32_t index, OBJ_TYPE type);
    void robotApply(int32_t index, OBJ_TYPE type);
    void buildingRead(int32_t index, OBJ_TYPE type);
    void buildingApply(int32_t index, OBJ_TYPE type);
    void researchRead(int32_t index, OBJ_TYPE type);
    void researchApply(int32_t index, OBJ_TYPE type);
    void flagRead(int32_t index, OBJ_TYPE type);
    void flagApply(int32_t index, OBJ_TYPE type);

    // The game start's load: the options script (a single-player game takes the user's saved
    // copy before the shipped one; a network game only the shipped one), else the live values;
    // then validate and apply.
    void loadAndApply();
    // Whether the last loadAndApply read a whole options script (else it took the live values).
    bool lastLoadReadScript() const { return scriptWasRead; }
    // Writes the options script as the user's copy (through a temporary file renamed into place).
    bool saveScript();
    // "jxgame.opt" in the current folder.
    bool writeFile();
    bool readFile();
    static bool loadOptionSymbols();
    static bool loadEngineSymbols();

    // ---- control bindings ----------------------------------------------------------------------
    static void readBinding(dlgDialog& dialog, int32_t index);
    static void showBinding(dlgDialog& dialog, int32_t index, bool enable);
    static void enableBindings(dlgDialog& dialog, const optionEditorEntry& entry);
    static bool hasFieldLetter(const optionEditorEntry& entry, char letter);
    static void readEntryBindings(dlgDialog& dialog, const optionEditorEntry& entry);
    static void readUnitBindings(dlgDialog& dialog);
    static void readBuildingBindings(dlgDialog& dialog);
    static void readWeaponBindings(dlgDialog& dialog);
    static void readFlagBindings(dlgDialog& dialog);
    static void reshowBinding(dlgDialog& dialog, int32_t index);
    static int32_t clampBinding(int32_t index, int32_t value);
    static float clampBinding(int32_t index, float value);

    // ---- the editor's lists and grids (the designer's dialogs) -----------------------------------
    static optionEditorState& editor();
    // Edit Objects' list (1034): the display names of the slots the category filters pass; the
    // preselected type's name is selected, else the first line.
    void fillObjectList(dlgDialog& dialog);
    // The current editor index becomes the first slot named by the list's selected line (71
    // when none).
    static void selectListedObject(dlgDialog& dialog);
    // The Builds window's five lists (1073..1077, tech levels 1..5): the units the scratch
    // record's factory class builds.
    void fillBuildsLists(dlgDialog& dialog);
    // The six weapon buttons: Weapon 1..n enabled for n 1..6, none for a type without a weapon
    // (whose scratch record then has 0 weapons).
    static void enableWeaponButtons(dlgDialog& dialog, int32_t count);
    // The research grid (classes Air, Ground Vehicle, Ground Robot, Sea by speed, damage and
    // armour, percent and cost) of one tech level 1..7, shown from or read into the block.
    void showResearchLevel(dlgDialog& dialog, int32_t level);
    void readResearchLevel(dlgDialog& dialog, int32_t level);
    // An edit's number read as an unsigned number: digits after blanks (none reads 0), saturated.
    static uint32_t readUnsignedEdit(dlgDialog& dialog, int32_t id);
    // The Options dialog's edits into the global record, each clamped (every edit read as an
    // unsigned number; the scaled ones times 10).
    void readGlobalsDialog(dlgDialog& dialog);
    // The live tech level table into the record; the Level edit shows currentTechLevel and the
    // Multiplier edit that level's value / 10.
    void showTechLevel(dlgDialog& dialog);

    // ---- the tuning dialogs: Options (114) and Edit Objects (116) -------------------------------
    // Show the cursor, run the dialog modally over the game window, hide the cursor. Neither
    // opens in a network game: every machine must simulate with the same values.
    static void showOptionsDialog();
    static void showEditObjectsDialog();
    // The Level edit's key hook: a level 1..7 there shows that level's value / 10 in the
    // Multiplier edit, any other number puts currentTechLevel back; 0 for the Level edit's key
    // messages, 1 for other edits' and 0 for every other message.
    static intptr_t techLevelKeyHook(dlgDialog& dialog, int32_t controlId, uint32_t message,
                                     uintptr_t wParam, intptr_t lParam);
    // The first live object of the local selection (stale handles are dropped from its front)
    // preselects its type, its slot and the category filters; an empty selection clears the
    // preselected type only.
    void preselectFromSelection();
    // ---- object dialogs: unit, building, weapon, flag (objectdialogs.cpp) ----------------------
    // The current editor index becomes the index; its record goes into the scratch record and
    // the editor's estimates are those of its type. False (nothing changed) for an index that
    // names no slot.
    bool beginObjectEdit(int32_t index);
    // The estimates for a cost (credits) and a modifier percent, into the editor's estimates.
    static void estimateTimes(int32_t cost, int32_t modifierPercent);
    // Restore: the fields a dialog edits come back from the current option record into the
    // scratch record (the weapon dialog's: every weapon field of all six slots).
    void restoreUnitFields();
    void restoreBuildingFields();
    void restoreWeaponFields();
    void restoreFlagFields();
    // Show: the scratch record's fields, the estimates and the cost displays into a dialog's
    // controls; a control's enabled state is left as it is, but for the modifier edit, which
    // follows "Use modifier", and the building dialog's "&Builds".
    static void showUnitFields(dlgDialog& dialog);
    static void showBuildingFields(dlgDialog& dialog);
    static void showWeaponFields(dlgDialog& dialog);
    static void showFlagFields(dlgDialog& dialog);
    // ---- end object dialogs ---------------------------------------------------------------------

  private:
    // Runs one step (read or apply) of every slot of the editor table, in order.
    void forEachEntry(optionCallback optionEditorEntry::*step);
    // Per-field gather and apply shared by the families.
    objectInfo* record(OBJ_TYPE type) const;
    void gatherCommon(int32_t index, OBJ_TYPE type);
    void gatherUnit(int32_t index, OBJ_TYPE type);
    void gatherBuilding(int32_t index, OBJ_TYPE type);
    void gatherWeapons(int32_t index, OBJ_TYPE type);
    void gatherCombat(int32_t index, OBJ_TYPE type);
    void applyUnit(int32_t index, OBJ_TYPE type, bool vehicle);
    void applyBuilding(int32_t index, OBJ_TYPE type, bool research);
    void applyWeapons(int32_t index, OBJ_TYPE type);
    void applyTail(int32_t index, OBJ_TYPE type);

    bool readGlobalBlock(oxCScript* script);
    bool readObjectBlock(oxCScript* script, int32_t& weapon);
    bool writeObjectBlock(oxCScript* script, int32_t index);
    // raw: never descrambled (a file this program wrote).
    bool readScriptFile(const char* name, bool raw);

    int32_t marker = kMarker;
    bool scriptWasRead = false;
    globalOptions globals;
    objectOptions records[kEntries];
    researchCentreOptionVariable research = {};
};

extern options* theTuning;

struct dlgTemplate;
// The tuning dialogs' procedures: (dialog, message, first and second parameter), non-zero for
// the messages they handle; message 0 is ignored.
intptr_t optionsDialogProc(dlgDialog& dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t editObjectsDialogProc(dlgDialog& dialog, uint32_t message, uintptr_t wParam,
                               intptr_t lParam);
// Their layouts ("Options" 114, "Edit Objects" 116).
extern const dlgTemplate optionsDialogLayout;
extern const dlgTemplate editObjectsDialogLayout;

// Reads the weather modifiers at game start (catalogue/weather.h).
void loadWeather();
