// The message log panel's frame, run by hand from build/ (absolute figures, and the ratio of the
// two: the log wraps its history again every frame):
// - BM_MessageLogFrame/1 and /3: the panel drawn with six messages of one or of three wrapped
//   lines and six screen messages, then routed (the fence drawn and cleared, the text queue
//   flushed) through the real driver offscreen.
// - BM_FourPanelsFrame: one running frame of the four in-game panels the dialog factory opens
//   (the minimap, the unit panel showing a selected tank, the message log with six three-line
//   messages and six screen messages, the leader camera following the tank), drawn by the
//   dialog manager's frame and routed as above (absolute: asked to stay under 1 ms).
#include "buildings/sharedtextures.h"
#include "gui/objectdialog.h"
#include "ingame/inventory.h"
#include "ingame/leadercam.h"
#include "ingame/minimap.h"
#include "ingame/minimapmenu.h"
#include "ingame/unitinfo.h"
#include "players/player.h"
#include "shell/bench/benchfrontend.h"
#include "shell/c3dengine.h"
#include "shell/camlist.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "tests/support/gameclock.h"
#include "tests/support/playertable.h"
#include "tests/support/testsob.h"

#include "oxcamera.h"
#include "oxdummy.h"
#include "oxscene.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kMessages = 6;
constexpr int kScreenMessages = 6;
constexpr int kTank = 12;
// Long enough for three lines at the log's 216 pixels.
constexpr const char* kThreeLines = "Reinforcements have landed on the northern beach and are "
                                    "waiting for orders beside the old bridge, out of reach of "
                                    "the enemy guns";

bool openLogGame() {
    static const bool opened = [] {
        if (!openBenchFrontEnd() || !jxtest::localPlayerAt(1))
            return false;
        GAME_STATE = GAME_RUNNING;
        return true;
    }();
    return opened;
}

void BM_MessageLogFrame(benchmark::State& state) {
    if (!openLogGame()) {
        state.SkipWithError("the front end did not open");
        return;
    }
    const bool threeLines = state.range(0) == 3;
    inventory log(inventory::layoutRecord());
    // The log wraps at 216 pixels: a short report, or one long enough for three lines.
    const std::string text = threeLines ? kThreeLines : "Unit under attack";
    for (int i = 0; i < kMessages; ++i)
        log.addObjectMessage((text + " " + std::to_string(i)).c_str(), nullptr);
    for (int i = 0; i < kScreenMessages; ++i)
        log.addScreenMessage(("Screen message " + std::to_string(i)).c_str(), 3600000);
    if (log.history().size() != size_t(kMessages)) {
        state.SkipWithError("the log did not keep the messages");
        return;
    }
    for (auto _ : state) {
        log.draw(0);
        fence::draw();
        fence::clear();
        theGateway.flushTextQueue();
    }
    state.counters["display_lines"] = double(log.displayLines().size());
}
BENCHMARK(BM_MessageLogFrame)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

// The bench's tank: the local player's, on a node of the scene, working.
class benchTank : public jxtest::testSob {
  public:
    benchTank(player* owner, float x, float z) : testSob(owner, kTank) {
        position = objpos(x, 0.0f, z);
        state = GS_WORK;
        auto* node = new oxCDummy;
        node->setTranslation(oxCVector3d(x, 0.0f, z), OX_TRANSFORM_SET);
        the3dEngine->scene->addChild(node);
        setNode(node);
        owner->storeObject(this);
    }
    int executeOrder() override { return 0; }
};

void BM_FourPanelsFrame(benchmark::State& state) {
    if (!openLogGame() || !the3dEngine || !the3dEngine->scene) {
        state.SkipWithError("the front end did not open");
        return;
    }
    player* local = getLocalPlayer();
    loadSharedTextures(the3dEngine->scene);
    auto* home = new oxCCamera();
    home->rename("home");
    the3dEngine->scene->addChild(home);
    the3dEngine->cameraList = new cam_list;
    the3dEngine->cameraList->addSceneCameras(the3dEngine->scene, 1);
    auto map = std::make_unique<minimap>();
    theMinimap = map.get();
    auto tank = std::make_unique<benchTank>(local, 120.0f, 120.0f);
    commandObj::selectionList.count = 0;
    commandObj::selectionList.add(uint32_t(tank->handleRecord.handle));
    for (int32_t id :
         {minimapMenu::kDialogId, unitInfo::kDialogId, inventory::kDialogId, leadercam::kDialogId})
        if (!theObjectDialog.openDialog(id, 0, DIALOG_ACTIVATE, false)) {
            state.SkipWithError("a panel did not open");
            return;
        }
    inventory* log = dynamic_cast<inventory*>(theObjectDialog.menus[inventory::kDialogId]);
    if (!log || !leadercam::current()) {
        state.SkipWithError("the log or the leader camera is missing");
        return;
    }
    for (int i = 0; i < kMessages; ++i)
        log->addObjectMessage((std::string(kThreeLines) + " " + std::to_string(i)).c_str(),
                              nullptr);
    for (int i = 0; i < kScreenMessages; ++i)
        log->addScreenMessage(("Screen message " + std::to_string(i)).c_str(), 3600000);
    leadercam::takeLeader(tank->handleRecord.handle);
    // The dialogs take no frame in the game's first moments.
    jxtest::fixedStepGameClock();
    jxtest::stepGameClock(2);
    // The pointer over the 3-D view, away from every panel.
    const objpos pointer(320.0f, 0.0f, 200.0f);
    for (auto _ : state) {
        theObjectDialog.processInput(pointer, 0, 0);
        fence::draw();
        fence::clear();
        theGateway.flushTextQueue();
    }
    state.counters["following"] = leadercam::current()->getLeader() == tank->handleRecord.handle;
    state.counters["log_lines"] = double(log->displayLines().size());
    theObjectDialog.closeAll();
    commandObj::selectionList.count = 0;
    tank->setNode(nullptr);
    tank.reset();
    theMinimap = nullptr;
    delete the3dEngine->cameraList;
    the3dEngine->cameraList = nullptr;
}
BENCHMARK(BM_FourPanelsFrame)->Unit(benchmark::kMicrosecond);

} // namespace
