// eaCond: the comparison objects that counting conditions compare a measured value with a
// number of the script through: one class per comparison word ("exactly", "more than", "fewer
// than", "not", "fewer than or exactly", "more than or exactly"), on signed 32-bit values. The
// comparison table: at most 256 of them per game, owned by the event-system host
// (mission/eventaction.h), which deletes them when it goes.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class eaCond : public poCPersistence {
  public:
    // No fields: the record is empty.
    void serialize(poCArchive&, bool) override {}
    short version() const override { return 0; }
    // Whether the measured value relates to the reference as the word says.
    virtual bool compare(int32_t value, int32_t reference) = 0;
};

class eaCondEq : public eaCond {
  public:
    bool compare(int32_t value, int32_t reference) override { return value == reference; }
};
class eaCondGt : public eaCond {
  public:
    bool compare(int32_t value, int32_t reference) override { return value > reference; }
};
class eaCondLt : public eaCond {
  public:
    bool compare(int32_t value, int32_t reference) override { return value < reference; }
};
class eaCondNotEq : public eaCond {
  public:
    bool compare(int32_t value, int32_t reference) override { return value != reference; }
};
class eaCondLtEq : public eaCond {
  public:
    bool compare(int32_t value, int32_t reference) override { return value <= reference; }
};
class eaCondGtEq : public eaCond {
  public:
    bool compare(int32_t value, int32_t reference) override { return value >= reference; }
};

// The table's size.
inline constexpr int32_t kMaxComparisons = 256;

// Files the object and returns it; with the table full it deletes the object and returns null.
eaCond* registerComparison(eaCond* comparison);
int32_t getComparisonCount();
// The object at an index; null outside.
eaCond* getComparison(int32_t index);
// Deletes the objects from the last to the first, the count falling to 0.
void deleteComparisons();
// Takes over read objects in their order, deleting what the table held (at most 256, checked
// by the caller).
void replaceComparisons(eaCond* const* objects, int32_t count);
