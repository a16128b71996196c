// What the tests of interrupted runs share: a signal given its default action in the test
// process (so that a child started meanwhile inherits that), and the temporary files a writer
// left below a folder.
//
//   const DefaultAction default_action(SIGHUP);  // even under nohup
//   ... RunTrovik(...) and kill(pid, SIGHUP) once TempFilesBelow(dir) is not empty ...
//   EXPECT_EQ(TempFilesBelow(dir), std::vector<std::string>{});
#pragma once

#include <signal.h>

#include <string>
#include <vector>

namespace trovik::testing {

// Gives a signal its default action, unblocked in this thread, for the lifetime of the object,
// so that a child started meanwhile inherits that rather than whatever the test runner set
// (nohup ignores SIGHUP).
class DefaultAction {
 public:
  explicit DefaultAction(int signo);
  ~DefaultAction();
  DefaultAction(const DefaultAction&) = delete;
  DefaultAction& operator=(const DefaultAction&) = delete;

 private:
  int signo_;
  struct sigaction previous_ {};
  sigset_t previous_mask_;
};

// The paths below dir, relative to it, whose names hold ".tmp-" (the temporary files of
// config::ReplacementFile), sorted; empty when dir does not exist.
std::vector<std::string> TempFilesBelow(const std::string& dir);

}  // namespace trovik::testing
