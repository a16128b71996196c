#include "base/cancel.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace trovik {

namespace {

// The check of the innermost CancelScope of this thread; null when there is none. A plain
// pointer, so a thread that never installs one pays for no thread-local object.
thread_local const std::function<bool()>* t_cancel_check = nullptr;

}  // namespace

CancelScope::CancelScope(std::function<bool()> check)
    : check_(std::move(check)), previous_(t_cancel_check) {
  t_cancel_check = &check_;
}

CancelScope::~CancelScope() { t_cancel_check = previous_; }

const std::function<bool()>& ThreadCancelCheck() {
  static const std::function<bool()> kNone;
  return t_cancel_check != nullptr ? *t_cancel_check : kNone;
}

bool ThreadCancelled() {
  const std::function<bool()>& check = ThreadCancelCheck();
  return check && check();
}

void SleepUnlessCancelled(std::chrono::milliseconds duration) {
  const std::function<bool()>& check = ThreadCancelCheck();
  if (!check) {
    std::this_thread::sleep_for(duration);
    return;
  }
  // The check is a question, not a signal to wait on: asked often enough that a cancelled call
  // gives its thread back at once, and cheap enough (an atomic load) to ask that often.
  constexpr std::chrono::milliseconds kSlice{10};
  const auto end = std::chrono::steady_clock::now() + duration;
  for (;;) {
    if (check()) throw CancelledError();
    const auto left = end - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, kSlice));
  }
}

}  // namespace trovik
