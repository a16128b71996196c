// Runs ended by a signal while they write a file: trovik_seams holds every write after its
// temporary file is written and before the rename (TROVIK_TEST_HOLD_COMMIT), the test signals
// the run once it sees that file, and then no temporary file is left, the target is as it was
// (absent, or its old bytes) and the run ended by the signal. A signal the run started with
// ignored (a background job of a shell script) stays ignored: sent first, it changes nothing.
// `update` has its own table of interruptions in update_test.cc.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/groups/completion_cmd.h"
#include "completion/cache.h"
#include "config/env.h"
#include "support/fake_platform.h"
#include "support/interruption.h"
#include "support/run_trovik.h"

namespace trovik::testing {
namespace {

enum class Command {
  kConfigInit,         // trovik.yaml, with the API key, in the working directory
  kCompletionRefresh,  // the completion caches below XDG_CACHE_HOME
};

struct InterruptedWrite {
  const char* name;
  Command command;
  int signo;        // ends the run
  int ignored = 0;  // started ignored and sent first; 0: none
};

// A failure names the case rather than printing its bytes.
void PrintTo(const InterruptedWrite& c, std::ostream* os) { *os << c.name; }

class InterruptedWrites : public ::testing::TestWithParam<InterruptedWrite> {};

TEST_P(InterruptedWrites, LeaveNoTemporaryFile) {
  const InterruptedWrite& c = GetParam();
  FakePlatform api;
  TempDir dir;
  const std::string work = dir.path() + "/work";
  const std::string cache = dir.path() + "/cache";
  std::map<std::string, std::string> env = {{"HOME", dir.path() + "/home"},
                                            {"PATH", "/usr/bin:/bin"},
                                            {"XDG_CACHE_HOME", cache},
                                            {"TROVIK_TEST_REGIONS", ""},
                                            {"TROVIK_TEST_HOLD_COMMIT", "1"}};
  std::vector<std::string> args;
  // The files the run would replace, with what they hold before it (nullopt: absent).
  std::map<std::string, std::optional<std::string>> targets;
  if (c.command == Command::kConfigInit) {
    dir.WriteFile("work/.gitignore", "node_modules\n");
    args = {"config", "init", "--api-key", "k123", "--region", "us"};
    targets[work + "/trovik.yaml"] = std::nullopt;
  } else {
    const std::string yaml = "api_key: secret-key\napi_url: " + api.api_url() + "\n";
    targets[dir.WriteFile("work/trovik.yaml", yaml)] = yaml;
    api.Seed("/api/public/collections", {{"id", 1}, {"name", "New"}});
    const std::string key = cli::AccountCacheKey(api.api_url(), "secret-key");
    const config::Env cache_env = config::FixedEnv({{"XDG_CACHE_HOME", cache}});
    for (const char* resource :
         {"collections", "screens", "media", "projects", "quizzes", "badge_groups"}) {
      const std::string path = completion::CachePath(key, resource, cache_env);
      const std::string old = completion::EncodeCacheFile(
          {{"7", std::string("old ") + resource}}, completion::Clock::now());
      targets[dir.WriteFile(path.substr(dir.path().size() + 1), old)] = old;
    }
    args = {"completion", "refresh"};
  }

  const InheritedAction default_action(c.signo);
  std::optional<InheritedAction> ignored;
  if (c.ignored != 0) ignored.emplace(c.ignored, SIG_IGN);
  bool signalled = false;
  const RunResult r = RunTrovik({.args = args,
                                 .env = env,
                                 .cwd = work,
                                 .binary = kSeams,
                                 .timeout_seconds = 60,
                                 .while_running = [&](pid_t pid) {
                                   if (TempFilesBelow(dir.path()).empty()) return false;
                                   // Pending together, the lower number would come first.
                                   if (c.ignored != 0) kill(pid, c.ignored);
                                   signalled = kill(pid, c.signo) == 0;
                                   return true;
                                 }});
  EXPECT_TRUE(signalled);
  EXPECT_EQ(r.status, 128 + c.signo) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(TempFilesBelow(dir.path()), std::vector<std::string>{});
  for (const auto& [path, content] : targets) {
    if (!content) {
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path))) << path;
    } else {
      EXPECT_EQ(ReadFileBytes(path), *content) << path;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InterruptedWrites,
    ::testing::Values(
        InterruptedWrite{"ConfigInitInterrupted", Command::kConfigInit, SIGINT},
        InterruptedWrite{"ConfigInitTerminated", Command::kConfigInit, SIGTERM},
        InterruptedWrite{"ConfigInitHungUp", Command::kConfigInit, SIGHUP},
        InterruptedWrite{"CompletionRefreshInterrupted", Command::kCompletionRefresh, SIGINT},
        InterruptedWrite{"CompletionRefreshTerminated", Command::kCompletionRefresh, SIGTERM},
        InterruptedWrite{"CompletionRefreshHungUp", Command::kCompletionRefresh, SIGHUP},
        InterruptedWrite{"CompletionRefreshIgnoringInterrupts", Command::kCompletionRefresh,
                         SIGTERM, SIGINT}),
    [](const ::testing::TestParamInfo<InterruptedWrite>& info) { return info.param.name; });

}  // namespace
}  // namespace trovik::testing
