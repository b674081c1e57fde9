// Fuzz target of the input recorder's playback: any bytes, played back as a recording through
// the keyboard and mouse devices as the game reads them every frame, end the playback or are
// taken record by record; the read offset only moves forward and stays inside the image, and
// what the devices hand on stays where a live read could put it.
#include "ingame/inputrecorder.h"
#include "ingame/kbx.h"
#include "ingame/mousex.h"
#include "shell/jx.h"
#include "tests/support/fuzzscript.h"
#include "tests/support/testpointer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "oxlockstep.h"

namespace {

// More frames than any small input holds records for: each frame reads at least one.
constexpr int kFrames = 256;

void check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    static const bool ready = [] {
        jxtest::FuzzScript::setUp("inputrecorder_fuzz", ".rec");
        return jxtest::startPointerDevices() && !keyboardDevice.init(64);
    }();
    check(ready);
    if (size > (1 << 16))
        return 0;
    jxtest::FuzzScript::write(input, size);
    inputRecorder::stop();
    if (!inputRecorder::startPlayback(jxtest::FuzzScript::name()))
        return 0;
    mousex& mouse = mousex::global();
    int32_t offset = 0;
    for (int frame = 0; frame < kFrames && inputRecorder::isPlaying(); ++frame) {
        inputRecorder::setFrameSync(frame % 3 != 0, frame);
        inputRecorder::recordTime(0);
        keyboardDevice.read();
        for (int k = 0; k < 4; ++k) {
            const int32_t key = keyboardDevice.next_key();
            check(key >= -255 && key <= 255);
        }
        mouse.read();
        mouse.move(mouse.buffered.dx, mouse.buffered.dy);
        check(mouse.buffered.x >= mouse.absoluteClamp.left &&
              mouse.buffered.x <= std::max(mouse.absoluteClamp.left, mouse.absoluteClamp.right));
        check(mouse.pointerX >= mouse.absoluteClamp.left &&
              mouse.pointerX <= std::max(mouse.absoluteClamp.left, mouse.absoluteClamp.right));
        if (inputRecorder::isPlaying()) {
            const int32_t now = inputRecorder::getReadOffset();
            check(now >= offset && now <= inputRecorder::getImageSize());
            offset = now;
        }
    }
    inputRecorder::stop();
    return 0;
}
