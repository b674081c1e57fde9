// The keyboard in tests (see testkeys.h).
#include "tests/support/testkeys.h"

#include "ingame/kbx.h"
#include "ingame/keys.h"
#include "shell/jx.h"
#include "tests/support/testpointer.h"
#include "winevent.h"

namespace jxtest {

void holdKey(int32_t scanCode, bool down) {
    if (scanCode < 0 || scanCode > 255)
        return;
    keyState[scanCode] = down ? 0x80 : 0;
    if (theJx.keyboard)
        theJx.keyboard->takeHeldKeys();
}

bool startKeyboard() {
    return startPointerDevices() && keys::startDevice();
}

void pushKey(int32_t scanCode, bool down) {
    // The window stand-in takes USB usages: the one whose scan code this is.
    for (uint32_t hid = 1; hid < 256; ++hid)
        if (winScanCodeOfHid(hid) == uint32_t(scanCode)) {
            winPushKey(mainWindow, hid, down);
            return;
        }
}

} // namespace jxtest
