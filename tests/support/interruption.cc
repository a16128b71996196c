/*
 * Gives a signal a chosen action for the lifetime of an object, then restores the previous action
 * and thread mask; also lists the temporary files a writer left below a folder.
 */
#include "support/interruption.h"

#include <pthread.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace trovik::testing {

InheritedAction::InheritedAction(int signo, void (*action)(int)) : signo_(signo) {
  struct sigaction given {};
  given.sa_handler = action;
  sigaction(signo, &given, &previous_);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signo);
  // Unblocking matters too: a child inherits the signal mask, so a blocked signal would stay
  // pending there.
  pthread_sigmask(SIG_UNBLOCK, &set, &previous_mask_);
}

InheritedAction::~InheritedAction() {
  sigaction(signo_, &previous_, nullptr);
  pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
}

std::vector<std::string> TempFilesBelow(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  // A file the writer removes meanwhile must not end the walk with an exception.
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->path().filename().string().find(".tmp-") != std::string::npos) {
      out.push_back(std::filesystem::relative(it->path(), dir).string());
    }
  }
  // Sorted, so that tests can compare the result against a fixed list.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace trovik::testing
