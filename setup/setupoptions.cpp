// setupOptions: the set-up program's reader, load and save of the settings file.
#include "setupoptions.h"

#include "gui/settings/qopnsymbols.h"
#include "setuptexts.h"

setupOptions::setupOptions() = default;

bool setupOptions::readScript(oxCScript* s) {
    // The language is the readme file's: the file's entry is read past (languageRead keeps
    // nothing).
    return readMainBlock(s);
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
