/*
 * Writes human confirmations straight to the run's output stream and builds the machine-mode
 * objects for deletes and reorders, which go through the run's printer like any other object.
 * PrintReorder chooses between the two paths itself by checking HumanMode.
 */
#include "cli/confirm.h"

#include <ostream>

#include "base/error.h"

namespace trovik::cli {

namespace internal {

void WriteConfirmation(const RunState& run, const std::string& text) {
  run.out() << text;
  // Flushing before the stream check makes a failed write surface here as an Error instead of
  // going unnoticed.
  run.out().flush();
  if (!run.out()) throw Error("writing output: write failed");
}

void PrintDeletionObject(const RunState& run, std::string_view id, const json::Value& extra) {
  json::Value object = json::Value::object();
  object["deleted"] = true;
  object["id"] = std::string(id);
  if (extra.is_object()) {
    // Copied after "deleted" and "id", so an extra member with either name overwrites it.
    for (const auto& [key, value] : extra.items()) object[key] = value;
  }
  run.Printer().PrintOne(object);
}

}  // namespace internal

void PrintReorder(const RunState& run, const std::vector<std::string>& ids) {
  if (run.HumanMode()) {
    internal::WriteConfirmation(run, "Reordered.\n");
    return;
  }
  json::Value object = json::Value::object();
  object["reordered"] = true;
  object["ids"] = json::Value::array();
  for (const std::string& id : ids) object["ids"].push_back(id);
  run.Printer().PrintOne(object);
}

}  // namespace trovik::cli
