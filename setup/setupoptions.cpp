// setupOptions: the set-up program's reader, load and save of the settings file.
#include "setupoptions.h"

#include "gui/settings/qopnsymbols.h"
#include "oxscriptblock.h"
#include "setuptexts.h"

setupOptions::setupOptions() = default;

bool setupOptions::readScript(oxCScript* s) {
    if (s->readTokenType() != oxTOKEN_SYMBOL || s->readSymbol() != QOPN_OPTIONS ||
        s->readTokenType() != oxTOKEN_OPEN)
        return false;
    s->setUserPtr(this);
    while (s->readTokenType() == oxTOKEN_SYMBOL) {
        const int id = s->readSymbol();
        float value = 0.0f;
        int number = 0;
        switch (id) {
        case QOPN_DISPLAY:
            if (!readDisplay(s))
                return false;
            break;
        case QOPN_ROTATESPEED:
        case QOPN_PITCHSPEED:
        case QOPN_ZOOMSPEED:
        case QOPN_MUSICVOLUME:
        case QOPN_SFXVOLUME:
        case QOPN_MASTERVOLUME:
        case QOPN_SPEECHVOLUME:
        case QOPN_SCROLLSPEED:
        case QOPN_AMBIENTVOLUME:
            if (!oxblock::readFloat(s, value))
                return false;
            (id == QOPN_ROTATESPEED    ? rotateSpeed
             : id == QOPN_PITCHSPEED   ? pitchSpeed
             : id == QOPN_ZOOMSPEED    ? zoomSpeed
             : id == QOPN_MUSICVOLUME  ? musicVolume
             : id == QOPN_SFXVOLUME    ? sfxVolume
             : id == QOPN_MASTERVOLUME ? masterVolume
             : id == QOPN_SPEECHVOLUME ? speechVolume
             : id == QOPN_SCROLLSPEED  ? scrollSpeed
                                       : ambientVolume) = value;
            break;
        case QOPN_MOUSEAXES:
        case QOPN_SETTING12:
        case QOPN_SETTING13:
            // Stored inverted: 0 means set.
            if (!oxblock::readInt(s, number))
                return false;
            (id == QOPN_MOUSEAXES   ? swapMouseAxes
             : id == QOPN_SETTING12 ? setting12
                                    : setting13) = number == 0;
            break;
        case QOPN_SETTING28:
            if (!oxblock::readSymbolValue(s, number))
                return false;
            setting28 = number == QOPN_ON;
            break;
        case QOPN_SETTING30:
        case QOPN_SETTING33:
            if (!oxblock::readInt(s, number))
                return false;
            (id == QOPN_SETTING30 ? setting30 : setting33) = number;
            break;
        case QOPN_LANGUAGE:
            // The language is the readme file's; the file's entry is read past.
            if (!oxblock::readInt(s, number))
                return false;
            break;
        case QOPN_SPAREOPTION:
            if (!s->stepOverParameterList())
                return false;
            break;
        default:
            break; // skipped alone: the next token decides
        }
    }
    return true;
}

bool setupOptions::load() {
    language = 0;
    for (int i = 0; i < SETUP_LANGUAGES; ++i) {
        oxCFile readme;
        if (readme.open(setupReadmeName(i), oxFILE_READ)) {
            language = i;
            break;
        }
    }
    oxCScript script;
    // The settings file is stored plain, never scrambled.
    if (!script.openRead(QOPN_OPTIONS_FILE, true))
        return false;
    bool ok = false;
    if (oxCScript::loadSymbols(QOPN_SYMBOL_FILE, QOPN_SYMBOL_PREFIX, QOPN_SYMBOL_VERSION))
        ok = readScript(&script);
    script.close();
    return ok;
}

bool setupOptions::save() {
    return saveFile(QOPN_OPTIONS_FILE);
}
