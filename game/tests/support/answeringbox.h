// The real message box answered by the test: at its first frame inside the ticks that run while
// a question waits, it clicks the next queued answer button. A question left unanswered for a
// few frames fails the test and is closed (answer -1), so a wrong flow fails instead of hanging.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace jxtest {

// Registers the answering box for dialogs 53 and 54 (until the next reset) and empties the queue
// and the record of questions.
void useAnsweringBox();
// The answer buttons (ingameMessage::kButtonA, ...) to click, one per question, in order.
void queueAnswers(const std::vector<int16_t>& buttons);
bool answersLeft();
// The texts of the questions answered so far.
const std::vector<std::string>& questionsAsked();

} // namespace jxtest
