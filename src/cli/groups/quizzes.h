// The `quizzes` group (quizzes.cc; NewQuizzesCmd is declared with the other groups in
// commands.h) and the groups nested below it: a quiz's questions (quiz_questions.cc) and a
// question's answers (quiz_answers.cc).
#pragma once

#include "cli/commands.h"
#include "cli/state.h"

namespace trovik::cli {

CommandPtr NewQuizQuestionsCmd(RunState& run);  // quizzes questions ...
CommandPtr NewQuizAnswersCmd(RunState& run);    // quizzes questions answers ...

}  // namespace trovik::cli
