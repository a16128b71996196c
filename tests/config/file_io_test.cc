#include "config/file_io.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"
#include "support/interruption.h"
#include "support/run_trovik.h"

namespace trovik::config {
namespace {

TEST(ReadFileTest, ReadsEveryByteOfAnySizeUpToTheLimit) {
  testing::TempDir dir;
  struct Case {
    size_t size;
    size_t limit;
    bool fits;
  };
  // Sizes around the first read (the file's size plus one) and the growth steps of a read
  // whose size is not known, each at, below and above its limit.
  const Case cases[] = {{0, 10, true},        {1, 1, true},         {2, 1, false},
                        {4095, 1 << 20, true}, {4096, 4096, true},   {4097, 4096, false},
                        {70000, 1 << 20, true}, {70000, 70000, true}, {70001, 70000, false},
                        {5, 0, false}};
  for (const Case& c : cases) {
    std::string content(c.size, 'x');
    for (size_t i = 0; i < c.size; ++i) content[i] = static_cast<char>('a' + i % 26);
    const std::string path = dir.WriteFile("f" + std::to_string(c.size), content);
    for (const bool regular : {false, true}) {
      SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit) +
                   (regular ? ", regular" : ""));
      try {
        const std::string got = regular ? ReadRegularFile(path, c.limit) : ReadFile(path, c.limit);
        EXPECT_TRUE(c.fits);
        EXPECT_EQ(got, content);
      } catch (const Error& e) {
        EXPECT_FALSE(c.fits);
        EXPECT_NE(e.message().find(": larger than the limit of "), std::string::npos) << e.message();
      }
    }
  }
  // Without a limit.
  const std::string big(300000, 'y');
  EXPECT_EQ(ReadRegularFile(dir.WriteFile("big", big)), big);
  EXPECT_EQ(ReadFile(dir.path() + "/big"), big);
}

// A replaced file gets exactly the mode asked for, or that less the umask as any new file; an
// existing file's mode does not carry over, and nothing but the file is left in the folder.
TEST(ReplaceFileTest, ModeExactOrLessTheUmask) {
  struct Case {
    mode_t mode;
    bool exact;
    mode_t umask;
    mode_t want;
  };
  const Case cases[] = {{0644, false, 022, 0644}, {0644, false, 077, 0600},
                        {0600, true, 0, 0600},    {0755, true, 077, 0755}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.exact ? " exact" : "") + " umask " +
                 std::to_string(c.umask));
    testing::TempDir dir;
    const std::string path = dir.WriteFile("file", "old");
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    const mode_t saved = ::umask(c.umask);
    ReplaceFile(path, "new", {.mode = c.mode, .exact_mode = c.exact});
    ::umask(saved);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.want);
    EXPECT_EQ(testing::ReadFileBytes(path), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
  }
}

// The current action of a signal.
struct sigaction ActionOf(int signo) {
  struct sigaction current {};
  ::sigaction(signo, nullptr, &current);
  return current;
}

// Runs body in a forked child that ends with _exit(0) after it (or the status body chose);
// returns the child's wait status.
int RunInChild(const std::function<void()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    try {
      body();
    } catch (...) {
      ::_exit(90);
    }
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

std::string DescribeStatus(int status) {
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "exited with " + std::to_string(WEXITSTATUS(status));
}

std::atomic<bool> g_own_handler_ran{false};
extern "C" void OwnHandler(int) { g_own_handler_ran = true; }

// How SIGTERM stands when the files are created.
enum class Term { kDefault, kIgnored, kHandled };

// A run ended by a signal while temporary files are alive leaves none of them: several at once,
// created in one thread or several, after earlier files gave their slots back, with SIGTERM
// ignored or handled by the program (which then keeps that handling: the files survive it).
struct SignalCase {
  const char* name;
  int live;          // files alive when the signal comes
  int done_before;   // files committed or destroyed before (alternately)
  bool in_threads;   // each live file created and held by a thread of its own
  Term term;
  int signo;         // ends the run
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class ReplacementFileSignals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(ReplacementFileSignals, RemoveEveryLiveFile) {
  const SignalCase& c = GetParam();
  testing::TempDir dir;
  const int status = RunInChild([&] {
    sigset_t set;
    sigemptyset(&set);
    for (int signo : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      ::signal(signo, SIG_DFL);
      sigaddset(&set, signo);
    }
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    if (c.term == Term::kIgnored) ::signal(SIGTERM, SIG_IGN);
    if (c.term == Term::kHandled) ::signal(SIGTERM, OwnHandler);
    const struct sigaction term_before = ActionOf(SIGTERM);

    for (int i = 0; i < c.done_before; ++i) {
      ReplacementFile f(dir.path() + "/done" + std::to_string(i), {.sync = false});
      f.Write("done");
      if (i % 2 == 0) f.Commit();
    }
    std::vector<std::unique_ptr<ReplacementFile>> files;
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    for (int i = 0; i < c.live; ++i) {
      const std::string path = dir.path() + "/live" + std::to_string(i);
      if (!c.in_threads) {
        files.push_back(std::make_unique<ReplacementFile>(path, ReplacementFile::Options{}));
        files.back()->Write("half");
        continue;
      }
      threads.emplace_back([path, &ready] {
        ReplacementFile f(path, {});
        f.Write("half");
        ++ready;
        for (;;) ::pause();
      });
    }
    while (ready < (c.in_threads ? c.live : 0)) std::this_thread::yield();
    if (testing::TempFilesBelow(dir.path()).size() != size_t(c.live)) ::_exit(2);

    if (c.term != Term::kDefault) {
      ::raise(SIGTERM);  // taken as the program chose, and no file goes
      if (c.term == Term::kHandled && !g_own_handler_ran) ::_exit(3);
      if (testing::TempFilesBelow(dir.path()).size() != size_t(c.live)) ::_exit(4);
      if (ActionOf(SIGTERM).sa_handler != term_before.sa_handler) ::_exit(5);
    }
    ::kill(::getpid(), c.signo);
    for (;;) ::pause();
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signo) << DescribeStatus(status);
  EXPECT_EQ(testing::TempFilesBelow(dir.path()), std::vector<std::string>{});
  for (int i = 0; i < c.done_before; i += 2) {
    EXPECT_EQ(testing::ReadFileBytes(dir.path() + "/done" + std::to_string(i)), "done");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplacementFileSignals,
    ::testing::Values(
        SignalCase{"TwoAlive", 2, 0, false, Term::kDefault, SIGTERM},
        SignalCase{"SlotsGivenBack", 2, 40, false, Term::kDefault, SIGINT},
        SignalCase{"FromThreads", 3, 0, true, Term::kDefault, SIGHUP},
        SignalCase{"IgnoredStaysIgnored", 2, 0, false, Term::kIgnored, SIGINT},
        SignalCase{"HandledKeepsItsHandler", 2, 0, true, Term::kHandled, SIGHUP}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

// The handler is there while any file is alive, whichever threads come and go, and the
// previous action is back after the last.
TEST(ReplacementFileTest, HandlersLastAsLongAsTheFiles) {
  testing::TempDir dir;
  const struct sigaction before = ActionOf(SIGTERM);
  ASSERT_EQ(before.sa_handler, SIG_DFL);
  {
    std::optional<ReplacementFile> held(std::in_place, dir.path() + "/held",
                                        ReplacementFile::Options{});
    EXPECT_NE(ActionOf(SIGTERM).sa_handler, SIG_DFL);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&dir, t] {
        for (int i = 0; i < 50; ++i) {
          ReplaceFile(dir.path() + "/t" + std::to_string(t), "x", {.sync = false});
        }
      });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_NE(ActionOf(SIGTERM).sa_handler, SIG_DFL);
    held.reset();
  }
  EXPECT_EQ(ActionOf(SIGTERM).sa_handler, SIG_DFL);
  EXPECT_EQ(testing::TempFilesBelow(dir.path()), std::vector<std::string>{});
}

// A process about to _exit removes every pending temporary file itself; the writers then end
// quietly, and the next file is registered again.
TEST(ReplacementFileTest, RemovePendingTempFilesRemovesEveryOne) {
  testing::TempDir dir;
  {
    ReplacementFile a(dir.path() + "/a", {});
    ReplacementFile b(dir.path() + "/b", {});
    ASSERT_EQ(testing::TempFilesBelow(dir.path()).size(), 2u);
    RemovePendingTempFiles();
    EXPECT_EQ(testing::TempFilesBelow(dir.path()), std::vector<std::string>{});
  }
  const int status = RunInChild([&] {
    ::signal(SIGTERM, SIG_DFL);
    ReplacementFile c(dir.path() + "/c", {});
    ::raise(SIGTERM);
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << DescribeStatus(status);
  EXPECT_EQ(testing::TempFilesBelow(dir.path()), std::vector<std::string>{});
}

// The append form adds to a file or makes it; the create-new form makes a file only where
// nothing has the name. Neither writes through a symbolic link (to a file or to nowhere), and
// neither waits on a FIFO.
TEST(AppendAndCreateNewTest, WriteOnlyWhereTheyMay) {
  enum There { kNothing, kFile, kLink, kDanglingLink, kFIFO };
  struct Case {
    const char* name;
    bool create_new;  // CreateNewFile, else AppendToFile
    There there;
    std::string error;  // "" = success; "PATH" stands for the file's path
    int code;           // the FileError's code, 0 for another Error
  };
  const Case cases[] = {
      {"AppendToMissing", false, kNothing, "", 0},
      {"AppendToFile", false, kFile, "", 0},
      {"AppendThroughLink", false, kLink, "open PATH: too many levels of symbolic links", ELOOP},
      {"AppendThroughDanglingLink", false, kDanglingLink,
       "open PATH: too many levels of symbolic links", ELOOP},
      {"AppendToFIFO", false, kFIFO, "open PATH: not a regular file", 0},
      {"CreateNew", true, kNothing, "", 0},
      {"CreateOverFile", true, kFile, "open PATH: file exists", EEXIST},
      {"CreateOverLink", true, kLink, "open PATH: file exists", EEXIST},
      {"CreateOverDanglingLink", true, kDanglingLink, "open PATH: file exists", EEXIST},
      {"CreateOverFIFO", true, kFIFO, "open PATH: file exists", EEXIST},
  };
  // More than one write's worth on some systems, so that every byte must arrive.
  const std::string data = "line\n" + std::string(1 << 20, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const std::string path = dir.path() + "/file";
    const std::string target = dir.path() + "/target";
    const mode_t saved = ::umask(022);
    if (c.there == kFile) dir.WriteFile("file", "old\n");
    if (c.there == kLink) dir.WriteFile("target", "precious");
    if (c.there == kLink || c.there == kDanglingLink) {
      ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    }
    if (c.there == kFIFO) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    }
    try {
      if (c.create_new) {
        CreateNewFile(path, data, 0640);
      } else {
        AppendToFile(path, data, 0640);
      }
      EXPECT_EQ(c.error, "");
      EXPECT_EQ(testing::ReadFileBytes(path), (c.there == kFile ? "old\n" : "") + data);
      struct stat st {};
      ASSERT_EQ(::stat(path.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, c.there == kFile ? 0644u : 0640u);
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), testing::Substitute(c.error, {{"PATH", path}}));
      const auto* file_error = dynamic_cast<const FileError*>(&e);
      EXPECT_EQ(file_error != nullptr ? file_error->Code() : 0, c.code);
      if (c.there == kFile) {
        EXPECT_EQ(testing::ReadFileBytes(path), "old\n");
      }
    }
    ::umask(saved);
    if (c.there == kLink) {
      EXPECT_EQ(testing::ReadFileBytes(target), "precious");
    }
    if (c.there == kDanglingLink) {
      EXPECT_FALSE(std::filesystem::exists(target));
    }
  }
}

}  // namespace
}  // namespace trovik::config
