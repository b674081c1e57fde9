// gameOptions: the game's settings object, the game's half of "options.qed" on the shared half
// (gui/settings/baseoptions.h): the main block's reader, which applies the volumes as it reads
// them and switches the language of the texts and briefings; load, which runs the video set-up
// program when the file is missing; save; the defaults; the volume setters; and the application
// of a display record (detail switches, terrain, gamma, and the display mode itself).
#pragma once

#include "gui/settings/baseoptions.h"

#include <cstdint>

class jxcMenu;

class gameOptions : public baseOptions {
  public:
    // The settings file and the program that writes it when it is missing.
    static constexpr const char* kSetupProgram = "qsetup.exe";
    static constexpr int32_t kLanguages = 7;

    // The start values of every field, the volumes given to the sound system as setDefaults
    // gives them, the deselect-after-order switch cleared (once the pointer exists).
    gameOptions();
    ~gameOptions() override;

    // The main block of "options.qed": symbol 0, an open bracket, then the entries in any order
    // until a token that is not a symbol. Volumes take effect as they are read; at the end a
    // language other than the game's re-reads the briefings and the texts in it. False when the
    // block does not begin so or an entry is malformed (what was read stays).
    bool readScript(oxCScript* script) override;
    // Reads "options.qed"; when it cannot be opened, runs the set-up program, waits for it and
    // tries once more (its absence shows "qsetup.exe not found.. BAD install"). False when no
    // file could be read or it is bad; the music volume reaches the stream either way.
    bool load();
    // Writes the file whole, or keeps the old one (baseOptions::saveFile).
    bool save();
    // Speeds, volumes, the stored flags and the current display's switches back to their start
    // values, the display fitted to its adapter; unless keepMode, a 16-bit 640 x 480 mode too.
    void setDefaults(bool keepMode);
    // The record's detail switches, terrain settings and gamma; unless initial (or while a game
    // runs), its display mode too, with everything the mode change loses loaded again.
    void applyVideoOptions(videoOptions* record, bool initial);

    void setRotateSpeed(float value) { rotateSpeed = value; }
    void setPitchSpeed(float value) { pitchSpeed = value; }
    void setZoomSpeed(float value) { zoomSpeed = value; }
    void setScrollSpeed(float value) { scrollSpeed = value; }
    void setSwapMouseAxes(bool on) { swapMouseAxes = on; }

    // Volumes 0..127. The master volume is the sound system's effects volume (and the music is
    // given to the stream again under it); music the stream's; speech the sound system's
    // interface volume; ambient the ambient scape's (at most 1.0); sfx is only stored, each unit
    // reads it when it plays.
    void setMasterVolume(float value);
    void setMusicVolume(float value);
    void setSfxVolume(float value) { sfxVolume = value; }
    void setSpeechVolume(float value);
    void setAmbientVolume(float value);
    // A language 0..6 (another value is 0), as the options screens set it; the texts follow at
    // the next read or by the screen's reload.
    void setLanguage(int32_t value);

    // ---- Used by the vehicles ----
    // The current display's particles switch is on: dust and similar effects are drawn.
    bool getEffectsOption();
    // ---- End of the vehicles' block ----

    // ---- Used by the selection's commands ----
    // The objects ordered leave the selection (the deselect-after-order switch).
    bool getDeselectAfterOrder();
    // ---- End of the commands' block ----

  protected:
    // The volumes take effect as they are read; the language is kept for the end of the block.
    void volumeRead(int id, float value) override;
    void languageRead(int value) override;

  private:
    // The volumes as setDefaults gives them to the sound system and the stream.
    void pushDefaultVolumes();

    // The language entry of the block being read (a value above 255 reads as 0).
    int32_t languageInFile = 0;
};

// The deselect-after-order switch: a byte of the settings kept in the campaign profile (its
// symbol 32); off at start, cleared by the defaults and by a new profile.
extern uint8_t deselectAfterOrderSwitch;

// The screen size chosen by the video options, in pixels (the render front end opens the
// screen with it).
extern int32_t screenWidth;
extern int32_t screenHeight;

// The five volumes the sound screens show, in the order they are applied: master, sound
// effects, speech, ambient, music; each with its text, getter and setter.
struct volumeChannel {
    int32_t label;
    float (baseOptions::*get)() const;
    void (gameOptions::*set)(float);
};
extern const volumeChannel kVolumeChannels[5];

// A sound screen's slider of one volume (in the order of kVolumeChannels): its id and its row.
struct volumeSlider {
    uint16_t id;
    float y;
};
// The volume sliders' top value.
inline constexpr float kMaxVolume = 127.0f;
// The volumes the settings hold now, in the order of kVolumeChannels (0 without settings).
void readVolumes(const gameOptions* o, float (&volumes)[5]);
// Sets the settings' volumes to the values (Cancel puts back those read at opening).
void setVolumes(gameOptions* o, const float (&volumes)[5]);
// Sets the settings' volumes from the menu's sliders; a slider not found leaves its volume.
void takeVolumesFromSliders(gameOptions* o, const jxcMenu& menu, const volumeSlider (&sliders)[5]);
