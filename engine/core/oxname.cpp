// oxCName: lower-cased short names with numeric suffix and 12-bit hash.
#include "oxname.h"

#include <cstdio>
#include <cstring>

// Goes through setString with null, which zeroes the text and leaves no suffix and the hash of an
// empty text.
oxCName::oxCName() {
    setString(nullptr);
}

oxCName::oxCName(const char* source) {
    setString(source);
}

// The text is parsed again instead of copying the fields, so suffix, value and hash always follow
// from it.
oxCName::oxCName(const oxCName& other) {
    setString(other.text);
}

oxCName& oxCName::operator=(const oxCName& other) {
    // setString clears the text before it reads its source, so assigning a name to itself would
    // read an emptied buffer.
    if (this != &other)
        setString(other.text);
    return *this;
}

oxCName::~oxCName() = default;

uint32_t oxCName::hashOf(const char* text) {
    int32_t h = 0;
    for (const char* p = text; *p; ++p) {
        // A byte above 127 counts as a negative number; the mask brings the result back to 12
        // bits. "ab" gives 97, then 2 * 97 + 0 + 98 = 292.
        const int32_t c = static_cast<signed char>(*p);
        // Left rotation of the 12-bit value by one place, then the character added.
        h = (2 * (h & 0xFFF) + ((h >> 11) & 1) + c) & 0xFFF;
    }
    return uint32_t(h);
}

void oxCName::setString(const char* source) {
    // At most 31 of the 32 bytes are filled below, so the text stays zero-terminated.
    std::memset(text, 0, sizeof text);
    suffix = -1;
    suffix_value = 0;
    if (source) {
        for (int i = 0; i < kMaxLength && source[i]; ++i) {
            const char c = source[i];
            text[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        }
        const int len = getLength();
        // start goes back over the trailing digits, then forward over their leading zeros, which
        // stay in the base. "tank007" has suffix index 6, value 7 and base "tank00"; "tank0" has
        // no suffix and is raised to "tank01".
        int start = len;
        while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9')
            --start;
        while (start < len && text[start] == '0')
            ++start;
        if (start < len) {
            suffix = start;
            // Up to 31 digits: a value beyond int32 saturates (and can then not be raised).
            int64_t v = 0;
            for (int i = start; i < len && v <= INT32_MAX; ++i)
                v = v * 10 + (text[i] - '0');
            suffix_value = v > INT32_MAX ? INT32_MAX : int32_t(v);
        }
    }
    updateHashValue();
}

int oxCName::getLength() const {
    return int(strnlen(text, sizeof text));
}

void oxCName::updateHashValue() {
    hash = hashOf(text);
}

bool oxCName::incVersion() {
    if (suffix < 0) {
        const int len = getLength();
        if (len >= kMaxLength)
            return false;
        text[len] = '1';
        text[len + 1] = 0;
        suffix = len;
        suffix_value = 1;
        updateHashValue();
        return true;
    }
    if (suffix_value == INT32_MAX)
        return false;
    return setVersion(suffix_value + 1);
}

bool oxCName::setVersion(int32_t value) {
    if (value < 1)
        return false;
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%d", int(value));
    // The fit is checked before the text is touched, so a refusal leaves the name whole.
    const int at = getBaseLength();
    if (n <= 0 || at + n > kMaxLength)
        return false;
    // Clears the old digits first: a shorter number, as from tank99 to tank5, would otherwise
    // leave a digit behind.
    std::memset(text + at, 0, sizeof text - size_t(at));
    std::memcpy(text + at, digits, size_t(n));
    suffix = at;
    suffix_value = value;
    updateHashValue();
    return true;
}

bool oxCName::operator==(const oxCName& other) const {
    // Different texts can share a 12-bit hash, so equal hashes still need the text comparison.
    return hash == other.hash && std::strcmp(text, other.text) == 0;
}

int oxCName::getBaseLength() const {
    return suffix < 0 ? getLength() : suffix;
}

bool oxCName::hasSameBase(const oxCName& other) const {
    const int a = getBaseLength();
    // A name of digits alone, such as "12", has a base of length 0 and matches no other name, nor
    // itself.
    return a >= 1 && a == other.getBaseLength() && std::memcmp(text, other.text, size_t(a)) == 0;
}
