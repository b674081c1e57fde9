// oxCNameTable: hashed table of names.
#include "oxnametable.h"

#include <cstring>
#include <new>

oxCNameTable::~oxCNameTable() {
    clear();
}

int oxCNameTable::bucketOf(const char* text, size_t length) {
    int h = 0;
    for (size_t i = 0; i < length; ++i) {
        const int c = static_cast<signed char>(text[i]);
        h = (h * 64 + c - 32) % kBuckets;
        if (h < 0)
            h += kBuckets;
    }
    return h;
}

int oxCNameTable::add(const char* text) {
    if (!text)
        return -1;
    oxScriptSymbol* s = new (std::nothrow) oxScriptSymbol;
    if (!s)
        return -1;
    const size_t n = strnlen(text, oxScriptSymbol::kMaxText);
    std::memcpy(s->text, text, n);
    s->text[n] = 0;
    s->id = uint32_t(ordered.count);
    if (ordered.add(s) < 0) {
        delete s;
        return -1;
    }
    if (buckets[bucketOf(s->text, n)].add(s) < 0) {
        ordered.removeAt(ordered.count - 1);
        delete s;
        return -1;
    }
    return int(s->id);
}

int oxCNameTable::find(const char* text, size_t length) const {
    if (!text || length > size_t(oxScriptSymbol::kMaxText))
        return -1;
    const oxCList<oxScriptSymbol*>& b = buckets[bucketOf(text, length)];
    for (int i = 0; i < b.count; ++i) {
        const oxScriptSymbol* s = b[i];
        if (std::memcmp(s->text, text, length) == 0 && s->text[length] == 0)
            return int(s->id);
    }
    return -1;
}

int oxCNameTable::find(const char* text) const {
    return text ? find(text, std::strlen(text)) : -1;
}

void oxCNameTable::remove(const char* text) {
    if (!text)
        return;
    const size_t n = std::strlen(text);
    if (n > size_t(oxScriptSymbol::kMaxText))
        return;
    oxCList<oxScriptSymbol*>& b = buckets[bucketOf(text, n)];
    for (int i = 0; i < b.count; ++i) {
        oxScriptSymbol* s = b[i];
        if (std::strcmp(s->text, text) == 0) {
            b.removeAt(i);
            ordered.removeAt(ordered.find(s));
            delete s;
            return;
        }
    }
}

void oxCNameTable::clear() {
    for (int i = 0; i < ordered.count; ++i)
        delete ordered[i];
    ordered.count = 0;
    for (oxCList<oxScriptSymbol*>& b : buckets)
        b.count = 0;
}

const oxScriptSymbol* oxCNameTable::entryAt(int index) const {
    return (index >= 0 && index < ordered.count) ? ordered[index] : nullptr;
}
