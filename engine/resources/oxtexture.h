// oxCTexture: the engine's texture resource: a name, the image file it shows and the render
// driver's device texture that holds its pixels. The file is read by the device texture when
// the texture is next selected, so loading happens lazily, on the device, in its format.
// Copies share one device texture until their pictures differ: a copy that loads another file or
// image takes a device texture of its own. The last holder of a device texture destroys it.
#pragma once

#include "oxcolour.h"
#include "oxdeviceholder.h"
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
    // The copy shares the device texture (until either loads other content).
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

    void setPixelFormat(oxImagePixelFormat format);
    oxImagePixelFormat getPixelFormat() const { return pixel_format; }
    void setSize(oxTextureSize s);
    oxTextureSize getSize() const { return size; }
    // The size when it is a power of two from 2 to 512, else 1.
    int getPixelSize() const;

    // Answers the change bits and clears them; the device texture calls it while loading.
    uint32_t getStateChanges();
    // Loads what is pending, then makes the device texture current. A pending load of other
    // content than another copy gave the shared device texture goes to one of this texture's
    // own.
    void select();
    // Uploads an image made in memory (after any pending file load) into a device texture of
    // this texture's own. The flag is not used.
    void load(oxCImage* image, bool unused);
    // The flag load passes on to the device texture (shadow textures set it).
    void setUploadFlag(bool on) { upload_flag = on; }
    bool getUploadFlag() const { return upload_flag; }
    // Lets go of the device texture; the texture may then only be deleted.
    void unload();
    // A device texture exists and its pixel format has alpha.
    bool hasAlpha();

    oxCDeviceTexture* getDeviceTexture() const { return share ? share->device.get() : nullptr; }
    // Of the image last loaded, as the device texture reports it.
    const oxCColour& getAverageColour() const { return average_colour; }
    oxCName& getName() { return name; }
    const oxCName& getName() const { return name; }

  private:
    // Takes the format, size and colour the device texture reports after a load.
    void takeDeviceState();
    // A device texture of this texture's own when the present one has other holders (null
    // without a context).
    void ownDevice(oxCRenderContext* ctx);
    // The device texture that is to load this texture's content: its own one when another copy
    // gave the shared one other content.
    void prepareUpload(oxCRenderContext* ctx);

    oxCName name;
    char filename[kMaxFilename + 1];
    oxImagePixelFormat pixel_format = OX_PIXEL_AUTO;
    oxTextureSize size = OX_TEXTURE_SIZE_256;
    oxCColour average_colour;
    std::shared_ptr<oxDeviceShare<oxCDeviceTexture>> share;
    uint64_t content; // what the texture shows: file, format and size, or a loaded image
    uint32_t state_changes = 0;
    bool upload_flag = false;

    static int uid;
};
