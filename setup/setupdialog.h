// setupDialog: the set-up program's main dialog (resource 102). It lists the usable display
// adapters and the chosen one's resolutions, offers the screen and texture formats and the
// eight detail switches, runs the profile of the test scene, and writes the settings file when
// it ends. Its texts come in the language of the readme file beside the program. The chosen
// adapter's record in the render driver is edited in place, so that a profile run draws with
// what the dialog shows.
#pragma once

#include "dlgcontrols.h"
#include "dlgdialog.h"

#include <cstdint>

class oxCRenderContext;
class oxCRenderDevice;
class setupOptions;
struct oxAdapterRecord;
struct dlgIcon;

// How a run of the dialog ended, for the program's exit status.
struct setupOutcome {
    bool started = false;    // a render driver with a compatible adapter was found
    bool used = false;       // somebody used the dialog: on a display, or by scripted steps
    bool saved = false;      // the settings file was written
    bool saveFailed = false; // it was to be written and could not be
};

class setupDialog : public dlgDialog {
  public:
    setupDialog();
    // Saves the settings when at least one adapter was listed and somebody used the dialog (a
    // run that showed nothing writes nothing), then closes the render driver.
    ~setupDialog() override;

    // Where the destructor tells how the run ended; null for nowhere.
    void setOutcome(setupOutcome* outcome) { outcomeOut = outcome; }

    int32_t getLanguage() const { return language; }
    setupOptions* getOptions() const { return options; }
    oxCRenderContext* getContext() const { return context; }
    int32_t getListedDevices() const { return listedDevices; }

  protected:
    bool onInitDialog() override;
    void doDataExchange(dlgDataExchange& dx) override;
    bool onCommand(int32_t id, dlgNotify code) override;
    // Escape never closes the dialog.
    void preTranslateKeyDown(uint32_t& hidCode) override;

  private:
    void onDeviceChanged(bool takeValues);
    void onResolutionChanged();
    void onTextureFormat();
    void onScreenFormat();
    void onCheckBox(int32_t id);
    void onProfile();
    void onSystemInfo();
    // The adapter of the chosen device row and its record (null when none is chosen).
    int32_t chosenAdapter() const;
    oxAdapterRecord* chosenRecord() const;
    // The formats and switches of the dialog into the current display record and the adapter
    // record, as the single handlers write them.
    void applyScreenFormat(oxAdapterRecord* record);
    void applyTextureFormat(oxAdapterRecord* record);
    void applySwitch(int32_t id, oxAdapterRecord* record);

    dlgComboBox deviceList;
    dlgListBox resultsList;
    dlgComboBox resolutionList;
    int screenFormat = -1;  // 0 16-bit, 1 32-bit
    int textureFormat = -1; // 0 8-bit, 1 16-bit, 2 32-bit
    int reflections = 0;
    int shadows = 0;
    int detailTextures = 0;
    int mipmapping = 0;
    int antialiasing = 0;
    int particles = 0;
    int forceFx = 0;
    int vsync = 0;
    int32_t language = 0;
    oxCRenderDevice* device = nullptr;
    oxCRenderContext* context = nullptr;
    int32_t listedDevices = 0;
    setupOptions* options = nullptr;
    const dlgIcon* icon = nullptr;
    setupOutcome* outcomeOut = nullptr;
};
