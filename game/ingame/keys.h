// keys: the keyboard handler. Once a tick it reads the keyboard device, offers typed characters to
// the open dialogs and runs the command of every other key that went down; it also carries the
// mouse camera. One virtual slot per command key: keys declares them (empty), keysRelease, the
// game root's handler, binds them. The layout tables turn scan codes into Windows-1252 bytes.
#pragma once

#include <cstdint>

// PC scan codes (DirectInput numbering) the keyboard handler and its callers name.
enum : int32_t {
    kScanEscape = 1,
    kScanBackspace = 14,
    kScanTab = 15,
    kScanP = 25,
    kScanEnter = 28,
    kScanLeftCtrl = 29,
    kScanLeftShift = 42,
    kScanRightShift = 54,
    kScanLeftAlt = 0x38,
    kScanSpace = 57,
    kScanRightCtrl = 157,
    kScanRightAlt = 184,
    kScanHome = 199,
    kScanUp = 200,
    kScanPageUp = 201,
    kScanLeft = 203,
    kScanRight = 205,
    kScanDown = 208,
    kScanPageDown = 209,
};

class keys {
  public:
    // The layout tables: 18 of 256 bytes, three per language (UK: normal, Alt, Shift; the others:
    // normal, Shift, Alt).
    static constexpr int kLayoutTables = 18;
    // The pause key's scan code.
    static const int32_t pauseScanCode;
    // Backspace repeats after more than this many milliseconds.
    static constexpr int64_t kBackspaceRepeat = 150;

    keys() = default;
    virtual ~keys(); // slot 0
    keys(const keys&) = delete;
    keys& operator=(const keys&) = delete;

    // The keyboard device with a buffer of 64 (keys::init; false when it could not be started)
    // and its release (keys::shutdown).
    static bool startDevice();
    static void releaseDevice();

    // JX_DEVELOPER=1 in the environment: the development keys act.
    static bool developerKeys();

    // The per-tick step: read, typed characters, commands, held keys.
    void poll();
    // Nothing is kept of the last character.
    void forgetLastChar();
    // Drains the buffered keys, clears the device and the held-key bytes.
    void flushInput(bool keepState);
    void clearState();
    // The Escape command.
    void escape();

    bool isShiftDown() const { return shift != 0; }
    bool isCtrlDown() const { return ctrl != 0; }
    bool isAltDown() const { return alt != 0; }
    bool isSpaceDown() const { return space != 0; }
    bool isEscapeDown() const { return escapeHeld != 0; }
    // Bit 7 of the key state; false outside 0..255.
    bool isKeyDown(int32_t scanCode) const;
    // The character a scan code gives in the language's tables (0 none), by modifiers.
    static uint8_t characterOf(int32_t scanCode, int32_t language, bool shift, bool alt);
    // The layout table (0..17) of a language block and modifier.
    static const uint8_t* layoutTable(int32_t index);
    // The Ctrl, Shift, Alt, Escape and Space bytes from the key state (the read's step).
    void takeHeldKeys();

    // ---- The slots, in order ----
    virtual void keyUp();
    virtual void keyDown();
    virtual void keyLeft();
    virtual void keyRight();
    virtual void keyHome();
    virtual void keyPageUp();
    virtual void keyPageDown();
    virtual void mouseCamera(int32_t x, int32_t y, int32_t wheel, bool left, bool right,
                             bool middle);
    virtual bool isCtrl() const;
    virtual bool isAlt() const;
    virtual void resetMouseCamera();
    // F1..F12 (n = 1..12).
    virtual void keyF1();
    virtual void keyF2();
    virtual void keyF3();
    virtual void keyF4();
    virtual void keyF5();
    virtual void keyF6();
    virtual void keyF7();
    virtual void keyF8();
    virtual void keyF9();
    virtual void keyF10();
    virtual void keyF11();
    virtual void keyF12();
    virtual void key1();
    virtual void key2();
    virtual void key3();
    virtual void key4();
    virtual void key5();
    virtual void key6();
    virtual void key7();
    virtual void key8();
    virtual void key9();
    virtual void key0();
    virtual void keyA();
    virtual void keyB();
    virtual void keyC();
    virtual void keyD();
    virtual void keyE();
    virtual void keyF();
    virtual void keyG();
    virtual void keyH();
    virtual void keyI();
    virtual void keyJ();
    virtual void keyK();
    virtual void keyL();
    virtual void keyM();
    virtual void keyN();
    virtual void keyO();
    virtual void keyP();
    virtual void keyQ();
    virtual void keyR();
    virtual void keyW();
    virtual void keyS();
    virtual void keyT();
    virtual void keyU();
    virtual void keyV();
    virtual void keyX();
    virtual void keyY();
    virtual void keyZ();
    virtual void keyFullStop();
    virtual void keyComma();
    virtual void keySpace();
    virtual void keyEnter();
    virtual void keyGrave();
    virtual void keyTab();
    virtual void keyPadMinus();
    virtual void keyPadPlus();
    virtual void keyPadMultiply();
    virtual void keyPadDivide();
    virtual void keyPad1();
    virtual void keyPad2();
    virtual void keyPad3();
    virtual void keyPad4();
    virtual void keyPad5();
    virtual void keyPad6();
    virtual void keyPad7();
    virtual void keyPad8();
    virtual void keyPad9();
    virtual void keyPadDecimal();
    virtual bool isShift() const;
    // The pause key is down in the key state.
    virtual bool isPauseKey() const;
    virtual void beginFrame();
    // ---- End of the slots ----

    // Runs the command slot of a scan code (escape for 1); false when the code has none.
    bool runCommand(int32_t scanCode);
    // The keys that still run their commands in the typing mode: Escape, P, comma, full stop,
    // Space, and Enter, which leaves it.
    static bool passesTypingMode(int32_t scanCode);
    // Escape in a running network game: asks whether to leave it, and on OK the local player
    // resigns and leaves as the window's close request makes it (the game runs on meanwhile).
    static void askToLeaveNetworkGame();

    // ---- fields, in order ----
    uint8_t previousCtrl = 0, previousShift = 0, previousAlt = 0;
    uint8_t leftCtrl = 0, rightCtrl = 0, leftShift = 0, rightShift = 0, leftAlt = 0, rightAlt = 0;
    uint8_t ctrl = 0, shift = 0, escapeHeld = 0, space = 0, alt = 0;
    uint8_t leftLatch = 0, rightLatch = 0, middleGrab = 0, bothButtons = 0;
    // A development mode: the keys type without running their commands (passesTypingMode).
    uint8_t typingMode = 0;

    // The time (ms) of the last Backspace repeat.
    static int64_t lastBackspaceRepeat;

  private:
    // Escape or the pause key held during a playback: the recorder waits while it is held.
    void waitOutLiveKey(int32_t scanCode);
    // One buffered event; false when a dialog took its character (the tick's keys end).
    bool handleEvent(int32_t event);
};

class camera;

// The key bindings: the game root's keyboard handler.
class keysRelease : public keys {
  public:
    keysRelease();
    ~keysRelease() override;

    void keyUp() override;
    void keyDown() override;
    void keyLeft() override;
    void keyRight() override;
    void keyHome() override;
    void keyPageUp() override;
    void keyPageDown() override;
    void mouseCamera(int32_t x, int32_t y, int32_t wheel, bool left, bool right,
                     bool middle) override;
    bool isAlt() const override;
    void keyF1() override;
    void keyF2() override;
    void keyF3() override;
    void keyF4() override;
    void keyF5() override;
    void keyF6() override;
    void keyF7() override;
    void keyF8() override;
    void keyF9() override;
    void keyF10() override;
    void keyF11() override;
    void keyF12() override;
    void key1() override;
    void key2() override;
    void key3() override;
    void key4() override;
    void key5() override;
    void key6() override;
    void key7() override;
    void key8() override;
    void key9() override;
    void key0() override;
    void keyE() override;
    void keyF() override;
    void keyG() override;
    void keyH() override;
    void keyO() override;
    void keyP() override;
    void keyR() override;
    void keyT() override;
    void keyV() override;
    void keyX() override;
    void keyFullStop() override;
    void keyComma() override;
    void keySpace() override;
    void keyPad2() override;
    void keyPad4() override;
    void keyPad6() override;
    void keyPad8() override;
    void beginFrame() override;

    // The development keys (developerkeys.cpp), acting only with JX_DEVELOPER=1 in a running
    // single-player game.
    void keyA() override;
    void keyB() override;
    void keyC() override;
    void keyJ() override;
    void keyK() override;
    void keyL() override;
    void keyM() override;
    void keyN() override;
    void keyQ() override;
    void keyS() override;
    void keyU() override;
    void keyW() override;
    void keyEnter() override;
    void keyPadMinus() override;
    void keyPadPlus() override;
    void keyPadMultiply() override;
    // The object types the development keys B and N make at the pointer.
    static constexpr int32_t kDeveloperTypeB = 27;
    static constexpr int32_t kDeveloperTypeN = 31;
    // The clock advance of C (ms).
    static constexpr int64_t kClockAdvance = 10800 * 1000;

    // The remembered selection and the current one change places (Space, a right click on the
    // ground).
    static void swapSelection();

    // ---- fields, in order ----
    camera* playerCamera = nullptr;
    float previousX = 0.0f, previousY = 0.0f, previousWheel = 0.0f;
    float currentX = 0.0f, currentY = 0.0f, currentWheel = 0.0f;
    float grabX = 0.0f, grabY = 0.0f, grabZ = 0.0f;
    // The territory J marked for the next J to join with (-1 none).
    int32_t markedTerritory = -1;

  private:
    // The development keys act: the switch is on and a single-player game runs (a key pressed
    // on one machine must not change one machine's world of a network game).
    bool developerActs() const;
    // The local player's object of the type at the pointer's ground point.
    void makeAtPointer(int32_t type);
    // The game's camera for a binding that moves it; null when there is none or it is
    // scripted.
    camera* gameCamera() const;
    // The arrows held move (with Ctrl turn) the camera together.
    void moveByArrows();
    void bookmark(int n);
    void group(int n);
    void padPivot(float angle);
    // The mouse camera's parts.
    void rightPress();
    void leftRelease();
    void rightRelease();
    void putPointerBack();
};
