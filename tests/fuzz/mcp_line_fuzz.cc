// The MCP server's input path: lines read from a descriptor with a small line limit, each parsed
// as JSON and decoded as a JSON-RPC message. Any input gives lines, skipped over-long lines or a
// clean refusal; what a request carries encodes into a reply line that reads back.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/error.h"
#include "check.h"
#include "json/json.h"
#include "mcp/protocol/jsonrpc.h"
#include "mcp/protocol/line_io.h"

namespace {

using trovik::fuzz::Check;

constexpr size_t kMaxLine = 256;

void HandleLine(const std::string& line) {
  using namespace trovik;
  json::Value value;
  try {
    value = json::Parse(line);
  } catch (const Error&) {
    return;  // answered with a parse error
  }
  try {
    const mcp::jsonrpc::Message message = mcp::jsonrpc::Decode(value);
    if (message.kind != mcp::jsonrpc::Message::Kind::kRequest) return;
    Check(message.id.is_string() || message.id.is_number());
    std::string reply;
    try {
      reply = mcp::jsonrpc::EncodeResult(message.id, message.params);
    } catch (const Error&) {
      return;  // a number the writer refuses (an infinity)
    }
    const json::Value back = json::Parse(reply);
    Check(back.at("jsonrpc") == "2.0" && back.contains("result"));
  } catch (const mcp::jsonrpc::RpcError& e) {
    Check(e.code() == mcp::jsonrpc::kInvalidRequest);
    Check(json::Parse(mcp::jsonrpc::EncodeError(e.id(), e.code(), e.message())).is_object());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace trovik;
  static const int fd = ::memfd_create("mcp-input", MFD_CLOEXEC);
  Check(fd >= 0);
  Check(::ftruncate(fd, 0) == 0);
  Check(::pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));
  Check(::lseek(fd, 0, SEEK_SET) == 0);

  mcp::FdLineReader reader(fd, kMaxLine);
  std::string line;
  size_t consumed = 0;
  for (;;) {
    const mcp::LineReader::Status status = reader.Next(line);
    if (status == mcp::LineReader::Status::kEnd) break;
    Check(status != mcp::LineReader::Status::kWoken);
    if (status == mcp::LineReader::Status::kTooLong) continue;
    Check(line.size() <= kMaxLine && line.find('\n') == std::string::npos);
    consumed += line.size();
    Check(consumed <= size);
    HandleLine(line);
  }
  return 0;
}
