// eaCData: the values the grammar parser read for one rule line (identifier, string, integer
// and so on), in order, for the rule to take out one by one in the order of its format.
// Reading past the last value is reported and yields zero (null for a string).
#pragma once

#include "eaArray.h"

#include <cstdint>

class eaCData {
  public:
    enum KIND : uint32_t {
        KIND_NONE = 0,    // no value left (peekKind)
        KIND_MARKER = 1,  // addMarker / skipValue
        KIND_WORD = 2,    // unsigned 32-bit word
        KIND_STRING = 3,  // a string the record does not own
        KIND_INTEGER = 4, // signed 32-bit integer
        KIND_IDENT = 5,   // identifier code, first character in the lowest byte
        KIND_FLOAT = 6,
        KIND_FLAG = 7
    };

    // One value; released by the array that holds it.
    struct DATA {
        uint32_t kind;
        union {
            uint32_t word;
            int32_t integer;
            float real;
            bool flag;
            char* string;
        } value;
    };

    static constexpr unsigned int kCapacity = 256;

    eaCData();
    ~eaCData() = default;
    eaCData(const eaCData&) = delete;
    eaCData& operator=(const eaCData&) = delete;

    // Each appends one value; past the capacity the value is refused (and reported).
    bool addMarker();
    bool addWord(unsigned int word);
    bool addString(char* text);
    bool addInteger(int value);
    bool addIdent(unsigned int code);
    bool addFloat(float value);
    bool addFlag(bool flag);

    void rewind() { readPosition_ = 0; }
    // The kind of the next value, KIND_NONE when none is left; takes nothing.
    unsigned int peekKind();
    // Reports when no value is left; true when one is.
    bool checkRemaining();
    unsigned int getNumValues() { return values_.getNumItems(); }

    // Each checks, takes the next value as its type and moves on; the stored kind is not
    // compared, except that getString gives null for a value that is no string.
    void skipValue();
    unsigned int getWord();
    char* getString();
    int getInteger();
    unsigned int getIdent();
    float getFloat();
    bool getFlag();

  private:
    bool add(const DATA& value);
    const DATA* take();

    uint32_t readPosition_ = 0;
    eaCArray<DATA> values_;
};
