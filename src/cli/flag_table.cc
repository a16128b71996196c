#include "cli/flag_table.h"

#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "cmdline/flags.h"
#include "text/format.h"
#include "text/integer.h"

namespace trovik::cli {
namespace {

// The tables of the program: each table links itself in while the program starts.
constinit const FlagTable* g_tables = nullptr;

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

bool Walks(const FlagRow& row, WriteVerb verb) {
  if (!Declares(row, verb)) return false;
  switch (row.use) {
    case RowUse::kBody:
      return true;
    case RowUse::kByHandOnCreate:
      return verb == WriteVerb::kUpdate;
    case RowUse::kByHand:
      return false;
  }
  return false;
}

// The verb's help with every "%s" replaced by the row's values.
std::string HelpOf(const FlagRow& row, WriteVerb verb) {
  const std::string_view format =
      verb == WriteVerb::kUpdate && !row.update_help.empty() ? row.update_help : row.help;
  if (row.values.empty()) return std::string(format);
  return text::FillPlaceholders(format, {api::JoinValues(row.values)});
}

[[noreturn]] void BadRow(const FlagRow& row, const cmdline::Command& command, const char* why) {
  throw std::logic_error("flag table row --" + std::string(row.flag) + " of '" +
                         command.CommandPath() + "': " + why);
}

int64_t IntDefault(const FlagRow& row, const cmdline::Command& command) {
  if (row.def.empty()) return 0;
  const std::optional<int64_t> value = text::ParseInt64(row.def);
  if (!value) BadRow(row, command, "the default is not an integer");
  return *value;
}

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

cmdline::Flag& MarkHandled(cmdline::Flag& flag) { return flag.Tag(kFlagHandled); }

FlagTable::FlagTable(std::initializer_list<std::span<const FlagRow>> parts) {
  if (parts.size() > kMaxParts) throw std::logic_error("a flag table takes at most 4 row arrays");
  size_t i = 0;
  for (std::span<const FlagRow> part : parts) parts_[i++] = part;
  next_ = g_tables;
  g_tables = this;
}

void FlagTable::Declare(cmdline::Command& command, WriteVerb verb) const {
  ForEachRow([&](const FlagRow& row) {
    if (!Declares(row, verb)) return;
    cmdline::Flag& flag = DeclareRow(command, row, HelpOf(row, verb));
    flag.Tag(kFlagFromRow);
    if (row.required && verb == WriteVerb::kCreate) flag.MarkRequired();
    if (row.complete) RegisterEnumFlag(command, row.flag, row.values);
  });
}

void FlagTable::AddGiven(const cmdline::Command& command, WriteVerb verb, std::string_view language,
                         json::Value& body, WalkOrder order) const {
  if (!body.is_object()) body = json::Value::object();
  if (order == WalkOrder::kTable) {
    ForEachRow([&](const FlagRow& row) {
      if (!Walks(row, verb)) return;
      const cmdline::Flag* flag = command.LookupFlag(row.flag);
      if (flag != nullptr && flag->changed()) AddFlagField(*flag, row.Field(), language, body);
    });
    return;
  }
  command.VisitChanged([&](const cmdline::Flag& flag) {
    const FlagRow* row = Find(flag.name());
    if (row != nullptr && Walks(*row, verb)) AddFlagField(flag, row->Field(), language, body);
  });
}

const FlagRow* FlagTable::Find(std::string_view flag) const {
  for (const auto& part : parts_) {
    for (const FlagRow& row : part) {
      if (row.flag == flag) return &row;
    }
  }
  return nullptr;
}

std::vector<const FlagTable*> FlagTable::AllTables() {
  std::vector<const FlagTable*> out;
  for (const FlagTable* t = g_tables; t != nullptr; t = t->next_) out.push_back(t);
  return out;
}

bool AnyTableTranslates(std::string_view flag) {
  for (const FlagTable* t : FlagTable::AllTables()) {
    const FlagRow* row = t->Find(flag);
    if (row != nullptr && row->form == BodyForm::kTranslated) return true;
  }
  return false;
}

// ---- FlagValues ----

const cmdline::Flag& FlagValues::Get(std::string_view flag) const {
  const cmdline::Flag* f = command_.LookupFlag(flag);
  if (f == nullptr) {
    throw std::logic_error("'" + command_.CommandPath() + "' has no flag --" + std::string(flag));
  }
  return *f;
}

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

void RegisterEnumFlag(cmdline::Command& command, std::string_view flag, api::ValueList values) {
  RegisterEnumFlag(command, flag, std::vector<std::string>(values.begin(), values.end()));
}

}  // namespace trovik::cli
