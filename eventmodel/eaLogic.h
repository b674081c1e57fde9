// eaCLogic: one use of an owner, condition or action template with the value texts that fill
// the parameter slots of the template's grammar, one slot per parameter token in text order.
// A new instance holds each slot's parameter type's default value; the game reads the
// template's identifier through getLogicType and the values in slot order.
#pragma once

#include "dString.h"
#include "eaArray.h"

#include <cstdint>

class eaCLogicTemplate;

class eaCLogic : public poCPersistence {
  public:
    // One slot per parameter token of the template's grammar, each holding the default of its
    // parameter type (an empty text when the type is not declared).
    explicit eaCLogic(eaCLogicTemplate* type);
    // For archives only: reported when used outside a factory.
    eaCLogic();
    ~eaCLogic() override = default;
    eaCLogic(const eaCLogic&) = delete;
    eaCLogic& operator=(const eaCLogic&) = delete;

    // Takes the value, deleting what the slot held; false (the value deleted, reported) for a
    // slot the grammar does not have.
    virtual bool set(dCString* value, unsigned int index);
    virtual void remove(unsigned int index);
    virtual void clear();
    // Null for an empty slot.
    virtual dCString* getValue(unsigned int index);
    // The number of slots that hold a value.
    virtual unsigned int getNumValues();
    // The values of the occupied slots in slot order: the first, then the next until null.
    virtual dCString* getFirstValue();
    virtual dCString* getNextValue();

    eaCLogicTemplate* getLogicType() const { return logicType; }
    // The number of slots.
    unsigned int getNumSlots() const { return values.getCapacity(); }

    // The logic type (a reference), then the value array.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

  protected:
    // The default construction without the report, which the most derived class makes.
    struct Quiet {};
    explicit eaCLogic(Quiet);

  private:
    eaCLogicTemplate* logicType;
    eaCArray<dCString> values;
};
