// The stealth bomber: its load dropped around the target in one tick.
#include "units/stealth.h"

#include "buildings/nodeutil.h"
#include "catalogue/objinfo.h"
#include "mission/errorsinks.h"
#include "poDynCreate.h"
#include "shell/jx.h"
#include "world/combat.h"
#include "world/shot.h"

#include "oxnode.h"

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<stealth> factory("stealth");

} // namespace

loopSamples stealth::samples = {{"..\\sfx\\Generic\\wav\\air010.wav",
                                 "..\\sfx\\Generic\\wav\\air011.wav",
                                 "..\\sfx\\Generic\\wav\\air012.wav"},
                                {"air010.WAV", "air011.WAV", "air012.WAV"}};

// The base constructor cannot reach this class's restoreNodes, as a virtual call there would not
// get to the override, so the step runs here once the plane's own part exists.
stealth::stealth(const objpos& at, player* unitOwner)
    : strikePlane(kType, at, unitOwner, "d_firenodeb*") {
    firingSamples = &samples;
    restoreNodes();
}

// Runs after construction and again at the end of a load, so it only sets what can be derived from
// the model. Without a model both wings stay null and the mount keeps its node.
void stealth::restoreNodes() {
    firingSamples = &samples;
    oxCNode* model = getNode();
    wingB = model ? nodeUtil::findNodeOrNull(model, "s_wingb*") : nullptr;
    wingA = model ? nodeUtil::findNodeOrNull(model, "s_winga*") : nullptr;
    gameError.ignoreIf(!wingA || !wingB, "Oh no, the stealth bomber has no wings");
    if (model) {
        nodeUtil::setTreeOption100000(model, true);
        mount.setNode(nodeUtil::findNodeOrNull(model, "d_firenodeb*"));
    }
    resetLoop();
}

void stealth::approach() {
    // Squared distances are compared, which spares a root. Without a valid weapon the range is 0,
    // no squared distance is below that, and nothing is dropped.
    const float r0 = weaponRange(0);
    if (position.distanceSquaredXZ(strikeTarget) >= r0 * r0)
        return;
    combat->setLastTarget(nullptr);
    fireShot(this, position, strikeTarget, nullptr, 0);
    const OBJ_TYPE type = combat->getWeaponType();
    objectInfo* weapon = type > 0 && type < kObjectTypes ? objectInfoTable[type] : nullptr;
    const float spread = 10.0f * (weapon ? weapon->getShotAccuracy(0) : 0.0f);
    // Unlimited bombs would never end the loop: such a bomber drops its first one only.
    if (ammo[0] != -1) {
        // An accuracy of 0.3 gives a spread of 3, so dx and dz each run from -3 to 3: a square
        // around the target, not a circle.
        while (combat->useAmmo(1)) {
            const float dx = gameRandom.get(0.0f, 2.0f * spread) - spread;
            const float dz = gameRandom.get(0.0f, 2.0f * spread) - spread;
            fireShot(this, position,
                     objpos(strikeTarget.x + dx, strikeTarget.y, strikeTarget.z + dz), nullptr, 0);
        }
    }
    // Stops strike() from calling approach() again and lets it take the marker away in this same
    // tick.
    bombDropped = true;
}
