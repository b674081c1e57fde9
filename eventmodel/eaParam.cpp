// eaCParam: building entries, enumerating and validating values, and the record.
#include "eaParam.h"

#include "eaLibrary.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <cstdlib>
#include <cstring>

namespace {
poNDynCreate::factory<eaCParam> g_paramFactory("eaCParam");

// The default text lives in malloc memory because setDefault and the destructor release it with
// free, whereas the name uses new[] and delete[]. The two kinds must not be mixed. Gives null for
// null or when the allocation fails.
char* mallocCopy(const char* text) {
    if (!text)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

} // namespace

eaCParam::eaCParam(unsigned int paramKey, const char* paramName, const char* paramDefault,
                   unsigned int paramFlags)
    : key(paramKey), name(eaCopyText(paramName)), defaultValue(mallocCopy(paramDefault)),
      flags(paramFlags), arbitrary(false), entryIndex(0), currentEntry(nullptr),
      entries(256, true, eaRealloc), readEntry(nullptr) {}

eaCParam::eaCParam()
    : key(0), name(nullptr), defaultValue(nullptr), flags(0), arbitrary(false), entryIndex(0),
      currentEntry(nullptr), entries(256, true, eaRealloc), readEntry(nullptr) {
    eaReportDefaultConstruction();
}

eaCParam::~eaCParam() {
    if (dyn)
        return;
    delete[] name;
    std::free(defaultValue);
    delete readEntry;
}

void eaCParam::setName(const char* text) {
    eaReplaceText(name, text);
}

// Takes ownership of the text, which must therefore come from malloc or be null. Passing the
// pointer already held keeps it, where freeing it first would leave the field dangling.
void eaCParam::setDefault(char* text) {
    if (text != defaultValue)
        std::free(defaultValue);
    defaultValue = text;
}

// The entry passes to the owning container, so the caller must not delete it afterwards.
bool eaCParam::addEntry(eaCParamEntry* entry) {
    return entries.append(entry);
}

bool eaCParam::addStringEntry(const char* text, unsigned int entryFlags) {
    return addEntry(new eaCParamStringEntry(text, entryFlags));
}

bool eaCParam::addRangeEntry(int32_t first, int32_t last, int32_t step, int32_t lowest,
                             int32_t highest, const char* prefix, const char* suffix,
                             unsigned int entryFlags) {
    if (step <= 0) {
        eaErr.setData(kEaErrorLevel, "eaParam", __LINE__);
        // The key is printed lowest byte first, the order eaCIdent uses: 0x59574C41 appears as
        // ALWY.
        eCError::handle("Range of code (%c%c%c%c) refused: its step %d is not positive.",
                        char(key & 0xFF), char(key >> 8 & 0xFF), char(key >> 16 & 0xFF),
                        char(key >> 24 & 0xFF), step);
        return false;
    }
    return addEntry(
        new eaCParamRangeEntry(first, last, step, lowest, highest, prefix, suffix, entryFlags));
}

bool eaCParam::addUserlistEntry(unsigned int listIdent, eaCPlotwright* front,
                                unsigned int entryFlags) {
    return addEntry(new eaCParamUserlistEntry(listIdent, front, entryFlags));
}

void eaCParam::clearEntries() {
    entries.clear();
    delete readEntry;
    readEntry = nullptr;
    // The current entry may be one of those just destroyed; left in place, the next getNextEntry
    // would call into freed memory.
    currentEntry = nullptr;
    entryIndex = 0;
}

// Finds the first entry from i on that yields a value and makes it current, passing over null
// entries and those without values. If entry 0 has none and entry 1 has some, a call with 0 leaves
// entryIndex at 1. When nothing is found the current entry becomes null, which marks the walk as
// ended.
char* eaCParam::firstValueFrom(uint32_t i) {
    for (; i < entries.getNumItems(); ++i) {
        eaCParamEntry* entry = entries.getItem(i);
        if (char* value = entry ? entry->getFirstValue() : nullptr) {
            entryIndex = i;
            currentEntry = entry;
            return value;
        }
    }
    entryIndex = i;
    currentEntry = nullptr;
    return nullptr;
}

char* eaCParam::getFirstEntry() {
    return firstValueFrom(0);
}

char* eaCParam::getNextEntry() {
    // Null before the first getFirstEntry as well as after the end, so both cases answer null.
    if (!currentEntry)
        return nullptr;
    if (char* value = currentEntry->getNextValue())
        return value;
    // The entry is used up, so the walk goes on with the one after it. The index can come from an
    // archive; without the check UINT32_MAX + 1 would wrap to 0 and start the walk again.
    return entryIndex < UINT32_MAX ? firstValueFrom(entryIndex + 1) : nullptr;
}

char* eaCParam::validateString(char* text) {
    if (arbitrary)
        return text;
    // Entries are asked in order and the first to accept decides the result. The loop uses its own
    // index, so entryIndex and currentEntry stay as they are.
    for (uint32_t i = 0; i < entries.getNumItems(); ++i) {
        eaCParamEntry* entry = entries.getItem(i);
        if (char* accepted = entry ? entry->validate(text) : nullptr)
            return accepted;
    }
    return nullptr;
}

void eaCParam::serialize(poCArchive& archive, bool loading) {
    archive.serialize(key, loading);
    eaSerializeText(archive, name, loading);
    if (loading) {
        // The default belongs to the C run-time allocator.
        char* read = nullptr;
        // The archive makes its texts with new[], so the text is copied into malloc memory for
        // setDefault and the original released with delete[].
        archive.serialize(read, true);
        setDefault(mallocCopy(read));
        delete[] read;
    } else {
        archive.serialize(defaultValue, false);
    }
    archive.serialize(flags, loading);
    archive.serialize(arbitrary, loading);
    archive.serialize(entryIndex, loading);
    eaCParamEntry* entry = currentEntry;
    archive.serialize(entry, loading);
    if (!loading)
        return;
    // The entry read is none of this type's entries (they are not recorded): the type owns it.
    delete readEntry;
    // An entry claimed by another owner is dropped, and the walk then counts as ended. Otherwise
    // getNextEntry finishes the values of this entry before it moves to index entryIndex + 1.
    readEntry = archive.claim(entry) ? entry : nullptr;
    currentEntry = readEntry;
}
