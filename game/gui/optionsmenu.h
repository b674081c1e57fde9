// The front end's options screens: the options menu (dialog 39) leading to the control options
// (40) and the sound options (42), the graphics options (41) and the credits; restoring the
// defaults; OK writing the profile and the settings file. The sub-screens change the settings in
// memory and hand back to the options menu.
#pragma once

#include "gui/jxcmenu.h"
#include "gui/settings/videooptions.h"

#include <cstdint>
#include <string>
#include <vector>

class jxcComboBox;
class jxcSlider;
class jxcText;

class optionsMenu : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 39;
    enum : uint16_t {
        kControlsButton = 36901,
        kSoundButton = 36907,
        kGraphicsButton = 36908,
        kCreditsButton = 1001,
        kDefaultsButton = 1000,
    };

    explicit optionsMenu(const dInfo& layout);
    ~optionsMenu() override;
    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;

  private:
    void restoreDefaults();
};

class controlOptions : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 40;
    enum : uint16_t {
        kTurnSlider = 36902,
        kPitchSlider = 36903,
        // The zoom and the scroll sliders share their id: they are read by pointer.
        kZoomSlider = 36904,
        kScrollSlider = 36904,
        kDeselectSwitch = 1000,
    };

    explicit controlOptions(const dInfo& layout);
    ~controlOptions() override;
    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;

    // Turn, pitch, zoom, scroll.
    jxcSlider* getSlider(int i) const { return i >= 0 && i < 4 ? sliders[i] : nullptr; }
    jxcText* getSwitchText() const { return switchText; }

  private:
    void showSwitch();

    jxcSlider* sliders[4] = {};
    jxcText* switchText = nullptr;
    uint8_t switchAtOpen = 0;
};

class soundOptions : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 42;
    enum : uint16_t {
        kSfxSlider = 1000,
        kSpeechSlider = 1001,
        kMusicSlider = 1002,
        kMasterSlider = 1003,
        kAmbientSlider = 1008,
    };

    explicit soundOptions(const dInfo& layout);
    ~soundOptions() override;
    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;
    // While a volume slider is dragged: all five volumes from the open screen's sliders.
    static void sliderChanged(jxcSlider* slider);

  private:
    // Master, sound effects, speech, ambient, music: the order they are applied in.
    float volumesAtOpen[5] = {};
};

class graphicOptions : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 41;
    enum : uint16_t {
        kResolutionList = 1004,
        kScreenFormatList = 1005,
        kTextureFormatList = 1006,
        kDetailSlider = 1003,
        kGammaSlider = 1008,
        kApplyButton = 1007,
    };
    // The switches' toggles, in the order of kSwitchIds.
    static constexpr int kSwitches = 8;
    static const uint16_t kSwitchIds[kSwitches];

    explicit graphicOptions(const dInfo& layout);
    ~graphicOptions() override;
    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;
    // While the detail or gamma slider is dragged: both into the working copy, the gamma shown.
    static void sliderChanged(jxcSlider* slider);

    // The record the screen edits until OK copies it into the one in use.
    const videoOptions& getWorkingCopy() const { return working; }
    jxcText* getSwitchText(int i) const { return i >= 0 && i < kSwitches ? toggles[i] : nullptr; }
    jxcComboBox* getList(uint16_t id) const;
    jxcSlider* getDetailSlider() const { return detailSlider; }
    jxcSlider* getGammaSlider() const { return gammaSlider; }
    jxComponant* getApplyButton() const { return applyButton; }

  private:
    int32_t* switchField(int i);
    // The working copy's mode from the three lists: the resolution line, 32-bit screens unless
    // the 16-bit line is chosen, the chosen texture line's format.
    void takeLists();
    void takeSliders();
    void refresh();
    // Applies the working copy behind the closed frame: the display mode only when it changed.
    void applyWorking();

    videoOptions working;
    std::vector<std::string> resolutionTexts;
    std::vector<const char*> resolutionLines;
    const char* screenFormatLines[3] = {};
    const char* textureFormatLines[4] = {};
    int32_t textureFormatCodes[3] = {};
    bool sixteenBitScreens = false;
    jxcComboBox* lists[3] = {};
    jxcText* toggles[kSwitches] = {};
    jxcSlider* detailSlider = nullptr;
    jxcSlider* gammaSlider = nullptr;
    jxComponant* applyButton = nullptr;
};
