// Control of the GUI's fakes: the game's half of the settings (gameOptions) until the front
// end lands. Tests make their own settings object (steerableOptions) and give it to the shell's
// fake of cJx::getSettings; the screen size is the video options' globals.
#pragma once

#include "gui/gameoptions.h"

#include "oxcolour.h"

#include <cstdint>
#include <string>

namespace fakes::gui {

// A settings object whose language and volumes (0..127) a test sets.
class steerableOptions : public gameOptions {
  public:
    void setLanguage(int32_t value) { language = value; }
    void setSfxVolume(float value) { sfxVolume = value; }
    void setSpeechVolume(float value) { speechVolume = value; }
};

// The campaign profiles as the profile fake answers.
struct Profiles {
    bool exists = true;
    bool createSucceeds = true;
    int32_t levelReached = 1;
    int32_t currentLevel = 1;
    int32_t difficulty = 1;
    // The current profile's player name.
    std::string name = "ndemo";
    // The current profile's interface colours (a new profile's).
    oxCColour panelColour{72, 0, 0, 80};
    oxCColour textColour{232, 232, 232, 255};
};
Profiles& profiles();

// The effects option as the settings answer it.
struct Effects {
    bool on = true;
    // The setting that clears the selection after an order.
    bool deselectAfterOrder = false;
};
Effects& effects();

// The dialog manager's dragging as a test sets it: whether a drag by the title strip starts.
struct Dialogs {
    bool dragStarts = true;
};
Dialogs& dialogs();

void reset();

} // namespace fakes::gui
