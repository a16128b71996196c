// What a command prints when it has no object to show: a confirmation for people, the result of
// a delete or of a reorder. People get one sentence; the machine modes (--json, --quiet, --jq)
// get an object through the printer instead.
//
//   PrintHumanConfirmation(run, "Uploaded %s.", name);      // nothing in the machine modes
//   PrintDeletion(run, id, nullptr, "Deleted.");            // {"deleted": true, "id": "42"}
//   PrintReorder(run, ids);                                 // {"reordered": true, "ids": [...]}
//
// A failed write to standard output throws "writing output: write failed".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/state.h"
#include "json/json.h"
#include "text/format.h"

namespace trovik::cli {

namespace internal {
// The format filled with the arguments, with a line break added unless the format ends with one.
template <class... Args>
std::string ConfirmationText(std::string_view format, const Args&... args) {
  std::string text = text::Sprintf(format, args...);
  if (!format.ends_with('\n')) text += '\n';
  return text;
}
void WriteConfirmation(const RunState& run, const std::string& text);
void PrintDeletionObject(const RunState& run, std::string_view id, const json::Value& extra);
}  // namespace internal

// In human mode only: the format filled with the arguments (text::Sprintf verbs) on standard
// output, with a line break added unless the format already ends with one.
template <class... Args>
void PrintHumanConfirmation(const RunState& run, std::string_view format, const Args&... args) {
  if (run.HumanMode()) {
    internal::WriteConfirmation(run, internal::ConfirmationText(format, args...));
  }
}

// The result of a delete. Human mode: only the command's sentence ("Deleted.", "Removed.").
// Machine modes: {"deleted": true, "id": id} plus every member of `extra` (an object, or null
// for none; its members win over the two above), printed like any object.
template <class... Args>
void PrintDeletion(const RunState& run, std::string_view id, const json::Value& extra,
                   std::string_view format, const Args&... args) {
  if (run.HumanMode()) {
    internal::WriteConfirmation(run, internal::ConfirmationText(format, args...));
  } else {
    internal::PrintDeletionObject(run, id, extra);
  }
}

// The result of a reorder: "Reordered." for people, else {"reordered": true, "ids": [...]}
// with the IDs as texts in the given order.
void PrintReorder(const RunState& run, const std::vector<std::string>& ids);

}  // namespace trovik::cli
