// player and its saved kinds: construction, alliances, ratings, defeat, battalions, counters and
// the archive form. (Object creation and placement come later in player.cpp.)
#include "players/player.h"

#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/resourcemanager.h"
#include "audio/sfxtable.h"
#include "catalogue/objinfo.h"
#include "catalogue/tuningvalues.h"
#include "gui/lobbysettings.h"
#include "gui/objectdialog.h"
#include "players/gameplayers.h"
#include "players/heroes.h"
#include "players/player3d.h"
#include "players/teams.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/trace.h"
#include "world/comandob.h"
#include "world/dummypanel.h"
#include "world/objindex.h"

#include "oxmaterial.h"
#include "oxpalette.h"
#include "oxscene.h"
#include "oxtexture.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "oxlockstep.h"

// Keeps a player's state during a game: it builds and frees what the player owns, judges friends,
// credit and defeat, ranks battalions and moves all of it through the archive. A usable player
// comes from the full constructor, or from the empty one followed by a loading serialize, which
// makes what that constructor left out. The battalion list is kept by priority, and lookups, unit
// assignment and updates walk it from the front. In a load the player must claim what it owns,
// since the archive frees the rest after a failure. Colour tables, tech limit and local player are
// shared by all players.
int32_t player::localPlayerIndex = 0;
CTeam* player::localTeam = nullptr;
// Filled by buildTeamTexture and indexed by player number, not by colour index, as are the file
// names below.
oxCTexture* player::teamTextures[kPlayers] = {};
const char* const player::teamTextureFiles[kPlayers] = {"blank_.tga", "mc_.tga",    "tg_.tga",
                                                        "teamc_.tga", "teamd_.tga", "teame_.tga",
                                                        "teamf_.tga", "teamg_.tga", "teamh_.tga"};
// getColourWord reads this table, while takeTeamColour works from teamColours, so the two have to
// be edited separately.
uint32_t player::colourWords[kPlayers] = {0x0000FF, 0xFF0000, 0x00FF00, 0x00FFFF, 0xFFFF00,
                                          0xFF00FF, 0xFFFFFF, 0x808080, 0x1E1E1E};
oxCColour player::teamColours[kPlayers] = {
    oxCColour(255, 48, 48, 255),  oxCColour(48, 48, 255, 255),   oxCColour(48, 255, 48, 255),
    oxCColour(255, 255, 48, 255), oxCColour(255, 48, 255, 255),  oxCColour(48, 255, 255, 255),
    oxCColour(128, 160, 48, 255), oxCColour(128, 128, 128, 255), oxCColour(64, 64, 64, 255)};
// Shared by all players and set back to 7 by the full constructor, so a lower limit must be set
// after the last player is made.
int32_t player::maxTechLevel = 7;
int32_t player::classTable[8] = {1, 2, 2, 2, 2, 2, 2, 2};

namespace {

// Each of these static objects ties a player class to the name it is created by. They are built
// during static initialisation, before main runs.
poNDynCreate::factory<humanPlayer> humanFactory("humanPlayer");
poNDynCreate::factory<nullPlayer> nullFactory("nullPlayer");
poNDynCreate::factory<ccpPlayer> ccpFactory("ccpPlayer");
poNDynCreate::factory<humanPlayer3D> human3DFactory("humanPlayer3D");
poNDynCreate::factory<nullPlayer3D> null3DFactory("nullPlayer3D");
poNDynCreate::factory<ccpPlayer3D> ccp3DFactory("ccpPlayer3D");

// Kills lie in one flat block with a row of kKillTypes entries per player number; this is its
// whole length, used for both allocation and archiving.
constexpr int kKillArray = player::kPlayers * player::kKillTypes;
// The same number that the make list in player3d.h gives CommandCentre; the two must agree for the
// command centre defeat test to work.
constexpr int kCommandCentre = 36;

// Gives null while there is no engine, so callers test the result and a player can be made without
// any graphics.
oxCScene* engineScene() {
    return the3dEngine ? the3dEngine->scene : nullptr;
}

bool isLocal(const player* p) {
    return p == getLocalPlayer();
}

} // namespace

// Leaves arrays, material, message log and statistics unmade, because a loading serialize makes or
// reads them. madeForLoading stays true until that call has allocated the arrays.
player::player() : madeForLoading(true) {
    for (auto& row : panelFloats)
        for (float& f : row)
            f = 1.0f;
}

// The order of the steps matters: resetMaxAvailable needs the arrays, and buildTeamTexture and
// takeTeamColour put their results into the material if there is one. The player joins its team
// before its arrays exist, so code reached from addPlayer must not count on them.
player::player(int32_t n, CTeam* t, int32_t c)
    : credits(float(startCredits), float(maxCredits)), secondAccount(1000.0f, 1000.0f),
      thirdAccount(0.0f, 1000.0f) {
    material = new oxCMaterial();
    number = n;
    if (t)
        t->addPlayer(this);
    colourIndex = c;
    allocateArrays();
    resetMaxAvailable();
    messageLog = new dummyPanel();
    battleStats = new cBattleStats();
    ownBit = 1u << n;
    // Takes the low 16 bits without the player's own bit and without 0x200, then adds 0x20000. For
    // player 2 the own bit is 4: 0x204 flipped against 0xFFFF gives 0xFDFB, and the result is
    // 0x2FDFB.
    foreignMask = ((ownBit | 0x200u) ^ 0xFFFFu) | 0x20000u;
    buildTeamTexture();
    takeTeamColour();
    for (auto& row : panelFloats)
        for (float& f : row)
            f = 1.0f;
    maxTechLevel = 7;
}

// A 3D player's own destructor has run by now and dealt with the implementation, so that is not
// handled here. With dyn set nothing is freed, as in deleteImplementation.
player::~player() {
    if (dyn)
        return;
    freeOwned();
}

// Pointers and sizes are reset along with the memory, so a second call does nothing and getStored
// finds every block empty. serialize depends on this when it frees and then allocates again.
void player::freeArrays() {
    delete[] typeCounts;
    delete[] maxima;
    delete[] allowance;
    delete[] kills;
    delete[] losses;
    typeCounts = maxima = nullptr;
    allowance = nullptr;
    kills = losses = nullptr;
    for (int type = 0; type < kStoreBlocks; ++type) {
        delete[] blocks[type];
        blocks[type] = nullptr;
        blockSizes[type] = 0;
    }
}

// Works for a half-built player too, since deleting a null pointer does nothing. The player leaves
// its team only after its AI is gone; the team itself is not deleted.
void player::freeOwned() {
    freeArrays();
    delete battleStats;
    battleStats = nullptr;
    delete messageLog;
    messageLog = nullptr;
    deleteAi();
    if (team)
        team->removePlayer(this);
    delete material;
    material = nullptr;
}

// Deletes the battalions first, then the pool, then the four managers, so the managers still exist
// while battalions are being destroyed. All pointers end up null, which lets putAiParts install
// another set afterwards.
void player::deleteAi() {
    while (firstBattalion) {
        // The head moves on before the delete, so the list never starts with a battalion that is
        // already gone.
        battalion* b = firstBattalion;
        firstBattalion = b->next;
        delete b;
    }
    lastBattalion = nullptr;
    delete nullBattalionRef;
    nullBattalionRef = nullptr;
    delete resourceManager;
    delete requestManager;
    delete actionEngine;
    delete boltOns;
    resourceManager = nullptr;
    requestManager = nullptr;
    actionEngine = nullptr;
    boltOns = nullptr;
}

// Moves ownership of the whole AI out to the caller and leaves the player with none.
// serializeAiInPlace uses it to keep one set safe while another is read or deleted.
player::aiParts player::takeAiParts() {
    // The values are matched to the members of aiParts by position, so this order must follow the
    // order in that struct.
    aiParts parts{resourceManager, requestManager, actionEngine,    boltOns,
                  firstBattalion,  lastBattalion,  nullBattalionRef};
    putAiParts({});
    return parts;
}

// Overwrites the pointers without deleting what they held; the player's AI must have been taken or
// deleted before, or it leaks.
void player::putAiParts(const aiParts& parts) {
    resourceManager = parts.resources;
    requestManager = parts.requests;
    actionEngine = parts.actions;
    boltOns = parts.managers;
    firstBattalion = parts.first;
    lastBattalion = parts.last;
    nullBattalionRef = parts.pool;
}

// The empty parentheses zero each array, so counts start at 0 and store slots start null. Old
// arrays are not freed here, which is why freeArrays has to come first when the player already has
// some.
void player::allocateArrays() {
    typeCounts = new uint16_t[kTypes]();
    maxima = new uint16_t[kTypes]();
    allowance = new int32_t[kTypes]();
    kills = new int16_t[kKillArray]();
    losses = new int16_t[kTypes]();
    for (int type = 0; type < kStoreBlocks; ++type) {
        blocks[type] = new commandObj*[kStoreSlots]();
        blockSizes[type] = kStoreSlots;
    }
}

// Without a scene, or with a number outside the texture tables, the player simply goes without a
// texture. The name carries the player number, so player 3 gets teamTexture-3.
void player::buildTeamTexture() {
    oxCScene* scene = engineScene();
    if (!scene || number < 0 || number >= kPlayers)
        return;
    oxCTexture* texture = scene->createTexture();
    if (!texture)
        return;
    char name[32];
    std::snprintf(name, sizeof name, "teamTexture-%d", number);
    texture->getName().setString(name);
    teamTextures[number] = texture;
    // reload depends on the file name, so the name is set first.
    texture->setFilename(teamTextureFiles[number]);
    texture->reload();
    texture->select();
    texture->setUploadFlag(true);
    scene->addTexture(texture);
    // The material only refers to the texture; the texture was also handed to the scene above, and
    // freeOwned deletes the material alone.
    if (material) {
        material->setTexture(texture);
        material->setTexturingMode(OX_TEXTURING_PERSPECTIVE);
        material->setShadingMode(OX_SHADING_GOURAUD);
        material->setAlphaMode(OX_ALPHA_ON);
        material->setClampMode(OX_CLAMP_ON);
        material->setCullingMode(OX_CULLING_OFF);
    }
}

// The first entry of the scene's palette wins over the built-in table, and an index outside the
// table falls back to a default colour. The result goes both into colourWord and, if there is one,
// into the material.
void player::takeTeamColour() {
    // Without the scene's palette the player takes the built-in team colour of its index.
    oxCColour colour =
        colourIndex >= 0 && colourIndex < kPlayers ? teamColours[colourIndex] : oxCColour();
    if (oxCScene* scene = engineScene())
        if (oxCPalette* palette = scene->getTeamPalette(colourIndex))
            colour = palette->getColour(0);
    colourWord = colour.getARGB();
    if (material)
        material->setColour(colour);
}

// Objects carry the colour themselves, so after the player's own colour is renewed each stored
// object of types 1 to 70 is told as well. Empty slots are null and are skipped.
void player::setColourIndex(int32_t index) {
    colourIndex = index;
    takeTeamColour();
    for (int type = 1; type <= 70; ++type)
        for (int slot = 0; slot < blockSizes[type]; ++slot)
            if (commandObj* object = blocks[type][slot])
                object->setColourIndex(this);
}

uint32_t player::getColourWord(int index) {
    return index >= 0 && index < kPlayers ? colourWords[index] : 0;
}

// A player is its own friend even without a team; for any other player, team membership alone
// decides.
bool player::isFriendOf(const player* other) const {
    if (other == this)
        return true;
    return team && team->hasPlayer(other);
}

// Being no friend does not make an enemy: if either side has number 0 or no team, the answer is
// false. Player 3 and player 0 on different teams are therefore neither friends nor enemies.
bool player::isEnemyOf(const player* other) const {
    if (other == this || !other || number == 0 || other->number == 0 || !team || !other->team)
        return false;
    return !team->hasPlayer(other);
}

// Kind 2 is the one for which createPlayerOfKind builds a ccpPlayer3D.
bool player::isLocalOrComputer() const {
    return isLocal(this) || kind == 2;
}

// Counts enemy players whose command centre handle is still valid, one per player however many
// centres they have. first receives the lowest such slot, or 0 if there is none, which cannot be
// mistaken for a result because the search starts at slot 1. With centres in slots 3 and 5 it
// returns 2 and sets first to 3.
int32_t player::countEnemyCommandCentres(int32_t& first) const {
    first = 0;
    int32_t found = 0;
    const int32_t players = cJxGamePlayers::getNumPlayers();
    for (int32_t slot = 1; slot < players; ++slot) {
        const player* other = cJxGamePlayers::getPlayer(slot);
        if (!other || other == this || other->number == 0 || !team || !other->team ||
            other->team->hasPlayer(this))
            continue;
        if (!obj_index_list::isValidHandle(other->commandCentreHandle))
            continue;
        if (found++ == 0)
            first = slot;
    }
    return found;
}

// Compares income with spending per minute and asks for more credits when money is draining away.
// With 3500 credits the rating is AVERAGE while income keeps up, as 3500 reaches 3000, but POOR
// while spending is higher, as it misses 4000 and reaches 1000. assignToBattalion changes its
// order on BANKRUPT.
int32_t player::getCreditRating() const {
    const double in = advPM::getPerMinute(income, kRing);
    const double out = advPM::getPerMinute(spending, kRing);
    const float amount = credits.amount;
    const float rich = in >= out ? 6000.0f : 8000.0f;
    const float average = in >= out ? 3000.0f : 4000.0f;
    const float poor = in >= out ? 500.0f : 1000.0f;
    if (amount >= rich)
        return RICH;
    if (amount >= average)
        return AVERAGE;
    if (amount >= poor)
        return POOR;
    return BANKRUPT;
}

void player::setKindFlags(uint8_t first, uint8_t second, uint8_t third) {
    levelFlags[0] = first != 0;
    levelFlags[1] = second != 0;
    levelFlags[2] = third != 0;
}

// Judges one player by the game's victory condition and returns at once if the result is already
// settled, so sounds, resignation and dialogs happen a single time per player.
void player::checkDefeat(int32_t condition, int64_t timeLimit) {
    if (resultState == kLost || resultState == kWon)
        return;
    const bool local = isLocal(this);
    const int64_t now = gameClock.getTime();
    // A hero game for a player without a hero entry falls back to the plain test.
    if (condition == 4 && !heroInfo::get(number - 1))
        condition = 0;
    switch (condition) {
    case 0:
    case 2:
        // Condition 2 looks at units alone, condition 0 at units and buildings. Under 0 a player
        // with no units and one building plays on; under 2 that player has lost. Both counters are
        // kept by changeCommandCounts.
        if (unitCount == 0 && (condition == 2 || buildingCount == 0)) {
            resultState = kLost;
            if (!local)
                playInterfaceSound(436);
        }
        break;
    case 1:
        if (getTypeCount(kCommandCentre) == 0) {
            resultState = kLost;
            playInterfaceSound(local ? 438 : 438 + number);
        }
        break;
    // The game by score: until the time limit only the loss of everything counts, and after it one
    // call settles the result of every player from slot 1 on.
    case 3: {
        if (unitCount == 0 && buildingCount == 0)
            resultState = kLost;
        if (now < timeLimit)
            break;
        const int32_t players = cJxGamePlayers::getNumPlayers();
        player* best = nullptr;
        for (int32_t slot = 1; slot < players; ++slot) {
            player* p = cJxGamePlayers::getPlayer(slot);
            // Only a strictly higher score replaces the best so far, so on a tie the lower slot
            // wins. If nobody has more than 0, best stays null and every player is marked as
            // having lost.
            if (p && p->score > 0 && (!best || p->score > best->score))
                best = p;
        }
        for (int32_t slot = 1; slot < players; ++slot)
            if (player* p = cJxGamePlayers::getPlayer(slot))
                p->resultState = p == best ? kWon : kLost;
        break;
    }
    case 4: {
        const heroInfo* hero = heroInfo::get(number - 1);
        // The hero is looked up by handle, so a handle that no longer leads to a living object
        // counts as the hero's death.
        if (!obj_index_list::isValidHandle(hero->objectHandle)) {
            resultState = kLost;
            playInterfaceSound(local ? 437 : 438 + number);
        }
        break;
    }
    default:
        break;
    }
    if (resultState == kLost || resultState == kWon) {
        // The clock value is stored divided by 1000, so 125000 becomes 125.
        endTime = int32_t(now / 1000);
        finished = true;
    }
    // Under condition 3 the result comes from comparing scores, and no resignation is sent for it.
    if (condition != 3 && resultState == kLost) {
        resigned = true;
        theJx.orders.sendResign(colourIndex, 0);
    }
    if (resultState == kLost && local) {
        theObjectDialog.commandDialog(52, 2);
        theObjectDialog.commandDialog(47, 2);
    }
}

// Makes the log on first use, as a player from the empty constructor has none before it is loaded.
dummyPanel& player::getMessageLog() {
    if (!messageLog)
        messageLog = new dummyPanel();
    return *messageLog;
}

// Only the two shared lobby settings are written; no player's result changes in this call.
void endGameOutOfSync() {
    lobbyGameType = 3;
    lobbyTimeLimit = 0;
}

// ---- battalions --------------------------------------------------------------------------

battalion* player::link(battalion* b) {
    // Passing through here hands the new battalion to the player, which deletes it in
    // removeBattalion or deleteAi; callers get a pointer they must not delete.
    insertBattalion(b);
    return b;
}

battalion* player::createBattalion(int32_t action, int32_t k) {
    auto* made = new battalion(this);
    // Set before linking, so that the battalion is complete when it enters the list. Its place
    // depends on priority alone, as the constructor left it.
    made->action = action;
    made->kind = k;
    return link(made);
}

battalion* player::createBattalionAroundUnit(int32_t action, int32_t k, commandObj* unit,
                                             int32_t buildingType, int32_t rank) {
    return link(new battalion(this, action, k, unit, buildingType, rank));
}

battalion* player::createBattalionAtPosition(int32_t action, int32_t k, const objpos& at,
                                             int32_t buildingType, int32_t rank) {
    return link(new battalion(this, action, k, at, buildingType, rank));
}

battalion* player::createBattalionForZone(int32_t action, int32_t k, territory* where,
                                          int32_t buildingType, int32_t rank) {
    return link(new battalion(this, action, k, where, buildingType, rank));
}

battalion* player::createBattalionForZone(int32_t action, int32_t k, CZone* zone,
                                          int32_t buildingType, int32_t rank) {
    return link(new battalion(this, action, k, zone, buildingType, rank));
}

// Keeps the list in falling order of priority, with a newcomer behind its equals. Adding a 5 to 9,
// 5, 5, 2 passes the first three and stops at 2, so it lands just before the 2. The battalion must
// not be in a list yet, and a later change of priority does not move it.
void player::insertBattalion(battalion* b) {
    if (!b)
        return;
    battalion* at = firstBattalion;
    while (at && at->priority >= b->priority)
        at = at->next;
    b->next = at;
    // Reads the neighbour's previous pointer before that is redirected to b below. At the end of
    // the list, or in an empty one, the old last battalion takes its part.
    b->previous = at ? at->previous : lastBattalion;
    if (b->previous)
        b->previous->next = b;
    else
        firstBattalion = b;
    if (at)
        at->previous = b;
    else
        lastBattalion = b;
}

// The walk starts at the highest priority, so if several battalions share action, kind and target,
// the most important one is returned.
battalion* player::findBattalion(int32_t action, int32_t k, commandObj* target) const {
    for (battalion* b = firstBattalion; b; b = b->next) {
        // A stale handle matches no object at all.
        commandObj* object = obj_index_list::getObject(b->targetHandle);
        if (b->action == action && b->kind == k && object == target)
            return b;
    }
    return nullptr;
}

// Territories are compared by address, so only the very same object matches.
battalion* player::findBattalionForZone(int32_t action, int32_t k, const territory* where) const {
    for (battalion* b = firstBattalion; b; b = b->next)
        if (b->action == action && b->kind == k && b->targetTerritory == where)
            return b;
    return nullptr;
}

battalion* player::findBattalionForZone(int32_t action, int32_t k, const CZone* zone) const {
    for (battalion* b = firstBattalion; b; b = b->next)
        if (b->action == action && b->kind == k && b->targetZone == zone)
            return b;
    return nullptr;
}

// Takes the battalion out of the list, lets it give up its units and deletes it, so the caller
// must not use the pointer afterwards. The pool is the exception: it only gives up its units and
// lives on.
void player::removeBattalion(battalion* b, bool dropAll) {
    if (!b)
        return;
    bool listed = false;
    // The pool and other unlisted battalions must not be unlinked: their null neighbours would
    // look like both ends of the list, and firstBattalion and lastBattalion would be overwritten.
    for (battalion* at = firstBattalion; at; at = at->next)
        listed = listed || at == b;
    if (listed) {
        if (b->previous)
            b->previous->next = b->next;
        else
            firstBattalion = b->next;
        if (b->next)
            b->next->previous = b->previous;
        else
            lastBattalion = b->previous;
        b->next = b->previous = nullptr;
    }
    // Runs after the unlinking, so a walk over the list during the handover cannot meet this
    // battalion again.
    b->handUnitsTo(dropAll);
    if (b != nullBattalionRef)
        delete b;
}

void player::removeFlagBattalions() {
    battalion* b = firstBattalion;
    while (b) {
        // The successor is fetched first because removeBattalion may delete b.
        battalion* next = b->next;
        const bool capture = b->action == AP_ACTION_CAPTURE && b->kind == AP_CTYPE_FLAG;
        // Defence of a territory goes along with defence of a flag, whereas capture is removed
        // only for flags.
        const bool defend =
            b->action == AP_ACTION_DEFEND && (b->kind == AP_CTYPE_FLAG || b->kind == AP_CTYPE_TERR);
        if (capture || defend)
            removeBattalion(b, false);
        b = next;
    }
}

// Offers the unit to the battalions in order of priority until one takes it. The return value
// tells whether a battalion did; a unit that ends up offered to the pool still gives false.
bool player::assignToBattalion(sob* unit) {
    auto isFlagCapture = [](const battalion* b) {
        return b->action == AP_ACTION_CAPTURE && b->kind == AP_CTYPE_FLAG;
    };
    if (getCreditRating() != BANKRUPT) {
        for (battalion* b = firstBattalion; b; b = b->next)
            if (b->takeUnit(unit) == 1)
                return true;
    } else {
        // A bankrupt player fills its flag captures first, whatever their priority, and only then
        // offers the unit to the others. Two passes keep the order of priority within each group.
        for (battalion* b = firstBattalion; b; b = b->next)
            if (isFlagCapture(b) && b->takeUnit(unit) == 1)
                return true;
        for (battalion* b = firstBattalion; b; b = b->next)
            if (!isFlagCapture(b) && b->takeUnit(unit) == 1)
                return true;
    }
    if (nullBattalionRef)
        nullBattalionRef->takeUnit(unit);
    return false;
}

// One battalion returning 1 ends the round and the ones behind it wait for a later call. The next
// pointer is read after update, so a battalion that returns anything else must still exist at that
// point.
void player::updateBattalions() {
    for (battalion* b = firstBattalion; b; b = b->next)
        if (b->update() == 1)
            return;
}

// ---- counters ----------------------------------------------------------------------------

int16_t player::getKills(int byNumber, int type) const {
    // Both indices are checked on their own, because a type that is too large would otherwise land
    // in the next player's row.
    if (!kills || byNumber < 0 || byNumber >= kPlayers || type < 0 || type >= kKillTypes)
        return 0;
    return kills[byNumber * kKillTypes + type];
}

void player::addKill(int byNumber, int type) {
    if (kills && byNumber >= 0 && byNumber < kPlayers && type >= 0 && type < kKillTypes)
        ++kills[byNumber * kKillTypes + type];
}

int16_t player::getClassCount(int c) const {
    return c >= 0 && c < kBuildingClasses ? classCounts[c] : 0;
}

int16_t player::getPreviousClassCount(int c) const {
    return c >= 0 && c < kBuildingClasses ? previousClassCounts[c] : 0;
}

void player::addClassCount(int c) {
    if (c >= 0 && c < kBuildingClasses)
        ++classCounts[c];
}

// The loop starts at 1, so entry 0 keeps its value here, unlike in rollClassCounts.
void player::clearClassCounts() {
    for (int i = 1; i < kBuildingClasses; ++i)
        classCounts[i] = previousClassCounts[i] = 0;
}

// Closes a counting period: the current counts become the previous ones and counting starts again
// from 0. Each entry must be copied before it is cleared.
void player::rollClassCounts() {
    for (int i = 0; i < kBuildingClasses; ++i) {
        previousClassCounts[i] = classCounts[i];
        classCounts[i] = 0;
    }
}

void player::clearUnitClassCounts() {
    for (int i = 1; i < kUnitClasses; ++i)
        unitClassCounts[i] = 0;
}

void player::clearTypeCounts() {
    if (typeCounts)
        for (int i = 1; i < kTypes; ++i)
            typeCounts[i] = 0;
}

void player::clearLosses() {
    if (losses)
        for (int i = 1; i < kTypes; ++i)
            losses[i] = 0;
}

// Clears each player's row from type 1 on; column 0 is left as it is.
void player::clearKills() {
    if (kills)
        for (int p = 0; p < kPlayers; ++p)
            for (int i = 1; i < kKillTypes; ++i)
                kills[p * kKillTypes + i] = 0;
}

// Sets the build limits from the object table. A negative limit means no limit and becomes 0xFFFF
// in maxima and -1 in allowance; otherwise allowance is what is left, so a limit of 5 with 2
// already counted gives 3. A type without a record gets 0.
void player::resetMaxAvailable() {
    if (!maxima)
        return;
    for (int type = 1; type < kTypes; ++type) {
        objectInfo* record = objectInfoTable[type];
        const signed char most = record ? record->getMaxAvailable() : 0;
        maxima[type] = most < 0 ? uint16_t(0xFFFF) : uint16_t(most);
        allowance[type] = most < 0 ? -1 : int32_t(most) - int32_t(typeCounts[type]);
    }
    recountMaxAvailable();
}

// The total is derived from maxima and not archived, so it must be renewed whenever maxima
// changes, as resetMaxAvailable and a load do. It covers types 1 to 69, and a type without limit
// adds 65535.
void player::recountMaxAvailable() {
    maximaTotal = 0;
    if (maxima)
        for (int type = 1; type <= 69; ++type)
            maximaTotal += maxima[type];
}

// Types 1 to 31 are units and 32 to 70 buildings; other types, such as pickups, change neither
// counter. checkDefeat relies on both, so each creation needs a matching removal with the opposite
// delta.
void player::changeCommandCounts(int32_t type, int32_t delta) {
    if (type >= 1 && type <= 31)
        unitCount += delta;
    else if (type >= 32 && type <= 70)
        buildingCount += delta;
}

// Row 0 of panelFloats holds the health factors of classes 0 to 5. Any other class gets the
// neutral 1.0.
float player::getHealthFactor(int32_t unitClass) const {
    return unitClass >= 0 && unitClass < 6 ? panelFloats[0][unitClass] : 1.0f;
}

void player::setHealthFactor(int32_t unitClass, float factor) {
    if (unitClass >= 0 && unitClass < 6)
        panelFloats[0][unitClass] = factor;
}

// The ring of spending entries, with that of income, feeds the comparison in getCreditRating. An
// index outside the ring is ignored.
void player::setSpendingEntry(int32_t index, double amount, int64_t frameMs) {
    if (index >= 0 && index < kRing)
        spending[index] = advPM(amount, frameMs);
}

void player::setIncomeEntry(int32_t index, double amount, int64_t frameMs) {
    if (index >= 0 && index < kRing)
        income[index] = advPM(amount, frameMs);
}

// Null stands both for an empty slot and for a type or slot out of range, so callers can run over
// slots without further checks.
commandObj* player::getStored(int type, int slot) const {
    if (type < 0 || type >= kStoreBlocks || slot < 0 || slot >= blockSizes[type])
        return nullptr;
    return blocks[type][slot];
}

int32_t player::getStoreSize(int type) const {
    return type >= 0 && type < kStoreBlocks ? blockSizes[type] : 0;
}

// The advisor is held by handle, so one that no longer exists counts as not infected.
bool player::isAdvisorInfected() const {
    commandObj* advisor = obj_index_list::getObject(advisorHandle);
    return advisor && advisor->isInfected();
}

// ---- the archive form --------------------------------------------------------------------

void player::serializeClassPart(poCArchive& archive, bool loading) {
    for (int32_t& entry : classTable)
        archive.serialize(entry, loading);
    for (uint32_t& word : colourWords)
        archive.serialize(word, loading);
    for (oxCColour& colour : teamColours) {
        uint32_t word = colour.getARGB();
        archive.serialize(word, loading);
        if (loading)
            colour.setRGBA(word);
    }
    archive.serialize(localPlayerIndex, loading);
    archive.serialize(maxTechLevel, loading);
    archive.serialize(localTeam, loading);
}

// Takes over the battalions just read. On a failed archive the pointers are dropped without
// deleting, as the archive frees those objects itself.
void player::claimBattalions(poCArchive& archive) {
    if (archive.isFailed()) {
        firstBattalion = lastBattalion = nullptr;
        nullBattalionRef = nullptr;
        return;
    }
    // The list is the player's: each member is claimed once; a member claimed before (a loop or
    // a shared battalion in a forged archive) ends the list there.
    battalion* previous = nullptr;
    for (battalion* b = firstBattalion; b; previous = b, b = b->next) {
        // The pool must not be a list member as well, or it would be deleted twice. Cutting at the
        // last claimed battalion also ends a loop, since a battalion met again cannot be claimed
        // again.
        if (b == nullBattalionRef || !archive.claim(b)) {
            if (previous)
                previous->next = nullptr;
            else
                firstBattalion = nullptr;
            break;
        }
        // The backward links are rebuilt from the forward ones, so whatever the archive held for
        // them does not matter.
        b->previous = previous;
    }
    // Found anew by walking, because the list may have been cut short above and the value read
    // could then name a battalion outside it.
    lastBattalion = nullptr;
    for (battalion* b = firstBattalion; b; b = b->next)
        lastBattalion = b;
    if (nullBattalionRef && !archive.claim(nullBattalionRef)) {
        archive.fail("player: its unit pool is another's");
        nullBattalionRef = nullptr;
    }
}

// The computer player's AI objects, owned by the player: each read one must be this player's and
// claimed once; the battalions and the action engine's queue must point at each other.
void player::serializeAi(poCArchive& archive, bool loading) {
    // Loading goes into local pointers, so the player's present managers stay untouched until
    // their replacements have been checked. All four are read before the first check to keep the
    // archive's order.
    aiResourceManager* resources = loading ? nullptr : resourceManager;
    archive.serialize(resources, loading);
    aiRequestManager* requests = loading ? nullptr : requestManager;
    archive.serialize(requests, loading);
    aiActionEngine* actions = loading ? nullptr : actionEngine;
    archive.serialize(actions, loading);
    aiBoltOnManagerManager* managers = loading ? nullptr : boltOns;
    archive.serialize(managers, loading);
    if (!loading)
        return;
    if (archive.isFailed())
        return;
    if ((resources && resources->getPlayer() != this) || !archive.claim(resources)) {
        archive.fail("player: its resource manager is another's");
        return;
    }
    // Each manager is installed as soon as it is claimed. If a later one fails, the earlier ones
    // already belong to the player and the archive keeps the rest.
    delete resourceManager;
    resourceManager = resources;
    if ((requests && requests->getPlayer() != this) || !archive.claim(requests)) {
        archive.fail("player: its request manager is another's");
        return;
    }
    delete requestManager;
    requestManager = requests;
    if ((actions && actions->getPlayer() != this) || !archive.claim(actions)) {
        archive.fail("player: its action engine is another's");
        return;
    }
    delete actionEngine;
    actionEngine = actions;
    if (!archive.claim(managers)) {
        archive.fail("player: its bolt-on managers are another's");
        return;
    }
    delete boltOns;
    boltOns = managers;
    // A resource manager always has its request manager, which always has its action engine.
    if (resourceManager && !requestManager)
        requestManager = new aiRequestManager(this);
    // Must follow the test above: a request manager created there gets its action engine here.
    if (requestManager && !actionEngine)
        actionEngine = new aiActionEngine(this);
}

// A battalion's action is one of the engine's queue that names it back, and a queued action
// names a battalion of this player (or none). A link that is not so is cut (what it named may
// be gone with the failed read) and fails the archive.
void player::checkActionLinks(poCArchive& archive) {
    // Links are checked against sets of addresses, so a pointer can be judged without following
    // it.
    std::set<const battalion*> mine;
    for (battalion* b = firstBattalion; b; b = b->next)
        mine.insert(b);
    if (nullBattalionRef)
        mine.insert(nullBattalionRef);
    std::set<const aiActionPacket*> queued;
    // The walk ends at the first null, which marks the end of the queue; without an engine there
    // is nothing to walk.
    for (int32_t i = 0; actionEngine && actionEngine->queuedAt(i); ++i) {
        aiActionPacket* p = actionEngine->queuedAt(i);
        queued.insert(p);
        if (p->battalion && !mine.count(p->battalion)) {
            p->battalion = nullptr;
            archive.fail("player: a queued action names a battalion of another");
        }
    }
    for (battalion* b = firstBattalion; b; b = b->next)
        cutForeignAction(archive, b, queued);
    if (nullBattalionRef)
        cutForeignAction(archive, nullBattalionRef, queued);
    // Only a sound read leaves links that name what the player owns.
    if (archive.isFailed())
        return;
    for (battalion* b = firstBattalion; b; b = b->next)
        b->linked = true;
    if (nullBattalionRef)
        nullBattalionRef->linked = true;
    if (actionEngine)
        actionEngine->markLinked();
}

void player::cutForeignAction(poCArchive& archive, battalion* b,
                              const std::set<const aiActionPacket*>& queued) {
    // The lookup in the queue comes first, so that a packet not found there is never followed to
    // its battalion; it might no longer exist.
    if (b->actionPacket && (!queued.count(b->actionPacket) || b->actionPacket->battalion != b)) {
        b->actionPacket = nullptr;
        archive.fail("player: battalion %d names an action that is not queued for it",
                     int(b->getId()));
    }
}

namespace {

// The records of the player's battalions and pool that their units point at.
std::vector<battalionObject*> linkedRecords(player* p) {
    std::vector<battalionObject*> out;
    const auto add = [&](battalionObject* first) {
        for (battalionObject* r = first; r; r = r->next)
            if (commandObj* u = r->unit(); u && u->battalion == r)
                out.push_back(r);
    };
    for (battalion* b = p->getFirstBattalion(); b; b = b->next) {
        add(b->firstMember);
        add(b->constructorRecord);
    }
    if (nullBattalion* pool = p->getNullBattalion())
        for (int32_t type = 1; type <= nullBattalion::kPoolTypes; ++type)
            add(pool->firstRecordOfType(type));
    return out;
}

} // namespace

// Saves or replaces only the AI of a player whose units stay in the world. As those units are not
// read again, their pointers to battalion records are archived as a separate list and set at the
// end. It returns false on failure, with the old AI back in place.
bool player::serializeAiInPlace(poCArchive& archive, bool loading) {
    if (!loading) {
        serializeAi(archive, false);
        archive.serialize(firstBattalion, false);
        archive.serialize(lastBattalion, false);
        archive.serialize(nullBattalionRef, false);
        std::vector<battalionObject*> records = linkedRecords(this);
        // The count goes ahead of the records, as the reading side needs it to know where the list
        // ends.
        uint32_t count = uint32_t(records.size());
        archive.serialize(count, false);
        for (battalionObject*& r : records)
            archive.serialize(r, false);
        return !archive.isFailed();
    }
    // The player's own AI stays aside until the read is known to be sound.
    const aiParts kept = takeAiParts();
    serializeAi(archive, true);
    archive.serialize(firstBattalion, true);
    archive.serialize(lastBattalion, true);
    archive.serialize(nullBattalionRef, true);
    claimBattalions(archive);
    checkActionLinks(archive);
    uint32_t count = 0;
    archive.serialize(count, true);
    std::vector<battalionObject*> records;
    if (archive.checkCount(count, 5, "player: unit links"))
        for (uint32_t i = 0; i < count && !archive.isFailed(); ++i) {
            battalionObject* r = nullptr;
            archive.serialize(r, true);
            // Only a record of the lists just read (claimed by them), with a live unit.
            if (archive.isFailed())
                break;
            // A record must have been claimed during this read, otherwise a unit could be tied to
            // a record that nobody in the new lists owns.
            if (!r || !archive.isClaimed(r) || !r->unit()) {
                archive.fail("player: a unit link names no record of a unit");
                break;
            }
            records.push_back(r);
        }
    if (archive.isFailed()) {
        // What the failed read installed was claimed and is the player's to delete; the rest
        // the archive frees.
        deleteAi();
        putAiParts(kept);
        return false;
    }
    // Lifts the new set out so that the old one can go back into the fields, the only place
    // deleteAi works on.
    const aiParts read = takeAiParts();
    // The old AI goes as the player would delete it (its records let their units go) ...
    putAiParts(kept);
    deleteAi();
    putAiParts(read);
    // ... and the units point at the records read, as a loaded unit does.
    for (battalionObject* r : records)
        r->unit()->battalion = r;
    return true;
}

// Reading and writing run through the same calls, so the order of the statements is the archive's
// layout; moving, adding or dropping a field changes the format. Several steps give up early on a
// failed load, which leaves the later fields unread.
void player::serialize(poCArchive& archive, bool loading) {
    if (!loading)
        trace("ACHTUNG!!!! -> Writing Player THIS=0x%x", unsigned(uintptr_t(this)));
    if (archive._isFirstSerialize("player"))
        serializeClassPart(archive, loading);
    archive.serialize(colourIndex, loading);
    archive.serialize(number, loading);
    // Checked before anything else is read, since both numbers later serve as indices into tables
    // of kPlayers entries.
    if (loading && !archive.isFailed() &&
        (colourIndex < 0 || colourIndex >= kPlayers || number < 0 || number >= kPlayers)) {
        archive.fail("player: colour index %d or player number %d outside 0..8", colourIndex,
                     number);
        return;
    }
    archive.serialize(kind, loading);
    archive.serialize(team, loading);
    // A team keeps no members in the archive: its players join it again as they are read.
    if (loading && team) {
        // The pointer is cleared first, so that addPlayer meets a player without a team and makes
        // the membership on both sides itself.
        CTeam* joined = team;
        team = nullptr;
        joined->addPlayer(this);
    }
    archive.serialize(resultState, loading);
    archive.serialize(endTime, loading);
    archive.serialize(credits, loading);
    archive.serialize(secondAccount, loading);
    archive.serialize(thirdAccount, loading);
    archive.serialize(unusedAfterAccounts, loading);
    if (loading) {
        // Stops before the arrays are replaced, so a load that failed this early leaves them as
        // they were.
        if (archive.isFailed())
            return;
        freeArrays();
        allocateArrays();
        madeForLoading = false;
    }
    // These are raw blocks of fixed length, so a change to kTypes, kKillTypes or kPlayers changes
    // the archive's layout as well.
    archive.serialize(typeCounts, sizeof(uint16_t), kTypes, loading);
    archive.serialize(maxima, sizeof(uint16_t), kTypes, loading);
    archive.serialize(allowance, sizeof(int32_t), kTypes, loading);
    archive.serialize(kills, sizeof(int16_t), kKillArray, loading);
    archive.serialize(losses, sizeof(int16_t), kTypes, loading);
    archive.serialize(classCounts, sizeof(int16_t), kBuildingClasses, loading);
    archive.serialize(previousClassCounts, sizeof(int16_t), kBuildingClasses, loading);
    archive.serialize(unitClassCounts, sizeof(int16_t), kUnitClasses, loading);
    for (int i = 0; i < kRing; ++i) {
        archive.serialize(income[i], loading);
        archive.serialize(spending[i], loading);
    }
    // What the player owns it claims; after a failed read the archive frees what it made.
    archive.serialize(battleStats, loading);
    // An object that was not claimed must not stay in the field: the player's destructor would
    // delete it in addition to the archive.
    if (loading && (archive.isFailed() || !archive.claim(battleStats))) {
        battleStats = nullptr;
        return;
    }
    archive.serialize(implementation, loading);
    // Same rule as for the statistics; here it is the 3D player's destructor that would delete it.
    if (loading && (archive.isFailed() || !archive.claim(implementation))) {
        implementation = nullptr;
        return;
    }
    serializeAi(archive, loading);
    if (loading && archive.isFailed())
        return;
    archive.serialize(commandCentreHandle, loading);
    archive.serialize(techLevel, loading);
    archive.serialize(territoryCount, loading);
    archive.serialize(joinedCount, loading);
    archive.serialize(workBudget, loading);
    archive.serialize(position, loading);
    archive.serialize(workDemand, loading);
    archive.serialize(unitCount, loading);
    archive.serialize(buildingCount, loading);
    archive.serialize(firstBattalion, loading);
    archive.serialize(lastBattalion, loading);
    archive.serialize(nullBattalionRef, loading);
    // Waits until list and pool are both read, because claimBattalions compares them and
    // checkActionLinks needs the action engine from serializeAi too.
    if (loading) {
        claimBattalions(archive);
        checkActionLinks(archive);
    }
    archive.serialize(countdown, loading);
    archive.serialize(unnamedFlag, loading);
    archive.serialize(ownBit, loading);
    archive.serialize(foreignMask, loading);
    // The columns form the outer loop, so the archive holds the first value of every row, then the
    // second of every row, and so on, not the order in memory.
    for (int column = 0; column < 6; ++column)
        for (auto& row : panelFloats)
            archive.serialize(row[column], loading);
    // Entry 4 comes last in the archive; the list spells out that order and must not be turned
    // into a plain loop.
    for (int i : {0, 1, 2, 3, 5, 6, 7, 4})
        archive.serialize(panelBools[i], loading);
    // The total is not in the archive and follows from the maxima read above.
    if (loading)
        recountMaxAvailable();
    for (int32_t& level : researchLevels)
        archive.serialize(level, loading);
    archive.serialize(aiFlag, loading);
    archive.serialize(aiAttackStance, loading);
    archive.serialize(aiDefenceStance, loading);
    for (bool& flag : levelFlags)
        archive.serialize(flag, loading);
    archive.serialize(territoryPercent, loading);
    archive.serialize(panelValue, loading);
    archive.serialize(score, loading);
    archive.serialize(resigned, loading);
    archive.serialize(trailingValue, loading);
    // The skirmish preference a mission's "SKPR" set: after the record's own fields, so that a
    // loaded computer player goes on taking territories or raiding as before the save.
    archive.serialize(skirmishPreference, loading);
    // Log, texture and colour are not archived but made anew, and only after a sound read. The
    // material has to exist before buildTeamTexture and takeTeamColour, which fill it.
    if (loading && !archive.isFailed()) {
        delete messageLog;
        messageLog = new dummyPanel();
        if (!material)
            material = new oxCMaterial();
        buildTeamTexture();
        takeTeamColour();
        colourWord = material->getColour().getARGB();
    }
    archive.serialize(finished, loading);
    archive.serialize(maxUnits, loading);
    archive.serialize(pendingObjects, loading);
    for (int32_t& queued : queuedResearch)
        archive.serialize(queued, loading);
    for (uint8_t& granted : techFlags) {
        archive.serialize(granted, loading);
        // A flag may only be 0 or 1; 2 or more fails the load.
        if (loading && granted > 1)
            archive.fail("player: technology flag %d", int(granted));
    }
}

// The player part is called by its qualified name, as a virtual call would come straight back
// here. It runs only when serializeBase returns true.
void humanPlayer::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        player::serialize(archive, loading);
}

void nullPlayer::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        player::serialize(archive, loading);
}

void ccpPlayer::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        player::serialize(archive, loading);
}

namespace {
// The factory a 3D player owns; a player read from an archive owns the one it read.
void deleteImplementation(player& p) {
    if (dyn)
        return;
    delete p.getImplementation();
    p.setImplementation(nullptr);
}
} // namespace

humanPlayer3D::~humanPlayer3D() {
    deleteImplementation(*this);
}
nullPlayer3D::~nullPlayer3D() {
    deleteImplementation(*this);
}
ccpPlayer3D::~ccpPlayer3D() {
    deleteImplementation(*this);
}

void humanPlayer3D::serialize(poCArchive& archive, bool loading) {
    // The result is not used, as this class has no shared part of its own. The call is made in
    // both directions and ahead of the base part, so reading and writing stay in step.
    archive._isFirstSerialize("humanPlayer3D");
    humanPlayer::serialize(archive, loading);
}
void nullPlayer3D::serialize(poCArchive& archive, bool loading) {
    archive._isFirstSerialize("nullPlayer3D");
    nullPlayer::serialize(archive, loading);
}
void ccpPlayer3D::serialize(poCArchive& archive, bool loading) {
    archive._isFirstSerialize("ccpPlayer3D");
    ccpPlayer::serialize(archive, loading);
}

// Builds a ready player: kind 0 gives a null player, 1 a human and 2 a computer player. Any other
// kind returns null with nothing created, so callers must test the result. The new player belongs
// to the caller.
player* createPlayerOfKind(int32_t number, int32_t kind, CTeam* team, int32_t colourIndex) {
    player* made = nullptr;
    switch (kind) {
    case 0:
        made = new nullPlayer3D(number, team, colourIndex);
        break;
    case 1:
        made = new humanPlayer3D(number, team, colourIndex);
        break;
    case 2:
        made = new ccpPlayer3D(number, team, colourIndex);
        break;
    default:
        return nullptr;
    }
    // The constructors leave the factory and the kind unset, so both are filled in here before the
    // player is handed out. The player3D made here is deleted by the player's own destructor.
    made->setImplementation(new player3D());
    made->setKind(kind);
    return made;
}
