// Cancellation of the work a thread is doing.
//
// Cancellation belongs to the thread doing the work: whoever serves a piece of work that can be
// cancelled (the MCP server, for each tool call) installs its check once, and everything below
// that asks (every HTTP request made on the thread, through any client; region detection; the
// upload's wait between polls) stops once the work is cancelled:
//
//   const CancelScope scope([flag] { return flag->load(); });
//   ... requests, waits: all stop once *flag is set ...
//
// A stopped request, and a cancelled wait, throw CancelledError: "request cancelled".
#pragma once

#include <chrono>
#include <functional>

#include "base/error.h"

namespace trovik {

// The failure of work stopped because it is no longer wanted: "request cancelled". Found
// anywhere in a chain with As<CancelledError>(), so that code which takes failures in its
// stride (region detection moves on to the next region) still lets a cancellation through.
class CancelledError : public Error {
 public:
  CancelledError() : Error("request cancelled") {}
  TROVIK_ERROR_CLONE(CancelledError)
};

// Installs `check` as the cancel check of the current thread while the scope lives; the check
// it replaced (or none) comes back at its end. Scopes nest; a scope ends on the thread that
// made it.
class CancelScope {
 public:
  explicit CancelScope(std::function<bool()> check);
  ~CancelScope();
  CancelScope(const CancelScope&) = delete;
  CancelScope& operator=(const CancelScope&) = delete;

 private:
  std::function<bool()> check_;
  const std::function<bool()>* previous_;
};

// The current thread's cancel check: an empty function when no scope installed one.
const std::function<bool()>& ThreadCancelCheck();
// Whether the current thread's work has been cancelled (false with no check).
bool ThreadCancelled();
// Sleeps for `duration`, or less: a cancellation of the thread's work (looked at every few
// milliseconds) ends the wait at once with CancelledError. Without a check, a plain sleep.
void SleepUnlessCancelled(std::chrono::milliseconds duration);

}  // namespace trovik
