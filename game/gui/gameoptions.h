// gameOptions: the game's settings object, the game's half of "options.qed" on the shared half
// (gui/settings/baseoptions.h): the main block's reader, load (running the set-up program when
// the file is missing) and save, the defaults, the volume setters and the application of the
// video options. Declared here as far as the shell uses it; its code comes with the front end.
#pragma once

#include "gui/settings/baseoptions.h"

#include <cstdint>

class gameOptions : public baseOptions {
  public:
    gameOptions();
    ~gameOptions() override;

    bool readScript(oxCScript* script) override;
    bool load();
    bool save();
    void setDefaults(bool keepMode);
    void applyVideoOptions(videoOptions* record, bool initial);

    // ---- Used by the vehicles ----
    // The effects option: dust and similar effects are drawn.
    bool getEffectsOption();
    // ---- End of the vehicles' block ----

    // ---- Used by the selection's commands ----
    // The objects ordered leave the selection (off by default; the control options switch it).
    bool getDeselectAfterOrder();
    // ---- End of the commands' block ----
};

// The screen size chosen by the video options, in pixels (the render front end opens the
// screen with it).
extern int32_t screenWidth;
extern int32_t screenHeight;
