// The saved-game information file and the places of a save's files. The file is outside data
// (another machine's, an edited or a cut one): reading fails on the first token that does not
// fit, and a file without its closing bracket is no file.
#include "shell/savegame.h"

#include "gui/camplayer.h"
#include "oxfile.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "sysatomic.h"
#include "sysfile.h"
#include "syspath.h"

#include <string>

#include "oxlockstep.h"

namespace {

bool readNumber(oxCScript* s, int32_t& value) {
    if (s->readTokenType() != oxTOKEN_OPEN || s->readTokenType() != oxTOKEN_NUMBER)
        return false;
    value = s->readInt();
    return s->readTokenType() == oxTOKEN_CLOSE;
}

bool readText(oxCScript* s, std::string& out) {
    if (s->readTokenType() != oxTOKEN_OPEN || s->readTokenType() != oxTOKEN_STRING)
        return false;
    out = s->readString();
    return s->readTokenType() == oxTOKEN_CLOSE;
}

// The text form has no escape for a double quote or a line feed and refuses the byte 255: a
// description holding one would make the save fail for good. They become an apostrophe, a space
// and a question mark; what is longer than a script string is cut.
std::string writable(const std::string& text) {
    std::string out = text.substr(0, size_t(oxCScript::kStringSize - 1));
    for (char& c : out) {
        if (c == '"')
            c = '\'';
        else if (c == '\n' || c == '\r')
            c = ' ';
        else if (static_cast<unsigned char>(c) == 0xFF)
            c = '?';
    }
    return out;
}

} // namespace

void savegameInfoFile::clear() {
    title.clear();
    name.clear();
    description.clear();
    extraText.clear();
    hasExtraText = false;
    hasSymbol10 = false;
    symbol3Value = -1;
    symbol7Value = 0;
    symbol4Value = -1;
    symbol8Value = 0;
}

void savegameInfoFile::setExtraText(const char* text) {
    hasExtraText = text != nullptr;
    extraText = text ? text : "";
}

bool savegameInfoFile::readScript(oxCScript* s) {
    if (s->readTokenType() != oxTOKEN_SYMBOL || s->readSymbol() != QSNF_SAVEGAME ||
        s->readTokenType() != oxTOKEN_OPEN)
        return false;
    for (;;) {
        const oxTokenType token = s->readTokenType();
        if (token == oxTOKEN_CLOSE)
            return true;
        // The end of the data before the block closed: a cut file.
        if (token != oxTOKEN_SYMBOL)
            return false;
        bool ok = true;
        switch (s->readSymbol()) {
        case QSNF_NAME:
            ok = readText(s, name);
            break;
        case QSNF_DESCRIPTION:
            ok = readText(s, description);
            break;
        case QSNF_LEVEL:
            ok = readNumber(s, symbol3Value);
            break;
        case QSNF_SLOT:
            ok = readNumber(s, symbol4Value);
            break;
        case QSNF_TITLE:
            ok = readText(s, title);
            break;
        case QSNF_TIME:
            ok = readNumber(s, symbol7Value);
            break;
        case QSNF_KIND:
            ok = readNumber(s, symbol8Value);
            break;
        case QSNF_EXTRA:
            ok = readText(s, extraText);
            hasExtraText = ok;
            break;
        case QSNF_MARK: {
            int32_t ignored = 0;
            ok = readNumber(s, ignored);
            hasSymbol10 = ok;
            break;
        }
        default:
            ok = s->stepOverParameterList();
            break;
        }
        if (!ok)
            return false;
    }
}

bool savegameInfoFile::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(QSNF_SAVEGAME) && s->writeBegin();
    ok = ok && s->writeSymbolWithString(QSNF_NAME, writable(name).c_str());
    ok = ok && s->writeSymbolWithInt(QSNF_LEVEL, symbol3Value);
    ok = ok && s->writeSymbolWithInt(QSNF_SLOT, symbol4Value);
    ok = ok && s->writeSymbolWithString(QSNF_DESCRIPTION, writable(description).c_str());
    ok = ok && s->writeSymbolWithString(QSNF_TITLE, writable(title).c_str());
    ok = ok && s->writeSymbolWithInt(QSNF_TIME, symbol7Value);
    ok = ok && s->writeSymbolWithInt(QSNF_KIND, symbol8Value);
    if (hasExtraText)
        ok = ok && s->writeSymbolWithString(QSNF_EXTRA, writable(extraText).c_str());
    return s->writeEnd() && ok;
}

bool savegameInfoFile::save(const char* saveName, const char* description_) {
    name = saveName ? saveName : "";
    description = description_ && *description_ ? description_ : kNoDescription;
    symbol8Value = kSavedKind;
    const std::string file = saveGamePath(saveName, kSaveInfoExtension);
    if (file.empty())
        return false;
    // The folders, without the closing separator.
    std::string folder = saveGameFolder();
    folder.pop_back();
    oxCFile::createDirectory("..\\savegames");
    oxCFile::createDirectory(folder.c_str());
    std::string target;
    if (!sys::mapPath(file.c_str(), sys::PathUse::Write, target))
        return false;
    // Written whole beside the file, then renamed over it in one step: a failed write keeps the
    // old description of the old save.
    const std::string temporary = target + ".new";
    bool ok = false;
    {
        oxCScript script; // unloads the file's symbols when it goes
        ok = loadSaveInfoSymbols() && script.openWrite(temporary.c_str(), false) &&
             writeScript(&script);
        script.close();
    }
    ok = ok && sys::replaceFile(temporary.c_str(), file.c_str());
    if (!ok)
        sys::deleteFile(temporary.c_str());
    // The rest of the game reads with the engine's symbols.
    loadEngineSymbols();
    return ok;
}

bool savegameInfoFile::load(const char* fileName, bool exact) {
    clear();
    if (!fileName || !*fileName)
        return false;
    const std::string file =
        exact ? std::string(fileName) : saveGamePath(fileName, kSaveInfoExtension);
    bool read = false;
    {
        oxCScript script;
        read = loadSaveInfoSymbols() && script.openRead(file.c_str(), true) && readScript(&script);
    }
    loadEngineSymbols();
    return read;
}

std::string saveGameFolder() {
    std::string folder = camPlayer::kSaveFolder;
    if (theJx.profile)
        theJx.profile->appendFolder(folder);
    return folder;
}

std::string saveGamePath(const char* saveName, const char* extension) {
    if (!saveName || !*saveName)
        return "";
    return saveGameFolder() + camPlayer::fileNameOf(saveName) + (extension ? extension : "");
}

bool saveGameExists(const char* saveName) {
    const std::string file = saveGamePath(saveName, kSaveGameExtension);
    return !file.empty() && sys::pathExists(file.c_str());
}
