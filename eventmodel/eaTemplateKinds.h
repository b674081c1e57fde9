// The three kinds of logic template, owner (which players an event belongs to), condition and
// action, and a list for each kind. A kind adds nothing to eaCLogicTemplate: its class tells
// which list a template belongs to and which instance class is made from it.
#pragma once

#include "eaLogicTemplate.h"

class eaCOwnerTemplate : public eaCLogicTemplate {
  public:
    eaCOwnerTemplate(const eaCIdent& ident, const char* name, eaCGrammar* grammar,
                     unsigned int flags)
        : eaCLogicTemplate(ident, name, grammar, flags) {}
    // For archives only: reported when used outside a factory.
    eaCOwnerTemplate();
    void serialize(poCArchive& archive, bool loading) override;
};

class eaCConditionTemplate : public eaCLogicTemplate {
  public:
    eaCConditionTemplate(const eaCIdent& ident, const char* name, eaCGrammar* grammar,
                         unsigned int flags)
        : eaCLogicTemplate(ident, name, grammar, flags) {}
    eaCConditionTemplate();
    void serialize(poCArchive& archive, bool loading) override;
};

class eaCActionTemplate : public eaCLogicTemplate {
  public:
    eaCActionTemplate(const eaCIdent& ident, const char* name, eaCGrammar* grammar,
                      unsigned int flags)
        : eaCLogicTemplate(ident, name, grammar, flags) {}
    eaCActionTemplate();
    void serialize(poCArchive& archive, bool loading) override;
};

// The lists: 256 slots (255 templates), owning, realloc.
class eaCOwnerTemplateList : public eaCLogicTemplateList {
  public:
    eaCOwnerTemplateList() : eaCLogicTemplateList(256, true, eaRealloc) {}
    void serialize(poCArchive& archive, bool loading) override;
};

class eaCConditionTemplateList : public eaCLogicTemplateList {
  public:
    eaCConditionTemplateList() : eaCLogicTemplateList(256, true, eaRealloc) {}
    void serialize(poCArchive& archive, bool loading) override;
};

class eaCActionTemplateList : public eaCLogicTemplateList {
  public:
    eaCActionTemplateList() : eaCLogicTemplateList(256, true, eaRealloc) {}
    void serialize(poCArchive& archive, bool loading) override;
};
