/*
 * Decodes one parsed JSON-RPC envelope into a Message and writes the compact lines the server
 * sends back. Decode checks in a fixed order: shape, id, version, method, then params. Once the id
 * is read, every refusal carries it. The result encoders share ResultHead and append the result
 * straight after it. EncodeAnswer turns a failure to write the result into an internal-error line.
 */
#include "mcp/protocol/jsonrpc.h"

#include <exception>
#include <utility>

namespace trovik::mcp::jsonrpc {
namespace {

bool IsValidId(const json::Value& id) { return id.is_string() || id.is_number(); }

}  // namespace

Message Decode(const json::Value& value) {
  if (value.is_array()) {
    throw RpcError(kInvalidRequest, "Invalid Request: batch requests are not supported");
  }
  if (!value.is_object()) {
    throw RpcError(kInvalidRequest, "Invalid Request: a message must be a JSON object");
  }

  // Read the id first, so every later refusal can name the request it refuses.
  json::Value id;
  const auto id_member = value.find("id");
  const bool has_id = id_member != value.end();
  if (has_id) {
    if (!IsValidId(*id_member)) {
      throw RpcError(kInvalidRequest, "Invalid Request: id must be a string or a number");
    }
    id = *id_member;
  }

  const auto version = value.find("jsonrpc");
  // A missing, non-string or different version is refused with the id already read. For example,
  // {"jsonrpc":"1.0","id":7} is refused with id 7.
  if (version == value.end() || !version->is_string() || version->get<std::string>() != "2.0") {
    throw RpcError(kInvalidRequest, "Invalid Request: jsonrpc must be \"2.0\"", id);
  }

  const auto method = value.find("method");
  if (method == value.end()) {
    // Without a method, a message is a response only when it has an id and a result or an error.
    // If both members are present, both are kept, and the caller decides which one counts.
    if (has_id && (value.contains("result") || value.contains("error"))) {
      Message response{.kind = Message::Kind::kResponse, .id = std::move(id)};
      if (const auto r = value.find("result"); r != value.end()) response.result = *r;
      if (const auto e = value.find("error"); e != value.end()) response.error = *e;
      return response;
    }
    throw RpcError(kInvalidRequest, "Invalid Request: method is missing", id);
  }
  if (!method->is_string()) {
    throw RpcError(kInvalidRequest, "Invalid Request: method must be a string", id);
  }

  Message message;
  // The kind follows only from whether an id member exists; its value was checked above.
  message.kind = has_id ? Message::Kind::kRequest : Message::Kind::kNotification;
  message.id = std::move(id);
  message.method = method->get<std::string>();
  if (const auto params = value.find("params"); params != value.end()) {
    // A present params member must be structured, so null, a string or a number is refused. An
    // absent params member leaves message.params null.
    if (!params->is_object() && !params->is_array()) {
      throw RpcError(kInvalidRequest, "Invalid Request: params must be an object or an array",
                     message.id);
    }
    message.params = *params;
  }
  return message;
}

std::string EncodeRequest(const json::Value& id, std::string_view method, const json::Value& params) {
  // A null params means that no params member is written, so an explicit null params cannot be
  // sent.
  if (params.is_null()) {
    return json::Compact(
        json::MakeRecord({{"jsonrpc", "2.0"}, {"id", id}, {"method", std::string(method)}}));
  }
  return json::Compact(json::MakeRecord(
      {{"jsonrpc", "2.0"}, {"id", id}, {"method", std::string(method)}, {"params", params}}));
}

namespace {

// {"jsonrpc":"2.0","id":<id>,"result": : the answer line up to its result. The result is
// written after it as it is, not copied into an envelope value first.
std::string ResultHead(const json::Value& id, size_t result_size) {
  std::string line;
  line.reserve(48 + result_size);
  line += R"({"jsonrpc":"2.0","id":)";
  json::Append(line, id);
  line += R"(,"result":)";
  return line;
}

}  // namespace

std::string EncodeResult(const json::Value& id, const json::Value& result) {
  // The size hint is 0 because the written size of a Value is unknown beforehand. EncodeResultText
  // passes its text's size, so its line is allocated once.
  std::string line = ResultHead(id, 0);
  json::Append(line, result);
  line += '}';
  return line;
}

// The text is spliced in unchecked, so it must already be one compact JSON value without a line
// break.
std::string EncodeResultText(const json::Value& id, std::string_view result) {
  std::string line = ResultHead(id, result.size());
  line += result;
  line += '}';
  return line;
}

std::string EncodeAnswer(const json::Value& id, const json::Value& result) {
  // If writing the result throws, the partial line is discarded and an error line with the same id
  // replaces it.
  try {
    return EncodeResult(id, result);
  } catch (const std::exception& e) {
    return EncodeError(id, kInternalError, std::string("encoding result: ") + e.what());
  }
}

std::string EncodeError(const json::Value& id, int code, std::string_view message) {
  json::Value error = json::MakeRecord({{"code", code}, {"message", std::string(message)}});
  return json::Compact(json::MakeRecord({{"jsonrpc", "2.0"}, {"id", id}, {"error", error}}));
}

}  // namespace trovik::mcp::jsonrpc
