// The wildlife: spawning from named level positions, the per-class behaviour, the shared list's
// update, the disturbances and the saved form.
#include "buildings/alife.h"

#include "oxanimator.h"
#include "oxmorph.h"
#include "oxnode.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "world/drawnobj.h"
#include "world/freespace.h"
#include "world/objectmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "oxlockstep.h"

namespace {

// Steps the creatures through two linked state machines, a timed mode and a state that moves and
// animates. A change is asked for through requestedMode or requestedState; qALife::update takes it
// over, calls the class's hook and runs updateState, and the class's own update then picks the
// next mode. The constructors with a position file each creature in one shared list, which
// updateAll steps and prunes and serializeAll rebuilds on a load. The spawn points, the visitor
// index and the last disturbance are shared too, so resetAll and deleteAll together clear
// everything.
constexpr int kFirstModel = 319;
constexpr int kCommandCategory = 3;
constexpr float kVisitorRadius = 4.0f;
// The square of kVisitorRadius, compared with squared distances; the two must change together.
constexpr float kVisitorReachSquared = 16.0f;
// Where the nearest search starts: a creature at this squared distance or beyond is not found.
constexpr float kNotNearer = 9.998e7f;
constexpr float kPi = 3.14159265358979f;
// The order is that of the flags in the archive, so a new order would misread older saves.
constexpr uint32_t kSavedOptions[6] = {0x80, 0x8000, 0x10000, 0x80000, 0x100000, 0x10000000};
constexpr int kLooped = 3;
constexpr int kOnce = 6;
// Milliseconds, as are all mode times: 10 s.
constexpr int32_t kFleeTime = 10000;

// Never destroyed: creatures left at exit (a game not ended) stay reachable.
std::vector<qALife*>& creatures() {
    static auto* list = new std::vector<qALife*>;
    return *list;
}

std::vector<objpos>& spawnPoints() {
    static auto* list = new std::vector<objpos>;
    return *list;
}

// Each call advances gameRandom, so an added or dropped draw changes what later callers get.
float draw(float lo, float hi) {
    return gameRandom.get(lo, hi);
}

// Brings a heading into one turn of 0 to 360 degrees: 370 becomes 10 and -30 becomes 330.
float wrapHeading(float h) {
    while (h >= 360.0f)
        h -= 360.0f;
    while (h < 0.0f)
        h += 360.0f;
    return h;
}

// Kinds 1 and 2 are dinoA and 8 is wildeep; the others ignore visitors and distant disturbances.
bool runsFromVisitors(const qALife* c) {
    return c->kind == 1 || c->kind == 2 || c->kind == 8;
}

bool walkable(const objpos& p) {
    return attributeMap::getGroundClass(p, attributeMap::kLand, attributeMap::kWater, 1);
}

float groundHeight(float x, float z) {
    return the3dEngine ? the3dEngine->getGroundHeight(x, z) : 0.0f;
}

// Two decimal digits of the name from index i; -1 when either is none.
int twoDigits(const char* name, int i) {
    // Reads two characters without a length test, so the caller must know that the name reaches i
    // + 1. "07" gives 7.
    const char a = name[i], b = name[i + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9')
        return -1;
    return (a - '0') * 10 + (b - '0');
}

// The new creature files itself in the list, so the caller may drop the pointer. A kind outside 1
// to 8 makes nothing.
qALife* makeCreature(int kind, const objpos& at) {
    switch (kind) {
    case 1:
    case 2:
        return new dinoA(kind, at);
    case 3:
        return new birdA(at);
    case 4:
        return new birdB(at);
    case 5:
        return new dillo(at);
    case 6:
        return new slug(at);
    case 7:
        return new yeti(at);
    case 8:
        return new wildeep(at);
    default:
        return nullptr;
    }
}

poNDynCreate::factory<dinoA> dinoAFactory("dinoA");
poNDynCreate::factory<birdA> birdAFactory("birdA");
poNDynCreate::factory<birdB> birdBFactory("birdB");
poNDynCreate::factory<dillo> dilloFactory("dillo");
poNDynCreate::factory<slug> slugFactory("slug");
poNDynCreate::factory<yeti> yetiFactory("yeti");
poNDynCreate::factory<wildeep> wildeepFactory("wildeep");
poNDynCreate::factory<qALifeControl> controlFactory("qALifeControl");

} // namespace

int32_t qALife::spawnCheckIndex = 0;
objpos qALife::lastDisturbance;
int32_t qALife::lastDisturbanceTime = 0;

// ---- qALife ----

qALife::qALife(int32_t k, const objpos& at, float roam)
    : kind(k), position(at), home(at), roamRadius(roam) {
    // The model comes first because the sequence needs its node. From the push_back on, the list
    // owns the creature.
    makeModel();
    if (node && node->getNodeType() == OX_NODE_TYPE_MORPH)
        playSequence(0, kLooped);
    creatures().push_back(this);
}

// For the archive: makes no model and files nothing. serialize makes the model once the kind is
// read, and serializeAll does the filing.
qALife::qALife() = default;

// Does not take the creature off the list, so whoever deletes one must remove its pointer from
// there first.
qALife::~qALife() {
    if (node && the3dEngine)
        the3dEngine->freeModel(node, 0);
}

void qALife::makeModel() {
    if (!the3dEngine)
        return;
    // Kinds 1 to 8 take models 320 to 327, so kind and position must be set before the call.
    node = the3dEngine->createModel(position.x, position.y, position.z, kFirstModel + kind,
                                    oxCColour(0, 0, 0, 255));
    if (!node)
        return;
    if (kind == 1 || kind == 2 || kind == 7 || kind == 8)
        node->clearOption(0x10000);
    if (kind == 3 || kind == 4)
        node->clearOption(0x8000);
}

int32_t qALife::now() {
    // Keeps the low 32 bits of the clock's milliseconds, the width in which the times are saved.
    return int32_t(uint32_t(uint64_t(gameClock.getTime())));
}

int32_t qALife::elapsed() const {
    return now() - modeStart;
}

void qALife::beginMode(int32_t duration) {
    modeStart = now();
    modeDuration = duration;
}

void qALife::drawTurn() {
    // Three in ten turn left by 30 degrees, four in ten go straight and three in ten turn the
    // other way: 0.2 gives -30, 0.5 gives 0 and 0.8 gives 30. turn() then works the angle off.
    const float f = draw(0.0f, 1.0f);
    pendingTurn = f < 0.3f ? -30.0f : f < 0.7f ? 0.0f : 30.0f;
}

// Does nothing without a morph body, and sequence then keeps its old value. A duration of zero or
// less leaves the animator's own.
void qALife::playSequence(int32_t s, int animatorMode, float duration) {
    if (!node || node->getNodeType() != OX_NODE_TYPE_MORPH)
        return;
    auto* morph = static_cast<oxCMorph*>(node);
    // Before the phase and mode, because taking a sequence restarts the animator.
    morph->setCurrentSequence(s);
    sequence = s;
    if (oxCAnimator* a = node->getAnimator()) {
        if (duration > 0.0f)
            a->setDuration(duration);
        a->setPhase(0.0f);
        a->setMode(oxAnimatorMode(animatorMode));
    }
}

bool qALife::animationFinished() const {
    // Without a morph nothing plays: a pause ends at once rather than for ever.
    if (!node || node->getNodeType() != OX_NODE_TYPE_MORPH)
        return true;
    const oxCAnimator* a = node->getAnimator();
    return !a || a->getMode() == oxANIMATOR_FINISHED;
}

void qALife::turnAbout() {
    heading = wrapHeading(heading + 180.0f);
}

// The mode goes first, so that a state its hook asks for is taken in the same call. The new value
// is stored before the hook runs, since the hooks switch on it. A mode asked for inside a hook
// waits for the next update.
void qALife::update() {
    if (requestedMode != mode) {
        mode = requestedMode;
        onModeChanged();
    }
    if (requestedState != state) {
        state = requestedState;
        onStateChanged();
    }
    updateState();
}

void qALife::updateState() {
    switch (state) {
    case STATE_WALK:
    case STATE_RUN:
    case STATE_FLY:
        turn();
        move();
        break;
    case STATE_PAUSE:
        move();
        break;
    default:
        break;
    }
}

void qALife::move() {
    // Speed is in units a second: a 40 ms frame at speed 0.5 gives 0.02 units, or 0.04 when
    // running.
    float d = float(gameClock.getFrameTime()) * 0.001f * speed;
    if (d == 0.0f)
        return;
    if (state == STATE_RUN)
        d *= 2.0f;
    // Heading 0 goes towards +z, 90 towards +x and 180 towards -z: at 90 the angle is 0, so the
    // whole step goes into x.
    const float a = (heading - 90.0f) * kPi / 180.0f;
    objpos next(position.x + d * std::cos(a), position.y, position.z - d * std::sin(a));
    // A negative radius means no limit.
    const bool limited = roamRadius >= 0.0f;
    const float fromHome = next.distanceSquaredXZ(home);
    // A walker about to leave walkable ground turns round and stays put for this update. One
    // already off it may go on, so that it can get out, and so may one beyond its radius, which is
    // sent home further down.
    if (onGround && !walkable(next) && walkable(position) &&
        (!limited || fromHome <= roamRadius * roamRadius)) {
        turnAbout();
        return;
    }
    bool inside;
    if (onGround) {
        // The box is flat: its y holds the world's z. Fliers use fixed bounds instead.
        const oxCBox2d& area = attributeMap::playArea;
        inside = area.getMin().x <= next.x && next.x <= area.getMax().x &&
                 area.getMin().y <= next.z && next.z <= area.getMax().y;
    } else {
        inside = next.x >= 3.0f && next.x <= 253.0f && next.z >= 3.0f && next.z <= 253.0f;
    }
    if (!inside) {
        turnAbout();
        return;
    }
    // Beyond the radius the heading is set for home, but this step is still taken, so the creature
    // can overshoot by a little. A fleeing one may run out freely and is turned back when it roams
    // again.
    if (mode != MODE_FLEE && limited && fromHome > roamRadius * roamRadius)
        heading = direction::headingBetween(next, home);
    position = next;
    // Walkers stick to the ground; a flier's height is the work of birdA::fly.
    if (onGround)
        position.y = groundHeight(position.x, position.z);
}

void qALife::turn() {
    // Works off the pending turn by 2 degrees a call, whatever the frame time, so 30 degrees take
    // 15 calls. The min and max stop it exactly at zero.
    if (pendingTurn < 0.0f) {
        heading = wrapHeading(heading - 2.0f);
        pendingTurn = std::min(0.0f, pendingTurn + 2.0f);
    } else if (pendingTurn > 0.0f) {
        heading = wrapHeading(heading + 2.0f);
        pendingTurn = std::max(0.0f, pendingTurn - 2.0f);
    }
    // Written even with no turn pending, so that a heading changed by move() shows. The x and z
    // angles are kept, which leaves a bird's bank alone.
    if (node) {
        const oxCVector3d r = node->getRotation();
        node->setRotation(oxCVector3d(r.x, heading, r.z), OX_TRANSFORM_SET);
    }
}

// The same calls write and read, so their order is the saved layout: a field added or moved here
// changes the format.
void qALife::serialize(poCArchive& archive, bool loading) {
    for (int32_t* v : {&kind, &mode, &requestedMode, &state, &requestedState})
        archive.serialize(v, 4, 1, loading);
    archive.serialize(position, loading);
    archive.serialize(active, loading);
    archive.serialize(onGround, loading);
    archive.serialize(sequence, loading);
    archive.serialize(home, loading);
    archive.serialize(heading, loading);
    archive.serialize(speed, loading);
    archive.serialize(pendingTurn, loading);
    archive.serialize(modeDuration, loading);
    archive.serialize(modeStart, loading);
    archive.serialize(roamRadius, loading);
    if (loading) {
        if (archive.isFailed())
            return;
        // Checked before the model is made, since the kind chooses it.
        if (kind < 1 || kind > 8) {
            archive.fail("a creature of kind %d", int(kind));
            return;
        }
        if (!node)
            makeModel();
    }
    // Written even when there is no node, with these stand-by values, so that this part has the
    // same layout either way.
    oxCVector3d translation(-1.0f, -1.0f, -1.0f), rotation;
    bool options[6] = {};
    float alpha = 0.0f;
    if (!loading && node) {
        translation = node->getTranslation();
        rotation = node->getRotation();
        for (int i = 0; i < 6; ++i)
            options[i] = node->getOption(kSavedOptions[i]);
        alpha = node->getOpacityOverride();
    }
    archive.serialize(translation, loading);
    archive.serialize(rotation, loading);
    for (bool& o : options)
        archive.serialize(o, loading);
    archive.serialize(alpha, loading);
    if (loading && node && !archive.isFailed()) {
        node->setTranslation(translation, OX_TRANSFORM_SET);
        node->setRotation(rotation, OX_TRANSFORM_SET);
        for (int i = 0; i < 6; ++i)
            options[i] ? node->setOption(kSavedOptions[i]) : node->clearOption(kSavedOptions[i]);
        node->setOpacityOverride(alpha);
    }
    // This part exists just for a morph body, so a load must get the same sort of model as the
    // save had, or the reads after it fall out of step.
    if (node && node->getNodeType() == OX_NODE_TYPE_MORPH) {
        auto* morph = static_cast<oxCMorph*>(node);
        oxCAnimator* a = node->getAnimator();
        // When loading, these first values are simply overwritten by the reads below.
        int32_t s = morph->getCurrentSequence();
        float phase = a ? a->getPhase() : 0.0f;
        float start = a ? a->getStartTime() : 0.0f;
        // How the sequence is played (once or looping, over a time of its own) and the blend
        // position of the body's last update: a sequence played once ends the creature's pause.
        int32_t played = a ? int32_t(a->getMode()) : int32_t(oxANIMATOR_OFF);
        float seconds = a ? a->getDuration() : 0.0f;
        float blend = morph->getAnimationTime();
        archive.serialize(s, loading);
        archive.serialize(phase, loading);
        archive.serialize(start, loading);
        archive.serialize(&played, sizeof played, 1, loading);
        archive.serialize(seconds, loading);
        archive.serialize(blend, loading);
        if (!loading || archive.isFailed())
            return;
        // The number is tested before it is cast to the animator's mode.
        if (played < oxANIMATOR_OFF || played > oxANIMATOR_PLAYONCE) {
            archive.fail("a creature's body in animator mode %d", int(played));
            return;
        }
        // Rejects infinities, NaN and a negative duration before any of them reaches the animator.
        if (!std::isfinite(phase) || !std::isfinite(start) || !std::isfinite(blend) ||
            !std::isfinite(seconds) || seconds < 0.0f) {
            archive.fail("a creature's body with an animation time that is no time");
            return;
        }
        // The sequence first: taking it restarts the animator, which the saved run replaces.
        morph->setCurrentSequence(s);
        if (a) {
            a->setMode(oxAnimatorMode(played));
            a->setPhase(phase);
            a->setStartTime(start);
            a->setDuration(seconds);
        }
        morph->setAnimationTime(blend);
    }
}

// ---- the shared list ----

int32_t qALife::count() {
    return int32_t(creatures().size());
}

qALife* qALife::at(int32_t index) {
    return index >= 0 && index < count() ? creatures()[size_t(index)] : nullptr;
}

int32_t qALife::spawnPointCount() {
    return int32_t(spawnPoints().size());
}

// Leaves the creatures and spawn points alone; deleteAll clears those.
void qALife::resetAll() {
    lastDisturbance = objpos(0.0f, 0.0f, 0.0f);
    lastDisturbanceTime = 0;
    spawnCheckIndex = 0;
}

// Takes names of exactly ten characters, with the kind less one in characters 5 and 6 and the
// number in 8 and 9, counted from 0. With "04" and "12" there, twelve creatures of kind 5 (dillo)
// appear.
void qALife::createByName(const char* name, const objpos& position) {
    if (!name || std::strlen(name) != 10)
        return;
    // Kept even if the digits turn out unreadable: the place is still watched for visitors, though
    // no creature is made.
    spawnPoints().push_back(position);
    const int kindDigits = twoDigits(name, 5);
    const int n = twoDigits(name, 8);
    const int k = kindDigits < 0 ? 0 : kindDigits + 1;
    for (int i = 0; i < n; ++i) {
        // A fresh copy for each creature, so that each search starts from the spawn point and not
        // from the last place found.
        objpos at = position;
        findFreeSpaceAround(nullptr, at, nullptr, 1.0f, false, 1.0f, true, nullptr);
        makeCreature(k, at);
    }
}

void qALife::updateAll() {
    // By index: an update never adds a creature, but the list must not be walked by iterator
    // while a class's update might.
    for (size_t i = 0; i < creatures().size(); ++i) {
        qALife* c = creatures()[i];
        c->update();
        if (c->node)
            c->node->setTranslation(oxCVector3d(c->position.x, c->position.y, c->position.z),
                                    OX_TRANSFORM_SET);
    }
    auto& points = spawnPoints();
    if (!points.empty()) {
        // One spawn point is checked a call, in turn: with three points, index 2 steps to 3 and
        // wraps to 0. The index can come from an archive, hence the test for a negative one as
        // well.
        if (++spawnCheckIndex >= int32_t(points.size()) || spawnCheckIndex < 0)
            spawnCheckIndex = 0;
        const objpos& p = points[size_t(spawnCheckIndex)];
        bool visited = false;
        if (theObjectMap) {
            theObjectMap->beginRadiusQuery(p, kVisitorRadius, kCommandCategory);
            float d2 = 0.0f;
            visited = theObjectMap->nextEnemyInRadius(&d2, nullptr) != nullptr;
        }
        // The distance is measured from the spawn point, not from the visitor. The request is
        // taken at the next update; a creature already fleeing does not get its time restarted.
        if (visited)
            for (qALife* c : creatures())
                if (runsFromVisitors(c) && c->position.distanceSquaredXZ(p) < kVisitorReachSquared)
                    c->requestedMode = MODE_FLEE;
    }
    // Closes the gaps in place, keeping the order of the rest, and deletes only after the list has
    // let go of the pointers. Doing this after the update loop keeps that loop's indices valid.
    auto& list = creatures();
    std::vector<qALife*> removed;
    size_t kept = 0;
    for (qALife* c : list) {
        if (c->state == STATE_REMOVED)
            removed.push_back(c);
        else
            list[kept++] = c;
    }
    list.resize(kept);
    for (qALife* c : removed)
        delete c;
}

void qALife::deleteAll() {
    // The list is emptied before the deletes, so it never holds a freed creature.
    auto list = std::move(creatures());
    creatures().clear();
    for (qALife* c : list)
        delete c;
    spawnPoints().clear();
}

void qALife::serializeAll(poCArchive& archive, bool loading) {
    archive.serialize(lastDisturbance, loading);
    archive.serialize(lastDisturbanceTime, loading);
    archive.serialize(spawnCheckIndex, loading);
    // A load replaces the present creatures and spawn points, so they go before the counts are
    // read.
    if (loading) {
        auto list = std::move(creatures());
        creatures().clear();
        for (qALife* c : list)
            delete c;
        spawnPoints().clear();
    }
    int32_t points = int32_t(spawnPoints().size());
    archive.serialize(points, loading);
    // A bad count stops the load before any point is stored.
    if (loading && (points < 0 || !archive.checkCount(uint64_t(points), 12, "spawn points")))
        return archive.fail("a count of %d spawn points", int(points));
    for (int32_t i = 0; i < points; ++i) {
        if (loading) {
            objpos p;
            archive.serialize(p, loading);
            if (archive.isFailed())
                return;
            spawnPoints().push_back(p);
        } else {
            archive.serialize(spawnPoints()[size_t(i)], loading);
        }
    }
    int32_t n = count();
    archive.serialize(n, loading);
    if (loading && (n < 0 || !archive.checkCount(uint64_t(n), 4, "creatures")))
        return archive.fail("a count of %d creatures", int(n));
    for (int32_t i = 0; i < n; ++i) {
        // Starts as null on a load, where the archive supplies the creature; a null entry is
        // skipped below.
        qALife* c = loading ? nullptr : creatures()[size_t(i)];
        archive.serialize(c, loading);
        if (archive.isFailed())
            return;
        // The list owns what it files: claimed first, so that a failed read's archive does not
        // free a creature the list still holds (nor one listed twice be owned twice).
        if (loading && c) {
            if (!archive.claim(c))
                return archive.fail("creature %d listed twice", int(i));
            creatures().push_back(c);
        }
    }
}

// ---- dinoA ----

dinoA::dinoA(int32_t k, const objpos& at) : qALife(k, at, 10.0f) {
    // Units a second; running doubles it to 1. The base gets a roaming radius of 10 around the
    // starting place.
    speed = 0.5f;
}

void dinoA::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        qALife::serialize(archive, loading);
}

void dinoA::update() {
    // First, so that the tests below see the mode and state just taken.
    qALife::update();
    switch (mode) {
    case MODE_START:
        if (state != STATE_REMOVED)
            requestedMode = MODE_ROAM;
        break;
    case MODE_REST:
        if (elapsed() > modeDuration)
            requestedMode = MODE_ROAM;
        break;
    case MODE_ROAM:
        // While the time lasts, each update has a 1 in 100 chance of a pause. Afterwards each has
        // a 1 in 10 chance of a rest, so the roam ends about ten updates late on average.
        if (elapsed() <= modeDuration) {
            if (state != STATE_PAUSE && draw(0.0f, 1.0f) < 0.01f)
                requestedState = STATE_PAUSE;
        } else if (draw(0.0f, 1.0f) < 0.1f) {
            requestedMode = MODE_REST;
        }
        break;
    case MODE_FLEE:
        if (elapsed() > modeDuration)
            requestedMode = MODE_ROAM;
        break;
    default:
        break;
    }
}

void dinoA::onModeChanged() {
    // Restarted on every change, since elapsed() counts from here. Rests last 2 to 10 s and roams
    // 2 to 4 s.
    modeStart = now();
    switch (mode) {
    case MODE_REST:
        modeDuration = int32_t(draw(2.0f, 10.0f) * 1000.0f);
        requestedState = STATE_REST;
        break;
    case MODE_ROAM:
        modeDuration = int32_t(draw(2.0f, 4.0f) * 1000.0f);
        drawTurn();
        requestedState = STATE_WALK;
        break;
    case MODE_FLEE:
        modeDuration = kFleeTime;
        requestedState = STATE_RUN;
        break;
    default:
        break;
    }
}

void dinoA::updateState() {
    switch (state) {
    case STATE_WALK:
    case STATE_RUN:
    case STATE_FLY:
        turn();
        move();
        break;
    case STATE_REST:
        // Sequence 2 plays once and then 3 loops; the change of sequence makes this test fail from
        // then on.
        if (sequence == 2 && node && node->getNodeType() == OX_NODE_TYPE_MORPH &&
            animationFinished())
            playSequence(3, kLooped);
        break;
    case STATE_PAUSE:
        // The pause lasts as long as sequence 1, and without a morph body it ends at once.
        if (animationFinished())
            requestedState = STATE_WALK;
        break;
    default:
        break;
    }
}

void dinoA::onStateChanged() {
    switch (state) {
    case STATE_WALK:
    case STATE_RUN:
        playSequence(0, kLooped);
        break;
    case STATE_REST:
        playSequence(2, kOnce);
        break;
    case STATE_PAUSE:
        playSequence(1, kOnce);
        break;
    default:
        break;
    }
}

// ---- birds ----

birdA::birdA(const objpos& at) : birdA(3, at, 0.8f, 6.0f, 0) {}

birdA::birdA(int32_t k, const objpos& at, float s, float height, int32_t direction)
    : qALife(k, at, kNoRoamLimit), circleDirection(direction), flightHeight(height) {
    speed = s;
    // Frees the bird from the walkable test and the ground height in move(), and keeps
    // scareCreaturesAt from removing it.
    onGround = false;
}

void birdA::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        qALife::serialize(archive, loading);
    archive.serialize(circleDirection, loading);
    archive.serialize(climbRate, loading);
    archive.serialize(flightHeight, loading);
}

void birdA::update() {
    qALife::update();
    nextFlightMode();
    // After the move, so that the height is steered by the ground under the new position.
    fly(-0.06f, 30.0f);
}

// Both birds roam and circle in turns, each for its mode's time.
void birdA::nextFlightMode() {
    switch (mode) {
    case MODE_START:
        if (state != STATE_REMOVED)
            requestedMode = MODE_ROAM;
        break;
    case MODE_ROAM:
        if (elapsed() > modeDuration)
            requestedMode = MODE_CIRCLE;
        break;
    case MODE_CIRCLE:
    case MODE_FLEE:
        if (elapsed() > modeDuration)
            requestedMode = MODE_ROAM;
        break;
    default:
        break;
    }
}

void birdA::fly(float lowestClimb, float steepestBank) {
    const float g = groundHeight(position.x, position.z);
    // The error against the wanted height, with no steering within 1 unit of it. Over ground at 2
    // with a flight height of 6 the target is 8: at 6.5 the error is -1.5, and a rate of 0 becomes
    // 0.01.
    const float e = position.y - (g + flightHeight);
    if (e < -1.0f)
        climbRate = std::min(0.1f, climbRate + 0.01f);
    else if (e > 1.0f)
        climbRate = std::max(lowestClimb, climbRate - 0.008f);
    // Damps by 5 percent a call, so the climb levels off at about 0.095. birdB's sinking settles
    // near -0.15, well short of its limit of -0.7.
    climbRate *= 0.95f;
    position.y += climbRate;
    if (!node)
        return;
    const oxCVector3d r = node->getRotation();
    // Circling tilts the bird a degree a call, negative for direction 1 and positive otherwise, up
    // to steepestBank. In other modes the tilt fades by a fifth a call: 30, 24, 19.2.
    float b = r.z;
    if (mode != MODE_CIRCLE)
        b *= 0.8f;
    else if (circleDirection == 1) {
        if (b > -steepestBank)
            b -= 1.0f;
    } else if (b < steepestBank) {
        b += 1.0f;
    }
    node->setRotation(oxCVector3d(r.x, heading, b), OX_TRANSFORM_SET);
}

void birdA::onModeChanged() {
    modeStart = now();
    switch (mode) {
    case MODE_ROAM:
        modeDuration = int32_t(draw(2.0f, 8.0f) * 1000.0f);
        drawTurn();
        circleDirection = 0;
        // In flight the state is already this one, so no state hook runs and the wing beat is not
        // restarted.
        requestedState = STATE_FLY;
        break;
    case MODE_CIRCLE:
        modeDuration = int32_t(draw(4.0f, 12.0f) * 1000.0f);
        circleDirection = draw(0.0f, 1.0f) < 0.5f ? -1 : 1;
        requestedState = STATE_FLY;
        break;
    case MODE_FLEE:
        modeDuration = kFleeTime;
        requestedState = STATE_FLY;
        break;
    default:
        break;
    }
}

void birdA::updateState() {
    if (state != STATE_FLY)
        return;
    // Once the sequence is over, each update has an even chance of starting it again, so the bird
    // glides for irregular spells. While circling it starts no new beat.
    if (mode != MODE_CIRCLE && animationFinished() && node &&
        node->getNodeType() == OX_NODE_TYPE_MORPH && draw(0.0f, 1.0f) < 0.5f)
        playSequence(0, kOnce);
    turn();
    move();
}

void birdA::onStateChanged() {
    if (state == STATE_FLY)
        playSequence(0, kOnce);
}

void birdA::turn() {
    if (mode != MODE_CIRCLE && mode != MODE_FLEE) {
        qALife::turn();
        return;
    }
    // A full circle takes 180 calls. The node is not touched here, because fly() writes the
    // heading along with the bank.
    heading = wrapHeading(heading + (circleDirection == -1 ? -2.0f : 2.0f));
}

birdB::birdB(const objpos& at) : birdA(4, at, 1.0f, 8.0f, 1) {}

void birdB::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        birdA::serialize(archive, loading);
}

void birdB::update() {
    qALife::update();
    nextFlightMode();
    fly(-0.7f, 20.0f);
}

void birdB::onModeChanged() {
    modeStart = now();
    switch (mode) {
    case MODE_ROAM:
        modeDuration = int32_t(draw(2.0f, 8.0f) * 1000.0f);
        // circleDirection keeps its last value while roaming; turn and fly do not read it in this
        // mode.
        drawTurn();
        requestedState = STATE_FLY;
        break;
    case MODE_CIRCLE:
        modeDuration = int32_t(draw(4.0f, 12.0f) * 1000.0f);
        circleDirection = draw(0.0f, 1.0f) < 0.5f ? -1 : 1;
        requestedState = STATE_FLY;
        break;
    case MODE_FLEE:
        modeDuration = kFleeTime;
        requestedState = STATE_FLY;
        break;
    default:
        break;
    }
}

void birdB::updateState() {
    if (state != STATE_FLY)
        return;
    turn();
    move();
}

void birdB::onStateChanged() {
    // Looped from the start, so updateState need not restart it as birdA's does.
    if (state == STATE_FLY)
        playSequence(0, kLooped, 0.5f);
}

void birdB::turn() {
    if (mode != MODE_CIRCLE && mode != MODE_FLEE) {
        qALife::turn();
        return;
    }
    // A fifth of birdA's rate: a full circle takes 900 calls.
    heading = wrapHeading(heading + (circleDirection == -1 ? -0.4f : 0.4f));
    if (node) {
        const oxCVector3d r = node->getRotation();
        node->setRotation(oxCVector3d(r.x, heading, r.z), OX_TRANSFORM_SET);
    }
}

// ---- the small walkers ----

dillo::dillo(const objpos& at) : dillo(5, at, kNoRoamLimit) {}

dillo::dillo(int32_t k, const objpos& at, float roam) : qALife(k, at, roam) {
    // Also the speed of the walkers built on this class, as far as their constructors do not
    // change it.
    speed = 0.3f;
}

void dillo::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        qALife::serialize(archive, loading);
}

void slug::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        dillo::serialize(archive, loading);
}

void yeti::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        dillo::serialize(archive, loading);
}

void wildeep::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        dillo::serialize(archive, loading);
}

void dillo::update() {
    qALife::update();
    switch (mode) {
    case MODE_START:
        if (state != STATE_REMOVED)
            requestedMode = MODE_ROAM;
        break;
    case MODE_ROAM:
        // The detour through MODE_START lets a new roam begin: the hook runs only when the mode
        // changes, so asking for MODE_ROAM again would draw no new turn or time. The state stays,
        // so the creature keeps walking meanwhile.
        if (elapsed() > modeDuration && draw(0.0f, 1.0f) < 0.1f)
            requestedMode = MODE_START;
        break;
    case MODE_FLEE:
        if (elapsed() > modeDuration)
            requestedMode = MODE_ROAM;
        break;
    default:
        break;
    }
}

void dillo::onModeChanged() {
    modeStart = now();
    switch (mode) {
    case MODE_START:
        requestedMode = MODE_ROAM;
        break;
    case MODE_ROAM:
        modeDuration = int32_t(draw(2.0f, 4.0f) * 1000.0f);
        drawTurn();
        requestedState = roamState();
        break;
    case MODE_FLEE:
        modeDuration = kFleeTime;
        requestedState = STATE_RUN;
        break;
    default:
        break;
    }
}

void dillo::updateState() {
    switch (state) {
    case STATE_RUN:
        // Two turns a call match the doubled running speed, so the curve stays as wide as when
        // walking. A 30 degree turn is done in 8 calls.
        turn();
        turn();
        move();
        break;
    case STATE_WALK:
    case STATE_FLY:
        turn();
        move();
        break;
    case STATE_PAUSE:
        move();
        break;
    default:
        break;
    }
}

void wildeep::updateState() {
    // Turns twice at walking speed, which makes its curves tighter than a dillo's.
    if (state == STATE_WALK) {
        turn();
        turn();
        move();
        return;
    }
    dillo::updateState();
}

void dillo::onStateChanged() {
    // Other states start nothing, so the last sequence plays on.
    if (state == STATE_WALK || state == STATE_RUN)
        playSequence(walkSequence(), kLooped);
}

// ---- free functions ----

qALife* findNearestCreature(const objpos& position, int kind, bool walkersOnly) {
    qALife* best = nullptr;
    float bestDistance = kNotNearer;
    for (qALife* c : creatures()) {
        if ((kind != 0 && c->kind != kind) || (walkersOnly && !c->onGround))
            continue;
        const float d = c->position.distanceSquaredXZ(position);
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    return best;
}

void scareCreaturesAt(const objpos& position, float radiusSquared) {
    // Even the smallest disturbance reaches half a unit (0.25 squared).
    if (radiusSquared < 0.25f)
        radiusSquared = 0.25f;
    // Walkers this close are asked to vanish, whatever the time since the last disturbance;
    // updateAll deletes them once the state is taken.
    for (qALife* c : creatures())
        if (c->onGround && c->position.distanceSquaredXZ(position) < radiusSquared)
            c->requestedState = qALife::STATE_REMOVED;
    const int32_t t = qALife::now();
    const int32_t since = t - qALife::lastDisturbanceTime;
    // The clock stands before the recorded time, so the waits below cannot be judged.
    if (since < 0)
        return;
    // Limits how often creatures are frightened: after 3 s if the place is more than 20 units from
    // the last one, otherwise after 10 s. At 4 s, one 30 units away counts and one 5 units away
    // does not.
    const bool far = position.distanceSquaredXZ(qALife::lastDisturbance) > 400.0f;
    if (!((far && since > 3000) || since > 10000))
        return;
    // Recorded only when it counts, so ignored disturbances do not prolong the wait.
    qALife::lastDisturbance = position;
    qALife::lastDisturbanceTime = t;
    for (qALife* c : creatures())
        if (runsFromVisitors(c) && c->position.distanceSquaredXZ(position) < 25.0f)
            c->requestedMode = qALife::MODE_FLEE;
}
