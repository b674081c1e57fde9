// eaCEventTemplate: an event type declared in the grammar file, with its four-character
// identifier, name and flags (stored, never interpreted); eaCEventTemplateList, the front
// object's list of them, which readers walk to find a type by identifier.
#pragma once

#include "eaIdent.h"
#include "eaWrappedList.h"

#include <cstdint>

class eaCEventTemplate : public poCPersistence {
  public:
    // Copies the identifier and the name.
    eaCEventTemplate(const eaCIdent& ident, const char* name, unsigned int flags);
    // For archives only: reported when used outside a factory.
    eaCEventTemplate();
    ~eaCEventTemplate() override;
    eaCEventTemplate(const eaCEventTemplate&) = delete;
    eaCEventTemplate& operator=(const eaCEventTemplate&) = delete;

    void setIdent(const eaCIdent& value) { ident = value; }
    eaCIdent& getIdent() { return ident; }
    void setName(const char* text);
    const char* getName() const { return name; }
    void setFlags(unsigned int value) { flags = value; }
    unsigned int getFlags() const { return flags; }

    // ident (embedded), name, flags.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

  private:
    eaCIdent ident;
    char* name;
    uint32_t flags;
};

class eaCEventTemplateList : public eaCWrappedList<eaCEventTemplate> {
  public:
    explicit eaCEventTemplateList(unsigned int slots = 256, bool owns = true,
                                  eaAllocator alloc = eaRealloc)
        : eaCWrappedList<eaCEventTemplate>(slots, owns, alloc) {}
};
