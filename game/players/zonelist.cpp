// CZoneList: the program's one list of a level's area and position zones, its reader and writer
// of the level's zone list block, its saved form, and the iterator over its area zones.
#include "players/zones.h"

#include "mission/errorsinks.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/textstrings.h"
#include "shell/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "oxlockstep.h"

// Holds a level's zones and positions in two fixed arrays filled from the front, and finds them by
// index, name or place. Entries come from a script block, where data and description are paired
// up, from an archive, or from the add methods. The owning flag decides whether removing or
// clearing also deletes the objects. Entries stay packed, so removing a zone shifts the later
// indices down, and the iterator steps back to allow for it.
CZoneList* theZoneList = nullptr;

namespace {

poNDynCreate::factory<CZoneList> zoneListFactory("CZoneList");

// CZone::writeScript writes 51 and 52 as plain numbers, so a change here must be made there too.
enum : int {
    SYM_ZONELIST = 50,
    SYM_ZONE = 51,
    SYM_ZONEDESCRIPTION = 52,
    SYM_POSITION = 154,
    SYM_POSITIONDESCRIPTION = 155,
};

void reportError(int line, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Formats into a buffer of fixed size, so a long zone name is cut off and does not overrun it. The
// finished text is passed on through "%s" so that its percent signs are left alone.
void reportError(int line, const char* format, ...) {
    char text[eCError::kMaxMessage + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    gameError.setData(eCError::kDefaultLevel, "zoneList", line);
    eCError::handle("%s", text);
}

oxCScene* engineScene() {
    return the3dEngine ? the3dEngine->scene : nullptr;
}

// "(" string ")" into out; false when the tokens differ.
bool readDescription(oxCScript* script, char* out, size_t size) {
    // The || fixes the order of the two reads: the string token is fetched only after the bracket
    // matched.
    if (script->readTokenType() != oxTOKEN_OPEN || script->readTokenType() != oxTOKEN_STRING)
        return false;
    copyTextOrClear(script->readString(), out, size);
    return script->readTokenType() == oxTOKEN_CLOSE;
}

// On failure v may already hold some of the new numbers, so the caller must not use it then.
bool readPosition(oxCScript* script, float (&v)[3]) {
    if (script->readTokenType() != oxTOKEN_OPEN)
        return false;
    for (float& value : v) {
        if (script->readTokenType() != oxTOKEN_NUMBER)
            return false;
        value = script->readFloat();
    }
    return script->readTokenType() == oxTOKEN_CLOSE;
}

// A zone made while reading and not kept: its marker leaves the scene with it.
struct dropZone {
    void operator()(CZone* zone) const {
        zone->deleteMarker();
        delete zone;
    }
};
using pendingZone = std::unique_ptr<CZone, dropZone>;

void reportUnpaired(int line, const char* description) {
    reportError(line, "Zone Description \"%s\" found without accompanying Zone Entry", description);
}

constexpr const char* kEntryWithoutDescription =
    "Zone Entry found without accompanying Zone Description";

} // namespace

CZoneList::CZoneList() {
    if (!dyn)
        poCArchive::poErr.ignore("%s", "CZoneList: for use by serialization only");
}

// The scene is ignored, since zones read later use the engine's scene. Any non-zero flag is stored
// as 1.
CZoneList::CZoneList(oxCScene*, int owningFlag) : owning(owningFlag ? 1 : 0) {}

CZoneList::~CZoneList() {
    clear();
}

// An index outside the filled part gives null. The find methods rely on this when they pass on the
// -1 of a failed search.
CZone* CZoneList::getZone(int32_t index) const {
    return index >= 0 && index < zoneCount ? zones[index] : nullptr;
}

positionZone* CZoneList::getPositionZone(int32_t index) const {
    return index >= 0 && index < positionCount ? positions[index] : nullptr;
}

int32_t CZoneList::indexOfZone(const CZone* zone) const {
    for (int32_t i = 0; i < zoneCount; ++i)
        if (zones[i] == zone)
            return i;
    return -1;
}

// The comparison is exact, including case, and the first of several equal names wins. Unnamed
// zones are skipped and a null text finds nothing.
int32_t CZoneList::indexOfZoneByName(const char* text) const {
    for (int32_t i = 0; text && i < zoneCount; ++i)
        if (zones[i]->getName() && std::strcmp(zones[i]->getName(), text) == 0)
            return i;
    return -1;
}

int32_t CZoneList::indexOfPositionByName(const char* text) const {
    for (int32_t i = 0; text && i < positionCount; ++i)
        if (positions[i]->getName() && std::strcmp(positions[i]->getName(), text) == 0)
            return i;
    return -1;
}

CZone* CZoneList::findZone(const char* text) const {
    return getZone(indexOfZoneByName(text));
}

positionZone* CZoneList::findPositionZone(const char* text) const {
    return getPositionZone(indexOfPositionByName(text));
}

// Where zones overlap, the one added first is returned.
CZone* CZoneList::findZoneAt(float px, float pz) const {
    for (int32_t i = 0; i < zoneCount; ++i)
        if (zones[i]->contains(px, pz))
            return zones[i];
    return nullptr;
}

// On false the list has not taken the zone, and the caller still has to dispose of it.
bool CZoneList::addZone(CZone* zone) {
    if (!zone || zoneCount >= kMaxZones)
        return false;
    zones[zoneCount++] = zone;
    return true;
}

bool CZoneList::addPositionZone(positionZone* zone) {
    if (!zone || positionCount >= kMaxPositions)
        return false;
    positions[positionCount++] = zone;
    return true;
}

// Removing index 1 of 4 moves entries 2 and 3 down to 1 and 2 and nulls slot 3, so indices held
// elsewhere for later zones no longer fit.
void CZoneList::removeZone(int32_t index) {
    if (index < 0 || index >= zoneCount) {
        reportError(__LINE__, "Zone list overflow");
        return;
    }
    // The delete must come before the shift, which overwrites this slot.
    if (owning)
        delete zones[index];
    for (int32_t i = index; i + 1 < zoneCount; ++i)
        zones[i] = zones[i + 1];
    zones[--zoneCount] = nullptr;
}

void CZoneList::draw(oxCCamera* camera, oxCViewport* viewport) const {
    for (int32_t i = 0; i < zoneCount; ++i)
        zones[i]->draw(camera, viewport);
    for (int32_t i = 0; i < positionCount; ++i)
        positions[i]->drawLabel(camera, viewport);
}

// A list that does not own its entries only forgets them; the objects live on elsewhere.
void CZoneList::clear() {
    if (owning) {
        for (int32_t i = 0; i < zoneCount; ++i) {
            delete zones[i];
            zones[i] = nullptr;
        }
        for (int32_t i = 0; i < positionCount; ++i) {
            delete positions[i];
            positions[i] = nullptr;
        }
    }
    zoneCount = 0;
    positionCount = 0;
}

void CZoneList::notImplemented() {
    reportError(__LINE__, "Not Implemented");
}

// Starts at the bracket after the list's symbol, which the caller has already read. Each entry
// waits in zone or at until its description arrives, and only then joins the list. A false return
// leaves the entries completed so far in the list.
bool CZoneList::readScript(oxCScript* script) {
    clear();
    if (script->readTokenType() != oxTOKEN_OPEN)
        return false;
    pendingZone zone;
    bool positionWaits = false;
    float at[3] = {};
    char text[oxCScript::kStringSize];
    for (;;) {
        const oxTokenType kind = script->readTokenType();
        // The closing bracket is the one successful end. A zone still waiting here is reported and
        // dropped, but the block counts as read.
        if (kind == oxTOKEN_CLOSE) {
            if (zone)
                reportError(__LINE__, "%s", kEntryWithoutDescription);
            return true;
        }
        if (kind != oxTOKEN_SYMBOL)
            return false;
        switch (script->readSymbol()) {
        case SYM_ZONE:
            if (zone)
                reportError(__LINE__, "%s", kEntryWithoutDescription);
            // The new zone is built before reset drops the old one, so the count of zones does not
            // touch 0 in between and the shared material stays.
            zone.reset(new CZone(engineScene(), script));
            // The entry's own tokens broke off: nothing after them can be trusted.
            if (!zone->isLoaded())
                return false;
            break;
        case SYM_ZONEDESCRIPTION:
            if (!readDescription(script, text, sizeof text))
                return false;
            // The description's tokens are already consumed, so an unpaired one can be reported
            // and reading goes on with the next entry.
            if (!zone) {
                reportUnpaired(__LINE__, text);
                break;
            }
            zone->setName(text);
            // Tested before release, because addZone would refuse the zone when pendingZone no
            // longer held it. Here reset still removes both zone and marker.
            if (zoneCount >= kMaxZones) {
                reportError(__LINE__, "Zone \"%s\" not kept: the level has too many zones", text);
                zone.reset();
                break;
            }
            addZone(zone.release());
            break;
        case SYM_POSITION:
            if (!readPosition(script, at))
                return false;
            // A second position overwrites the numbers in at, so the earlier one is lost and only
            // traced.
            if (positionWaits)
                trace("zone list: a position without a description dropped");
            positionWaits = true;
            break;
        case SYM_POSITIONDESCRIPTION:
            if (!readDescription(script, text, sizeof text))
                return false;
            if (!positionWaits) {
                reportUnpaired(__LINE__, text);
                break;
            }
            // Cleared before the limit is tested, so a refused position cannot pair with the next
            // description.
            positionWaits = false;
            if (positionCount >= kMaxPositions) {
                reportError(__LINE__, "Position \"%s\" not kept: the level has too many positions",
                            text);
                break;
            }
            addPositionZone(new positionZone(engineScene(), at[0], at[1], at[2], text));
            break;
        default:
            return false;
        }
    }
}

// The first failed write ends the loop through ok and also skips the closing bracket.
bool CZoneList::writeScript(oxCScript* script) {
    bool ok = script->writeSymbol(SYM_ZONELIST) && script->writeBegin();
    for (int32_t i = 0; ok && i < zoneCount; ++i)
        ok = zones[i]->writeScript(script);
    return ok && script->writeEnd();
}

// The order is zone count, zones, owning flag, position count, positions, the same for saving and
// loading.
void CZoneList::serialize(poCArchive& archive, bool loading) {
    int32_t count = zoneCount;
    archive.serialize(count, loading);
    if (loading) {
        if (archive.isFailed())
            return;
        // Checked before clear, so a bad count leaves the current list as it was, and the loop
        // below stays within the array.
        if (count < 0 || count > kMaxZones) {
            archive.fail("CZoneList: %d zones, at most %d kept", int(count), int(kMaxZones));
            return;
        }
        // Has to run before the owning flag is loaded: the old entries must be freed or kept by
        // the old flag. It also zeroes both counts, which then grow with the entries read.
        clear();
    }
    for (int32_t i = 0; i < count; ++i) {
        CZone* zone = zones[i];
        if (!archive.serialize(zone, loading))
            return;
        if (loading) {
            // A zone enters the list only once claim succeeds. As zoneCount rises by one each
            // time, a failure halfway leaves a count that covers just the stored zones.
            if (!archive.claim(zone))
                return;
            zones[zoneCount++] = zone;
        }
    }
    archive.serialize(owning, loading);
    count = positionCount;
    archive.serialize(count, loading);
    if (loading) {
        if (archive.isFailed())
            return;
        if (count < 0 || count > kMaxPositions) {
            archive.fail("CZoneList: %d positions, at most %d kept", int(count),
                         int(kMaxPositions));
            return;
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        positionZone* zone = positions[i];
        if (!archive.serialize(zone, loading))
            return;
        if (loading) {
            if (!archive.claim(zone))
                return;
            positions[positionCount++] = zone;
        }
    }
}

// ---- zoneListIterator -------------------------------------------------------------------------

zoneListIterator::zoneListIterator(CZoneList* zoneList) : list(zoneList) {
    if (!list)
        reportError(__LINE__, "Invalid list given to zonelist iterator");
}

CZone* zoneListIterator::first() {
    index = 0;
    return list ? list->getZone(index) : nullptr;
}

CZone* zoneListIterator::next() {
    if (!list)
        return nullptr;
    ++index;
    return list->getZone(index);
}

// The following zone slides into the freed slot, so the index steps back for next to reach it:
// after removing 2, the old 3 sits at 2, and next goes from 1 to 2. With an owning list, the
// pointer last returned is dead after this.
void zoneListIterator::remove() {
    if (!list)
        return;
    list->removeZone(index);
    --index;
}
