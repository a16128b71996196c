// What the tests of interrupted runs share: a signal given the action a child must start with
// (its default one, or ignored) in the test process, so that a child started meanwhile inherits
// that, and the temporary files a writer left below a folder.
//
//   const InheritedAction default_action(SIGHUP);           // even under nohup
//   const InheritedAction ignored(SIGINT, SIG_IGN);         // as a shell's background job
//   ... RunTrovik(...) and kill(pid, SIGHUP) once TempFilesBelow(dir) is not empty ...
//   EXPECT_EQ(TempFilesBelow(dir), std::vector<std::string>{});
#pragma once

#include <signal.h>

#include <string>
#include <vector>

namespace trovik::testing {

// Gives a signal `action` (SIG_DFL or SIG_IGN), unblocked in this thread, for the lifetime of
// the object, so that a child started meanwhile inherits that rather than whatever the test
// runner set (nohup ignores SIGHUP).
class InheritedAction {
 public:
  explicit InheritedAction(int signo, void (*action)(int) = SIG_DFL);
  ~InheritedAction();
  InheritedAction(const InheritedAction&) = delete;
  InheritedAction& operator=(const InheritedAction&) = delete;

 private:
  int signo_;
  struct sigaction previous_ {};
  sigset_t previous_mask_;
};

// The paths below dir, relative to it, whose names hold ".tmp-" (the temporary files of
// config::ReplacementFile), sorted; empty when dir does not exist.
std::vector<std::string> TempFilesBelow(const std::string& dir);

}  // namespace trovik::testing
