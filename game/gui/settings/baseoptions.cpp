// baseOptions: the settings file's writer, the display blocks, the default record, the choice
// of the current record and its adaptation to an adapter, and the whole-file save.
#include "gui/settings/baseoptions.h"

#include "gui/settings/qopnsymbols.h"
#include "oxadapterrecord.h"
#include "oxrendercontext.h"
#include "oxscriptblock.h"
#include "sysatomic.h"
#include "sysfile.h"
#include "syspath.h"

#include <cstring>
#include <string>

#include "oxlockstep.h"

namespace {

// Passed with every float the writer stores, so all of them get the same precision.
constexpr int kDecimals = 10;

// The symbol of a switch as the file stores it.
int switchSymbol(int32_t value) {
    // Any value but on is stored as off, so callers with a switch that can be unset must leave it
    // out beforehand, as writeDisplay does.
    return value == VIDEO_SWITCH_ON ? QOPN_ON : QOPN_OFF;
}

// Unlike switchSymbol, this keeps the third state: a value that is neither on nor off is stored as
// unavailable, and readDisplay turns that back into unset.
int triStateSymbol(int32_t value) {
    if (value == VIDEO_SWITCH_ON)
        return QOPN_ON;
    return value == VIDEO_SWITCH_OFF ? QOPN_OFF : QOPN_UNAVAILABLE;
}

// "(" numbers ")": each stored as 1 when not 0, as far as the slots go.
bool readFlagList(oxCScript* s, uint8_t* flags, int slots) {
    if (!oxblock::readOpen(s))
        return false;
    // The loop ends at the closing token, whatever the count. With two slots, three numbers 1 0 1
    // set the flags to 1 and 0 and the third is ignored; a single number leaves the second flag as
    // it was. Another kind of token fails the list, with the flags read so far already stored.
    for (int i = 0;; ++i) {
        const oxTokenType t = s->readTokenType();
        if (t == oxTOKEN_CLOSE)
            return true;
        if (t != oxTOKEN_NUMBER)
            return false;
        if (i < slots)
            flags[i] = s->readFloat() != 0.0f ? 1 : 0;
    }
}

bool writeFlagList(oxCScript* s, int id, const uint8_t* flags, int count) {
    bool ok = s->writeSymbol(id) && s->writeBeginList();
    for (int i = 0; i < count; ++i)
        ok = ok && s->writeInt(flags[i] ? 1 : 0);
    // writeEnd comes first in the expression so that it is called even after a failed write; the
    // failure is still returned through ok.
    return s->writeEnd() && ok;
}

} // namespace

// There is a current record from the start, which readDisplay needs: it refuses a block when there
// is none.
baseOptions::baseOptions() {
    addDefaultDisplay();
    selectDisplay(videoOptions::kDefaultName);
}

// The list holds plain pointers and the records belong to this object. currentDisplay points at
// one of them and is not freed separately.
baseOptions::~baseOptions() {
    for (int i = 0; i < displays.count; ++i)
        delete displays[i];
    displays.count = 0;
}

videoOptions* baseOptions::getDisplay(int index) const {
    return (index >= 0 && index < displays.count) ? displays[index] : nullptr;
}

void baseOptions::addDefaultDisplay() {
    auto* d = new videoOptions;
    // A negative result means the record was not taken, so it still has to be deleted here.
    if (displays.add(d) < 0) {
        delete d;
        return;
    }
    // Only the first record becomes current this way; later ones must be chosen through
    // selectDisplay.
    if (!currentDisplay)
        currentDisplay = d;
}

// True means a record of that name was found and made current. Otherwise the current record takes
// the name and keeps its settings: with only the default record present, choosing an adapter
// called X renames that record to X and returns false. A null name changes nothing.
bool baseOptions::selectDisplay(const char* name) {
    if (!name)
        return false;
    // Compared as a record would keep it: a long adapter description finds its record again.
    char kept[videoOptions::kNameSize];
    videoOptions::copyName(kept, name);
    for (int i = 0; i < displays.count; ++i) {
        if (std::strcmp(displays[i]->name, kept) == 0) {
            currentDisplay = displays[i];
            return true;
        }
    }
    if (currentDisplay)
        currentDisplay->setName(kept);
    return false;
}

void baseOptions::setAdapterIndex(int32_t index) {
    if (currentDisplay)
        currentDisplay->adapterIndex = index;
}

// Without a current record the answer is 0, which cannot be told from a stored index of 0.
int32_t baseOptions::getAdapterIndex() const {
    return currentDisplay ? currentDisplay->adapterIndex : 0;
}

bool baseOptions::adaptToAdapter(oxCRenderContext* context) {
    videoOptions* d = currentDisplay;
    if (!context || !d)
        return false;
    // The adapter is the one the current record names. The record is changed only after this
    // succeeds, so a false result leaves it as it was.
    const oxAdapterRecord* a = context->selectAdapter(d->adapterIndex);
    if (!a)
        return false;
    // A feature the adapter cannot do is not available; one it can do keeps the record's
    // choice, or takes the adapter's own when the record had it unavailable.
    auto fit = [](int32_t& value, bool supported, bool adapterOn) {
        if (!supported)
            value = VIDEO_SWITCH_UNSET;
        else if (value == VIDEO_SWITCH_UNSET)
            value = adapterOn ? VIDEO_SWITCH_ON : VIDEO_SWITCH_OFF;
    };
    // For example, an unset value becomes on if the adapter supports the feature and has it on; a
    // stored off stays off; and either becomes unset once support is missing.
    fit(d->antialiasing, a->multisampleSupported != 0, a->antialiasing != 0);
    fit(d->mipmapping, a->mipMapsSupported != 0, a->mipMapping != 0);
    d->screenFormatAvailable[0] = a->screen16Offered ? 1 : 0;
    d->screenFormatAvailable[1] = a->screen32Supported ? 1 : 0;
    d->textureFormatAvailable[0] = a->texture8Offered ? 1 : 0;
    // The middle texture format is always offered, which is why it can be chosen without a test
    // below.
    d->textureFormatAvailable[1] = 1;
    d->textureFormatAvailable[2] = a->texture32Offered ? 1 : 0;
    // The stored format choices are replaced, not kept: the screen format becomes 1 when the
    // adapter supports 32 bits and otherwise 0, and the texture format becomes 1.
    d->screenFormat = a->screen32Supported ? 1 : 0;
    d->textureFormat = 1;
    return true;
}

// ---- writing ---------------------------------------------------------------------------------

bool baseOptions::writeScript(oxCScript* s) {
    // Each write runs only while ok holds, so the first failure skips the rest. Symbols and value
    // kinds must match what readMainBlock expects for the same id.
    bool ok = s->writeSymbol(QOPN_OPTIONS) && s->writeBegin();
    ok = ok && s->writeSymbolWithInt(QOPN_LANGUAGE, language);
    ok = ok && s->writeSymbolWithFloat(QOPN_ROTATESPEED, rotateSpeed, kDecimals);
    ok = ok && s->writeSymbolWithFloat(QOPN_PITCHSPEED, pitchSpeed, kDecimals);
    ok = ok && s->writeSymbolWithFloat(QOPN_ZOOMSPEED, zoomSpeed, kDecimals);
    ok = ok && s->writeSymbolWithFloat(QOPN_SCROLLSPEED, scrollSpeed, kDecimals);
    ok = ok && s->writeSymbolWithInt(QOPN_SETTING33, setting33);
    // Written inverted, to match the reader: a set switch is stored as 0, and readMainBlock turns
    // 0 back into true. Settings 12 and 13 below work the same way.
    ok = ok && s->writeSymbolWithInt(QOPN_MOUSEAXES, swapMouseAxes ? 0 : 1);
    ok = ok && s->writeSymbolWithFloat(QOPN_MASTERVOLUME, masterVolume, kDecimals);
    ok = ok && s->writeSymbolWithFloat(QOPN_MUSICVOLUME, musicVolume, kDecimals);
    ok = ok && s->writeSymbolWithFloat(QOPN_SFXVOLUME, sfxVolume, kDecimals);
    ok = ok && s->writeSymbolWithFloat(QOPN_SPEECHVOLUME, speechVolume, kDecimals);
    ok = ok && s->writeSymbolWithFloat(QOPN_AMBIENTVOLUME, ambientVolume, kDecimals);
    ok = ok && s->writeSymbolWithSymbol(QOPN_SETTING28, setting28 ? QOPN_ON : QOPN_OFF);
    ok = ok && s->writeSymbolWithInt(QOPN_SETTING30, setting30);
    ok = ok && s->writeSymbolWithInt(QOPN_SETTING12, setting12 ? 0 : 1);
    ok = ok && s->writeSymbolWithInt(QOPN_SETTING13, setting13 ? 0 : 1);
    // Every record is saved, not just the current one, and the first that fails ends the loop.
    for (int i = 0; i < displays.count && ok; ++i)
        ok = writeDisplay(s, displays[i]);
    // The block is closed even after a failure, and ok keeps that failure in the result.
    return s->writeEnd() && ok;
}

bool baseOptions::writeDisplay(oxCScript* s, const videoOptions* d) {
    if (!d)
        return false;
    bool ok = s->writeSymbol(QOPN_DISPLAY) && s->writeBegin();
    // The name is written first because readDisplay uses it to find the record that the following
    // values belong to.
    ok = ok && s->writeSymbol(QOPN_NAME) && s->writeBeginList() && s->writeString("%s", d->name);
    // The mark inside the name list is how the choice of record survives: on reading, the marked
    // block is the one passed to selectDisplay.
    if (d == currentDisplay)
        ok = ok && s->writeSymbol(QOPN_ON);
    ok = s->writeEnd() && ok;
    const struct {
        int id;
        int32_t value;
    } firstSwitches[] = {{QOPN_DETAILTEXTURES, d->detailTextures},
                         {QOPN_REFLECTIONS, d->reflections},
                         {QOPN_SHADOWS, d->shadows}},
      lastSwitches[] = {
          {QOPN_VSYNC, d->vsync}, {QOPN_FORCEFX, d->forceFx}, {QOPN_PARTICLES, d->particles}};
    for (const auto& sw : firstSwitches)
        if (sw.value != VIDEO_SWITCH_UNSET)
            ok = ok && s->writeSymbolWithSymbol(sw.id, switchSymbol(sw.value));
    // These two are written even when unset, because there unset means that the adapter lacks the
    // feature, as adaptToAdapter records it.
    ok = ok && s->writeSymbolWithSymbol(QOPN_ANTIALIASING, triStateSymbol(d->antialiasing));
    ok = ok && s->writeSymbolWithSymbol(QOPN_MIPMAPPING, triStateSymbol(d->mipmapping));
    for (const auto& sw : lastSwitches)
        if (sw.value != VIDEO_SWITCH_UNSET)
            ok = ok && s->writeSymbolWithSymbol(sw.id, switchSymbol(sw.value));
    // The counts of 3 and 2 must equal those readDisplay passes for the same lists.
    ok = ok && writeFlagList(s, QOPN_TEXTUREFORMATS, d->textureFormatAvailable, 3);
    ok = ok && writeFlagList(s, QOPN_SCREENFORMATS, d->screenFormatAvailable, 2);
    ok = ok && s->writeSymbolWithFloat(QOPN_DETAILLEVEL, d->detailLevel, kDecimals);
    ok = ok && s->writeSymbolWithInt(QOPN_RESOLUTION, d->resolutionIndex);
    ok = ok && s->writeSymbolWithInt(QOPN_SCREENFORMAT, d->screenFormat);
    ok = ok && s->writeSymbolWithInt(QOPN_TEXTUREFORMAT, d->textureFormat);
    ok = ok && s->writeSymbolWithFloat(QOPN_GAMMA, d->gamma, kDecimals);
    ok = ok && s->writeSymbolWithInt(QOPN_ADAPTER, d->adapterIndex);
    return s->writeEnd() && ok;
}

// ---- reading ---------------------------------------------------------------------------------

bool baseOptions::readDisplay(oxCScript* s) {
    if (!oxblock::readOpen(s))
        return false;
    // Values that come before a name go to the current record.
    videoOptions* target = currentDisplay;
    if (!target)
        return false;
    std::string name;
    bool named = false;
    bool marked = false;
    // The first token that is not a symbol ends the block, normally the closing one, which is
    // thereby consumed for readMainBlock. A failure inside returns at once, and the fields already
    // read keep their new values.
    while (s->readTokenType() == oxTOKEN_SYMBOL) {
        const int id = s->readSymbol();
        int symbol = 0;
        switch (id) {
        case QOPN_NAME: {
            if (!oxblock::readOpen(s) || s->readTokenType() != oxTOKEN_STRING)
                return false;
            char kept[videoOptions::kNameSize];
            // Cut the same way as the stored names, so that a long name still compares equal to
            // its record.
            videoOptions::copyName(kept, s->readString());
            name = kept;
            oxTokenType t = s->readTokenType();
            marked = false;
            // The symbol after the name is optional, and only on marks the record as the chosen
            // one.
            if (t == oxTOKEN_SYMBOL) {
                marked = s->readSymbol() == QOPN_ON;
                t = s->readTokenType();
            }
            if (t != oxTOKEN_CLOSE)
                return false;
            named = true;
            // A name that no record carries leaves the current record as the target; no new record
            // is made here.
            target = currentDisplay;
            for (int i = 0; i < displays.count; ++i)
                if (name == displays[i]->name)
                    target = displays[i];
            break;
        }
        case QOPN_DETAILTEXTURES:
        case QOPN_REFLECTIONS:
        case QOPN_SHADOWS:
        case QOPN_VSYNC:
        case QOPN_FORCEFX:
        case QOPN_PARTICLES: {
            if (!oxblock::readSymbolValue(s, symbol))
                return false;
            // Any symbol other than on counts as off, so reading a switch cannot leave it unset.
            const int32_t value = symbol == QOPN_ON ? VIDEO_SWITCH_ON : VIDEO_SWITCH_OFF;
            int32_t* field = id == QOPN_DETAILTEXTURES ? &target->detailTextures
                             : id == QOPN_REFLECTIONS  ? &target->reflections
                             : id == QOPN_SHADOWS      ? &target->shadows
                             : id == QOPN_VSYNC        ? &target->vsync
                             : id == QOPN_FORCEFX      ? &target->forceFx
                                                       : &target->particles;
            *field = value;
            break;
        }
        case QOPN_ANTIALIASING:
        case QOPN_MIPMAPPING: {
            if (!oxblock::readSymbolValue(s, symbol))
                return false;
            // Anything but on and off becomes unset, the counterpart of triStateSymbol.
            const int32_t value = symbol == QOPN_ON    ? VIDEO_SWITCH_ON
                                  : symbol == QOPN_OFF ? VIDEO_SWITCH_OFF
                                                       : VIDEO_SWITCH_UNSET;
            (id == QOPN_ANTIALIASING ? target->antialiasing : target->mipmapping) = value;
            break;
        }
        case QOPN_TEXTUREFORMATS:
            if (!readFlagList(s, target->textureFormatAvailable, 3))
                return false;
            break;
        case QOPN_SCREENFORMATS:
            if (!readFlagList(s, target->screenFormatAvailable, 2))
                return false;
            break;
        case QOPN_DETAILLEVEL:
            if (!oxblock::readFloat(s, target->detailLevel))
                return false;
            break;
        case QOPN_GAMMA:
            if (!oxblock::readFloat(s, target->gamma))
                return false;
            break;
        case QOPN_RESOLUTION:
        case QOPN_SCREENFORMAT:
        case QOPN_TEXTUREFORMAT:
        case QOPN_ADAPTER: {
            int value = 0;
            if (!oxblock::readInt(s, value))
                return false;
            (id == QOPN_RESOLUTION      ? target->resolutionIndex
             : id == QOPN_SCREENFORMAT  ? target->screenFormat
             : id == QOPN_TEXTUREFORMAT ? target->textureFormat
                                        : target->adapterIndex) = value;
            break;
        }
        case QOPN_SPAREDISPLAYA:
        case QOPN_SPAREDISPLAYB:
            // The parameters are stepped over because their opening token is no symbol and would
            // end the loop early.
            if (!s->stepOverParameterList())
                return false;
            break;
        default:
            break; // skipped alone: the next token decides
        }
    }
    // The choice waits for the end of the block, so a block that fails part way does not change
    // the current record. If the marked name was unknown, selectDisplay gives it to the current
    // record, which has just received the block's values.
    if (named && marked)
        selectDisplay(name.c_str());
    return true;
}

// ---- saving ----------------------------------------------------------------------------------

bool baseOptions::saveFile(const char* fileName) {
    // The symbol table has to be loaded before the script can write any symbol by its number.
    if (!oxCScript::loadSymbols(QOPN_SYMBOL_FILE, QOPN_SYMBOL_PREFIX, QOPN_SYMBOL_VERSION))
        return false;
    std::string target;
    if (!fileName || !sys::mapPath(fileName, sys::PathUse::Write, target))
        return false;
    // Written whole beside the file, then renamed over it in one step.
    const std::string temporary = target + ".new";
    bool ok = false;
    {
        // The inner scope makes sure the script is closed and destroyed before the file is
        // renamed.
        oxCScript script; // unloads the symbols when it goes
        ok = script.openWrite(temporary.c_str(), false) && writeScript(&script);
        script.close();
    }
    // A failed write skips the replacement, so the previous settings file stays in place, and the
    // partly written one is deleted below.
    ok = ok && sys::replaceFile(temporary.c_str(), fileName);
    if (!ok)
        sys::deleteFile(temporary.c_str());
    return ok;
}

// ---- The main block ----------------------------------------------------------------------------

void baseOptions::volumeRead(int id, float value) {
    (id == QOPN_MUSICVOLUME    ? musicVolume
     : id == QOPN_SFXVOLUME    ? sfxVolume
     : id == QOPN_MASTERVOLUME ? masterVolume
     : id == QOPN_SPEECHVOLUME ? speechVolume
                               : ambientVolume) = value;
}

// The number is ignored here and the language member keeps its value; the main block has already
// consumed it from the file.
void baseOptions::languageRead(int) {}

bool baseOptions::readMainBlock(oxCScript* s) {
    // The tokens are taken in order and the test stops at the first mismatch, so a file that does
    // not begin with the options symbol and an opening token fails before any setting changes.
    if (s->readTokenType() != oxTOKEN_SYMBOL || s->readSymbol() != QOPN_OPTIONS ||
        s->readTokenType() != oxTOKEN_OPEN)
        return false;
    s->setUserPtr(this);
    // Entries may come in any order, and those missing from the file leave their settings alone. A
    // malformed value returns false, but the settings read before it stay changed.
    while (s->readTokenType() == oxTOKEN_SYMBOL) {
        const int id = s->readSymbol();
        float value = 0.0f;
        int number = 0;
        switch (id) {
        case QOPN_DISPLAY:
            // readDisplay consumes its whole block including the end, so this loop goes on with
            // the next entry of the main block.
            if (!readDisplay(s))
                return false;
            break;
        case QOPN_ROTATESPEED:
        case QOPN_PITCHSPEED:
        case QOPN_ZOOMSPEED:
        case QOPN_SCROLLSPEED:
            if (!oxblock::readFloat(s, value))
                return false;
            (id == QOPN_ROTATESPEED  ? rotateSpeed
             : id == QOPN_PITCHSPEED ? pitchSpeed
             : id == QOPN_ZOOMSPEED  ? zoomSpeed
                                     : scrollSpeed) = value;
            break;
        case QOPN_MUSICVOLUME:
        case QOPN_SFXVOLUME:
        case QOPN_MASTERVOLUME:
        case QOPN_SPEECHVOLUME:
        case QOPN_AMBIENTVOLUME:
            if (!oxblock::readFloat(s, value))
                return false;
            // Goes through volumeRead, which picks the member by id; an id that is none of the
            // first four it tests sets the ambient volume, so only volume ids may be passed.
            volumeRead(id, value);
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
            // Stored as a symbol rather than a number, and any symbol other than on clears it.
            setting28 = number == QOPN_ON;
            break;
        case QOPN_SETTING30:
        case QOPN_SETTING33:
            if (!oxblock::readInt(s, number))
                return false;
            (id == QOPN_SETTING30 ? setting30 : setting33) = number;
            break;
        case QOPN_LANGUAGE:
            if (!oxblock::readInt(s, number))
                return false;
            languageRead(number);
            break;
        case QOPN_SPAREOPTION:
            // As in readDisplay, the list has to be passed over whole, or its opening token would
            // end the loop.
            if (!s->stepOverParameterList())
                return false;
            break;
        default:
            break; // skipped alone: the next token decides
        }
    }
    return true;
}
