// setupOptions: the settings as the video set-up program keeps them for the life of its main
// dialog: the fields and display records of the settings file with their shared writer
// (baseOptions), and the program's own reader, load and save. The program links no sound and
// no text strings: what it reads is only carried through the dialog back into the file, and
// its language comes from the readme file beside it, never from the settings file.
#pragma once

#include "gui/settings/baseoptions.h"

class setupOptions : public baseOptions {
  public:
    // The settings' start values, one default display record current, language 0.
    setupOptions();
    ~setupOptions() override = default;

    // The main block of "options.qed": symbol 0, then its entries up to the first token that
    // is not a symbol. False when it does not begin so, or on a malformed entry.
    bool readScript(oxCScript* script) override;
    // The language from the first readme file that opens (through the engine's search), then
    // the file. False when the file cannot be opened, its symbols do not load or it does not
    // read; the values read until then stay.
    bool load();
    // Writes the file whole, or keeps the old one (baseOptions::saveFile).
    bool save();
};
