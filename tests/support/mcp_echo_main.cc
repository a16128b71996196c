// mcp_echo: an MCP server on standard input and output with a few demonstration tools, used to
// test the server layer as a real process (raw pipes and the official SDK client).
//
// Tools:
//   echo {text}                  answers the text
//   slow {ms, gather?, patience_ms?, stubborn?}
//                                sleeps ms milliseconds; with gather, first waits until that
//                                many slow calls are running at once (at most patience_ms,
//                                default 10000) and fails "gathered K of N" if they never are;
//                                a cancelled call stops sleeping and answers "cancelled", unless
//                                it is stubborn: then it sleeps on
//   throw {kind?}                throws a trovik::Error ("error", default), a std::runtime_error
//                                ("std") or an int ("other")
// Resources: demo://greeting, and the template demo://items/{id} (the ID "missing" fails).
//
// With --trace, each slow call writes "slow started" to standard error when it begins (and
// "slow cancelled" when it sees its cancellation), and a stop by SIGINT or SIGTERM whose calls
// all ended is noted as "mcp_echo: stopped by a signal". The program ends as mcp::ServeProcess
// decides, as `trovik mcp serve` does: status 0 at end of input and on those signals, 1 on a
// failure, which is written to standard error as "mcp_echo: <message>" (followed, with
// --trace, by "mcp_echo: calls abandoned" when calls were left running after the grace).
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/error.h"
#include "mcp/protocol/server.h"

namespace {

using namespace trovik;

bool g_trace = false;

// Counts the slow calls in progress, so `gather` can wait for company.
class Gathering {
 public:
  void Enter() {
    std::lock_guard lock(mu_);
    ++running_;
    cv_.notify_all();
  }
  void Leave() {
    std::lock_guard lock(mu_);
    --running_;
  }
  // Waits until at least `count` calls are in progress; returns the most seen at once.
  int WaitFor(int count, std::chrono::milliseconds patience) {
    std::unique_lock lock(mu_);
    int most = 0;
    cv_.wait_for(lock, patience, [&] {
      most = std::max(most, running_);
      return running_ >= count;
    });
    return most;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int running_ = 0;
};

Gathering g_gathering;

mcp::ToolResult Slow(const mcp::Arguments& args, const mcp::CallContext& call) {
  const auto ms = args.Integer("ms");
  if (!ms || *ms < 0) return mcp::ErrorResult("ms is required and must be a number of at least 0");
  if (g_trace) std::fputs("slow started\n", stderr);

  g_gathering.Enter();
  struct Leave {
    ~Leave() { g_gathering.Leave(); }
  } leave;
  if (const auto gather = args.Integer("gather")) {
    const auto patience = std::chrono::milliseconds(args.IntegerOr("patience_ms", 10000));
    const int seen = g_gathering.WaitFor(static_cast<int>(*gather), patience);
    if (seen < *gather) {
      return mcp::ErrorResult("gathered " + std::to_string(seen) + " of " +
                              std::to_string(*gather));
    }
  }
  const bool stubborn = args.BooleanOr("stubborn", false);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(*ms);
  while (std::chrono::steady_clock::now() < until) {
    if (!stubborn && call.Cancelled()) {
      if (g_trace) std::fputs("slow cancelled\n", stderr);
      return mcp::ErrorResult("cancelled");
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        std::chrono::milliseconds(5), until - std::chrono::steady_clock::now()));
  }
  return mcp::TextResult("slept " + std::to_string(*ms) + " ms");
}

mcp::ToolResult Throw(const mcp::Arguments& args) {
  const std::string kind = args.String("kind").value_or("error");
  if (kind == "std") throw std::runtime_error("standard failure");
  if (kind == "other") throw 42;
  throw Error("demo failure");
}

void Register(mcp::Server& server) {
  server.AddTool({
      .name = "echo",
      .description = "Answers the text it is given.",
      .params = {mcp::StringParam("text", "The text to answer").Required()},
      .handler = [](const mcp::Arguments& args) {
        const auto text = args.String("text");
        return text ? mcp::TextResult(*text) : mcp::ErrorResult("text is required");
      },
  });
  server.AddTool({
      .name = "slow",
      .description = "Sleeps, optionally after waiting for other slow calls to run alongside.",
      .params = {mcp::NumberParam("ms", "Milliseconds to sleep").Required(),
                 mcp::NumberParam("gather", "Slow calls that must run at once before sleeping"),
                 mcp::NumberParam("patience_ms", "How long to wait for them (default 10000)"),
                 mcp::BooleanParam("stubborn", "Sleep on when cancelled")},
      .handler = Slow,
  });
  server.AddTool({
      .name = "throw",
      .description = "Throws instead of answering.",
      .params = {mcp::StringParam("kind", "error, std or other")},
      .handler = Throw,
  });

  server.AddResource({
      .uri = "demo://greeting",
      .name = "Greeting",
      .description = "A fixed greeting.",
      .mime_type = "text/plain",
      .read = [](const mcp::ResourceRequest& request) {
        return std::vector<mcp::ResourceContents>{{request.uri, "text/plain", "hello"}};
      },
  });
  server.AddResourceTemplate({
      .uri_template = "demo://items/{id}",
      .name = "Item",
      .description = "One item, by ID.",
      .mime_type = "application/json",
      .read = [](const mcp::ResourceRequest& request) {
        const std::string& id = request.variables.at("id");
        if (id.empty()) throw Error("item ID is required");
        if (id == "missing") throw Error("getting item: item missing does not exist");
        return std::vector<mcp::ResourceContents>{
            {request.uri, "application/json", "{\"id\":\"" + id + "\"}"}};
      },
  });
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--trace") == 0) g_trace = true;
  }
  try {
    mcp::Server server({.name = "mcp-echo", .version = "1.2.3"});
    Register(server);
    const mcp::StopReason reason = mcp::ServeProcess(server, [](const std::exception& e) {
      std::fprintf(stderr, "mcp_echo: %s\n", e.what());
      if (g_trace) std::fputs("mcp_echo: calls abandoned\n", stderr);
    });
    if (reason == mcp::StopReason::kSignal && g_trace) {
      std::fputs("mcp_echo: stopped by a signal\n", stderr);
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mcp_echo: %s\n", e.what());
    return 1;
  }
}
