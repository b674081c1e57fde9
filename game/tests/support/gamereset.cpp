// The resets of the game's own globals, as far as its parts are built: the clocks and the
// mission-countdown time base, the network log's fixed-step switch the clocks read, the overlay's
// shapes, the screen text queue, the text writers and the text strings; the sound system shut
// down, with devices made as outside tests (a real driver, no hardware mixing claimed), and the
// sound-effect table's rows as built in.
#include "audio/ambientscape.h"
#include "audio/sfxtable.h"
#include "audio/soundsystem.h"
#include "neterror.h"
#include "shell/fence.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/textstrings.h"
#include "shell/textwriter.h"
#include "shell/timers.h"
#include "sndsound.h"
#include "tests/support/resets.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

void resetShell() {
    gameClock = tiCGameTime();
    interfaceClock = tiCGameTime();
    tiCCountdownTimerEA::setTimeBase(0);
    netCError::setNetERRORS_BEFORE_FLUSH(0);
    theGateway.flushTextQueue();
    theGateway.frameBegun = false;
    fence::clear();
    for (int i = 0; i < kFontCount; ++i) {
        textWriter::forFont(i)->setPosition(objpos());
        textWriter::forFont(i)->setCentred(0);
    }
    freeTextStrings();
}

void resetAudio() {
    // The rows as built in, taken before the first test changes any.
    static const std::vector<sfxEntry> builtInRows(std::begin(sfxTable), std::end(sfxTable));
    resetSfxChannels();
    clearScapeNames();
    sfxPlayEnabled = sfx3DEnabled = 1;
    theAmbientScape.setVolume(1.0f);
    theSoundSystem.shutdown();
    std::copy(builtInRows.begin(), builtInRows.end(), sfxTable);
    sndSetOptions(sndOptions());
    soundMasterVolume = 1.0f;
    theSoundSystem.setSpeechVolume(80.0f / 127.0f);
    sfxDistanceFactor = 0.5f;
    sfxDopplerFactor = 10.0f;
    sfxRolloffFactor = 10.0f;
    sfxHorizontalScale = 1.0f;
    sfxVerticalScale = 1.0f;
    for (int32_t& slot : sfxQuickKeys)
        slot = -1;
    resetSfxBags();
}

jxtest::Reset registered("shell", resetShell);
jxtest::Reset registeredAudio("audio", resetAudio);

} // namespace
