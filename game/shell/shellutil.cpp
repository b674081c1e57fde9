// wrapText, serializeString, alwaysTrue.
#include "shell/shellutil.h"

#include "poArchive.h"
#include "shell/gateway.h"

#include <cstring>
#include <string>

#include "oxlockstep.h"

namespace {

float widthOf(const std::string& text, int32_t font) {
    objsize size;
    return theGateway.measureText(text.c_str(), size, font).x;
}

char* copyOf(const std::string& text) {
    char* out = new char[text.size() + 1];
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

} // namespace

int32_t wrapText(int32_t maxWidth, int32_t font, const char* text, char** lines, int32_t maxLines) {
    if (!text || !lines || maxLines <= 0)
        return 0;
    // Only the first 1023 bytes are measured and wrapped; what follows them is dropped.
    const std::string whole(text, strnlen(text, kWrapMaxLine));
    if (widthOf(whole, font) <= float(maxWidth))
        return 0;
    int32_t count = 0;
    std::string line;
    // Past maxLines the text is discarded, not stored, while the line is still cleared so that the
    // loop can run on to its end.
    const auto emit = [&](std::string& l) {
        if (!l.empty() && count < maxLines)
            lines[count++] = copyOf(l);
        l.clear();
    };
    const auto place = [&](const std::string& word) {
        std::string candidate = line + word;
        if (candidate.size() > size_t(kWrapMaxLine))
            candidate.resize(size_t(kWrapMaxLine));
        if (widthOf(candidate, font) <= float(maxWidth)) {
            line = candidate;
            return;
        }
        if (line.empty()) {
            // A single word that fits on no line stands on its own.
            line = candidate;
            emit(line);
            return;
        }
        emit(line);
        // The word that did not fit opens the next line. If it is too wide even alone, it is put
        // out at once, so that no later word joins it.
        line = word;
        if (widthOf(line, font) > float(maxWidth))
            emit(line);
    };
    size_t start = 0;
    while (start < whole.size()) {
        const size_t space = whole.find(' ', start);
        // The space stays with the word before it and counts in its width: "ab cd" splits into "ab
        // " and "cd".
        const size_t end = space == std::string::npos ? whole.size() : space + 1;
        std::string word = whole.substr(start, end - start);
        if (word.size() > size_t(kWrapMaxWord))
            word.resize(size_t(kWrapMaxWord));
        place(word);
        start = end;
    }
    // The last line is still pending here; an empty one adds nothing.
    emit(line);
    return count;
}

void serializeString(poCArchive& archive, char*& text, bool loading) {
    if (!loading) {
        // Counting the ending zero tells null from empty: null is stored as 0, "" as 1 and "abc"
        // as 4.
        int32_t length = text ? int32_t(std::strlen(text) + 1) : 0;
        archive.serialize(length, false);
        if (length > 0)
            archive.serialize(text, 1, uint32_t(length), false);
        return;
    }
    // The old pointer is overwritten, not freed: a caller that owns a text there must release it
    // first. Every failure below leaves null.
    text = nullptr;
    int32_t length = 0;
    if (!archive.serialize(length, true) || length == 0)
        return;
    if (length < 0) {
        archive.fail("string of length %d", length);
        return;
    }
    // The length comes from the archive, so it is checked before memory of that size is allocated.
    if (!archive.checkCount(uint64_t(length), 1, "string"))
        return;
    char* loaded = new char[size_t(length)];
    if (!archive.serialize(loaded, 1, uint32_t(length), true)) {
        delete[] loaded;
        return;
    }
    // The last byte is forced to zero whatever was read, so that string functions stop inside the
    // array.
    loaded[length - 1] = 0;
    text = loaded;
}

bool alwaysTrue() {
    return true;
}
