// What a signal's action does, read from its struct sigaction: whether it is the default, the
// ignoring one or a given handler of ours.
//
//   struct sigaction previous {};
//   sigaction(SIGINT, nullptr, &previous);
//   if (HasHandler(previous, SIG_IGN)) return;  // a background job: the signal stays ignored
#pragma once

#include <signal.h>

namespace trovik {

// Whether `action` runs `handler` (SIG_DFL, SIG_IGN or a function), as a plain handler: an
// action installed with SA_SIGINFO runs a handler of another kind, and is none of these.
inline bool HasHandler(const struct sigaction& action, void (*handler)(int)) {
  return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == handler;
}

}  // namespace trovik
