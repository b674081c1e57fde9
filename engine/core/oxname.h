// oxCName: the name of every named engine object: lower-case text of at most 31 characters,
// its trailing decimal number (raised to make clashing names unique) and a 12-bit hash that
// comparisons check before the text.
#pragma once

#include <cstdint>

class oxCName {
  public:
    static constexpr int kMaxLength = 31;

    oxCName();
    oxCName(const char* text);
    oxCName(const oxCName& other);
    oxCName& operator=(const oxCName& other);
    virtual ~oxCName();

    void setString(const char* text);
    const char* getString() const { return text; }
    int getLength() const;
    bool isEmpty() const { return text[0] == 0; }
    uint32_t getHashValue() const { return hash; }

    // Raises the numeric suffix by one (tank9 -> tank10, tank -> tank1). A raised suffix that
    // would not fit in 31 characters leaves the name unchanged and returns false.
    bool incVersion();
    void updateHashValue();

    // The name with its suffix set to value (at least 1): tank9 -> tank12, tank -> tank12. A
    // suffix that would not fit in 31 characters leaves the name unchanged and returns false.
    bool setVersion(int32_t value);

    // True when the suffix exists; its value.
    bool hasSuffix() const { return suffix >= 0; }
    int32_t getSuffixValue() const { return suffix_value; }
    // The length of the text before the suffix (the whole text without one).
    int getBaseLength() const;

    // Equal when hashes and texts are equal (hash first).
    bool operator==(const oxCName& other) const;
    bool operator!=(const oxCName& other) const { return !(*this == other); }

    // True when both names have the same non-empty text before their numeric suffixes.
    bool hasSameBase(const oxCName& other) const;

    // The 12-bit hash of a text as names compute it.
    static uint32_t hashOf(const char* text);

  private:
    char text[32];
    int32_t suffix = -1; // index of the suffix's first digit in text, -1 when none
    int32_t suffix_value = 0;
    uint32_t hash = 0;
};
