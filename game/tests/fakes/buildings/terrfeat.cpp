// Fake of the terrain features and specials (buildings/terrfeat.h) until the buildings land:
// made ones are journaled and deleted at the next reset.
#include "buildings/terrfeat.h"

#include "tests/fakes/buildings/control.h"
#include "tests/support/journal.h"
#include "world/objpos.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "oxlockstep.h"

namespace {

// Formats a position for the journal with %g, so 10, 2.5 and -3 become "10 2.5 -3", while a value
// needing more than six significant digits is rounded. Three floats in this form and two spaces
// fit well inside the 64 bytes.
std::string at(const objpos& p) {
    char text[64];
    std::snprintf(text, sizeof text, "%g %g %g", double(p.x), double(p.y), double(p.z));
    return text;
}

} // namespace

// The name must not be null, since it is appended to a std::string. Only an inactive feature gets
// a suffix in its note.
CTerrFeat::CTerrFeat(const objpos& position, bool active, int32_t, const char* name) {
    jxtest::note(std::string("CTerrFeat ") + name + " " + at(position) +
                 (active ? "" : " inactive"));
    // Hands ownership to the next reset, which deletes the object through this function. It must
    // therefore come from new, and a test must not delete it itself.
    fakes::buildings::keep([](void* p) { delete static_cast<CTerrFeat*>(p); }, this);
}

CTerrFeat::~CTerrFeat() = default;

oxCNode* CTerrFeat::getNode() const {
    return fakes::buildings::state().featureNode;
}

// ---- Used by the shots ----
void CTerrFeat::igniteInRadius(const objpos& centre, float radius) {
    char r[32];
    std::snprintf(r, sizeof r, " %g", double(radius));
    jxtest::note("CTerrFeat::igniteInRadius " + at(centre) + r);
}

void CTerrFeat::setSolid(bool solid) {
    jxtest::note(solid ? "CTerrFeat::setSolid 1" : "CTerrFeat::setSolid 0");
}

// The result is the name's position in the test's list, compared case-sensitively. The first of
// two equal names wins, and -1 means no match.
int32_t CTerrSpecial::findFeatureType(const char* name) {
    const auto& names = fakes::buildings::state().specialNames;
    for (size_t i = 0; i < names.size(); ++i) {
        if (std::strcmp(names[i], name) == 0)
            return int32_t(i);
    }
    return -1;
}

CTerrSpecial::CTerrSpecial(int32_t kind, const objpos& position) {
    jxtest::note("CTerrSpecial " + std::to_string(kind) + " " + at(position));
    fakes::buildings::keep([](void* p) { delete static_cast<CTerrSpecial*>(p); }, this);
}

CTerrSpecial::~CTerrSpecial() = default;

oxCNode* CTerrSpecial::getNode() const {
    return fakes::buildings::state().featureNode;
}
