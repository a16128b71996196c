// Tools for quizzes, the questions of a quiz and the answers of a question. The tools send
// `fields` as the assistant wrote it; the rules the descriptions tell of (required titles on
// the primary language, answer kinds per question type) are the server's, and only the API
// function's own check of max_attempts looks inside a question before it is sent.
#include <string>

#include "api/families.h"
#include "api/quizzes.h"
#include "api/values.h"
#include "mcp/tool_families.h"
#include "mcp/tool_family.h"

namespace trovik::mcp {
namespace {

// Shown as the create tool's description. The JSON example keys both locale maps by the same "en"
// it gives as primary_language, because the server wants those titles on the primary locale.
constexpr const char* kCreateQuizDescription =
    "Create a new TROVIK quiz. Required fields: name and primary_language (e.g. \"en\"). The "
    "server also requires title and short_title on the primary language; pass them as locale "
    "maps, e.g. {\"name\": \"Capitals\", \"primary_language\": \"en\", \"title\": {\"en\": "
    "\"Capitals\"}, \"short_title\": {\"en\": \"Caps\"}}.";

// Shown as the update tool's description. A primary_language switch only goes through once the
// target locale already has both titles, so titles for a new locale have to be sent in an update
// before the switch.
constexpr const char* kUpdateQuizDescription =
    "Update an existing TROVIK quiz by ID. Translated fields (title, short_title) are locale "
    "maps. Pass primary_language to flip the primary locale (the target locale must already "
    "have title + short_title).";

// Both question guides name the question types as they stand when the server is built.
std::string CreateQuestionDescription() {
  // Built as a std::string on each call because the type list comes from JoinValues over
  // api::kQuizQuestionTypes; the leading literal plus that result is std::string concatenation.
  // max_attempts is spelled out as >= 1 with no 0 value, so an assistant leaves the key out
  // instead of sending 0.
  return "Create a question on a TROVIK quiz. Required: name and question_type (one of " +
         api::JoinValues(api::kQuizQuestionTypes) +
         "). The server also requires title, question, correct_text and incorrect_text on the "
         "quiz's primary language, as locale maps (e.g. {\"en\": \"…\"}). Optional: position "
         "(integer); max_attempts (integer >= 1, the number of attempts allowed — there is no "
         "unlimited value, so leave the key out rather than sending 0); "
         "correct_image_media_item_id (integer, image shown on a correct answer); "
         "incorrect_image_media_item_id (integer, image shown on a wrong answer); "
         "correct_audio_media_item_id (integer, audio played on a correct answer); "
         "incorrect_audio_media_item_id (integer, audio played on a wrong answer).";
}

// Called each time RegisterQuizQuestionTools runs, like the create text above.
std::string UpdateQuestionDescription() {
  // Unlike the create text, this one names no required fields. It tells the assistant that the
  // four media item IDs take null to clear them, so an update can unset a media link that create
  // could only set or leave out.
  return "Update a TROVIK quiz question. The translated fields title, question, correct_text "
         "and incorrect_text are locale maps, e.g. {\"question\": {\"en\": \"…\"}}. Scalar "
         "fields: position (integer); max_attempts (integer >= 1 — there is no unlimited value, "
         "so leave the key out rather than sending 0); question_type (one of " +
         api::JoinValues(api::kQuizQuestionTypes) +
         "). correct_image_media_item_id, incorrect_image_media_item_id, "
         "correct_audio_media_item_id and incorrect_audio_media_item_id are nullable: null "
         "clears them.";
}

// Quizzes are the top of the hierarchy: this family has no parents entry and no reorder operation,
// so quiz tools address an object by its id alone.
void RegisterQuizResourceTools(Server& server, const SessionPtr& session) {
  AddToolFamily(server, session, {
      .ops = api::QuizOps(),
      .names = {"quiz", "quizzes"},
      .item = {"id", "The quiz ID"},
      .list = {.description = "List all quizzes for the configured TROVIK account."},
      .get = {.description = "Get a single TROVIK quiz by ID."},
      .create = {.description = kCreateQuizDescription,
                 .fields = "Quiz fields: name (string, required), primary_language (e.g. "
                           "\"en\", required), title / short_title (locale maps)"},
      .update = {.description = kUpdateQuizDescription, .fields = "Quiz fields to update"},
      .remove = {.description = DeleteWithLanguageDescription("quiz by ID", "quiz"),
                 .language = LanguageDescription("quiz")},
      .appears_in = {.description = "Show every place a quiz is referenced (screens embedding "
                                    "it via a quiz_question / quiz_score story section)."},
  });
}

// Questions sit one level down, so each tool takes quiz_id besides the item id. Reorder uses base
// 0, matching the 0-based positions its description promises: question_ids ["7", "3"] put question
// 7 at position 0 and question 3 at position 1.
void RegisterQuizQuestionTools(Server& server, const SessionPtr& session) {
  // The create description comes from CreateQuestionDescription, while the fields example sticks
  // to one type, single_text_choice, carrying the four locale maps the server requires.
  AddToolFamily(server, session, {
      .ops = api::QuizQuestionOps(),
      .names = {"quiz_question", "quiz_questions"},
      .parents = {{"quiz_id", "The parent quiz ID"}},
      .item = {"id", "The question ID"},
      .list = {.description = "List the questions for a TROVIK quiz, in display order."},
      .get = {.description = "Get a single TROVIK quiz question by ID."},
      .create = {.description = CreateQuestionDescription(),
                 .fields = "Question fields. Example: {\"name\": \"Q1\", \"question_type\": "
                           "\"single_text_choice\", \"title\": {\"en\": \"T\"}, \"question\": "
                           "{\"en\": \"Capital of France?\"}, \"correct_text\": {\"en\": "
                           "\"Yes\"}, \"incorrect_text\": {\"en\": \"No\"}}"},
      .update = {.description = UpdateQuestionDescription(),
                 .fields = "Question fields to update"},
      .remove = {.description = DeleteWithLanguageDescription("quiz question", "question"),
                 .language = LanguageDescription()},
      .reorder = {.description = "Reorder the questions within a TROVIK quiz. Pass question IDs "
                                 "in the desired order; positions are 0-based (the first id "
                                 "becomes position 0).",
                  .ids = {"question_ids",
                          "Array of question IDs (strings or numbers) in the desired order"},
                  .base = 0},
      .appears_in = {.description = "Show every place a quiz question is referenced (screens "
                                    "embedding it, the parent quiz, and any badges it "
                                    "triggers)."},
  });
}

// Answers sit two levels down, so their tools take quiz_id and question_id, listed from the outer
// parent to the inner one.
void RegisterQuizAnswerTools(Server& server, const SessionPtr& session) {
  // The create text ties answer_text to text questions and answer_media_item_id to image
  // questions. An assistant therefore has to know the parent question's question_type before
  // adding answers. Reorder is 0-based here too.
  AddToolFamily(server, session, {
      .ops = api::QuizAnswerOps(),
      .names = {"quiz_answer", "quiz_answers"},
      .parents = {{"quiz_id", "The parent quiz ID"},
                  {"question_id", "The parent question ID"}},
      .item = {"id", "The answer ID"},
      .list = {.description = "List the answers for a TROVIK quiz question, in display order."},
      .get = {.description = "Get a single TROVIK quiz answer by ID."},
      .create = {.description =
                     "Create an answer on a TROVIK quiz question. Text questions require "
                     "answer_text (locale map); image questions require answer_media_item_id "
                     "(an image media item). Mark the right answer(s) with correct: true. "
                     "Example: {\"answer_text\": {\"en\": \"Paris\"}, \"correct\": true}.",
                 .fields = "Answer fields: correct (bool), answer_text (locale map) or "
                           "answer_media_item_id (int), position (int)"},
      .update = {.description = "Update a TROVIK quiz answer. answer_text is a locale map; "
                                "correct is a bool.",
                 .fields = "Answer fields to update"},
      .remove = {.description = DeleteWithLanguageDescription("quiz answer", "answer"),
                 .language = LanguageDescription()},
      .reorder = {.description = "Reorder the answers within a TROVIK quiz question. Pass answer "
                                 "IDs in the desired order; positions are 0-based (the first id "
                                 "becomes position 0).",
                  .ids = {"answer_ids",
                          "Array of answer IDs (strings or numbers) in the desired order"},
                  .base = 0},
      .appears_in = {.description = "Show every place a quiz answer is referenced (the parent "
                                    "quiz and the screens that surface its question / score)."},
  });
}

}  // namespace

// Registers the three families from parent to child; the calls share only the server and session
// passed in.
void RegisterQuizTools(Server& server, const SessionPtr& session) {
  RegisterQuizResourceTools(server, session);
  RegisterQuizQuestionTools(server, session);
  RegisterQuizAnswerTools(server, session);
}

}  // namespace trovik::mcp
