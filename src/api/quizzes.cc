/*
 * Binds quizzes, the questions of a quiz and the answers of a question to the generic endpoint
 * verbs, nesting the path one level per parent ID: quiz, then question, then answer. Each of the
 * three families has list, get, create, update, delete and an appears-in lookup; questions and
 * answers also have reorder. Deletes pass the caller's query through unchanged, and only question
 * bodies get a check before the request.
 */
#include "api/quizzes.h"

#include "api/validators.h"

namespace trovik::api {

// ---- quizzes --------------------------------------------------------------------------------

ListResult ListQuizzes(const Client& c, const Query& q) {
  return ListItems(c, {"/api/public/quizzes"}, q, "quizzes");
}
json::Value GetQuiz(const Client& c, std::string_view quizID) {
  return GetItem(c, {"/api/public/quizzes/%s", {quizID}}, "quiz");
}
json::Value CreateQuiz(const Client& c, const json::Value& body) {
  return CreateItem(c, {"/api/public/quizzes"}, body, "quiz");
}
json::Value UpdateQuiz(const Client& c, std::string_view quizID, const json::Value& body) {
  return UpdateItem(c, {"/api/public/quizzes/%s", {quizID}}, body, "quiz");
}
// The query goes through as given, so a quiz delete can carry whatever parameters the caller
// builds, unlike a project delete, which accepts only a language.
void DeleteQuiz(const Client& c, std::string_view quizID, const Query& q) {
  DeleteItem(c, {"/api/public/quizzes/%s", {quizID}}, q);
}
json::Value QuizAppearsIn(const Client& c, std::string_view quizID) {
  // Takes the item's own path and no noun, so the reply comes back exactly as AppearsIn returns
  // it, with no unwrapping by this layer.
  return AppearsIn(c, {"/api/public/quizzes/%s", {quizID}});
}

// ---- quiz questions -------------------------------------------------------------------------

ListResult ListQuizQuestions(const Client& c, std::string_view quizID, const Query& q) {
  return ListItems(c, {"/api/public/quizzes/%s/questions", {quizID}}, q, "questions");
}
json::Value GetQuizQuestion(const Client& c, std::string_view quizID,
                            std::string_view questionID) {
  return GetItem(c, {"/api/public/quizzes/%s/questions/%s", {quizID, questionID}}, "question");
}
json::Value CreateQuizQuestion(const Client& c, std::string_view quizID,
                               const json::Value& body) {
  // The braces build a one-element check list; answers below pass none, so their bodies go out
  // with no check from this layer.
  return CreateItem(c, {"/api/public/quizzes/%s/questions", {quizID}}, body, "question",
                    {ValidateMaxAttemptsFields});
}
json::Value UpdateQuizQuestion(const Client& c, std::string_view quizID,
                               std::string_view questionID, const json::Value& body) {
  // Same check as create, so a field value that create refuses cannot get in through an update
  // either.
  return UpdateItem(c, {"/api/public/quizzes/%s/questions/%s", {quizID, questionID}}, body,
                    "question", {ValidateMaxAttemptsFields});
}
void DeleteQuizQuestion(const Client& c, std::string_view quizID, std::string_view questionID,
                        const Query& q) {
  DeleteItem(c, {"/api/public/quizzes/%s/questions/%s", {quizID, questionID}}, q);
}
void ReorderQuizQuestions(const Client& c, std::string_view quizID,
                          const std::vector<std::string>& ids) {
  // The 0 base matches ReorderProjectTabs; story sections and section sub-items count from 1, so a
  // call copied between families needs this number checked.
  Reorder(c, {"/api/public/quizzes/%s/questions", {quizID}}, ids, "question", 0);
}
json::Value QuizQuestionAppearsIn(const Client& c, std::string_view quizID,
                                  std::string_view questionID) {
  return AppearsIn(c, {"/api/public/quizzes/%s/questions/%s", {quizID, questionID}});
}

// ---- quiz answers ---------------------------------------------------------------------------

ListResult ListQuizAnswers(const Client& c, std::string_view quizID, std::string_view questionID,
                           const Query& q) {
  // Answer paths need both parent IDs, each filling one %s in order: for quiz q1 and question 7
  // the list path is /api/public/quizzes/q1/questions/7/answers.
  return ListItems(c, {"/api/public/quizzes/%s/questions/%s/answers", {quizID, questionID}}, q,
                   "answers");
}
json::Value GetQuizAnswer(const Client& c, std::string_view quizID, std::string_view questionID,
                          std::string_view answerID) {
  return GetItem(
      c, {"/api/public/quizzes/%s/questions/%s/answers/%s", {quizID, questionID, answerID}},
      "answer");
}
json::Value CreateQuizAnswer(const Client& c, std::string_view quizID,
                             std::string_view questionID, const json::Value& body) {
  return CreateItem(c, {"/api/public/quizzes/%s/questions/%s/answers", {quizID, questionID}},
                    body, "answer");
}
json::Value UpdateQuizAnswer(const Client& c, std::string_view quizID,
                             std::string_view questionID, std::string_view answerID,
                             const json::Value& body) {
  return UpdateItem(
      c, {"/api/public/quizzes/%s/questions/%s/answers/%s", {quizID, questionID, answerID}}, body,
      "answer");
}
void DeleteQuizAnswer(const Client& c, std::string_view quizID, std::string_view questionID,
                      std::string_view answerID, const Query& q) {
  DeleteItem(c, {"/api/public/quizzes/%s/questions/%s/answers/%s", {quizID, questionID, answerID}},
             q);
}
void ReorderQuizAnswers(const Client& c, std::string_view quizID, std::string_view questionID,
                        const std::vector<std::string>& ids) {
  Reorder(c, {"/api/public/quizzes/%s/questions/%s/answers", {quizID, questionID}}, ids, "answer",
          0);
}
json::Value QuizAnswerAppearsIn(const Client& c, std::string_view quizID,
                                std::string_view questionID, std::string_view answerID) {
  // The same three-level path as the get, update and delete of an answer, with the answer ID as
  // the last segment.
  return AppearsIn(
      c, {"/api/public/quizzes/%s/questions/%s/answers/%s", {quizID, questionID, answerID}});
}

}  // namespace trovik::api
