// JSON-RPC 2.0 messages as the MCP server reads and writes them: one JSON text per line.
//
// Decode checks the envelope of a parsed message (version, id, method, params) and tells a
// request from a notification or a response; the Encode functions build the compact response
// lines. A batch (a JSON array of messages) is the server's to split, as only sessions on older
// protocol versions may send one; Decode refuses an array (a batch nested in a batch).
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "json/json.h"

namespace trovik::mcp::jsonrpc {

// The standard error codes, plus MCP's code for an unknown resource.
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kResourceNotFound = -32002;

// A failure answered to the client as a JSON-RPC error object. `id` is the id of the request it
// answers; it is null when the request's id could not be read.
class RpcError : public Error {
 public:
  RpcError(int code, std::string message, json::Value id = nullptr)
      : Error(std::move(message)), code_(code), id_(std::move(id)) {}
  TROVIK_ERROR_CLONE(RpcError)

  int code() const { return code_; }
  const json::Value& id() const { return id_; }

 private:
  int code_;
  json::Value id_;
};

struct Message {
  enum class Kind {
    kRequest,       // has a method and an id: must be answered
    kNotification,  // has a method and no id: never answered
    kResponse,      // a client's answer to a request of the server
  };
  Kind kind = Kind::kRequest;
  json::Value id;      // the request's id (a string or a number); null otherwise
  std::string method;  // requests and notifications
  json::Value params;  // the "params" member as sent (an object or an array); null when absent
  json::Value result;  // responses: the "result" member; null when absent
  json::Value error;   // responses: the "error" member; null when the response has none
};

// Reads the envelope of one parsed message. Throws RpcError (kInvalidRequest) when the value is
// not a JSON-RPC 2.0 request, notification or response; the error carries the message's id when
// that id was readable, so the client can match the refusal to its request.
Message Decode(const json::Value& value);

// {"jsonrpc":"2.0","id":<id>,"method":<method>[,"params":<params>]}, compact, without a line
// break; params is left out when null.
std::string EncodeRequest(const json::Value& id, std::string_view method, const json::Value& params);

// {"jsonrpc":"2.0","id":<id>,"result":<result>}, compact, without a line break.
std::string EncodeResult(const json::Value& id, const json::Value& result);
// The same around a result already written as compact JSON (a listing kept as text).
std::string EncodeResultText(const json::Value& id, std::string_view result);
// EncodeResult, or when the result cannot be written (a NaN, say), the line of an internal
// error that says why: "encoding result: <why>".
std::string EncodeAnswer(const json::Value& id, const json::Value& result);

// {"jsonrpc":"2.0","id":<id>,"error":{"code":<code>,"message":<message>}}, compact, without a
// line break.
std::string EncodeError(const json::Value& id, int code, std::string_view message);

}  // namespace trovik::mcp::jsonrpc
