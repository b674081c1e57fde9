// Fake of the campaign profiles (gui/camplayer.h) until the front end lands: calls go to the
// journal; the first profile's values are a test's.
#include "gui/camplayer.h"

#include "tests/fakes/gui/control.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

// Answers profile queries from one shared set of values in fakes::gui::profiles(), whichever
// profile number is asked for. Actions such as creating, copying or recording a result only leave
// a note: they never change those values, so a test that expects progress must set it itself. The
// shared values return to their defaults when the GUI fakes are reset.
camPlayer::camPlayer() = default;
camPlayer::~camPlayer() = default;

bool camPlayer::profileExists() {
    return fakes::gui::profiles().exists;
}

bool camPlayer::createProfile(const char* name) {
    jxtest::note(std::string("camPlayer::createProfile ") + name);
    return fakes::gui::profiles().createSucceeds;
}

int32_t camPlayer::listProfiles() {
    jxtest::note("camPlayer::listProfiles");
    // One profile is reported even when the test has set exists to false, as the two answers are
    // independent.
    return 1;
}

int32_t camPlayer::getLevelReached(int32_t) {
    return fakes::gui::profiles().levelReached;
}

int32_t camPlayer::getCurrentLevel(int32_t) {
    return fakes::gui::profiles().currentLevel;
}

void camPlayer::copyProfile(int32_t profile) {
    jxtest::note("camPlayer::copyProfile " + std::to_string(profile));
}

// The pointer refers to the shared name string, so it is good only until a test changes the name
// or a reset replaces it.
const char* camPlayer::getName() const {
    return fakes::gui::profiles().name.c_str();
}

int32_t camPlayer::getDifficulty() const {
    return fakes::gui::profiles().difficulty;
}

void camPlayer::updateCampaignMap() {
    jxtest::note("camPlayer::updateCampaignMap");
}

oxCColour camPlayer::getPanelColour() const {
    return fakes::gui::profiles().panelColour;
}

void camPlayer::recordMissionResult(bool won) {
    jxtest::note(std::string("camPlayer::recordMissionResult ") + (won ? "won" : "lost"));
}

oxCColour camPlayer::getTextColour() const {
    return fakes::gui::profiles().textColour;
}
