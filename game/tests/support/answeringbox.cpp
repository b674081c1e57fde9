// The answering message box (see answeringbox.h).
#include "tests/support/answeringbox.h"

#include "gui/jxctext.h"
#include "gui/objectdialog.h"
#include "ingame/ingamemessage.h"
#include "tests/support/testscreens.h"

#include <gtest/gtest.h>

#include <deque>

#include "oxlockstep.h"

namespace jxtest {

namespace {

constexpr int kFrameLimit = 20;

// Answers still to give, shared by every box: a box takes one from the front per frame, so
// questions asked in succession use them in the order queued.
std::deque<int16_t>& queued() {
    static std::deque<int16_t> buttons;
    return buttons;
}

std::vector<std::string>& asked() {
    static std::vector<std::string> texts;
    return texts;
}

class answeringBox : public ingameMessage {
  public:
    answeringBox(const dInfo& layout, bool wide, int32_t id)
        : ingameMessage(layout, wide), id(id) {}
    void beginFrame() override {
        ingameMessage::beginFrame();
        if (queued().empty()) {
            // Counts only frames that find the queue empty: the 21st fails the test and asks for
            // the box to be closed, so a missing answer can't hold the test up for ever.
            if (++frames > kFrameLimit) {
                ADD_FAILURE() << "a question waited without an answer";
                theObjectDialog.commandDialog(id, DIALOG_CLOSE);
            }
            return;
        }
        auto* text = dynamic_cast<jxcText*>(findComponant(kTextId));
        // Noted before the button is looked up, so a failed answer still leaves its question; a
        // box without text adds an empty string, keeping one entry per answer taken.
        asked().push_back(text && text->text ? text->text : "");
        jxComponant* button = findComponant(queued().front());
        // Taken off even if the box lacks the button, so the next question doesn't meet the same
        // wrong answer.
        queued().pop_front();
        if (!button) {
            ADD_FAILURE() << "the box has no such button";
            theObjectDialog.commandDialog(id, DIALOG_CLOSE);
            return;
        }
        command(kRelease, button, 0, 1);
    }

  private:
    int32_t id;
    int frames = 0;
};

jxcMenu* makeAnsweringBox(int32_t id) {
    return new answeringBox(dInfo(160, 120, 320, 260, 4, 0, 0), id == ingameMessage::kWideDialogId,
                            id);
}

} // namespace

void useAnsweringBox() {
    queued().clear();
    asked().clear();
    registerTestDialog(ingameMessage::kDialogId, makeAnsweringBox);
    registerTestDialog(ingameMessage::kWideDialogId, makeAnsweringBox);
}

// Replaces answers left over from before and forgets the questions noted so far, so read
// questionsAsked before queueing again.
void queueAnswers(const std::vector<int16_t>& buttons) {
    queued().assign(buttons.begin(), buttons.end());
    asked().clear();
}

bool answersLeft() {
    return !queued().empty();
}

// Refers to the live list: later boxes add to it, and queueAnswers or useAnsweringBox empties it.
const std::vector<std::string>& questionsAsked() {
    return asked();
}

} // namespace jxtest
