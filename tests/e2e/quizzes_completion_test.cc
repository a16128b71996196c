// Completion of the quizzes commands as a shell asks for it (`trovik __complete ...`): every
// positional ID offers the cached quizzes, whatever its place; the question type offers its
// five values. Nothing touches the network.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/groups/completion_cmd.h"
#include "completion/cache.h"
#include "config/env.h"
#include "support/fake_platform.h"
#include "support/run_trovik.h"

namespace trovik::testing {
namespace {
namespace quizzes_completion_cases {

// Checks shell completion for the quizzes commands through the __complete command, with the quiz
// list served from a prewritten cache and not from the network. The constructor writes a cache
// file holding quizzes 5 and 6 at the path that completion::CachePath gives for the fake's URL and
// the key secret-key under the temp cache directory. Complete then runs trovik with that same key,
// URL and XDG_CACHE_HOME, so the run finds that file. Each output line is a value, a tab and a
// description, and the list ends with the line :4. The tests also assert that the fake platform
// received no request.
class QuizzesCompletion : public ::testing::Test {
 protected:
  QuizzesCompletion() {
    const std::string key = cli::AccountCacheKey(fake_.api_url(), "secret-key");
    const std::string path = completion::CachePath(
        key, "quizzes", config::FixedEnv({{"XDG_CACHE_HOME", dir_.path() + "/cache"}}));
    // CachePath returns a path under dir_, while WriteFile takes one relative to dir_, so the
    // directory prefix and the slash after it are cut off.
    dir_.WriteFile(path.substr(dir_.path().size() + 1),
                   completion::EncodeCacheFile({{"5", "Capitals"}, {"6", "Rivers"}},
                                               completion::Clock::now()));
    // Gives each run a work directory to use as its cwd.
    dir_.WriteFile("work/.keep", "");
  }

  RunResult Complete(std::vector<std::string> words) {
    words.insert(words.begin(), "__complete");
    return RunTrovik({.args = std::move(words),
                      .env = {{"HOME", dir_.path() + "/home"},
                              {"XDG_CACHE_HOME", dir_.path() + "/cache"},
                              {"TROVIK_API_KEY", "secret-key"},
                              {"TROVIK_API_URL", fake_.api_url()}},
                      .cwd = dir_.path() + "/work"});
  }

  FakePlatform fake_;
  TempDir dir_;
};

TEST_F(QuizzesCompletion, PositionalIDsOfferCachedQuizzes) {
  const std::vector<std::vector<std::string>> lines = {
      {"quizzes", "get"},
      {"quizzes", "update"},
      {"quizzes", "delete"},
      {"quizzes", "appears-in"},
      {"quizzes", "questions", "list"},
      {"quizzes", "questions", "get", "42"},
      {"quizzes", "questions", "add"},
      {"quizzes", "questions", "update", "42"},
      {"quizzes", "questions", "remove"},
      {"quizzes", "questions", "reorder", "42", "7", "8"},
      {"quizzes", "questions", "appears-in", "42"},
      {"quizzes", "questions", "answers", "list", "42"},
      {"quizzes", "questions", "answers", "get", "42", "7"},
      {"quizzes", "questions", "answers", "add"},
      {"quizzes", "questions", "answers", "update", "42", "7"},
      {"quizzes", "questions", "answers", "remove", "42"},
      {"quizzes", "questions", "answers", "reorder", "42", "7", "13"},
      {"quizzes", "questions", "answers", "appears-in", "42", "7"},
  };
  for (std::vector<std::string> words : lines) {
    std::string shown;
    for (const std::string& w : words) shown += w + " ";
    SCOPED_TRACE(shown);
    // The empty last word is the one being completed, so the cursor sits where the next positional
    // ID would go.
    words.push_back("");
    const RunResult r = Complete(words);
    EXPECT_EQ(r.status, 0) << r.err;
    // The shell is offered the required flags not yet given too.
    const std::string required =
        words[1] == "questions" && words[2] == "add"
            ? "--name\tQuestion name (internal label, not shown to end users)\n"
              "--question-type\tQuestion type (one of: single_text_choice, single_image_choice, "
              "multi_text_choice, multi_image_choice, free_text)\n"
            : "";
    // Only questions add has required flags left to offer, --name and --question-type, ahead of
    // the IDs. Every other line expects just the two cached quizzes, whichever positional slot is
    // being completed.
    EXPECT_EQ(r.out, required + "5\tCapitals\n6\tRivers\n:4\n");
  }
  EXPECT_TRUE(fake_.Requests().empty());
}

TEST_F(QuizzesCompletion, ListAndCreateOfferNoIDs) {
  for (const char* command : {"list", "create"}) {
    SCOPED_TRACE(command);
    const RunResult r = Complete({"quizzes", command, ""});
    EXPECT_EQ(r.status, 0) << r.err;
    // Any output passes here as long as no cached quiz name appears in it.
    EXPECT_EQ(r.out.find("Capitals"), std::string::npos) << r.out;
  }
}

TEST_F(QuizzesCompletion, QuestionTypeOffersItsValues) {
  for (const char* command : {"add", "update"}) {
    SCOPED_TRACE(command);
    // The value after --question-type completes from the fixed list of five, with no cached IDs
    // mixed in, even though a quiz ID is already on the line.
    const RunResult r = Complete({"quizzes", "questions", command, "42", "--question-type", ""});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "single_text_choice\nsingle_image_choice\nmulti_text_choice\nmulti_image_choice\n"
              "free_text\n:4\n");
  }
  EXPECT_TRUE(fake_.Requests().empty());
}

}  // namespace quizzes_completion_cases
}  // namespace
}  // namespace trovik::testing
