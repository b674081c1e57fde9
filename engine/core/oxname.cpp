// oxCName: lower-cased short names with numeric suffix and 12-bit hash.
#include "oxname.h"

#include <cstdio>
#include <cstring>

oxCName::oxCName() { setString(nullptr); }

oxCName::oxCName(const char* text) { setString(text); }

oxCName::oxCName(const oxCName& other) { setString(other.text_); }

oxCName& oxCName::operator=(const oxCName& other) {
    if (this != &other)
        setString(other.text_);
    return *this;
}

oxCName::~oxCName() = default;

uint32_t oxCName::hashOf(const char* text) {
    int32_t h = 0;
    for (const char* p = text; *p; ++p) {
        const int32_t c = static_cast<signed char>(*p);
        // Left rotation of the 12-bit value by one place, then the character added.
        h = (2 * (h & 0xFFF) + ((h >> 11) & 1) + c) & 0xFFF;
    }
    return uint32_t(h);
}

void oxCName::setString(const char* text) {
    std::memset(text_, 0, sizeof text_);
    suffix_ = -1;
    suffixValue_ = 0;
    if (text) {
        for (int i = 0; i < kMaxLength && text[i]; ++i) {
            const char c = text[i];
            text_[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        }
        const int len = getLength();
        int start = len;
        while (start > 0 && text_[start - 1] >= '0' && text_[start - 1] <= '9')
            --start;
        while (start < len && text_[start] == '0')
            ++start;
        if (start < len) {
            suffix_ = start;
            // Up to 31 digits: a value beyond int32 saturates (and can then not be raised).
            int64_t v = 0;
            for (int i = start; i < len && v <= INT32_MAX; ++i)
                v = v * 10 + (text_[i] - '0');
            suffixValue_ = v > INT32_MAX ? INT32_MAX : int32_t(v);
        }
    }
    updateHashValue();
}

int oxCName::getLength() const { return int(strnlen(text_, sizeof text_)); }

void oxCName::updateHashValue() { hash_ = hashOf(text_); }

bool oxCName::incVersion() {
    if (suffix_ < 0) {
        const int len = getLength();
        if (len >= kMaxLength)
            return false;
        text_[len] = '1';
        text_[len + 1] = 0;
        suffix_ = len;
        suffixValue_ = 1;
        updateHashValue();
        return true;
    }
    if (suffixValue_ == INT32_MAX)
        return false;
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%d", int(suffixValue_ + 1));
    if (n <= 0 || suffix_ + n > kMaxLength)
        return false;
    std::memset(text_ + suffix_, 0, sizeof text_ - size_t(suffix_));
    std::memcpy(text_ + suffix_, digits, size_t(n));
    ++suffixValue_;
    updateHashValue();
    return true;
}

bool oxCName::operator==(const oxCName& other) const {
    return hash_ == other.hash_ && std::strcmp(text_, other.text_) == 0;
}

int oxCName::baseLength() const { return suffix_ < 0 ? getLength() : suffix_; }

bool oxCName::hasSameBase(const oxCName& other) const {
    const int a = baseLength();
    return a >= 1 && a == other.baseLength() && std::memcmp(text_, other.text_, size_t(a)) == 0;
}
