/*
 * Turns flag table rows into a write command's flags and into its request body. Declare puts each
 * row's flag on the command and, for create, checks the row's create behaviour while the command
 * is being built. At run time, create fills the body in two steps: AddCreateFields adds the rows
 * create sends by rule, then AddGiven adds the flags given on this run. Update uses only AddGiven.
 * CreateSource resolves a row's fallback chain for both AddCreateFields and UsesLanguage, so
 * deciding whether the content language is needed matches what the body will hold. Each
 * constructed table prepends itself to the g_tables list that AllTables walks.
 */
#include "cli/flag_table.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <utility>

#include "cmdline/flags.h"
#include "text/format.h"
#include "text/integer.h"

namespace trovik::cli {
namespace {

// The tables of the program: each table links itself in while the program starts.
constinit const FlagTable* g_tables = nullptr;

// Reading row.only alone decides whether the verb's command has the row's flag. The final false is
// reached only for a value outside the enum.
bool Declares(const FlagRow& row, WriteVerb verb) {
  switch (row.only) {
    case RowOnly::kBoth:
      return true;
    case RowOnly::kCreate:
      return verb == WriteVerb::kCreate;
    case RowOnly::kUpdate:
      return verb == WriteVerb::kUpdate;
  }
  return false;
}

// Whether AddGiven walks the row: create walks only the rows it sends when given.
bool Walks(const FlagRow& row, WriteVerb verb) {
  // On create, a kBody row is walked only when it is kWhenGiven. Rules-sent rows come from
  // AddCreateFields (CreateAdds) instead, so no row is added by both.
  if (!Declares(row, verb)) return false;
  switch (row.use) {
    case RowUse::kBody:
      return verb == WriteVerb::kUpdate || row.create == OnCreate::kWhenGiven;
    case RowUse::kByHandOnCreate:
      return verb == WriteVerb::kUpdate;
    case RowUse::kByHand:
      return false;
  }
  return false;
}

// The verb's help with every "%s" replaced by the row's values.
std::string HelpOf(const FlagRow& row, WriteVerb verb) {
  // update_help replaces help only on update and only when it is not empty. For example, with
  // values {"a", "b"}, "Type (one of: %s)" becomes "Type (one of: a, b)".
  const std::string_view format =
      verb == WriteVerb::kUpdate && !row.update_help.empty() ? row.update_help : row.help;
  if (row.values.empty()) return std::string(format);
  return text::FillPlaceholders(format, {api::JoinValues(row.values)});
}

// The thrown text reads "flag table row --<flag> of '<command path>': <why>", which names the bad
// row while the command is built.
[[noreturn]] void BadRow(const FlagRow& row, const cmdline::Command& command, const char* why) {
  throw std::logic_error("flag table row --" + std::string(row.flag) + " of '" +
                         command.CommandPath() + "': " + why);
}

// Whether AddCreateFields adds the row.
bool CreateAdds(const FlagRow& row) {
  // This is the exact complement of Walks for a kBody row on create: the row is either walked when
  // given or added here.
  return Declares(row, WriteVerb::kCreate) && row.use == RowUse::kBody &&
         row.create != OnCreate::kWhenGiven;
}

bool HasText(const cmdline::Flag& flag) { return flag.kind() == cmdline::FlagKind::kString; }

// An empty default means 0. A non-integer default is a programming error and throws at
// declaration.
int64_t IntDefault(const FlagRow& row, const cmdline::Command& command) {
  if (row.def.empty()) return 0;
  const std::optional<int64_t> value = text::ParseInt64(row.def);
  if (!value) BadRow(row, command, "the default is not an integer");
  return *value;
}

// List kinds always start empty, whatever def says. For kDeclaredElsewhere the command's own build
// must already have declared the flag, because the row then only claims that existing flag.
cmdline::Flag& DeclareRow(cmdline::Command& command, const FlagRow& row, std::string help) {
  cmdline::FlagSet& flags = command.Flags();
  std::string name(row.flag);
  switch (row.kind) {
    case RowKind::kText:
      return flags.String(std::move(name), nullptr, std::string(row.def), std::move(help));
    case RowKind::kInt:
      return flags.Int(std::move(name), nullptr, IntDefault(row, command), std::move(help));
    case RowKind::kFloat:
      return flags.Float(std::move(name), nullptr,
                         row.def.empty() ? 0 : std::strtod(std::string(row.def).c_str(), nullptr),
                         std::move(help));
    case RowKind::kBool:
      return flags.Bool(std::move(name), nullptr, row.def == "true", std::move(help));
    case RowKind::kTexts:
      return flags.StringSlice(std::move(name), nullptr, {}, std::move(help));
    case RowKind::kTextArray:
      return flags.StringArray(std::move(name), nullptr, {}, std::move(help));
    case RowKind::kInts:
      return flags.IntSlice(std::move(name), nullptr, {}, std::move(help));
    case RowKind::kDeclaredElsewhere:
      break;
  }
  cmdline::Flag* own = command.Flags().Lookup(row.flag);
  if (own == nullptr) BadRow(row, command, "names no flag the command declared");
  return *own;
}

}  // namespace

// The fallback chain ends at a text that is not empty, at the content language, at a row
// without a fallback, or at a row it has passed before ("name" and "title" fall back on each
// other).
std::optional<FlagTable::Source> FlagTable::CreateSource(const FlagRow& row,
                                                           const cmdline::Command& command) const {
  // The row's own flag must exist on the command; a missing flag throws rather than being skipped.
  const cmdline::Flag* flag = command.LookupFlag(row.flag);
  if (flag == nullptr) BadRow(row, command, "is not declared on the command");
  Source source{flag, false};
  // passed holds the rows visited so far so that a cycle ends the walk. With name and title both
  // empty, the chain title -> name -> title stops at name, with name's flag as the source.
  std::vector<const FlagRow*> passed = {&row};
  while (HasText(*source.flag) && source.flag->GetString().empty() &&
         !passed.back()->fallback.empty()) {
    // A kContentLanguage fallback ends the chain with no flag, and the caller writes the language
    // itself.
    if (passed.back()->fallback == kContentLanguage) {
      source = {nullptr, true};
      break;
    }
    const FlagRow* next = Find(passed.back()->fallback);
    if (std::find(passed.begin(), passed.end(), next) != passed.end()) break;
    passed.push_back(next);
    source.flag = command.LookupFlag(next->flag);
  }
  // The chain still ended on an empty text, so a kWhenNotEmpty row is left out. A language source
  // is never left out. Example: title is empty and its fallback name holds "Park", so name's flag
  // is returned and the row is sent as "Park".
  if (row.create == OnCreate::kWhenNotEmpty && !source.language && HasText(*source.flag) &&
      source.flag->GetString().empty()) {
    return std::nullopt;
  }
  return source;
}

cmdline::Flag& MarkHandled(cmdline::Flag& flag) { return flag.Tag(kFlagHandled); }

// More than kMaxParts arrays throws. Unused slots stay empty spans, which ForEachRow passes over.
// Linking into g_tables requires the table to outlive every AllTables call.
FlagTable::FlagTable(std::initializer_list<std::span<const FlagRow>> parts) {
  if (parts.size() > kMaxParts) throw std::logic_error("a flag table takes at most 4 row arrays");
  size_t i = 0;
  for (std::span<const FlagRow> part : parts) parts_[i++] = part;
  next_ = g_tables;
  g_tables = this;
}

// The create behaviour of a row, checked when a create declares it.
void FlagTable::CheckCreateRow(const FlagRow& row, const cmdline::Flag& flag,
                               const cmdline::Command& command) const {
  // Each check throws on the first contradiction. A row sent by rule, either not kWhenGiven or
  // carrying a fallback, must be one that is walked into the body.
  const bool sent_by_rule = row.create != OnCreate::kWhenGiven || !row.fallback.empty();
  if (sent_by_rule && row.use != RowUse::kBody) {
    BadRow(row, command, "create behaviour on a row the run builds itself");
  }
  if (!row.fallback.empty() && row.create == OnCreate::kWhenGiven) {
    BadRow(row, command, "a fallback on a row create sends only when given");
  }
  if (!row.fallback.empty() && row.fallback != kContentLanguage) {
    const FlagRow* target = Find(row.fallback);
    if (target == nullptr || !Declares(*target, WriteVerb::kCreate)) {
      BadRow(row, command, "the fallback names no flag of the table's create");
    }
  }
  if (row.create == OnCreate::kWhenNotEmpty && !HasText(flag)) {
    BadRow(row, command, "kWhenNotEmpty on a flag without text");
  }
  if (row.create_convert != nullptr && row.form != BodyForm::kCustom) {
    BadRow(row, command, "a create converter on a row that is not BodyForm::kCustom");
  }
}

// Rows go in table order. Only create checks create behaviour and applies must_be_set, and
// completion is registered only for rows marked complete.
void FlagTable::Declare(cmdline::Command& command, WriteVerb verb) const {
  ForEachRow([&](const FlagRow& row) {
    if (!Declares(row, verb)) return;
    cmdline::Flag& flag = DeclareRow(command, row, HelpOf(row, verb));
    if (verb == WriteVerb::kCreate) CheckCreateRow(row, flag, command);
    flag.Tag(kFlagFromRow);
    if (row.must_be_set && verb == WriteVerb::kCreate) flag.MarkRequired();
    if (row.complete) RegisterEnumFlag(command, row.flag, row.values);
  });
}

void FlagTable::AddCreateFields(const cmdline::Command& command, std::string_view language,
                                json::Value& body) const {
  // A body that is not an object is replaced by an empty one. A language source writes the
  // language string under the row's create key.
  if (!body.is_object()) body = json::Value::object();
  ForEachRow([&](const FlagRow& row) {
    if (!CreateAdds(row)) return;
    const std::optional<Source> source = CreateSource(row, command);
    if (!source) return;
    if (source->language) {
      SetBodyKey(body, BodyKey(row.Field(WriteVerb::kCreate)), std::string(language));
    } else {
      AddFlagField(*source->flag, row.Field(WriteVerb::kCreate), language, body);
    }
  });
}

// Flags given on this run count first. Create also counts rule-added rows whose source is the
// language or whose form is translated, and stops checking once one is found.
bool FlagTable::UsesLanguage(const cmdline::Command& command, WriteVerb verb) const {
  bool uses = false;
  command.VisitChanged([&](const cmdline::Flag& flag) {
    const FlagRow* row = Find(flag.name());
    if (row != nullptr && Walks(*row, verb) && row->form == BodyForm::kTranslated) uses = true;
  });
  if (verb == WriteVerb::kCreate) {
    ForEachRow([&](const FlagRow& row) {
      if (uses || !CreateAdds(row)) return;
      const std::optional<Source> source = CreateSource(row, command);
      uses = source && (source->language || row.form == BodyForm::kTranslated);
    });
  }
  return uses;
}

// With kTable, only rows whose flag changed are added, in row order. Otherwise changed flags
// without a row, such as parent or list flags, are skipped.
void FlagTable::AddGiven(const cmdline::Command& command, WriteVerb verb, std::string_view language,
                         json::Value& body, WalkOrder order) const {
  if (!body.is_object()) body = json::Value::object();
  if (order == WalkOrder::kTable) {
    ForEachRow([&](const FlagRow& row) {
      if (!Walks(row, verb)) return;
      const cmdline::Flag* flag = command.LookupFlag(row.flag);
      if (flag != nullptr && flag->changed()) AddFlagField(*flag, row.Field(verb), language, body);
    });
    return;
  }
  command.VisitChanged([&](const cmdline::Flag& flag) {
    const FlagRow* row = Find(flag.name());
    if (row != nullptr && Walks(*row, verb)) AddFlagField(flag, row->Field(verb), language, body);
  });
}

// This is a linear search over every part. When two parts share a flag name, the earlier part's
// row wins.
const FlagRow* FlagTable::Find(std::string_view flag) const {
  for (const auto& part : parts_) {
    for (const FlagRow& row : part) {
      if (row.flag == flag) return &row;
    }
  }
  return nullptr;
}

// Tables prepend themselves, so the most recently constructed table comes first.
std::vector<const FlagTable*> FlagTable::AllTables() {
  std::vector<const FlagTable*> out;
  for (const FlagTable* t = g_tables; t != nullptr; t = t->next_) out.push_back(t);
  return out;
}

// ---- FlagValues ----

const cmdline::Flag& FlagValues::Get(std::string_view flag) const {
  // An unknown flag name is a programming error and is reported with the command path.
  const cmdline::Flag* f = command_.LookupFlag(flag);
  if (f == nullptr) {
    throw std::logic_error("'" + command_.CommandPath() + "' has no flag --" + std::string(flag));
  }
  return *f;
}

// changed() reports that the flag was given on the command line, even when the value equals its
// default.
bool FlagValues::Given(std::string_view flag) const { return Get(flag).changed(); }
const std::string& FlagValues::Text(std::string_view flag) const { return Get(flag).GetString(); }
int64_t FlagValues::Int(std::string_view flag) const { return Get(flag).GetInt(); }
double FlagValues::Float(std::string_view flag) const { return Get(flag).GetFloat(); }
bool FlagValues::Bool(std::string_view flag) const { return Get(flag).GetBool(); }
const std::vector<std::string>& FlagValues::Texts(std::string_view flag) const {
  return Get(flag).GetStrings();
}
const std::vector<int64_t>& FlagValues::Ints(std::string_view flag) const {
  return Get(flag).GetInts();
}

// ---- Completion of values ----

void RegisterEnumFlag(cmdline::Command& command, std::string_view flag,
                      std::vector<std::string> values) {
  // A flag that cannot take a completer simply keeps completing file names.
  command.RegisterFlagCompletion(flag, cmdline::FixedValues(std::move(values)));
}

// The values are copied into strings and passed to the vector overload.
void RegisterEnumFlag(cmdline::Command& command, std::string_view flag, api::ValueList values) {
  RegisterEnumFlag(command, flag, std::vector<std::string>(values.begin(), values.end()));
}

}  // namespace trovik::cli
