// jxcMenu: the container on which every screen, dialog and in-game panel stands. It is itself a
// componant (kind 4) and owns up to 256 componants in a fixed table whose layouts it keeps
// absolute; each frame it draws its background (a bitmap, a textured quad or a framed panel)
// and then its shown componants one layer above, and its default command handler knows the
// toolkit's own componant ids, the hot keys, Enter and Escape. Screens derive from it and
// override `command`.
#pragma once

#include "gui/componant.h"
#include "gui/dinfo.h"

#include "catalogue/objsize.h"
#include "oxbox.h"
#include "oxcolour.h"
#include "world/objpos.h"

#include <cstdint>

class jxcTexImage;
class jxcToggleButtonUV;
class oxCAnimator;

// The animator of the 3-D menu frame in use (its first slider's); null while no frame is loaded,
// which counts as an animation that has finished.
extern oxCAnimator* menuFrameAnimator;

// Forgets both 3-D menu frames and the one in use (their scene is gone).
void forgetMenuFrames();

class jxcMenu : public jxComponant {
  public:
    static constexpr int kMaxComponants = componantTable::kEntries;
    static constexpr int kBorderPieces = 8;
    static constexpr int kTitleLength = 64;

    // Messages of `command`.
    enum : int32_t {
        kRelease = 64,
        kPress = 128,
        kCharacter = 256,
        kTimer = 512,
        kTextFinished = 4096
    };
    // Results of `command`: nothing, hide the dialog, close and delete it, stop routing at this
    // stacking level.
    enum : int32_t { kNothing = 0, kHide = 1, kClose = 2, kStopRouting = 4 };

    explicit jxcMenu(const dInfo& layout);
    ~jxcMenu() override;

    void draw(int32_t layer) override;
    // A menu takes no focus of its own.
    void lostFocus(int32_t kind, int32_t arg) override;
    void gainedFocus(int32_t kind, int32_t arg) override;
    // Also remembered as the minimised or the restore position, as the menu stands.
    void setPosition(const objpos& position) override;

    virtual int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons);
    virtual void beginFrame();
    virtual void afterBeginFrame();
    virtual bool query(int32_t what);
    virtual void getPanelState(int32_t* out);
    virtual void setPanelState(const int32_t* in);
    virtual void setMinimisedPosition(const objpos& position);
    virtual void getMinimisedPosition(objpos& out);

    // Takes the componant (its layout relative to the menu becomes absolute) into the lowest
    // free entry and answers the entry; -1 when the table is full or there is nothing to add
    // (the caller keeps it then).
    int16_t add(jxComponant* componant);
    // Gives the componant of an occupied entry back (its layout relative again), deleting it when
    // destroy is set; an empty or illegal entry changes nothing.
    void del(int32_t slot, bool destroy);
    // The same by the componant's own entry, when it is this menu's.
    void del(jxComponant* componant, bool destroy);
    // The first componant in table order whose layout id matches; null when none.
    jxComponant* findComponant(int16_t componantId) const;
    void moveComponants(const objpos& delta);
    void setComponantsColour(oxCColour argb);
    void setDockMode(int32_t mode) { dockMode = mode; }
    int32_t getDockMode() const { return dockMode; }
    void setDialogId(int32_t id) { dialogId = id; }
    void setPanelValue(int32_t panel) { panelValue = panel; }
    // The alpha of the textured background, clamped to 0..255.
    void setPanelAlpha(int32_t alpha);
    // The toolkit's own componant ids, the hot keys (with the left Alt key), Enter and Escape.
    int32_t SecondaryCommandProc(int32_t message, jxComponant* componant, int32_t key,
                                 int32_t buttons);

    // ---- The title strip and minimising ----
    // A size whose x is not 0 is given to the title image as it is.
    void setTitleSize(const objsize& size) { titleSize = size; }
    void enableMinimise(bool on);
    void enableTitleButton(bool on);
    bool isMinimised() const { return minimised; }
    bool isTitleToggled() const { return titleToggled; }
    const char* getTitle() const { return title; }
    // Copies at most 62 characters; the minimised width becomes 128.
    void setTitle(const char* text);
    void setTitleToggled(bool on);
    // Kept with the panel states of the campaign profile.
    objpos& getMinimisedPositionRef() { return minimisedPosition; }
    objpos& getRestorePositionRef() { return restorePosition; }
    // Shrinks the menu to its minimised size and place, or brings it back; the componants move
    // with it.
    void setMinimised(bool on);
    // Whether the pointer lies on the part of the strip that drags the menu.
    bool titleHit(const objpos& point);
    // The pointer over the strip's two buttons: their tool tips, a left release toggling them
    // (minimising docks the menu at its new place); true when a button took the pointer.
    bool titleBarInput(int32_t held, int32_t released, objpos point);
    void fitTitleImage();
    // No bitmap, panel texture 13 and the eight-piece border.
    void buildDefaultFrame();
    // Eight pieces of GUI texture 8 around the menu, held in the table.
    void buildFrameBorder();
    void enableFrameAnimation();

    // ---- The 3-D menu frames ----
    // Shows the frame and plays it sliding open (a new flicker widget in the table) or shut.
    void openSmallFrame();
    void closeSmallFrame();
    void openLargeFrame();
    void closeLargeFrame();
    // A press over the opening frame: puts it at its end; true when there was something to skip.
    bool skipFrameAnimation();
    // True once the frame has slid to its end (the flicker then starts), or without a frame.
    bool isFrameAnimationDone();
    // Reads both frames into the game's scene (at start-up and after a display change); a frame
    // whose file or nodes are missing stays unloaded and counts as finished.
    static void loadMenuFrames();

    bool frameAnimated = false;
    bool activatePending = false;
    bool closing = false;
    bool texturedBackground = false;
    bool animating = false;
    bool smallFrame = false;
    int32_t backgroundBitmap = 0;
    int32_t overlayBitmap = 0;
    int32_t screenBitmap = 0;
    int32_t panelTexture = 0;
    bool screenBitmapWhileAnimating = false;
    objpos frameOffset;
    objpos screenBitmapPosition;
    objpos overlayOffset;
    int32_t dockMode = 0;
    bool titleShown = false;
    bool titleToggled = false;
    bool minimiseShown = false;
    bool minimised = false;
    int32_t dialogId = 0;
    jxComponant* frameWidget = nullptr;
    int32_t backgroundBlue = 8;
    int32_t backgroundGreen = 8;
    int32_t backgroundRed = 8;
    oxCColour panelColour{0xFFFFFFFFu};
    oxCBox2d minimisedSkinBox;
    int32_t minimisedSkin = 0;
    objsize minimisedSize;
    jxcTexImage* borderPieces[kBorderPieces] = {};
    componantTable componants;
    int32_t count = 0;
    int32_t keysDown = 0;
    jxcToggleButtonUV* minimiseButton = nullptr;
    jxcToggleButtonUV* titleButton = nullptr;
    dInfo minimiseButtonLayout;
    dInfo titleButtonLayout;
    dInfo titleImageLayout;
    objsize normalSize;
    jxcTexImage* titleImage = nullptr;
    char title[kTitleLength] = " ";
    int32_t panelValue = 0;
    objpos minimisedPosition;
    objpos restorePosition;
    bool minimisedPositionUnset = true;
    objsize titleSize;
    bool frameDone = false;

  private:
    // The widgets of the title strip on the three layouts.
    void buildTitleStrip();
    // Shows the small or the large frame (hiding the other), makes it the one in use and starts
    // its sliders from one end to the other, with the opening or closing sound.
    void playFrame(bool small, bool opening);
    // Removes (deleting) the previous flicker widget and adds a new one.
    void replaceFrameWidget();
    // The tool tip of a strip button under the pointer, once it has rested long enough.
    static void showStripToolTip(jxComponant& button);
    // Starts the flicker of the frame widget when it is not running.
    void startFrameFlicker();
    // Whether the 3-D frame keeps the content hidden this frame (it is still sliding open).
    bool frameStillOpening();
    bool beyondDrawLimits() const;
    void drawBackgroundShapes(int32_t layer);
    void drawFramedPanel(int32_t layer);
    // The background channels as one 0x00RRGGBB word.
    uint32_t backgroundColourWord() const;
    // The first shown componant in table order with this hot key; null when none.
    jxComponant* findHotKey(int32_t character) const;
    // Ends the dialog manager's capture when it holds this componant.
    static void forgetCapture(const jxComponant* componant);
};
