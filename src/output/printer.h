// The one output object of a command run.
//
// Modes, in precedence: jq (a compiled program is set), quiet (the bare value as indented
// JSON), JSON (the {"data", "meta"} envelope), human (key/value listing or table). Data goes to
// `out`; the truncation warning of lists in the machine modes and the final error go to `err`.
// Output is written in pieces of about 64 KB as it is made; a list is read row by row (a
// json::LazyArray is decoded one row at a time), so a long list never exists twice.
//
//   output::Printer printer{.json = true, .out = &out, .err = &err};
//   printer.PrintList(output::Columns{"id", "name"}, rows, meta);   // a json::Array or LazyArray
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/output.h"
#include "jq/jq.h"
#include "json/json.h"
#include "output/human.h"
#include "output/paging.h"
#include "output/rows.h"

namespace trovik::output {

using Columns = std::vector<std::string>;

struct Printer {
  bool json = false;   // --json
  bool quiet = false;  // --quiet
  bool raw = false;    // --raw: jq text results print bare, null results print nothing
  std::shared_ptr<const jq::Program> jq_code;  // --jq, compiled; null when not given
  // Language to reduce translated fields to; empty means no plucking.
  std::string pluck_lang;
  // Every supported language code: an object whose keys all are codes is a translated string.
  std::unordered_set<std::string> lang_codes;

  Output* out = &StdOut();
  Output* err = &StdErr();

  // jq, quiet or JSON: errors print as a JSON line and lists warn on truncation.
  bool MachineMode() const { return json || quiet || jq_code != nullptr; }

  // Prints one value. In human mode an object is listed key by key and any other value is
  // printed as in quiet mode; `meta` only appears in the JSON envelope. Throws Error when the
  // output cannot be written or encoded, or when the jq program fails.
  void PrintOne(const json::Value& value, const std::optional<Meta>& meta = std::nullopt,
                const OwnIntegers& own = {}) const;

  // Prints a list of objects. Human mode shows a table of `columns` (derived from the rows when
  // none are given) with a paging footer; the machine modes warn on standard error first when
  // the reply holds only part of the results.
  void PrintList(const std::optional<Columns>& columns, const Rows& rows,
                 const std::optional<Meta>& meta, const OwnIntegers& own = {}) const;

  // Reports the run's final error on `err`: "Error: <text>" for people, or in the machine modes
  // one compact JSON line {"error": <text>} merged with the error's structured details.
  // Never throws; a failed write is ignored.
  void PrintError(const std::exception& error) const noexcept;

  // The value with every translated string reduced to `pluck_lang` (null when it has no entry
  // in that language). Works on a copy; unchanged when `pluck_lang` is empty.
  json::Value Pluck(const json::Value& value) const;

  // A non-empty object whose every key is a supported language code.
  bool IsTranslatedMap(const json::Value& object) const;

 private:
  void PluckInPlace(json::Value& value) const;
  // A row of a list as PrintList shows it: plucked, unless plucking would not leave an object.
  const json::Value& PluckRow(const json::Value& row, json::Value& scratch) const;
};

// Runs a jq program over a value and appends each result as one line: compact JSON without
// HTML escaping, or with `raw` texts bare and nulls left out. A jq failure throws "jq: <cause>"
// after the results produced so far have been appended.
void ApplyJQ(std::string& out, const jq::Program& program, const json::Value& value, bool raw);

// ApplyJQ over the list of the rows (each row converted for jq as it is read).
void ApplyJQ(std::string& out, const jq::Program& program, const Rows& rows, bool raw);

}  // namespace trovik::output
