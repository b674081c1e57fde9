// eaCIdent and its factory.
#include "eaIdent.h"

#include "eaLibrary.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <cstring>

namespace {
// Archive records name the class by this string, so a changed text would no longer match records
// already written.
poNDynCreate::factory<eaCIdent> g_identFactory("eaCIdent");

// Where the report of a text of the wrong length is placed.
constexpr int kLengthReportLine = 26;
} // namespace

eaCIdent::eaCIdent(unsigned int code) {
    setCode(code);
}

eaCIdent::eaCIdent(const char* text) {
    if (!text)
        text = "";
    const size_t n = std::strlen(text);
    // A wrong length does not stop the construction: "AB" gives the bytes 41 42 00 00, and "ALWYS"
    // keeps "ALWY".
    if (n != 4) {
        eaErr.setData(kEaErrorLevel, "eaIdent", kLengthReportLine);
        eCError::handle("Creating ident failed: string \"%s\" not of length %d.", text, 4);
    }
    // Clearing all five bytes first supplies both the padding of a short text and the terminator,
    // which the copy of at most four bytes never reaches.
    std::memset(text_, 0, sizeof text_);
    std::memcpy(text_, text, n < 4 ? n : 4);
}

eaCIdent::eaCIdent(const eaCIdent& other) : poCPersistence(other) {
    setCode(other.getIdent());
}

eaCIdent::eaCIdent() {
    setCode(0);
    eaErr.ignoreIf(!dyn, "Default constructor only for use by serialization");
}

eaCIdent& eaCIdent::operator=(const eaCIdent& other) {
    if (this != &other)
        setCode(other.getIdent());
    return *this;
}

void eaCIdent::setCode(uint32_t code) {
    // The lowest byte comes first: 0x59574C41 gives 41 4C 57 59, the text "ALWY".
    for (int i = 0; i < 4; ++i)
        text_[i] = char((code >> (8 * i)) & 0xFF);
    text_[4] = 0;
}

unsigned int eaCIdent::getIdent() const {
    uint32_t code = 0;
    // Without the cast to unsigned char, a byte such as E9 would be sign-extended where char is
    // signed and set all the higher bits of the code.
    for (int i = 0; i < 4; ++i)
        code |= uint32_t(static_cast<unsigned char>(text_[i])) << (8 * i);
    return code;
}

void eaCIdent::serialize(poCArchive& archive, bool loading) {
    uint32_t code = getIdent();
    archive.serialize(code, loading);
    if (loading)
        setCode(code);
}

bool operator==(const eaCIdent& a, const eaCIdent& b) {
    return a.getIdent() == b.getIdent();
}
