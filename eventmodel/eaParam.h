// eaCParam: a parameter type, what a parameter slot of a grammar text stands for: a
// four-character key, a display name, a default value text, and its entries (string, range
// and user-list entries, in the order added) that together give the values the type offers
// and accepts. An arbitrary type accepts any text.
#pragma once

#include "eaList.h"
#include "eaParamEntry.h"

#include <cstdint>

class eaCPlotwright;

class eaCParam : public poCPersistence {
  public:
    // Copies the name and the default; not arbitrary; no entries.
    eaCParam(unsigned int key, const char* name, const char* defaultValue, unsigned int flags);
    // For archives only: reported when used outside a factory.
    eaCParam();
    ~eaCParam() override;
    eaCParam(const eaCParam&) = delete;
    eaCParam& operator=(const eaCParam&) = delete;

    void setIdent(unsigned int value) { key = value; }
    unsigned int getIdent() const { return key; }
    void setName(const char* text);
    const char* getName() const { return name; }
    // Takes the text itself, which must come from the C run-time allocator (malloc).
    void setDefault(char* text);
    const char* getDefault() const { return defaultValue; }
    void setFlags(unsigned int value) { flags = value; }
    unsigned int getFlags() const { return flags; }
    void setArbitrary() { arbitrary = true; }
    bool isArbitrary() const { return arbitrary; }

    // Each builds an entry and appends it; false (nothing kept, reported) when the type holds
    // 255 entries already, or for a range whose step is not positive.
    bool addStringEntry(const char* text, unsigned int flags);
    bool addRangeEntry(int32_t first, int32_t last, int32_t step, int32_t lowest, int32_t highest,
                       const char* prefix, const char* suffix, unsigned int flags);
    bool addUserlistEntry(unsigned int listIdent, eaCPlotwright* front, unsigned int flags);
    // Deletes every entry and ends the enumeration.
    void clearEntries();
    unsigned int getNumEntries() { return entries.getNumItems(); }
    eaCParamEntry* getEntry(unsigned int index) { return entries.getItem(index); }

    // The values of the entries in order: the first, then the next until null.
    char* getFirstEntry();
    char* getNextEntry();
    // The accepted form of the text: the text itself for an arbitrary type, else the first
    // entry's answer; null when nothing accepts it.
    char* validateString(char* text);

    // key, name, default, flags, arbitrary, entry index and the current entry (a reference);
    // the entries themselves are not part of the record.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

  private:
    bool addEntry(eaCParamEntry* entry);
    // The first value of the entries from index i on; its entry becomes the current one.
    char* firstValueFrom(uint32_t i);

    uint32_t key;
    char* name;
    char* defaultValue;
    uint32_t flags;
    bool arbitrary;
    uint32_t entryIndex;
    eaCParamEntry* currentEntry;
    eaCList<eaCParamEntry> entries;
    // The current entry an archive made: it is no member of the entries, and this type owns it.
    eaCParamEntry* readEntry;
};
