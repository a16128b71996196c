#include "support/interruption.h"

#include <pthread.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace trovik::testing {

DefaultAction::DefaultAction(int signo) : signo_(signo) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigaction(signo, &action, &previous_);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signo);
  pthread_sigmask(SIG_UNBLOCK, &set, &previous_mask_);
}

DefaultAction::~DefaultAction() {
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
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace trovik::testing
