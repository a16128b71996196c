// The answers of a JSON-RPC batch, and where the answer to one request goes.
//
// A batch's members are served like single requests, some by the reader and some by the
// workers, so their answers come in any order; the batch collects them and is answered once,
// by whichever member settles last:
//
//   auto batch = std::make_shared<Batch>(members.size());
//   for (size_t i = 0; i < members.size(); ++i) Dispatch(members[i], Origin{batch, i});
//   ...
//   if (std::optional<std::string> all = batch->Settle(index, answer)) Send(*all);
//
// Nothing here fails.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace trovik::mcp {

// The answers of one batch, collected until every member has been settled.
class Batch {
 public:
  explicit Batch(size_t size) : answers_(size), pending_(size) {}

  // Settles member `index` with its answer line (none for a notification or a cancelled call).
  // The last member to settle gets the batch's answer: the members' answers as one JSON array,
  // in request order, or nothing when no member has one.
  std::optional<std::string> Settle(size_t index, std::optional<std::string> answer);

 private:
  std::mutex mu_;
  std::vector<std::optional<std::string>> answers_;
  size_t pending_;
};

// Where the answer to one request goes: straight out, or into its batch.
struct Origin {
  std::shared_ptr<Batch> batch;
  size_t index = 0;
};

}  // namespace trovik::mcp
