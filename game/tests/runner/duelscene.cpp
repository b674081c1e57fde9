// The runner's duel table: every pair of armed ground unit types fights on open ground with
// equal total cost, headless, on the shipped balance values; the winners are checked against the
// committed table, and the table against the balance's promises.
#include "duelscene.h"

#include "buildings/effectcleanup.h"
#include "catalogue/objinfo.h"
#include "players/gameplayers.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "players/player.h"
#include "scenekit.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "units/strikeplane.h"
#include "world/apath.h"
#include "world/comandob.h"
#include "world/combat.h"
#include "world/objecthandler.h"
#include "world/objindex.h"
#include "world/shot.h"

#include "oxanimator.h"
#include "oxnode.h"
#include "oxscene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// ---- The duellists ---------------------------------------------------------------------------
// Every armed ground unit type, each made by its owner's factory as the game makes it (it joins
// the live-object list). The engineer converts rather than fights and the mobile missile
// launcher only shoots at the air: neither is a duellist of the ground table.
const char* const kDuellists[] = {
    "Laser",  "Psycho",     "Pyro",        "Tough",       "Sniper",     "Exexpert", "Spy",
    "Hummer", "Light Tank", "Meduim Tank", "Mortar Tank", "Heavy Tank", "Shockv",   "Disrupter",
};

// The air table: each armed aircraft type against each type that shoots at the air, at equal
// cost. The transport helicopters are unarmed, the gunboat fights on water only.
const char* const kAircraft[] = {"Scout", "Attack Copter", "Wasp", "Fighter", "Stealth"};
const char* const kAntiAir[] = {"Mobile Missile", "Tough", "Anti Air Gun", "Anti Missile Gun"};
// The planes fly one strike each (an attack order at the nearest enemy) and are gone at its end.
const char* const kPlanes[] = {"Fighter", "Stealth"};

template <size_t N> bool listed(const char* const (&list)[N], const std::string& name) {
    return std::any_of(std::begin(list), std::end(list), [&](const char* d) { return name == d; });
}

bool isDuellist(const std::string& name) {
    return listed(kDuellists, name) || listed(kAircraft, name) || listed(kAntiAir, name);
}

bool isPlane(const std::string& name) {
    return listed(kPlanes, name);
}

// ---- The duels ---------------------------------------------------------------------------------

// One side of a duel: a type, how many of it, and whether it holds its ground (fires at what
// comes into reach, never moves).
struct Side {
    std::string type;
    int count = 1;
    bool holds = false;
};

struct Duel {
    Side a, b;
    // A row of the air table (aircraft against anti-air).
    bool air = false;
    // "<A> x<n> | <B> x<m>[ static]": the row's key in the table.
    std::string key() const {
        return a.type + " x" + std::to_string(a.count) + " | " + b.type + " x" +
               std::to_string(b.count) + (b.holds ? " static" : "");
    }
};

int costOf(const std::string& type) {
    const int32_t t = objectInfo::getObjectTypeByName(type.c_str());
    return t > 0 && objectInfoTable[t] ? int(objectInfoTable[t]->getMaterialCost()) : 0;
}

// The two types, each as many as make the costs equal.
Duel equalCost(const char* a, const char* b, bool air) {
    const int ca = std::max(costOf(a), 1), cb = std::max(costOf(b), 1);
    const int g = std::gcd(ca, cb);
    return {{a, cb / g, false}, {b, ca / g, false}, air};
}

// Every pair once, in the duellists' order, at equal cost; then the mortar against a heavy tank
// that holds its ground out of the mortar's reach: alone, since a neighbour's call for help would
// send a second one on against the mortar. The air table's rows follow: every aircraft type
// against every anti-air type.
std::vector<Duel> duels() {
    std::vector<Duel> all;
    for (size_t i = 0; i < std::size(kDuellists); ++i)
        for (size_t j = i + 1; j < std::size(kDuellists); ++j)
            all.push_back(equalCost(kDuellists[i], kDuellists[j], false));
    all.push_back({{"Mortar Tank", 1, false}, {"Heavy Tank", 1, true}});
    for (const char* aircraft : kAircraft)
        for (const char* antiAir : kAntiAir)
            all.push_back(equalCost(aircraft, antiAir, true));
    return all;
}

// The ground rows are fought in the table's first parts, row n in part n mod kGroundParts; the
// air rows after them in the last parts, air row m in part kGroundParts + m mod kAirParts. The
// seed of a duel is its row's number: the ground rows keep theirs as the air rows are added.
constexpr int kGroundParts = 4;
constexpr int kAirParts = duelScene::kTableParts - kGroundParts;

int partOf(const std::vector<Duel>& all, size_t row) {
    const size_t ground =
        size_t(std::count_if(all.begin(), all.end(), [](const Duel& d) { return !d.air; }));
    return row < ground ? int(row % kGroundParts) : kGroundParts + int((row - ground) % kAirParts);
}

// The arena: the level flat by the shore north of the local player's base, clear of the level's
// objects (the ground within 0.3 of one height) and of the cells that stand out over the ground
// (a line of sight over one is cut: a rock at x 16, z 48 lies just south). The sides face each
// other across x, each in a column along z.
constexpr float kArenaZ = 54.0f;
constexpr float kSideX[2] = {11.0f, 21.0f};
constexpr float kSpacing = 1.6f;
constexpr float kBuildingSpacing = 2.5f;
// A side of more stands in several columns, one behind the other.
constexpr int kColumnUnits = 6;
constexpr int kColumnBuildings = 4;
constexpr int32_t kFirstBuilding = 32;
constexpr int32_t kLastBuilding = 70;
// A duel that nobody has won after this many frames (90 s) is a draw.
constexpr int32_t kDuelFrames = 1365;
// Idle fighters are sent against the nearest enemy every so many frames.
constexpr int32_t kOrderEvery = 15;
// Frames a strike's bombs get to land after the last plane dropped its load.
constexpr int32_t kStrikeSettleFrames = 75;
// Frames a duel's shots get to land or go before the next duel.
constexpr int32_t kSettleFrames = 45;
constexpr uint16_t kReplace = 0x20;

struct Result {
    std::string winner; // a type, or "draw"
    int32_t frames = 0;
    int left = 0;
};

struct Fighter {
    int32_t handle = 0;
    int side = 0;
    bool holds = false;
    // A plane: one strike, ordered at the start.
    bool strikes = false;
};

commandObj* liveFighter(const Fighter& f) {
    commandObj* o = obj_index_list::getObject(f.handle);
    return o && !(o->flags & game_object::kKilledFlag) ? o : nullptr;
}

float distanceSquaredXZ(const objpos& a, const objpos& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// One frame of the running game without drawing: the scene's update (which animates the routes
// and hands the frame's contacts to the world), the world, the orders due, the clock.
void stepWorld() {
    oxCAnimator::setTime(float(gameClock.getTime()) * 0.001f, false);
    if (the3dEngine && the3dEngine->scene) {
        setDeferModelFrees(true);
        the3dEngine->scene->update();
        setDeferModelFrees(false);
    }
    apath::discard();
    if (theObjectHandler)
        theObjectHandler->update();
    sceneKit::settleRoutes();
    theJx.orders.processFrame();
    gameClock.update(false);
}

// Where a player's attack order sends a unit: toward the target, at most a short step (the
// enemy comes on too), and no closer than well inside the reach of its first weapon and beyond
// its least reach. A unit's target search measures the reach in all three coordinates: with a
// flying side the place on the ground lies nearer by the height between the two (a helicopter
// at cruise height would hover out of its own and its enemy's reach).
constexpr float kStep = 2.0f;

objpos firingPlace(commandObj* self, commandObj* enemy) {
    const objpos target = enemy->position;
    const OBJ_TYPE weapon = self->info ? self->info->getDefaultWeapon() : 0;
    objectInfo* w = weapon > 0 && weapon < kObjectTypes ? objectInfoTable[weapon] : nullptr;
    float reach =
        w ? std::max(0.8f * w->getTargetMaxRange(0), 1.2f * w->getTargetMinRange(0)) : 1.0f;
    if (!self->isOnGround() || !enemy->isOnGround()) {
        const float dy = target.y - self->position.y;
        reach = std::sqrt(std::max(reach * reach - dy * dy, 0.0f));
    }
    const float dx = target.x - self->position.x, dz = target.z - self->position.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d <= reach || d <= 0.0f)
        return self->position;
    const float go = std::min(kStep, d - reach);
    return objpos(self->position.x + dx / d * go, self->position.y, self->position.z + dz / d * go);
}

commandObj* nearestEnemy(const Fighter& f, const commandObj* self,
                         const std::vector<Fighter>& fighters) {
    commandObj* nearest = nullptr;
    float best = 0.0f;
    for (const Fighter& e : fighters) {
        commandObj* enemy = e.side != f.side ? liveFighter(e) : nullptr;
        const float d = enemy ? distanceSquaredXZ(self->position, enemy->position) : 0.0f;
        if (enemy && (!nearest || d < best)) {
            nearest = enemy;
            best = d;
        }
    }
    return nearest;
}

// Whether the duel has planes and each one still flying has dropped its load.
bool allDropped(const std::vector<Fighter>& fighters) {
    bool planes = false;
    for (const Fighter& f : fighters) {
        if (!f.strikes)
            continue;
        planes = true;
        auto* plane = dynamic_cast<strikePlane*>(liveFighter(f));
        if (plane && !plane->bombDropped)
            return false;
    }
    return planes;
}

// Sends each plane on its strike at the nearest enemy's place, as a player's attack order on
// the ground would.
void orderStrikes(const std::vector<Fighter>& fighters) {
    for (const Fighter& f : fighters) {
        commandObj* self = f.strikes ? liveFighter(f) : nullptr;
        commandObj* nearest = self ? nearestEnemy(f, self, fighters) : nullptr;
        if (!nearest)
            continue;
        orderPacket strike(ORDER_ATTACK, 0);
        strike.setTargetPosition(nearest->position);
        self->orders.add(strike, 0);
    }
}

// Sends each idle fighter that may move against the nearest live enemy.
void orderIdle(const std::vector<Fighter>& fighters) {
    for (const Fighter& f : fighters) {
        commandObj* self = liveFighter(f);
        if (!self || f.holds || f.strikes)
            continue;
        if (self->state != GS_STAND && self->state != GS_ATTACK)
            continue;
        commandObj* nearest = nearestEnemy(f, self, fighters);
        if (!nearest)
            continue;
        // Within reach the unit's own combat takes it on; an order would only interrupt it.
        const objpos place = firingPlace(self, nearest);
        if (place.x == self->position.x && place.z == self->position.z)
            continue;
        // A plain move: the unit's own combat takes on what comes into its reach (an attack
        // order's pursuit would drive it to point-blank range).
        const objpos none;
        theJx.orders.sendMove(OM_SENDMOVE, ORDER_MOVE, self, kReplace, 0, place, none, none, 0,
                              self->handleRecord.handle, 0, 0, 0);
    }
}

// Where the i-th of a side's units stands, relative to its side's middle: columns along z of at
// most kColumnUnits (kColumnBuildings of buildings), further columns before the first (toward
// the enemy, so that the arena stays the ground between the two sides' first columns).
struct Layout {
    float spacing = kSpacing;
    int columns = 1;
    int perColumn = 1;
};

Layout layoutOf(const Side& side) {
    const int32_t t = objectInfo::getObjectTypeByName(side.type.c_str());
    const bool structure = t >= kFirstBuilding && t <= kLastBuilding;
    const int most = structure ? kColumnBuildings : kColumnUnits;
    Layout l;
    l.spacing = structure ? kBuildingSpacing : kSpacing;
    l.columns = (std::max(side.count, 1) + most - 1) / most;
    l.perColumn = (side.count + l.columns - 1) / l.columns;
    return l;
}

objpos placeOf(const Side& side, int sideIndex, int i) {
    const Layout l = layoutOf(side);
    const int column = i / l.perColumn, row = i % l.perColumn;
    const int inColumn = std::min(l.perColumn, side.count - column * l.perColumn);
    const float z = kArenaZ + (float(row) - float(inColumn - 1) * 0.5f) * l.spacing;
    const float ahead = float(column) * l.spacing * (sideIndex == 0 ? 1.0f : -1.0f);
    return objpos(kSideX[sideIndex] + ahead, 0.0f, z);
}

// The arena's cells, with a cell's margin around the columns of the largest side: the first
// that stands out over the ground, or "" when there is none.
std::string arenaFault(const std::vector<Duel>& all) {
    float half = 1.0f;
    for (const Duel& d : all) {
        for (const Side* side : {&d.a, &d.b}) {
            const Layout l = layoutOf(*side);
            half = std::max(half, float(l.perColumn - 1) * 0.5f * l.spacing + 1.0f);
        }
        const Layout a = layoutOf(d.a), b = layoutOf(d.b);
        if (float(a.columns - 1) * a.spacing + float(b.columns - 1) * b.spacing >=
            kSideX[1] - kSideX[0])
            return "the columns of " + d.key() + " meet";
    }
    for (int z = int(kArenaZ - half); z <= int(kArenaZ + half); ++z)
        for (int x = int(kSideX[0]) - 1; x <= int(kSideX[1]) + 1; ++x)
            if (attributeMap::getCell(x, z) & attributeMap::kObstacle)
                return "the duel arena is not open ground: the cell at x " + std::to_string(x) +
                       ", z " + std::to_string(z) + " stands out over it";
    return "";
}

Result fight(const Duel& duel, int seed) {
    player* sides[2] = {getLocalPlayer(), sceneKit::enemyOf(getLocalPlayer())};
    Result result{"draw", 0, 0};
    if (!sides[0] || !sides[1] || !theObjectHandler)
        return result;
    gameRandom.setSeed(seed);
    std::vector<Fighter> fighters;
    const Side* both[2] = {&duel.a, &duel.b};
    bool made = true;
    for (int s = 0; s < 2 && made; ++s) {
        const bool known = isDuellist(both[s]->type);
        const int32_t type = objectInfo::getObjectTypeByName(both[s]->type.c_str());
        // A building stands where it is made: it never moves.
        const bool structure = type >= kFirstBuilding && type <= kLastBuilding;
        for (int i = 0; made && i < both[s]->count; ++i) {
            commandObj* o = known && type > 0
                                ? sides[s]->makeObject(type, placeOf(*both[s], s, i), 0, 1, 0, 1)
                                : nullptr;
            // A side that cannot be made is the table's fault to see, not a draw.
            made = o != nullptr;
            if (!made) {
                result.winner = "(" + both[s]->type + " not made)";
                break;
            }
            if (both[s]->holds && o->combat)
                o->combat->aggression = o->combat->defaultAggression =
                    AGGRESSION_STAND_GROUND | AGGRESSION_AUTO_TARGET;
            fighters.push_back(
                {o->handleRecord.handle, s, both[s]->holds || structure, isPlane(both[s]->type)});
        }
    }
    int32_t frame = 0;
    int32_t droppedAt = -1;
    if (made) {
        orderStrikes(fighters);
        orderIdle(fighters);
    }
    for (; made && frame < kDuelFrames; ++frame) {
        stepWorld();
        int alive[2] = {0, 0};
        for (const Fighter& f : fighters)
            alive[f.side] += liveFighter(f) ? 1 : 0;
        if (alive[0] == 0 || alive[1] == 0) {
            if (alive[0] != alive[1]) {
                result.winner = alive[0] ? duel.a.type : duel.b.type;
                result.left = std::max(alive[0], alive[1]);
            }
            break;
        }
        // A strike is over once every plane has dropped its load and the bombs have landed:
        // the planes fly on off the map (their path is 512 long) and come back no more.
        if (droppedAt < 0 && allDropped(fighters))
            droppedAt = frame;
        if (droppedAt >= 0 && frame - droppedAt >= kStrikeSettleFrames)
            break;
        if (frame % kOrderEvery == kOrderEvery - 1)
            orderIdle(fighters);
    }
    result.frames = frame;
    // The survivors go, then the shots still flying land or go.
    for (const Fighter& f : fighters)
        if (commandObj* o = obj_index_list::getObject(f.handle))
            theObjectHandler->deleteObject(o);
    for (int32_t i = 0; i < kSettleFrames; ++i)
        stepWorld();
    return result;
}

// ---- The table ---------------------------------------------------------------------------------

std::string tablePath() {
    return std::string(JX_SOURCE_DIR) + "/game/tests/runner/duels.txt";
}

struct Row {
    std::string winner;
    std::string comment; // after "#", kept while the winner stays
};

// Rows "<key> | <winner>  # comment"; lines starting with '#' are the header.
std::map<std::string, Row> readTable(std::string& why) {
    std::map<std::string, Row> rows;
    std::ifstream in(tablePath());
    if (!in) {
        why = "no duel table at " + tablePath();
        return rows;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::string comment;
        if (const size_t hash = line.find('#'); hash != std::string::npos) {
            comment = line.substr(hash + 1);
            line = line.substr(0, hash);
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        const size_t bar = line.rfind(" | ");
        if (bar == std::string::npos) {
            why = "a row of the duel table names no winner: " + line;
            return rows;
        }
        rows[line.substr(0, bar)] = {line.substr(bar + 3), comment};
    }
    return rows;
}

constexpr const char* kHeader =
    "# The duel table: every pair of armed ground unit types fights on open ground with equal\n"
    "# total cost (so many of each), on the shipped balance values, each duel from its own seed;\n"
    "# then the mortar against a heavy tank that holds its ground; then the air table: every\n"
    "# armed aircraft type against every anti-air type at equal cost (a plane flies one strike at\n"
    "# the nearest enemy). A winner is a type or \"draw\" (nobody won in 90 s of game time, or by\n"
    "# 5 s after the last plane's drop). Fought in 6 parts: the ground rows, row n in part n mod\n"
    "# 4, the air rows, air row m in part 4 + m mod 2; each part in a process of its own, its\n"
    "# duels one after another: a close duel's winner may change with the duels fought before it.\n"
    "# Written part by part by `jxrunner --duels --duel-part K/6` with JX_UPDATE_DUELS=1 (README:\n"
    "# the duel table); a row whose winner changed loses its comment: say why after a '#' on the\n"
    "# row, in the same commit as the change that moved it.\n";

// The part's rows from its results; every other row as it was (a row the table lacks reads
// "(not fought)" until its part is written).
bool writeTable(const std::vector<Duel>& all, const std::vector<Result>& results,
                const std::map<std::string, Row>& before, int part) {
    std::ofstream out(tablePath(), std::ios::trunc);
    out << kHeader;
    for (size_t i = 0; i < all.size(); ++i) {
        const std::string key = all[i].key();
        const auto old = before.find(key);
        const bool fought = partOf(all, i) == part;
        const std::string winner = fought                ? results[i].winner
                                   : old != before.end() ? old->second.winner
                                                         : "(not fought)";
        out << key << " | " << winner;
        if (old != before.end() && old->second.winner == winner && !old->second.comment.empty())
            out << "  #" << old->second.comment;
        out << "\n";
    }
    return bool(out);
}

// Types whose counters have no place in an open-ground duel (balance.md): the explosives expert
// beats buildings and vehicles that cross its mines, the spy infiltrates and sees. They need not
// win a duel of the table.
bool winsOutsideTheArena(const std::string& type) {
    return type == "Exexpert" || type == "Spy";
}

// What the table promises of the balance, checked on its pair rows: no type wins every duel,
// every type wins one (but those whose counters the arena lacks); the mortar loses to one that
// closes in and beats a static one.
std::string promisesFault(const std::vector<Duel>& all, const std::map<std::string, Row>& rows) {
    std::map<std::string, int> wins, duelsFought;
    bool mortarBeatsStatic = false, mortarLoses = false;
    for (const Duel& d : all) {
        const auto row = rows.find(d.key());
        if (row == rows.end())
            return "the duel table has no row " + d.key();
        const std::string& w = row->second.winner;
        if (d.air)
            continue;
        if (d.b.holds) {
            mortarBeatsStatic = w == d.a.type;
            continue;
        }
        ++duelsFought[d.a.type];
        ++duelsFought[d.b.type];
        ++wins[w];
        if ((d.a.type == "Mortar Tank" || d.b.type == "Mortar Tank") && w != "Mortar Tank" &&
            w != "draw")
            mortarLoses = true;
    }
    for (const auto& [type, fought] : duelsFought) {
        if (wins[type] == 0 && !winsOutsideTheArena(type))
            return type + " wins no duel of the table";
        if (wins[type] == fought)
            return type + " wins every duel of the table";
    }
    if (!mortarLoses)
        return "the mortar tank loses no duel to a unit that closes in";
    if (!mortarBeatsStatic)
        return "the mortar tank does not beat the heavy tank that holds its ground";
    return "";
}

// What the air table promises (balance.md: every aircraft type is "countered by anti-air", the
// tough robot counters helicopters): every helicopter type loses a duel to an anti-air type, no
// aircraft type beats an anti-air type at equal cost, and the tough robots beat the attack
// helicopter.
std::string airPromisesFault(const std::vector<Duel>& all, const std::map<std::string, Row>& rows) {
    std::map<std::string, int> losses;
    bool toughBeatsCopter = false;
    for (const Duel& d : all) {
        if (!d.air)
            continue;
        const auto row = rows.find(d.key());
        if (row == rows.end())
            return "the duel table has no row " + d.key();
        const std::string& w = row->second.winner;
        if (w == d.a.type)
            return d.a.type + " beats " + d.b.type + " at equal cost";
        if (w == d.b.type)
            ++losses[d.a.type];
        if (d.a.type == "Attack Copter" && d.b.type == "Tough" && w == "Tough")
            toughBeatsCopter = true;
    }
    for (const char* aircraft : kAircraft)
        if (!isPlane(aircraft) && losses[aircraft] == 0)
            return std::string(aircraft) + " loses no duel to an anti-air type";
    if (!toughBeatsCopter)
        return "the tough robots do not beat the attack helicopter";
    return "";
}

struct Scene {
    sceneKit::Loans loans;
    bool played = false;
    int part = 0, parts = 1;
    bool partChosen = false;
    std::string faultText = "the duels were never fought";
};

Scene scene;

// The level's intro has placed everything by then.
constexpr int32_t kStartFrame = 8;

} // namespace

namespace duelScene {

sceneKit::Start start;

bool choosePart(const char* text) {
    int k = -1, n = 0;
    char rest = 0;
    if (std::sscanf(text, "%d/%d%c", &k, &n, &rest) != 2 || n != kTableParts || k < 0 || k >= n)
        return false;
    scene.part = k;
    scene.parts = n;
    scene.partChosen = true;
    return true;
}

void play() {
    if (!start.requested() || scene.played || gameClock.getFrameCount() < kStartFrame)
        return;
    scene.played = true;
    const std::vector<Duel> all = duels();
    std::string why;
    const std::map<std::string, Row> rows = readTable(why);
    const char* update = std::getenv("JX_UPDATE_DUELS");
    const bool rewrite = update && std::strcmp(update, "1") == 0;
    if (!scene.partChosen) {
        scene.faultText =
            "the duel table is fought in its parts: --duel-part K/" + std::to_string(kTableParts);
        return;
    }
    if (!rewrite && !why.empty()) {
        scene.faultText = why;
        return;
    }
    if (std::string arena = arenaFault(all); !arena.empty()) {
        scene.faultText = arena;
        return;
    }
    std::vector<Result> results(all.size());
    std::vector<std::string> differ;
    const auto start = std::chrono::steady_clock::now();
    int fought = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (partOf(all, i) != scene.part)
            continue;
        results[i] = fight(all[i], int(i) + 1);
        ++fought;
        std::printf("jxrunner: duel %zu: %s: %s (frame %d, %d left)\n", i, all[i].key().c_str(),
                    results[i].winner.c_str(), int(results[i].frames), results[i].left);
        const auto row = rows.find(all[i].key());
        const std::string expected = row != rows.end() ? row->second.winner : "(no row)";
        if (expected != results[i].winner)
            differ.push_back(all[i].key() + ": " + results[i].winner + ", the table says " +
                             expected);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("jxrunner: %d duels fought in %.2f s of wall time\n", fought, seconds);
    if (rewrite) {
        // The table as it is now: another part's process may have written it meanwhile.
        std::string whyNow;
        const std::map<std::string, Row> rowsNow = readTable(whyNow);
        scene.faultText =
            writeTable(all, results, rowsNow, scene.part) ? "" : "the duel table was not written";
        if (scene.faultText.empty())
            std::printf("jxrunner: rewrote %s\n", tablePath().c_str());
        return;
    }
    if (!differ.empty()) {
        scene.faultText = std::to_string(differ.size()) +
                          " duels differ from the table, the first " + differ.front();
        for (const std::string& d : differ)
            std::printf("jxrunner: differs: %s\n", d.c_str());
        return;
    }
    scene.faultText =
        scene.part < kGroundParts ? promisesFault(all, rows) : airPromisesFault(all, rows);
}

void end() {
    scene.loans.giveBackAll();
}

std::string fault(const char*) {
    return scene.faultText;
}

} // namespace duelScene
