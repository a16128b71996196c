// A long list reply for output and speed checks: one page of n collections, each about 310
// bytes of JSON (about 3.1 MB for 10,000 rows), with translated titles, nested lists, floats,
// text that needs escaping (<, >, &, quotes, a tab, non-ASCII letters) and the paging meta of
// the first page of `count` results (count 0: n, a single page). The same arguments always
// give the same bytes.
//
//   std::string page = LongListPage(10000);            // {"collections":[...],"meta":{...}}
//   fake.On("GET", "/api/public/collections", {Reply::Text(200, page, "application/json")});
//
// As a program (tests/support/list_page_main.cc): `list_page [N]` writes the page of N rows
// (default 10000) to standard output.
#pragma once

#include <string>

namespace trovik::testing {

std::string LongListPage(int rows, int count = 0);

}  // namespace trovik::testing
