// The runner's mission scene: the shipped mission with its event-system host, its briefing's
// objectives and messages.
#include "missionscene.h"

#include "eaCuewire.h"
#include "eaPlayer.h"
#include "mission/eventaction.h"
#include "mission/eventmessages.h"
#include "mission/objectives.h"
#include "scenekit.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/levellist.h"

#include <cstdio>
#include <string>

#include "oxlockstep.h"

namespace {

// The mission's briefing: its objectives and messages.
constexpr int32_t kObjectives = 2;
constexpr int32_t kMessages = 5;
// The host's records: the mission's human player and its computer player.
constexpr int32_t kActiveRecords = 2;
// The picture of the mission's start: its first log line, its goal across the screen and its
// countdown, some frames after the events showed them.
// The mission's movie holds its events for its first 17 frames: the picture is 20 frames into
// play after it.
constexpr int32_t kPictureFrame = 37;
constexpr const char* kPictureName = "mission_start";
constexpr dx8golden::Tolerance kPictureTolerance{8, 1, 40};
// The picture's texts, each against a golden image of its own rectangle with no pixel off: a
// glyph drawn otherwise (one digit of the clock, one letter of a line) is a few pixels, which
// the whole picture's allowance would let through; its colours and edges keep their slack.
struct TextRegion {
    const char* name;
    const char* what;
    int x, y, width, height;
};
constexpr TextRegion kTextRegions[] = {
    {"mission_log", "the message log's first two lines", 8, 16, 200, 17},
    {"mission_goal", "the goal across the screen", 156, 126, 324, 19},
    {"mission_clock", "the countdown's clock", 190, 68, 32, 14},
};
constexpr dx8golden::Tolerance kTextTolerance{8, 1, 0};

struct Scene {
    int32_t madeFrame = -1;
    int32_t readFrame = -1;
    int32_t activeRecords = 0;
    int32_t objectives = 0;
    int32_t messages = 0;
    // The host the level ran with was still there when it was left.
    bool hostAtEnd = false;
    // The host changed while the level ran (a second one made).
    bool hostReplaced = false;
    const eventaction* host = nullptr;
    // The frame at which the events decided the mission, and how (1 won, 2 lost).
    int32_t resultFrame = -1;
    int32_t result = 0;
    std::string pictureFile;
};

Scene scene;

// The briefing as the game holds it: each shown objective, the briefing text, each message.
void noteBriefing() {
    for (int32_t i = 0; gameObjectives && i < objectiveList::kObjectives; ++i) {
        if (!gameObjectives->isShown(i))
            continue;
        ++scene.objectives;
        sceneKit::note("objective " + std::to_string(i) + " state " +
                       std::to_string(gameObjectives->getState(i)) + ": " +
                       gameObjectives->getObjective(i));
    }
    if (gameObjectives && gameObjectives->getText())
        sceneKit::note(std::string("briefing: ") + gameObjectives->getText());
    for (int32_t i = 0; gameEventMessages && i < gameEventMessages->getCount(); ++i) {
        const message* m = gameEventMessages->getMessage(i);
        ++scene.messages;
        sceneKit::note(std::string("message ") + m->getId() + ": " + m->getText());
    }
}

} // namespace

namespace missionScene {

sceneKit::Start start;

int32_t chooseLevel() {
    for (int32_t i = 0; i < theJx.levels.count; ++i) {
        const levelData* level = theJx.levels[i];
        if (!level || !level->valid || level->maxPlayers != 1)
            continue;
        gameType = 1;
        return i;
    }
    return -1;
}

void play() {
    if (!eventHost)
        return;
    if (scene.host && scene.host != eventHost)
        scene.hostReplaced = true;
    if (scene.madeFrame < 0) {
        scene.host = eventHost;
        scene.madeFrame = gameClock.getFrameCount();
        const eaCPlayer* records = eventHost->getPlayerTable();
        for (int32_t i = 0; records && i < eventaction::kPlayers; ++i)
            scene.activeRecords += records[i].active ? 1 : 0;
        sceneKit::note("the event-system host is made over " + std::to_string(scene.activeRecords) +
                       " players");
        noteBriefing();
    }
    if (scene.pictureFile.empty() && gameClock.getFrameCount() >= kPictureFrame)
        scene.pictureFile = sceneKit::askForPicture();
    if (scene.resultFrame < 0 && cJx::isResultShown() != 0) {
        scene.resultFrame = gameClock.getFrameCount();
        scene.result = cJx::isResultShown();
        sceneKit::note(std::string("the mission is ") + (scene.result == 1 ? "won" : "lost"));
    }
    const eaCCuewire* system = eventHost->getSystem();
    if (scene.readFrame < 0 && system && system->isRead()) {
        scene.readFrame = gameClock.getFrameCount();
        sceneKit::note("the event system read the level: " +
                       std::to_string(system->getNumEvents()) + " events");
    }
}

void end() {
    scene.hostAtEnd = eventHost && eventHost == scene.host;
    sceneKit::note(scene.hostAtEnd ? "the level is left with its host"
                                   : "the level is left without its host");
}

std::string fault(const char* pictureCopy) {
    if (scene.madeFrame < 0)
        return "the mission: no event-system host was made";
    if (scene.activeRecords != kActiveRecords)
        return "the mission: the host's records hold " + std::to_string(scene.activeRecords) +
               " players, not " + std::to_string(kActiveRecords);
    if (scene.readFrame < 0)
        return "the mission: the event system never read the level";
    if (scene.hostReplaced || !scene.hostAtEnd)
        return "the mission: the host did not last the level";
    if (eventHost)
        return "the mission: the host outlived the game";
    if (scene.objectives != kObjectives || scene.messages != kMessages)
        return "the mission: the briefing gave " + std::to_string(scene.objectives) +
               " objectives and " + std::to_string(scene.messages) + " messages";
    // Its events order the player's units to the crash site, which wins it.
    if (scene.result != 1)
        return "the mission: its events did not win it";
    if (std::string why = sceneKit::pictureFault(scene.pictureFile, pictureCopy, kPictureName,
                                                 kPictureTolerance, "the mission's start");
        !why.empty())
        return why;
    dx8golden::Picture picture;
    if (std::string why = sceneKit::readPicture(scene.pictureFile, picture); !why.empty())
        return why;
    for (const TextRegion& r : kTextRegions) {
        const dx8golden::Picture text = sceneKit::cutPicture(picture, r.x, r.y, r.width, r.height);
        if (std::string why = sceneKit::matchGolden(text, nullptr, r.name, kTextTolerance);
            !why.empty())
            return std::string("the picture of ") + r.what + ": " + why;
    }
    std::printf("jxrunner: the mission's host was made at frame %d, its event system read the "
                "level at frame %d, its events won it at frame %d, and the game's end deleted "
                "it\n",
                int(scene.madeFrame), int(scene.readFrame), int(scene.resultFrame));
    return "";
}

} // namespace missionScene
