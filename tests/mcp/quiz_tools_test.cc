// The quiz, quiz question and quiz answer tools through the SDK client against the fake
// platform: their schemas and texts, the requests each tool sends and the rules of these
// families (the handler steps they share are tested in tool_family_test.cc).
#include "mcp/sdk_harness.h"
#include "mcp/tool_schemas.h"

namespace trovik::mcp::testing {

namespace {

using trovik::testing::Reply;

// Collection path for quizzes. The question and answer paths below are fixed to the ids the cases
// pass (quiz 5, and quiz 7 with question 12). Expected requests are compared against these
// strings.
constexpr const char* kQuizzes = "/api/public/quizzes";
constexpr const char* kQuestions = "/api/public/quizzes/5/questions";
// Answers sit under quiz 7 and question 12, even though question 12 is seeded under quiz 5. The
// answer cases reach this path only through the quiz_id and question_id they pass.
constexpr const char* kAnswers = "/api/public/quizzes/7/questions/12/answers";

// Builds on McpToolsTest with one quiz, three questions and one answer. The cases in each test run
// in order against the same fake, so later cases see what earlier ones wrote.
class QuizToolsTest : public McpToolsTest {
 protected:
  // The base SetUp runs before any seeding, so the rows below are added after whatever the base
  // prepares.
  void SetUp() override {
    McpToolsTest::SetUp();
    // The title holds two locales so that a later language delete can be seen removing only "fr".
    // No position is given, yet reads return position 1, as kQuiz5 shows.
    fake_.Seed(kQuizzes, json::Parse(R"({"id":5,"name":"Capitals","title":{"en":"Capitals","fr":"Capitales"}})"));
    // Seeded at positions 0, 1 and 2 in id order 12, 7, 9. With per_page 2 the list returns the
    // first two and reports pages 2. The reorder test checks that this order changes.
    fake_.Seed(kQuestions, json::Parse(R"({"id":12,"name":"Q1","position":0})"));
    fake_.Seed(kQuestions, json::Parse(R"({"id":7,"name":"Q2","position":1})"));
    fake_.Seed(kQuestions, json::Parse(R"({"id":9,"name":"Q3","position":2})"));
    // Keys are given here in an arbitrary order, but replies print item keys sorted, as kAnswer40
    // shows.
    fake_.Seed(kAnswers, json::Parse(R"({"id":40,"correct":true,"answer_text":{"en":"Paris","fr":"Paris"},"position":0})"));
  }
};

TEST_F(QuizToolsTest, ToolsAndTheirTexts) {
  // Maps each listed tool to its definition, so the checks below can look up schemas and
  // descriptions by name.
  const auto tools = ToolsByName(Client());
  // Each parameter is written as name:type, and a trailing * marks a required one. The starred
  // names are exactly the ones whose absence produces "is required" in the case tests.
  ExpectToolShapes(tools, {
      {"list_quizzes", {"page:number", "per_page:number"}},
      {"get_quiz", {"id:string*"}},
      {"create_quiz", {"fields:object*"}},
      {"update_quiz", {"id:string*", "fields:object*"}},
      {"delete_quiz", {"id:string*", "language:string"}},
      {"get_quiz_appears_in", {"id:string*"}},
      {"list_quiz_questions", {"quiz_id:string*", "page:number", "per_page:number"}},
      {"get_quiz_question", {"quiz_id:string*", "id:string*"}},
      {"create_quiz_question", {"quiz_id:string*", "fields:object*"}},
      {"update_quiz_question", {"quiz_id:string*", "id:string*", "fields:object*"}},
      {"delete_quiz_question", {"quiz_id:string*", "id:string*", "language:string"}},
      {"reorder_quiz_questions", {"quiz_id:string*", "question_ids:array*"}},
      {"get_quiz_question_appears_in", {"quiz_id:string*", "id:string*"}},
      {"list_quiz_answers", {"quiz_id:string*", "question_id:string*", "page:number", "per_page:number"}},
      {"get_quiz_answer", {"quiz_id:string*", "question_id:string*", "id:string*"}},
      {"create_quiz_answer", {"quiz_id:string*", "question_id:string*", "fields:object*"}},
      {"update_quiz_answer", {"quiz_id:string*", "question_id:string*", "id:string*", "fields:object*"}},
      {"delete_quiz_answer", {"quiz_id:string*", "question_id:string*", "id:string*", "language:string"}},
      {"reorder_quiz_answers", {"quiz_id:string*", "question_id:string*", "answer_ids:array*"}},
      {"get_quiz_answer_appears_in", {"quiz_id:string*", "question_id:string*", "id:string*"}},
  });

  // Compared whole, so any change to this description's wording fails here and must be copied into
  // the expectation.
  EXPECT_EQ(Description(tools, "create_quiz"),
            "Create a new TROVIK quiz. Required fields: name and primary_language (e.g. \"en\"). "
            "The server also requires title and short_title on the primary language; pass them "
            "as locale maps, e.g. {\"name\": \"Capitals\", \"primary_language\": \"en\", "
            "\"title\": {\"en\": \"Capitals\"}, \"short_title\": {\"en\": \"Caps\"}}.");
  EXPECT_EQ(Description(tools, "delete_quiz_answer"),
            "Delete a TROVIK quiz answer. Pass `language` to drop only that locale's translations "
            "instead of the whole answer.");
  // The quiz delete's language text adds that the quiz itself stays. The question delete's text
  // below stops after "drops only that translation".
  EXPECT_EQ(ParamDescription(tools, "delete_quiz", "language"),
            "Optional locale (e.g. 'fr') \u2014 drops only that translation; the quiz itself "
            "stays.");
  EXPECT_EQ(ParamDescription(tools, "delete_quiz_question", "language"),
            "Optional locale (e.g. 'fr') \u2014 drops only that translation.");
  // The wording matches the cases that mix ids such as "1", 3 and 2.7 in one reorder list.
  EXPECT_EQ(ParamDescription(tools, "reorder_quiz_answers", "answer_ids"),
            "Array of answer IDs (strings or numbers) in the desired order");

  // The question guides join the question types as they stand.
  const std::string types =
      "(one of single_text_choice, single_image_choice, multi_text_choice, multi_image_choice, "
      "free_text)";
  // ExpectInOrder only requires each fragment to appear after the previous one, so other text may
  // sit between them. "correct answer" and "wrong answer" each appear twice because the image
  // fields and the audio fields each carry one.
  ExpectInOrder(Description(tools, "create_quiz_question"),
                {"Create a question on a TROVIK quiz.", "name", "question_type " + types,
                 "title", "question", "correct_text", "incorrect_text", "primary language",
                 "locale maps", "position (integer)", "max_attempts (integer >= 1",
                 "leave the key out rather than sending 0", "correct_image_media_item_id",
                 "correct answer", "incorrect_image_media_item_id", "wrong answer",
                 "correct_audio_media_item_id", "correct answer", "incorrect_audio_media_item_id",
                 "wrong answer"});
  // Unlike the create guide, the update guide names question_type after max_attempts and ends with
  // the note that null clears a field.
  ExpectInOrder(Description(tools, "update_quiz_question"),
                {"Update a TROVIK quiz question.", "title", "question", "correct_text",
                 "incorrect_text", "locale maps", "{\"question\": {\"en\": \"\u2026\"}}",
                 "position (integer)", "max_attempts (integer >= 1",
                 "leave the key out rather than sending 0", "question_type " + types,
                 "correct_image_media_item_id", "incorrect_image_media_item_id",
                 "correct_audio_media_item_id", "incorrect_audio_media_item_id", "null clears"});
}

// The seeded quiz as it reads back: keys sorted, plus the position 1 that the seed did not carry.
constexpr const char* kQuiz5 =
    R"({"id":5,"name":"Capitals","position":1,"title":{"en":"Capitals","fr":"Capitales"}})";

// The cases share state. The update to primary_language "fr" shows in the following get, and after
// the "fr" language delete that get's title keeps only "en".
TEST_F(QuizToolsTest, Quizzes) {
  // First case: one quiz gives page 1 of 1 at the API's default size of 25. Second case: page "2"
  // is sent but per_page -5 is dropped, and page 2 of a single item is empty. A numeric id fails
  // as missing, because ids must be strings. The delete with language 7 removes quiz 5 entirely,
  // so the next delete with language "" gets 404. API failures are prefixed with the verb phrase,
  // such as "creating quiz:".
  RunCases({
      {.tool = "list_quizzes", .args = "",
       .requests = {{"GET", kQuizzes}},
       .text = std::string(R"({"meta":{"page":1,"pages":1,"per_page":25,"count":1},"quizzes":[)") +
               kQuiz5 + "]}"},
      // Paging read leniently: a text counts, zero and negatives are left out.
      {.tool = "list_quizzes", .args = R"({"page":"2","per_page":-5})",
       .requests = {{"GET", Path(kQuizzes, "?page=2")}},
       .text = R"({"meta":{"page":2,"pages":1,"per_page":25,"count":1},"quizzes":[]})"},
      {.tool = "get_quiz", .args = R"({"id":42})", .text = "id is required", .is_error = true},
      {.tool = "get_quiz", .args = R"({"id":"5"})",
       .requests = {{"GET", Path(kQuizzes, "/5")}}, .text = kQuiz5},
      {.tool = "create_quiz", .args = R"({"fields":{"name":"Rivers","primary_language":"en"}})",
       .requests = {{"POST", kQuizzes, R"({"name":"Rivers","primary_language":"en"})"}},
       .text = R"({"id":1,"name":"Rivers","position":2,"primary_language":"en"})"},
      // An empty object is a body; what it lacks is the server's to say.
      {.tool = "create_quiz", .args = R"({"fields":{}})",
       .routes = {{"POST", kQuizzes, ErrorReply(422, "name can't be blank")}},
       .requests = {{"POST", kQuizzes, "{}"}},
       .text = "creating quiz: API error 422: name can't be blank", .is_error = true},
      {.tool = "update_quiz", .args = "{}", .text = "id is required", .is_error = true},
      {.tool = "update_quiz", .args = R"({"id":"5","fields":[1]})", .text = kFieldsError,
       .is_error = true},
      {.tool = "update_quiz", .args = R"({"id":"5","fields":{"primary_language":"fr"}})",
       .requests = {{"PATCH", Path(kQuizzes, "/5"), R"({"primary_language":"fr"})"}},
       .text = R"({"id":5,"name":"Capitals","position":1,"primary_language":"fr","title":{"en":"Capitals","fr":"Capitales"}})"},
      {.tool = "delete_quiz", .args = R"({"id":"5","language":"fr"})",
       .requests = {{"DELETE", Path(kQuizzes, "/5?language=fr")}}, .text = kOK},
      {.tool = "get_quiz", .args = R"({"id":"5"})",
       .requests = {{"GET", Path(kQuizzes, "/5")}},
       .text = R"({"id":5,"name":"Capitals","position":1,"primary_language":"fr","title":{"en":"Capitals"}})"},
      // A language that is no text, or empty, deletes the whole quiz.
      {.tool = "delete_quiz", .args = R"({"id":"5","language":7})",
       .requests = {{"DELETE", Path(kQuizzes, "/5")}}, .text = kOK},
      {.tool = "delete_quiz", .args = R"({"id":"5","language":""})",
       .requests = {{"DELETE", Path(kQuizzes, "/5")}},
       .text = "deleting quiz: API error 404: Not found", .is_error = true},
      {.tool = "get_quiz_appears_in", .args = R"({"id":"1"})",
       .routes = {{"GET", Path(kQuizzes, "/1/appears_in"),
                   Reply::JSON(200, json::Parse(R"({"screens":[{"id":3,"name":"Finale"}]})"))}},
       .requests = {{"GET", Path(kQuizzes, "/1/appears_in")}},
       .text = R"({"screens":[{"id":3,"name":"Finale"}]})"},
      {.tool = "get_quiz_appears_in", .args = R"({"id":"5"})",
       .requests = {{"GET", Path(kQuizzes, "/5/appears_in")}},
       .text = "getting quiz appears_in: API error 404: Not found", .is_error = true},
  });
}

// Three seeded questions with per_page 2 give pages 2 and count 3, and only Q1 and Q2 come back.
TEST_F(QuizToolsTest, Questions) {
  // quiz_id is checked before id, so {} reports quiz_id. A numeric id counts as missing.
  // max_attempts 0 and 0.5 are refused before any request is sent, while the text "0" is passed
  // on. The request body's keys come out sorted. The 201 position 4 follows the three seeded
  // questions. The appears_in reply is echoed with its keys sorted, so badges comes before quiz.
  RunCases({
      {.tool = "list_quiz_questions", .args = R"({"quiz_id":"5","per_page":2})",
       .requests = {{"GET", Path(kQuestions, "?per_page=2")}},
       .text = R"({"meta":{"page":1,"pages":2,"per_page":2,"count":3},"questions":[{"id":12,"name":"Q1","position":0},{"id":7,"name":"Q2","position":1}]})"},
      {.tool = "get_quiz_question", .args = "{}", .text = "quiz_id is required", .is_error = true},
      {.tool = "get_quiz_question", .args = R"({"quiz_id":"3","id":9})", .text = "id is required",
       .is_error = true},
      {.tool = "get_quiz_question", .args = R"({"quiz_id":"5","id":"7"})",
       .requests = {{"GET", Path(kQuestions, "/7")}},
       .text = R"({"id":7,"name":"Q2","position":1})"},
      {.tool = "create_quiz_question", .args = R"({"quiz_id":"5"})", .text = kFieldsError,
       .is_error = true},
      // max_attempts has no unlimited value: 0 is refused before anything is sent, while a
      // text is the server's to judge.
      {.tool = "create_quiz_question", .args = R"({"quiz_id":"5","fields":{"max_attempts":0}})",
       .text = "creating quiz question: max_attempts must be >= 1 (number of attempts allowed; "
               "there is no unlimited sentinel); got 0",
       .is_error = true},
      {.tool = "create_quiz_question",
       .args = R"({"quiz_id":"5","fields":{"name":"Q4","question_type":"free_text","max_attempts":"0"}})",
       .requests = {{"POST", kQuestions, R"({"max_attempts":"0","name":"Q4","question_type":"free_text"})"}},
       .text = R"({"id":1,"max_attempts":"0","name":"Q4","position":4,"question_type":"free_text"})"},
      {.tool = "update_quiz_question",
       .args = R"({"quiz_id":"5","id":"12","fields":{"max_attempts":0.5}})",
       .text = "updating quiz question: max_attempts must be >= 1 (number of attempts allowed; "
               "there is no unlimited sentinel); got 0.5",
       .is_error = true},
      // null clears a media reference and is sent as such.
      {.tool = "update_quiz_question",
       .args = R"({"quiz_id":"5","id":"12","fields":{"correct_image_media_item_id":null}})",
       .requests = {{"PATCH", Path(kQuestions, "/12"), R"({"correct_image_media_item_id":null})"}},
       .text = R"({"correct_image_media_item_id":null,"id":12,"name":"Q1","position":0})"},
      {.tool = "delete_quiz_question", .args = R"({"quiz_id":"5","id":"9","language":"de"})",
       .requests = {{"DELETE", Path(kQuestions, "/9?language=de")}}, .text = kOK},
      {.tool = "get_quiz_question_appears_in", .args = R"({"quiz_id":"5","id":"12"})",
       .routes = {{"GET", Path(kQuestions, "/12/appears_in"),
                   Reply::JSON(200, json::Parse(R"({"quiz":{"id":5},"badges":[{"id":2}]})"))}},
       .requests = {{"GET", Path(kQuestions, "/12/appears_in")}},
       .text = R"({"badges":[{"id":2}],"quiz":{"id":5}})"},
      {.tool = "get_quiz_question_appears_in", .args = R"({"quiz_id":"5","id":"99"})",
       .requests = {{"GET", Path(kQuestions, "/99/appears_in")}},
       .text = "getting quiz question appears_in: API error 404: Not found", .is_error = true},
  });
}

// Quiz question positions are numbered from 0. Section and sub-item reorders in the screen tests
// start at 1.
TEST_F(QuizToolsTest, ReorderQuestionsFromPositionZero) {
  const std::string reorder = Path(kQuestions, "/update_positions");
  // The first case sends ids "9", 7 and 12.9 as 9, 7 and 12: strings are parsed and the fraction
  // is dropped. The shape errors (missing quiz_id, empty array, non-array, bool entry) carry no
  // prefix. The id errors carry the "reordering quiz questions:" prefix, and duplicates are judged
  // after parsing.
  RunCases({
      {.tool = "reorder_quiz_questions", .args = R"({"quiz_id":"5","question_ids":["9",7,12.9]})",
       .requests = {{"POST", reorder,
                     R"({"positions":[{"id":9,"position":0},{"id":7,"position":1},{"id":12,"position":2}]})"}},
       .text = kOK},
      {.tool = "reorder_quiz_questions", .args = R"({"question_ids":[1]})",
       .text = "quiz_id is required", .is_error = true},
      {.tool = "reorder_quiz_questions", .args = R"({"quiz_id":"5","question_ids":[]})",
       .text = "question_ids is required and must be a non-empty array", .is_error = true},
      {.tool = "reorder_quiz_questions", .args = R"({"quiz_id":"5","question_ids":"1,2"})",
       .text = "question_ids is required and must be a non-empty array", .is_error = true},
      {.tool = "reorder_quiz_questions", .args = R"({"quiz_id":"5","question_ids":[true]})",
       .text = "question_ids entries must be strings or numbers, got bool", .is_error = true},
      {.tool = "reorder_quiz_questions", .args = R"({"quiz_id":"5","question_ids":["a"]})",
       .text = R"(reordering quiz questions: invalid question id "a": must be an integer)",
       .is_error = true},
      {.tool = "reorder_quiz_questions", .args = R"({"quiz_id":"5","question_ids":["5","5"]})",
       .text = "reordering quiz questions: duplicate question id \"5\" in reorder list: each id "
               "may appear only once",
       .is_error = true},
  });
  // Only the first case succeeded, so the fake's order is now 9, 7, 12. The first and last entries
  // confirm the reorder took effect.
  const std::vector<json::Value> questions = fake_.Items(kQuestions);
  ASSERT_EQ(questions.size(), 3u);
  EXPECT_EQ(questions[0]["id"], 9);
  EXPECT_EQ(questions[2]["id"], 12);
}

// The seeded answer as read back, with its keys sorted.
constexpr const char* kAnswer40 =
    R"({"answer_text":{"en":"Paris","fr":"Paris"},"correct":true,"id":40,"position":0})";

// The empty create gets position 2 because one answer already exists. The final delete with
// language "" targets id 1, the answer created earlier in this run, so it succeeds with no query
// instead of returning 404.
TEST_F(QuizToolsTest, Answers) {
  // per_page 5000 is sent and echoed in meta unchanged. A numeric question_id counts as missing.
  // fields null gives kFieldsError like any non-object. Only the "fr" delete carries a language
  // query.
  RunCases({
      // The handler sets no maximum on per_page.
      {.tool = "list_quiz_answers", .args = R"({"quiz_id":"7","question_id":"12","per_page":5000})",
       .requests = {{"GET", Path(kAnswers, "?per_page=5000")}},
       .text = std::string(R"({"answers":[)") + kAnswer40 +
               R"(],"meta":{"page":1,"pages":1,"per_page":5000,"count":1}})"},
      {.tool = "list_quiz_answers", .args = "{}", .text = "quiz_id is required", .is_error = true},
      {.tool = "list_quiz_answers", .args = R"({"quiz_id":"7","question_id":12})",
       .text = "question_id is required", .is_error = true},
      {.tool = "get_quiz_answer", .args = R"({"quiz_id":"7","question_id":"12","id":"40"})",
       .requests = {{"GET", Path(kAnswers, "/40")}}, .text = kAnswer40},
      {.tool = "get_quiz_answer", .args = R"({"quiz_id":"7","question_id":"12"})",
       .text = "id is required", .is_error = true},
      {.tool = "create_quiz_answer", .args = R"({"quiz_id":"7","question_id":"12","fields":{}})",
       .requests = {{"POST", kAnswers, "{}"}}, .text = R"({"id":1,"position":2})"},
      {.tool = "update_quiz_answer", .args = R"({"quiz_id":"7","question_id":"12"})",
       .text = "id is required", .is_error = true},
      {.tool = "update_quiz_answer", .args = R"({"quiz_id":"7","question_id":"12","id":"40","fields":null})",
       .text = kFieldsError, .is_error = true},
      {.tool = "update_quiz_answer",
       .args = R"({"quiz_id":"7","question_id":"12","id":"40","fields":{"correct":false}})",
       .requests = {{"PATCH", Path(kAnswers, "/40"), R"({"correct":false})"}},
       .text = R"({"answer_text":{"en":"Paris","fr":"Paris"},"correct":false,"id":40,"position":0})"},
      {.tool = "delete_quiz_answer",
       .args = R"({"quiz_id":"7","question_id":"12","id":"40","language":"fr"})",
       .requests = {{"DELETE", Path(kAnswers, "/40?language=fr")}}, .text = kOK},
      {.tool = "delete_quiz_answer",
       .args = R"({"quiz_id":"7","question_id":"12","id":"1","language":""})",
       .requests = {{"DELETE", Path(kAnswers, "/1")}}, .text = kOK},
      {.tool = "get_quiz_answer_appears_in", .args = R"({"quiz_id":"7","question_id":"12","id":"40"})",
       .routes = {{"GET", Path(kAnswers, "/40/appears_in"),
                   Reply::JSON(200, json::Parse(R"({"quiz":{"id":7},"screens":[]})"))}},
       .requests = {{"GET", Path(kAnswers, "/40/appears_in")}},
       .text = R"({"quiz":{"id":7},"screens":[]})"},
      {.tool = "get_quiz_answer_appears_in", .args = R"({"quiz_id":"7","question_id":"12","id":"2"})",
       .requests = {{"GET", Path(kAnswers, "/2/appears_in")}},
       .text = "getting quiz answer appears_in: API error 404: Not found", .is_error = true},
  });
}

// Answer positions are also numbered from 0, so [3,"1",2.7] becomes 3, 1 and 2 at positions 0, 1
// and 2.
TEST_F(QuizToolsTest, ReorderAnswersFromPositionZero) {
  const std::string reorder = Path(kAnswers, "/update_positions");
  // A null entry reports its kind as "<nil>". Duplicate checking treats "1" and "1" as the same
  // id. The last case shows that a valid list is still sent when the API answers 500, and the
  // failure comes back with the "reordering quiz answers:" prefix.
  RunCases({
      {.tool = "reorder_quiz_answers", .args = R"({"quiz_id":"7","question_id":"12","answer_ids":[3,"1",2.7]})",
       .requests = {{"POST", reorder,
                     R"({"positions":[{"id":3,"position":0},{"id":1,"position":1},{"id":2,"position":2}]})"}},
       .text = kOK},
      {.tool = "reorder_quiz_answers", .args = R"({"quiz_id":"7","question_id":"12","answer_ids":[1,null]})",
       .text = "answer_ids entries must be strings or numbers, got <nil>", .is_error = true},
      {.tool = "reorder_quiz_answers", .args = R"({"quiz_id":"7","question_id":"12","answer_ids":["1","1"]})",
       .text = "reordering quiz answers: duplicate answer id \"1\" in reorder list: each id may "
               "appear only once",
       .is_error = true},
      {.tool = "reorder_quiz_answers", .args = R"({"quiz_id":"7","question_id":"12","answer_ids":["4"]})",
       .routes = {{"POST", reorder, ErrorReply(500, "down")}},
       .requests = {{"POST", reorder, R"({"positions":[{"id":4,"position":0}]})"}},
       .text = "reordering quiz answers: API error 500: down", .is_error = true},
  });
}

}  // namespace
}  // namespace trovik::mcp::testing
