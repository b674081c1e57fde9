// The overlays over the world's command objects: the bar block of the primary selection and of
// the object under the pointer (frame, health, shield, progress, countdown, name), the short bar
// of the others, the enemy bar, the weapon range rings, a building's rally beam and the guard
// line.
#include "ingame/overlays.h"

#include "buildings/effectcleanup.h"
#include "catalogue/objinfo.h"
#include "gui/camplayer.h"
#include "ingame/mouse3d.h"
#include "ingame/onscreeninfo.h"
#include "ingame/overlayshape.h"
#include "ingame/userinterface.h"
#include "netsystem.h"
#include "oxnode.h"
#include "oxrendercontext.h"
#include "oxvertex.h"
#include "players/gameplayers.h"
#include "players/heroes.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/camlist.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "shell/textwriter.h"
#include "shell/timers.h"
#include "world/building.h"
#include "world/comandob.h"
#include "world/combat.h"
#include "world/comtimer.h"
#include "world/objindex.h"
#include "world/selectunit.h"
#include "world/shield.h"

#include <cstdio>

#include "oxlockstep.h"

namespace {

// Draws the bars, text boxes, range rings and lines that lie over command objects.
// drawOverheadBars gives the full block to the primary selection and the hovered object and sends
// other objects, flags apart, to drawShortBar. Its progress row comes from getProgressInfo, whose
// kind number also picks the colour in drawCountdown. Most shapes are queued on the fence by
// layer, while drawShortBar and drawNameBox draw through renderContext and set its colour back to
// white when done. The primary selection is the first live handle of the shared selection list,
// and looking it up removes stale handles from the front.
constexpr int16_t kBarLayer = 8;
constexpr int16_t kTextLayer = 1014;
constexpr int32_t kFlagType = 138;
constexpr int32_t kMinBarWidth = 20;

// The word is laid out as 0xRRGGBB, so 0xFF8000 gives 255, 128, 0. Its top byte is ignored and the
// opacity comes from the caller.
oxCColour colourOfWord(uint32_t word, int alpha) {
    return oxCColour(int((word >> 16) & 0xFF), int((word >> 8) & 0xFF), int(word & 0xFF), alpha);
}

// A third of each channel, so 200 becomes 66: the dark ground on which the full colour shows how
// much is left.
oxCColour dimmed(oxCColour c, int alpha) {
    return oxCColour(c.getRed() / 3, c.getGreen() / 3, c.getBlue() / 3, alpha);
}

bool isNeutralOwner(const commandObj* object) {
    return !object->owner || object->owner->getPlayerNumber() == 0;
}

// The owner's team colour; a neutral object whose node carries team colour 1 takes player slot
// 2's outside a lobby-launched game.
oxCColour ownerColour(commandObj* object, int alpha) {
    if (!object->owner)
        return oxCColour(255, 255, 255, alpha);
    const oxCNode* coloured = object->colouredNode();
    if (isNeutralOwner(object) && !netCSystem::isLobbyLaunch() && coloured &&
        coloured->getPaletteOverride() == 1) {
        // When slot 2 has no player, the code falls through to the owner's own colour.
        if (player* slot2 = cJxGamePlayers::getPlayer(2))
            return colourOfWord(slot2->getColour(), alpha);
    }
    return colourOfWord(object->owner->getColour(), alpha);
}

void addFilled(float x, float y, float w, float h, oxCColour colour) {
    overlayShape shape;
    shape.size = objsize(w, 0.0f, h);
    // The colour is stored twice: the word holds only red, green and blue, and the opacity travels
    // in drawColour[3].
    shape.colour = colour.getARGB() & 0x00FFFFFFu;
    shape.drawColour[0] = uint8_t(colour.getRed());
    shape.drawColour[1] = uint8_t(colour.getGreen());
    shape.drawColour[2] = uint8_t(colour.getBlue());
    shape.drawColour[3] = uint8_t(colour.getAlpha());
    fence::addShape(objpos(x, 0.0f, y), 2, shape, kBarLayer, false);
}

// The bar's x and width: at least 20 wide, centred on a narrower rectangle.
void barSpan(const rect& r, int32_t& x, int32_t& w) {
    x = r.x;
    w = r.width;
    if (w < kMinBarWidth) {
        // A rectangle at x 100 and 10 wide gives a bar at x 95 and 20 wide. Callers subtract up to
        // 4 from the width, so the minimum also keeps their inner bars positive.
        x = r.x - (kMinBarWidth - w) / 2;
        w = kMinBarWidth;
    }
}

float healthFraction(commandObj* object) {
    const float maximum = object->getMaxHealth();
    // An object without a maximum counts as empty, which avoids a division by zero.
    return maximum > 0.0f ? object->health / maximum : 0.0f;
}

// The first live handle of the selection, the stale ones at its front dropped.
int32_t primaryHandle() {
    // This edits the selection itself, not a copy. Stale handles behind the first live one stay
    // until they reach the front, and 0 means that nothing is selected.
    oxCList<uint32_t>& list = commandObj::selectionList;
    while (list.count > 0 && !obj_index_list::getObject(int32_t(list[0])))
        list.removeAt(0);
    return list.count > 0 ? int32_t(list[0]) : 0;
}

const char* nameOf(commandObj* object) {
    const heroInfo* hero = object->heroIndex >= 0 ? heroInfo::get(object->heroIndex) : nullptr;
    // A hero's own name is used only while its flag is 0. Otherwise the name of the object type is
    // taken, or an empty text when the type is outside the table or has no record.
    if (hero && hero->flag == 0)
        return hero->getName();
    objectInfo* record = object->objType >= 0 && object->objType < kObjectTypes
                             ? objectInfoTable[object->objType]
                             : nullptr;
    return record ? getString(record->getTextString()) : "";
}

bool overlaysSuppressed() {
    return (theJx.panel && theJx.panel->isItemActive(0)) || isTrackingCamRunning() ||
           isCameraScripted();
}

oxCColour profilePanelColour() {
    return theJx.profile ? theJx.profile->getPanelColour() : oxCColour(0, 0, 128, 255);
}

oxCColour profileTextColour() {
    return theJx.profile ? theJx.profile->getTextColour() : oxCColour(255, 255, 255, 255);
}

// The text box's place: centred when asked, never above the top (then 20) nor past either side.
void placeBox(const char* text, int32_t x, int32_t y, bool centred, int32_t& outX, int32_t& outY,
              int32_t& tw, int32_t& th) {
    objsize size;
    theGateway.measureText(text, size, 0);
    tw = int32_t(size.x);
    th = int32_t(size.z);
    outX = centred ? x - tw / 2 : x;
    outY = y;
    if (outY < 0)
        outY = 20;
    if (outX < 0)
        outX = 0;
    // The right edge is checked last: a centred text 100 wide at x 630 starts at 580 and is moved
    // back to 540.
    if (outX > 640 - tw)
        outX = 640 - tw;
}

} // namespace

// ---- progress ------------------------------------------------------------------------------------

int getProgressInfo(commandObj* object, float& value, float& maximum) {
    // The cases run in order of priority, and a running timer hides the rest. The result is the
    // timer's kind, 7 for a reload, 8 for ammunition, 0 for a shipyard repair and 9 for nothing to
    // show. Callers test for 9, so a new case must not return it.
    if (object->timer && object->timer->kind != commandObjTimer::kIdle) {
        value = float(object->timer->getRemaining());
        maximum = float(object->timer->getDuration(true));
        return object->timer->kind;
    }
    const int32_t type = object->objType;
    if (object->combat && (((type == 18 || type == 19) && object->combat->getWeaponType() != 0) ||
                           (type == 31 && object->state == GS_ATTACK))) {
        const int mount = object->combat->getWeaponMount(0);
        const int64_t reload = object->combat->getReloadRemaining(mount);
        if (reload >= 1) {
            value = float(reload);
            // The accuracy factor stretches the full reload time: a factor of 1 leaves the fire
            // rate as it is, 0.5 makes it one and a half times as long.
            maximum = object->combat->getFireRate(mount) * (2.0f - object->getAccuracyFactor());
            return 7;
        }
    }
    if (type == 21 && object->ammo[0] > 0) {
        // This is a count of shots and not a time, so drawCountdown turns kind 8 away while the
        // progress bar still shows it.
        value = float(object->ammo[0]);
        const OBJ_TYPE weapon = object->combat ? object->combat->getWeaponType() : 0;
        maximum = float(objectInfo::getNumShotsOf(weapon, 0));
        return 8;
    }
    if (type == 51 && object->state == GS_UNDER_SHIPYARD_REPAIR) {
        objectInfo* record = objectInfoTable[51];
        const float t = record ? record->getMaterialCost() / 2500.0f : 0.0f;
        const float fraction = healthFraction(object);
        // The times are in milliseconds, one minute for each 2500 of material cost. A cost of 5000
        // gives a maximum of 120000, and at a quarter of full health 90000 is left.
        maximum = t * 60000.0f;
        value = (t - t * fraction) * 60000.0f;
        return 0;
    }
    value = 0.0f;
    maximum = 0.0f;
    return 9;
}

// ---- countdown -----------------------------------------------------------------------------------

bool drawCountdown(commandObj* object, int32_t cx, int32_t y) {
    float value = 0.0f, maximum = 0.0f;
    const int kind = getProgressInfo(object, value, maximum);
    static const oxCColour kColours[] = {oxCColour(0, 200, 0, 255),   oxCColour(255, 255, 255, 255),
                                         oxCColour(255, 200, 0, 255), oxCColour(200, 0, 0, 255),
                                         oxCColour(0, 0, 0, 0),       oxCColour(200, 200, 200, 255),
                                         oxCColour(0, 200, 200, 255), oxCColour(200, 0, 200, 255)};
    // The table has eight entries, so the kind must be checked before it is used as an index.
    // Kinds 8 and 9 have no time to show, and 4 has only a transparent colour.
    if (kind < 0 || kind > 7 || kind == 4)
        return false;
    // A negative remaining time shows as none left.
    const int64_t ms = value > 0.0f ? int64_t(value) : 0;
    int64_t hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
    tiCTime(ms).split(hours, minutes, seconds, milliseconds);
    char text[32];
    // 90000 milliseconds read as 01:30.
    std::snprintf(text, sizeof text, "%.2d:%.2d", int(minutes), int(seconds));
    const textWriter* writer = textWriter::forFont(0);
    const int32_t tw = writer ? int32_t(writer->getTextWidth(text)) : 0;
    // Centres the 9 pixel square and the text as one group. With a text 30 wide and cx 100 the
    // square starts at 80 and the text at 90.
    const int32_t x = cx - (tw + 10) / 2;
    addFilled(float(x), float(y), 9.0f, 9.0f, kColours[kind]);
    theGateway.printAt(objpos(float(x + 10), 0.0f, float(y)), text, 0, 0, kTextLayer, 0);
    return true;
}

// ---- text boxes ------------------------------------------------------------------------------------

void drawNameBox(const char* text, int32_t alpha, int32_t x, int32_t y, bool centred) {
    if (!text || !renderContext)
        return;
    int32_t bx = 0, by = 0, tw = 0, th = 0;
    placeBox(text, x, y, centred, bx, by, tw, th);
    renderContext->setColour(profilePanelColour());
    renderContext->drawRectangle(bx - 1, by - 1, tw + 2, th + 2, true);
    renderContext->setColour(oxCColour(0, 0, 0, alpha));
    // Black goes on after the panel colour and one pixel further out on each side: bx - 2 and tw +
    // 4 against bx - 1 and tw + 2.
    renderContext->drawRectangle(bx - 2, by - 2, tw + 4, th + 4, th != 0);
    renderContext->setColour(profileTextColour());
    theGateway.printAt(objpos(float(bx), 0.0f, float(by)), text, 0, 0, kTextLayer, 0);
    renderContext->setColour(oxCColour(255, 255, 255, 255));
}

void drawToolTip(const char* text, bool centred, int32_t x, int32_t y, int32_t alpha) {
    // A null text draws no box.
    if (!text)
        return;
    int32_t bx = 0, by = 0, tw = 0, th = 0;
    placeBox(text, x, y, centred, bx, by, tw, th);
    // Unlike drawNameBox, this needs no renderContext: outline, box and text are all queued, in
    // that order and on the same layer.
    overlayShape outline;
    outline.size = objsize(float(tw + 2), 0.0f, float(th + 2));
    outline.colour = 0;
    outline.drawColour[0] = outline.drawColour[1] = outline.drawColour[2] = 0;
    outline.drawColour[3] = 255;
    fence::addShape(objpos(float(bx - 1), 0.0f, float(by - 1)), 1, outline, kTextLayer, false);
    oxCColour fill = profilePanelColour();
    // -1 keeps the profile's own opacity. Other values are forced into 0 to 255, so -5 becomes 0
    // and 300 becomes 255.
    if (alpha != -1)
        fill.setAlpha(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    overlayShape box;
    box.size = objsize(float(tw + 1), 0.0f, float(th + 1));
    box.colour = fill.getARGB() & 0x00FFFFFFu;
    box.drawColour[0] = uint8_t(fill.getRed());
    box.drawColour[1] = uint8_t(fill.getGreen());
    box.drawColour[2] = uint8_t(fill.getBlue());
    box.drawColour[3] = uint8_t(fill.getAlpha());
    fence::addShape(objpos(float(bx), 0.0f, float(by)), 2, box, kTextLayer, false);
    // A copy of the shared style is changed, so other users of the white text keep their colours.
    textColours colours = whiteTextStyles[0];
    colours.colourA = profileTextColour();
    theGateway.queueTextCopy(colours, objpos(float(bx), 0.0f, float(by)), text, 0, kTextLayer);
}

// ---- bars ----------------------------------------------------------------------------------------

void drawShortBar(commandObj* object) {
    if (!renderContext)
        return;
    rect r;
    object->getScreenRect(r);
    int32_t x = 0, w = 0;
    barSpan(r, x, w);
    const bool neutral = isNeutralOwner(object);
    const oxCColour colour = ownerColour(object, 255);
    // A neutral object gets no frame, and its ground is drawn opaque below instead of at opacity
    // 48.
    if (!neutral) {
        renderContext->setColour(
            oxCColour(colour.getRed(), colour.getGreen(), colour.getBlue(), 128));
        renderContext->drawRectangle(x, r.y - 6, w - 1, 6, false);
    }
    renderContext->setColour(dimmed(colour, neutral ? 255 : 48));
    renderContext->drawRectangle(x + 1, r.y - 5, w - 2, 5, true);
    renderContext->setColour(oxCColour(colour.getRed(), colour.getGreen(), colour.getBlue(), 192));
    // barSpan makes w at least 20, so the full length is at least 16. At half health a bar 40 wide
    // is filled for 18 pixels.
    renderContext->drawRectangle(x + 2, r.y - 4, int32_t(healthFraction(object) * float(w - 4)), 3,
                                 true);
    renderContext->setColour(oxCColour(255, 255, 255, 255));
}

void drawOverheadBars(commandObj* object) {
    if (!object->nodeLink.onScreen || player::isHiddenHero(object) || overlaysSuppressed())
        return;
    const int32_t handle = object->handleRecord.handle;
    const bool primary = primaryHandle() == handle;
    const bool hovered = hoverHandle == handle;
    const bool flag = object->objType == kFlagType;
    // A flag never gets the short bar. It goes on to the full block, where its health part is left
    // out.
    if (!primary && !hovered && !flag) {
        drawShortBar(object);
        return;
    }
    rect r;
    object->getScreenRect(r);
    int32_t x = 0, w = 0;
    barSpan(r, x, w);
    const int32_t cx = r.x + r.width / 2;
    float value = 0.0f, maximum = 0.0f;
    const int kind = getProgressInfo(object, value, maximum);
    const bool shielded = object->shield && (primary || hovered);
    // The height is 6 for health alone, with 3 more for a shield row and 3 more for a progress
    // row, so 12 with both. The rows drawn below must add up to the same height.
    int32_t h = shielded ? 9 : 6;
    if (kind != 9)
        h += 3;
    const int32_t top = r.y - h;
    const oxCColour colour = ownerColour(object, 255);
    if (!flag) {
        // The frame is a filled rectangle that the dimmed ground then covers except for a one
        // pixel edge. White marks the primary selection, and a neutral object has no such edge.
        if (!isNeutralOwner(object))
            addFilled(float(x), float(top), float(w), float(h + 1),
                      primary ? oxCColour(255, 255, 255, 255) : colour);
        addFilled(float(x + 1), float(top + 1), float(w - 2), float(h - 1), dimmed(colour, 255));
        addFilled(float(x + 2), float(top + 2), healthFraction(object) * float(w - 4), 3.0f,
                  colour);
    }
    // A flag that is neither selected nor hovered ends here with nothing drawn.
    if (!primary && !hovered)
        return;
    // The health row starts at top + 2 and is 3 high, so the next row begins right under it.
    int32_t barY = top + 5;
    // Either primary or hovered holds from here on, so this test agrees with shielded and with the
    // height reserved above.
    if (object->shield) {
        const float shieldMax = object->shield->maximum;
        const float width =
            shieldMax > 0.0f ? object->shield->strength / shieldMax * float(w - 4) : 0.0f;
        if (width >= 1.0f)
            addFilled(float(x + 2), float(barY), width, 3.0f, oxCColour(0, 200, 200, 255));
        // The row is skipped even when the shield is too weak to draw, so the progress bar keeps
        // its place while the shield drains.
        barY += 3;
    }
    if (kind != 9) {
        // A maximum of 0 or less has no fraction to show.
        const float width = maximum > 0.0f ? value / maximum * float(w - 4) : 0.0f;
        oxCColour bar(240, 240, 0, 255);
        if (object->objType == 8 && kind != 8)
            bar = oxCColour(0, 240, 240, 255);
        if (width >= 1.0f)
            addFilled(float(x + 2), float(barY), width, 3.0f, bar);
    }
    // Called for every kind, since drawCountdown itself rejects those without a time. The extra h
    // leaves as much room below the object as the bars take above it.
    drawCountdown(object, cx, r.y + r.height + h);
    if (hovered)
        drawNameBox(nameOf(object), 128, cx, top - 14, true);
}

void drawHealthBar(commandObj* object) {
    // While the pointer is over an in-game panel the bar is left out. Without a pointer object it
    // is still drawn.
    if (gamePointer && gamePointer->getPanelUnderPointer() != 0)
        return;
    rect r;
    object->getScreenRect(r);
    int32_t x = 0, w = 0;
    barSpan(r, x, w);
    const oxCColour colour = ownerColour(object, 255);
    // Three nested layers, 7, 5 and 3 high, each covering the middle of the one before. They start
    // at the top of the rectangle, not above it as in drawOverheadBars.
    addFilled(float(x), float(r.y), float(w), 7.0f, colour);
    addFilled(float(x + 1), float(r.y + 1), float(w - 2), 5.0f, dimmed(colour, 255));
    addFilled(float(x + 2), float(r.y + 2), healthFraction(object) * float(w - 4), 3.0f, colour);
}

// ---- rings, beam and guard line ------------------------------------------------------------------

void drawRangeRings(commandObj* object, uint32_t) {
    if (!the3dEngine || isTrackingCamRunning() || isCameraScripted())
        return;
    const float sight = object->getVisibleRange();
    // Written as a negated comparison so that a range that is not a number is turned away along
    // with zero and negative ones.
    if (!(sight > 0.0f))
        return;
    const objpos at = object->updatePosition();
    float minimum = 0.0f, maximum = 0.0f;
    if (object->combat) {
        const OBJ_TYPE weapon = object->combat->getWeaponType();
        const int mount = object->combat->getWeaponMount(0);
        // Weapon type 0, a type outside the table or an empty slot leaves both weapon ranges at 0,
        // and the sight range is still passed on.
        objectInfo* record =
            weapon > 0 && weapon < kObjectTypes ? objectInfoTable[weapon] : nullptr;
        if (record) {
            minimum = record->getTargetMinRange(mount);
            maximum = record->getTargetMaxRange(mount);
        }
    }
    // The primary selection's rings stay above the water; the hovered object's follow the ground.
    const bool primary = primaryHandle() == object->handleRecord.handle;
    the3dEngine->drawGroundMarker(at.x, at.y, at.z, sight, minimum, maximum, primary);
}

void drawBuildingOverlay(commandObj* object) {
    auto* b = dynamic_cast<building*>(object);
    const bool buildingType =
        (object->objType >= 32 && object->objType <= 70) || object->objType == kFlagType;
    // An x of exactly 0 means that no rally point is set. The type must be 32 to 70 or the flag
    // type as well, so being a building object is not enough.
    if (!b || !buildingType || b->rallyPoint.x == 0.0f)
        return;
    const objpos& from = object->getGlobalCentre();
    showRallyLine(from.x, from.y, from.z, b->rallyPoint.x, b->rallyPoint.y, b->rallyPoint.z);
}

void drawTargetLine(const objpos& from, const objpos& to) {
    // The line goes through the engine's own context and not the global renderContext, and nothing
    // is drawn until the engine has one.
    oxCRenderContext* context = the3dEngine ? the3dEngine->context : nullptr;
    if (!context)
        return;
    oxCVertex a, b;
    a.setCoords(oxCVector3d(from.x, from.y, from.z));
    b.setCoords(oxCVector3d(to.x, to.y, to.z));
    // The guard line is drawn at opacity 0.3.
    const oxCColour colour(40, 196, 64, int(0.3f * 255.0f));
    // Both ends get the same colour, with an opacity of 76 from 0.3 times 255 cut to a whole
    // number, so the line does not fade along its length.
    a.setColour(colour, true);
    b.setColour(colour, true);
    context->drawLine3d(a, b);
}
