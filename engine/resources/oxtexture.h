// oxCTexture: the engine's texture resource: a name, the image file it shows and the render
// driver's device texture that holds its pixels. The file is read by the device texture when
// the texture is next selected, so loading happens lazily, on the device, in its format.
// Copies share one device texture; the last of them to go destroys it.
#pragma once

#include "oxcolour.h"
#include "oxname.h"
#include "oxpixelformat.h"
#include "oxscript.h"

#include <cstdint>
#include <memory>

class oxCDeviceTexture;
class oxCImage;

// Edge length codes: the lengths themselves.
enum oxTextureSize : int32_t {
    OX_TEXTURE_SIZE_2 = 2,
    OX_TEXTURE_SIZE_4 = 4,
    OX_TEXTURE_SIZE_8 = 8,
    OX_TEXTURE_SIZE_16 = 16,
    OX_TEXTURE_SIZE_32 = 32,
    OX_TEXTURE_SIZE_64 = 64,
    OX_TEXTURE_SIZE_128 = 128,
    OX_TEXTURE_SIZE_256 = 256,
    OX_TEXTURE_SIZE_512 = 512
};

// The texture's change bit: the image file is to be (re)loaded at the next select.
enum : uint32_t { OX_TEXTURE_CHANGE_FILE = 0x1 };

class oxCTexture : public oxCScriptedObject {
  public:
    static constexpr int kMaxFilename = 48;

    // Creates the device texture "UNNAMED<n>" through the active render context (none without
    // one); the texture's own name stays empty.
    oxCTexture();
    // The copy shares the device texture.
    oxCTexture(const oxCTexture& other);
    oxCTexture& operator=(const oxCTexture& other);
    virtual ~oxCTexture();

    // The texture block: name (through the reading scene's translation) and file.
    bool readScript(oxCScript* script) override;
    bool writeScript(oxCScript* script) override;

    // At most 48 characters are kept; marks the file for loading.
    void setFilename(const char* filename);
    const char* getFilename() const { return filename; }
    // Marks the file for loading again, when there is a file name.
    void reload();

    void setPixelFormat(oxImagePixelFormat format) { pixel_format = format; }
    oxImagePixelFormat getPixelFormat() const { return pixel_format; }
    void setSize(oxTextureSize s) { size = s; }
    oxTextureSize getSize() const { return size; }
    // The size when it is a power of two from 2 to 512, else 1.
    int getPixelSize() const;

    // Answers the change bits and clears them; the device texture calls it while loading.
    uint32_t getStateChanges();
    // Loads what is pending, then makes the device texture current.
    void select();
    // Uploads an image made in memory (after any pending file load). The flag is not used.
    void load(oxCImage* image, bool unused);
    // Lets go of the device texture; the texture may then only be deleted.
    void unload();
    // A device texture exists and its pixel format has alpha.
    bool hasAlpha();

    oxCDeviceTexture* getDeviceTexture() const { return device_texture.get(); }
    // Of the image last loaded, as the device texture reports it.
    const oxCColour& getAverageColour() const { return average_colour; }
    oxCName& getName() { return name; }
    const oxCName& getName() const { return name; }

  private:
    // Takes the format, size and colour the device texture reports after a load.
    void takeDeviceState();

    oxCName name;
    char filename[kMaxFilename + 1];
    oxImagePixelFormat pixel_format = OX_PIXEL_AUTO;
    oxTextureSize size = OX_TEXTURE_SIZE_256;
    oxCColour average_colour;
    std::shared_ptr<oxCDeviceTexture> device_texture;
    uint32_t state_changes = 0;
    bool upload_flag = false;

    static int uid;
};
