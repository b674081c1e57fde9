// The library's error object, its default allocator, its text helpers, and the factories of
// the library's container instances that archives make again by name.
#include "eaLibrary.h"

#include "dString.h"
#include "eaArray.h"
#include "eaEventTemplate.h"
#include "eaList.h"
#include "eaLogicKinds.h"
#include "eaParam.h"
#include "eaTemplateKinds.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <cstdlib>
#include <cstring>

eCError eaErr("Plotwright");

void* eaRealloc(void* block, unsigned int bytes) {
    if (bytes == 0) {
        std::free(block);
        return nullptr;
    }
    return std::realloc(block, bytes);
}

char* eaCopyText(const char* text) {
    if (!text)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}

void eaReplaceText(char*& field, const char* text) {
    char* copy = eaCopyText(text);
    delete[] field;
    field = copy;
}

bool eaSerializeText(poCArchive& archive, char*& field, bool loading) {
    if (!loading)
        return archive.serialize(field, false);
    char* read = nullptr;
    const bool ok = archive.serialize(read, true);
    delete[] field;
    field = read;
    return ok;
}

bool eaSameIgnoringCase(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool eaEqualIgnoringCase(const char* a, const char* b) {
    if (!a || !b)
        return false;
    const size_t n = std::strlen(a);
    return std::strlen(b) == n && eaSameIgnoringCase(a, b, n);
}

void eaReportDefaultConstruction() {
    poCArchive::poErr.ignoreIf(!dyn, "Default constructor only for use by serialization");
}

// The container instances that archive records refer to. The lists of an event's owners,
// conditions and actions are among them, since the event's record refers to them.
namespace {
using poNDynCreate::factory;
factory<eaCArray<dCString>> g_stringArrayFactory("eaCArray<dCString>");
factory<eaCList<eaCActionTemplate>> g_actionTemplates("eaCList<eaCActionTemplate>");
factory<eaCList<eaCConditionTemplate>> g_conditionTemplates("eaCList<eaCConditionTemplate>");
factory<eaCList<eaCEventTemplate>> g_eventTemplates("eaCList<eaCEventTemplate>");
factory<eaCList<eaCLogicTemplate>> g_logicTemplates("eaCList<eaCLogicTemplate>");
factory<eaCList<eaCParam>> g_params("eaCList<eaCParam>");
factory<eaCList<eaCOwner>> g_owners("eaCList<eaCOwner>");
factory<eaCList<eaCCondition>> g_conditions("eaCList<eaCCondition>");
factory<eaCList<eaCAction>> g_actions("eaCList<eaCAction>");
} // namespace
