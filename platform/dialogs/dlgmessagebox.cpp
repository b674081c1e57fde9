// Message boxes as dialogs: a resource made from the text and the buttons, the answers, and the
// box answered without a person.
#include "dlgmessagebox.h"

#include "dlgdialog.h"
#include "dlginput.h"
#include "dlgscript.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct BoxButton {
    int32_t id;
    const char* label;
    winBoxAnswer answer;
};

std::vector<BoxButton> buttonsOf(winBoxButtons buttons) {
    switch (buttons) {
    case winBoxOkCancel:
        return {{dlgIDOK, "OK", winAnswerOk}, {dlgIDCANCEL, "Cancel", winAnswerCancel}};
    case winBoxYesNo:
        return {{dlgIDYES, "Yes", winAnswerYes}, {dlgIDNO, "No", winAnswerNo}};
    case winBoxYesNoCancel:
        return {{dlgIDYES, "Yes", winAnswerYes},
                {dlgIDNO, "No", winAnswerNo},
                {dlgIDCANCEL, "Cancel", winAnswerCancel}};
    default:
        return {{dlgIDOK, "OK", winAnswerOk}};
    }
}

// Dialog units: a character is 4 wide on average and a line 8 high.
constexpr int32_t kMargin = 10;
constexpr int32_t kLineHeight = 10;
constexpr int32_t kMinTextWidth = 120;
constexpr int32_t kMaxTextWidth = 280;
constexpr int32_t kButtonWidth = 50;
constexpr int32_t kButtonHeight = 14;
constexpr int32_t kButtonGap = 6;

// The resource of one box: the text at the top, wrapped where it is long, and the buttons in a
// row below it, the first the default.
struct BoxResource {
    std::string captionText, bodyText;
    std::vector<BoxButton> buttons;
    std::vector<dlgControlTemplate> controls;
    dlgTemplate layout{};

    BoxResource(const char* text, const char* caption, winBoxButtons kind)
        : captionText(caption ? caption : ""), bodyText(text ? text : ""),
          buttons(buttonsOf(kind)) {
        std::vector<int32_t> lengths{0};
        for (char c : bodyText) {
            if (c == '\n')
                lengths.push_back(0);
            else
                ++lengths.back();
        }
        const int32_t longest = *std::max_element(lengths.begin(), lengths.end());
        const int32_t textWidth = std::clamp(longest * 4, kMinTextWidth, kMaxTextWidth);
        int32_t lines = 0;
        for (int32_t n : lengths)
            lines += std::max(1, (n * 4 + textWidth - 1) / textWidth);
        const int32_t textHeight = lines * kLineHeight;
        const int32_t count = int32_t(buttons.size());
        const int32_t rowWidth = count * kButtonWidth + (count - 1) * kButtonGap;
        const int32_t width = std::max(textWidth, rowWidth) + 2 * kMargin;

        controls.push_back({-1, dlgKindStaticText, kMargin, kMargin, textWidth, textHeight,
                            bodyText.c_str(), 0, 0});
        const int32_t buttonY = kMargin + textHeight + kMargin;
        for (int32_t i = 0; i < count; ++i)
            controls.push_back({buttons[size_t(i)].id,
                                i == 0 ? dlgKindDefPushButton : dlgKindPushButton,
                                (width - rowWidth) / 2 + i * (kButtonWidth + kButtonGap), buttonY,
                                kButtonWidth, kButtonHeight, buttons[size_t(i)].label,
                                i == 0 ? uint32_t(dlgStyleGroup) : 0u, 0});
        layout = {0,
                  captionText.c_str(),
                  width,
                  buttonY + kButtonHeight + 8,
                  8,
                  controls.data(),
                  int32_t(controls.size())};
    }
};

class BoxDialog : private BoxResource, public dlgDialog {
  public:
    BoxDialog(const char* text, const char* caption, winBoxButtons kind)
        : BoxResource(text, caption, kind), dlgDialog(layout),
          closeAnswer(winBoxCloseAnswer(kind)) {}

    winBoxAnswer answer() const { return chosen; }

    bool takesStep(const dlgStep& step) const override {
        if (step.dialogId != 0)
            return false; // meant for a dialog of the program's
        switch (step.kind) {
        case dlgStep::Press:
        case dlgStep::Check:
            return std::any_of(buttons.begin(), buttons.end(),
                               [&step](const BoxButton& b) { return b.id == step.id; });
        case dlgStep::Pick:
        case dlgStep::DoubleClick:
        case dlgStep::Type:
        case dlgStep::Spin:
        case dlgStep::Focus:
            return false;
        default:
            return true; // keys, waits, shots and tests' calls
        }
    }
    bool nextStepIsMine() const {
        const dlgStep* next = dlgNextStep();
        return next && takesStep(*next);
    }

    // The first button, printed with the box, for nobody there to choose.
    winBoxAnswer answerUnattended() {
        std::fprintf(stderr, "[%s] %s\n", captionText.c_str(), bodyText.c_str());
        if (dlgIsScripted())
            std::fprintf(stderr,
                         "dialog input: the box \"%s\" takes its first button, %s: no step "
                         "for it\n",
                         bodyText.c_str(), buttons.front().label);
        chosen = buttons.front().answer;
        return chosen;
    }

  protected:
    bool onCommand(int32_t id, dlgNotify code) override {
        if (code != dlgClicked)
            return false;
        for (const BoxButton& b : buttons)
            if (b.id == id) {
                chosen = b.answer;
                endDialog(id);
                return true;
            }
        if (id == dlgIDCANCEL) { // Escape or the close box of a box without Cancel
            chosen = closeAnswer;
            endDialog(id);
            return true;
        }
        return false;
    }
    void onNoStep() override {
        if (winIsHeadless() || dlgIsScripted()) {
            answerUnattended();
            endDialog(dlgIDOK);
        }
    }

  private:
    winBoxAnswer closeAnswer;
    winBoxAnswer chosen = winAnswerNone;
};

// Installed when the library is loaded: from then on boxes are this stand-in's.
const bool installed = [] {
    winSetBoxHandler(dlgMessageBox);
    return true;
}();

} // namespace

winBoxAnswer dlgMessageBox(winHandle, const char* text, const char* caption, winBoxButtons buttons,
                           winBoxIcon) {
    if (winQuitSignal() != 0)
        return winBoxCloseAnswer(buttons);
    std::string error;
    if (!dlgReadInputFile(error))
        dlgReportInput("%s", error.c_str());
    BoxDialog box(text, caption, buttons);
    if (!box.nextStepIsMine() && (winIsHeadless() || dlgIsScripted()))
        return box.answerUnattended();
    if (box.doModal() < 0) // no window for it: the text is not lost
        return box.answerUnattended();
    // Ended by the end of the process before it was answered: the close answer.
    return box.answer() != winAnswerNone ? box.answer() : winBoxCloseAnswer(buttons);
}
