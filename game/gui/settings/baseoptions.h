// baseOptions: the half of the settings that the game and the video set-up program share, so
// that both write one file the same way. It holds the fields of "options.qed" (speeds, volumes,
// language, the stored flags and the display records), the writer of the whole file, the reader
// and writer of one display block, the default display record, the choice of the current
// record by name and its adaptation to what an adapter can do. Each program derives its own
// settings object from it, with its own reader of the main block, load and save.
#pragma once

#include "gui/settings/videooptions.h"
#include "oxlist.h"
#include "oxscript.h"

#include <cstdint>

class oxCRenderContext;

class baseOptions : public oxCScriptedObject {
  public:
    // Deletes every display record with its resolutions.
    virtual ~baseOptions();
    baseOptions(const baseOptions&) = delete;
    baseOptions& operator=(const baseOptions&) = delete;

    // The whole file: symbol 0 and its block of settings, then one display block per record.
    bool writeScript(oxCScript* script) override;

    // Reads the block of one display (after its symbol 3) into the record of the name it
    // carries (compared exactly), else into the current record. A name marked with symbol 20
    // makes its record current, or gives the current record that name when none has it.
    // Symbols 16 and 17 have their lists stepped over, other symbols are skipped alone, and a
    // token that is not a symbol ends the block. False on a malformed entry.
    bool readDisplay(oxCScript* script);
    // The block of one display, symbol 3 included; its name is marked when it is current.
    bool writeDisplay(oxCScript* script, const videoOptions* display);
    // Appends a default record ("ZIRUD DISPLAY").
    void addDefaultDisplay();
    // Makes the record of that name (as a record keeps it: 127 characters) current; when none
    // has it, the current record takes the name and the answer is false.
    bool selectDisplay(const char* name);
    void setAdapterIndex(int32_t index);
    int32_t getAdapterIndex() const;
    // Fits the current record to the adapter of its adapter index, as the render context
    // describes it: the formats it offers (16-bit textures always), 32-bit screen when it runs
    // one, 16-bit textures, and anti-aliasing and mip-mapping not available when it cannot
    // (available again, as the adapter's own choice, when it can). False, changing nothing,
    // when the context has no record for that adapter.
    bool adaptToAdapter(oxCRenderContext* context);

    videoOptions* getCurrentDisplay() const { return currentDisplay; }
    int getNumDisplays() const { return displays.count; }
    videoOptions* getDisplay(int index) const;

    float getRotateSpeed() const { return rotateSpeed; }
    float getPitchSpeed() const { return pitchSpeed; }
    float getZoomSpeed() const { return zoomSpeed; }
    float getScrollSpeed() const { return scrollSpeed; }
    bool getSwapMouseAxes() const { return swapMouseAxes; }
    float getMasterVolume() const { return masterVolume; }
    float getMusicVolume() const { return musicVolume; }
    float getSfxVolume() const { return sfxVolume; }
    float getSpeechVolume() const { return speechVolume; }
    float getAmbientVolume() const { return ambientVolume; }
    int32_t getLanguage() const { return language; }
    bool getSetting12() const { return setting12; }
    bool getSetting13() const { return setting13; }
    bool getSetting28() const { return setting28; }
    int32_t getSetting30() const { return setting30; }
    int32_t getSetting33() const { return setting33; }

  protected:
    // The settings' start values and one default display record, current.
    baseOptions();

    // Writes the settings file whole, or not at all: the symbols first (nothing is touched when
    // they do not load), then the script into a file beside the target, renamed over it once
    // complete. False, the old file kept, on any failure.
    bool saveFile(const char* fileName);

    // The main block of the file: symbol 0, an open bracket, then its entries in any order up to
    // the first token that is not a symbol (the display blocks through readDisplay). The volumes
    // and the language go through the two hooks; symbol 29 has its list stepped over, other
    // symbols are skipped alone. False when the block does not begin so or an entry is
    // malformed (what was read stays).
    bool readMainBlock(oxCScript* script);
    // A volume entry (8 music, 9 sfx, 10 master, 11 speech, 32 ambient) as read: stored here.
    virtual void volumeRead(int id, float value);
    // The language entry as read (any int): nothing here.
    virtual void languageRead(int value);

    float rotateSpeed = 3.0f;
    float pitchSpeed = 7.8f;
    float zoomSpeed = 3.0f;
    bool swapMouseAxes = false;
    int32_t setting33 = 0;
    float musicVolume = 57.15f;
    float sfxVolume = 127.0f;
    float masterVolume = 127.0f;
    float speechVolume = 114.3f;
    bool setting12 = true;
    bool setting13 = true;
    bool setting28 = true;
    int32_t setting30 = 1;
    float scrollSpeed = 4.25f;
    float ambientVolume = 101.6f;
    int32_t language = 0;
    videoOptions* currentDisplay = nullptr;
    oxCList<videoOptions*> displays;
};
