// The models of the game's model cache: one file for every file its preload table names, and for
// the object types and effect slots the table leaves out (the game adds records for them by the
// same names). Each is a stand-in of its kind in a colour of its own: a robot, a vehicle, an
// aircraft, a ship, a building, a bridge piece, a flag, a projectile, a marker or command icon,
// an effect whose root is an animated scaler that the game plays once, a fire that burns on
// with its smoke, or the shield with its nested nodes. The classes of the
// world objects look up their own nodes in them; the issues that bring those classes add them.
#include "mgrecipes.h"
#include "mgshapes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kFolder = "GfxData/Common/oxModels/";

enum class Kind {
    Empty,
    Robot,
    Vehicle,
    Aircraft,
    Ship,
    Building,
    Bridge,
    Flag,
    Projectile,
    Marker,
    Effect,
    Shield,
    Glow,
    // The building classes' own: a gun emplacement (fire nodes in the look's fireNodes field), a
    // wall piece, a wall tower, a gate with its four sliding wings, a shipyard with its pontoon,
    // the anti-missile gun's beam (one unit along z) and the debris exploder.
    Gun,
    Wall,
    Tower,
    Gate,
    Shipyard,
    Beam,
    Debris,
    // The effect-model table's own: a death exploder (fragments in the look's fireNodes field)
    // over a fireball and a flash, a range-ring sprite, the aircraft's force field, the route
    // marker's trail generator and a hit emitter that plays its sparks once.
    Exploder,
    RingSprite,
    Force,
    Trail,
    HitEmitter,
    // Buildings whose effects hang on their own nodes: a garrison building (a bunker, a defence
    // tower, the force generator), the teleporter (two arms that swing, the portal's scaler, its
    // light and the arms' spark points) and the comm tower (its turning tower part).
    Garrison,
    Teleporter,
    CommTower,
    // A fire: a flickering flame that burns on until the game puts it out, with smoke rising
    // from it; its size (the look's size field) suits what burns.
    Fire,
    // A flare: a sprite facing the camera that flashes once.
    Flare,
    // The weather centre's: a falling body with its trail (the bombardment's), the pulse's
    // marker (a scaler whose first child is the ring, one unit in radius at scale 1) and the
    // centre itself (a block under a mast and a dish, with its effects' anchors).
    FallingBody,
    PulseMarker,
    WeatherCentre,
    // The selection's visuals: the rally line's beam (two units long along z, so that a scale
    // of half the length reaches the rally point) and the route and order marker that turns on
    // and on.
    RallyBeam,
    LoopMarker,
    // A pickup or mission object: the item ("powe*") turned by one spinner, a ring by another.
    Pickup
};

// The door nodes of a building with exits: hinged leaves ("s_door*" spinners, each turning its
// panel) with a sliding shutter, or the two points units leave by ("d_doora*", "d_doorb*").
enum class Doors { None, Leaves, Pair };

struct Look {
    const char* file;
    Kind kind;
    int red, green, blue;
    Doors doors = Doors::None;
    // The fire nodes of a gun's barrel or a vehicle's turret (a vehicle without any has no
    // turret).
    int fireNodes = 0;
    // An effect with a light at its heart.
    bool light = false;
    // A fire's height and width.
    float size = 1.0f;
};

// A fire of the given size: a robot's the smallest, a very large building's the largest.
constexpr Look fire(const char* file, int red, int green, int blue, float size) {
    return {file, Kind::Fire, red, green, blue, Doors::None, 0, false, size};
}

// The files of the preload table, then the added records' files.
const Look kLooks[] = {
    {"dummy.oxs", Kind::Empty, 0, 0, 0},
    {"exprobot.oxs", Kind::Exploder, 200, 80, 60, Doors::None, 6},
    {"radar.oxs", Kind::Building, 120, 140, 150},
    {"robotfactory.oxs", Kind::Building, 140, 120, 100, Doors::Pair},
    {"mcommanda.oxs", Kind::Building, 160, 150, 120, Doors::Leaves},
    {"endbridge.oxs", Kind::Bridge, 120, 110, 100},
    {"midbridge.oxs", Kind::Bridge, 125, 115, 105},
    {"midboom.oxs", Kind::Bridge, 90, 80, 70},
    {"endbridgeboom.oxs", Kind::Bridge, 85, 75, 65},
    {"fx_smokefact.oxs", Kind::Effect, 120, 120, 120},
    {"fx_smokebig.oxs", Kind::Effect, 100, 100, 100},
    fire("fx_fire.oxs", 255, 140, 30, 1.2f),
    fire("fx_firesmall.oxs", 255, 160, 50, 0.8f),
    {"2dexp_01.oxs", Kind::Effect, 255, 200, 80},
    {"2dexp_02.oxs", Kind::Effect, 255, 170, 60},
    {"explode.oxs", Kind::Effect, 255, 120, 40},
    {"2dexp_03.oxs", Kind::Effect, 255, 150, 50},
    {"fx_newdust01.oxs", Kind::Effect, 190, 170, 130},
    {"fx_tankfirea.oxs", Kind::Effect, 255, 230, 120},
    {"fx_tomgunfirea.oxs", Kind::Effect, 255, 240, 160},
    {"flag.oxs", Kind::Flag, 230, 230, 230},
    {"flaga.oxs", Kind::Flag, 230, 60, 60},
    {"flagb.oxs", Kind::Flag, 60, 60, 230},
    {"flagc.oxs", Kind::Flag, 60, 200, 60},
    {"flagd.oxs", Kind::Flag, 230, 230, 60},
    {"flage.oxs", Kind::Flag, 230, 60, 230},
    {"pcursor.oxs", Kind::Marker, 60, 230, 60},
    {"unitarmour.oxs", Kind::Marker, 90, 120, 200},
    {"unitspeed.oxs", Kind::Marker, 90, 200, 120},
    {"unitweapon.oxs", Kind::Marker, 200, 90, 90},
    {"buildarmour.oxs", Kind::Marker, 120, 120, 220},
    {"fx_helidust01.oxs", Kind::Effect, 200, 180, 140},
    {"fx_wsmoketrail.oxs", Kind::Effect, 220, 220, 230},
    fire("fx_commandfire.oxs", 255, 110, 20, 1.8f),
    fire("fx_firebig.oxs", 255, 100, 10, 1.8f),
    fire("fx_robotfire.oxs", 255, 180, 70, 0.5f),
    {"fx_spotlight.oxs", Kind::Effect, 255, 255, 200},
    {"fx_stun.oxs", Kind::Effect, 120, 200, 255},
    fire("fx_unitht.oxs", 255, 90, 90, 0.6f),
    {"fx_wsmg.oxs", Kind::Effect, 240, 240, 200},
    {"fxrepair.oxs", Kind::Glow, 80, 255, 120, Doors::None, 0, true},
    {"fxshield.oxs", Kind::Shield, 100, 160, 255},
    {"shield.oxs", Kind::Effect, 90, 150, 255},
    {"2dfire_01.oxs", Kind::Effect, 255, 130, 30},
    {"expboom01.oxs", Kind::Effect, 255, 110, 40},
    {"hit_emita.oxs", Kind::Effect, 255, 220, 150},
    {"hit_shell.oxs", Kind::Effect, 230, 200, 160},
    {"miss_emita.oxs", Kind::Effect, 200, 200, 200},
    {"w_exp_disrupter.oxs", Kind::Effect, 160, 100, 255},
    {"w_shot_disrupter.oxs", Kind::Effect, 180, 120, 255},
    {"w_shot_shockwave.oxs", Kind::Effect, 200, 220, 255},
    {"flamer.oxs", Kind::Effect, 255, 120, 0},
    {"bomblet.oxs", Kind::Projectile, 70, 70, 70},
    {"depthcharge.oxs", Kind::Projectile, 60, 60, 80},
    {"detpack.oxs", Kind::Projectile, 140, 60, 40},
    {"dpak.oxs", Kind::Projectile, 150, 70, 50},
    {"grenade.oxs", Kind::Projectile, 80, 100, 60},
    {"grenadei.oxs", Kind::Projectile, 90, 110, 70},
    {"landmine.oxs", Kind::Projectile, 100, 90, 60},
    {"laserbolt.oxs", Kind::Beam, 255, 60, 60},
    {"meteoritei.oxs", Kind::Projectile, 120, 80, 60},
    {"polaris.oxs", Kind::Projectile, 200, 200, 210},
    {"seamine.oxs", Kind::Projectile, 50, 50, 50},
    {"teleporti.oxs", Kind::Projectile, 160, 220, 255},
    {"cursor.oxs", Kind::Marker, 255, 255, 255},
    {"arrow.oxs", Kind::RallyBeam, 255, 220, 0},
    {"waypoint.oxs", Kind::LoopMarker, 0, 220, 255},
    {"rallypoint.oxs", Kind::Marker, 255, 120, 0},
    {"compass.oxs", Kind::Marker, 220, 220, 220},
    {"question.oxs", Kind::Marker, 255, 255, 0},
    {"aggressive.oxs", Kind::Marker, 230, 40, 40},
    {"defensive.oxs", Kind::Marker, 40, 120, 230},
    {"guard.oxs", Kind::Marker, 40, 200, 120},
    {"neutral.oxs", Kind::Marker, 180, 180, 180},
    {"cancel.oxs", Kind::Marker, 200, 30, 30},
    {"pause.oxs", Kind::Marker, 200, 200, 30},
    {"repeat.oxs", Kind::Marker, 30, 200, 200},
    {"sell.oxs", Kind::Marker, 230, 200, 40},
    {"land.oxs", Kind::Marker, 120, 90, 60},
    {"takeoff.oxs", Kind::Marker, 90, 160, 230},
    {"eject.oxs", Kind::Marker, 230, 90, 160},
    {"enter.oxs", Kind::Marker, 90, 230, 160},
    {"bounce.oxs", Kind::Marker, 160, 90, 230},
    // Object types 10..31.
    {"htank.oxs", Kind::Vehicle, 90, 100, 60, Doors::None, 1},
    {"ltank.oxs", Kind::Vehicle, 110, 120, 70, Doors::None, 1},
    {"mediumtank.oxs", Kind::Vehicle, 100, 110, 65, Doors::None, 1},
    {"mortartank.oxs", Kind::Vehicle, 95, 95, 80, Doors::None, 2},
    {"mobmiss.oxs", Kind::Vehicle, 105, 90, 70, Doors::None, 4},
    {"apc.oxs", Kind::Vehicle, 120, 110, 90},
    {"scoutvehicle.oxs", Kind::Vehicle, 140, 130, 90, Doors::None, 1},
    {"mradar.oxs", Kind::Vehicle, 110, 130, 130},
    {"shockv.oxs", Kind::Vehicle, 90, 110, 150},
    {"disrupter.oxs", Kind::Vehicle, 130, 90, 150},
    {"scoutheli.oxs", Kind::Aircraft, 110, 130, 100},
    {"attaheli.oxs", Kind::Aircraft, 90, 110, 80},
    {"tranheli.oxs", Kind::Aircraft, 100, 100, 90},
    {"bug.oxs", Kind::Aircraft, 120, 140, 60},
    {"wasp.oxs", Kind::Aircraft, 160, 150, 40},
    {"stealth.oxs", Kind::Aircraft, 50, 50, 60},
    {"fighter.oxs", Kind::Aircraft, 140, 150, 160},
    {"gunboat.oxs", Kind::Ship, 130, 130, 140},
    {"cruiser.oxs", Kind::Ship, 120, 125, 135},
    {"destroyer.oxs", Kind::Ship, 110, 115, 130},
    {"battlecruiser.oxs", Kind::Ship, 100, 105, 120},
    {"missship.oxs", Kind::Ship, 115, 110, 125},
    // Effect, wall, shot and marker slots.
    {"terrexplode.oxs", Kind::Debris, 200, 140, 80},
    {"wallend.oxs", Kind::Wall, 150, 140, 120},
    {"walldamage1.oxs", Kind::Wall, 145, 135, 115},
    {"walldamage2.oxs", Kind::Wall, 135, 125, 105},
    {"walldamage3.oxs", Kind::Wall, 125, 115, 95},
    {"walldamage4.oxs", Kind::Wall, 115, 105, 85},
    {"walldamage5.oxs", Kind::Wall, 100, 90, 75},
    {"shockwave.oxs", Kind::Effect, 200, 230, 255},
    {"rocket.oxs", Kind::Projectile, 200, 200, 200},
    {"shellround.oxs", Kind::Projectile, 150, 140, 90},
    {"missile.oxs", Kind::Projectile, 210, 210, 220},
    {"torpedo.oxs", Kind::Projectile, 70, 80, 90},
    {"plasma.oxs", Kind::Projectile, 120, 255, 200},
    {"robotlaser.oxs", Kind::Projectile, 255, 80, 80},
    {"targetmarka.oxs", Kind::Marker, 255, 40, 40},
    {"targetmarkb.oxs", Kind::Marker, 255, 140, 40},
    // The building classes' own models.
    {"weaponsfactory.oxs", Kind::Building, 130, 120, 110, Doors::Leaves},
    {"airhanger.oxs", Kind::Building, 120, 130, 140, Doors::Leaves},
    {"techcentre.oxs", Kind::Building, 110, 140, 160},
    {"walltower.oxs", Kind::Tower, 150, 140, 125},
    {"wallpiece.oxs", Kind::Wall, 155, 145, 125},
    {"wallgate.oxs", Kind::Gate, 150, 130, 100},
    {"repairbay.oxs", Kind::Building, 90, 150, 110},
    {"researchfacility.oxs", Kind::Building, 160, 160, 190},
    {"refinery.oxs", Kind::Building, 170, 140, 90},
    {"converter.oxs", Kind::Building, 140, 100, 140},
    {"shipyard.oxs", Kind::Shipyard, 120, 130, 150},
    {"antitankgun.oxs", Kind::Gun, 110, 120, 90, Doors::None, 1},
    {"heavygun.oxs", Kind::Gun, 90, 100, 80, Doors::None, 1},
    {"antiairgun.oxs", Kind::Gun, 120, 130, 110, Doors::None, 3},
    {"guntower.oxs", Kind::Gun, 130, 110, 90, Doors::None, 1},
    {"antimissilegun.oxs", Kind::Gun, 140, 140, 160, Doors::None, 1},
    {"mine.oxs", Kind::Building, 120, 100, 70},
    {"minetwo.oxs", Kind::Building, 110, 95, 70},
    {"store.oxs", Kind::Building, 150, 150, 120},
    {"prison.oxs", Kind::Building, 100, 100, 100},
    {"powcamp.oxs", Kind::Building, 130, 120, 90},
    {"intelligence.oxs", Kind::Building, 90, 110, 130},
    {"interrogation.oxs", Kind::Building, 110, 90, 110},
    {"vault.oxs", Kind::Building, 160, 150, 80},
    {"viperhq.oxs", Kind::Building, 90, 130, 90},
    {"senate.oxs", Kind::Building, 200, 190, 170},
    {"manfpipe.oxs", Kind::Building, 120, 120, 130},
    {"manfstore.oxs", Kind::Building, 125, 120, 130},
    {"manfsea.oxs", Kind::Building, 110, 125, 140},
    {"manftank.oxs", Kind::Building, 130, 125, 120},
    {"manftankb.oxs", Kind::Building, 135, 125, 115},
    // The effect types the preload table names no file for: the disrupter's effect, the two
    // flares (sprites the game plays once) and the two fires.
    {"fx_disrupt.oxs", Kind::Effect, 180, 120, 255},
    {"fx_htflare.oxs", Kind::Flare, 255, 230, 180},
    {"fx_ltflare.oxs", Kind::Flare, 255, 200, 120},
    fire("fx_fire24.oxs", 255, 150, 40, 0.9f),
    fire("fx_fire48.oxs", 255, 120, 20, 1.6f),
    // The effect-model table: death exploders (their fragmentation), fires, rings, hits.
    {"exp_buildings.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 12},
    {"exp_ground.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 6},
    {"exp_air.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 6},
    {"exp_command.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 16},
    {"exp_heavytank.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 10},
    {"exp_lighttank.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 6},
    {"exp_mediumtank.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 8},
    {"exp_morter.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 8},
    {"exp_mlrs.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 8},
    {"exp_apc.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 8},
    {"exp_humvee.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 6},
    {"exp_jammer.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 6},
    {"exp_shockwave.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 8},
    {"exp_disrupter.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 8},
    {"exp_gunboat.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 8},
    {"exp_crusier.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 10},
    {"exp_destroyer.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 12},
    {"exp_battlecrusier.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 16},
    {"exp_missship.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 12},
    {"exp_attackheli.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 8},
    {"exp_transheli.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 10},
    {"exp_cargobug.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 8},
    {"exp_scoutheli.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 6},
    {"exp_wasp.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 6},
    {"exp_stealth.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 8},
    {"exp_fighterbomber.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 8},
    {"exp_radar.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 10},
    {"exp_weaponfactory.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 14},
    {"exp_airhanger.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 14},
    {"exp_robotfactory.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 14},
    {"exp_wstation.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 14},
    {"exp_teleport.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 12},
    {"exp_bunker.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 10},
    {"exp_research.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 14},
    {"exp_refinery.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 14},
    {"exp_sheildgen.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 12},
    {"exp_shipyard.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 14},
    {"exp_antimissilegun.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 8},
    {"exp_antitankgun.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 8},
    {"exp_antiairgun.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 8},
    {"exp_heavygun.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 8},
    {"exp_store.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 10},
    {"exp_wallcorner.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 6},
    {"exp_deftower.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 8},
    {"exp_guntower.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 8},
    {"exp_wallgate.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 8},
    {"exp_walls.oxs", Kind::Exploder, 255, 140, 50, Doors::None, 6},
    fire("fx_smallfire.oxs", 255, 150, 40, 0.8f),
    fire("fx_mediumfire.oxs", 255, 130, 30, 1.2f),
    fire("fx_largefire.oxs", 255, 110, 20, 1.8f),
    fire("fx_verylargefire.oxs", 255, 90, 10, 2.6f),
    {"buildemitter.oxs", Kind::HitEmitter, 120, 255, 120},
    {"fx_tron.oxs", Kind::Trail, 80, 200, 255},
    {"fx_los.oxs", Kind::RingSprite, 80, 200, 255},
    {"fx_weapmax.oxs", Kind::RingSprite, 255, 80, 60},
    {"fx_weapmin.oxs", Kind::RingSprite, 255, 220, 60},
    {"heliforce.oxs", Kind::Force, 200, 200, 200},
    {"w_hit_emita.oxs", Kind::HitEmitter, 255, 220, 150},
    {"w_hit_emitb.oxs", Kind::HitEmitter, 255, 200, 120},
    {"w_hit_emitc.oxs", Kind::HitEmitter, 255, 180, 100},
    {"w_hit_smallemit.oxs", Kind::HitEmitter, 255, 240, 180},
    {"w_hit_groundshell.oxs", Kind::HitEmitter, 180, 150, 110},
    {"w_hit_groundshellb.oxs", Kind::HitEmitter, 170, 140, 100},
    {"w_hit_groundshellc.oxs", Kind::HitEmitter, 160, 130, 90},
    {"fx_teleport.oxs", Kind::Effect, 120, 200, 255},
    {"w_bigconstruction_beam.oxs", Kind::Beam, 120, 255, 160},
    {"w_smallconstruction_beam.oxs", Kind::Beam, 140, 255, 180},
    {"deftower.oxs", Kind::Garrison, 140, 130, 110},
    {"teleporter.oxs", Kind::Teleporter, 110, 130, 170},
    {"bunker.oxs", Kind::Garrison, 120, 120, 100},
    {"forcegenerator.oxs", Kind::Garrison, 100, 120, 170},
    {"commtower.oxs", Kind::CommTower, 150, 150, 160, Doors::Leaves},
    // The weather centre, its falling bodies (on a target, then on open ground) and its pulse.
    {"weathercentre.oxs", Kind::WeatherCentre, 120, 150, 180},
    {"fx_meteora.oxs", Kind::FallingBody, 200, 90, 40},
    {"fx_meteorb.oxs", Kind::FallingBody, 180, 110, 60},
    {"fx_meteorc.oxs", Kind::FallingBody, 150, 100, 70},
    {"fx_meteord.oxs", Kind::FallingBody, 130, 90, 70},
    {"fx_pulse.oxs", Kind::PulseMarker, 140, 200, 255},
    // The pickups (object types 141..162: silver, gold) and the mission objects (71..75).
    {"pu_experience_slv.oxs", Kind::Pickup, 190, 190, 200},
    {"pu_experience_gld.oxs", Kind::Pickup, 230, 190, 50},
    {"pu_strength_slv.oxs", Kind::Pickup, 200, 180, 180},
    {"pu_strength_gld.oxs", Kind::Pickup, 240, 170, 40},
    {"pu_armour_slv.oxs", Kind::Pickup, 180, 190, 210},
    {"pu_armour_gld.oxs", Kind::Pickup, 220, 180, 60},
    {"pu_speed_slv.oxs", Kind::Pickup, 180, 210, 190},
    {"pu_speed_gld.oxs", Kind::Pickup, 230, 200, 70},
    {"pu_health_slv.oxs", Kind::Pickup, 200, 210, 200},
    {"pu_health_gld.oxs", Kind::Pickup, 240, 210, 80},
    {"pu_cash_slv.oxs", Kind::Pickup, 190, 200, 180},
    {"pu_cash_gld.oxs", Kind::Pickup, 250, 200, 30},
    {"pu_robots_slv.oxs", Kind::Pickup, 180, 180, 180},
    {"pu_allegiance_slv.oxs", Kind::Pickup, 200, 180, 210},
    {"pu_airstrike_slv.oxs", Kind::Pickup, 170, 180, 200},
    {"pu_teleport_slv.oxs", Kind::Pickup, 170, 210, 230},
    {"pu_radiation_slv.oxs", Kind::Pickup, 170, 220, 150},
    {"pu_revealmap_slv.oxs", Kind::Pickup, 200, 200, 160},
    {"pu_rocketfuel_slv.oxs", Kind::Pickup, 230, 140, 90},
    {"pu_shades_slv.oxs", Kind::Pickup, 150, 160, 220},
    {"pu_virus_slv.oxs", Kind::Pickup, 150, 210, 120},
    {"pu_defenceless_slv.oxs", Kind::Pickup, 210, 150, 150},
    {"mo_flightrecorder.oxs", Kind::Pickup, 240, 120, 20},
    {"mo_pcb.oxs", Kind::Pickup, 40, 150, 60},
    {"mo_videotape.oxs", Kind::Pickup, 50, 50, 60},
    {"mo_harddisk.oxs", Kind::Pickup, 150, 150, 160},
    {"mo_case.oxs", Kind::Pickup, 110, 90, 60},
};

std::string stem(const char* file) {
    std::string s(file);
    return s.substr(0, s.find('.'));
}

MgNode object(const std::string& name, const std::string& parent, const std::string& mesh,
              const std::string& material, std::array<float, 3> at = {0.0f, 0.0f, 0.0f}) {
    return {"object", name, parent, at, {}, {}, 0, {{mesh, material}}};
}

// The doors in the front wall (z = 2.5) of a building model.
void addDoors(MgModel& m, const std::string& n, const std::string& material, Doors doors) {
    if (doors == Doors::Pair) {
        m.nodes.push_back({"dummy", "d_doora01", n, {-1.5f, 0.0f, 2.6f}, {}, {}, 0, {}});
        m.nodes.push_back({"dummy", "d_doorb01", n, {1.5f, 0.0f, 2.6f}, {}, {}, 0, {}});
        return;
    }
    if (doors != Doors::Leaves)
        return;
    // Each leaf hangs on its outer edge, the panel reaching to the middle of the opening.
    m.meshes.push_back(mgBox(n + "_leaf", 0.8f, 1.8f, 0.1f, 0.4f, 0.9f, 0.0f));
    m.meshes.push_back(mgBox(n + "_shutter", 1.6f, 0.6f, 0.1f, 0.0f, 0.3f, 0.0f));
    const struct {
        const char* spinner;
        const char* panel;
        float x, turn;
    } leaves[] = {{"s_door01", "_leafleft", -0.8f, 0.0f}, {"s_door02", "_leafright", 0.8f, 180.0f}};
    for (const auto& l : leaves) {
        MgNode spinner{"spinner", l.spinner, n, {l.x, 0.0f, 2.55f}, {0.0f, l.turn, 0.0f},
                       {},        0,         {}};
        spinner.entries = {"axis(y)", "startscale(0.0)", "maxposition(0.0)"};
        m.nodes.push_back(spinner);
        m.nodes.push_back(object(n + l.panel, l.spinner, n + "_leaf", material));
    }
    // Above the leaves, the shutter slides up over the opening's lintel.
    MgNode slider{"slider", n + "_shutter", n, {0.0f, 1.8f, 2.6f}, {}, {}, 0, {}};
    slider.entries = {"startscale(0.0,0.0,0.0)", "maxposition(0.0,0.6,0.0)"};
    m.nodes.push_back(slider);
    m.nodes.push_back(object(n + "_shutterpanel", n + "_shutter", n + "_shutter", material));
}

// The points a building's effects hang on: the fire and smoke of its damage on the roof
// ("d_build*", "d_fxsmoke*") and a burning fire's place ("d_fxfire*").
void addEffectAnchors(MgModel& m, const std::string& n, float roof) {
    m.nodes.push_back({"dummy", "d_build01", n, {0.4f, roof, -0.3f}, {}, {}, 0, {}});
    m.nodes.push_back({"dummy", "d_fxsmoke01", n, {-0.5f, roof, 0.4f}, {}, {}, 0, {}});
    m.nodes.push_back({"dummy", "d_fxfire01", n, {0.0f, roof * 0.5f, 0.0f}, {}, {}, 0, {}});
}

// A turret on the hull: a spinner turning the turret about y ("s_turret_*"), under the turret a
// spinner tilting the barrels about x ("s_barrel_*"), and under that the barrels' body with the
// barrels' mouths ("d_FireNode*"), side by side when there are several. A spinner turns its
// first child: the turret, and the barrels' body with everything that must tilt and recoil.
void addTurret(MgModel& m, const std::string& n, const std::string& material, int fireNodes) {
    MgNode turret{"spinner", "s_turret_" + n, n, {0.0f, 1.25f, 0.0f}, {}, {}, 0, {}};
    turret.entries = {"axis(y)", "startscale(0.0)", "maxposition(0.0)"};
    m.nodes.push_back(turret);
    m.nodes.push_back(object(n + "_turret", "s_turret_" + n, n + "_turret", material));
    MgNode barrel{"spinner", "s_barrel_" + n, n + "_turret", {0.0f, 0.3f, 0.6f}, {}, {}, 0, {}};
    barrel.entries = {"axis(x)", "startscale(0.0)", "maxposition(0.0)"};
    m.nodes.push_back(barrel);
    const std::string body = n + "_barrels";
    m.nodes.push_back({"group", body, "s_barrel_" + n, {}, {}, {}, 0, {}});
    const float spacing = 0.3f;
    for (int i = 0; i < fireNodes; ++i) {
        const float x = (float(i) - float(fireNodes - 1) * 0.5f) * spacing;
        const std::string number = std::to_string(i + 1);
        m.nodes.push_back(object(n + "_gun" + number, body, n + "_gun", material, {x, 0.0f, 0.2f}));
        m.nodes.push_back({"dummy", "d_FireNode0" + number, body, {x, 0.0f, 2.1f}, {}, {}, 0, {}});
    }
}

// The warships' turrets: each a spinner about y on the deck ("s_turreta01" ..., or "s_turret01"
// for a ship with one) with its barrel spinner about x ("s_barrel...") and the barrel's fire nodes
// side by side; a turret may be bare (no barrel). The missile ship's four fire nodes are its
// launchers.
struct ShipTurret {
    const char* letter; // "" for the one turret of its ship
    float x, z;
    int fireNodes; // 0: a bare turret
};
struct ShipParts {
    const char* file;
    std::vector<ShipTurret> turrets;
};
const ShipParts kShipParts[] = {
    {"battlecruiser.oxs",
     {{"a", 0.0f, 2.4f, 2}, {"b", 0.0f, -2.6f, 2}, {"c", -0.6f, 0.4f, 2}, {"d", 0.6f, 0.4f, 2}}},
    {"destroyer.oxs", {{"a", 0.0f, 2.2f, 2}, {"b", 0.0f, -2.6f, 2}}},
    {"gunboat.oxs", {{"", 0.0f, 2.0f, 2}}},
    {"missship.oxs", {{"", 0.0f, 1.6f, 4}}},
    {"cruiser.oxs", {{"a", 0.0f, 2.2f, 1}, {"b", 0.0f, -2.6f, 0}}},
};

void addShipTurrets(MgModel& m, const std::string& n, const std::string& material) {
    const ShipParts* parts = nullptr;
    for (const ShipParts& p : kShipParts)
        if (n == stem(p.file))
            parts = &p;
    if (!parts)
        return;
    m.meshes.push_back(mgBox(n + "_turret", 0.9f, 0.4f, 0.9f, 0.0f, 0.2f, 0.0f));
    m.meshes.push_back(mgCylinder(n + "_gun", 0.08f, 1.2f, 6, 0.0f));
    // A spinner turns its first child: the turret's body, under which the barrel spinner sits;
    // the barrel's first child is the group of its guns and fire nodes.
    for (const ShipTurret& t : parts->turrets) {
        const std::string l = t.letter;
        const std::string spinner = "s_turret" + l + "01", body = n + "_turret" + l;
        MgNode turret{"spinner", spinner, n, {t.x, 0.8f, t.z}, {}, {}, 0, {}};
        turret.entries = {"axis(y)", "startscale(0.0)", "maxposition(0.0)"};
        m.nodes.push_back(turret);
        m.nodes.push_back(object(body, spinner, n + "_turret", material));
        if (t.fireNodes == 0)
            continue;
        const std::string barrel = "s_barrel" + l + "01", guns = n + "_barrels" + l;
        MgNode b{"spinner", barrel, body, {0.0f, 0.25f, 0.3f}, {}, {}, 0, {}};
        b.entries = {"axis(x)", "startscale(0.0)", "maxposition(0.0)"};
        m.nodes.push_back(b);
        m.nodes.push_back({"group", guns, barrel, {}, {}, {}, 0, {}});
        for (int i = 0; i < t.fireNodes; ++i) {
            const float x = (float(i) - float(t.fireNodes - 1) * 0.5f) * 0.25f;
            const std::string number = std::to_string(i + 1);
            m.nodes.push_back(
                object(n + "_gun" + l + number, guns, n + "_gun", material, {x, 0.0f, 0.1f}));
            m.nodes.push_back(
                {"dummy", "d_FireNode" + l + "0" + number, guns, {x, 0.0f, 1.3f}, {}, {}, 0, {}});
        }
    }
}

// The unturreted vehicles' own parts: the apc's rear door leaves ("s_door*" spinners about y,
// each turning its panel); the disrupter's and the shock vehicle's roller ("s_roll*", a spinner
// about z turning its drum) with the fire node at the bow; the mobile radar's dish (a spinner
// about y on the roof) and its fire node above the dish.
void addVehicleParts(MgModel& m, const std::string& n, const std::string& material) {
    if (n == "apc") {
        m.meshes.push_back(mgBox(n + "_leaf", 0.6f, 0.8f, 0.08f, 0.3f, 0.4f, 0.0f));
        const struct {
            const char* spinner;
            const char* panel;
            float x, turn;
        } leaves[] = {{"s_door01", "_leafleft", -0.6f, 180.0f},
                      {"s_door02", "_leafright", 0.6f, 0.0f}};
        for (const auto& l : leaves) {
            MgNode spinner{"spinner", l.spinner, n, {l.x, 0.4f, -2.05f}, {0.0f, l.turn, 0.0f},
                           {},        0,         {}};
            spinner.entries = {"axis(y)", "startscale(0.0)", "maxposition(0.0)"};
            m.nodes.push_back(spinner);
            m.nodes.push_back(object(n + l.panel, l.spinner, n + "_leaf", material));
        }
    } else if (n == "disrupter" || n == "shockv") {
        m.meshes.push_back(mgCylinder(n + "_drum", 0.35f, 2.0f, 8, 0.0f));
        MgNode roller{"spinner", "s_roll01", n, {0.0f, 1.1f, -0.8f}, {}, {}, 0, {}};
        roller.entries = {"axis(z)", "startscale(0.0)", "maxposition(360.0)"};
        m.nodes.push_back(roller);
        m.nodes.push_back(object(n + "_drum", "s_roll01", n + "_drum", material));
        m.nodes.push_back({"dummy", "d_FireNode01", n, {0.0f, 0.8f, 2.1f}, {}, {}, 0, {}});
    } else if (n == "mradar") {
        m.meshes.push_back(mgBox(n + "_dish", 1.6f, 0.9f, 0.1f, 0.0f, 0.45f, 0.0f));
        MgNode dish{"spinner", "s_dish01", n, {0.0f, 1.6f, -0.6f}, {}, {}, 0, {}};
        dish.entries = {"axis(y)", "startscale(0.0)", "maxposition(360.0)"};
        m.nodes.push_back(dish);
        m.nodes.push_back(object(n + "_dishpanel", "s_dish01", n + "_dish", material));
        m.nodes.push_back({"dummy", "d_FireNode01", n, {0.0f, 2.5f, -0.6f}, {}, {}, 0, {}});
    }
}

// The helicopters' moving parts: two rotor spinners (the main one about y, over the fuselage, the
// second about x at the tail or, for the transport, about y at the rear), each with its blades
// as first child; the fire nodes at the fuselage's nose; the wasp's engine spinner and the
// transport's door leaves.
struct HeliParts {
    const char* file;
    const char* rotorA;
    const char* rotorB;
    // The letters of the fire nodes "d_FireNodeA01" ..., side by side under the nose.
    const char* fireNodes;
    bool engine;
    bool doors;
};
const HeliParts kHeliParts[] = {
    {"scoutheli.oxs", "s_rotora01", "s_trotor01", "AB", false, false},
    {"attaheli.oxs", "s_MRotor01", "s_TRotor01", "ABCD", false, false},
    {"tranheli.oxs", "s_rotora01", "s_rotorb01", "", false, true},
    {"wasp.oxs", nullptr, nullptr, "AB", true, false},
};

// The planes' parts: the fighter's fire node under the nose, the stealth bomber's bomb bay node
// and its two wing spinners (each with its wing as first child).
void addPlaneParts(MgModel& m, const std::string& n, const std::string& material) {
    if (n == "fighter") {
        m.nodes.push_back({"dummy", "d_FireNode01", n, {0.0f, -0.3f, 1.9f}, {}, {}, 0, {}});
    } else if (n == "stealth") {
        m.nodes.push_back({"dummy", "d_firenodeb01", n, {0.0f, -0.4f, 0.0f}, {}, {}, 0, {}});
        m.meshes.push_back(mgBox(n + "_wing", 2.0f, 0.08f, 1.2f, 1.0f, 0.0f, 0.0f));
        for (const char* side : {"a", "b"}) {
            const std::string spinner = std::string("s_wing") + side + "01";
            const float x = side[0] == 'a' ? 0.45f : -0.45f;
            MgNode wing{"spinner",
                        spinner,
                        n,
                        {x, 0.0f, 0.0f},
                        {0.0f, side[0] == 'a' ? 0.0f : 180.0f, 0.0f},
                        {},
                        0,
                        {}};
            wing.entries = {"axis(z)", "startscale(0.0)", "maxposition(0.0)"};
            m.nodes.push_back(wing);
            m.nodes.push_back(object(n + "_wing" + side, spinner, n + "_wing", material));
        }
    }
}

void addHeliParts(MgModel& m, const std::string& n, const std::string& material) {
    const HeliParts* parts = nullptr;
    for (const HeliParts& h : kHeliParts)
        if (n == stem(h.file))
            parts = &h;
    if (!parts)
        return;
    if (parts->rotorA) {
        m.meshes.push_back(mgBox(n + "_blades", 5.0f, 0.05f, 0.3f, 0.0f, 0.0f, 0.0f));
        m.meshes.push_back(mgBox(n + "_tailblades", 0.05f, 1.2f, 0.2f, 0.0f, 0.0f, 0.0f));
        const bool tandem = parts->doors;
        MgNode a{"spinner", parts->rotorA, n, {0.0f, 0.7f, tandem ? 1.2f : 0.2f}, {}, {}, 0, {}};
        a.entries = {"axis(y)", "startscale(0.0)", "maxposition(360.0)"};
        MgNode b{"spinner", parts->rotorB, n, {tandem ? 0.0f : 0.5f, 0.7f, -1.7f}, {}, {}, 0, {}};
        b.entries = {tandem ? "axis(y)" : "axis(x)", "startscale(0.0)", "maxposition(360.0)"};
        m.nodes.push_back(a);
        m.nodes.push_back(object(n + "_rotora", parts->rotorA, n + "_blades", material));
        m.nodes.push_back(b);
        m.nodes.push_back(object(n + "_rotorb", parts->rotorB,
                                 n + (tandem ? "_blades" : "_tailblades"), material));
    }
    const std::string letters = parts->fireNodes;
    for (size_t i = 0; i < letters.size(); ++i) {
        const float x = (float(i) - float(letters.size() - 1) * 0.5f) * 0.6f;
        m.nodes.push_back({"dummy",
                           std::string("d_FireNode") + letters[i] + "01",
                           n,
                           {x, -0.3f, 1.9f},
                           {},
                           {},
                           0,
                           {}});
    }
    if (parts->engine) {
        m.meshes.push_back(mgBox(n + "_engine", 0.6f, 0.6f, 1.2f, 0.0f, 0.0f, 0.0f));
        MgNode e{"spinner", "s_engine01", n, {0.0f, 0.5f, -0.8f}, {}, {}, 0, {}};
        e.entries = {"axis(x)", "startscale(0.0)", "maxposition(0.0)"};
        m.nodes.push_back(e);
        m.nodes.push_back(object(n + "_engineblock", "s_engine01", n + "_engine", material));
    }
    if (parts->doors) {
        m.meshes.push_back(mgBox(n + "_door", 0.05f, 0.7f, 1.0f, 0.0f, 0.0f, 0.5f));
        MgNode d{"spinner", "s_door01", n, {0.5f, -0.2f, 0.0f}, {}, {}, 0, {}};
        d.entries = {"axis(z)", "startscale(0.0)", "maxposition(0.0)"};
        m.nodes.push_back(d);
        m.nodes.push_back(object(n + "_doorleaf", "s_door01", n + "_door", material));
    }
}

// A gun the command centre mounts, under its mount node: the gun's turret spinner about y turning
// its body, under which the barrel spinner about x turns the barrel with the fire nodes at its
// mouth. The names carry the mount's tag, so that none matches the centre's own mount patterns
// ("s_turreta*", ...) while the gun's own searches ("s_turret*", "s_barrel*", "d_firenode*")
// find them under its mount.
void addCentreGun(MgModel& m, const std::string& n, const std::string& mount,
                  const std::string& tag, const std::string& material, int fireNodes) {
    const std::string turret = "s_turret" + tag + "01", barrel = "s_barrel" + tag + "01";
    const std::string body = n + "_gunbody" + tag, barrelBody = n + "_barrel" + tag;
    MgNode t{"spinner", turret, mount, {}, {}, {}, 0, {}};
    t.entries = {"axis(y)", "startscale(0.0)", "maxposition(0.0)"};
    MgNode b{"spinner", barrel, body, {0.0f, 0.35f, 0.15f}, {}, {}, 0, {}};
    b.entries = {"axis(x)", "startscale(0.0)", "maxposition(0.0)"};
    m.nodes.push_back(t);
    m.nodes.push_back(object(body, turret, n + "_gunbody", material));
    m.nodes.push_back(b);
    m.nodes.push_back(object(barrelBody, barrel, n + "_gunbarrel", material));
    for (int i = 0; i < fireNodes; ++i) {
        const float x = fireNodes == 1 ? 0.0f : -0.15f + 0.15f * float(i);
        m.nodes.push_back({"dummy",
                           "d_firenode" + tag + "0" + std::to_string(i + 1),
                           barrelBody,
                           {x, 0.0f, 0.9f},
                           {},
                           {},
                           0,
                           {}});
    }
}

// The command centre's parts its upgrade levels show: the annexes of levels 2 and 3
// ("upgradeb*", "upgradec*"), the anti-air guns' mounts on the roof's rear corners ("s_turreta*",
// "s_turretd*", each a spinner whose first child, the seat, the gun stands on) and the anti-tank
// guns' bases on its front corners ("gunbasea*", "gunbaseb*"). All stay inside the plain
// centre's box, so the centre measures the same whatever its level.
void addCentreParts(MgModel& m, const std::string& n, const std::string& material) {
    m.meshes.push_back(mgBox(n + "_annex", 0.8f, 2.0f, 2.4f, 0.0f, 1.0f, 0.0f));
    m.meshes.push_back(mgBox(n + "_seat", 0.9f, 0.2f, 0.9f, 0.0f, 0.1f, 0.0f));
    m.meshes.push_back(mgBox(n + "_gunbody", 0.6f, 0.4f, 0.6f, 0.0f, 0.2f, 0.0f));
    m.meshes.push_back(mgBox(n + "_gunbarrel", 0.12f, 0.12f, 0.9f, 0.0f, 0.0f, 0.45f));
    m.nodes.push_back(object("upgradeb01", n, n + "_annex", material, {-2.4f, 0.0f, 0.0f}));
    m.nodes.push_back(object("upgradec01", n, n + "_annex", material, {2.4f, 0.0f, 0.0f}));
    const struct {
        const char* mount;
        const char* tag;
        float x, z;
        int fireNodes;
    } turrets[] = {{"s_turreta01", "1a", -1.7f, -1.9f, 3}, {"s_turretd01", "1d", 1.7f, -1.9f, 3}};
    for (const auto& t : turrets) {
        MgNode spinner{"spinner", t.mount, n, {t.x, 3.65f, t.z}, {}, {}, 0, {}};
        spinner.entries = {"axis(y)", "startscale(0.0)", "maxposition(0.0)"};
        const std::string seat = std::string("seat") + t.tag;
        m.nodes.push_back(spinner);
        m.nodes.push_back(object(seat, t.mount, n + "_seat", material));
        addCentreGun(m, n, seat, t.tag, material, t.fireNodes);
    }
    const struct {
        const char* base;
        const char* tag;
        float x;
    } bases[] = {{"gunbasea01", "2a", -1.7f}, {"gunbaseb01", "2b", 1.7f}};
    for (const auto& b : bases) {
        m.nodes.push_back(object(b.base, n, n + "_seat", material, {b.x, 3.65f, 1.2f}));
        addCentreGun(m, n, b.base, b.tag, material, 1);
    }
}

// The model of one look: its nodes, meshes and one material of its colour (a second, darker,
// for the parts that set off the body), all named after the file.
MgModel build(const Look& look) {
    const std::string n = stem(look.file);
    MgModel m;
    const std::string body = n + "_body", trim = n + "_trim";
    m.materials = {{body, look.red, look.green, look.blue},
                   {trim, look.red * 2 / 3, look.green * 2 / 3, look.blue * 2 / 3}};
    switch (look.kind) {
    case Kind::Empty:
        m.materials.clear();
        m.nodes = {{"dummy", n, "scene", {}, {}, {}, 0, {}}};
        break;
    case Kind::Robot:
        m.meshes = {mgBox(n + "_torso", 0.6f, 0.8f, 0.4f, 0.0f, 1.0f, 0.0f),
                    mgBox(n + "_legs", 0.5f, 0.6f, 0.3f, 0.0f, 0.3f, 0.0f)};
        m.nodes = {object(n, "scene", n + "_torso", body),
                   object(n + "_lower", n, n + "_legs", trim)};
        break;
    case Kind::Vehicle:
        m.meshes = {mgBox(n + "_hull", 2.4f, 0.9f, 4.0f, 0.0f, 0.8f, 0.0f),
                    mgBox(n + "_turret", 1.4f, 0.6f, 1.6f, 0.0f, 0.3f, 0.0f),
                    mgCylinder(n + "_gun", 0.12f, 1.8f, 6, 0.0f)};
        // The root carries the hull: a node's own box gives the point the terrain's line of
        // sight starts from, the hull's middle rather than the ground under it.
        m.nodes = {{"object", n, "scene", {}, {}, {}, 2, {{n + "_hull", body}}},
                   // Where a driving vehicle raises its dust: low at the rear.
                   {"dummy", "d_fxdust_" + n, n, {0.0f, 0.1f, -2.0f}, {}, {}, 0, {}}};
        if (look.fireNodes > 0) {
            addTurret(m, n, trim, look.fireNodes);
        } else {
            m.nodes.push_back(object(n + "_turret", n, n + "_turret", trim, {0.0f, 1.25f, 0.0f}));
            m.nodes.push_back(
                object(n + "_gun", n + "_turret", n + "_gun", trim, {0.0f, 0.3f, 0.8f}));
        }
        addVehicleParts(m, n, trim);
        break;
    case Kind::Aircraft:
        m.meshes = {mgBox(n + "_fuselage", 0.9f, 0.8f, 3.6f, 0.0f, 0.0f, 0.0f),
                    mgBox(n + "_wings", 4.0f, 0.1f, 0.8f, 0.0f, 0.0f, 0.0f)};
        m.nodes = {{"group", n, "scene", {}, {}, {}, 2, {}},
                   object(n + "_fuselage", n, n + "_fuselage", body),
                   object(n + "_wings", n, n + "_wings", trim, {0.0f, 0.45f, 0.0f})};
        addHeliParts(m, n, trim);
        addPlaneParts(m, n, trim);
        break;
    case Kind::Ship:
        m.meshes = {mgBox(n + "_hull", 2.2f, 1.0f, 7.0f, 0.0f, 0.3f, 0.0f),
                    mgBox(n + "_deck", 1.2f, 0.8f, 2.4f, 0.0f, 1.2f, -0.8f)};
        m.nodes = {{"group", n, "scene", {}, {}, {}, 2, {}},
                   object(n + "_hull", n, n + "_hull", body),
                   object(n + "_deck", n, n + "_deck", trim)};
        addShipTurrets(m, n, trim);
        break;
    case Kind::Building:
        m.meshes = {mgBox(n + "_walls", 5.0f, 3.0f, 5.0f, 0.0f, 1.5f, 0.0f),
                    mgRoof(n + "_roof", 5.6f, 1.6f, 5.6f, 3.0f)};
        m.nodes = {{"group", n, "scene", {}, {}, {}, 2, {}},
                   object(n + "_walls", n, n + "_walls", body),
                   object(n + "_roof", n, n + "_roof", trim)};
        addDoors(m, n, trim, look.doors);
        if (n == "mcommanda")
            addCentreParts(m, n, trim);
        break;
    case Kind::Garrison:
        // A squat block with firing slits under a flat roof.
        m.meshes = {mgBox(n + "_walls", 3.0f, 1.8f, 3.0f, 0.0f, 0.9f, 0.0f),
                    mgBox(n + "_roof", 3.4f, 0.3f, 3.4f, 0.0f, 1.95f, 0.0f)};
        m.nodes = {{"group", n, "scene", {}, {}, {}, 2, {}},
                   object(n + "_walls", n, n + "_walls", body),
                   object(n + "_roof", n, n + "_roof", trim)};
        addEffectAnchors(m, n, 2.1f);
        addDoors(m, n, trim, look.doors);
        break;
    case Kind::Teleporter: {
        // A pad with an arm on either side that swings up over it (about z) and the portal
        // between them, a scaler the building grows and shrinks, lit while it is open.
        m.materials.push_back({n + "_glow", 120, 200, 255});
        m.materials.back().entries = {"alpha(vertex)", "culling(off)", "fogging(off)"};
        m.meshes = {mgBox(n + "_pad", 3.2f, 0.4f, 3.2f, 0.0f, 0.2f, 0.0f),
                    mgBox(n + "_arm", 0.25f, 2.2f, 0.25f, 0.0f, 1.1f, 0.0f),
                    mgBox(n + "_portal", 1.8f, 1.8f, 0.1f, 0.0f, 0.0f, 0.0f)};
        m.nodes = {{"group", n, "scene", {}, {}, {}, 2, {}},
                   object(n + "_pad", n, n + "_pad", body)};
        for (const auto& [arm, x] : {std::pair{"a", -1.4f}, std::pair{"b", 1.4f}}) {
            const std::string spinner = std::string("s_arm") + arm + "01";
            MgNode s{"spinner", spinner, n, {x, 0.4f, 0.0f}, {}, {}, 0, {}};
            s.entries = {"axis(z)", "startscale(0.0)", "maxposition(0.0)"};
            m.nodes.push_back(s);
            m.nodes.push_back(object(n + "_arm" + arm, spinner, n + "_arm", trim));
            m.nodes.push_back({"dummy",
                               std::string("d_fxspark") + arm + "01",
                               spinner,
                               {0.0f, 2.2f, 0.0f},
                               {},
                               {},
                               0,
                               {}});
        }
        MgNode portal{"scaler", "scaler01", n, {0.0f, 1.6f, 0.0f}, {}, {}, 0, {}};
        portal.entries = {"animator ( mode(finished) rate(1.0) )", "startscale(0.1,0.1,0.1)",
                          "maxposition(1.0,1.0,1.0)"};
        m.nodes.push_back(portal);
        m.nodes.push_back(object(n + "_portalbody", "scaler01", n + "_portal", n + "_glow"));
        MgNode light{"light", "light01", n, {0.0f, 1.6f, 0.0f}, {}, {}, 0, {}};
        light.entries = {"type(point)", "colour(120,200,255)", "range(6.0)"};
        m.nodes.push_back(light);
        addEffectAnchors(m, n, 0.5f);
        break;
    }
    case Kind::CommTower:
        // A hut with the mast and dish above it as a part of their own ("tower*"), which the
        // building stands apart under a dummy of its own.
        m.meshes = {mgBox(n + "_hut", 3.0f, 2.0f, 3.0f, 0.0f, 1.0f, 0.0f),
                    mgBox(n + "_mast", 0.3f, 4.0f, 0.3f, 0.0f, 2.0f, 0.0f),
                    mgBox(n + "_dish", 1.6f, 1.0f, 0.2f, 0.0f, 4.0f, 0.3f)};
        m.nodes = {{"group", n, "scene", {}, {}, {}, 2, {}},
                   object(n + "_hut", n, n + "_hut", body),
                   {"group", "tower01", n, {0.0f, 2.0f, 0.0f}, {}, {}, 2, {}},
                   object(n + "_mast", "tower01", n + "_mast", trim),
                   object(n + "_dish", "tower01", n + "_dish", body)};
        addEffectAnchors(m, n, 2.1f);
        addDoors(m, n, trim, look.doors);
        break;
    case Kind::WeatherCentre: {
        // A block with a mast, the dish tilted skywards at its top, and the anchors of the
        // damage's fire and smoke.
        m.meshes = {mgBox(n + "_walls", 4.0f, 2.4f, 4.0f, 0.0f, 1.2f, 0.0f),
                    mgBox(n + "_mast", 0.3f, 2.6f, 0.3f, 0.0f, 1.3f, 0.0f),
                    mgBox(n + "_dish", 1.8f, 0.15f, 1.8f, 0.0f, 0.0f, 0.0f)};
        MgNode dish = object(n + "_dish", n, n + "_dish", body, {0.0f, 5.0f, 0.0f});
        dish.rotation = {20.0f, 0.0f, 0.0f};
        m.nodes = {{"group", n, "scene", {}, {}, {}, 2, {}},
                   object(n + "_walls", n, n + "_walls", body),
                   object(n + "_mast", n, n + "_mast", trim, {0.0f, 2.4f, 0.0f}),
                   dish};
        addEffectAnchors(m, n, 2.5f);
        break;
    }
    case Kind::FallingBody: {
        // The body trails its smoke from the first child, which the game keeps in the scene
        // after the body lands until its last sample fades.
        m.textures = {{"vapour", "vapourtrail.tga"}};
        m.meshes = {mgBox(n + "_rock", 0.9f, 0.9f, 0.9f, 0.0f, 0.0f, 0.0f)};
        MgNode trail{"trailgen", n + "_trail", n, {}, {}, {}, 0, {}};
        trail.entries = {"size(16)",        "emissionrate(20.0)",  "delay(1.0)",
                         "placement(free)", "texture(\"vapour\")", "opacity(0.8)",
                         "option(duration)"};
        m.nodes = {{"group", n, "scene", {}, {}, {}, 0, {}},
                   trail,
                   object(n + "_rock", n, n + "_rock", body)};
        m.nodes.back().rotation = {30.0f, 45.0f, 0.0f};
        break;
    }
    case Kind::PulseMarker: {
        // Held at its origin until the pulse plays it; the game scales its ring to the pulse's
        // reach and reads the ring's scale as the radius that hurts.
        m.materials[0].entries = {"alpha(vertex)", "culling(off)", "fogging(off)"};
        m.meshes = {mgBox(n + "_ring", 1.41421f, 0.05f, 1.41421f, 0.0f, 0.1f, 0.0f)};
        MgNode root{"scaler", n, "scene", {}, {}, {}, 0, {}};
        root.entries = {"animator ( mode(finished) rate(0.5) )", "startscale(0.1,1.0,0.1)",
                        "maxposition(1.0,1.0,1.0)", "opacity(1.0,0.2)", "option(duration)"};
        m.nodes = {root, object(n + "_ring", n, n + "_ring", body)};
        break;
    }
    case Kind::RallyBeam:
        // Its first part's material turns translucent where the game draws it.
        m.materials[0].entries = {"culling(off)", "fogging(off)"};
        m.meshes = {mgBox(n + "_ray", 1.0f, 1.0f, 2.0f, 0.0f, 0.0f, 1.0f)};
        m.nodes = {object(n, "scene", n + "_ray", body)};
        break;
    case Kind::LoopMarker: {
        // A spinner turning its arrow head over the point, over and over.
        m.meshes = {mgBox(n + "_plate", 1.0f, 0.05f, 1.0f, 0.0f, 0.025f, 0.0f),
                    mgBox(n + "_head", 0.3f, 0.6f, 0.3f, 0.0f, 0.3f, 0.0f)};
        MgNode root{"spinner", n, "scene", {}, {}, {}, 0, {}};
        root.entries = {"axis(y)", "animator ( mode(loopforward) rate(1.5) )", "startscale(0.0)",
                        "maxposition(360.0)"};
        m.nodes = {root, object(n + "_plate", n, n + "_plate", body),
                   object(n + "_head", n + "_plate", n + "_head", trim, {0.0f, 0.1f, 0.0f})};
        break;
    }
    case Kind::Pickup: {
        // The item hangs at the first spinner's origin: the game sets its height to 0 and
        // blinks, lifts and scales it. The ring spins on its own the other way.
        m.meshes = {mgBox(n + "_item", 0.6f, 0.6f, 0.6f, 0.0f, 0.0f, 0.0f),
                    mgBox(n + "_ring", 1.2f, 0.06f, 0.25f, 0.0f, 0.0f, 0.0f)};
        MgNode spin{"spinner", "s_spin01", n, {0.0f, 0.7f, 0.0f}, {}, {}, 0, {}};
        spin.entries = {"axis(y)", "startscale(0.0)", "maxposition(360.0)"};
        MgNode ring{"spinner", "s_ring01", n, {0.0f, 0.7f, 0.0f}, {}, {}, 0, {}};
        ring.entries = {"axis(y)", "animator ( mode(loopforward) rate(2.0) )", "startscale(0.0)",
                        "maxposition(360.0)"};
        m.nodes = {{"group", n, "scene", {}, {}, {}, 0, {}},
                   spin,
                   object("power_" + n, "s_spin01", n + "_item", body),
                   ring,
                   object(n + "_ring", "s_ring01", n + "_ring", trim)};
        break;
    }
    case Kind::Bridge:
        m.meshes = {mgBox(n + "_deck", 4.0f, 0.4f, 4.0f, 0.0f, 0.0f, 0.0f)};
        m.nodes = {object(n, "scene", n + "_deck", body)};
        m.nodes[0].options = {"bridge"};
        break;
    case Kind::Flag:
        m.meshes = {mgBox(n + "_pole", 0.12f, 3.0f, 0.12f, 0.0f, 1.5f, 0.0f),
                    mgBox(n + "_cloth", 0.05f, 0.8f, 1.2f, 0.0f, 2.5f, 0.65f)};
        m.nodes = {{"group", n, "scene", {}, {}, {}, 2, {}},
                   object(n + "_pole", n, n + "_pole", trim),
                   object(n + "_cloth", n, n + "_cloth", body)};
        break;
    case Kind::Projectile:
        m.meshes = {mgCylinder(n + "_round", 0.08f, 0.5f, 6, -0.25f)};
        m.nodes = {object(n, "scene", n + "_round", body)};
        // The guided missile's body is its root's first child (its burst's pieces take that
        // child's collision mask; a save keeps the path of a missile that has one).
        if (n == "polaris")
            m.nodes.push_back(object(n + "_body", n, n + "_round", trim, {0.0f, 0.0f, 0.1f}));
        break;
    case Kind::Marker:
        m.meshes = {mgBox(n + "_plate", 1.0f, 0.05f, 1.0f, 0.0f, 0.025f, 0.0f)};
        m.nodes = {object(n, "scene", n + "_plate", body)};
        break;
    case Kind::Shield:
        // Shots meet the innermost node, three levels below the root. A shot is stopped where it
        // crosses a sphere of 0.9 of the shield's size while it touches the dome, so the dome,
        // drawn at 6.3 times this size, reaches beyond that sphere (5 from the centre: a unit's
        // shield of size 2 and shields of up to 5.6 around larger hulls).
        m.materials[0].entries = {"alpha(vertex)", "culling(off)", "fogging(off)"};
        m.meshes = {mgBox(n + "_dome", 1.6f, 1.6f, 1.6f, 0.0f, 0.0f, 0.0f)};
        m.nodes = {{"group", n, "scene", {}, {}, {}, 0, {}},
                   {"group", n + "_shell", n, {}, {}, {}, 0, {}},
                   {"group", n + "_layer", n + "_shell", {}, {}, {}, 0, {}},
                   object(n + "_dome", n + "_layer", n + "_dome", body)};
        break;
    case Kind::Gun: {
        // A base, the turret turning about y with its body, the barrel tilting about x above
        // it, and the fire nodes at the barrel's mouth. A spinner turns its first child: the
        // barrel spinner hangs under the turret's body and the fire nodes under the barrel's, so
        // that the shots leave along the barrel where the turret and barrel point.
        m.meshes = {mgBox(n + "_base", 1.6f, 0.8f, 1.6f, 0.0f, 0.4f, 0.0f),
                    mgBox(n + "_turret", 1.2f, 0.6f, 1.2f, 0.0f, 0.3f, 0.0f),
                    mgBox(n + "_barrel", 0.2f, 0.2f, 1.4f, 0.0f, 0.0f, 0.7f)};
        MgNode turret{"spinner", "s_turret01", n, {0.0f, 0.8f, 0.0f}, {}, {}, 0, {}};
        turret.entries = {"axis(y)", "startscale(0.0)", "maxposition(0.0)"};
        MgNode barrel{"spinner", "s_barrel01", n + "_turretbody", {0.0f, 0.5f, 0.3f}, {}, {}, 0,
                      {}};
        barrel.entries = {"axis(x)", "startscale(0.0)", "maxposition(0.0)"};
        m.nodes = {{"group", n, "scene", {}, {}, {}, 2, {}},
                   object(n + "_base", n, n + "_base", body),
                   turret,
                   object(n + "_turretbody", "s_turret01", n + "_turret", trim),
                   barrel,
                   object(n + "_barrelbody", "s_barrel01", n + "_barrel", trim)};
        for (int i = 0; i < look.fireNodes; ++i) {
            const float x = look.fireNodes == 1 ? 0.0f : -0.3f + 0.3f * float(i);
            m.nodes.push_back({"dummy",
                               "d_firenode0" + std::to_string(i + 1),
                               n + "_barrelbody",
                               {x, 0.0f, 1.4f},
                               {},
                               {},
                               0,
                               {}});
        }
        break;
    }
    case Kind::Wall:
        // Two units long along z: a line's pieces stand two apart.
        m.meshes = {mgBox(n + "_body", 2.0f, 1.2f, 2.0f, 0.0f, 0.6f, 0.0f)};
        m.nodes = {object(n, "scene", n + "_body", body)};
        break;
    case Kind::Tower:
        m.meshes = {mgBox(n + "_body", 1.4f, 3.0f, 1.4f, 0.0f, 1.5f, 0.0f),
                    mgRoof(n + "_roof", 1.6f, 0.6f, 1.6f, 3.0f)};
        m.nodes = {{"group", n, "scene", {}, {}, {}, 2, {}},
                   object(n + "_body", n, n + "_body", body),
                   object(n + "_roof", n, n + "_roof", trim)};
        break;
    case Kind::Gate: {
        // Two posts and four wings sliding apart along z from the middle.
        m.meshes = {mgBox(n + "_post", 1.6f, 1.6f, 0.3f, 0.0f, 0.8f, 0.0f),
                    mgBox(n + "_wing", 0.8f, 1.1f, 0.45f, 0.0f, 0.55f, 0.0f)};
        m.nodes = {{"group", n, "scene", {}, {}, {}, 2, {}},
                   object(n + "_posta", n, n + "_post", trim, {0.0f, 0.0f, -0.9f}),
                   object(n + "_postb", n, n + "_post", trim, {0.0f, 0.0f, 0.9f})};
        const struct {
            const char* slider;
            float x, z;
        } wings[] = {{"s_outera01", 0.4f, -0.25f},
                     {"s_innera01", -0.4f, -0.25f},
                     {"s_outerb01", 0.4f, 0.25f},
                     {"s_innerb01", -0.4f, 0.25f}};
        for (const auto& w : wings) {
            MgNode slider{"slider", w.slider, n, {w.x, 0.0f, w.z}, {}, {}, 0, {}};
            slider.entries = {"startscale(0.0,0.0,0.0)", "maxposition(0.0,0.0,0.0)"};
            m.nodes.push_back(slider);
            m.nodes.push_back(object(std::string(w.slider) + "_wing", w.slider, n + "_wing", body));
        }
        break;
    }
    case Kind::Shipyard:
        m.meshes = {mgBox(n + "_walls", 5.0f, 2.5f, 4.0f, 0.0f, 1.25f, 0.0f),
                    mgBox(n + "_pontoon", 2.0f, 0.4f, 6.0f, 0.0f, 0.2f, 0.0f)};
        m.nodes = {{"group", n, "scene", {}, {}, {}, 2, {}},
                   object(n + "_walls", n, n + "_walls", body),
                   object("pontoon01", n, n + "_pontoon", trim, {3.5f, 0.0f, 0.0f})};
        break;
    case Kind::Beam:
        m.materials[0].entries = {"alpha(vertex)", "culling(off)", "fogging(off)"};
        m.meshes = {mgBox(n + "_ray", 0.08f, 0.08f, 1.0f, 0.0f, 0.0f, 0.5f)};
        m.nodes = {object(n, "scene", n + "_ray", body)};
        break;
    case Kind::Debris: {
        // The exploder a broken bridge segment hangs under: it throws its child's pieces, which
        // settle within a second (the exploder's "delay").
        MgNode root{"exploder", n, "scene", {}, {}, {}, 0, {}};
        root.entries = {"shape(coneangle)", "strength(3.0)", "angle(120.0)", "halfangle(40.0)",
                        "delay(1.0)"};
        m.materials.clear();
        m.nodes = {root};
        break;
    }
    case Kind::Exploder: {
        // The blast throws the fireball's pieces (the look's fragment count) and flashes once.
        m.materials[0].entries = {"alpha(vertex)", "culling(off)", "fogging(off)"};
        m.meshes = {mgBox(n + "_fireball", 1.2f, 1.2f, 1.2f, 0.0f, 0.6f, 0.0f)};
        MgNode root{"exploder", n, "scene", {}, {}, {}, 0, {}};
        root.entries = {"shape(coneangle)", "strength(4.0)",
                        "angle(160.0)",     "halfangle(45.0)",
                        "delay(1.2)",       "size(" + std::to_string(look.fireNodes) + ")"};
        MgNode flash{"light", n + "_flash", n, {0.0f, 1.0f, 0.0f}, {}, {}, 0, {}};
        flash.entries = {"type(point)", "effect(flash)", "colour(255,190,110)", "range(6.0)",
                         "animator ( mode(finished) rate(1.0) )"};
        m.nodes = {root, object(n + "_fireball", n, n + "_fireball", body), flash};
        break;
    }
    case Kind::Flare: {
        MgNode sprite{"sprite", n, "scene", {}, {}, {}, 0, {}};
        sprite.entries = {"animator ( mode(finished) rate(0.6) )",
                          "size(1.0,1.0)",
                          "centre(0.5,0.5)",
                          "uvrect(0.0,0.0,1.0,1.0)",
                          "billboard(camera)",
                          "texture(\"spark\")",
                          "colour(" + std::to_string(look.red) + "," + std::to_string(look.green) +
                              "," + std::to_string(look.blue) + ")"};
        m.textures = {{"spark", "spark.tga"}};
        m.materials.clear();
        m.nodes = {sprite};
        break;
    }
    case Kind::RingSprite: {
        MgNode sprite{"sprite", n, "scene", {}, {}, {}, 0, {}};
        sprite.entries = {"size(0.2,0.2)", "centre(0.1,0.0)", "uvrect(0.0,0.0,1.0,1.0)",
                          "billboard(camera)",
                          "colour(" + std::to_string(look.red) + "," + std::to_string(look.green) +
                              "," + std::to_string(look.blue) + ")"};
        m.materials.clear();
        m.nodes = {sprite};
        break;
    }
    case Kind::Force: {
        // Pushes down under the aircraft (the node's z axis turned down).
        MgNode force{"force", n, "scene", {}, {90.0f, 0.0f, 0.0f}, {}, 0, {}};
        force.entries = {"strength(4.0)", "option(invisible)"};
        m.materials.clear();
        m.nodes = {force};
        break;
    }
    case Kind::Trail: {
        // A route light: the game runs copies of the generator along a unit's route, each
        // leaving a short fading line of glowing prints on the ground or the water under it.
        m.materials.clear();
        m.textures = {{"routelight", "routelight.tga"}};
        MgNode trail{"trailgen", n + "_trail", n, {}, {}, {}, 0, {}};
        trail.scale = {0.3f, 1.0f, 0.3f};
        trail.entries = {"size(12)",           "emissionrate(30.0)",      "delay(0.4)",
                         "placement(surface)", "texture(\"routelight\")", "opacity(1.0)",
                         "option(duration)",   "option(additive)"};
        m.nodes = {{"group", n, "scene", {}, {}, {}, 0, {}}, trail};
        break;
    }
    case Kind::HitEmitter: {
        MgNode emitter{"emitter", n, "scene", {}, {-90.0f, 0.0f, 0.0f}, {}, 0, {}};
        emitter.entries = {
            "emissionrate(120.0)",
            "velocity(3.0)",
            "delay(0.4)",
            "shape(sphere)",
            "direction(outward)",
            "rendershape(wireframe)",
            "rendermode(additive)",
            "option(invisible)",
            "animator ( mode(finished) rate(0.3) )",
            "attributes (",
            "\tstep ( rate(0.3) colour(" + std::to_string(look.red) + "," +
                std::to_string(look.green) + "," + std::to_string(look.blue) +
                ") opacity(1.0) size(0.2) )",
            "\t)",
        };
        m.materials.clear();
        m.nodes = {emitter};
        break;
    }
    case Kind::Effect: {
        m.materials[0].entries = {"alpha(vertex)", "culling(off)", "fogging(off)"};
        if (n == "shockwave") {
            // The shock vehicle's ring: an exploder whose detonation starts the scaler that
            // spreads the flat ring (its bounds' radius 1 at scale 1, so the scale is the reach)
            // from 0.1 to 5 over 1.5 s; the blast itself comes long after the ring is gone.
            m.meshes = {mgBox(n + "_ring", 1.41421f, 0.02f, 1.41421f, 0.0f, 0.05f, 0.0f)};
            MgNode root{"exploder", n, "scene", {}, {}, {}, 0, {}};
            root.entries = {"shape(coneangle)", "strength(0.0)", "delay(60.0)", "size(1)"};
            MgNode grow{"scaler", n + "_grow", n, {}, {}, {}, 0, {}};
            grow.entries = {"animator ( mode(finished) rate(1.5) )", "startscale(0.1,1.0,0.1)",
                            "maxposition(5.0,1.0,5.0)", "opacity(1.0,0.2)", "option(duration)"};
            m.nodes = {root, grow, object(n + "_ring", n + "_grow", n + "_ring", body)};
            break;
        }
        m.meshes = {mgBox(n + "_puff", 0.8f, 0.8f, 0.8f, 0.0f, 0.4f, 0.0f)};
        MgNode root{"scaler", n, "scene", {}, {}, {}, 0, {}};
        root.entries = {"animator ( mode(finished) rate(0.5) )", "startscale(0.3,0.3,0.3)",
                        "maxposition(2.0,2.0,2.0)", "opacity(1.0,0.0)", "option(duration)"};
        m.nodes = {root, object(n + "_puff", n, n + "_puff", body)};
        break;
    }
    case Kind::Fire: {
        // The game turns an effect's root a quarter turn about x, so that the model's z axis
        // points up: the flames stand along z. The root scaler swells and settles the flames
        // once a second, over and over (a fire lasts until the game ends it), and the smoke
        // streams on beside them, rising by its own buoyancy.
        const float h = look.size;
        m.textures = {{"flame", "flame.tga"}, {"smoke", "smoke.tga"}};
        m.materials[0].entries = {"alpha(vertex)", "culling(off)", "fogging(off)"};
        m.materials[1].entries = m.materials[0].entries;
        m.meshes = {mgBox(n + "_tongue", 0.5f * h, 0.12f * h, h, 0.0f, 0.0f, 0.5f * h),
                    mgBox(n + "_core", 0.3f * h, 0.3f * h, 0.6f * h, 0.0f, 0.0f, 0.3f * h)};
        MgNode root{"scaler", n, "scene", {}, {}, {}, 0, {}};
        root.entries = {"animator ( mode(loopforward) rate(1.0) )",
                        "startscale(1.0,1.0,1.0)",
                        "maxposition(1.0,1.0,1.0)",
                        "opacity(0.8,0.8)",
                        "centre(1.15,1.15,1.35,1.0)",
                        "option(sine)",
                        "option(duration)"};
        const std::string flames = n + "_flames";
        MgNode glow{"sprite", n + "_glow", flames, {0.0f, 0.0f, 0.45f * h}, {}, {}, 0, {}};
        glow.entries = {"size(" + std::to_string(h) + "," + std::to_string(h) + ")",
                        "centre(" + std::to_string(0.5f * h) + "," + std::to_string(0.5f * h) + ")",
                        "uvrect(0.0,0.0,1.0,1.0)",
                        "billboard(camera)",
                        "texture(\"flame\")",
                        "colour(" + std::to_string(look.red) + "," + std::to_string(look.green) +
                            "," + std::to_string(look.blue) + ")"};
        MgNode smoke{"emitter", n + "_smoke", n, {0.0f, 0.0f, 0.9f * h}, {}, {}, 0, {}};
        smoke.entries = {
            "emissionrate(" + std::to_string(4.0f + 4.0f * h) + ")",
            "velocity(0.4)",
            "delay(" + std::to_string(1.5f + h) + ")",
            "shape(sphere)",
            "direction(forward)",
            "buoyancy(0.8)",
            "rendershape(camerafacing)",
            "rendermode(alpha)",
            "texture(\"smoke\")",
            "option(invisible)",
            "attributes (",
            "\tstep ( rate(1.0) colour(70,65,60) opacity(0.6) size(" + std::to_string(0.4f * h) +
                ") )",
            "\tstep ( rate(1.5) colour(120,120,120) opacity(0.0) size(" + std::to_string(1.2f * h) +
                ") )",
            "\t)",
        };
        m.nodes = {root,
                   {"group", flames, n, {}, {}, {}, 0, {}},
                   object(n + "_tongue", flames, n + "_tongue", body),
                   object(n + "_crossed", flames, n + "_tongue", trim, {0.0f, 0.0f, 0.0f}),
                   object(n + "_core", flames, n + "_core", body),
                   glow,
                   smoke};
        // The second tongue crosses the first.
        m.nodes[3].rotation = {0.0f, 0.0f, 90.0f};
        break;
    }
    case Kind::Glow: {
        // A steady spark that shows while its owner shows it, lit by its own light.
        m.materials[0].entries = {"fogging(off)"};
        m.meshes = {mgBox(n + "_spark", 0.35f, 0.35f, 0.35f, 0.0f, 0.0f, 0.0f)};
        m.nodes = {{"group", n, "scene", {}, {}, {}, 0, {}},
                   object(n + "_spark", n, n + "_spark", body)};
        if (look.light) {
            MgNode light{"light", n + "_light", n, {0.0f, 0.4f, 0.0f}, {}, {}, 0, {}};
            light.entries = {"type(point)",
                             "colour(" + std::to_string(look.red) + "," +
                                 std::to_string(look.green) + "," + std::to_string(look.blue) + ")",
                             "range(4.0)"};
            m.nodes.push_back(light);
        }
        break;
    }
    }
    return m;
}

// One build function per entry: the recipe table takes plain function pointers.
template <size_t I> MgModel buildAt() {
    return build(kLooks[I]);
}

template <size_t... I> std::vector<MgRecipe> recipes(std::index_sequence<I...>) {
    return {{std::string(kFolder) + kLooks[I].file, &buildAt<I>}...};
}

} // namespace

std::vector<MgRecipe> mgPreloadRecipes() {
    return recipes(std::make_index_sequence<std::size(kLooks)>());
}
