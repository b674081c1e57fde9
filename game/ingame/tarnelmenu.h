// tarnelMenu (dialog 55): the developer's tuning screen of the sound-effect table. It lists the
// table's file names twenty at a time, edits the chosen row's volume and 3-D distances and the
// table's five listener values, switches 3-D sound, assigns the row to the four preview slots,
// and keeps (OK), writes (Save) or undoes (Cancel) what changed. Every change is live at once.
// JX_DEVELOPER=1 and T in a running single-player game open it.
#pragma once

#include "gui/jxcmenu.h"

#include <cstdint>

class jxcComboBox;
class jxcEditableText;
class jxcTexImage;

class tarnelMenu : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 55;
    static constexpr int32_t kListed = 20;
    static constexpr int32_t kMaxNamed = 1616;
    enum : uint16_t {
        kOkButton = 1000,
        kSaveButton = 1001,
        kRestoreButton = 1002,
        kPreviewButton = 1003,
        kStopButton = 1004,
        kCancelButton = 1005,
        kNameList = 1006,
        kBack20 = 1010,
        kBack200 = 1011,
        kOn20 = 1012,
        kOn200 = 1013,
        kFirstSlot = 1014,
        kSwitch3D = 1018,
    };
    // The eight fields: the row's volume, minimum and maximum distance; the five listener values.
    enum field { kVol, kMin, kMax, kSca, kSy, kDop, kRol, kDis, kFields };

    explicit tarnelMenu(const dInfo& layout);
    ~tarnelMenu() override;

    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;

    // The row of the list's first line, kept between openings (1 at first).
    static int32_t getFirstListed() { return firstListedEntry; }
    static void setFirstListed(int32_t row) { firstListedEntry = row; }
    static int32_t getNamedCount() { return namedEntryCount; }

    jxcEditableText* getField(field f) const { return fields[f]; }
    jxcComboBox* getNameList() const { return nameList; }
    jxcTexImage* getSlotImage(int32_t i) const { return slotImages[i]; }
    // The slot pictures show the on box (true) or the off box.
    bool slotShowsOn(int32_t i) const;
    int32_t getCopy(field f) const { return copies[f]; }
    // The selected line (-1 none).
    int32_t selectedRow() const;

    // A field's text as a number clamped to its range; its integer copy when it holds none.
    int32_t parseField(field f) const;

  private:
    void buildList();
    void loadFields();
    void readFields();
    void commitFields();
    void updateSlotImages();
    void writeGlobals(const int32_t* values);
    void writeRow(int32_t row, const int32_t* values);
    void showField(field f, int32_t value);

    jxcEditableText* fields[kFields] = {};
    int32_t copies[kFields] = {};
    jxcComboBox* nameList = nullptr;
    const char* names[kListed + 1] = {};
    jxcTexImage* slotImages[5] = {};
    char listLabel[32] = {};
    int32_t currentEntry = 0;
    float savedGlobals[kFields] = {};

    static int32_t firstListedEntry;
    static int32_t namedEntryCount;
};
