// ingameMessage: the one message box of the game (dialog 53, or the wide dialog 54): a line of
// text and up to three answer buttons. A caller asks and gets the chosen answer back, while the
// game's tick runs inside the call; the state is class-wide, so one box exists at a time.
#pragma once

#include "gui/jxcmenu.h"

#include "oxcolour.h"

#include <cstdint>

class jxcPlasmaButton;
class jxcTextTest;

class ingameMessage : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 53;
    static constexpr int32_t kWideDialogId = 54;
    // The componant ids; the id, not the place, decides the answer: A answers 0, C 1, B 2.
    static constexpr int16_t kTextId = 5;
    static constexpr int16_t kButtonA = 29;
    static constexpr int16_t kButtonC = 30;
    static constexpr int16_t kButtonB = 31;
    // The answers ask gives for the captions A, B and C.
    static constexpr int32_t kAnswerA = 0;
    static constexpr int32_t kAnswerB = 2;
    static constexpr int32_t kAnswerC = 1;
    // A callback's result is the command's result (0 keeps the box open).
    using answerCallback = int32_t (*)();

    // Made by the dialog factory only, on the menu rectangle of the game state.
    ingameMessage(const dInfo& layout, bool wide);
    ~ingameMessage() override;

    // Releases of the answer buttons, and their hot keys (Enter, Escape, or Alt with a letter).
    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;

    // Opens dialog 53 with the text and the captions A, B, C (a null caption hides its button),
    // runs the game's tick until an answer and answers it: 0 for A, 2 for B, 1 for C. The box has
    // no title line: the title is not shown. -1 when the box cannot open, when another question
    // still waits (the outer caller would get the inner answer), when the box is closed without
    // an answer, or when the program is asked to quit (the request posted again for the outer
    // loop). The captions must stay valid while the box is open.
    static int32_t ask(const char* title, const char* text, const char* captionA,
                       const char* captionB, const char* captionC);
    // The same with the wide box, dialog 54.
    static int32_t askWide(const char* text, const char* captionA, const char* captionB,
                           const char* captionC);

    // ---- On the open box (class-wide) ----
    // Takes effect at the next construction.
    static void setWide(bool on);
    static void setText(const char* text);
    // Index 0, 1, 2 for A, B, C; another index does nothing. A caption takes its hot key.
    static void setButtonCaption(const char* caption, int32_t index);
    static void setButtonA(const char* caption);
    static void setButtonB(const char* caption);
    static void setButtonC(const char* caption);
    // The text and the captions, as ask fills them, without opening or waiting.
    static void setContents(const char* text, const char* captionA, const char* captionB,
                            const char* captionC);
    // which 2 sets the callback of answer 1, 3 that of answer 2, any other that of answer 0.
    static void setAnswerCallback(answerCallback callback, int32_t which);

    // The last answer: -1 while none is chosen.
    static int32_t getAnswer() { return answer; }

  private:
    static int32_t askWith(int32_t dialogId, const char* text, const char* captionA,
                           const char* captionB, const char* captionC);

    static bool wide;
    static jxcTextTest* textWidget;
    static jxcPlasmaButton* buttons[3];
    static answerCallback callbacks[3];
    static int32_t answer;
    static oxCColour panelColour;
    static bool waiting;
};
