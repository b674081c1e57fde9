// Strings of the base library: dCString, an owned, persistent character string, and
// dCHashedString, a string that keeps a hash of its text so that equality tests of names in
// long lists mostly compare one number.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class dCString : public poCPersistence {
  public:
    // Empty text.
    dCString();
    // A copy of the text; null is the empty text.
    dCString(const char* text);
    dCString(const dCString& other);
    dCString& operator=(const dCString& other);
    dCString& operator=(const char* text);
    ~dCString() override;

    // The text, never null; it belongs to the string.
    char* get() const { return text_; }
    uint32_t getLength() const;

    void serialize(poCArchive& archive, bool loading) override;

  private:
    void assign(const char* text);

    char* text_;
};

bool operator==(const dCString& a, const dCString& b);
bool operator==(const dCString& a, const char* b);

class dCHashedString {
  public:
    dCHashedString(const char* text);
    dCHashedString(const dCString& text);

    const char* get() const { return text_.get(); }
    uint32_t getHash() const { return hash_; }

    // The 32-bit FNV-1a hash of a text (null: that of the empty text).
    static uint32_t hashOf(const char* text);

  private:
    dCString text_;
    uint32_t hash_;
};

bool operator==(const dCHashedString& a, const dCHashedString& b);
