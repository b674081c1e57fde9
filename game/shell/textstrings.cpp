// The text-string table, its reader, the language suffix, the symbol loaders and the copies.
#include "shell/textstrings.h"

#include "gui/gameoptions.h"
#include "oxfile.h"
#include "oxscript.h"
#include "shell/jx.h"
#include "winevent.h"
#include "winmessagebox.h"

#include <cstring>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// The table: the start offset of each entry (one more for the end) and every text with its
// ending zero byte, in entry order. Offsets are not limited to 16 bits.
struct TextTable {
    std::vector<uint32_t> offsets;
    std::vector<char> texts;
};

TextTable table;

// Reads every entry of a file's bytes.
TextTable parse(const char* data, size_t size) {
    TextTable t;
    size_t i = 0;
    // The test leaves room for the whole three-byte mark, so the look-ahead never passes the end
    // of the data. A file shorter than three bytes gives no entries.
    while (i + 3 <= size) {
        if (!(data[i] == '/' && data[i + 1] == '/' && data[i + 2] == '+')) {
            ++i;
            continue;
        }
        i += 3;
        // Everything between the mark and the quote is skipped, line breaks included, so a symbol
        // name or number there has no effect on the numbering.
        while (i < size && data[i] != '"')
            ++i;
        // An entry mark without a following quote ends the reading.
        if (i >= size)
            break;
        ++i;
        // The offset is taken before the text is appended. Entries "Hi" and "No" give the offsets
        // 0, 3 and 6, where 6 is the end added after the loop.
        t.offsets.push_back(uint32_t(t.texts.size()));
        while (i < size && data[i] != '"') {
            // Only backslash-n is translated. A backslash before any other character is copied as
            // it is, so a backslash before a quote does not protect the quote, which still ends
            // the text.
            if (data[i] == '\\' && i + 1 < size && data[i + 1] == 'n') {
                t.texts.push_back('\n');
                t.texts.push_back('\r');
                i += 2;
                continue;
            }
            t.texts.push_back(data[i]);
            ++i;
        }
        t.texts.push_back(0);
        // Past the closing quote (or the end of a text left open).
        if (i < size)
            ++i;
    }
    // Added even when no entry was found, so a parsed table has one offset more than it has
    // entries.
    t.offsets.push_back(uint32_t(t.texts.size()));
    return t;
}

bool loadSymbolHeader(const char* header, const char* prefix, int version, const char* box) {
    // The old symbols go first, so after a failed load they are no longer there to fall back on.
    oxCScript::unloadSymbols();
    if (oxCScript::loadSymbols(header, prefix, version))
        return true;
    winMessageBox(mainWindow, box, "Error", winBoxOk, winIconNone);
    return false;
}

constexpr const char* kEngineFailure = "File (oxc_symbols.h) Load Failure";

} // namespace

bool reloadTextStrings(const char* fileName) {
    oxCFile file;
    if (!fileName || !file.open(fileName, oxFILE_MEMORY))
        return false;
    const char* data = reinterpret_cast<const char*>(file.getData());
    TextTable fresh = parse(data ? data : "", data ? size_t(file.getSize()) : 0);
    // Replacing the table frees the old texts, so pointers obtained earlier from getString must
    // not be used after a reload.
    table = std::move(fresh);
    return true;
}

bool loadTextStrings() {
    char name[oxCFile::kMaxName + 1];
    cJx::addLanguageSuffix(kTextStringsFile, name, sizeof name);
    return reloadTextStrings(name);
}

const char* getString(JXSTRING_TYPE number) {
    // The last offset marks the end and is no entry: with three offsets, 0 and 1 are valid and 2
    // gives "". The sum also rejects every number while the table is empty.
    if (number < 0 || size_t(number) + 1 >= table.offsets.size())
        return "";
    return table.texts.data() + table.offsets[size_t(number)];
}

int32_t getNumStrings() {
    return table.offsets.empty() ? 0 : int32_t(table.offsets.size() - 1);
}

void freeTextStrings() {
    table = TextTable();
}

const char* languageSuffix(int32_t language) {
    static const char* const kSuffixes[] = {"", ".fre", ".ger", ".spa", ".ita", ".pol"};
    return language >= 1 && language <= 5 ? kSuffixes[language] : "";
}

void cJx::addLanguageSuffix(const char* name, char* out, size_t outSize) {
    const gameOptions* settings = getSettings();
    // The suffix goes after the whole name, extension included: language 2 turns "jxstrings.h"
    // into "jxstrings.h.ger". A null name counts as empty, and a result too long for the buffer is
    // cut by copyText.
    const std::string full =
        std::string(name ? name : "") + languageSuffix(settings ? settings->getLanguage() : 0);
    copyText(out, full.c_str(), outSize);
}

bool loadEngineSymbols() {
    return loadSymbolHeader("oxc_symbols.h", "oxID_", 22, kEngineFailure);
}

bool cJx::loadCampaignSymbols() {
    return loadSymbolHeader("qcmp_symbols.h", "qcmpID_", 10, "File (qcmp_symbols.h) Load Failure");
}

bool loadEditorSymbols() {
    return loadSymbolHeader("qedt_sym.h", "qeID_", 21, "File (qedt_sym.h) Load Failure");
}

bool loadSaveInfoSymbols() {
    return loadSymbolHeader("qsnf_sym.h", "qsnfID_", 5, "File (qsnf_sym.h) Load Failure");
}

void reportSymbolFailure() {
    winMessageBox(mainWindow, kEngineFailure, "Error", winBoxOk, winIconNone);
    winPostMessage(mainWindow, kCloseMessage, 0, 0);
}

bool terrainTypeFromName(const char* name, int32_t& out) {
    static const char* const kNames[] = {"Desert", "Forest", "Volcanic",
                                         "Snow",   "Jungle", "Outland"};
    if (!name)
        return false;
    // The result is the position in kNames, so reordering that list changes the numbers callers
    // receive.
    for (int32_t i = 0; i < 6; ++i)
        if (std::strcmp(name, kNames[i]) == 0) {
            out = i;
            return true;
        }
    return false;
}

void copyTextOrClear(const char* source, char* buffer, size_t size) {
    if (!buffer || size == 0)
        return;
    if (!source) {
        buffer[0] = 0;
        return;
    }
    copyText(buffer, source, size);
}

void copyText(char* buffer, const char* source, size_t size) {
    if (!buffer || size == 0)
        return;
    // At most size - 1 bytes are examined, so a longer source needs no ending zero within them.
    // With size 4, "abcdef" gives n = 3 and the buffer holds "abc". The check above keeps size - 1
    // from wrapping.
    const size_t n = source ? strnlen(source, size - 1) : 0;
    // memmove allows source and buffer to overlap. The test also keeps a null source away from it.
    if (n)
        std::memmove(buffer, source, n);
    buffer[n] = 0;
}
