/*
 * Collects query entries through chained calls and then uses them twice. Declare adds one flag per
 * entry with no bound storage. Build looks each flag up by name and copies only the values the
 * rules allow into the query. Both must run against the same command; an entry whose flag Build
 * cannot find adds nothing.
 */
#include "cli/list_flags.h"

#include <cstdint>
#include <utility>

#include "cli/body.h"
#include "cli/flag_table.h"
#include "cmdline/flags.h"
#include "text/ascii.h"
#include "text/format.h"

namespace trovik::cli {

ListQuery& ListQuery::Paging(std::string per_page_help) {
  entries_.push_back({"page", "page", "Page number", Kind::kPage});
  entries_.push_back({"per-page", "per_page", std::move(per_page_help), Kind::kPage});
  return *this;
}

ListQuery& ListQuery::Search(std::string help) {
  entries_.push_back({"q", "q", std::move(help), Kind::kText});
  return *this;
}

ListQuery& ListQuery::Sort(std::string field_help) {
  entries_.push_back({"sort-field", "sort_field", std::move(field_help), Kind::kText});
  entries_.push_back(
      {"sort-direction", "sort_direction", "Sort direction (asc / desc)", Kind::kUpperText});
  return *this;
}

ListQuery& ListQuery::Filter(std::string flag, std::string help, std::string key) {
  // For example, Filter("media-type", help) with no key is sent as "media_type".
  if (key.empty()) key = FlagKey(flag);
  entries_.push_back({std::move(flag), std::move(key), std::move(help), Kind::kText});
  return *this;
}

ListQuery& ListQuery::Switch(std::string flag, std::string help, std::string key) {
  if (key.empty()) key = FlagKey(flag);
  entries_.push_back({std::move(flag), std::move(key), std::move(help), Kind::kSwitch});
  return *this;
}

ListQuery& ListQuery::Add(const ListQuery& other) {
  entries_.insert(entries_.end(), other.entries_.begin(), other.entries_.end());
  return *this;
}

void ListQuery::Declare(cmdline::Command& command) const {
  cmdline::FlagSet& flags = command.Flags();
  for (const Entry& e : entries_) {
    switch (e.kind) {
      case Kind::kPage:
        // With nullptr storage the flag keeps its own value, which Build reads back through
        // Lookup.
        MarkHandled(flags.Int(e.flag, nullptr, 0, e.help));
        break;
      case Kind::kText:
      case Kind::kUpperText:
        MarkHandled(flags.String(e.flag, nullptr, "", e.help));
        break;
      case Kind::kSwitch:
        MarkHandled(flags.Bool(e.flag, nullptr, false, e.help));
        break;
    }
  }
}

api::Query ListQuery::Build(const cmdline::Command& command) const {
  api::Query query;
  for (const Entry& e : entries_) {
    const cmdline::Flag* flag = command.Flags().Lookup(e.flag);
    if (flag == nullptr) continue;
    switch (e.kind) {
      case Kind::kPage:
        // Zero is the declared default, so an unset page adds nothing, and neither does a negative
        // one. For example, --per-page 1000 is sent as "1000".
        if (flag->GetInt() > 0) query[e.key] = text::Sprintf("%d", flag->GetInt());
        break;
      case Kind::kText:
        if (!flag->GetString().empty()) query[e.key] = flag->GetString();
        break;
      case Kind::kUpperText:
        // For example, --sort-direction desc is sent as "DESC".
        if (!flag->GetString().empty()) query[e.key] = text::AsciiUpper(flag->GetString());
        break;
      case Kind::kSwitch:
        // Tested with changed() rather than the value, so an explicit --flag=false sends "false"
        // and a switch that was not given sends nothing.
        if (flag->changed()) query[e.key] = flag->GetBool() ? "true" : "false";
        break;
    }
  }
  return query;
}

}  // namespace trovik::cli
