// The instances of an event: eaCOwner (a player the event belongs to), eaCCondition (when it
// fires) and eaCAction (what it does), each made from a template of its kind. They add nothing
// to eaCLogic: the class tells the kind.
#pragma once

#include "eaLogic.h"

class eaCOwnerTemplate;
class eaCConditionTemplate;
class eaCActionTemplate;

class eaCOwner : public eaCLogic {
  public:
    explicit eaCOwner(eaCOwnerTemplate* type);
    // For archives only: reported when used outside a factory.
    eaCOwner();
    void serialize(poCArchive& archive, bool loading) override;
};

class eaCCondition : public eaCLogic {
  public:
    explicit eaCCondition(eaCConditionTemplate* type);
    eaCCondition();
    void serialize(poCArchive& archive, bool loading) override;
};

class eaCAction : public eaCLogic {
  public:
    explicit eaCAction(eaCActionTemplate* type);
    eaCAction();
    void serialize(poCArchive& archive, bool loading) override;
};
