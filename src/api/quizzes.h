// Endpoints of quizzes, their questions and the answers of a question.
//
// Each function is one request on the generic verbs of endpoint.h (escaped path segments, body
// checks before anything is sent, failures thrown unchanged). Quizzes themselves cannot be
// reordered; questions and answers can, with positions counted from 0.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "api/client.h"
#include "api/endpoint.h"
#include "json/json.h"

namespace trovik::api {

// ---- quizzes ("quiz", "quizzes") ------------------------------------------------------------

ListResult ListQuizzes(const Client& client, const Query& query);
json::Value GetQuiz(const Client& client, std::string_view quizID);
json::Value CreateQuiz(const Client& client, const json::Value& body);
json::Value UpdateQuiz(const Client& client, std::string_view quizID, const json::Value& body);
void DeleteQuiz(const Client& client, std::string_view quizID, const Query& query);
json::Value QuizAppearsIn(const Client& client, std::string_view quizID);

// ---- quiz questions ("question", "questions") -----------------------------------------------

ListResult ListQuizQuestions(const Client& client, std::string_view quizID, const Query& query);
json::Value GetQuizQuestion(const Client& client, std::string_view quizID,
                            std::string_view questionID);
// Checks: ValidateMaxAttemptsFields.
json::Value CreateQuizQuestion(const Client& client, std::string_view quizID,
                               const json::Value& body);
json::Value UpdateQuizQuestion(const Client& client, std::string_view quizID,
                               std::string_view questionID, const json::Value& body);
void DeleteQuizQuestion(const Client& client, std::string_view quizID,
                        std::string_view questionID, const Query& query);
// Positions counted from 0; noun "question".
void ReorderQuizQuestions(const Client& client, std::string_view quizID,
                          const std::vector<std::string>& ids);
json::Value QuizQuestionAppearsIn(const Client& client, std::string_view quizID,
                                  std::string_view questionID);

// ---- quiz answers ("answer", "answers") -----------------------------------------------------

ListResult ListQuizAnswers(const Client& client, std::string_view quizID,
                           std::string_view questionID, const Query& query);
json::Value GetQuizAnswer(const Client& client, std::string_view quizID,
                          std::string_view questionID, std::string_view answerID);
json::Value CreateQuizAnswer(const Client& client, std::string_view quizID,
                             std::string_view questionID, const json::Value& body);
json::Value UpdateQuizAnswer(const Client& client, std::string_view quizID,
                             std::string_view questionID, std::string_view answerID,
                             const json::Value& body);
void DeleteQuizAnswer(const Client& client, std::string_view quizID, std::string_view questionID,
                      std::string_view answerID, const Query& query);
// Positions counted from 0; noun "answer".
void ReorderQuizAnswers(const Client& client, std::string_view quizID,
                        std::string_view questionID, const std::vector<std::string>& ids);
json::Value QuizAnswerAppearsIn(const Client& client, std::string_view quizID,
                                std::string_view questionID, std::string_view answerID);

}  // namespace trovik::api
