// Fake of level scene loading (shell/levelscene.h and its C3dEngine members) until it lands:
// the soundtrack cache, and the territory display noted in the journal.
#include "shell/levelscene.h"

#include "shell/c3dengine.h"
#include "tests/fakes/shell/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <string>

#include "oxlockstep.h"

oxCList<MovieSound*> movieSounds;

namespace fakes::shell {

void reset() {
    for (int i = 0; i < movieSounds.count; ++i) {
        delete[] movieSounds[i]->name;
        delete movieSounds[i];
    }
    movieSounds.count = 0;
}

namespace {
jxtest::Reset registered("fakes::shell::levelscene", reset);
} // namespace

} // namespace fakes::shell

void C3dEngine::updateTerritories() {
    jxtest::note("C3dEngine::updateTerritories");
}

void C3dEngine::updateFrame() {
    jxtest::note("C3dEngine::updateFrame");
}

bool C3dEngine::loadLevelScene(const char* fileName, bool noMovie) {
    jxtest::note(std::string("C3dEngine::loadLevelScene ") + (fileName ? fileName : "") +
                 (noMovie ? " noMovie" : ""));
    return false;
}
