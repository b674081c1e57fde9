// The picture widgets of the interface, all derived from jxcImage: GUI bitmaps (jxcImageTest),
// textured quads of the shared GUI textures (jxcTexImage) and pictures loaded from image files
// into the two free shared textures (jxcTexImageFilename), a turning 3-D model of an object type
// (jxcModelImage), a live camera window (jxcCameraImage), the values the screens keep in an
// image's place (jxcVariableImage, jxcSelectableImage, jxcSparkWidget) and the flicker of the
// glass of a menu's 3-D frame (jxcNodeWidget).
#pragma once

#include "gui/componant.h"

#include "oxbox.h"
#include "oxcolour.h"
#include "oxvector.h"

#include <cstdint>
#include <vector>

class cam_map;
class oxCMaterial;
class oxCNode;
class oxCTexture;

// The glass material of the 3-D menu frame in use: the menu container sets it when it opens a
// frame; a node widget made meanwhile flickers it. Null without a frame.
extern oxCMaterial* menuFrameMaterial;

class jxcImage : public jxComponant {
  public:
    explicit jxcImage(const dInfo& layout) : jxComponant(layout, kImage) {}
};

// A GUI bitmap at its own size, centred in the layout when asked.
class jxcImageTest : public jxcImage {
  public:
    enum : int32_t { kNotCentred = 0, kCentredX = 1, kCentredY = 2, kCentred = 3 };

    jxcImageTest(const dInfo& layout, int32_t bitmap, int32_t centring);
    // Nothing without a loaded bitmap of that number.
    void draw(int32_t layer) override;

    int32_t bitmap;
    int32_t centring;
};

// A number a screen keeps in an image's place; draws nothing.
class jxcVariableImage : public jxcImage {
  public:
    jxcVariableImage(const dInfo& layout, int32_t value);
    void draw(int32_t) override {}

    int32_t value;
};

// A choice among image numbers that the screen shows itself; draws nothing.
class jxcSelectableImage : public jxcImage {
  public:
    // Takes size / 4 image numbers; the first value becomes the componant's value, the second
    // is kept.
    jxcSelectableImage(const dInfo& layout, const int32_t* images, int32_t sizeInBytes,
                       int32_t value, int32_t stored);
    void draw(int32_t) override {}
    // Copies count image numbers.
    void setImages(const int32_t* images);
    // The image number at current; -1 without images.
    int32_t getValue() override;
    // Step within 0..count - 1.
    void next();
    void previous();
    // Direction 1 steps to the next image, 0 to the previous one.
    void lostFocus(int32_t kind, int32_t direction) override;

    int32_t current = 0;
    int32_t count = 0;
    int32_t stored;
    std::vector<int32_t> images;
};

// A quad of a shared GUI texture, tinted, cut from the texture by a box and turned by an angle.
class jxcTexImage : public jxcImage {
  public:
    jxcTexImage(const dInfo& layout, int32_t texture);
    void draw(int32_t layer) override;

    void setImage(int32_t number) { texture = number; }
    void setAngle(float degrees) { angle = degrees; }
    float getAngle() const { return angle; }
    // The quad's tint; the componant's setColour stays empty for images.
    void setQuadColour(oxCColour argb) { colour = argb; }
    void setUV(const oxCBox2d& box) { textureBox = box; }
    // 1 filters the texture bilinearly, 0 takes the nearest texel.
    void setFlag(uint8_t value) { filter = value; }
    // 1 blends by the texture's alpha.
    virtual void setBlend(uint8_t value) { blend = value; }

    int32_t texture;
    float angle = 0.0f;
    uint8_t blend = 0;
    oxCColour colour{128, 128, 128, 255};
    oxCBox2d textureBox{0.0f, 0.0f, 1.0f, 1.0f};
    uint8_t filter = 0;
};

// A picture loaded from an image file into shared texture 11 (or 12, its alternate).
class jxcTexImageFilename : public jxcTexImage {
  public:
    static constexpr int32_t kTexture = 11;
    static constexpr int32_t kAlternateTexture = 12;
    static constexpr int kMaxFileName = 255;

    // Copies the name (null clears it, a longer one is cut to 255 characters) and loads it into
    // texture 11.
    jxcTexImageFilename(const dInfo& layout, const char* fileName);
    // Loads the file again when the texture shows another one (two such pictures on one texture
    // reload in turn), then draws as a textured quad.
    void draw(int32_t layer) override;
    // Takes a given name (null keeps the present one) and loads it into the texture in use.
    void setFileName(const char* name);
    oxCTexture* getTexture();
    // The blend byte of this picture is the alternate switch.
    void setBlend(uint8_t value) override { setAlternate(value); }
    // Flag 1 moves the picture to texture 12 and blends it, anything else back to 11 unblended.
    virtual void setAlternate(int32_t flag);
    // A picture never takes the pointer.
    bool hitTest(const objpos&) override { return false; }

    char fileName[kMaxFileName + 1] = {};

  private:
    void giveFileToTexture();
};

// The 3-D model of an object type, drawn by the overlay into the layout's rectangle.
class jxcModelImage : public jxcImage {
  public:
    static constexpr float kNoTurn = -1.0f;
    static constexpr float kDefaultAngle = 225.0f;

    jxcModelImage(const dInfo& layout, int32_t modelType);
    // Nothing for type 0; a turn given lasts this one frame.
    void draw(int32_t layer) override;
    // With lookUp 1 also takes the type's view from the model-view table, or the default view
    // (its size decides the distance, angle 225) when it has none.
    void setModelType(int32_t type, int32_t lookUp);
    // 1 turns the model by itself with the animation clock.
    void setFlag(uint8_t value) { flag = value; }
    void setAngle(float degrees) { angle = degrees; }
    // The view mode (how the distance is measured, 3 = the scale given) and that distance.
    void setViewScale(int32_t mode, float distance);
    void setOffset(float x, float y, float z);
    // The animation time the model is shown at, for the next frame only.
    void setTurn(float time) { turn = time; }

    int32_t modelType;
    uint8_t flag = 0;
    float angle = 0.0f;
    int32_t viewMode = 0;
    float scale = 1.0f;
    float offset[3] = {0.0f, 0.0f, 0.0f};
    float turn = kNoTurn;
};

// A live view of the scene from a camera node, in a window of its own over the layout.
class jxcCameraImage : public jxcImage {
  public:
    jxcCameraImage(const dInfo& layout, oxCNode* camera);
    ~jxcCameraImage() override;
    void draw(int32_t layer) override;
    // Move and size the window with the layout.
    void setPosition(const objpos& position) override;
    void setSize(const objsize& size) override;
    // The view shows the node, or its own camera for null; active only with a node.
    void setCamera(oxCNode* node);
    cam_map* getCamera() { return view; }
    oxCNode* getCameraNode() const;
    // Active only while the view has a camera.
    void activate();
    void deactivate();

    cam_map* view = nullptr;
};

// The sparks a screen hangs on its widgets' nodes; draws nothing.
class jxcSparkWidget : public jxcImage {
  public:
    static constexpr int kNodes = 4;

    explicit jxcSparkWidget(const dInfo& layout);
    void draw(int32_t) override {}
    void startSparks() { running = 1; }
    void stopSparks();
    // Gives the nodes back to the effect pool.
    void clearSparks();

    uint8_t running = 0;
    int32_t flashes = 1;
    int32_t interval = 1;
    oxCNode* nodes[kNodes] = {};
    int32_t nodeCount = 0;
};

// The flicker of the frame's glass while a menu's 3-D frame is open: one flash, or a burst of
// five to nine now and then while Caps Lock is held.
class jxcNodeWidget : public jxcImage {
  public:
    // Scan code of the key that asks for the burst.
    static constexpr int32_t kCapsLock = 58;

    // Takes menuFrameMaterial and makes it clear.
    explicit jxcNodeWidget(const dInfo& layout);
    // Steps the flicker and sets the glass's opacity while it runs.
    void draw(int32_t layer) override;
    // Runs only with a material; answers it.
    oxCMaterial* startFlicker();
    // Stops and makes the glass clear.
    void stopFlicker();

    uint8_t flashOn = 0;
    uint8_t running = 0;
    int32_t flashes = 1;
    int32_t interval = 1;
    oxCMaterial* material = nullptr;
    float opacityA = 0.5f;
    float opacityB = 0.0f;
};
