#include "mcp/protocol/line_io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace trovik::mcp {
namespace {

class FdLineReaderTest : public ::testing::Test {
 protected:
  FdLineReaderTest() {
    int fds[2];
    EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
    read_fd_ = fds[0];
    write_fd_ = fds[1];
  }
  ~FdLineReaderTest() override {
    close(read_fd_);
    CloseWriter();
  }
  void Send(const std::string& data) {
    ASSERT_EQ(write(write_fd_, data.data(), data.size()), static_cast<ssize_t>(data.size()));
  }
  void CloseWriter() {
    if (write_fd_ >= 0) close(write_fd_);
    write_fd_ = -1;
  }

  int read_fd_ = -1;
  int write_fd_ = -1;
};

TEST_F(FdLineReaderTest, SplitsLinesAndSkipsOverlongOnes) {
  FdLineReader reader(read_fd_, 10);
  Send("one\r\ntw");
  Send("o\n\n" + std::string(25, 'x') + "\nlast");
  CloseWriter();

  std::string line;
  EXPECT_EQ(reader.Next(line), LineReader::Status::kLine);
  EXPECT_EQ(line, "one");
  EXPECT_EQ(reader.Next(line), LineReader::Status::kLine);
  EXPECT_EQ(line, "two");
  EXPECT_EQ(reader.Next(line), LineReader::Status::kLine);
  EXPECT_EQ(line, "");
  EXPECT_EQ(reader.Next(line), LineReader::Status::kTooLong);
  EXPECT_EQ(reader.Next(line), LineReader::Status::kLine);
  EXPECT_EQ(line, "last");  // a last line without "\n" still counts
  EXPECT_EQ(reader.Next(line), LineReader::Status::kEnd);
  EXPECT_EQ(reader.Next(line), LineReader::Status::kEnd);
}

// Input arrives in reads of at most 64 KB (and a pipe holds no more): a line of several reads
// is put together whole, byte for byte, and the line after it is not touched.
TEST_F(FdLineReaderTest, ALineOfManyReadsArrivesWhole) {
  FdLineReader reader(read_fd_, 1 << 20);
  std::string big(300'000, 'x');
  for (size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>('a' + i % 26);
  std::thread writer([&] {
    Send(big + "\nnext\n");
    CloseWriter();
  });
  std::string line;
  EXPECT_EQ(reader.Next(line), LineReader::Status::kLine);
  EXPECT_TRUE(line == big) << line.size() << " bytes";
  EXPECT_EQ(reader.Next(line), LineReader::Status::kLine);
  EXPECT_EQ(line, "next");
  EXPECT_EQ(reader.Next(line), LineReader::Status::kEnd);
  writer.join();
}

TEST_F(FdLineReaderTest, AnOverlongLineAtTheEndIsReportedOnce) {
  FdLineReader reader(read_fd_, 4);
  Send("ok\n123456789");
  CloseWriter();
  std::string line;
  EXPECT_EQ(reader.Next(line), LineReader::Status::kLine);
  EXPECT_EQ(reader.Next(line), LineReader::Status::kTooLong);
  EXPECT_EQ(reader.Next(line), LineReader::Status::kEnd);
}

TEST_F(FdLineReaderTest, WakeInterruptsAWaitForInput) {
  FdLineReader reader(read_fd_, 100);
  std::thread waker([&] { reader.Wake(); });
  std::string line;
  EXPECT_EQ(reader.Next(line), LineReader::Status::kWoken);
  waker.join();
  // Input still arrives afterwards.
  Send("a\n");
  EXPECT_EQ(reader.Next(line), LineReader::Status::kLine);
  EXPECT_EQ(line, "a");
}

TEST(FdLineWriterTest, WritesWholeLinesAndReportsAClosedOutput) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  FdLineWriter writer(fds[1]);
  EXPECT_TRUE(writer.Write(R"({"a":1})"));
  char buffer[32] = {};
  ASSERT_EQ(read(fds[0], buffer, sizeof buffer), 8);
  EXPECT_EQ(std::string(buffer), "{\"a\":1}\n");

  close(fds[0]);
  signal(SIGPIPE, SIG_IGN);
  EXPECT_FALSE(writer.Write("x"));
  EXPECT_FALSE(writer.Write("y"));
  close(fds[1]);
}

// A line longer than a pipe holds goes out in pieces as the reader drains it, the piece
// boundary falling inside the line or right at its end, and arrives whole with its "\n".
TEST(FdLineWriterTest, ALineLongerThanThePipeArrivesWhole) {
  for (const size_t size : {size_t{3} << 16, size_t{200'001}}) {
    SCOPED_TRACE(size);
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    std::string line(size, 'x');
    for (size_t i = 0; i < size; i += 1009) line[i] = static_cast<char>('a' + i % 26);
    std::string received;
    std::thread reader([&] {
      char buffer[4096];
      for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) received.append(buffer, n);
    });
    {
      FdLineWriter writer(fds[1]);
      EXPECT_TRUE(writer.Write(line));
      EXPECT_TRUE(writer.Write("next"));
    }
    close(fds[1]);
    reader.join();
    close(fds[0]);
    EXPECT_TRUE(received == line + "\nnext\n") << received.size() << " bytes";
  }
}

// The output is gone when its reader can no longer read: a pipe's reading end closed, a socket
// closed by its peer. A peer that only stopped writing (its input to us ended) still reads.
TEST(OutputGoneTest, OnlyAnOutputNobodyReadsIsGone) {
  const struct Case {
    const char* name;
    bool socket;
    std::function<void(int reader)> act;  // on the reading end
    bool gone;                             // true: the act closed the reading end
  } cases[] = {
      {"pipe read", false, [](int) {}, false},
      {"pipe reader closed", false, [](int reader) { close(reader); }, true},
      {"socket read", true, [](int) {}, false},
      {"socket peer stopped writing", true, [](int reader) { shutdown(reader, SHUT_WR); }, false},
      {"socket peer closed", true, [](int reader) { close(reader); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int fds[2];
    // A pipe writes into fds[1]; a socket pair either way.
    ASSERT_EQ(c.socket ? socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds)
                       : pipe2(fds, O_CLOEXEC),
              0);
    const int output = fds[1];
    const int reader = fds[0];
    c.act(reader);
    pollfd p = {output, 0, 0};  // no events: errors and hang-ups are reported regardless
    ASSERT_GE(poll(&p, 1, 0), 0);
    EXPECT_EQ(OutputGone(p.revents), c.gone) << p.revents;
    close(output);
    if (!c.gone) close(reader);
  }
}

}  // namespace
}  // namespace trovik::mcp
