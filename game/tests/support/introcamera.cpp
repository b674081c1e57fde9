// The intro camera of tests: one movie node, put under the engine front object in the state a
// test asks for; the reset takes it away again.
#include "tests/support/introcamera.h"

#include "oxmovie.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "tests/support/resets.h"

#include <memory>

namespace jxtest {

namespace {

struct Camera {
    std::unique_ptr<oxCMovie> movie;
    std::unique_ptr<C3dEngine> engine;
    C3dEngine* given = nullptr;
};

Camera& camera() {
    static Camera c;
    return c;
}

void takeAway() {
    Camera& c = camera();
    if (c.given && c.given == the3dEngine && the3dEngine->movie == c.movie.get())
        the3dEngine->movie = nullptr;
    if (c.engine && the3dEngine == c.engine.get())
        the3dEngine = nullptr;
    c.given = nullptr;
    c.engine.reset();
    c.movie.reset();
}

Reset registered("jxtest::introCamera", takeAway);

} // namespace

void setIntroCamera(IntroCamera state) {
    takeAway();
    if (state == IntroCamera::None)
        return;
    Camera& c = camera();
    if (!the3dEngine) {
        c.engine = std::make_unique<C3dEngine>();
        the3dEngine = c.engine.get();
    }
    c.movie = std::make_unique<oxCMovie>();
    if (state == IntroCamera::Running)
        c.movie->setMode(oxANIMATOR_PLAYONCE);
    else if (state == IntroCamera::Finished)
        c.movie->setMode(oxANIMATOR_FINISHED);
    the3dEngine->movie = c.movie.get();
    c.given = the3dEngine;
}

} // namespace jxtest
