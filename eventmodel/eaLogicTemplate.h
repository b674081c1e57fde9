// eaCLogicTemplate: one kind of owner, condition or action declared in the grammar file: its
// four-character identifier, display name, grammar text with parameter slots (owned) and
// flags; the base of the three kinds. eaCLogicTemplateList: the wrapped list of templates
// that the three kinds' lists share, searched by identifier.
#pragma once

#include "eaGrammar.h"
#include "eaIdent.h"
#include "eaWrappedList.h"

#include <cstdint>

class eaCLogicTemplate : public poCPersistence {
  public:
    // Copies the identifier and the name; takes the grammar.
    eaCLogicTemplate(const eaCIdent& ident, const char* name, eaCGrammar* grammar,
                     unsigned int flags);
    // For archives only: reported when used outside a factory.
    eaCLogicTemplate();
    ~eaCLogicTemplate() override;
    eaCLogicTemplate(const eaCLogicTemplate&) = delete;
    eaCLogicTemplate& operator=(const eaCLogicTemplate&) = delete;

    void setIdent(const eaCIdent& value) { ident = value; }
    eaCIdent& getIdent() { return ident; }
    void setName(const char* text);
    const char* getName() const { return name; }
    // The template owns the new grammar; the old one is not deleted (the caller keeps it).
    void setGrammar(eaCGrammar* value) { grammar = value; }
    eaCGrammar* getGrammar() const { return grammar; }
    void setFlags(unsigned int value) { flags = value; }
    unsigned int getFlags() const { return flags; }

    // ident (embedded), name, grammar (a reference, owned), flags.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

  protected:
    // The report of a default constructor used outside a factory, made by the most derived
    // class alone.
    struct Quiet {};
    explicit eaCLogicTemplate(Quiet);

  private:
    eaCIdent ident;
    char* name;
    eaCGrammar* grammar;
    uint32_t flags;
};

class eaCLogicTemplateList : public eaCWrappedList<eaCLogicTemplate> {
  public:
    explicit eaCLogicTemplateList(unsigned int slots = 256, bool owns = true,
                                  eaAllocator alloc = eaRealloc)
        : eaCWrappedList<eaCLogicTemplate>(slots, owns, alloc) {}

    // The first template in list order whose identifier's code equals that of ident; null when
    // none has it. Walks with the list's own cursor.
    virtual eaCLogicTemplate* searchByIdent(const eaCIdent& ident);
};
