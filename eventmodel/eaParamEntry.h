// Entries of a parameter type: each is one source of the value texts the type offers and
// accepts. A string entry is one fixed text; a range entry a stepped range of numbers with an
// optional prefix and suffix; a user-list entry a list of texts the host supplies on demand
// through the front object. Each enumerates its values and validates a text, answering with
// the value in its own spelling.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class eaCPlotwright;

enum PARAM_ENTRY_TYPE : uint32_t {
    PARAM_ENTRY_STRING = 0,
    PARAM_ENTRY_RANGE = 1,
    PARAM_ENTRY_USERLIST = 2
};

class eaCParamEntry : public poCPersistence {
  public:
    eaCParamEntry(PARAM_ENTRY_TYPE entryType, unsigned int entryFlags);
    // For archives only: reported when used outside a factory.
    eaCParamEntry();
    ~eaCParamEntry() override = default;
    eaCParamEntry(const eaCParamEntry&) = delete;
    eaCParamEntry& operator=(const eaCParamEntry&) = delete;

    virtual unsigned int getNumValues() = 0;
    // The first value offered, null when there is none; starts the entry's one enumeration.
    virtual char* getFirstValue() = 0;
    // The next value, null once they are exhausted.
    virtual char* getNextValue() = 0;
    // The accepted form of the text, spelt as the entry spells it; null when not accepted.
    virtual char* validate(const char* text) = 0;

    PARAM_ENTRY_TYPE getType() const { return type; }
    void setFlags(unsigned int value) { flags = value; }
    unsigned int getFlags() const { return flags; }

    // The base part of every entry's record: the type as 4 raw bytes, then the flags. Reading
    // an entry of another type fails the archive.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

  protected:
    PARAM_ENTRY_TYPE type;
    uint32_t flags;
};

class eaCParamStringEntry : public eaCParamEntry {
  public:
    eaCParamStringEntry(const char* text, unsigned int flags);
    eaCParamStringEntry();
    ~eaCParamStringEntry() override;

    const char* getText() const { return text; }

    unsigned int getNumValues() override { return 1; }
    char* getFirstValue() override { return text; }
    char* getNextValue() override { return nullptr; }
    // The entry's text when the given one equals it without regard to the case of ASCII
    // letters.
    char* validate(const char* given) override;

    void serialize(poCArchive& archive, bool loading) override;

  private:
    char* text;
};

class eaCParamRangeEntry : public eaCParamEntry {
  public:
    // The longest value text: one buffer of this many characters and a terminator serves all
    // range entries, so a returned text lasts until the next range entry call.
    static constexpr int kMaxText = 40;

    // Prefix and suffix may be null (none). The step must be positive (the parameter type
    // refuses to build another).
    eaCParamRangeEntry(int32_t first, int32_t last, int32_t step, int32_t lowest, int32_t highest,
                       const char* prefix, const char* suffix, unsigned int flags);
    eaCParamRangeEntry();
    ~eaCParamRangeEntry() override;

    // first, first + step, ... up to last; first alone when last lies below it.
    unsigned int getNumValues() override;
    char* getFirstValue() override;
    char* getNextValue() override;
    // Any whole number from lowest to highest, the prefix and suffix optional (a present one
    // must stand at the start or end), comes back with the entry's prefix and suffix. Texts
    // over 40 characters are reported and judged on their first 40.
    char* validate(const char* given) override;

    void serialize(poCArchive& archive, bool loading) override;

    static char* getSharedBuffer() { return buffer; }

  private:
    // prefix, the value, suffix into the shared buffer; cut (and reported) past 40 characters.
    char* compose(long value);

    int32_t first;
    int32_t last;
    int32_t step;
    int32_t lowest;
    int32_t highest;
    char* prefix;
    char* suffix;
    char* prefixUpper;
    char* suffixUpper;
    int32_t current;

    static char buffer[kMaxText + 1];
};

class eaCParamUserlistEntry : public eaCParamEntry {
  public:
    // The values come from the front object's host through the list identifier.
    eaCParamUserlistEntry(unsigned int listIdent, eaCPlotwright* front, unsigned int flags);
    eaCParamUserlistEntry();
    ~eaCParamUserlistEntry() override = default;

    unsigned int getListIdent() const { return listIdent; }

    unsigned int getNumValues() override;
    char* getFirstValue() override;
    char* getNextValue() override;
    // The first item equal to the text without regard to the case of ASCII letters, as the
    // host spelt it.
    char* validate(const char* given) override;

    void serialize(poCArchive& archive, bool loading) override;

  private:
    char* itemAt(uint32_t i);

    uint32_t listIdent;
    eaCPlotwright* front;
    uint32_t index;
};
