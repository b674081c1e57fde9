// playerImplementation: the factory through which a player makes its world objects, one make
// operation per creatable class; player3D is the game's implementation that makes the 3D world
// objects. The make operations' order is the factory's slot order, not the type order.
#pragma once

#include "poPersistence.h"

#include <cstdint>

// Declares the interface through which a player turns an object type into a world object, and the
// concrete class that carries it out. Two macro lists hold the creatable classes with their type
// numbers, and each list is expanded once in the abstract class and once in the concrete one, so
// the two sets of declarations cannot drift apart. A caller picks a make operation, hands over a
// position and an owner and gets back a pointer to the object. Facility parts and pickups stand
// outside the lists because their operations take a number as well.
class commandObj;
class game_object;
class objpos;
class player;

// The make operations other than the facility part and the pickup, in slot order: X(name,
// object type) makes `make<name>`. The facility part's slot lies between the two halves (after
// the units, before the other buildings) and the pickup's comes last.
#define JX_PLAYER_MAKES(X) JX_PLAYER_MAKES_BEFORE_FACILITY(X) JX_PLAYER_MAKES_AFTER_FACILITY(X)

// Holds types 1 to 31, each once and out of numeric order: type 15 comes first and type 14 last.
// These are the numbers that player::changeCommandCounts books as units. An entry's place in the
// list decides where its virtual function is declared, so a new entry in the middle shifts the
// operations after it; the number beside the name plays no part in that.
#define JX_PLAYER_MAKES_BEFORE_FACILITY(X)                                                         \
    X(Apc, 15)                                                                                     \
    X(Laser, 1)                                                                                    \
    X(Psycho, 2)                                                                                   \
    X(Pyro, 3)                                                                                     \
    X(Tough, 4)                                                                                    \
    X(Sniper, 5)                                                                                   \
    X(Exexpert, 6)                                                                                 \
    X(Spy, 7)                                                                                      \
    X(Engineer, 8)                                                                                 \
    X(ConstRob, 9)                                                                                 \
    X(Htank, 10)                                                                                   \
    X(Scoutvehicle, 16)                                                                            \
    X(Mradar, 17)                                                                                  \
    X(Shockv, 18)                                                                                  \
    X(Disrupter, 19)                                                                               \
    X(Cruiser, 28)                                                                                 \
    X(Destroyer, 29)                                                                               \
    X(Battlecruiser, 30)                                                                           \
    X(Scoutheli, 20)                                                                               \
    X(Wasp, 24)                                                                                    \
    X(Stealth, 25)                                                                                 \
    X(Fighter, 26)                                                                                 \
    X(Ltank, 11)                                                                                   \
    X(Mediumtank, 12)                                                                              \
    X(Mortartank, 13)                                                                              \
    X(Attaheli, 21)                                                                                \
    X(Tranheli, 22)                                                                                \
    X(Thebug, 23)                                                                                  \
    X(Gunboat, 27)                                                                                 \
    X(MissShip, 31)                                                                                \
    X(Mobmiss, 14)

// Holds types 32 to 70 except 68, each once. changeCommandCounts books this whole range as
// buildings, so an entry such as CrashHeli, 60, is counted as one too. The numbers jump about here
// as well, for example 40, 55, 41: sorting the list would reorder the virtual functions.
#define JX_PLAYER_MAKES_AFTER_FACILITY(X)                                                          \
    X(Weaponf, 33)                                                                                 \
    X(Airhanger, 34)                                                                               \
    X(Robotf, 35)                                                                                  \
    X(TechCentre, 37)                                                                              \
    X(WeatherCentre, 38)                                                                           \
    X(WallTower, 39)                                                                               \
    X(DefTower, 40)                                                                                \
    X(GunTower, 55)                                                                                \
    X(Wall, 41)                                                                                    \
    X(Wallgate, 42)                                                                                \
    X(Bridge, 43)                                                                                  \
    X(CommandCentre, 36)                                                                           \
    X(Teleporter, 44)                                                                              \
    X(Repairbay, 45)                                                                               \
    X(Bunker, 46)                                                                                  \
    X(Researchf, 47)                                                                               \
    X(Refinery, 48)                                                                                \
    X(Forcegenerator, 49)                                                                          \
    X(Converter2, 50)                                                                              \
    X(Shipyard, 51)                                                                                \
    X(Heavygun, 53)                                                                                \
    X(Antiairgun, 54)                                                                              \
    X(Antitankgun, 52)                                                                             \
    X(Antimissilegun, 56)                                                                          \
    X(Radar, 32)                                                                                   \
    X(Mine1, 57)                                                                                   \
    X(Mine2, 58)                                                                                   \
    X(Store1, 59)                                                                                  \
    X(CrashHeli, 60)                                                                               \
    X(TrDebris, 61)                                                                                \
    X(Prison, 62)                                                                                  \
    X(PowCamp, 63)                                                                                 \
    X(CommTower, 64)                                                                               \
    X(Intelligence, 65)                                                                            \
    X(Interrogation, 66)                                                                           \
    X(Vault, 67)                                                                                   \
    X(ViperHq, 69)                                                                                 \
    X(Senate, 70)

// Abstract, because the make operations are pure virtual; a player holds a pointer to an
// implementation, set through setImplementation. It derives from the persistence base so that
// player::serialize can write it and read it back as an object of its own, which the reading
// player then claims.
class playerImplementation : public poCPersistence {
  public:
    // Nothing is stored at this level: the class has no data members, so both directions leave the
    // archive untouched.
    void serialize(poCArchive&, bool) override {}
    short version() const override { return 0; }
    // The destructor is virtual because a 3D player's destructor deletes its implementation
    // without naming the concrete class.
    ~playerImplementation() override = default;

// Turns one list entry into a pure virtual declaration; the entry Ltank, 11 becomes
// makeLtank(position, owner). The type argument is accepted because the lists carry it but does
// not appear in the expansion, so a wrong number would not be caught by this header.
#define JX_DECLARE_MAKE(name, type)                                                                \
    virtual commandObj* make##name(const objpos& position, player* owner) = 0;
    // The two halves are expanded separately, not through JX_PLAYER_MAKES, so that makeManF can be
    // declared between them and keep its slot.
    JX_PLAYER_MAKES_BEFORE_FACILITY(JX_DECLARE_MAKE)
    // A part of the manufacture facility: variant 164..168.
    virtual commandObj* makeManF(const objpos& position, player* owner, int32_t variant) = 0;
    // With the usual compilers virtual functions take their slots in order of declaration, so this
    // expansion has to stay after makeManF and before makePowerup.
    JX_PLAYER_MAKES_AFTER_FACILITY(JX_DECLARE_MAKE)
#undef JX_DECLARE_MAKE
    // A mission object (71..75) or a pickup (141..162) of the given type.
    virtual game_object* makePowerup(const objpos& position, int32_t type, player* owner) = 0;
};

// createPlayerOfKind makes one of these for each player it builds, and the 3D player's destructor
// deletes it. Every pure virtual of the base must be overridden here, or the class stays abstract
// and that new expression no longer compiles.
class player3D : public playerImplementation {
  public:
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

// The #undef after the first use allows this second definition, now with override: if the base's
// signature changes and this one does not, the compiler rejects it. A new list entry therefore
// also needs a make function defined for this class.
#define JX_DECLARE_MAKE(name, type)                                                                \
    commandObj* make##name(const objpos& position, player* owner) override;
    // Overrides take over the slots the base gave them, so the order of declaration in this class
    // does not affect the call layout.
    JX_PLAYER_MAKES_BEFORE_FACILITY(JX_DECLARE_MAKE)
    commandObj* makeManF(const objpos& position, player* owner, int32_t variant) override;
    JX_PLAYER_MAKES_AFTER_FACILITY(JX_DECLARE_MAKE)
#undef JX_DECLARE_MAKE
    game_object* makePowerup(const objpos& position, int32_t type, player* owner) override;
};
