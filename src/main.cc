#include <cstdio>
#include <cstring>

#include "buildinfo/buildinfo.h"

// Placeholder entry point until the command tree exists.
int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-v") == 0)) {
    std::printf("trovik %s\n", trovik::buildinfo::Version().data());
    return 0;
  }
  return 0;
}
