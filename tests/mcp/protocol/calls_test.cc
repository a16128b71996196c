#include "mcp/protocol/calls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace trovik::mcp {
namespace {

// A cancellation and a commit racing on one call: exactly one of them lands, and the call's
// state says which, however close they come. Many rounds, each a fresh call that both threads
// start on together, so that the two steps overlap in some.
TEST(CallStateTest, OfACancelAndACommitRacingExactlyOneWins) {
  constexpr int kRounds = 50000;
  std::vector<std::shared_ptr<CallState>> calls(kRounds);
  for (auto& call : calls) call = std::make_shared<CallState>();
  std::vector<char> cancelled(kRounds), committed(kRounds);
  std::atomic<int> round{-1};
  std::atomic<int> done{0};

  // Each thread waits for the round to open, acts, then reports; the next round opens once
  // both have.
  const auto racer = [&](bool cancel) {
    for (int r = 0; r < kRounds; ++r) {
      while (round.load(std::memory_order_acquire) < r) std::this_thread::yield();
      if (cancel) {
        cancelled[r] = calls[r]->Cancel();
      } else {
        committed[r] = calls[r]->Commit();
      }
      done.fetch_add(1, std::memory_order_acq_rel);
    }
  };
  std::thread canceller(racer, true);
  std::thread committer(racer, false);
  for (int r = 0; r < kRounds; ++r) {
    round.store(r, std::memory_order_release);
    while (done.load(std::memory_order_acquire) < 2 * (r + 1)) std::this_thread::yield();
  }
  canceller.join();
  committer.join();

  int both = 0, neither = 0, inconsistent = 0;
  for (int r = 0; r < kRounds; ++r) {
    if (cancelled[r] && committed[r]) ++both;
    if (!cancelled[r] && !committed[r]) ++neither;
    if (calls[r]->Cancelled() != bool(cancelled[r]) ||
        calls[r]->Committed() != bool(committed[r])) {
      ++inconsistent;
    }
  }
  EXPECT_EQ(both, 0);
  EXPECT_EQ(neither, 0);
  EXPECT_EQ(inconsistent, 0);
  // Either may win, and settling again with the winning step still holds.
  for (int r = 0; r < kRounds; ++r) {
    if (cancelled[r]) {
      EXPECT_TRUE(calls[r]->Cancel());
      EXPECT_FALSE(calls[r]->Commit());
    } else {
      EXPECT_TRUE(calls[r]->Commit());
      EXPECT_FALSE(calls[r]->Cancel());
    }
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace trovik::mcp
