// Parameter entries: enumeration and validation of string, range and user-list entries, the
// range entries' shared text buffer, and their records.
#include "eaParamEntry.h"

#include "eaLibrary.h"
#include "eaPlotwright.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Offers the value texts of a parameter type and checks given texts against them. getFirstValue
// sets the entry's place, getNextValue moves on from it (current in a range entry, index in a
// user-list entry), and validate answers with the entry's own spelling. Callers get pointers to
// text the entry holds, to the range entries' static buffer or to what the front object returns.
// Each derived serialize runs the archive's base-class step, then the common record, then its own
// fields, in an order that reading and writing share.
poNDynCreate::factory<eaCParamStringEntry> g_stringEntryFactory("eaCParamStringEntry");
poNDynCreate::factory<eaCParamRangeEntry> g_rangeEntryFactory("eaCParamRangeEntry");
poNDynCreate::factory<eaCParamUserlistEntry> g_userlistEntryFactory("eaCParamUserlistEntry");

// A copy with ASCII letters in capitals; null for null.
char* upperCopy(const char* text) {
    char* copy = eaCopyText(text);
    // The range test keeps the result independent of the C locale. validate folds its input the
    // same way, so a change here must be made there too.
    for (char* p = copy; p && *p; ++p)
        if (*p >= 'a' && *p <= 'z')
            *p = char(*p - 'a' + 'A');
    return copy;
}

// Only reports: the caller carries on with a cut text. The message goes through "%s" so that a
// percent sign in it is not read as a format.
void reportOverflow(int line, const char* text) {
    eaErr.setData(kEaErrorLevel, "eaParamEntry", line);
    eCError::handle("%s", text);
}

} // namespace

// ---- the base -------------------------------------------------------------------------------

eaCParamEntry::eaCParamEntry(PARAM_ENTRY_TYPE entryType, unsigned int entryFlags)
    : type(entryType), flags(entryFlags) {}

// The type set here is only a start value; the default constructors of the derived entries run
// this one first and then set their own.
eaCParamEntry::eaCParamEntry() : type(PARAM_ENTRY_STRING), flags(0) {
    eaReportDefaultConstruction();
}

void eaCParamEntry::serialize(poCArchive& archive, bool loading) {
    // The type passes through a copy, so a record of another type cannot change what this object
    // claims to be.
    uint32_t written = type;
    archive.serialize(&written, 4, 1, loading);
    if (loading && written != type)
        archive.fail("parameter entry of type %u where type %u belongs", written, unsigned(type));
    archive.serialize(flags, loading);
}

// ---- string entry ---------------------------------------------------------------------------

eaCParamStringEntry::eaCParamStringEntry(const char* entryText, unsigned int entryFlags)
    : eaCParamEntry(PARAM_ENTRY_STRING, entryFlags), text(eaCopyText(entryText)) {}

// Leaves text null until serialize fills it.
eaCParamStringEntry::eaCParamStringEntry() : text(nullptr) {
    type = PARAM_ENTRY_STRING;
}

// The text is deleted only while dyn is unset. A new text member in this class or in the range
// entry needs the same condition.
eaCParamStringEntry::~eaCParamStringEntry() {
    if (!dyn)
        delete[] text;
}

// With the text "On", a given "ON" yields "On": the entry's own pointer, which the caller must not
// free.
char* eaCParamStringEntry::validate(const char* given) {
    return eaEqualIgnoringCase(given, text) ? text : nullptr;
}

void eaCParamStringEntry::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    eaCParamEntry::serialize(archive, loading);
    eaSerializeText(archive, text, loading);
}

// ---- range entry ----------------------------------------------------------------------------

char eaCParamRangeEntry::buffer[kMaxText + 1] = {};

// The capital copies of prefix and suffix exist for validate alone; compose uses the originals.
// The two forms must stay in step.
eaCParamRangeEntry::eaCParamRangeEntry(int32_t firstValue, int32_t lastValue, int32_t stepValue,
                                       int32_t lowestValue, int32_t highestValue,
                                       const char* prefixText, const char* suffixText,
                                       unsigned int entryFlags)
    : eaCParamEntry(PARAM_ENTRY_RANGE, entryFlags), first(firstValue), last(lastValue),
      step(stepValue), lowest(lowestValue), highest(highestValue), prefix(eaCopyText(prefixText)),
      suffix(eaCopyText(suffixText)), prefixUpper(upperCopy(prefixText)),
      suffixUpper(upperCopy(suffixText)), current(firstValue) {}

eaCParamRangeEntry::eaCParamRangeEntry()
    : first(0), last(0), step(1), lowest(0), highest(0), prefix(nullptr), suffix(nullptr),
      prefixUpper(nullptr), suffixUpper(nullptr), current(0) {
    type = PARAM_ENTRY_RANGE;
}

eaCParamRangeEntry::~eaCParamRangeEntry() {
    if (dyn)
        return;
    delete[] prefix;
    delete[] suffix;
    delete[] prefixUpper;
    delete[] suffixUpper;
}

// From 1 to 10 by 4 gives 9 / 4 + 1 = 3 values: 1, 5 and 9. The difference is taken in 64 bits
// because two int32_t bounds can lie further apart than an int32_t holds.
unsigned int eaCParamRangeEntry::getNumValues() {
    if (step <= 0 || last < first)
        return 1;
    return unsigned((int64_t(last) - first) / step + 1);
}

char* eaCParamRangeEntry::compose(long value) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%ld", value);
    const char* pre = prefix ? prefix : "";
    const char* suf = suffix ? suffix : "";
    // A prefix of 38 characters with the value 100 needs 41, so it is reported and the last digit
    // is cut off.
    if (std::strlen(pre) + std::strlen(digits) + std::strlen(suf) > size_t(kMaxText))
        reportOverflow(__LINE__, "String overflow.");
    // Cut at the buffer's end: nothing is written past it.
    std::snprintf(buffer, sizeof buffer, "%.*s%s%s", kMaxText, pre, digits, suf);
    return buffer;
}

char* eaCParamRangeEntry::getFirstValue() {
    current = first;
    return compose(current);
}

// The sum is formed in 64 bits so that a step near the top of int32_t cannot wrap below last. At
// the end current stays put, so further calls also give null.
char* eaCParamRangeEntry::getNextValue() {
    const int64_t next = int64_t(current) + step;
    if (step <= 0 || next > last)
        return nullptr;
    current = int32_t(next);
    return compose(current);
}

// With prefix "Lv " and suffix " pts", "lv 7 PTS" becomes "LV 7 PTS", loses both ends, converts to
// 7 and comes back as "Lv 7 pts". Only lowest and highest bound the number; it need not be one
// that the enumeration reaches.
char* eaCParamRangeEntry::validate(const char* given) {
    if (!given)
        return nullptr;
    if (std::strlen(given) > size_t(kMaxText))
        reportOverflow(__LINE__, "String Overflow.");
    std::snprintf(buffer, sizeof buffer, "%.*s", kMaxText, given);
    for (char* p = buffer; *p; ++p)
        if (*p >= 'a' && *p <= 'z')
            *p = char(*p - 'a' + 'A');
    // An optional prefix: where it occurs it must begin the text.
    char* number = buffer;
    if (prefixUpper && *prefixUpper) {
        if (char* at = std::strstr(buffer, prefixUpper)) {
            if (at != buffer)
                return nullptr;
            number = buffer + std::strlen(prefixUpper);
        }
    }
    // An optional suffix: where it first occurs it must end the text.
    if (suffixUpper && *suffixUpper) {
        // The search starts behind the prefix, so the prefix cannot be taken for the suffix. An
        // empty suffix is kept out because it would be found at once and fail the length test
        // below.
        if (char* at = std::strstr(number, suffixUpper)) {
            if (std::strlen(at) != std::strlen(suffixUpper))
                return nullptr;
            *at = '\0';
        }
    }
    // strtol sets errno on overflow but never clears it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(number, &end, 10);
    if (end == number || errno == ERANGE || value < lowest || value > highest)
        return nullptr;
    // compose overwrites the buffer that number points into, which is fine only because the value
    // has been taken out already.
    return compose(value);
}

void eaCParamRangeEntry::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    eaCParamEntry::serialize(archive, loading);
    archive.serialize(first, loading);
    archive.serialize(last, loading);
    archive.serialize(step, loading);
    archive.serialize(lowest, loading);
    archive.serialize(highest, loading);
    eaSerializeText(archive, prefix, loading);
    eaSerializeText(archive, suffix, loading);
    eaSerializeText(archive, prefixUpper, loading);
    eaSerializeText(archive, suffixUpper, loading);
    archive.serialize(highest, loading);
    // The shared buffer is part of every range record, so loading one entry replaces the text last
    // returned by any other.
    archive.serialize(buffer, 1, sizeof buffer, loading);
    if (!loading)
        return;
    // The bytes just read need not end in a null.
    buffer[kMaxText] = '\0';
    current = first;
    if (step <= 0)
        archive.fail("range entry with a step of %d", step);
}

// ---- user-list entry ------------------------------------------------------------------------

eaCParamUserlistEntry::eaCParamUserlistEntry(unsigned int list, eaCPlotwright* frontObject,
                                             unsigned int entryFlags)
    : eaCParamEntry(PARAM_ENTRY_USERLIST, entryFlags), listIdent(list), front(frontObject),
      index(0) {}

eaCParamUserlistEntry::eaCParamUserlistEntry() : listIdent(0), front(nullptr), index(0) {
    type = PARAM_ENTRY_USERLIST;
}

// The front object is asked on each call, so the count is not remembered between steps of an
// enumeration.
unsigned int eaCParamUserlistEntry::getNumValues() {
    return front ? front->getUserlistLength(listIdent) : 0;
}

char* eaCParamUserlistEntry::itemAt(uint32_t i) {
    return front ? front->getUserlistItem(listIdent, i) : nullptr;
}

char* eaCParamUserlistEntry::getFirstValue() {
    if (getNumValues() == 0)
        return nullptr;
    index = 0;
    return itemAt(0);
}

// Widened before adding, since an index of 0xFFFFFFFF would otherwise wrap to 0 and pass the test.
char* eaCParamUserlistEntry::getNextValue() {
    if (uint64_t(index) + 1 >= getNumValues())
        return nullptr;
    ++index;
    return itemAt(index);
}

// Uses the entry's own enumeration, so a call in the middle of one moves its place: to the
// matching item, or to the end of the list.
char* eaCParamUserlistEntry::validate(const char* given) {
    for (char* item = getFirstValue(); item; item = getNextValue())
        if (eaEqualIgnoringCase(given, item))
            return item;
    return nullptr;
}

void eaCParamUserlistEntry::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    eaCParamEntry::serialize(archive, loading);
    archive.serialize(listIdent, loading);
    archive.serialize(front, loading);
    // The index is kept in the record, so an enumeration can go on after loading.
    archive.serialize(index, loading);
}
