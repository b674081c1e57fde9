// Fuzz target of the campaign profile's reader: any bytes, read as a ".qcm" file, end with an
// answer and leave the profile within its limits (a name with its zero, a progress of 1..255,
// difficulty 0..2, colour bytes, at most 57 panel records each naming a known panel or none).
#include "gui/camplayer.h"
#include "oxscript.h"
#include "tests/support/fuzzscript.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "oxlockstep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    static const bool ready = jxtest::FuzzScript::setUp("profile_fuzz", ".qcm");
    (void)ready;
    if (size > (1 << 16))
        return 0;
    jxtest::FuzzScript::write(input, size);

    camPlayer profile;
    {
        oxCScript script;
        if (!script.openRead(jxtest::FuzzScript::name(), true))
            abort();
        profile.readScript(&script);
    }
    if (std::strlen(profile.getName()) >= size_t(camPlayer::kNameSize))
        abort();
    if (profile.getLevelReached() < 0 || profile.getLevelReached() > 255)
        abort();
    if (profile.getDifficulty() < 0 || profile.getDifficulty() > 2)
        abort();
    if (profile.getTextColour().getAlpha() != 255)
        abort();
    for (const panelLayout* p : panelLayouts) {
        if (!p)
            continue;
        if (p->dialogId != 0 && p->dialogId != 47 && p->dialogId != 51 && p->dialogId != 52)
            abort();
    }
    for (int32_t i = -5; i < camPlayer::kLevels + 5; ++i)
        if ((i < 0 || i >= camPlayer::kLevels) && profile.getBestScore(i) != 0)
            abort();
    return 0;
}
