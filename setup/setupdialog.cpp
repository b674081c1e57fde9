// The main dialog: start-up, the device, resolution, format and switch handlers, the profile
// run and the save at the end.
#include "setupdialog.h"

#include "dlgdataexchange.h"
#include "oxadapterrecord.h"
#include "oxfile.h"
#include "oxrendercontext.h"
#include "oxrenderdevice.h"
#include "profilescene.h"
#include "profilewindow.h"
#include "setupoptions.h"
#include "setupresources.h"
#include "setuptexts.h"
#include "sysfile.h"
#include "systeminfodialog.h"

#include <cstdio>

namespace {

// The engine's search paths of the set-up program.
const char* const kSearchPaths[] = {
    "..\\Symbols",
    "..\\GfxData\\Common\\oxModels",
    "..\\GfxData\\Common\\oxTexture",
    "..\\GfxData\\Race(A)\\oxTexture\\WorldA",
    "..\\WorldData\\Demo\\oxModels",
    "..\\WorldData\\Demo\\oxTexture",
    "..\\WorldData\\Demo\\Campain",
    "..\\WorldData\\WorldA\\oxModels",
    "..\\WorldData\\WorldA\\oxTexture",
    "..\\WorldData\\WorldA\\Campain",
    "..\\GfxData\\Fx\\oxModels",
    "..\\GfxData\\Fx\\oxTexture",
    "..\\GfxData\\Gui\\fonts",
};

// Which control shows which text.
const struct {
    int32_t id;
    int text;
} kControlTexts[] = {
    {IDC_DEVICE_LABEL, TEXT_DEVICE_SELECTION},
    {IDC_RESOLUTION_LABEL, TEXT_RESOLUTION_SELECTION},
    {IDC_SCREEN_GROUP, TEXT_SCREEN_FORMAT},
    {IDC_TEXTURE_GROUP, TEXT_TEXTURE_FORMAT},
    {IDC_DETAIL_GROUP, TEXT_DETAIL_OPTIONS},
    {IDC_REFLECTIONS, TEXT_REFLECTIONS},
    {IDC_SHADOWS, TEXT_SHADOWS},
    {IDC_DETAILTEXTURES, TEXT_DETAIL_TEXTURES},
    {IDC_FORCEFX, TEXT_FORCE_FX},
    {IDC_MIPMAPPING, TEXT_MIPMAPPING},
    {IDC_ANTIALIASING, TEXT_ANTIALIASING},
    {IDC_PARTICLES, TEXT_PARTICLES},
    {IDC_VSYNC, TEXT_VSYNC},
    {IDC_PROFILE, TEXT_PROFILE},
    {IDC_SYSTEMINFO, TEXT_SYSTEM_INFO},
    {dlgIDOK, TEXT_CLOSE},
};

void reportDriverError(const char* text) {
    std::fprintf(stderr, "qsetup: %s\n", text ? text : "");
}

// A switch has three states but a check box two: off and unset both show as unchecked, and
// onInitDialog disables the antialiasing and mipmapping boxes when theirs is unset.
int checked(int32_t value) {
    return value == VIDEO_SWITCH_ON ? 1 : 0;
}

int32_t switchOf(int check) {
    return check ? VIDEO_SWITCH_ON : VIDEO_SWITCH_OFF;
}

} // namespace

setupDialog::setupDialog() : dlgDialog(setupDialogResource) {}

// The save happens here, once the dialog has closed, and needs both a listed device and a dialog
// somebody used; otherwise saved and saveFailed keep their initial values. The outcome is copied
// to the caller's object before the device and the options go.
setupDialog::~setupDialog() {
    oxCFile::addPath("..\\symbols");
    setupOutcome outcome;
    outcome.started = listedDevices > 0;
    outcome.used = wasUsed();
    if (outcome.started && outcome.used && options) {
        outcome.saved = options->save();
        outcome.saveFailed = !outcome.saved;
    }
    if (outcomeOut)
        *outcomeOut = outcome;
    if (device) {
        device->destroyContext(0);
        oxCRenderDevice::destroyDevice(device);
    }
    delete options;
}

// Both directions of updateData go through here: true reads the controls into these members and
// false writes the members out, so a handler calls updateData(true) before it uses a member. The
// radio members count from the first button of their group: 0 and 1 are the 16 and 32-bit screen,
// 0 to 2 the 8, 16 and 32-bit textures.
void setupDialog::doDataExchange(dlgDataExchange& dx) {
    ddxControl(dx, IDC_DEVICES, deviceList);
    ddxControl(dx, IDC_RESULTS, resultsList);
    ddxControl(dx, IDC_RESOLUTIONS, resolutionList);
    ddxRadio(dx, IDC_SCREEN16, screenFormat);
    ddxRadio(dx, IDC_TEXTURE8, textureFormat);
    ddxCheck(dx, IDC_REFLECTIONS, reflections);
    ddxCheck(dx, IDC_SHADOWS, shadows);
    ddxCheck(dx, IDC_DETAILTEXTURES, detailTextures);
    ddxCheck(dx, IDC_MIPMAPPING, mipmapping);
    ddxCheck(dx, IDC_ANTIALIASING, antialiasing);
    ddxCheck(dx, IDC_PARTICLES, particles);
    ddxCheck(dx, IDC_FORCEFX, forceFx);
    ddxCheck(dx, IDC_VSYNC, vsync);
}

// Escape is replaced by key code 0 before the dialog handles it, so the dialog does not see that
// key.
void setupDialog::preTranslateKeyDown(uint32_t& hidCode) {
    if (hidCode == dlgKeyEscape)
        hidCode = 0;
}

// Fills the dialog in a fixed order: texts, search paths, options, device, adapter list, then the
// stored values. A failure to get a context or an adapter ends the dialog with listedDevices still
// 0, which keeps the destructor from saving.
bool setupDialog::onInitDialog() {
    updateData(false);

    // The language: the first readme file in the working folder.
    language = 0;
    // Readme names are tried in language order and the first that opens decides: with files for
    // languages 1 and 3 present, language 1 is used. With none, it stays 0.
    for (int i = 0; i < SETUP_LANGUAGES; ++i) {
        const sys::FileHandle f =
            sys::openFile(setupReadmeName(i), sys::FileAccess::Read, sys::FileCreate::OpenExisting);
        if (f != sys::kInvalidFile) {
            sys::closeFile(f);
            language = i;
            break;
        }
    }
    setWindowText(setupText(language, TEXT_CAPTION));
    for (const auto& c : kControlTexts)
        setDlgItemText(c.id, setupText(language, c.text));

    icon = dlgLoadIcon(IDI_SETUP);
    setIcon(icon);
    setItemIcon(IDC_PICTURE, icon);

    deviceList.setWindowText("Deevise Seelecshun");
    screenFormat = 0;
    textureFormat = 0;

    oxCFile::resetPaths();
    for (const char* path : kSearchPaths)
        oxCFile::addPath(path);

    // Data files are stored scrambled unless the engine's symbol header begins with '/'.
    oxCFile symbols;
    if (symbols.open("oxc_symbols.h", oxFILE_READ)) {
        if (symbols.getByte() != '/')
            oxCFile::setEncryption(true);
        symbols.close();
    }

    options = new setupOptions;
    options->load();

    device = oxCRenderDevice::createDevice();
    context = device ? device->createContext(0) : nullptr;
    if (!context) {
        messageBox("ERROR Dx8 not installed", "qsetup", winBoxOk, winIconError);
        endDialog(0);
        return true;
    }
    context->setErrorCallback(reportDriverError);

    for (int j = 0; j < context->getNumAdapters(); ++j) {
        const oxAdapterRecord* record = context->selectAdapter(j);
        // Adapters that were not probed get no row, so row and adapter number can differ. The
        // number is kept as item data: with adapters 0, 1 and 2, and 1 not probed, the rows carry
        // 0 and 2.
        if (record && record->probed) {
            const int32_t row = deviceList.addString(context->getAdapterDescription(j));
            deviceList.setItemData(row, j);
            ++listedDevices;
        }
    }
    if (listedDevices == 0 || deviceList.getCount() == 0) {
        messageBox("ERROR no Compatible Video Driver found", "qsetup", winBoxOk, winIconError);
        endDialog(0);
        return true;
    }

    // The row of the stored adapter; when it was not listed, the first row, whose adapter the
    // record then takes, so that it is fitted to the adapter the dialog shows.
    int32_t row = -1;
    for (int32_t r = 0; r < deviceList.getCount(); ++r)
        if (deviceList.getItemData(r) == options->getAdapterIndex())
            row = r;
    if (row < 0) {
        row = 0;
        options->setAdapterIndex(int32_t(deviceList.getItemData(0)));
    }
    // Must come after the adapter index is settled and before the display record is read below,
    // since the controls are filled from the fitted values.
    options->adaptToAdapter(context);
    deviceList.setCurSel(row);

    const videoOptions* d = options->getCurrentDisplay();
    textureFormat = d->textureFormat;
    screenFormat = d->screenFormat;
    reflections = checked(d->reflections);
    shadows = checked(d->shadows);
    detailTextures = checked(d->detailTextures);
    particles = checked(d->particles);
    forceFx = checked(d->forceFx);
    vsync = checked(d->vsync);
    antialiasing = checked(d->antialiasing);
    mipmapping = checked(d->mipmapping);
    enableItem(IDC_ANTIALIASING, d->antialiasing != VIDEO_SWITCH_UNSET);
    enableItem(IDC_MIPMAPPING, d->mipmapping != VIDEO_SWITCH_UNSET);
    enableItem(IDC_SCREEN16, d->screenFormatAvailable[0] != 0);
    enableItem(IDC_SCREEN32, d->screenFormatAvailable[1] != 0);
    enableItem(IDC_TEXTURE8, d->textureFormatAvailable[0] != 0);
    enableItem(IDC_TEXTURE16, d->textureFormatAvailable[1] != 0);
    enableItem(IDC_TEXTURE32, d->textureFormatAvailable[2] != 0);

    // False, because the members hold the stored values and the controls do not show them yet;
    // reading the controls now would overwrite them.
    onDeviceChanged(false);
    // A stored resolution the adapter does not list shows its first row, and the record keeps
    // what the dialog shows.
    int32_t& stored = options->getCurrentDisplay()->resolutionIndex;
    // The reference leads into the record, fetched again because onDeviceChanged has called
    // selectDisplay. With 8 rows listed, a stored 12 becomes 0 here, also in what is saved.
    if (stored < 0 || stored >= resolutionList.getCount())
        stored = 0;
    resolutionList.setCurSel(stored);
    updateData(false);
    return true;
}

bool setupDialog::onCommand(int32_t id, dlgNotify code) {
    if (code == dlgSelChange) {
        if (id == IDC_DEVICES)
            onDeviceChanged(true);
        else if (id == IDC_RESOLUTIONS)
            onResolutionChanged();
        return id == IDC_DEVICES || id == IDC_RESOLUTIONS;
    }
    switch (id) {
    case IDC_TEXTURE8:
    case IDC_TEXTURE16:
    case IDC_TEXTURE32:
        onTextureFormat();
        return true;
    case IDC_SCREEN16:
    case IDC_SCREEN32:
        onScreenFormat();
        return true;
    case IDC_SYSTEMINFO:
        onSystemInfo();
        return true;
    case IDC_PROFILE:
        onProfile();
        return true;
    case IDC_REFLECTIONS:
    case IDC_SHADOWS:
    case IDC_DETAILTEXTURES:
    case IDC_MIPMAPPING:
    case IDC_ANTIALIASING:
    case IDC_PARTICLES:
    case IDC_FORCEFX:
    case IDC_VSYNC:
        onCheckBox(id);
        return true;
    default:
        return false; // Close: the library's OK
    }
}

int32_t setupDialog::chosenAdapter() const {
    const int32_t row = deviceList.getCurSel();
    // The list row is translated to the adapter number stored with it; -1 means that no row is
    // selected, and the callers test for it before they ask the context for a record.
    return row >= 0 ? int32_t(deviceList.getItemData(row)) : -1;
}

oxAdapterRecord* setupDialog::chosenRecord() const {
    const int32_t a = chosenAdapter();
    return (a >= 0 && context) ? context->selectAdapter(a) : nullptr;
}

void setupDialog::onDeviceChanged(bool takeValues) {
    if (takeValues)
        updateData(true);
    // Earlier timings belong to the former adapter, so they are cleared.
    resultsList.resetContent();
    const int32_t a = chosenAdapter();
    if (a < 0 || !context)
        return;
    options->selectDisplay(context->getAdapterDescription(a));
    options->setAdapterIndex(a);
    resolutionList.resetContent();
    if (const oxAdapterRecord* record = context->selectAdapter(a)) {
        // Each mode gets one row, in order and with none left out, because onResolutionChanged
        // stores the row number directly as the mode index.
        for (int i = 0; i < record->modes.count; ++i) {
            char text[32];
            std::snprintf(text, sizeof text, "%d x %d", int(record->modes[i].width),
                          int(record->modes[i].height));
            resolutionList.addString(text);
        }
    }
    resolutionList.setCurSel(0);
}

void setupDialog::onResolutionChanged() {
    updateData(true);
    const int32_t r = resolutionList.getCurSel();
    if (r < 0)
        return;
    // The choice is kept in two places: the adapter's record in the context, and the options that
    // are saved. The format handlers follow the same pattern, and without a record the options
    // alone are updated.
    if (oxAdapterRecord* record = chosenRecord())
        record->modeIndex = int16_t(r);
    options->getCurrentDisplay()->resolutionIndex = r;
}

void setupDialog::applyTextureFormat(oxAdapterRecord* record) {
    // An index outside the range, as when no button of the group is chosen, leaves both stores as
    // they are. Otherwise index 0, 1 or 2 becomes a depth of 8, 16 or 32 bits in the record, while
    // the options keep the index itself.
    if (textureFormat < 0 || textureFormat > 2)
        return;
    options->getCurrentDisplay()->textureFormat = textureFormat;
    if (record)
        record->textureDepth = int16_t(textureFormat == 0 ? 8 : textureFormat == 1 ? 16 : 32);
}

void setupDialog::applyScreenFormat(oxAdapterRecord* record) {
    if (screenFormat < 0 || screenFormat > 1)
        return;
    options->getCurrentDisplay()->screenFormat = screenFormat;
    if (record)
        record->screenDepth = int16_t(screenFormat == 0 ? 16 : 32);
}

void setupDialog::onTextureFormat() {
    updateData(true);
    applyTextureFormat(chosenRecord());
}

void setupDialog::onScreenFormat() {
    updateData(true);
    applyScreenFormat(chosenRecord());
}

void setupDialog::applySwitch(int32_t id, oxAdapterRecord* record) {
    // Takes the values from the members, so updateData(true) has to run first. Of the switches,
    // only V-Sync, mip mapping and antialiasing have a field in the adapter's record; the others
    // are kept in the options alone.
    videoOptions* d = options->getCurrentDisplay();
    switch (id) {
    case IDC_REFLECTIONS:
        d->reflections = switchOf(reflections);
        break;
    case IDC_SHADOWS:
        d->shadows = switchOf(shadows);
        break;
    case IDC_DETAILTEXTURES:
        d->detailTextures = switchOf(detailTextures);
        break;
    case IDC_PARTICLES:
        d->particles = switchOf(particles);
        break;
    case IDC_FORCEFX:
        d->forceFx = switchOf(forceFx);
        break;
    case IDC_VSYNC:
        d->vsync = switchOf(vsync);
        if (record)
            record->waitForRetrace = d->vsync == VIDEO_SWITCH_ON;
        break;
    case IDC_MIPMAPPING:
        // An adapter without mip maps keeps the switch unavailable.
        if (d->mipmapping != VIDEO_SWITCH_UNSET) {
            d->mipmapping = switchOf(mipmapping);
            if (record)
                record->mipMapping = d->mipmapping == VIDEO_SWITCH_ON;
        }
        break;
    case IDC_ANTIALIASING:
        // Testing for unset first keeps an unavailable switch from becoming plain off: onProfile
        // applies each switch, also those whose box is disabled.
        if (d->antialiasing != VIDEO_SWITCH_UNSET) {
            d->antialiasing = switchOf(antialiasing);
            if (record)
                record->antialiasing = d->antialiasing == VIDEO_SWITCH_ON;
        }
        break;
    default:
        break;
    }
}

void setupDialog::onCheckBox(int32_t id) {
    updateData(true);
    applySwitch(id, chosenRecord());
}

void setupDialog::onSystemInfo() {
    systemInfoDialog info;
    info.doModal();
}

void setupDialog::onProfile() {
    setFocus(IDC_FOCUS);
    updateData(false);
    profileWindow window;
    if (window.create())
        window.show();
    const int32_t a = chosenAdapter();
    // With no adapter chosen the record is null; the apply functions accept that and update the
    // options alone.
    oxAdapterRecord* record = a >= 0 ? context->selectAdapter(a) : nullptr;
    updateData(true);
    applyScreenFormat(record);
    applyTextureFormat(record);
    // Applies the switches again before timing, so the run uses what the dialog shows, whether or
    // not a handler was called for it.
    for (int32_t id : {IDC_REFLECTIONS, IDC_DETAILTEXTURES, IDC_SHADOWS, IDC_MIPMAPPING,
                       IDC_PARTICLES, IDC_ANTIALIASING, IDC_FORCEFX, IDC_VSYNC})
        applySwitch(id, record);
    // Tested after the settings were applied, so they are kept even when the window could not be
    // made.
    if (!window.getHandle()) {
        resultsList.addString("The profile window cannot be opened - nothing timed");
        return;
    }
    std::string line;
    {
        profileScene scene(&window, context, a);
        // The flag is global and would still be set from a run stopped earlier; left so, the next
        // run would end before its first timed frame.
        profileAbort = false;
        if (!scene.isOpen()) {
            line = "The display cannot be opened in this mode - nothing timed";
        } else {
            const int32_t ms =
                scene.run("profiler.oxs", shadows != 0, detailTextures != 0, reflections != 0,
                          forceFx != 0, particles != 0, setupText(language, TEXT_LOADING),
                          setupText(language, TEXT_PROFILING));
            line = profileResultLine("profiler.oxs", profileAbort, ms);
        }
    }
    // The scene and its context go before the window they were drawn in.
    window.destroyWindow();
    resultsList.addString(line.c_str());
}
