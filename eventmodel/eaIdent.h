// eaCIdent: a four-character identifier of the event model ("ALWY", "WINS") held as one 32-bit
// code, the first character in the lowest byte, so that identifiers compare as integers and
// still print as text.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class eaCIdent : public poCPersistence {
  public:
    // The code unchanged.
    explicit eaCIdent(unsigned int code);
    // The first four characters of the text; a text of another length is reported (a shorter
    // one leaves the missing characters zero). Null is the empty text.
    explicit eaCIdent(const char* text);
    eaCIdent(const eaCIdent& other);
    // For archives only: reported when used outside a factory.
    eaCIdent();
    eaCIdent& operator=(const eaCIdent& other);
    ~eaCIdent() override = default;

    unsigned int getIdent() const;
    // The four characters and a terminating zero, inside the object.
    char* getIdentString() { return text_; }
    const char* getIdentString() const { return text_; }

    // The record is the code alone, as one uint32.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

  private:
    void setCode(uint32_t code);

    // The code's four bytes in memory order, then the terminator.
    char text_[5];
};

bool operator==(const eaCIdent& a, const eaCIdent& b);
