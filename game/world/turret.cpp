// The aiming mounts: binding the model's nodes, rates and limits, turning and tilting through the
// spinners, coarse and fine aim, firing, the idle sweeps and the saved forms.
#include "world/turret.h"

#include "catalogue/objinfo.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/jx.h"
#include "world/comandob.h"
#include "world/combat.h"
#include "world/objpos.h"
#include "world/shot.h"

#include "oxnodeiterator.h"
#include "oxpath.h"
#include "oxspinner.h"

#include <cmath>
#include <cstdlib>

#include "oxlockstep.h"

namespace {

// Turns a turret and tilts its barrel by giving their spinner nodes a run between two angles, then
// reads the angle reached from the spinner's first child. bindNodes has to find the nodes first;
// update then works out the relative and world angles once per frame, and the turning and aiming
// code relies on them. aim answers true when the mount points well enough and otherwise starts a
// turn and tilt, while fire sends shots from the fire nodes under the barrel. Aiming, idle sweeps
// and the return to rest share the same spinners, with the idle flag telling them apart. Loading
// takes two steps, the fields first and then the spinners once a model is there to bind.
poNDynCreate::factory<turret> turretFactory("turret");
poNDynCreate::factory<gun> gunFactory("gun");
poNDynCreate::factory<launcher> launcherFactory("launcher");

// The node type is checked before the cast. Anything but a spinner gives null, so a plain node
// under a turret's name is simply never turned.
oxCSpinner* spinnerOf(oxCNode* node) {
    return node && node->getNodeType() == OX_NODE_TYPE_SPINNER ? static_cast<oxCSpinner*>(node)
                                                               : nullptr;
}

// For a spinner, this is the node that carries the angle: the code reads its rotation to learn
// where the mount stands.
oxCNode* firstChildOf(oxCNode* node) {
    return node ? node->getFirstChild() : nullptr;
}

float rotationOf(oxCNode* node, oxAxis axis) {
    if (!node)
        return 0.0f;
    // The node's rotation, read in place: getPivot answers the same copy through a call.
    const oxCVector3d& r = node->getRotation();
    return axis == OX_AXIS_X ? r.x : axis == OX_AXIS_Y ? r.y : r.z;
}

// Starts the spinner's run: the values first, the mode last (setting a mode starts the run).
void play(oxCSpinner* spin, float from, float to, float duration, float phase, int32_t mode) {
    spin->setMinAngle(from);
    spin->setMaxAngle(to);
    spin->setDuration(duration);
    spin->setPhase(phase);
    spin->setMode(oxAnimatorMode(mode));
}

// The first node under root matching the pattern, set up as a held spinner that carries the
// model's link to its world object.
oxCNode* bindSpinner(oxCNode* root, const char* pattern, oxCNode* model) {
    oxCNodeIterator walk;
    walk.setRootNode(root);
    oxCNode* found = walk.findFirst(pattern);
    if (!found)
        return nullptr;
    found->setData(model->getData(0), 0);
    // A matching node that is no spinner is still returned. It can hold fire nodes, but the
    // turning code will pass it over.
    if (oxCSpinner* spin = spinnerOf(found))
        spin->setMode(oxANIMATOR_OFF);
    return found;
}

// An angle into [0, 360] by whole turns.
float intoCircle(float degrees) {
    // Both ends stay as they are: 360 is not turned into 0. -30 becomes 330 and 725 becomes 5.
    while (degrees < 0.0f)
        degrees += 360.0f;
    while (degrees > 360.0f)
        degrees -= 360.0f;
    return degrees;
}

// The difference of two angles in [0, 360], measured the short way when it exceeds 180.
float angleApart(float a, float b) {
    const float d = std::fabs(a - b);
    if (d <= 180.0f)
        return d;
    // Shifting both angles by half a turn moves the seam away from them. For 350 and 10 the plain
    // difference is 340; shifted, they are 170 and 190, which gives 20.
    return std::fabs(turret::normalise(a + 180.0f) - turret::normalise(b + 180.0f));
}

} // namespace

// ---- the saved spinner ----

spinnerRecord spinnerRecord::of(oxCSpinner* spin) {
    spinnerRecord r;
    r.phase = spin->getPhase();
    r.startTime = spin->getStartTime();
    r.mode = spin->getMode();
    r.duration = spin->getDuration();
    r.from = spin->getMinAngle();
    r.to = spin->getMaxAngle();
    r.axis = int32_t(spin->getAxis());
    // The child's pose is saved too, since the spinner's own values do not hold where the mount
    // stands.
    if (oxCNode* child = firstChildOf(spin)) {
        r.turn = child->getRotation();
        r.place = child->getTranslation();
    }
    return r;
}

void spinnerRecord::serialize(poCArchive& archive, bool loading, const char* who) {
    archive.serialize(phase, loading);
    archive.serialize(startTime, loading);
    archive.serialize(&mode, sizeof mode, 1, loading);
    archive.serialize(duration, loading);
    archive.serialize(from, loading);
    archive.serialize(to, loading);
    archive.serialize(axis, loading);
    archive.serialize(turn, loading);
    archive.serialize(place, loading);
    if (!loading || archive.isFailed())
        return;
    // Both numbers are cast to enums in applyTo, so a value outside the range fails the load here.
    if (mode < oxANIMATOR_OFF || mode > oxANIMATOR_PLAYONCE)
        archive.fail("%s: spinner mode %d", who, int(mode));
    else if (axis < OX_AXIS_X || axis > OX_AXIS_Z)
        archive.fail("%s: spinner axis %d", who, int(axis));
}

// The order matters: the axis is set before the run starts, and the saved start time after it,
// because setting the mode begins a run. The child's pose goes in last.
void spinnerRecord::applyTo(oxCSpinner* spin) const {
    spin->setAxis(oxAxis(axis));
    play(spin, from, to, duration, phase, mode);
    spin->setStartTime(startTime);
    if (oxCNode* child = firstChildOf(spin)) {
        child->setRotation(turn, OX_TRANSFORM_SET);
        child->setTranslation(place, OX_TRANSFORM_SET);
    }
}

// ---- gun and launcher ----

gun::gun(oxCNode* node) : node(node) {}

gun::gun() {
    poCArchive::poErr.ignoreIf(!dyn, "Default constructor only for use by serialization");
}

void gun::serialize(poCArchive& archive, bool loading) {
    archive.serialize(&spareValue, sizeof spareValue, 1, loading);
}

// Without a node, out keeps whatever the caller had put in it.
void gun::getPosition(objpos& out) {
    if (!node)
        return;
    const oxCVector3d& p = node->getPosition();
    out = objpos(p.x, p.y, p.z);
}

void launcher::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        gun::serialize(archive, loading);
    archive.serialize(fired, loading);
}

// Only a node with children is hidden, but the launcher counts as fired either way. markLoaded
// undoes both.
void launcher::markFired() {
    if (node && node->hasChildren())
        node->setOption(OX_NODE_HIDDEN);
    fired = true;
}

void launcher::markLoaded() {
    if (node && node->hasChildren())
        node->clearOption(OX_NODE_HIDDEN);
    fired = false;
}

// ---- turret: construction ----

turret::turret(oxCNode* model) {
    bindNodes(model);
}

turret::turret() {
    poCArchive::poErr.ignoreIf(!dyn, "Default constructor only for use by serialization");
}

turret::~turret() {
    deleteMounts();
}

float turret::normalise(float v) {
    // Most angles are in range already, where the remainder is exact and is v itself (a -0
    // too); NaNs and the rest take the library's path.
    if (v >= 0.0f && v < 360.0f)
        return v;
    // For 725 this gives 5 and for -30 it gives 330. A negative whole turn such as -360 gives 360,
    // not 0, so the result can reach the upper end.
    return v >= 0.0f ? std::fmod(v, 360.0f) : 360.0f - std::fmod(-v, 360.0f);
}

void turret::deleteMounts() {
    if (!mounts)
        return;
    for (int i = 0; i < fireNodeCount; ++i)
        delete mounts[i];
    delete[] mounts;
    // Cleared so that a second call, from a new binding or the destructor, finds nothing to
    // delete.
    mounts = nullptr;
    // A single mount keeps the count: the next binding makes one mount again.
    if (fireNodeCount > 1)
        fireNodeCount = 0;
}

// Finds turret, barrel and fire nodes in a model and makes one gun for each fire node counted.
// Mounts of an earlier binding are deleted first, since they point at that model's nodes. Without
// a barrel there are no mounts.
void turret::bindNodes(oxCNode* model) {
    if (!model)
        return;
    deleteMounts();
    turretNode = bindSpinner(model, "s_turret*", model);
    // The barrel is looked for under the turret if there is one, otherwise in the whole model, so
    // a mount that only tilts also works.
    barrelNode = bindSpinner(turretNode ? turretNode : model, "s_barrel*", model);
    if (!barrelNode) {
        fireNodeCount = 0;
        return;
    }
    oxCNodeIterator walk;
    walk.setRootNode(barrelNode);
    // Counted only when no count was kept. After a binding with one mount the count stays 1, so a
    // new model with three fire nodes still gets one.
    if (fireNodeCount == 0)
        for (oxCNode* n = walk.findFirst("d_firenode*"); n; n = walk.findNext())
            ++fireNodeCount;
    if (fireNodeCount == 0)
        return;
    // The brackets at the end fill the slots with null, which the users of the array test for.
    mounts = new gun*[size_t(fireNodeCount)]();
    int made = 0;
    for (oxCNode* n = walk.findFirst("d_firenode*"); n && made < fireNodeCount; n = walk.findNext())
        mounts[made++] = new gun(n);
    fireNodeCount = made;
}

void turret::setupFromWeapon(objectInfo* weapon, int w) {
    if (!weapon)
        return;
    // The factors are times per degree, so a larger weapon value means a slower mount. A value of
    // 90 gives 0.1, and turnTowards divides by 4 again: 0.025 for each degree.
    turnFactor = elevationFactor =
        float(weapon->getTurretturningspeed(w)) * (1.0f / 3600.0f) * 4.0f;
    // The barrel's angles run the other way from the weapon's elevations, so the limits change
    // sign and places. Elevations from -10 to 45 become barrel angles from -45 to 10.
    barrelMin = -float(weapon->getBarrelmaxelevation(w));
    barrelMax = -float(weapon->getBarrelminelevation(w));
}

// ---- turret: following the model ----

void turret::update() {
    if (turretNode) {
        oxCNode* hull = turretNode->getParent();
        // A slider between the turret's parent and the node above is stepped over, so the heading
        // comes from the node that holds the slider.
        if (hull && hull->getParent() && hull->getParent()->getNodeType() == OX_NODE_TYPE_SLIDER)
            hull = hull->getParent();
        float hullHeading = 0.0f;
        if (hull) {
            oxCNode* above = hull->getParent();
            if (above && above->getNodeType() == OX_NODE_TYPE_PATH) {
                // On a path the heading is taken from the path at its current time, not from the
                // hull node's own rotation.
                auto* path = static_cast<oxCPath*>(above);
                hullHeading = path->getInterpolatedHeading(path->getInterpolatedTime());
            } else {
                hullHeading = rotationOf(hull, OX_AXIS_Y);
            }
        }
        relativeAngle = normalise(rotationOf(firstChildOf(turretNode), OX_AXIS_Y));
        // With the hull at 350 and the turret at 30 relative to it, the sum 380 wraps to a world
        // angle of 20.
        worldAngle = normalise(normalise(hullHeading) + relativeAngle);
        heading.heading = worldAngle;
    }
    // Reset each frame; aim sets it again if it is called.
    aimedThisFrame = false;
}

// ---- turret: the slots ----

void turret::setTargetHeading(float delta, int rate) {
    idle = false;
    // fmod keeps the sign, so a negative result needs a full turn added: heading 10 with delta -30
    // gives -20, then 340.
    float target = std::fmod(heading.heading + delta, 360.0f);
    if (target < 0.0f)
        target += 360.0f;
    heading.turnToward(target, uint8_t(rate));
}

// Reading the heading also ends the idle state. A later returnToRest therefore starts a new run
// home instead of going on to the barrel.
float turret::getTurretHeading() {
    idle = false;
    return heading.heading;
}

int turret::getDirectionIndex() {
    idle = false;
    // Truncated before the wrap, so that 337 is octant 7 and 338 octant 0.
    int octant = int((heading.heading + 22.0f) * 0.022222223f);
    if (octant > 7)
        octant -= 8;
    return octant;
}

oxCNode* turret::getFireNode(int index) {
    if (index < 0 || index >= fireNodeCount || !mounts[index])
        return nullptr;
    return mounts[index]->getNode();
}

// Starts a run to a world heading, if the turret's limits allow it. It works from the angles
// update stored, so those must be current.
void turret::turnTowards(float worldHeading) {
    oxCSpinner* spin = spinnerOf(turretNode);
    if (!spin)
        return;
    // This is the hull's heading, possibly a turn off. World angle 20 and relative angle 30 give
    // -10, which stands for 350; a wanted heading of 40 then lies at 50 on the hull.
    const float base = worldAngle - relativeAngle;
    float e = worldHeading - base;
    // One turn is taken off when the angle lies more than a turn above the lower limit: with that
    // limit at 0, 365 becomes 5.
    if (e - turretMin > 360.0f)
        e -= 360.0f;
    // A heading outside the limits is dropped whole: the turret is not sent to the nearest limit,
    // and idle stays as it was.
    if (e < turretMin || e > turretMax)
        return;
    idle = false;
    const float d = base + e;
    if (d == worldAngle)
        return;
    const float a = normalise(d);
    float m = a - worldAngle;
    // Only the length of the turn is wanted here, taken the short way: from 20 to 340 the
    // difference 320 becomes -40, so the run is timed for 40 degrees.
    if (std::fabs(m) > 180.0f)
        m += m < 0.0f ? 360.0f : -360.0f;
    // The spinner turns the turret relative to the hull: the world heading less the hull's.
    const float local = normalise(e);
    play(spin, local, local, (turnFactor / 4.0f) * std::fabs(m), 0.0f, kPlayOnce);
}

// Takes elevations where 90 is level and turns them into barrel angles round 0, held between the
// two limits. An elevation of 60 asks for -30; with the lower limit at -20 the barrel goes to -20.
void turret::setElevation(float e) {
    oxCSpinner* spin = spinnerOf(barrelNode);
    if (!spin)
        return;
    float b = e - 90.0f;
    if (b < barrelMin)
        b = barrelMin;
    if (b > barrelMax)
        b = barrelMax;
    const float start = rotationOf(firstChildOf(barrelNode), OX_AXIS_X);
    play(spin, start, b, (elevationFactor / 4.0f) * std::fabs(start - b), spin->getPhase(),
         kPlayOnce);
    // Stores what was really asked of the spinner after the limits, 70 in that case, and not the
    // elevation passed in.
    elevation = b + 90.0f;
}

// ---- turret: aiming and firing ----

bool turret::aim(commandObj* owner, const objpos& target, int weapon, bool coarse) {
    (void)weapon;
    idle = false;
    aimedThisFrame = true;
    oxCNode* turretChild = firstChildOf(turretNode);
    // Takes back the small shift along z that fire gave the barrel.
    if (oxCNode* recoil = firstChildOf(barrelNode))
        recoil->setTranslation(OX_AXIS_Z, 0.0f, OX_TRANSFORM_SET);

    objpos O;
    if (turretChild) {
        const oxCVector3d c = turretChild->getGlobalCentre(false);
        O = objpos(c.x, c.y, c.z);
    }
    combat* c = owner ? owner->combat : nullptr;
    const OBJ_TYPE weaponType = c ? c->getWeaponType() : 0;
    // The weapon type indexes the table, so 0, negative and too large numbers are turned away
    // first. Without a record the answer is false and nothing is turned.
    objectInfo* record =
        weaponType > 0 && weaponType < kObjectTypes ? objectInfoTable[weaponType] : nullptr;
    if (!record)
        return false;
    const int mount = c->getWeaponMount(0);

    objpos A = target;
    // For this movement type the aim goes to a raised point halfway to the target. From the origin
    // to a target 100 away on level ground the point is 50 along and 50 up, a tilt of 45 degrees.
    if (record->getMovementType(mount) == 1) {
        const float dx = target.x - O.x, dy = target.y - O.y, dz = target.z - O.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        A = objpos((O.x + target.x) * 0.5f, (O.y + target.y) * 0.5f + distance * 0.5f,
                   (O.z + target.z) * 0.5f);
    }
    float pitch = 0.0f, yaw = 0.0f;
    oxCVector3d(A.x - O.x, A.y - O.y, A.z - O.z).toAngles(pitch, yaw);
    const float H = yaw;
    // Folds the upper half of the circle to negative angles, so that a pitch of 330 becomes -30
    // and E becomes 60, on the scale setElevation expects.
    if (pitch >= 180.0f)
        pitch -= 360.0f;
    const float E = pitch + 90.0f;

    // The headings of all nodes above the turret are added up, because the turret's own angle is
    // relative to them.
    float ancestors = 0.0f;
    for (oxCNode* n = turretNode ? turretNode->getParent() : nullptr; n; n = n->getParent())
        ancestors += rotationOf(n, OX_AXIS_Y);
    // The relative heading toward the aim point, kept when the test finds no need to lead.
    float h = normalise(H - ancestors);
    // A copy, so the caller's target stays as given while the prediction works on its own point.
    objpos aimPoint = target;
    if (predictLeadAim(owner, O, c->getLastTarget(), aimPoint, weaponType, mount, &h, ancestors)) {
        const float turn = angleApart(intoCircle(h), intoCircle(relativeAngle));
        // The barrel as it stands, not the tilt last asked for: its spinner may still be on
        // the way, and a shot leaves along the barrel.
        oxCNode* barrel = spinnerOf(barrelNode) ? firstChildOf(barrelNode) : nullptr;
        const float M = barrel ? rotationOf(barrel, OX_AXIS_X) + 90.0f : elevation;
        const float tilt = angleApart(intoCircle(E), intoCircle(M));
        // Turned by 5 and tilted by 1 degree off, the mount passes the coarse test but not the
        // fine one. Both limits are strict.
        const bool on = coarse ? (turn < 20.0f && tilt < 10.0f) : (turn < 2.0f && tilt < 2.0f);
        if (on)
            return true;
    }
    // An answer of false also sets the mount moving, so aim is meant to be called again until it
    // answers true.
    turnTowards(H);
    setElevation(E);
    return false;
}

// A null slot is passed over, but the index itself is not range checked; fire hands in only
// indices below the count.
void turret::fireMount(commandObj* owner, int index, const objpos& target, int weapon) {
    gun* mount = mounts ? mounts[index] : nullptr;
    if (!mount)
        return;
    objpos from;
    mount->getPosition(from);
    fireShot(owner, from, target, mount->getNode(), weapon);
}

void turret::fire(commandObj* owner, const objpos& target, bool oneNode, int weapon) {
    idle = false;
    if (oxCNode* recoil = firstChildOf(barrelNode))
        recoil->setTranslation(OX_AXIS_Z, -0.01f, OX_TRANSFORM_SET);
    // All mounts shoot at once, without regard to the timer or the fire index.
    if (!oneNode) {
        for (int i = 0; i < fireNodeCount; ++i)
            fireMount(owner, i, target, weapon);
    } else if (fireNodeCount > 0) {
        // An index left from a save or another model may lie beyond the present mounts, so the
        // round starts again at the first.
        if (fireIndex < 0 || fireIndex >= fireNodeCount)
            fireIndex = 0;
        bool shoots = true;
        // The first mount of a round shoots at once and restarts the timer; the later ones wait
        // for a tick. With three mounts, 1 and 2 each wait, then the index wraps to 0. With a
        // period of 0 every call shoots.
        if (fireIndex != 0 && fireTimer.getPeriod() != 0) {
            shoots = fireTimer.hasTicked();
        } else {
            // Clearing drops the period: the restart keeps it.
            const int64_t period = fireTimer.getPeriod();
            fireTimer.clear();
            fireTimer.start(period);
        }
        if (shoots) {
            fireMount(owner, fireIndex, target, weapon);
            // The index moves on only after a shot, so a mount that had to wait is tried again at
            // the next call.
            if (++fireIndex >= fireNodeCount)
                fireIndex = 0;
        }
    }
    reserveA = reserveB = kNoReserve;
}

// ---- turret: idle animations ----

void turret::startIdleSweep(float scale, int axis, bool fromCurrent) {
    oxCSpinner* spin = spinnerOf(turretNode);
    if (!spin)
        return;
    spin->setAxis(oxAxis(axis));
    const float span = turretMax - turretMin;
    // The turret's place within its limits becomes the starting phase: with limits 0 and 360 and a
    // relative angle of 90 it is 0.25. Equal limits would divide by zero, so they give 0.
    const float f = span != 0.0f ? (relativeAngle - turretMin) / span : 0.0f;
    if (fromCurrent) {
        // The direction is drawn at random, so that turrets going idle together need not all sweep
        // the same way.
        const int32_t mode = gameRandom.get(0.0f, 1.0f) > 0.5f ? kLoopForward : kLoopBackward;
        play(spin, turretMin, turretMax, scale * turnFactor, f, mode);
    } else {
        // Going back and forth uses half the duration factor and half the phase: 0.25 becomes
        // 0.125.
        play(spin, turretMin, turretMax, scale * turnFactor * 0.5f, f * 0.5f, kPingPong);
    }
    idle = true;
}

// Swings the barrel between its limits from the phase it is in. Unlike the turret's sweep, this
// leaves the idle flag alone.
void turret::startBarrelSweep(float scale, int axis, bool pingPong) {
    oxCSpinner* spin = spinnerOf(barrelNode);
    if (!spin)
        return;
    spin->setAxis(oxAxis(axis));
    play(spin, barrelMin, barrelMax, scale * elevationFactor, spin->getPhase(),
         pingPong ? kPingPong : kLoopForward);
}

// Works over repeated calls. The first one, with idle off, starts the turret's run home and sets
// idle; a later one finds idle set and deals with the barrel. While idle is already set, the
// turret gets no new run.
void turret::returnToRest() {
    oxCSpinner* spin = spinnerOf(turretNode);
    if (!spin)
        return;
    if (idle) {
        resetBarrel();
        return;
    }
    const float a = rotationOf(firstChildOf(turretNode), OX_AXIS_Y);
    // Picks the shorter way home. From 300 it runs up to 360 over 60 degrees; from 100 it runs
    // down to 0 over 100.
    const float end = a > 180.0f ? 360.0f : 0.0f;
    const float span = a > 180.0f ? 360.0f - a : a;
    spin->setAxis(OX_AXIS_Y);
    // The factor is not divided by 4 as in turnTowards, so the way home takes four times as long
    // for each degree.
    play(spin, a, end, span * turnFactor, 0.0f, kPlayOnce);
    idle = true;
    barrelAtRest = false;
}

// Lowers the barrel to 0 once per return: barrelAtRest stops further calls until returnToRest
// clears it.
void turret::resetBarrel() {
    if (barrelAtRest)
        return;
    if (oxCSpinner* spin = spinnerOf(barrelNode)) {
        const float start = rotationOf(firstChildOf(barrelNode), OX_AXIS_X);
        spin->setAxis(OX_AXIS_X);
        play(spin, start, 0.0f, elevationFactor * std::fabs(start), 0.0f, kPlayOnce);
    }
    // Puts the turret's child at exactly zero rotation, whatever angle the run home had reached.
    if (oxCNode* child = firstChildOf(turretNode))
        child->setRotation(oxCVector3d(0.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    barrelAtRest = true;
}

// Holds the turret at its present angle by making both ends of the run the relative angle. As idle
// is set, the next returnToRest goes straight to the barrel.
void turret::reset() {
    idle = true;
    if (oxCSpinner* spin = spinnerOf(turretNode)) {
        spin->setMinAngle(relativeAngle);
        spin->setMaxAngle(relativeAngle);
        spin->setMode(oxANIMATOR_ORIGIN);
    }
    if (oxCSpinner* spin = spinnerOf(barrelNode))
        spin->setMode(oxANIMATOR_OFF);
}

// ---- turret: saved forms ----

void turret::serialize(poCArchive& archive, bool loading) {
    // Saving and loading go through the same calls, so their order is the saved form and must not
    // change on one side only.
    archive.serialize(turnFactor, loading);
    archive.serialize(elevationFactor, loading);
    archive.serialize(barrelMin, loading);
    archive.serialize(barrelMax, loading);
    archive.serialize(fireNodeCount, loading);
    archive.serialize(heading, loading);
    archive.serialize(elevation, loading);
    // One raw byte, read as any non-zero value meaning true.
    uint8_t onTargetByte = onTarget ? 1 : 0;
    archive.serialize(&onTargetByte, 1, 1, loading);
    onTarget = onTargetByte != 0;
    archive.serialize(fireIndex, loading);
    archive.serialize(turretMin, loading);
    archive.serialize(turretMax, loading);
    archive.serialize(reserveA, loading);
    archive.serialize(reserveB, loading);
    archive.serialize(spareValue, loading);
    archive.serialize(fireTimer, loading);
    archive.serialize(relativeAngle, loading);
    archive.serialize(worldAngle, loading);
    archive.serialize(aimedThisFrame, loading);
    archive.serialize(idle, loading);
    archive.serialize(barrelAtRest, loading);
    if (!loading)
        return;
    // The owner rebuilds the mounts from its model.
    fireNodeCount = 0;
    // Only a negative index can be judged here. The upper end has to wait for serializeNodes, when
    // the mounts exist.
    if (!archive.isFailed() && fireIndex < 0)
        archive.fail("turret: fire index %d", int(fireIndex));
}

// When loading, this must follow serialize, which sets the mount count to 0 so that bindNodes
// counts the fire nodes of the new model.
void turret::serializeNodes(poCArchive& archive, oxCNode* model, bool loading) {
    if (loading) {
        bindNodes(model);
        if (fireIndex > fireNodeCount)
            fireIndex = 0;
    }
    // The turret's record comes before the barrel's, and a node that is no spinner has none. The
    // model bound on loading must therefore have the same spinners as the one saved, or the
    // records are read out of step.
    for (oxCNode* node : {turretNode, barrelNode})
        if (oxCSpinner* spin = spinnerOf(node)) {
            spinnerRecord r = loading ? spinnerRecord() : spinnerRecord::of(spin);
            r.serialize(archive, loading, "turret");
            // A record that failed its checks is not applied; the spinner then stays off, as the
            // binding left it.
            if (loading && !archive.isFailed())
                r.applyTo(spin);
        }
}
