// The game's object factory: each make operation constructs its class at the position for the
// owner. The constructors register the object themselves (handle, live-object list, counts, grid),
// so the made object is the whole result; a refused argument answers null.
#include "players/player3d.h"

#include "buildings/ManF.h"
#include "buildings/ROBOTF.h"
#include "buildings/Senate.h"
#include "buildings/Vault.h"
#include "buildings/VipeHQ.h"
#include "buildings/airhanger.h"
#include "buildings/antiairgun.h"
#include "buildings/antimissilegun.h"
#include "buildings/antitankgun.h"
#include "buildings/bridge.h"
#include "buildings/bunker.h"
#include "buildings/commandcent.h"
#include "buildings/commtower.h"
#include "buildings/convert2.h"
#include "buildings/crashedHeli.h"
#include "buildings/defTower.h"
#include "buildings/forcegenerator.h"
#include "buildings/gunTower.h"
#include "buildings/heavygun.h"
#include "buildings/intelligence.h"
#include "buildings/interrogation.h"
#include "buildings/mine1.h"
#include "buildings/mine2.h"
#include "buildings/powCamp.h"
#include "buildings/powerup.h"
#include "buildings/prison.h"
#include "buildings/radar.h"
#include "buildings/refinery.h"
#include "buildings/repairbay.h"
#include "buildings/researchf.h"
#include "buildings/shipyard.h"
#include "buildings/store1.h"
#include "buildings/techcent.h"
#include "buildings/teleporter.h"
#include "buildings/transportDebris.h"
#include "buildings/wall.h"
#include "buildings/wallTower.h"
#include "buildings/wallgate.h"
#include "buildings/weaponf.h"
#include "buildings/weathercent.h"
#include "units/apc.h"
#include "units/attaheli.h"
#include "units/combatrobot.h"
#include "units/const_rob.h"
#include "units/cruiser.h"
#include "units/disrupter.h"
#include "units/exexpert.h"
#include "units/fighter.h"
#include "units/gunships.h"
#include "units/htank.h"
#include "units/ltank.h"
#include "units/mediumtank.h"
#include "units/missship.h"
#include "units/mobmiss.h"
#include "units/mortartank.h"
#include "units/mradar.h"
#include "units/scoutheli.h"
#include "units/scoutvehicle.h"
#include "units/shockv.h"
#include "units/stealth.h"
#include "units/thebug.h"
#include "units/tranheli.h"
#include "units/wasp.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

// Both ends are inclusive, so the accepted range is the five values 164, 165, 166, 167 and 168.
// makeManF tests its variant against this pair before it constructs anything. The type is int32_t
// like the variant itself, so the comparison is signed and a negative variant falls below the
// range and is refused like other values that are too small.
constexpr int32_t kFirstFacilityPart = 164, kLastFacilityPart = 168;

// Nothing else in the code here refers to this object: it does its work through its own
// construction, which runs during static initialization of the program. It therefore looks unused
// but must stay. It ties the class to the text "player3D", and serialize spells the same text out
// again, so a rename has to change both places.
poNDynCreate::factory<player3D> factory("player3D");

} // namespace

// One routine serves both directions: the loading flag is handed on unchanged, and nothing here
// branches on it. The class handles no fields of its own at this level, so the object's state goes
// through the base implementation. A field added to player3D that must survive a save would have
// to be handled here, at the same point in the sequence for saving and loading.
void player3D::serialize(poCArchive& archive, bool loading) {
    // The class name goes to the archive before the base touches it. Keep this call first, since
    // moving it would change the sequence of operations the archive sees. Its result is not used,
    // so the base call below runs whatever it returns.
    archive._isFirstSerialize("player3D");
    playerImplementation::serialize(archive, loading);
}

// The class each make operation constructs, in the factory's slot order (the facility part
// between the two halves).
#define JX_PLAYER_CLASSES_BEFORE_FACILITY(X)                                                       \
    X(Apc, apc)                                                                                    \
    X(Laser, laser)                                                                                \
    X(Psycho, psycho)                                                                              \
    X(Pyro, pyro)                                                                                  \
    X(Tough, tough)                                                                                \
    X(Sniper, sniper)                                                                              \
    X(Exexpert, exexpert)                                                                          \
    X(Spy, spy)                                                                                    \
    X(Engineer, engineer)                                                                          \
    X(ConstRob, constRob)                                                                          \
    X(Htank, htank)                                                                                \
    X(Scoutvehicle, scoutvehicle)                                                                  \
    X(Mradar, mradar)                                                                              \
    X(Shockv, shockv)                                                                              \
    X(Disrupter, disrupter)                                                                        \
    X(Cruiser, cruiser)                                                                            \
    X(Destroyer, destroyer)                                                                        \
    X(Battlecruiser, battlecruiser)                                                                \
    X(Scoutheli, scoutheli)                                                                        \
    X(Wasp, wasp)                                                                                  \
    X(Stealth, stealth)                                                                            \
    X(Fighter, fighter)                                                                            \
    X(Ltank, ltank)                                                                                \
    X(Mediumtank, mediumtank)                                                                      \
    X(Mortartank, mortartank)                                                                      \
    X(Attaheli, attaheli)                                                                          \
    X(Tranheli, tranheli)                                                                          \
    X(Thebug, thebug)                                                                              \
    X(Gunboat, gunboat)                                                                            \
    X(MissShip, missShip)                                                                          \
    X(Mobmiss, mobmiss)

// In each entry the first word completes the method name and the second is the class to construct,
// so X(ViperHq, viperHq) leads to makeViperHq building a viperHq. The two differ in case and
// cannot be swapped. A new entry also needs a matching make declaration in the class, the header
// of the constructed class, and a constructor taking a position and an owner. Every line but the
// last must end in a backslash, or the list is cut short.
#define JX_PLAYER_CLASSES_AFTER_FACILITY(X)                                                        \
    X(Weaponf, weaponf)                                                                            \
    X(Airhanger, airhanger)                                                                        \
    X(Robotf, robotf)                                                                              \
    X(TechCentre, techCentre)                                                                      \
    X(WeatherCentre, weatherCentre)                                                                \
    X(WallTower, wallTower)                                                                        \
    X(DefTower, defTower)                                                                          \
    X(GunTower, gunTower)                                                                          \
    X(Wall, wall)                                                                                  \
    X(Wallgate, wallgate)                                                                          \
    X(Bridge, bridge)                                                                              \
    X(CommandCentre, commandCentre)                                                                \
    X(Teleporter, teleporter)                                                                      \
    X(Repairbay, repairbay)                                                                        \
    X(Bunker, bunker)                                                                              \
    X(Researchf, researchf)                                                                        \
    X(Refinery, refinery)                                                                          \
    X(Forcegenerator, forcegenerator)                                                              \
    X(Converter2, converter2)                                                                      \
    X(Shipyard, shipyard)                                                                          \
    X(Heavygun, heavygun)                                                                          \
    X(Antiairgun, antiairgun)                                                                      \
    X(Antitankgun, antitankgun)                                                                    \
    X(Antimissilegun, antimissilegun)                                                              \
    X(Radar, radar)                                                                                \
    X(Mine1, mine1)                                                                                \
    X(Mine2, mine2)                                                                                \
    X(Store1, store1)                                                                              \
    X(CrashHeli, crashHeli)                                                                        \
    X(TrDebris, trDebris)                                                                          \
    X(Prison, prison)                                                                              \
    X(PowCamp, powCamp)                                                                            \
    X(CommTower, commTower)                                                                        \
    X(Intelligence, intelligence)                                                                  \
    X(Interrogation, interrogation)                                                                \
    X(Vault, vault)                                                                                \
    X(ViperHq, viperHq)                                                                            \
    X(Senate, senate)

// The ## operator joins the entry's first word to "make": X(Apc, apc) becomes makeApc(position,
// owner) with the body "return new apc(position, owner);". The returned pointer converts
// implicitly, so a listed class must derive from commandObj or the expansion fails to compile. The
// body reads nothing from the player3D it is called on; the owner is whatever the caller passes,
// which need not be that object.
#define JX_DEFINE_MAKE(name, cls)                                                                  \
    commandObj* player3D::make##name(const objpos& position, player* owner) {                      \
        return new cls(position, owner);                                                           \
    }
// This single line defines a method for each entry of the first list, so a text search for a name
// such as makeApc finds no written-out body. Compile errors in an entry are reported against this
// expansion.
JX_PLAYER_CLASSES_BEFORE_FACILITY(JX_DEFINE_MAKE)

commandObj* player3D::makeManF(const objpos& position, player* owner, int32_t variant) {
    // The part decides the model and the type the facility reads as; no other variant exists.
    if (variant < kFirstFacilityPart || variant > kLastFacilityPart)
        return nullptr;
    // Only variants 164 to 168 get here; 163 and 169 have already returned null. The test comes
    // before the construction because the constructor registers the object, so a refused variant
    // leaves nothing behind to undo. Callers have to check the result for null before using it.
    return new manF(position, owner, variant);
}

// The second list goes through the same definition macro, so these methods behave exactly like
// those of the first. The macro is dropped straight afterwards, so any further list must be
// expanded above that point.
JX_PLAYER_CLASSES_AFTER_FACILITY(JX_DEFINE_MAKE)
#undef JX_DEFINE_MAKE

game_object* player3D::makePowerup(const objpos& position, int32_t type, player* owner) {
    // Only pickups and mission objects have a pickup's record and behaviour.
    if (!powerup::isPickupType(type) && !powerup::isMissionObjectType(type))
        return nullptr;
    // Passing either one of the two type tests is enough; null is returned only when both fail,
    // and then no object has been constructed or registered. The type comes before the owner here,
    // whereas makeManF takes its variant last. The result is a game_object pointer rather than the
    // commandObj pointer the other make methods return, so callers cannot treat it as a commandObj
    // without a cast.
    return new powerup(position, type, owner);
}
