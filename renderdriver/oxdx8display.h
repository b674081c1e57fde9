// oxCDX8Display: the part of the driver that owns the graphics system and its device. It probes
// the adapters into their records when the context is built, creates the full-screen device on
// the game's window, builds the present parameters a mode change asks for, clears and presents
// frames, and releases everything at the end. It writes what it learns into the driver's
// device state, which the rest of the driver reads.
#pragma once

#include "oxdx8devicestate.h"

#include <cstdint>

struct oxAdapterRecord;

class oxCDX8Display {
  public:
    // Makes the graphics system and reads the display mode of the adapter in use.
    explicit oxCDX8Display(oxDX8DeviceState& state);
    // Releases the depth surface, the back buffer, the device and the system, in that order.
    virtual ~oxCDX8Display();
    oxCDX8Display(const oxCDX8Display&) = delete;
    oxCDX8Display& operator=(const oxCDX8Display&) = delete;

    // Fills one adapter's record: description, 16-bit format, 32-bit support, the 4:3 modes of
    // at least 640 x 480 (one per size), multisampling and mip-maps. False when the adapter
    // cannot run a 16-bit full-screen frame or its identifier or modes cannot be read.
    bool probeAdapter(oxAdapterRecord* record, int adapter);
    // Creates the device on the window: 640 x 480 in the probed 16-bit format, whatever the
    // adapter record says (only a mode change moves it). False when every attempt failed.
    bool createDevice(winWindow* window);
    // Clears the viewport's rectangle: colour and depth, or the depth alone.
    void clear(uint32_t argb, bool depthOnly);
    // Confines the pointer to the frame inset by one pixel, then shows the frame. The device's
    // answer is not examined.
    bool present();
    // The present parameters of a mode change to the record's choices.
    gfxPresentParams modeParams(const oxAdapterRecord& record);

    // The size of the display mode read after the device was created.
    float getScreenWidth() const { return screenWidth; }
    float getScreenHeight() const { return screenHeight; }

    // Releases the surfaces and the device (each reference the driver holds).
    void releaseDevice();

  private:
    oxDX8DeviceState& state;
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
};
