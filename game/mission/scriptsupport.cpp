// The held parameter texts, areas, the camera step and literal message-log lines.
#include "mission/scriptsupport.h"

#include "dString.h"
#include "mission/eventmessages.h"
#include "mission/missionitems.h"
#include "players/territory.h"
#include "players/zones.h"
#include "poArchive.h"
#include "shell/sceneaids.h"
#include "world/dummypanel.h"
#include "world/objpos.h"
#include "world/tflag.h"

#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {
// An area code packs its kind into the top four bits and its index into the low 28, so 0x40000003
// is position zone 3. The two masks must stay complements of each other, or a kind bit would leak
// into the index.
constexpr uint32_t kIndexMask = 0x0FFFFFFFu;
constexpr uint32_t kKindMask = 0xF0000000u;

// Working on the unsigned value treats bit 31 of a territory code as a plain bit. The mask clears
// the top four bits, so the index is never negative.
int32_t indexOf(int32_t area) {
    return int32_t(uint32_t(area) & kIndexMask);
}
uint32_t kindOf(int32_t area) {
    return uint32_t(area) & kKindMask;
}

// The message log expands '%' codes: a doubled '%' shows one.
std::string literal(const char* text, size_t maxLength) {
    std::string out;
    size_t n = 0;
    // The limit counts characters of the source, not of the result: "50%" with a limit of 3 comes
    // out whole as "50%%", four characters. Null text gives an empty line.
    for (const char* p = text ? text : ""; *p && n < maxLength; ++p, ++n) {
        out += *p;
        if (*p == '%')
            out += '%';
    }
    return out;
}
} // namespace

// ---- held texts -----------------------------------------------------------------------------

heldText::~heldText() = default;
// A move takes the owned string away from the source but only copies the model pointer, which this
// class never frees.
heldText::heldText(heldText&&) noexcept = default;
heldText& heldText::operator=(heldText&&) noexcept = default;

// An owned string wins over the model's. Loading clears the model pointer, so a text read from an
// archive no longer depends on the model.
const char* heldText::get() const {
    if (own)
        return own->get();
    return model ? model->get() : "";
}

void heldText::serialize(poCArchive& archive, bool loading) {
    if (!loading) {
        // No string object at all is written as length 0, an empty string as length 1 for its
        // terminator, so the two stay distinct after loading.
        const char* t = model || own ? get() : nullptr;
        int32_t length = t ? int32_t(std::char_traits<char>::length(t) + 1) : 0;
        archive.serialize(length, false);
        if (length > 0)
            archive.serialize(const_cast<char*>(t), 1, uint32_t(length), false);
        return;
    }
    int32_t length = 0;
    archive.serialize(length, true);
    // Both sources are dropped before any of the returns below, so an empty or failed read leaves
    // a text that reads as "".
    model = nullptr;
    own.reset();
    if (archive.isFailed() || length == 0)
        return;
    // The length is tested before it sizes the buffer. The sign comes first because the cast would
    // turn -1 into a huge unsigned count.
    if (length < 0 || !archive.checkCount(uint64_t(length), 1, "a held text")) {
        archive.fail("a held text of length %d", int(length));
        return;
    }
    std::vector<char> bytes(size_t(length), '\0');
    archive.serialize(bytes.data(), 1, uint32_t(length), true);
    if (archive.isFailed())
        return;
    // The text ends at its terminator, wherever a forged length put it.
    bytes.back() = '\0';
    own = std::make_unique<dCString>(bytes.data());
}

// ---- the shared shape ---------------------------------------------------------------------------

eaCScriptAction::eaCScriptAction() {
    // Only default construction reports itself; the constructor taking a bool skips this.
    reportDefaultConstruction();
}

bool eaCScriptAction::serializeBase(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return false;
    eaCGameAction::serialize(archive, loading);
    return !archive.isFailed();
}

// ---- areas ----------------------------------------------------------------------------------

namespace scriptarea {

bool isZone(int32_t area) {
    return kindOf(area) == kZone;
}
bool isPosition(int32_t area) {
    return kindOf(area) == kPosition;
}
bool isTerritory(int32_t area) {
    return kindOf(area) == kTerritory;
}

// The index must lie inside the table and below the number of territories in use, joined ones
// included. An entry within both bounds can still be null.
territory* territoryAt(int32_t index) {
    if (index < 0 || index >= MAX_TERRITORIES || index >= numTerritories + numJoinedTerritories)
        return nullptr;
    return territories[index];
}

territory* territoryOf(int32_t area) {
    return isTerritory(area) ? territoryAt(indexOf(area)) : nullptr;
}

terrFlag* flagOf(int32_t area) {
    territory* t = territoryOf(area);
    return t ? t->currentFlag : nullptr;
}

// On false, out is left untouched, so callers must test the result before using the point.
bool zoneOrPositionPoint(int32_t area, objpos& out) {
    if (!theZoneList)
        return false;
    if (isZone(area)) {
        const CZone* zone = theZoneList->getZone(indexOf(area));
        if (!zone)
            return false;
        oxCVector3d centre;
        zone->getCentre(centre);
        out = objpos(centre.x, centre.y, centre.z);
        return true;
    }
    if (isPosition(area)) {
        const positionZone* p = theZoneList->getPositionZone(indexOf(area));
        if (!p)
            return false;
        out = objpos(p->getX(), 0, p->getZ());
        return true;
    }
    return false;
}

// A code of an unknown kind falls through to flagOf, which gives null for it, so the camera stays
// where it is.
void centreCameraOnArea(int32_t area) {
    if (area == 0)
        return;
    if (isZone(area)) {
        objpos p;
        if (zoneOrPositionPoint(area, p))
            centreCameraAt(oxCVector3d(p.x, p.y, p.z));
    } else if (isPosition(area)) {
        objpos p;
        if (zoneOrPositionPoint(area, p))
            centreCameraAtXYZ(p.x, 0, p.z);
    } else if (terrFlag* flag = flagOf(area)) {
        centreCameraOn(flag);
    }
}

} // namespace scriptarea

// ---- the message log ------------------------------------------------------------------------

void postLiteralLine(const char* text, size_t maxLength) {
    const std::string line = literal(text, maxLength);
    dummyPanel().postObjectMessage(line.c_str(), nullptr);
}

void postLiteralPanelText(const char* text, size_t maxLength, int durationMs) {
    // The screen text is not expanded; it is only cut.
    std::string line(text ? text : "");
    if (line.size() > maxLength)
        line.resize(maxLength);
    dummyPanel().postPanelText(line.data(), durationMs);
}

// Null means that there is no such message, while a message without text gives "". Callers can
// tell the two apart.
const char* eventMessageText(const char* id) {
    if (!gameEventMessages || !id)
        return nullptr;
    const message* m = gameEventMessages->getMessage(gameEventMessages->findById(id));
    return m ? (m->getText() ? m->getText() : "") : nullptr;
}
