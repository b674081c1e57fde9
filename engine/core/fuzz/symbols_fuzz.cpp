// Fuzz target of the symbol-header loader: the first byte picks the prefix looked for, the
// version asked for and the scramble switch; the rest is the header. Any bytes load as a table
// or are refused; a loaded table names every id it counts (a text writer spells each one) and
// finds its names again.
#include "fuzzinput.h"
#include "oxfile.h"
#include "oxscript.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 16))
        return 0;
    const std::string file = oxfuzz::memoryFile(data + 1, size - 1, "symbols");
    if (file.empty())
        return 0;
    const uint8_t mode = data[0];
    static const char* const kPrefixes[] = {"oxID_", "qopnID_", "ID", "_"};
    // The writer lives on: destroying a script unloads the symbol table.
    static oxCScript& out = *new oxCScript;
    oxCScript::unloadSymbols();
    oxCFile::setEncryption((mode & 4) != 0);
    const int version = (mode & 8) ? int(mode >> 4) : -1;
    const bool loaded = oxCScript::loadSymbols(file.c_str(), kPrefixes[mode & 3], version);
    oxCFile::setEncryption(false);
    if (!loaded) {
        if (oxCScript::getNumSymbols() != 0)
            abort(); // a refused header leaves no table behind
        return 0;
    }
    if (!out.openWrite("/dev/null", false))
        return 0;
    const int n = oxCScript::getNumSymbols();
    for (int id = 0; id < n; ++id)
        if (!out.writeSymbol(id))
            abort(); // every id of the table has a name
    out.close();
    // Names are letters only, so a word of the input's letters is either a symbol or none.
    std::string word;
    for (size_t i = 1; i < size && word.size() < 80; ++i) {
        const char c = char(data[i]);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            word += c;
        else if (!word.empty())
            break;
    }
    const int id = oxCScript::symbol2id(word.c_str());
    if (id < -1 || id >= n)
        abort();
    oxCScript::symbol2id("version");
    return 0;
}
