// dCString and dCHashedString; the factory of dCString, which archives make again by name.
#include "dString.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include <cstring>

namespace {
// Keeps owned copies of text and lets archives make a dCString by name. The constructors and
// assignments of dCString go through assign, which leaves text_ pointing to a terminated buffer of
// its own, so the other methods need no null check on it. dCHashedString works out its hash once,
// when made, and equality compares the texts only when the hashes agree.
poNDynCreate::factory<dCString> g_dCStringFactory("dCString");
} // namespace

dCString::dCString() : text_(nullptr) {
    assign("");
}

dCString::dCString(const char* text) : text_(nullptr) {
    assign(text);
}

dCString::dCString(const dCString& other) : poCPersistence(other), text_(nullptr) {
    assign(other.text_);
}

dCString& dCString::operator=(const dCString& other) {
    if (this != &other)
        assign(other.text_);
    return *this;
}

dCString& dCString::operator=(const char* text) {
    assign(text);
    return *this;
}

dCString::~dCString() {
    delete[] text_;
}

void dCString::assign(const char* text) {
    if (!text)
        text = "";
    const size_t n = std::strlen(text);
    // The new copy is complete before the old buffer goes, so the text may point into this very
    // string, and a failed allocation leaves the old text in place.
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    delete[] text_;
    text_ = copy;
}

uint32_t dCString::getLength() const {
    return uint32_t(std::strlen(text_));
}

void dCString::serialize(poCArchive& archive, bool loading) {
    if (!loading) {
        archive.serialize(text_, false);
        return;
    }
    char* read = nullptr;
    archive.serialize(read, true);
    // A failed read and a stored null both leave a null pointer, which becomes the empty text
    // here.
    assign(read);
    delete[] read;
}

bool operator==(const dCString& a, const dCString& b) {
    return std::strcmp(a.get(), b.get()) == 0;
}

bool operator==(const dCString& a, const char* b) {
    return std::strcmp(a.get(), b ? b : "") == 0;
}

dCHashedString::dCHashedString(const char* text) : text_(text), hash_(hashOf(text)) {}

dCHashedString::dCHashedString(const dCString& text) : text_(text), hash_(hashOf(text.get())) {}

uint32_t dCHashedString::hashOf(const char* text) {
    uint32_t h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p)
        h = (h ^ *p) * 16777619u;
    return h;
}

bool operator==(const dCHashedString& a, const dCHashedString& b) {
    return a.getHash() == b.getHash() && std::strcmp(a.get(), b.get()) == 0;
}
