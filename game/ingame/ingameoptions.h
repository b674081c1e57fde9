// The in-game options: the options menu of a running game (dialog 32) and its three screens,
// controls (33), graphics (43) and sound (44); and the pause that freezes the game while a menu
// of it is open. Every screen reads the settings afresh when it opens; cancel gives back what it
// previewed, accept keeps it.
#pragma once

#include "gui/jxcmenu.h"

#include "oxcolour.h"

#include <cstdint>

class jxcSlider;
class jxcTexImage;
class jxcText;
class videoOptions;

// Unless paused: GAME_PAUSED, the game-pause flag, dialogs 47, 52, 51 deactivated, the panel
// selection dropped, every sound paused.
void pauseGameForMenu();
// When the game-pause flag is set: cleared, the dialogs active again, sounds resumed, one frozen
// clock step; then, in every case, GAME_RUNNING.
void resumeGameFromMenu();

class inGameOptionsMenu : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 32;
    static constexpr uint16_t kControlsButton = 36901;
    static constexpr uint16_t kSoundButton = 36907;
    static constexpr uint16_t kGraphicsButton = 36908;
    static constexpr uint16_t kDefaultsButton = 1000;

    explicit inGameOptionsMenu(const dInfo& layout);
    ~inGameOptionsMenu() override;
    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;
};

class inGameControlOptions : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 33;
    static constexpr uint16_t kTurnSlider = 36902;
    static constexpr uint16_t kPitchSlider = 36903;
    static constexpr uint16_t kZoomSlider = 36904;
    static constexpr uint16_t kScrollSlider = 36906;
    static constexpr uint16_t kAcknowledgeSwitch = 1000;

    explicit inGameControlOptions(const dInfo& layout);
    ~inGameControlOptions() override;
    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;

  private:
    uint8_t acknowledgeAtOpen = 0;
};

class inGameGraphicOptions : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 43;
    static constexpr uint16_t kDetailTexturesBox = 1000;
    static constexpr uint16_t kReflectionsBox = 1001;
    static constexpr uint16_t kShadowsBox = 1002;
    static constexpr uint16_t kForceFxBox = 1012;
    static constexpr uint16_t kParticlesBox = 1013;
    static constexpr uint16_t kDetailSlider = 1003;
    static constexpr uint16_t kGammaSlider = 1008;
    // Panel red, green, blue, alpha, then text red, green, blue.
    static constexpr uint16_t kFirstColourSlider = 1014;
    static constexpr uint16_t kLastColourSlider = 1020;

    explicit inGameGraphicOptions(const dInfo& layout);
    ~inGameGraphicOptions() override;
    // The menu, then both colours from the sliders, frame by frame.
    void draw(int32_t layer) override;
    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;

    // The check boxes' pictures and the engine's switches from the working copy, and its gamma.
    void refreshSwitches();
    // The profile's panel and text colours from the seven colour sliders.
    void updateColours();
    // While the detail or gamma slider is dragged: the working copy and its preview.
    static void sliderChanged(jxcSlider* slider);

    const videoOptions& workingCopy() const { return *working; }

  private:
    videoOptions* working = nullptr;
    videoOptions* live = nullptr;
    oxCColour panelAtOpen{0xFFFFFFFFu};
    oxCColour textAtOpen{0xFFFFFFFFu};
};

class inGameSoundOptions : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 44;
    static constexpr uint16_t kSfxSlider = 1000;
    static constexpr uint16_t kSpeechSlider = 1001;
    static constexpr uint16_t kMusicSlider = 1002;
    static constexpr uint16_t kMasterSlider = 1003;
    static constexpr uint16_t kAmbientSlider = 1008;

    explicit inGameSoundOptions(const dInfo& layout);
    ~inGameSoundOptions() override;
    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;
    // While any volume slider is dragged: all five volumes from the sliders.
    static void sliderChanged(jxcSlider* slider);

  private:
    // Master, sound effects, speech, ambient, music: the order they are applied in.
    float volumesAtOpen[5] = {};
};
