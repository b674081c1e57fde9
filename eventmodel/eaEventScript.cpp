// Writers of the event list's one-value entries.
#include "eaEventScript.h"

#include "eaLibrary.h"
#include "oxscript.h"

#include <cstring>

// Null counts as an empty text, so the entry is still written with an empty string in its list.
// Both refusals come before the first write, so a refused text leaves no half-written entry.
bool eaWriteTextEntry(oxCScript* script, int symbol, const char* text) {
    if (!text)
        text = "";
    const size_t length = std::strlen(text);
    // The terminating zero needs a place too: 1,023 characters pass and 1,024 are refused.
    if (length >= size_t(oxCScript::kStringSize)) {
        eaErr.setData(kEaErrorLevel, "eaEventScript", __LINE__);
        eCError::handle("Text of %u characters too long for a script: \"%.40s...\"",
                        unsigned(length), text);
        return false;
    }
    if (!script->isBinary() && std::strpbrk(text, "\"\n\xff")) {
        eaErr.setData(kEaErrorLevel, "eaEventScript", __LINE__);
        eCError::handle("Text with a quote, a line feed or the byte 0xFF cannot be written to a "
                        "text script: \"%.40s\"",
                        text);
        return false;
    }
    // The chain stops at the first failed write, which can leave the list open in the script.
    return script->writeSymbol(symbol) && script->writeBeginList() &&
           script->writeString("%s", text) && script->writeEnd();
}

bool eaWriteNumberEntry(oxCScript* script, int symbol, int value) {
    return script->writeSymbol(symbol) && script->writeBeginList() && script->writeInt(value) &&
           script->writeEnd();
}
