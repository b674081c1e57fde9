// rescrc: one quantity a player holds (above all its credits) with a ceiling, an optional cap, a
// peak and running totals of what came in and what went out. rscEnergy and rescrcDump are kinds
// of it that only saved games make.
#pragma once

#include "poPersistence.h"

class rescrc : public poCPersistence {
  public:
    rescrc() = default;
    rescrc(float amount, float max) : amount(amount), max(max) {}

    // Pays cost: false, changing nothing, when the account cannot cover it or the cost is not a
    // finite number; an infinite account pays anything and stays as it is.
    bool spend(float cost);
    // Moves up to quantity from source into this account, no more than the source holds nor
    // than fits below the ceiling; the quantity moved (0 for a quantity that is not finite).
    float transfer(float quantity, rescrc& source);
    // Adds change (negative: takes it off) under the account's limits, counting the change as
    // gained or spent.
    void add(float change);

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    float amount = 0.0f;
    float max = 0.0f;
    // A second ceiling; 0 means none.
    float cap = 0.0f;
    bool infinite = false;
    // The highest amount reached after a change (taken before the floor and the cap).
    float peak = 0.0f;
    float gained = 0.0f;
    float spent = 0.0f;

  protected:
    // The limits, the peak and the totals, after amount has been given its new raw value.
    void settle(float old);
};

class rscEnergy : public rescrc {
  public:
    void serialize(poCArchive& archive, bool loading) override;
};

class rescrcDump : public rescrc {
  public:
    void serialize(poCArchive& archive, bool loading) override;
};
