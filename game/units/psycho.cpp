// The psycho robot: the machine gun's firing loop, the turn at once, and the first hero's model
// kept across saves.
#include "units/combatrobot.h"

#include "players/heroes.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "units/unitshape.h"
#include "world/apath.h"
#include "world/combat.h"

#include "oxmorph.h"
#include "oxnode.h"
#include "oxpath.h"

#include "oxlockstep.h"

namespace {
poNDynCreate::factory<psycho> psychoFactory("psycho");
} // namespace

// One set of samples serves all psychos, while each robot has its own loop. That is why every call
// on the loop is handed this set.
loopSamples psycho::samples = {{"..\\sfx\\Generic\\wav\\mg_c001.wav",
                                "..\\sfx\\Generic\\wav\\mg_c002.wav",
                                "..\\sfx\\Generic\\wav\\mg_c003.wav"},
                               {"mg_c001.WAV", "mg_c002.WAV", "mg_c003.WAV"}};

// The array is sized by kStateCount, so a row taken out without lowering the count leaves an empty
// handler at the end. The casts store combatRobot handlers as commandObj members, so a row may
// only be called on an object that really is a combatRobot.
const commandObj::stateHandler psycho::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&combatRobot::waitHandler), GS_WAIT_FOR_PATH},
    {static_cast<int (commandObj::*)()>(&combatRobot::standHandler), GS_STAND},
    {static_cast<int (commandObj::*)()>(&combatRobot::walkHandler), GS_WALK},
    {static_cast<int (commandObj::*)()>(&combatRobot::fireHandler), GS_FIRE},
    {static_cast<int (commandObj::*)()>(&combatRobot::attackHandler), GS_ATTACK},
    {static_cast<int (commandObj::*)()>(&combatRobot::dieHandler), GS_DIE},
    {static_cast<int (commandObj::*)()>(&combatRobot::dyingHandler), GS_DYING},
    {static_cast<int (commandObj::*)()>(&combatRobot::huntHandler), kIdleTimerState},
    {static_cast<int (commandObj::*)()>(&combatRobot::awaitAllClearHandler), GS_AWAIT_ALL_CLEAR},
};

psycho::psycho(const objpos& at, player* robotOwner) : combatRobot(kType, at, robotOwner, true) {
    resetLoop();
    bindFireNode();
    playSequence(sequences().idle, 0.0f, true);
}

psycho::psycho() {
    unitShape::reportDefaultUse();
}

psycho::~psycho() {
    if (!dyn)
        loop.stopAll(samples);
}

// The static is built on the first call and lives until the program ends, so callers may keep the
// reference. In each of the three triples the last entry is kNone.
const combatRobot::fightSequences& psycho::sequences() const {
    static const fightSequences s{1, 13, 15, {2, 8, kNone}, {3, 9, kNone}, {4, 10, kNone}};
    return s;
}

const commandObj::stateHandler* psycho::stateTable(int& count) const {
    count = kStateCount;
    return kStates;
}

// Assigning a fresh loop forgets what the old one was playing without stopping it, so a robot that
// may be sounding needs stopLoop first. The shared sample index is brought back into 0..2, since
// there are three samples: a 3 becomes 0.
void psycho::resetLoop() {
    loop = firingLoop();
    if (samples.next > 2)
        samples.next = 0;
}

void psycho::stopLoop() {
    loop.stop(samples);
}

void psycho::keepLoop() {
    loop.keep(samples, unitShape::soundPlace(*this));
}

void psycho::stun(int duration) {
    stopLoop();
    combatRobot::stun(duration);
}

void psycho::onTargetInLine(const objpos& aim) {
    loop.start(samples, unitShape::soundPlace(*this));
    combatRobot::onTargetInLine(aim);
}

// The loop is started again here if something, such as a stun, stopped it after onTargetInLine had
// started it.
void psycho::fireOnce() {
    combatRobot::fireOnce();
    if (!loop.isPlaying())
        loop.start(samples, unitShape::soundPlace(*this));
}

void psycho::restoreAfterLoad() {
    bindFireNode();
    resetLoop();
}

// The hero is recognised by name and not by index: a heroIndex of 3 still counts if its flag is 0
// and its name is found at index 0. An index of -1 means no hero.
bool psycho::isFirstHero() const {
    const heroInfo* hero = heroIndex != -1 ? heroInfo::get(heroIndex) : nullptr;
    return hero && hero->flag == 0 && heroInfo::findIndex(hero->getName()) == 0;
}

// The order of the fields is the save format: base, mount, hero byte, path byte. The path byte
// exists only when the hero byte is 1, so saving and loading must leave at the same point or all
// that follows is read out of step.
void psycho::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        robot::serialize(archive, loading);
    if (archive.isFailed())
        return;
    serializeMount(archive, loading);
    if (archive.isFailed())
        return;
    // This comes before the hero byte, so that an ordinary psycho is already complete when the
    // function returns early. A hero goes through restoreAfterLoad a second time, for its new
    // model.
    if (loading) {
        restoreAfterLoad();
        // No instance survives loading: the samples are required again.
        samples.clearSlots();
    }
    oxCPath* pathNode = path ? path->getPathNode() : nullptr;
    // The condition is worked out only when saving. On loading the byte starts at 0 and takes its
    // value from the archive.
    uint8_t hero = !loading && isFirstHero() ? 1 : 0;
    archive.serialize(hero, loading);
    if (loading && !archive.isFailed() && hero > 1)
        archive.fail("psycho: hero byte %d is neither 0 nor 1", int(hero));
    if (archive.isFailed() || hero == 0)
        return;
    // This is 1 only if the model hangs directly under the robot's own path node. A null path node
    // or model gives 0.
    uint8_t onPath = !loading && pathNode && getNode() && getNode()->getParent() == pathNode;
    archive.serialize(onPath, loading);
    if (!loading || archive.isFailed())
        return;
    if (onPath > 1) {
        archive.fail("psycho: path byte %d is neither 0 nor 1", int(onPath));
        return;
    }
    wearHeroModel(onPath != 0);
}

// Swaps the loaded model for the hero's at the same place. The old node has to live until its
// settings and animation have been copied, and nothing may use it after freeModel.
void psycho::wearHeroModel(bool onPath) {
    oxCNode* old = getNode();
    if (!old || !the3dEngine)
        return;
    const oxCVector3d at = old->getTranslation();
    oxCNode* hero = the3dEngine->createModel(at.x, at.y, at.z, kHeroModel, oxCColour(0, 0, 0, 255));
    // A hero model that cannot be made leaves the old one in place.
    if (!hero)
        return;
    // The robot must own the new node before restoreAfterLoad runs below, or the fire node would
    // be bound while the old model is still in place.
    setNode(hero);
    hero->setOption(OX_NODE_RENDER_INFO);
    hero->clearOption(OX_NODE_ALIGN_TO_GROUND);
    hero->setData(old->getData(0), 0);
    hero->setCollisionObjectMask(old->getCollisionObjectMask());
    hero->setCollisionTargetMask(old->getCollisionTargetMask());
    hero->setPaletteOverride(old->getPaletteOverride());
    hero->setRotation(old->getRotation(), OX_TRANSFORM_SET);
    restoreAfterLoad();
    // Both nodes are checked because the casts below are unchecked. If either is no morph node,
    // the animation state is not carried over.
    const bool morphs =
        old->getNodeType() == OX_NODE_TYPE_MORPH && hero->getNodeType() == OX_NODE_TYPE_MORPH;
    if (morphs) {
        auto* from = static_cast<oxCMorph*>(old);
        auto* to = static_cast<oxCMorph*>(hero);
        to->setCurrentSequence(from->getCurrentSequence());
        to->setMode(from->getMode());
        to->setPhase(from->getPhase());
        to->setStartTime(from->getStartTime());
        to->setDuration(from->getDuration());
        to->setAnimationTime(from->getAnimationTime());
        from->clearFlag(OX_MORPH_HIGHLIGHT);
    }
    the3dEngine->freeModel(old, 1);
    if (hero->getNodeType() == OX_NODE_TYPE_MORPH)
        static_cast<oxCMorph*>(hero)->setFlag(OX_MORPH_HIGHLIGHT);
    // The new node is not under the path by itself, so a robot saved while on its path is hung
    // there again. Without a path node it stays where it was made.
    if (onPath && path)
        if (oxCPath* pathNode = path->getPathNode())
            hero->relink(pathNode);
}
