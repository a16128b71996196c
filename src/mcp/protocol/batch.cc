/*
 * Batch collects the answers of one JSON-RPC batch. Settle stores each member's answer under the
 * lock and counts down pending_. The call that reaches zero joins all the answers into one array.
 */
#include "mcp/protocol/batch.h"

#include <utility>

namespace trovik::mcp {

std::optional<std::string> Batch::Settle(size_t index, std::optional<std::string> answer) {
  std::lock_guard lock(mu_);
  answers_[index] = std::move(answer);
  if (--pending_ > 0) return std::nullopt;
  std::string all;
  for (const std::optional<std::string>& a : answers_) {
    if (!a) continue;
    all += all.empty() ? "[" : ",";
    all += *a;
  }
  // A batch of notifications only gets no reply.
  if (all.empty()) return std::nullopt;
  return all + "]";
}

}  // namespace trovik::mcp
