// The sound-effect tuning dialog (see tarnelmenu.h).
#include "ingame/tarnelmenu.h"

#include "audio/sfxtable.h"
#include "gui/componant.h"
#include "gui/frontendstyle.h"
#include "gui/jxcbutton.h"
#include "gui/jxccombobox.h"
#include "gui/jxceditabletext.h"
#include "gui/jxcimage.h"
#include "gui/jxctext.h"
#include "gui/objectdialog.h"
#include "shell/textstrings.h"
#include "shell/trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "oxlockstep.h"

// Builds the tuning dialog and keeps its text fields, the selected list line and the live sound
// table in step. The constructor snapshots the table and the five listener values, then lays out
// the widgets; buildList() fills one page of names and ends in loadFields(), which copies table
// values into the fields. From there command() drives everything: it parses the eight fields
// before it looks at the message, lets the button act, and writes the parsed values back at the
// end unless a button has returned earlier. A table row is the selected line plus
// firstListedEntry, a sum that every row access here depends on.
int32_t tarnelMenu::firstListedEntry = 1;
int32_t tarnelMenu::namedEntryCount = 0;

namespace {

using frontEnd::record;

constexpr int32_t kSlotTexture = 5;
constexpr uint16_t kFieldId = 28;
constexpr uint16_t kDateId = 5;

// A field's place and limits. length is the number of digits the widget takes and also picks the
// zero padding in showField(); maximum is the upper clamp in parseField(), in shown units, so 100
// for Vol means a stored volume of 1.0.
struct fieldSpec {
    const char* label;
    float x, y, w;
    int32_t length;
    int32_t maximum;
};
// In the order of tarnelMenu::field.
constexpr fieldSpec kFieldSpecs[tarnelMenu::kFields] = {
    {"Vol", 40, 64, 32, 3, 100},  {"Min", 168, 48, 80, 3, 255},  {"Max", 168, 64, 80, 3, 255},
    {"Sca", 40, 270, 45, 3, 999}, {"Sy ", 85, 270, 45, 3, 999},  {"Dop", 130, 270, 45, 2, 10},
    {"Rol", 175, 270, 45, 2, 10}, {"Dis", 215, 270, 45, 3, 999},
};

// The first four ids must stay consecutive from kFirstSlot, because command() turns an id into a
// sfxQuickKeys index by subtraction: 1016 - 1014 is index 2, the F3 slot.
struct slotSpec {
    const char* label;
    float x, y;
    uint16_t id;
};
// F1..F4, then 3D.
constexpr slotSpec kSlots[5] = {{"F1", 32, 116, 1014},
                                {"F2", 176, 115, 1015},
                                {"F3", 32, 140, 1016},
                                {"F4", 176, 140, 1017},
                                {"3D", 32, 92, 1018}};

// The on and off pictures are neighbouring 16x16 squares of the same texture. slotShowsOn()
// recognises a slot's state by this box, so both must come from these helpers.
oxCBox2d onBox() {
    return guiTexels(kSlotTexture, 80, 112, 96, 128);
}
oxCBox2d offBox() {
    return guiTexels(kSlotTexture, 64, 112, 80, 128);
}

// A missing widget or layout gives 0, which matches none of the button ids and so needs no test of
// its own in command().
uint16_t idOf(const jxComponant* c) {
    return c && c->layout ? uint16_t(c->layout->componantId) : 0;
}

// A negative result from add() means the menu refused the widget, which is then deleted here so
// that it does not leak. Callers get null in that case, which is why each stored widget pointer is
// tested before use.
template <class T> T* addOrDrop(jxcMenu& menu, T* widget) {
    if (menu.add(widget) >= 0)
        return widget;
    delete widget;
    return nullptr;
}

// A table value as the fields show it, hundredths for the scaled ones. Rounded: a dropped
// fraction would take 0.29 to 28 and every OK would lower the value again.
int32_t asShown(float value, bool hundredths) {
    return int32_t(std::lround(hundredths ? value * 100.0f : value));
}

// Points at the live listener value, so a write through it takes effect directly. The three row
// fields have no global and give null; callers dereference the result only for kSca to kDis.
float* globalOf(tarnelMenu::field f) {
    switch (f) {
    case tarnelMenu::kSca:
        return &sfxHorizontalScale;
    case tarnelMenu::kSy:
        return &sfxVerticalScale;
    case tarnelMenu::kDop:
        return &sfxDopplerFactor;
    case tarnelMenu::kRol:
        return &sfxRolloffFactor;
    case tarnelMenu::kDis:
        return &sfxDistanceFactor;
    default:
        return nullptr;
    }
}

// Fields shown as hundredths of the stored value: a scale of 1.25 reads 125. The others, Dop and
// Rol among them, are whole numbers. Reading and writing must agree on this, so loadFields() and
// writeGlobals() both ask here.
bool inHundredths(tarnelMenu::field f) {
    return f == tarnelMenu::kVol || f == tarnelMenu::kSca || f == tarnelMenu::kSy ||
           f == tarnelMenu::kDis;
}

// Row 0 is excluded as well as everything from kSfxRows up, so a sum of line and page start that
// falls outside the table is neither read nor written.
bool validRow(int32_t row) {
    return row >= 1 && row < kSfxRows;
}

} // namespace

tarnelMenu::tarnelMenu(const dInfo& layout) : jxcMenu(layout) {
    buildDefaultFrame();
    panelTexture = 6;
    // Has to run before any field is written back, since edits go straight into the live table and
    // Cancel returns to this snapshot.
    sfxTableBackup();
    // The table's snapshot holds the rows only: the listener values are kept here.
    for (field f : {kSca, kSy, kDop, kRol, kDis})
        savedGlobals[f] = *globalOf(f);
    namedEntryCount = 0;
    // Asking for row 1 starts the walk through the names and -1 asks for the following one, so the
    // count ends at the first gap or at kMaxNamed.
    if (getSfxFileName(1)) {
        namedEntryCount = 1;
        while (namedEntryCount < kMaxNamed && getSfxFileName(-1))
            ++namedEntryCount;
    }
    // The page start outlives the dialog and can be set from outside, so it is brought back into
    // the named rows. With no names at all the upper bound is still 1, which keeps the clamp's
    // range valid.
    firstListedEntry = std::clamp(firstListedEntry, 1, std::max(namedEntryCount, 1));

    const oxCColour textColour = profileTextColour();
    if (auto* date =
            addOrDrop(*this, new jxcTextTest(record(0, 2, 224, 16, kDateId), "10feb2001",
                                             frontEnd::gold(1), 0, jxcText::kCentred, false)))
        date->setColour(textColour);

    const auto button = [&](const char* caption, float x, float y, float w, float h, uint16_t id,
                            bool preview) {
        auto* b =
            addOrDrop(*this, new jxcPlasmaButton(record(x, y, w, h, id), caption, frontEnd::gold(0),
                                                 preview ? labelStyleYellow : frontEnd::gold(0)));
        if (b)
            b->setColour(textColour);
    };
    // Static, so the caption texts outlive the constructor. The numbers repeat kListed and 10 *
    // kListed, the steps command() takes, and must change together with them.
    static char stepCaptions[4][8];
    std::snprintf(stepCaptions[0], sizeof stepCaptions[0], "-%d", 20);
    std::snprintf(stepCaptions[1], sizeof stepCaptions[1], "-%d", 200);
    std::snprintf(stepCaptions[2], sizeof stepCaptions[2], "+%d", 20);
    std::snprintf(stepCaptions[3], sizeof stepCaptions[3], "+%d", 200);
    button(stepCaptions[0], 16, 24, 16, 16, kBack20, false);
    button(stepCaptions[1], 40, 24, 16, 16, kBack200, false);
    button(stepCaptions[2], 168, 24, 16, 16, kOn20, false);
    button(stepCaptions[3], 192, 24, 16, 16, kOn200, false);

    for (int f = 0; f < kFields; ++f) {
        const fieldSpec& s = kFieldSpecs[f];
        // All eight fields share one id, so they are told apart by their position in fields[], not
        // by the id a message brings.
        fields[f] = addOrDrop(*this, new jxcEditableText(record(s.x, s.y, s.w, 16, kFieldId), "",
                                                         frontEnd::white(0),
                                                         jxcEditableText::kDigits, s.length));
        if (fields[f])
            fields[f]->setLabel(frontEnd::gold(0), s.label, 0, 28, 0, false);
    }
    for (int i = 0; i < 5; ++i) {
        slotImages[i] =
            addOrDrop(*this, new jxcTexImage(record(kSlots[i].x, kSlots[i].y, 16, 16, kSlots[i].id),
                                             kSlotTexture));
        if (slotImages[i])
            slotImages[i]->setLabel(frontEnd::white(1), kSlots[i].label, 0, 20, 1, false);
    }
    button("OK", 24, 172, 48, 26, kOkButton, false);
    button("Save", 24, 206, 48, 26, kSaveButton, false);
    button("Preview", 24, 240, 48, 26, kPreviewButton, true);
    button("Restore", 136, 172, 48, 26, kRestoreButton, false);
    button("Stop", 136, 206, 48, 26, kStopButton, false);
    button("Cancel", 136, 240, 48, 26, kCancelButton, false);

    buildList();
    updateSlotImages();
}

tarnelMenu::~tarnelMenu() = default;

int32_t tarnelMenu::selectedRow() const {
    return nameList && nameList->selected >= 0 && nameList->selected < nameList->lines.count
               ? nameList->selected
               : -1;
}

void tarnelMenu::buildList() {
    int32_t n = 0;
    // The step expression asks for another name only while there is room, so a full page stops
    // after twenty without fetching a twenty-first.
    for (const char* name = getSfxFileName(firstListedEntry); name && n < kListed;
         name = n < kListed ? getSfxFileName(-1) : nullptr)
        names[n++] = name;
    // Clears the rest of the array up to and including the extra last element, so the list is
    // null-terminated even when all twenty lines are used.
    for (int32_t i = n; i <= kListed; ++i)
        names[i] = nullptr;
    // The old list goes before its successor is made: both use the id kNameList, and nameList must
    // not keep pointing at a deleted widget.
    if (nameList)
        del(nameList, true);
    nameList = addOrDrop(*this, new jxcComboBox(record(64, 24, 192, 260, kNameList), names,
                                                frontEnd::gold(1), true));
    if (nameList) {
        nameList->selected = n > 0 ? 0 : -1;
        nameList->setBackgroundColour(oxCColour(64, 64, 64, 255));
        nameList->setSelectionColour(oxCColour(128, 128, 128, 255));
        std::snprintf(listLabel, sizeof listLabel, "%d - %d", firstListedEntry,
                      firstListedEntry + n - 1);
        nameList->setLabel(frontEnd::white(0), listLabel, 0, 0, 10, false);
    }
    loadFields();
}

void tarnelMenu::showField(field f, int32_t value) {
    // The copy is stored even when the widget is missing, because parseField() falls back on it.
    copies[f] = value;
    if (!fields[f])
        return;
    char text[16];
    // Pads with zeros to the field's length: 7 becomes "07" in Dop and "007" in Vol.
    std::snprintf(text, sizeof text, kFieldSpecs[f].length == 2 ? "%02d" : "%03d", value);
    fields[f]->setText(text);
}

void tarnelMenu::loadFields() {
    const int32_t row = selectedRow();
    if (row >= 0 && validRow(row + firstListedEntry)) {
        const sfxEntry& e = sfxTable[row + firstListedEntry];
        showField(kVol, asShown(e.volume, true));
        showField(kMin, asShown(e.minDistance, false));
        showField(kMax, asShown(e.maxDistance, false));
    } else {
        // Without a valid row only the copies are zeroed; the three texts stay as they were.
        copies[kVol] = copies[kMin] = copies[kMax] = 0;
    }
    for (field f : {kSca, kSy, kDop, kRol, kDis})
        showField(f, asShown(*globalOf(f), inHundredths(f)));
    currentEntry = row + firstListedEntry;
}

int32_t tarnelMenu::parseField(field f) const {
    int32_t value = 0;
    // Empty or non-numeric text leaves the last copy in force. %d reads decimal, so the padded
    // "012" is 12 and not octal; a 300 typed into Min comes back as 255.
    if (!fields[f] || std::sscanf(fields[f]->getText(), "%d", &value) != 1)
        return copies[f];
    return std::clamp(value, 0, kFieldSpecs[f].maximum);
}

void tarnelMenu::readFields() {
    for (int f = 0; f < kFields; ++f)
        copies[f] = parseField(field(f));
}

void tarnelMenu::writeGlobals(const int32_t* values) {
    // The inverse of asShown(): 125 in Sca is stored as 1.25, 5 in Dop as 5.0.
    for (field f : {kSca, kSy, kDop, kRol, kDis})
        *globalOf(f) = inHundredths(f) ? float(values[f]) * 0.01f : float(values[f]);
}

void tarnelMenu::writeRow(int32_t row, const int32_t* values) {
    if (!validRow(row))
        return;
    sfxEntry& e = sfxTable[row];
    e.volume = float(values[kVol]) * 0.01f;
    e.minDistance = float(values[kMin]);
    e.maxDistance = float(values[kMax]);
}

void tarnelMenu::commitFields() {
    readFields();
    updateSlotImages();
    const int32_t row = selectedRow();
    // With no line selected neither the row nor the listener values are written here, though the
    // copies and slot pictures are already up to date.
    if (row < 0)
        return;
    writeRow(row + firstListedEntry, copies);
    writeGlobals(copies);
}

bool tarnelMenu::slotShowsOn(int32_t i) const {
    if (!slotImages[i])
        return false;
    const oxCBox2d& box = slotImages[i]->textureBox;
    const oxCBox2d on = onBox();
    // Exact comparison of floats works because both boxes come out of the same guiTexels() call
    // with the same arguments.
    return box.getMin().x == on.getMin().x && box.getMin().y == on.getMin().y &&
           box.getMax().x == on.getMax().x && box.getMax().y == on.getMax().y;
}

void tarnelMenu::updateSlotImages() {
    if (slotImages[4])
        slotImages[4]->setUV(sfx3DEnabled ? onBox() : offBox());
    const int32_t row = selectedRow();
    for (int i = 0; i < 4; ++i)
        if (slotImages[i])
            slotImages[i]->setUV(row >= 0 && sfxQuickKeys[i] == row + firstListedEntry ? onBox()
                                                                                       : offBox());
}

int32_t tarnelMenu::command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) {
    int32_t values[kFields];
    // Parsed before any button acts, so these are the texts as the message found them, whatever
    // the cases below do to the fields.
    for (int f = 0; f < kFields; ++f)
        values[f] = parseField(field(f));
    const int32_t rowAtStart = selectedRow();
    currentEntry = rowAtStart + firstListedEntry;
    const uint16_t id = idOf(componant);

    if (message == kRelease && componant) {
        switch (id) {
        case kOkButton:
            componant->lostFocus(kPointer, 0);
            commitFields();
            return kClose;
        case kSaveButton:
            componant->lostFocus(kPointer, 0);
            commitFields();
            // A table that cannot be written keeps the dialog open, the values live.
            if (!saveSfxTable()) {
                trace("The sound table could not be written");
                return kNothing;
            }
            return kClose;
        case kRestoreButton:
            componant->lostFocus(kPointer, 0);
            loadFields();
            // Leaves before the write at the end, which would put the values parsed at the start
            // over those just loaded.
            return kNothing;
        case kCancelButton:
            componant->lostFocus(kPointer, 0);
            // Undoes rows and listener values separately, as the snapshot covers only the rows,
            // and closes without reaching the final write that would bring the edits back.
            sfxTableRestore();
            for (field f : {kSca, kSy, kDop, kRol, kDis})
                *globalOf(f) = savedGlobals[f];
            return kClose;
        case kPreviewButton:
            componant->lostFocus(kPointer, 0);
            if (rowAtStart >= 0) {
                writeRow(currentEntry, values);
                writeGlobals(values);
            }
            break;
        case kBack20:
        case kBack200: {
            const int32_t step = id == kBack20 ? kListed : 10 * kListed;
            // Never back past row 1: row 0 is the table's dummy.
            if (firstListedEntry - step >= 1) {
                commitFields();
                firstListedEntry -= step;
                buildList();
            }
            break;
        }
        case kOn20:
        case kOn200: {
            const int32_t step = id == kOn20 ? kListed : 10 * kListed;
            // Moves only if a named row remains at the new start: with 45 names, 1 goes to 21 and
            // 21 to 41, but 41 stays since 45 - 20 is 25.
            if (firstListedEntry <= namedEntryCount - step) {
                commitFields();
                firstListedEntry += step;
                buildList();
            }
            break;
        }
        case kSwitch3D:
            componant->lostFocus(kPointer, 0);
            sfx3DEnabled = sfx3DEnabled ? 0 : 1;
            updateSlotImages();
            break;
        default:
            if (id >= kFirstSlot && id < kFirstSlot + 4) {
                componant->lostFocus(kPointer, 0);
                int32_t& slot = sfxQuickKeys[id - kFirstSlot];
                // A toggle: an occupied slot is emptied whichever row it held, so giving it to
                // another row takes two clicks.
                slot = slot == -1 ? currentEntry : -1;
                updateSlotImages();
            } else {
                componant->lostFocus(kPointer, 0);
            }
            break;
        }
    } else if (message == kPress && componant && id >= kOkButton && id <= kSwitch3D &&
               id != kNameList && (buttons & 1) != 0) {
        // Only a press with bit 0 of the buttons set reaches this, and the name list is left out
        // although its id lies within the range.
        componant->gainedFocus(kPointer, key);
    }

    // What was typed takes effect with every message; a changed row or page loads its values.
    writeGlobals(values);
    if (rowAtStart >= 0)
        writeRow(currentEntry, values);
    if (selectedRow() + firstListedEntry != currentEntry)
        loadFields();
    return SecondaryCommandProc(message, componant, key, buttons);
}

namespace {

jxcMenu* makeTuning(int32_t) {
    return new tarnelMenu(dInfo(32, 32, 224, 304, 4, 1, 0));
}

// Registration happens while static objects are initialised. The constant exists only to run that
// call, hence the attribute against an unused-variable warning.
[[maybe_unused]] const objectDialog::dialogMaker registeredTuning =
    objectDialog::registerDialog(tarnelMenu::kDialogId, makeTuning);

} // namespace
