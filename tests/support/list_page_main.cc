// Writes the long list page of support/long_list.h to standard output.
//
//   list_page [N]      (N rows, default 10000)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/long_list.h"

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
  if (rows < 0 || argc > 2) {
    std::fputs("usage: list_page [N]\n", stderr);
    return 2;
  }
  const std::string page = trovik::testing::LongListPage(rows);
  return std::fwrite(page.data(), 1, page.size(), stdout) == page.size() ? 0 : 1;
}
