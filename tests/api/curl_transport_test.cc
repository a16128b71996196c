// The libcurl transport stopped by a cancellation of the thread's work (CancelScope, what the
// MCP server installs for a call) while the other side never moves on, in each phase of an
// exchange; and a host name lookup that is never answered, which neither a cancellation nor
// the time limit may have to wait out.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "api/http.h"
#include "base/error.h"
#include "support/held_server.h"
#include "support/run_trovik.h"

namespace trovik::api {
namespace {

using trovik::testing::HeldConnect;
using trovik::testing::StalledServer;
using trovik::testing::TempDir;
using Clock = std::chrono::steady_clock;

// How a Send ended.
struct SendOutcome {
  std::string text;         // the error's text; "answered" when Send returned
  bool cancelled = false;   // the error is a CancelledError
  Clock::duration after_cancel{};  // from the cancellation to the end of Send
};

TEST(CurlTransportTest, ARequestCancelledInAnyPhaseStopsThere) {
  TempDir dir;
  const std::string path = dir.WriteFile("big.bin", "");
  std::filesystem::resize_file(path, uintmax_t{64} << 20);  // more than the socket buffers take
  auto body = std::make_shared<StreamBody>();
  body->parts.push_back({.kind = BodyPart::Kind::kFile,
                         .file = ReadableFile::OpenRegular(path),
                         .file_size = int64_t{64} << 20});

  HeldConnect never_accepts;
  StalledServer never_answers;
  StalledServer storage({.body_bytes = 64 * 1024});
  struct Phase {
    std::string name;
    Request request;
    std::function<bool()> stuck;  // true once the request is held in the phase
  };
  const Phase phases[] = {
      {"connecting", {.url = never_accepts.url() + "/"},
       [&] { return never_accepts.AwaitConnecting(); }},
      {"awaiting the reply", {.url = never_answers.url() + "/"},
       [&] { return never_answers.AwaitHeld(1); }},
      {"sending the body", {.method = "POST", .url = storage.url() + "/upload", .stream = body},
       [&] { return storage.AwaitHeld(1); }},
  };
  for (const Phase& phase : phases) {
    SCOPED_TRACE(phase.name);
    std::atomic<bool> cancel{false};
    Request request = phase.request;
    request.timeout = std::chrono::seconds(10);  // a bound for a cancellation not seen
    std::atomic<Clock::rep> cancelled_at{0};
    SendOutcome outcome;
    std::thread sender([&] {
      const CancelScope scope([&cancel] { return cancel.load(); });
      try {
        DefaultTransport()->Send(request);
        outcome.text = "answered";
      } catch (const Error& e) {
        outcome.text = e.message();
        outcome.cancelled = e.As<CancelledError>() != nullptr;
      }
      outcome.after_cancel = Clock::now() - Clock::time_point(Clock::duration(cancelled_at));
    });
    EXPECT_TRUE(phase.stuck());
    cancelled_at = Clock::now().time_since_epoch().count();
    cancel = true;
    sender.join();
    EXPECT_EQ(outcome.text, "request cancelled");
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_LT(outcome.after_cancel, std::chrono::seconds(3));
  }
  // The request held in its connection set-up never arrived.
  EXPECT_EQ(never_accepts.Admit(), "");
}

// A lookup the name server never answers (tests/support/stalled_lookup_main.cc: a resolver of
// its own, in namespaces of its own, that waits 30 s) is left behind once the request is
// cancelled or out of time, instead of holding the thread until the resolver gives up.
TEST(CurlTransportTest, AHostLookupNeverAnsweredIsNotWaitedFor) {
  struct Case {
    std::vector<std::string> args;
    std::string ends;  // how the request ends, up to any measured figure in libcurl's text
  };
  const Case cases[] = {
      {{"cancel"}, "request cancelled"},
      {{"timeout", "1000"}, "Resolving timed out after "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const trovik::testing::RunResult r = trovik::testing::RunTrovik(
        {.args = c.args, .binary = TROVIK_BUILD_DIR "/tests/stalled_lookup", .timeout_seconds = 30});
    if (r.status == 77) GTEST_SKIP() << r.out;
    ASSERT_EQ(r.status, 0) << "the request was held by its lookup\n" << r.out << r.err;
    const size_t first = r.out.find('\n');
    const size_t second = r.out.find('\n', first + 1);
    ASSERT_NE(second, std::string::npos) << r.out << r.err;
    EXPECT_TRUE(r.out.substr(0, first).starts_with(c.ends)) << r.out;
    EXPECT_EQ(r.out.substr(first + 1, second - first), "yes\n") << r.out;
    // Well under the resolver's 30 s wait.
    EXPECT_LT(std::stoll(r.out.substr(second + 1)), 10000) << r.out;
  }
}

}  // namespace
}  // namespace trovik::api
