#include "base/output.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>

namespace trovik {
namespace {

// What a child process wrote on its standard output and error (one pipe), and how it ended.
struct Child {
  std::string text;
  int status = -1;
};

// Runs `body` in a child process whose standard output and error are one pipe, which the
// parent reads to the end, or closes at once with `close_reader`. The body's result is the
// child's exit status.
Child RunChild(const std::function<int()>& body, bool close_reader) {
  int fds[2];
  if (pipe(fds) != 0) ADD_FAILURE() << "pipe";
  // The child must not inherit text this process has buffered (the test runner's own lines).
  fflush(stdout);
  fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    close(fds[1]);
    _exit(body());
  }
  close(fds[1]);
  Child child;
  if (close_reader) {
    close(fds[0]);
  } else {
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) child.text.append(buffer, n);
    close(fds[0]);
  }
  waitpid(pid, &child.status, 0);
  return child;
}

TEST(ProcessOutputTest, TextSentToBothChannelsArrivesInOrder) {
  // Standard output is fully buffered on a pipe: each write on standard error must push it out
  // first, whichever way (plain or formatted) either was written.
  const Child child = RunChild(
      [] {
        StdOut().Write("1 out\n");
        StdErr().Write("2 err\n");
        StdOut().Stream() << 3 << " out\n";
        StdErr().Stream() << 4 << " err\n";
        StdOut() << "5 out\n";
        StdErr() << "6 err\n";
        StdOut().Write("7 out\n");
        return StdOut().Flush() && StdErr().Flush() ? 0 : 1;
      },
      false);
  EXPECT_EQ(child.text, "1 out\n2 err\n3 out\n4 err\n5 out\n6 err\n7 out\n");
  EXPECT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0);
}

TEST(ProcessOutputTest, FlushReportsAFailedWriteWithItsCause) {
  // A reader that went away: the write fails with EPIPE, and Flush says so from then on.
  const Child child = RunChild(
      [] {
        signal(SIGPIPE, SIG_IGN);
        // Until the parent has closed its end: the pipe's write end then reports an error.
        pollfd out = {STDOUT_FILENO, 0, 0};
        while (poll(&out, 1, -1) < 0 || (out.revents & POLLERR) == 0) {
        }
        errno = 0;
        StdOut().Write(std::string(100000, 'x'));
        const bool flushed = StdOut().Flush();
        const int cause = errno;
        const bool still_failed = !StdOut().Flush();
        return !flushed && cause == EPIPE && still_failed ? 0 : 1;
      },
      true);
  EXPECT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0);
}

TEST(StreamOutputTest, PlainAndFormattedTextShareTheStream) {
  std::ostringstream text;
  StreamOutput out(text);
  out << "a" << ' ';
  out.Stream() << 42;
  out.Write(" b\n");
  EXPECT_TRUE(out.Flush());
  EXPECT_EQ(text.str(), "a 42 b\n");
}

}  // namespace
}  // namespace trovik
