// What the runner's scenes share: their start (asked for, made, played once a frame, ended), the
// record's frame lines, the level's players, values lent to the catalogue for a scene's length,
// test vehicles put on the map, the player's view turned to a place, and the game's screenshots
// compared with the runner's golden images.
#pragma once

#include "golden.h"
#include "world/objpos.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class commandObj;
class player;
class testVehicle;

namespace sceneKit {

// Notes "frame N: what" in the record.
void note(const std::string& what);

// Waits until the route worker has searched every route a unit of the live-object list waits
// for (a network game's only for the search: its agreement comes with the frames), so that every
// run uses each route in the same frame (a single-player game's routes come from the worker at
// wall-clock speed). Between two frames' updates.
void settleRoutes();

// Notes "<scene>: <what> <handle> <state> health <h> at <x> <y> <z> cargo <n>" (exact numbers).
void noteUnit(const char* scene, const char* what, commandObj* unit);

// Water on the terrain's own map, or marked so on the attribute map for the routes; false
// outside the map.
bool isWater(int x, int z);

// The live command object of the handle; null for 0 or a handle whose object has gone.
commandObj* liveObject(int32_t handle);

// A step a scene must see, and what is wrong when it was not seen.
struct Step {
    bool seen;
    const char* fault;
};
// The fault of the first step not seen; empty when every one was.
std::string firstUnseen(std::initializer_list<Step> steps);

// From the frame on, the level's intro flight (the tracking camera's movie) is cut short, so that
// a scene's picture is taken from the player's camera.
void skipIntro(int32_t frame, int32_t from);

// The first frames of a scene's play: true once per new running frame, false again within the
// same frame or after the scene ended.
class FrameGate {
  public:
    bool next(int32_t frame) {
        if (frame == last)
            return false;
        last = frame;
        return true;
    }
    // The running frame last let through; -1 before the first.
    int32_t lastFrame() const { return last; }

  private:
    int32_t last = -1;
};

// What every scene the level plays alone shares from its start to its end: asked for on the
// command line, made once its start frame came, played once a running frame, ended once.
class Start {
  public:
    // The scene's entry points for the runner's table of scenes.
    void request() { asked = true; }
    bool requested() const { return asked; }
    bool made() const { return built; }
    bool ended() const { return over; }
    // The running frame the scene was made in; -1 before.
    int32_t startFrame() const { return madeIn; }
    // The running frame the scene last played; -1 before.
    int32_t lastFrame() const { return gate.lastFrame(); }

    // The head of the scene's play, each pass of the running level: the running frame to play
    // on, or -1 when there is none: the scene was not asked for or has ended, played this frame
    // already, is made in this pass (by `make`, once the frame reached `earliest` and, when
    // `waitForCamera`, no camera script runs), or its set-up failed (`setupFault` not empty
    // after it was made).
    int32_t playFrame(int32_t earliest, bool waitForCamera, const std::function<void()>& make,
                      const std::string& setupFault = {});
    // The end of the scene, once: true the first time for a scene that was asked for (it is
    // marked ended), false for one not asked for or ended already.
    bool endingNow();

  private:
    bool asked = false;
    bool built = false;
    bool over = false;
    int32_t madeIn = -1;
    FrameGate gate;
};

// The first player who is no friend of the local one (the neutral player aside); null without.
player* enemyOf(const player* local);

// The least x and z of the points the player owns (its land's corner).
objpos landCorner(const player* local);

// Values lent for a scene's length, given back last lent first.
class Loans {
  public:
    template <typename T> void lend(T& value, T lent) {
        giveBack.push_back([&value, old = value] { value = old; });
        value = lent;
    }
    // Any other way of giving a value back (a setter's).
    void onGiveBack(std::function<void()> undo) { giveBack.push_back(std::move(undo)); }
    void giveBackAll();

  private:
    std::vector<std::function<void()>> giveBack;
};

// A test vehicle of the type at the place, in its owner's store and the object grid. An armed
// one gets a combat component of the real class in place of the shared inert one (attaching
// gives it the type's weapon), so that it can take an attack order.
std::unique_ptr<testVehicle> vehicleAt(player* owner, int32_t type, const objpos& at, bool armed,
                                       float speed);

// The player's camera turns at once (the in-game interface, which glides it, is not running) to
// look at the point `beyond` past the place (the camera looks along z), lifted `height` above
// the ground there, from the distance (kept within the camera's limits).
void lookAt(const objpos& place, float beyond, float height, float distance);

// The game's own screenshot of this frame, saved by the tick once the frame is drawn: the name
// the game gives the file ("c:\Jx_000.tga").
std::string askForPicture();
// How many screenshots askForPicture has asked for in this process.
int32_t picturesAsked();

// Reads a screenshot the game saved. Empty when read, else why not.
std::string readPicture(const std::string& file, dx8golden::Picture& out);

// The rectangle of a picture (clipped to it).
dx8golden::Picture cutPicture(const dx8golden::Picture& whole, int x, int y, int width, int height);

// Compares the picture with the runner's golden image <name>.png (game/tests/runner/golden),
// writing it as a PNG file to copy when given. Empty when it matches, else why not.
std::string matchGolden(const dx8golden::Picture& picture, const char* copy, const char* name,
                        dx8golden::Tolerance tolerance);

// A whole decimal number from low to high, the text's every character read, into `out`; false
// (out untouched) otherwise.
bool readNumber(const char* text, int32_t low, int32_t high, int32_t& out);

// The computer players with their AI (bolt-on managers and a resource manager).
std::vector<player*> computerPlayers();

// The screenshot the game saved in the file (empty: none was asked for) read and compared with
// the golden image <name>.png: empty when it matches, else what is wrong, naming the picture of
// `what`.
std::string pictureFault(const std::string& file, const char* copy, const char* name,
                         dx8golden::Tolerance tolerance, const std::string& what);

// Deletes the live object of the handle; nothing for 0 or a handle whose object has gone.
void deleteLive(int32_t handle);
// The same for each handle in order (a carrier after its passengers: a carrier that goes kills
// them).
void deleteLive(const std::vector<int32_t>& handles);

// The name of a second picture's copy beside the first's: <copy's stem><suffix><extension>.
std::string copyName(const std::string& copy, const char* suffix);

// The verdict of a scene played alone once the level ended: the fault its steps left when it
// ended, else its picture's (pictureFault).
std::string sceneFault(const std::string& stepsFault, const std::string& file, const char* copy,
                       const char* name, dx8golden::Tolerance tolerance, const std::string& what);

} // namespace sceneKit
