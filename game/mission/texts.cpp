// The mission records' owned texts.
#include "mission/texts.h"

#include "shell/shellutil.h"

#include <cstring>

#include "oxlockstep.h"

// Copies mission texts onto the heap and moves such a field through an archive, replacing the old
// text on loading.
char* copyMissionText(const char* text) {
    const char* from = text ? text : "";
    const size_t n = std::strlen(from) + 1;
    char* copy = new char[n];
    std::memcpy(copy, from, n);
    return copy;
}

void serializeMissionText(poCArchive& archive, char*& field, bool loading, bool emptyForNone) {
    if (!loading) {
        serializeString(archive, field, false);
        return;
    }
    char* read = nullptr;
    serializeString(archive, read, true);
    delete[] field;
    // The fallback is a heap copy and not a literal, because the next load frees the field with
    // delete[].
    field = read || !emptyForNone ? read : copyMissionText("");
}
