// The flags of write commands, each written once as a row: the row declares the flag (name,
// kind, default, help, or one help for create and another for update) and says how the flag
// enters the request body (a BodyForm of body.h). The same table declares the flags on the
// command and builds the body, so the two cannot drift apart.
//
//   constexpr FlagRow kBadgeRows[] = {
//       {.flag = "name", .help = "Badge name (required on add)", .update_help = "New name",
//        .use = RowUse::kByHand},                         // the run reads and checks it itself
//       {.flag = "title", .help = "Badge title", .form = BodyForm::kTranslated},
//       {.flag = "position", .kind = RowKind::kInt, .help = "Position (0-based)"},
//       {.flag = "visible-on-badge-list", .kind = RowKind::kBool, .def = "true",
//        .help = "Shown before it is earned"},
//       {.flag = "badge-media-item-id", .kind = RowKind::kInt, .help = "Badge image",
//        .form = BodyForm::kReference},                 // number, or null at 0 or below
//       {.flag = "earned-link-type", .help = "Link target type (one of: %s)",
//        .form = BodyForm::kTextOrNull, .values = api::kBadgeLinkTypes,   // %s: the values
//        .complete = true},                                             // and completes them
//       {.flag = "trigger-type", .help = "...", .only = RowOnly::kCreate, .required = true},
//   };
//   const FlagTable kBadgeFlags({kBadgeRows});    // several row arrays may make one table
//
//   // When building add / update:
//   kBadgeFlags.Declare(*add, WriteVerb::kCreate);
//   // In the run:
//   const FlagValues f(command);
//   if (text::TrimSpace(f.Text("name")).empty()) throw Error("--name must not be empty");
//   json::Value body = json::Value::object();
//   body["name"] = f.Text("name");
//   kBadgeFlags.AddGiven(command, WriteVerb::kCreate, language, body);
//
// AddGiven walks the flags given on this run in ascending name order (the framework's walk) and
// adds one key per row of the table that the verb walks; rows the run builds itself (RowUse)
// are skipped. The first flag that fails ends the walk with its error (the body then holds the
// keys before it) and nothing is sent. A command that fixes another order passes
// WalkOrder::kTable and lists its rows in that order.
//
// Every flag a table declares is tagged kFlagFromRow. Flags a command declares outside any table
// (list queries, parent flags, a flag the run reads by hand) are tagged kFlagHandled; a test
// walks the real command tree and finds the content-command flags that are neither. The
// translated rows of all tables are the flags the root's --name warning counts as per-language
// text (IsTranslatableFlag).
//
// Failures: a row whose kind is RowKind::kDeclaredElsewhere (a flag whose help is made at run
// time, declared by the command first) names a flag the command must already have when Declare
// runs; otherwise Declare throws std::logic_error (a programming error, found when the command
// is built). FlagValues throws std::logic_error for a flag the command does not have, and the
// flag's own trovik::Error when it is of another kind.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/values.h"
#include "cli/body.h"
#include "cmdline/command.h"
#include "json/json.h"

namespace trovik::cli {

// The flag's kind on the command line.
enum class RowKind : uint8_t {
  kText,       // a text
  kInt,        // an integer
  kFloat,      // a number
  kBool,       // a switch
  kTexts,      // a comma-separated text list (repeats add)
  kTextArray,  // a repeatable text, never split
  kInts,       // a comma-separated integer list
  // Declared by the command itself before Declare runs; the row only says how it enters the
  // body (a flag whose help is made at run time, for example).
  kDeclaredElsewhere,
};

// Which write commands of a shared table have the flag.
enum class RowOnly : uint8_t { kBoth, kCreate, kUpdate };

// Which runs walk the row into the body.
enum class RowUse : uint8_t {
  kBody,            // every write command walks it
  kByHandOnCreate,  // create builds its key itself (fallbacks, non-empty rules); update walks it
  kByHand,          // the run reads the flag itself on every command
};

enum class WriteVerb : uint8_t { kCreate, kUpdate };

struct FlagRow {
  std::string_view flag;  // the name without "--"
  RowKind kind = RowKind::kText;
  // The default in command-line syntax ("true", "1"); empty: the kind's zero value.
  std::string_view def = {};
  // The help (create's, when update_help is set). Each "%s" is filled with `values` joined by
  // ", ".
  std::string_view help = {};
  std::string_view update_help = {};
  BodyForm form = BodyForm::kPlain;
  // Body key; "" is the flag name with "-" turned into "_"; "a.b" nests (see BodyField).
  std::string_view key = {};
  // BodyForm::kCustom: the value the flag sends (may throw the flag's error).
  json::Value (*convert)(const cmdline::Flag& flag) = nullptr;
  RowUse use = RowUse::kBody;
  RowOnly only = RowOnly::kBoth;
  api::ValueList values = {};
  bool complete = false;  // the flag's value completes from `values` (no file names)
  bool required = false;  // a framework-required flag of create

  // The row as body.h describes a body field.
  BodyField Field() const { return {flag, form, key, convert}; }
};

// Tags of flags (cmdline::Flag::tag).
inline constexpr uint8_t kFlagFromRow = 1;  // declared (or claimed) by a flag table row
inline constexpr uint8_t kFlagHandled = 2;  // declared outside any table, on purpose

// Marks a flag declared outside any table as deliberately so (list query, parent flag, a flag
// the run reads itself, a flag of a command that sends no body).
cmdline::Flag& MarkHandled(cmdline::Flag& flag);

class FlagTable {
 public:
  // The rows, from one or more arrays of static storage (a family's own rows, shared rows such as
  // the geofence flags). The table adds itself to the tables the program knows (AllTables), so
  // it must have static storage too.
  explicit FlagTable(std::initializer_list<std::span<const FlagRow>> parts);
  FlagTable(const FlagTable&) = delete;
  FlagTable& operator=(const FlagTable&) = delete;

  // Declares the verb's flags on the command (local flags with storage of their own), in row
  // order, with the verb's help, completion and required marks; claims the rows whose flags the
  // command declared itself.
  void Declare(cmdline::Command& command, WriteVerb verb) const;

  // Adds the key of every given flag whose row the verb walks (see RowUse).
  void AddGiven(const cmdline::Command& command, WriteVerb verb, std::string_view language,
                json::Value& body, WalkOrder order = WalkOrder::kFlagName) const;

  // The row of a flag; null when the table has none.
  const FlagRow* Find(std::string_view flag) const;

  // Calls fn for every row, part after part, in row order.
  template <class F>
  void ForEachRow(F&& fn) const {
    for (const auto& part : parts_) {
      for (const FlagRow& row : part) fn(row);
    }
  }

  // Every table of the program, in no particular order.
  static std::vector<const FlagTable*> AllTables();

 private:
  static constexpr size_t kMaxParts = 4;
  std::array<std::span<const FlagRow>, kMaxParts> parts_{};
  const FlagTable* next_ = nullptr;  // the tables of the program, as a list
};

// True when a row of any table sends the flag as translated text.
bool AnyTableTranslates(std::string_view flag);

// The values of a command's flags, by name.
//
//   const FlagValues f(command);
//   ValidateEnum("tour mode", f.Text("tour-mode"), kTourModes);
//   if (f.Given("length-min") && f.Int("length-min") < 0) ...
class FlagValues {
 public:
  explicit FlagValues(const cmdline::Command& command) : command_(command) {}

  // Whether the flag was given on this run's command line.
  bool Given(std::string_view flag) const;
  const std::string& Text(std::string_view flag) const;
  int64_t Int(std::string_view flag) const;
  double Float(std::string_view flag) const;
  bool Bool(std::string_view flag) const;
  const std::vector<std::string>& Texts(std::string_view flag) const;
  const std::vector<int64_t>& Ints(std::string_view flag) const;

 private:
  const cmdline::Flag& Get(std::string_view flag) const;
  const cmdline::Command& command_;
};

// Completes the flag's value from exactly these values, in order, without file names. A flag
// that does not exist or already completes is left alone.
void RegisterEnumFlag(cmdline::Command& command, std::string_view flag,
                      std::vector<std::string> values);
void RegisterEnumFlag(cmdline::Command& command, std::string_view flag, api::ValueList values);

}  // namespace trovik::cli
