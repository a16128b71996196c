// The query flags of list commands: paging, search, sort and filters, declared once and turned
// into the query the list endpoint sends.
//
// A ListQuery describes which flags a list command has; Declare puts them on the command (each
// flag keeps its value itself) and Build reads the given values back at run time:
//
//   const ListQuery query = ListQuery()
//                               .Paging()                     // --page, --per-page
//                               .Search()                     // --q
//                               .Sort()                       // --sort-field, --sort-direction
//                               .Filter("tags", kTagsHelp);   // --tags, sent as "tags"
//   query.Declare(*list);
//   ... api::ListCollections(run.Client(), query.Build(command));
//
// The list command of a family (family.h) does both.
//
// Query rules: "page" and "per_page" in decimal only when above 0; "q" and "sort_field" unchanged
// when not empty; "sort_direction" upper-cased when not empty; a text filter unchanged (never
// split) when not empty; a switch filter "true" or "false" when the switch is on the command line.
// No value is checked against a list: the platform judges sort fields and directions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "api/client.h"
#include "cmdline/command.h"

namespace trovik::cli {

// The help of --sort-field on most lists.
inline constexpr std::string_view kSortFieldHelp =
    "Field to sort by (one of: id, name, created_at, updated_at)";

class ListQuery {
 public:
  // --page ("Page number") and --per-page (per_page_help), integers.
  ListQuery& Paging(std::string per_page_help = "Results per page");
  // --q, text, sent as "q".
  ListQuery& Search(std::string help = "Search query");
  // --sort-field (field_help) and --sort-direction ("Sort direction (asc / desc)"), texts.
  ListQuery& Sort(std::string field_help = std::string(kSortFieldHelp));
  // A text flag sent unchanged under key (default: the flag name with "-" turned into "_") when
  // not empty.
  ListQuery& Filter(std::string flag, std::string help, std::string key = "");
  // A bool flag sent as "true" or "false" under key (default as above) when given.
  ListQuery& Switch(std::string flag, std::string help, std::string key = "");

  // The flags of other, after these.
  ListQuery& Add(const ListQuery& other);

  // Declares the described flags on the command (local flags with storage of their own),
  // marked as handled outside any flag table (flag_table.h).
  void Declare(cmdline::Command& command) const;

  // The query of this run from the command's flag values.
  api::Query Build(const cmdline::Command& command) const;

 private:
  enum class Kind { kPage, kText, kUpperText, kSwitch };
  struct Entry {
    std::string flag;
    std::string key;
    std::string help;
    Kind kind;
  };
  std::vector<Entry> entries_;
};

}  // namespace trovik::cli
